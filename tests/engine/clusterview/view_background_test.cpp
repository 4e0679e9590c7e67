// Cluster labels, the rotation pane, the empty-window background and the
// automatic choice of view axes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/view_background.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/test_host.h"

namespace {

uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Whether any pixel of the rectangle differs from white.
bool inked(plat::gdi::device_context& dc, int32_t l, int32_t t, int32_t r, int32_t b) {
    for (int32_t y = t; y < b; ++y)
        for (int32_t x = l; x < r; ++x)
            if (dc.pixel(x, y) != 0xFFFFFFu) return true;
    return false;
}

TEST(ClusterLabel, BoxHeightFollowsTheLinesAndTextIsCutAtTheBoxEdge) {
    zm_test::test_host host(400, 200);
    auto& dc = host.dc(0);
    // The scene clips to its area; a label restores that clip afterwards.
    hostcb.setgrclipping(0, 0, 400, 190);
    // Name only: one line, box rows y - 9 .. y + 6; outline in the label colour.
    hull3dlabel one{0.0f, 20.0f, 50.0f, 0x0000FF, "A rather long cluster name that goes on", -1};
    grdrawlabel(&one);
    EXPECT_EQ(dc.pixel(20, 41), px(0x0000FF));
    EXPECT_EQ(dc.pixel(20, 56), px(0x0000FF));
    EXPECT_EQ(dc.pixel(20, 57), 0xFFFFFFu);
    EXPECT_EQ(dc.pixel(99, 41), px(0x0000FF));
    // Half-translucent inside: half of red over white.
    EXPECT_EQ(dc.pixel(21, 42), 0xFF7F7Fu);
    // Nothing right of the box: the long name is clipped at x + 80.
    EXPECT_FALSE(inked(dc, 101, 30, 400, 70));

    // Name and size: two lines, box rows y - 17 .. y + 14.
    hull3dlabel two{0.0f, 200.0f, 100.0f, 0x00FF00, "Two", 12};
    grdrawlabel(&two);
    EXPECT_EQ(dc.pixel(200, 83), px(0x00FF00));
    EXPECT_EQ(dc.pixel(200, 114), px(0x00FF00));
    EXPECT_EQ(dc.pixel(200, 115), 0xFFFFFFu);

    // Size alone: one line with "%d items"; neither: nothing at all.
    hull3dlabel sizeonly{0.0f, 300.0f, 50.0f, 0xFF0000, nullptr, 7};
    grdrawlabel(&sizeonly);
    EXPECT_EQ(dc.pixel(300, 41), px(0xFF0000));
    EXPECT_TRUE(inked(dc, 303, 43, 379, 55));
    hull3dlabel none{0.0f, 300.0f, 150.0f, 0xFF0000, nullptr, -1};
    grdrawlabel(&none);
    EXPECT_FALSE(inked(dc, 290, 130, 400, 170));
    int32_t l, t, r, b;
    ASSERT_EQ(hostcb.getgrclipping(&l, &t, &r, &b), 1);
    EXPECT_EQ(r, 400);
    EXPECT_EQ(b, 190);
}

TEST(ClusterLabel, WithoutAClipTheLabelDrawsAndLeavesNoClipBehind) {
    zm_test::test_host host(200, 100);
    hull3dlabel one{0.0f, 10.0f, 50.0f, 0x0000FF, "Name", -1};
    grdrawlabel(&one);
    EXPECT_TRUE(inked(host.dc(0), 13, 43, 89, 55));
    int32_t l, t, r, b;
    EXPECT_EQ(hostcb.getgrclipping(&l, &t, &r, &b), 0);
}

TEST(RotationPane, ClosedAndOpenShapesAndNothingInSavedPictures) {
    zm_test::test_host host(300, 300);
    auto& dc = host.dc(0);
    const int32_t h = resultheaderheight();  // 110 without a header
    const bool saved = clusterdisplay.decorations;
    clusterdisplay.decorations = false;
    drawrotationpane(true, 0, 0);
    EXPECT_FALSE(inked(dc, 0, h, 170, h + 60));
    clusterdisplay.decorations = true;
    drawrotationpane(false, 0, 0);
    EXPECT_EQ(dc.pixel(0, h), px(0x555555));
    EXPECT_EQ(dc.pixel(19, h + 19), px(0x555555));
    EXPECT_FALSE(inked(dc, 21, h, 170, h + 60));
    drawrotationpane(true, 2, 6);
    EXPECT_EQ(dc.pixel(159, h + 53), px(0x555555));
    // The held "down" button's arrow is green; the "up" arrow black.
    EXPECT_EQ(dc.pixel(60, h + 40), px(0x007F00));
    EXPECT_EQ(dc.pixel(20, h + 30), 0x000000u);
    clusterdisplay.decorations = saved;
}

TEST(EmptyWindowBackground, GreyPanelWithLightLinesThenARepaint) {
    zm_test::test_host host(100, 100);
    grdrawbackground(100, 100, 0);
    auto& dc = host.dc(0);
    EXPECT_EQ(dc.pixel(0, 0), px(0xB0B0B0));
    EXPECT_EQ(dc.pixel(50, 50), px(0xE0E0E0));
    EXPECT_EQ(dc.pixel(50, 64), px(0xF0F0F0));  // horizontal line at 64
    EXPECT_EQ(dc.pixel(32, 50), px(0xF0F0F0));  // vertical line at 32
    EXPECT_EQ(host.repaints.size(), 1u);
}

clusterscene meansonly(const std::vector<std::vector<float>>& means, uint32_t m) {
    clusterscene s;
    s.nbrmeasures = m;
    for (auto& mean : means) {
        scenecluster c;
        c.members = {0, 1};
        c.mean = mean;
        s.clusters.push_back(c);
    }
    return s;
}

TEST(ViewAxes, BestViewPicksTheExperimentsThatSeparateTheClustersMost) {
    struct {
        std::vector<std::vector<float>> means;
        uint32_t m;
        bool pca;
        int32_t want[3];
    } cases[] = {
        // Differences per experiment 1, 5, 0, 3: order 1, 3, 0.
        {{{0, 0, 0, 0}, {1, 5, 0, 3}}, 4, false, {1, 3, 0}},
        // A tie keeps the lower experiment.
        {{{0, 0, 0, 0}, {2, 2, 1, 2}}, 4, false, {0, 1, 3}},
        // A missing mean skips that pair's experiment: 2 has nothing left.
        {{{0, 0, kv_missing, 0}, {1, 2, 9, 3}}, 4, false, {3, 1, 0}},
        // One cluster: all sums 0, fallbacks by experiment count.
        {{{1, 2, 3, 4}}, 4, false, {0, 1, 2}},
        {{{1, 2}}, 2, false, {0, 1, 1}},
        // PCA axes: always 0, 1, 2.
        {{{0, 0, 0, 0}, {1, 5, 0, 3}}, 4, true, {0, 1, 2}},
    };
    for (auto& c : cases) {
        int32_t axes[3] = {7, 7, 7};
        chooseviewaxes(meansonly(c.means, c.m), c.pca, axes);
        EXPECT_EQ(axes[0], c.want[0]);
        EXPECT_EQ(axes[1], c.want[1]);
        EXPECT_EQ(axes[2], c.want[2]);
    }
    // With one experiment the axes stay as they were.
    int32_t axes[3] = {0, 0, 0};
    chooseviewaxes(meansonly({{1}}, 1), false, axes);
    EXPECT_EQ(axes[1], 0);
}

TEST(ViewAxes, HiddenClustersDoNotCountAndIsolationHasNoFallback) {
    clusterscene s = meansonly({{0, 0, 0, 0}, {1, 5, 0, 3}, {0, 0, 9, 0}}, 4);
    s.clusters[2].visible = false;
    int32_t axes[3];
    chooseviewaxes(s, false, axes);
    EXPECT_EQ(axes[0], 1);
    EXPECT_EQ(axes[1], 3);
    EXPECT_EQ(axes[2], 0);
    // Cluster 1 against cluster 0 only (2 hidden).
    isolatecluster(s, false, 1, axes);
    EXPECT_EQ(axes[0], 1);
    EXPECT_EQ(axes[1], 3);
    EXPECT_EQ(axes[2], 0);
    // No other visible cluster: 0, 0, 0.
    s.clusters[0].visible = false;
    isolatecluster(s, false, 1, axes);
    EXPECT_EQ(axes[0], 0);
    EXPECT_EQ(axes[1], 0);
    EXPECT_EQ(axes[2], 0);
    isolatecluster(s, true, 1, axes);
    EXPECT_EQ(axes[2], 2);
}

}  // namespace
