// Fit colours of the genes: the formula with its clamp and its "no
// information" cases, and the colours of a real clustering checked against
// the in/out distances the gene details report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/clusterview/fit_colours.h"
#include "engine/clustering/chipindi.h"
#include "tests/support/chipindi_testkit.h"

namespace {

using namespace zm_chip_test;

TEST(FitColour, FormulaClampAndDegenerateDistances) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double own, near;
        uint32_t colour;
        int32_t size;
    } cases[] = {
        {1.0, 3.0, 0x007F80, 32},   // f = 255 x 2 / 4 = 127.5 -> 127: red 128, green 127
        {0.0, 5.0, 0x00FF00, 16},   // on its own centre: pure green
        {2.0, 2.0, 0x0000FF, 47},   // as near to another cluster: red
        {3.0, 1.0, 0x0000FF, 47},   // nearer another cluster: clamped to red, not overflowed
        {2.0, 0.0, 0x0000FF, 47},   // f = -255
        {0.0, 0.0, 0x0000FF, 47},   // both distances 0: fit 0
        {1.0, 1e30, 0x00FF00, 16},  // no other cluster: the best fit
        {nan, 1.0, 0x0000FF, 47},   // no number: fit 0
        {-3.0, 1.0, 0x0000FF, 47},  // a sum not above 0: fit 0
        {1.0, 9.0, 0x00CC33, 22},   // f = 204: red 51, green 204, size (51 >> 3) + 16
    };
    for (const auto& c : cases) {
        int32_t size = -1;
        EXPECT_EQ(fitcolour(c.own, c.near, &size), c.colour) << c.own << " " << c.near;
        EXPECT_EQ(size, c.size) << c.own << " " << c.near;
    }
}

TEST(FitColour, ColoursOfAClusteringFollowTheGenesInAndOutDistances) {
    runhost host;
    chipworld w(4, 0);
    const auto profiles = clusters({{1, 1, 1}, {9, 1, 1}, {1, 9, 9}}, 4, 0.5f, 11u);
    ASSERT_TRUE(w.loadprofiles(profiles, 3));
    // Gene 3 is put in the wrong cluster, gene 11 in none.
    std::vector<int32_t> classes = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, -1};
    const char* names[3] = {"A", "B", "C"};
    ASSERT_TRUE(chipworld::setgroups(w.master, classes, names, 3));
    std::vector<uint32_t> colours(12, 0xDEADBEEF);
    std::vector<int32_t> sizes(12, -1);
    fitcolors(w.master, colours.data(), sizes.data());
    for (uint32_t g = 0; g < 11; ++g) {
        chipobjectinfo info;
        w.master->getobjectinfo(&info, g);
        int32_t size = 0;
        EXPECT_EQ(colours[g], fitcolour(info.in, info.out, &size)) << g;
        EXPECT_EQ(sizes[g], size) << g;
    }
    // Well placed genes lean to green; the misplaced one is red.
    EXPECT_GT(colours[0] >> 8 & 0xFF, colours[0] & 0xFF);
    EXPECT_EQ(colours[3], 0x0000FFu);
    EXPECT_EQ(sizes[3], 47);
    EXPECT_EQ(colours[11], 0x0000FFu);  // in no cluster: fit 0
}

}  // namespace
