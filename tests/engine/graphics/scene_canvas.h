// A headless canvas for the 3D renderer and hull tests: window 0 of the test
// host, white and clipped to its whole surface (so translucent shapes are
// drawn), and pixel probes that look at bounding boxes and colours only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

#include "engine/graphics/grenv.h"
#include "platform/gdi/device_context.h"
#include "tests/support/test_host.h"

namespace scenetest {

// Inclusive bounding box of the pixels a test looks for; empty when none.
struct box {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    bool operator==(const box&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const box& b) {
    if (b.empty()) return o << "(empty)";
    return o << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

class Canvas : public ::testing::Test {
protected:
    static constexpr uint32_t white = 0xFFFFFF;

    void SetUp() override { Open(400, 400); }
    void TearDown() override {
        grfreepixbuf();
        host.reset();
    }

    void Open(int32_t w, int32_t h) {
        host.reset();
        host = std::make_unique<zm_test::test_host>(w, h);
        dc = &host->dc(0);
        dc->clear(white);
        dc->set_clip({0, 0, w, h});
    }

    // COLORREF of a pixel.
    uint32_t At(int32_t x, int32_t y) const {
        return plat::gdi::colorref_from_rgb(dc->pixel(x, y));
    }

    // Box of the pixels that are not white (any colour when `colour` is
    // white) or of exactly `colour` otherwise.
    box Bounds(uint32_t colour = white) const {
        box b{dc->width(), dc->height(), -1, -1};
        for (int32_t y = 0; y < dc->height(); ++y) {
            for (int32_t x = 0; x < dc->width(); ++x) {
                uint32_t c = At(x, y);
                if (colour == white ? c == white : c != colour) continue;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
        }
        if (b.right < 0) return box{};
        return b;
    }

    // The colours drawn (white left out).
    std::set<uint32_t> Colours() const {
        std::set<uint32_t> s;
        for (int32_t y = 0; y < dc->height(); ++y) {
            for (int32_t x = 0; x < dc->width(); ++x) {
                if (At(x, y) != white) s.insert(At(x, y));
            }
        }
        return s;
    }

    std::unique_ptr<zm_test::test_host> host;
    plat::gdi::device_context* dc = nullptr;
};

}  // namespace scenetest
