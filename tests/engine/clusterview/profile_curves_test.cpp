// The one profile-curve routine and its hit test, on a headless device:
// isolated values as ticks, bold strokes, clipped crossings and the
// distances at which a click hits a curve.
#include <gtest/gtest.h>

#include <vector>

#include "engine/clusterview/profile_curves.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "tests/support/test_host.h"

namespace {

constexpr uint32_t white = 0xFFFFFF;
constexpr float M = kv_missing;

// The painted pixels of row y over columns 0..99.
std::vector<int32_t> painted(zm_test::test_host& h, int32_t y) {
    std::vector<int32_t> xs;
    for (int32_t x = 0; x < 100; ++x)
        if (h.dc(0).pixel(x, y) != white) xs.push_back(x);
    return xs;
}

TEST(ProfileCurve, IsolatedValuesAreTicksAndBoldStacksThem) {
    // top 0, height 100: mid 50, k = 50 x s; value 0.25 at s 1 stands at
    // y 37.5, truncated to 37.
    const float v[3] = {M, 0.25f, M};
    const float xs[3] = {10.0f, 30.0f, 50.0f};
    {
        zm_test::test_host h(100, 100);
        grdrawprofile(v, xs, 3, 0x000000, false, 0, 100, 1.0f, false);
        EXPECT_EQ(painted(h, 37), (std::vector<int32_t>{28, 29, 30, 31, 32}));
        EXPECT_TRUE(painted(h, 36).empty());
    }
    {
        zm_test::test_host h(100, 100);
        grdrawprofile(v, xs, 3, 0x000000, true, 0, 100, 1.0f, false);
        for (int32_t y : {36, 37, 38}) EXPECT_EQ(painted(h, y).size(), 5u) << y;
        EXPECT_TRUE(painted(h, 39).empty());
    }
    {
        // Clipped curves draw no ticks.
        zm_test::test_host h(100, 100);
        grdrawprofile(v, xs, 3, 0x000000, true, 0, 100, 1.0f, true);
        EXPECT_TRUE(painted(h, 37).empty());
    }
    {
        // The last value alone after a missing one is a tick too; the first
        // value before a missing one as well.
        zm_test::test_host h(100, 100);
        const float w[4] = {0.25f, M, M, -0.25f};
        const float wx[4] = {10.0f, 20.0f, 30.0f, 60.0f};
        grdrawprofile(w, wx, 4, 0x000000, false, 0, 100, 1.0f, false);
        EXPECT_EQ(painted(h, 37), (std::vector<int32_t>{8, 9, 10, 11, 12}));
        EXPECT_EQ(painted(h, 62), (std::vector<int32_t>{58, 59, 60, 61, 62}));
    }
}

TEST(ProfileCurve, ClippedSegmentsAreCutAtTheEdge) {
    // top 20, height 60: mid 50, k 30.  From 0 (y 50) to 2 (y -10): cut at
    // the top edge y 20, halfway at x 40.
    zm_test::test_host h(100, 100);
    const float v[2] = {0.0f, 2.0f};
    const float xs[2] = {10.0f, 70.0f};
    grdrawprofile(v, xs, 2, 0x000000, false, 20, 60, 1.0f, true);
    EXPECT_NE(h.dc(0).pixel(10, 50), white);
    EXPECT_NE(h.dc(0).pixel(39, 21), white);
    for (int32_t y = 0; y < 20; ++y) EXPECT_TRUE(painted(h, y).empty()) << y;
    // Unclipped, the same segment runs to the top of the device.
    zm_test::test_host u(100, 100);
    grdrawprofile(v, xs, 2, 0x000000, false, 20, 60, 1.0f, false);
    EXPECT_FALSE(painted(u, 5).empty());
}

TEST(ProfileCurve, ClippedSkipsWhollyOutsideAndHalfOutsideVerticalSegments) {
    zm_test::test_host h(100, 100);
    const float both[2] = {3.0f, 2.5f};      // both above the band
    const float vertical[2] = {0.0f, 3.0f};  // same x, one end outside
    const float xs[2] = {10.0f, 70.0f};
    const float same[2] = {40.0f, 40.0f};
    grdrawprofile(both, xs, 2, 0x000000, false, 20, 60, 1.0f, true);
    grdrawprofile(vertical, same, 2, 0x000000, false, 20, 60, 1.0f, true);
    for (int32_t y = 0; y < 100; ++y) EXPECT_TRUE(painted(h, y).empty()) << y;
}

TEST(ProfileCurve, HitsWithinFourPixelsOfASegmentOrThreeOfAPoint) {
    // top 0, height 100, s 1: value 0 at y 50, value 0.2 at y 40.
    const float v[4] = {0.0f, 0.0f, M, 0.2f};
    const float xs[4] = {10.0f, 50.0f, 60.0f, 80.0f};
    struct {
        float x, y;
        int32_t want;
    } cases[] = {
        {30, 53.9f, 1}, {30, 54.0f, -1}, {30, 46.1f, 1},  // segment: below 4
        {80, 42.9f, 1}, {80, 43.0f, -1}, {82.9f, 40, 1},  // isolated point: below 3
        {10, 50, -1},                                      // a segment's end is not inside it
    };
    for (const auto& c : cases) EXPECT_EQ(grprofilehit(v, xs, 4, 0, 100, 1.0f, c.x, c.y), c.want) << c.x << "," << c.y;
    // Neighbours 0.1 pixel apart or closer take no hit between them.
    const float w[2] = {0.0f, 0.0f};
    const float close[2] = {20.0f, 20.0625f};
    EXPECT_EQ(grprofilehit(w, close, 2, 0, 100, 1.0f, 20.03125f, 50.0f), -1);
    const float apart[2] = {20.0f, 20.25f};
    EXPECT_EQ(grprofilehit(w, apart, 2, 0, 100, 1.0f, 20.125f, 50.0f), 1);
}

}  // namespace
