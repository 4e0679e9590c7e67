// Record orders of the class-marker view.
#include "engine/clusterview/cmpview_records.h"

namespace {

// Compares instead of subtracting, since a difference can wrap: for unsigned keys 1 and
// 0xFFFFFFFF, x - y is 2 and would put them the wrong way round.
template <typename T>
int ascending(T x, T y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

int cmprefuintup(const void* a, const void* b) {
    const uint32_t x = *static_cast<const cmprefrecord*>(a)->key;
    const uint32_t y = *static_cast<const cmprefrecord*>(b)->key;
    return x < y ? -1 : 1;
}

int cmpfloatdown(const void* a, const void* b) {
    const float x = *static_cast<const float*>(a);
    const float y = *static_cast<const float*>(b);
    return x < y ? 1 : -1;
}

int cmpviewrecords(const void* a, const void* b) {
    const auto& x = *static_cast<const cmpviewrecord*>(a);
    const auto& y = *static_cast<const cmpviewrecord*>(b);
    if (int c = ascending(x.primary, y.primary)) return c;
    if (int c = ascending(x.second, y.second)) return c;
    if (int c = ascending(x.third, y.third)) return c;
    if (int c = ascending(x.fourth, y.fourth)) return c;
    if (int c = ascending(x.shortkey, y.shortkey)) return c;
    // The arguments are swapped to turn the ascending comparison into a descending one: values 5
    // and 2 compare as (2, 5), giving -1, so 5 comes first.
    return ascending(y.value, x.value);
}
