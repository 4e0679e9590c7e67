// The cluster panels of the heat-map mode: the heat colour index, which rows
// the fast paint draws in full, the hit test (headers and the scroll bar hit
// nothing), and the current cluster kept across a new solution.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clustering/chipindi.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

using namespace zm_chip_test;

TEST(HeatIndex, ContrastOneTableAndItsLimits) {
    struct {
        float v, contrast;
        int32_t want;
    } cases[] = {
        {0.1f, 1.0f, 4},    {-0.05f, 1.0f, -2}, {0.2f, 1.0f, 7},   {-0.2f, 1.0f, -7}, {0.0f, 1.0f, -0},
        {0.01f, 2.0f, 0},   {1e6f, 1.0f, 7},    {-1e6f, 1.0f, -7},
        // A contrast that is not positive and finite reads as 1.
        {0.1f, 0.0f, 4},    {0.1f, -3.0f, 4},   {0.1f, NAN, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(heatindex(c.v, c.contrast), c.want) << c.v << " " << c.contrast;
    EXPECT_EQ(heatindex(kv_missing, 1.0f), kv_heatmissing);
    EXPECT_EQ(heatindex(NAN, 1.0f), kv_heatmissing);
    EXPECT_EQ(heatcolour(kv_heatmissing, false), heatmissingcolour);
}

// 6 v 7 / contrast is rounded to the nearest index, half away from 0: a
// fraction above one half goes up in magnitude, one below stays.
TEST(HeatIndex, RoundsToTheNearestIndexOnBothSides) {
    struct {
        float v, contrast;
        int32_t want;
    } cases[] = {
        {0.09f, 1.0f, 4},  {-0.09f, 1.0f, -4}, {0.07f, 1.0f, 3},  {-0.07f, 1.0f, -3},
        {0.08f, 1.0f, 3},  {-0.08f, 1.0f, -3}, {0.17f, 2.0f, 4},  {-0.17f, 2.0f, -4},
    };
    for (const auto& c : cases) EXPECT_EQ(heatindex(c.v, c.contrast), c.want) << c.v << " " << c.contrast;
}

class Panels : public zm_cluster_test::resultwindowtest {
protected:
    void SetUp() override {
        keep();
        // A block of 30 genes, one of 4, and 2 unassigned genes.
        const auto profiles = clusters({{1, 1, 1}, {9, 1, 1}}, 30, 0.3f, 5u);
        ASSERT_TRUE(world.loadprofiles(std::vector<std::vector<float>>(profiles.begin(), profiles.begin() + 36), 2));
        std::vector<int32_t> classes(36, 0);
        for (int i = 30; i < 34; ++i) classes[size_t(i)] = 1;
        classes[34] = classes[35] = -1;
        ASSERT_TRUE(chipworld::setgroups(world.master, classes, nullptr, 2));
        paint = std::make_unique<zm_test::test_host>(600, 800);
        resultlayout.splitx = 216;
        resultlayout.splity = 300;
        layoutpanes(600, 800);
        clusterwindow.heatcellheight = 3;
        clusterwindow.currentcluster = -1;
        clusterwindow.contrast = 1.0f;
        chipview.selectedgene = -1;
        chipview.mode2d = 0;
        if (resultparts.genescroll) resultparts.genescroll->SetOffset(0);
    }
    void TearDown() override {
        paint.reset();
        restore();
    }
    // The block of group position p: its group.
    const group* block(uint32_t p) { return world.master->groupat(p); }
    int32_t top() { return resultheaderheight(); }

};

TEST_F(Panels, FastPaintDrawsTheEndsAndEveryTenthRowOfABlock) {
    const group* big = block(0);
    ASSERT_EQ(big->count, 30u);
    drawclusterpanels(world.master, 0, top(), kv_panelsfast);
    std::vector<uint32_t> full;
    for (uint32_t k = 0; k < 30; ++k) {
        const int32_t y = top() + 26 + int32_t(k) * 3 + 1;
        // A plain row is one grey bar where the cells would be.
        if (paint->dc(0).pixel(40, y) != 0xB0B0B0u) full.push_back(k);
    }
    const std::vector<uint32_t> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 20, 22, 23, 24, 25, 26, 27, 28, 29};
    EXPECT_EQ(full, want);
    // The selected gene's row is painted in full too, with its two marks.
    chipview.selectedgene = int32_t(big->run[15]);
    drawclusterpanels(world.master, 0, top(), kv_panelsfast);
    EXPECT_NE(paint->dc(0).pixel(40, top() + 26 + 15 * 3 + 1), 0xB0B0B0u);
    EXPECT_EQ(paint->dc(0).pixel(5, top() + 26 + 15 * 3 + 1), 0xFF0000u);  // red mark (0x0000FF COLORREF)
}

TEST_F(Panels, HitsFindRowsAndSkipHeadersAndTheScrollBar) {
    const int32_t t = top();
    int32_t cluster = 0, gene = 0;
    struct {
        int32_t x, y;
        bool hit;
        uint32_t pos, k;
    } cases[] = {
        {40, t + 5, false, 0, 0},              // header of the first block
        {40, t + 26, true, 0, 0},              // first row, its top line
        {40, t + 26 + 3 * 29 + 2, true, 0, 29},
        {40, t + 26 + 90 + 10, false, 0, 0},   // header of the second block
        {40, t + 116 + 26 + 4, true, 1, 1},
        {201, t + 26, false, 0, 0},            // scroll-bar strip (beyond W - 16)
        {200, t + 26, true, 0, 0},
        {0, t + 26, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(clusterpanelhit(world.master, c.x, c.y, &cluster, &gene), c.hit);
        if (c.hit) {
            EXPECT_EQ(cluster, int32_t(block(c.pos)->number));
            EXPECT_EQ(gene, int32_t(block(c.pos)->run[c.k]));
        } else {
            EXPECT_EQ(cluster, -1);
            EXPECT_EQ(gene, -1);
        }
    }
    // The unclassified genes come last, under their own block.
    const int32_t unclass = t + 116 + 26 + 12 + 26 + 1;
    ASSERT_TRUE(clusterpanelhit(world.master, 40, unclass, &cluster, &gene));
    EXPECT_EQ(cluster, int32_t(world.master->groupcapacity));
}

TEST_F(Panels, HeadersNameTheClusterAndTheUnclassifiedBlockIsRed) {
    drawclusterpanels(world.master, 0, top(), kv_panelsfull);
    // The unclassified header box: red (COLORREF 0x0000FF) at its left end.
    const int32_t y = top() + 116 + 26 + 12 + 6;
    EXPECT_EQ(paint->dc(0).pixel(150, y), 0xFF0000u);
    // Below the last block: the pane's background.
    EXPECT_EQ(paint->dc(0).pixel(40, top() + 116 + 38 + 26 + 6 + 20), 0xF0F0F0u);
}

TEST_F(Panels, TheCurrentClusterFollowsMostOfItsMembers) {
    chipindi* m = world.master;
    clusterwindow.rememberedcount = 0;
    keepcurrentcluster(m);
    EXPECT_EQ(clusterwindow.currentcluster, int32_t(block(0)->number));
    EXPECT_EQ(clusterwindow.rememberedcount, 30u);
    // The same grouping again: nothing changes.
    keepcurrentcluster(m);
    EXPECT_EQ(clusterwindow.rememberedcount, 30u);
    // A new solution splits the 30 genes 12 / 18 (and keeps the other
    // block): the part with most of them becomes current, remembered anew.
    std::vector<int32_t> classes(36, 0);
    for (int i = 0; i < 12; ++i) classes[size_t(i)] = 2;
    for (int i = 30; i < 34; ++i) classes[size_t(i)] = 1;
    classes[34] = classes[35] = -1;
    ASSERT_TRUE(chipworld::setgroups(m, classes, nullptr, 3));
    keepcurrentcluster(m);
    ASSERT_GE(clusterwindow.currentcluster, 0);
    const group& cur = m->groups[size_t(clusterwindow.currentcluster)];
    EXPECT_EQ(cur.count, 18u);
    EXPECT_EQ(clusterwindow.rememberedcount, 18u);
    for (uint32_t k = 0; k < cur.count; ++k) EXPECT_GE(cur.run[k], 12u);
}

TEST_F(Panels, AnEvenSplitKeepsThePartMetFirstInGroupOrder) {
    chipindi* m = world.master;
    clusterwindow.rememberedcount = 0;
    keepcurrentcluster(m);
    ASSERT_EQ(clusterwindow.rememberedcount, 30u);
    // The 30 remembered genes split 15 / 15: the tie goes to the part that
    // comes first in group order, whichever its number.
    for (const bool lowfirst : {true, false}) {
        SCOPED_TRACE(lowfirst ? "genes 0..14 numbered 0" : "genes 0..14 numbered 2");
        std::vector<int32_t> classes(36, lowfirst ? 2 : 0);
        for (int i = 0; i < 15; ++i) classes[size_t(i)] = lowfirst ? 0 : 2;
        for (int i = 30; i < 34; ++i) classes[size_t(i)] = 1;
        classes[34] = classes[35] = -1;
        ASSERT_TRUE(chipworld::setgroups(m, classes, nullptr, 3));
        const group* first = nullptr;
        for (uint32_t p = 0; p < m->groupcount && !first; ++p) {
            const group* g = m->groupat(p);
            if (g && g->count == 15) first = g;
        }
        ASSERT_NE(first, nullptr);
        keepcurrentcluster(m);
        EXPECT_EQ(clusterwindow.currentcluster, int32_t(first->number));
        EXPECT_EQ(clusterwindow.rememberedcount, 15u);
        // Remember the 30 again for the next case.
        for (uint32_t g = 0; g < 30; ++g) clusterwindow.remembered[g] = 1;
        clusterwindow.rememberedcount = 30;
    }
}

TEST_F(Panels, TheEnlargeButtonsMoveTheSeparatorAndBringItBack) {
    // Button 1 (right) gives the profile panel all but 105 rows, button 2
    // (left of it) shrinks it to 160; the pressed button again, from
    // either state, brings back the separator of before.
    keepcurrentcluster(world.master);
    const int32_t h = 800, w = 600;
    struct tc {
        int32_t button, state, splity;
    };
    const tc steps[] = {{1, 1, h - 105}, {1, 0, 300}, {2, 2, 160}, {1, 1, h - 105}, {1, 0, 300}, {2, 2, 160}, {2, 0, 300}};
    for (const tc& c : steps) {
        const int32_t right = c.button == 1 ? w - 3 : w - 23;
        std::string hint;
        EXPECT_TRUE(profilepanelclick(world.master, right - 8, resultlayout.splity - 10, &hint));
        EXPECT_EQ(clusterwindow.profileenlarge, c.state) << "after button " << c.button;
        EXPECT_EQ(resultlayout.splity, c.splity) << "after button " << c.button;
    }
    std::string hint;
    EXPECT_FALSE(profilepanelclick(world.master, w - 30, resultlayout.splity - 10 + 20, &hint)) << "below the buttons";
    EXPECT_EQ(clusterwindow.profileenlarge, 0);
}

TEST_F(Panels, NoRememberedMemberLeavesNoCurrentClusterUnlessAGeneIsSelected) {
    chipindi* m = world.master;
    clusterwindow.remembered.assign(m->nbrobj, 0);
    clusterwindow.rememberedcount = 5;  // remembered genes that are no longer marked
    keepcurrentcluster(m);
    EXPECT_EQ(clusterwindow.currentcluster, -1);
    chipview.selectedgene = 3;
    keepcurrentcluster(m);
    EXPECT_EQ(clusterwindow.currentcluster, int32_t(m->groupcapacity));
}

}  // namespace
