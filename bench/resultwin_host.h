// A host of several windows for the result-window benchmarks and the pixel
// digest: one device context per window index, selected as the program's
// host selects them (the window's context pushed to the engine), with the
// clipping requests applied to the current window's context; and the
// progress charts filled as a run's status lines fill them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/chipinstance.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/task_curves.h"
#include "engine/korvexa.h"
#include "platform/gdi/device_context.h"

namespace zm_bench {

class windowhost {
public:
    static constexpr int32_t count = 10;

    // Window 0 at w0 x h0, the closest-clusters window (1) at w1 x h1, the
    // others at 400 x 300.
    windowhost(int32_t w0, int32_t h0, int32_t w1, int32_t h1) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t w = i == 0 ? w0 : i == 1 ? w1 : 400, h = i == 0 ? h0 : i == 1 ? h1 : 300;
            dcs_[size_t(i)] = std::make_unique<plat::gdi::device_context>(w, h);
        }
        me() = this;
        hostcb.selectgrdevice.store([](int32_t window) { me()->select(window); });
        hostcb.getgrdevice.store([]() -> uint8_t { return uint8_t(me()->current_); });
        hostcb.setgrclipping.store([](int32_t l, int32_t t, int32_t r, int32_t b) {
            plat::gdi::device_context& d = me()->dc(me()->current_);
            if (l == 0 && t == 0 && r == 0 && b == 0)
                d.clear_clip();
            else
                d.set_clip(plat::gdi::rect{l, t, r > l ? r : l, b > t ? b : t});
        });
        hostcb.getgrclipping.store([](int32_t* l, int32_t* t, int32_t* r, int32_t* b) -> int32_t {
            plat::gdi::rect c{0, 0, 0, 0};
            const bool set = me()->dc(me()->current_).get_clip(&c);
            *l = c.left;
            *t = c.top;
            *r = c.right;
            *b = c.bottom;
            return set ? 1 : 0;
        });
        select(0);
    }
    ~windowhost() { me() = nullptr; }
    windowhost(const windowhost&) = delete;
    windowhost& operator=(const windowhost&) = delete;

    plat::gdi::device_context& dc(int32_t window) {
        return *dcs_[size_t(window >= 0 && window < count ? window : 0)];
    }
    void select(int32_t window) {
        current_ = window >= 0 && window < count ? window : 0;
        pushgrenv(reinterpret_cast<intptr_t>(&dc(current_)));
    }

private:
    static windowhost*& me() {
        static windowhost* h = nullptr;
        return h;
    }
    std::array<std::unique_ptr<plat::gdi::device_context>, count> dcs_;
    int32_t current_ = 0;
};

// The progress charts of a run `generations` long, as its status lines
// fill them: the cost, the population's best, mean and worst and the ages.
// False when the instance of c has no charts (its data were not prepared).
inline bool fillprogresscharts(chipindi* c, int32_t generations) {
    auto* inst = c ? dynamic_cast<chipinstance*>(c->inst) : nullptr;
    if (!inst || !inst->taskcurves[0] || !inst->taskcurves[1] || !inst->taskcurves[2]) return false;
    for (int32_t k = 0; k < generations; ++k) {
        const float cost = 100.0f - 0.7f * float(k) + float(k % 7);
        const float spread[3] = {cost, cost + 3.0f + float(k % 5), cost + 9.0f};
        const float ages[2] = {float(k % 13), float(k / 3)};
        inst->taskcurves[0]->AddValues(&cost);
        inst->taskcurves[1]->AddValues(spread);
        inst->taskcurves[2]->AddValues(ages);
    }
    return true;
}

}  // namespace zm_bench
