// The engine palette held at its starting colours for one test.  Data
// preparation writes the cluster colours into the process-wide palette, so a
// test that checks drawn colours against the starting ones pins them; the
// table of the process is put back when the pin goes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/host_callbacks.h"

namespace zm_test {

// The colours the engine starts with (COLORREF).
inline constexpr uint32_t base_palette[16] = {0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F,
                                              0x007F7F, 0xB0B0B0, 0x555555, 0xFF0000, 0x00FF00, 0xFFFF00,
                                              0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

class pinned_palette {
public:
    pinned_palette() {
        std::copy(grpalette, grpalette + 16, kept_);
        std::copy(base_palette, base_palette + 16, grpalette);
    }
    ~pinned_palette() { std::copy(kept_, kept_ + 16, grpalette); }
    pinned_palette(const pinned_palette&) = delete;
    pinned_palette& operator=(const pinned_palette&) = delete;

private:
    uint32_t kept_[16];
};

}  // namespace zm_test
