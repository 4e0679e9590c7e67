// The engine palette and the heat-map scale are shared by the loading
// thread, which writes them (the cluster colours during data preparation,
// the user's scale from the preferences), and the GUI thread, which paints
// from them at any time.  Under ThreadSanitizer these tests fail when an
// entry is a plain word again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/core/host_callbacks.h"
#include "engine/data/chipinstance.h"
#include "tests/support/pinned_palette.h"

namespace {

// A loader writes the first 15 entries of `palette` pass after pass, each
// entry telling the pass it came from, while the painter reads them: every
// colour the painter sees is a starting one or one a pass wrote whole, and
// the last pass is what stays.
void loaderwriteswhilepainterreads(kvpalettecolour* palette) {
    constexpr uint32_t passes = 200;
    uint32_t starting[15];
    std::copy(palette, palette + 15, starting);
    std::atomic<bool> loaderdone{false};
    std::atomic<uint32_t> painterpasses{0};

    std::thread loader([&] {
        // Let the painter read at least once before the first write.
        while (painterpasses.load() == 0) std::this_thread::yield();
        for (uint32_t pass = 1; pass <= passes; ++pass)
            for (uint32_t i = 0; i < 15; ++i) palette[i] = (pass << 8) | i;
        loaderdone = true;
    });
    bool seenonlywhole = true;
    do {
        for (uint32_t i = 0; i < 15; ++i) {
            const uint32_t c = palette[i];
            const bool written = (c & 0xFF) == i && (c >> 8) >= 1 && (c >> 8) <= passes;
            seenonlywhole = seenonlywhole && (c == starting[i] || written);
        }
        painterpasses.fetch_add(1);
    } while (!loaderdone.load());
    loader.join();

    EXPECT_TRUE(seenonlywhole);
    for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(uint32_t(palette[i]), (passes << 8) | i) << i;
}

TEST(HostPalette, LoaderWritesColoursWhileThePainterReadsThem) {
    zm_test::pinned_palette pinned;
    loaderwriteswhilepainterreads(grpalette);
    EXPECT_EQ(uint32_t(grpalette[15]), zm_test::base_palette[15]);
}

TEST(HostPalette, LoaderWritesTheHeatScaleWhileThePainterReadsIt) {
    uint32_t kept[15];
    std::copy(heatpalette, heatpalette + 15, kept);
    loaderwriteswhilepainterreads(heatpalette);
    std::copy(kept, kept + 15, heatpalette);
}

}  // namespace
