// The engine palette is shared by the loading thread, which writes the
// cluster colours during data preparation, and the GUI thread, which paints
// from it at any time.  Under ThreadSanitizer this test fails when an entry
// is a plain word again.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/core/host_callbacks.h"
#include "tests/support/pinned_palette.h"

namespace {

TEST(HostPalette, LoaderWritesColoursWhileThePainterReadsThem) {
    zm_test::pinned_palette pinned;
    // Each pass of the loader writes a palette whose every entry tells the
    // pass it came from, so the painter can tell old colours from new ones.
    constexpr uint32_t passes = 200;
    std::atomic<bool> loaderdone{false};
    std::atomic<uint32_t> painterpasses{0};

    std::thread loader([&] {
        // Let the painter read at least once before the first write.
        while (painterpasses.load() == 0) std::this_thread::yield();
        for (uint32_t pass = 1; pass <= passes; ++pass)
            for (uint32_t i = 0; i < 15; ++i) grpalette[i] = (pass << 8) | i;
        loaderdone = true;
    });

    // The painter: every entry it reads is either a starting colour or one
    // written by a whole pass of the loader, never a mixture of two words.
    bool seenonlywhole = true;
    do {
        for (uint32_t i = 0; i < 15; ++i) {
            const uint32_t c = grpalette[i];
            const bool starting = c == zm_test::base_palette[i];
            const bool written = (c & 0xFF) == i && (c >> 8) >= 1 && (c >> 8) <= passes;
            seenonlywhole = seenonlywhole && (starting || written);
        }
        painterpasses.fetch_add(1);
    } while (!loaderdone.load());
    loader.join();

    EXPECT_TRUE(seenonlywhole);
    for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(uint32_t(grpalette[i]), (passes << 8) | i) << i;
    EXPECT_EQ(uint32_t(grpalette[15]), zm_test::base_palette[15]);
}

}  // namespace
