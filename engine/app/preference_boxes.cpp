/*
 * Copies check-box states into preferences through member pointers; a pointer to member fixes the
 * field's type, hence one overload per type.
 */
#include "engine/app/preference_boxes.h"

#include "engine/app/zm_preferences.h"
#include "engine/graphics/buttons.h"

void storeboxes(ZMPreferences& prefs, std::initializer_list<preferencebox<uint8_t>> boxes) {
    for (const preferencebox<uint8_t>& b : boxes) prefs.*b.field = b.box->checked;
}

void storeboxes(ZMPreferences& prefs, std::initializer_list<preferencebox<int32_t>> boxes) {
    for (const preferencebox<int32_t>& b : boxes) prefs.*b.field = b.box->checked;
}
