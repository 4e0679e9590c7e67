// The heat-map scale is written by the loading thread (the user's
// preferences) while the GUI thread paints from it: every colour a painter
// reads is a whole one, the old or the new (the ThreadSanitizer run of this
// folder reports a plain array's race).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/data/chipinstance.h"

namespace {

TEST(HeatScale, LoaderWritesColoursWhileThePainterReadsThem) {
    uint32_t kept[15];
    std::copy(heatpalette, heatpalette + 15, kept);
    for (uint32_t i = 0; i < 15; ++i) heatpalette[i] = i;
    constexpr uint32_t passes = 200;
    std::atomic<bool> loaderdone{false};
    std::atomic<uint32_t> painterpasses{0};
    std::thread loader([&] {
        while (painterpasses.load() == 0) std::this_thread::yield();
        for (uint32_t pass = 1; pass <= passes; ++pass)
            for (uint32_t i = 0; i < 15; ++i) heatpalette[i] = (pass << 8) | i;
        loaderdone = true;
    });
    bool seenonlywhole = true;
    do {
        for (uint32_t i = 0; i < 15; ++i) {
            const uint32_t c = heatpalette[i];
            seenonlywhole = seenonlywhole && (c & 0xFF) == i && (c >> 8) <= passes;
        }
        painterpasses.fetch_add(1);
    } while (!loaderdone.load());
    loader.join();
    EXPECT_TRUE(seenonlywhole);
    for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(uint32_t(heatpalette[i]), (passes << 8) | i) << i;
    std::copy(kept, kept + 15, heatpalette);
}

}  // namespace
