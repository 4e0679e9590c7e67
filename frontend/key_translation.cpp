/*
 * Translates Qt keys, modifiers, typed text and wheel angles into the engine's numbers. The
 * functions are pure and keep no state. Modifiers have two separate encodings: the small bits of
 * eventmodifiers, which translatekey and charactercode expect, and the KV_MOD bits of
 * keystatebits; the two must not be mixed.
 */
#include "frontend/key_translation.h"

#include "engine/korvexa.h"

namespace zm {
namespace {

constexpr uint8_t modshift = 2;
constexpr uint8_t modalt = 4;
constexpr uint8_t modctrl = 8;

}  // namespace

uint8_t eventmodifiers(Qt::KeyboardModifiers m) {
    uint8_t bits = 0;
    if (m & Qt::ShiftModifier) bits |= modshift;
    if (m & Qt::AltModifier) bits |= modalt;
    if (m & Qt::ControlModifier) bits |= modctrl;
    return bits;
}

uint32_t keystatebits(Qt::KeyboardModifiers m) {
    uint32_t bits = 0;
    if (m & Qt::ShiftModifier) bits |= KV_MOD_SHIFT;
    if (m & Qt::ControlModifier) bits |= KV_MOD_CTRL;
    if (m & Qt::AltModifier) bits |= KV_MOD_ALT;
    return bits;
}

int32_t virtualkey(int qtkey) {
    // Qt numbers letters and digits by their ASCII codes, with letters as capitals, so they pass
    // unchanged.
    if (qtkey >= Qt::Key_A && qtkey <= Qt::Key_Z) return qtkey;  // 'A'..'Z'
    if (qtkey >= Qt::Key_0 && qtkey <= Qt::Key_9) return qtkey;  // '0'..'9'
    // The function keys are consecutive in both numberings: F1 gives 112 and F24 gives 135.
    if (qtkey >= Qt::Key_F1 && qtkey <= Qt::Key_F24) return 112 + (qtkey - Qt::Key_F1);
    switch (qtkey) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Shift: return 16;
        case Qt::Key_Control: return 17;
        case Qt::Key_Alt: return 18;
        case Qt::Key_Pause: return 19;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Space: return 32;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Delete: return 46;
        default: return 0;
    }
}

std::optional<enginekey> translatekey(int qtkey, uint8_t modifiers, bool dialoghelp) {
    switch (qtkey) {
        case Qt::Key_PageUp: return enginekey{11, modifiers};
        case Qt::Key_PageDown: return enginekey{12, modifiers};
        case Qt::Key_End: return enginekey{4, modifiers};
        case Qt::Key_Home: return enginekey{1, modifiers};
        case Qt::Key_Left: return enginekey{28, modifiers};
        case Qt::Key_Up: return enginekey{30, modifiers};
        case Qt::Key_Right: return enginekey{29, modifiers};
        case Qt::Key_Down: return enginekey{31, modifiers};
        case Qt::Key_Insert:
            // The older clipboard keys become Ctrl+V, Ctrl+C and, below, Ctrl+X. The comparison is
            // exact, so Ctrl+Shift+Insert stays an Insert with both modifiers.
            if (modifiers == modshift) return enginekey{'V', modctrl};
            if (modifiers == modctrl) return enginekey{'C', modctrl};
            return enginekey{45, modifiers};
        case Qt::Key_Delete:
            if (modifiers == modshift) return enginekey{'X', modctrl};
            return enginekey{127, modifiers};
        case Qt::Key_F1:
            // With dialoghelp the key code is 0 and the third member carries the request.
            if (dialoghelp) return enginekey{0, modifiers, true};
            return enginekey{112, modifiers};
        default: return std::nullopt;
    }
}

std::optional<int32_t> charactercode(int qtkey, uint32_t text, uint8_t modifiers) {
    if (modifiers & modctrl) {
        // Ctrl turns letters into control characters; the engine wants the
        // letter back (the control code raised by 64).
        if (qtkey >= Qt::Key_A && qtkey <= Qt::Key_Z) return qtkey;
        if (qtkey >= Qt::Key_At && qtkey <= Qt::Key_Underscore) return qtkey;
        // Control code 1 becomes 65, the letter A. This serves keys whose Qt code lies outside the
        // ranges above.
        if (text != 0 && text < 32) return static_cast<int32_t>(text) + 64;
    }
    // Keys without text, such as a lone Shift, yield no character.
    if (text == 0) return std::nullopt;
    // Backspace that arrives as 127 is reported as 8, keeping it apart from Delete.
    if (text == 127 && qtkey == Qt::Key_Backspace) return 8;
    return static_cast<int32_t>(text);
}

// Division drops the remainder toward zero: 240 gives 2, while 119 and -119 both give 0.
int32_t wheelsteps(int32_t angledelta) { return angledelta / 120; }

}  // namespace zm
