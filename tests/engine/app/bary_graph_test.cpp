/*
 * Checks the barycentre graph in two stages: the points ComputePoints derives from a grouping, and
 * the pixels and host calls that follow once FormCreate has built the window. Genes are placed by
 * how their values pull towards experiments spread on a unit circle. The fixture builds a small
 * grouping by hand and swaps the global info prototype for its lifetime, so the order of
 * construction and destruction matters.
 */
#include "engine/app/bary_graph.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/groupoide.h"
#include "engine/stats/cluster_statistics.h"
#include "tests/engine/app/inspector_testhost.h"
#include "tests/support/cluster_testkit.h"
#include "tests/support/pinned_palette.h"

namespace {

using zm_app_test::inspectorhost;
constexpr float M = kv_missing;

// A grouping of the five genes below into
//   group 0 {G1, G3} (two members), group 1 {G4} (one), unassigned {G0, G2},
// every group shown.
//   G0  0 0 0 0   flat: the centre
//   G1  1 1 5 1   on experiment 2
//   G2  2 M 2 2   flat with a missing value: the centre
//   G3  0 1 0 0   on experiment 1
//   G4  3 1 1 1   on experiment 0
struct BaryGraphTest : ::testing::Test {
    zm_test::pinned_palette palette;
    inspectorhost host{800, 800};
    zm_cluster_test::dataset data{{{0, 0, 0, 0}, {1, 1, 5, 1}, {2, M, 2, 2}, {0, 1, 0, 0}, {3, 1, 1, 1}}, false};
    groupinfo* savedproto = infoprototype;
    zm_cluster_test::sizedinstance inst;
    groupoide* grouping = nullptr;

    // The prototype is replaced before prepareinstance runs, so that the groups carry chipinfo
    // objects; info() casts to that class without a check.
    BaryGraphTest() {
        infoprototype = chipinfo().newobject();
        inst.nbrobj = 5;
        inst.most = 4;
        grouping = new groupoide();
        EXPECT_TRUE(grouping->prepareinstance(&inst));
        grouping->groups[0].insertobject(1);
        grouping->groups[0].insertobject(3);
        grouping->groups[1].insertobject(4);
        // The bound is inclusive: the groups array has an entry at groupcapacity itself, and that
        // one is made visible too.
        for (uint32_t i = 0; i <= grouping->groupcapacity; ++i) info(i)->visible = 1;
    }
    // The grouping goes first, then the test's prototype, and last the saved global is put back
    // for other tests.
    ~BaryGraphTest() override {
        grouping->destroy();
        infoprototype->destroy();
        infoprototype = savedproto;
    }
    chipinfo* info(uint32_t number) const { return static_cast<chipinfo*>(grouping->groups[number].entry->info); }
};

TEST_F(BaryGraphTest, FourExperimentsStandRightBottomLeftAndTop) {
    BaryGraph g("Barycenter graph", 800, 800);
    g.ComputePoints(grouping);
    ASSERT_EQ(g.experimentpoints.size(), 4u);
    // Experiment i stands at i * 90 degrees as (cosine, sine). On screen y grows downwards, so (0,
    // 1) is the bottom.
    const float expected[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g.experimentpoints[i].x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(g.experimentpoints[i].y, expected[i][1], 1e-6) << i;
        EXPECT_EQ(g.experimentpoints[i].colour, 0x0000FFu);
    }
}

TEST_F(BaryGraphTest, GenesSitAtTheirBarycentreInTheirClusterColour) {
    // The expected places fit weights taken above a gene's lowest value. G1 with 1 1 5 1 weighs 0
    // 0 4 0 and lands on experiment 2 at (-1, 0); its plain values would give (1 - 5) / 8 = -0.5.
    BaryGraph g("Barycenter graph", 800, 800);
    g.ComputePoints(grouping);
    ASSERT_EQ(g.genepoints.size(), 5u);
    struct expect {
        float x, y;
        uint32_t colour;
        uint8_t unassigned;
    };
    // Groups in order, then the unassigned genes.
    const expect e[5] = {{-1, 0, grpalette[0], 0},   // G1
                         {0, 1, grpalette[0], 0},    // G3
                         {1, 0, grpalette[15], 0},   // G4: a single gene is white
                         {0, 0, 0x0000FF, 1},        // G0: flat
                         {0, 0, 0x0000FF, 1}};       // G2: flat beside a missing value
    // k follows the order of the points, not the gene number: G1, G3, G4, G0, G2.
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(g.genepoints[k].x, e[k].x, 1e-6) << k;
        EXPECT_NEAR(g.genepoints[k].y, e[k].y, 1e-6) << k;
        EXPECT_EQ(g.genepoints[k].colour, e[k].colour) << k;
        EXPECT_EQ(g.genepoints[k].unassigned, e[k].unassigned) << k;
    }
}

TEST_F(BaryGraphTest, AHiddenClusterSitsWhiteAtTheCentre) {
    info(0)->visible = 0;
    BaryGraph g("Barycenter graph", 800, 800);
    g.ComputePoints(grouping);
    // Points 0 and 1 are G1 and G3, the members of the hidden group 0. They stay in the list, so
    // the later indices don't shift.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(g.genepoints[k].x, 0.0f);
        EXPECT_EQ(g.genepoints[k].y, 0.0f);
        EXPECT_EQ(g.genepoints[k].colour, 0xFFFFFFu);
    }
    // G4 in the visible group 1 keeps its place on experiment 0.
    EXPECT_NEAR(g.genepoints[2].x, 1.0f, 1e-6);
}

TEST_F(BaryGraphTest, KeysScaleHideAndBlendThePoints) {
    BaryGraph g("Barycenter graph", 800, 800);
    g.ComputePoints(grouping);
    g.FormCreate();
    ASSERT_TRUE(host.png("bary_graph"));
    // A point is drawn at 300 + 300 * coordinate: the centre is (300, 300), G4 at (1, 0) becomes
    // (600, 300), and experiment 3 at (0, -1) touches the upper edge, hence the sample one pixel
    // lower.
    EXPECT_EQ(host.at(300, 1), 0x0000FFu) << "experiment 3 at (300, 0)";
    EXPECT_EQ(host.at(600, 300), 0xFFFFFFu) << "G4, a single gene, over experiment 0";
    EXPECT_EQ(host.at(597, 297), 0x000000u) << "its black outline";
    EXPECT_EQ(host.at(300, 300), 0x0000FFu) << "the flat unassigned genes";
    EXPECT_EQ(host.at(300, 600), grpalette[0]) << "G3 over experiment 1 at the bottom";

    g.KeyDown('u', 0, 0, 0);
    EXPECT_NE(host.at(300, 300), 0x0000FFu) << "unassigned hidden";
    // A second press shows the unassigned genes again; the translucent check needs them at the
    // centre.
    g.KeyDown('u', 0, 0, 0);
    g.KeyDown('t', 0, 0, 0);
    EXPECT_EQ(host.at(297, 297), 0x0000FFu) << "translucent: outline in the colour";
    EXPECT_NE(host.at(300, 300), 0x0000FFu) << "an eighth of the colour inside";

    // The scale starts at 300 and moves in steps of 100, so two presses reach the lower limit and
    // a third changes nothing.
    g.KeyDown('-', 0, 0, 0);
    g.KeyDown('-', 0, 0, 0);
    EXPECT_EQ(g.scale, 100.0f);
    g.KeyDown('-', 0, 0, 0);
    EXPECT_EQ(g.scale, 100.0f) << "never below 100";
    g.KeyDown('+', 0, 0, 0);
    EXPECT_EQ(g.scale, 200.0f);
    // A key without a meaning must not reach the host, whereas Enter closes with answer 1.
    g.KeyDown('x', 0, 0, 0);
    EXPECT_TRUE(host.calls.empty());
    g.KeyDown(13, 0, 0, 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"close 3 1"});
}

TEST_F(BaryGraphTest, CloseAndANullClustering) {
    BaryGraph g("Barycenter graph", 800, 800);
    // Without a grouping there are no genes to place, but the four experiments still get their
    // points.
    g.ComputePoints(nullptr);
    EXPECT_EQ(g.experimentpoints.size(), 4u);
    EXPECT_TRUE(g.genepoints.empty());
    g.FormCreate();
    // The place is taken from the button itself, so the test holds if the layout moves it. Unlike
    // Enter, this closes with 0.
    g.MouseDown(g.close->x + 25, g.close->y + 8, 1, 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"close 3 0"});
}

}  // namespace
