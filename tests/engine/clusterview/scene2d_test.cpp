// The 2D view: its square's geometry, the zero axes only across 0, marker
// shapes by identity parity, unassigned genes with a missing value left out.
#include <gtest/gtest.h>

#include <vector>

#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/scene2d.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/test_host.h"

namespace {

TEST(Scene2DGeometry, SquareScaleAndZeroPosition) {
    const scene2dgeometry g = geometry2d(800, 700, 132, -2.0f, 3.0f);
    EXPECT_EQ(g.s, 518);
    EXPECT_EQ(g.L, 131);
    EXPECT_EQ(g.T, 147);
    EXPECT_EQ(g.R, 207);
    EXPECT_EQ(g.Q, 310);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(point2d(g, 1.0f, 1.0f, &x, &y));
    EXPECT_EQ(x, 441);
    EXPECT_EQ(y, 353);
    EXPECT_FALSE(point2d(g, kv_missing, 1.0f, &x, &y));
    // A window taller than wide: s = W - 50 at L = 15.
    const scene2dgeometry t = geometry2d(400, 900, 110, 0.0f, 1.0f);
    EXPECT_EQ(t.s, 350);
    EXPECT_EQ(t.L, 15);
    // An empty range counts as 1 wide; huge values are held on the screen.
    const scene2dgeometry e = geometry2d(400, 900, 110, 2.0f, 2.0f);
    EXPECT_DOUBLE_EQ(e.k, 350.0);
    ASSERT_TRUE(point2d(e, 1e9f, -1e9f, &x, &y));
    EXPECT_EQ(x, 32000);
    EXPECT_EQ(y, 32000);
}

class Scene2D : public ::testing::Test {
protected:
    void SetUp() override {
        savedview = chipview;
        savedlayout = resultlayout;
        saveddisplay = clusterdisplay;
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 700;
        resultparts.header = std::make_unique<GraphHeader>(800);
        resultparts.header->mode2d = 1;
        chipview.showpoints = 1;
        chipview.showhulls = 0;
        chipview.showunass = 1;
        chipview.showcenters = 0;
        chipview.showvariances = 0;
        chipview.simplepoints = 1;
        chipview.selectedgene = -1;
        chipview.showvalactivities = 0;
        clusterdisplay.decorations = true;
    }
    void TearDown() override {
        chipview = savedview;
        resultlayout = savedlayout;
        clusterdisplay = saveddisplay;
        resultparts.header.reset();
    }
    // Genes: 0, 1 in cluster ID 2; 2, 3 in cluster ID 3; 4 unassigned; 5
    // unassigned with a missing value.
    clusterscene scene() {
        clusterscene s;
        s.nbrmeasures = 2;
        s.experimentnames = {"E0", "E1"};
        for (auto& p : values) s.profiles.push_back(p.data());
        s.genenames = {"a", "b", "c", "d", "e", "f"};
        scenecluster even;
        even.id = 2;
        even.members = {0, 1};
        even.mean = {-1.0f, -1.0f};
        scenecluster odd;
        odd.id = 3;
        odd.members = {2, 3};
        odd.mean = {1.0f, 1.0f};
        s.clusters = {even, odd};
        s.unassigned = {4, 5};
        return s;
    }
    std::vector<std::vector<float>> values = {{-1.0f, -1.0f}, {-1.5f, -0.5f}, {1.0f, 1.0f},
                                              {1.5f, 0.5f},   {0.0f, 2.0f},   {kv_missing, 0.0f}};
    chipviewsettings savedview;
    resultlayouttype savedlayout;
    clusterdisplaytype saveddisplay;
};

TEST_F(Scene2D, ShapesByIdentityParityAndUnassignedCrosses) {
    zm_test::test_host paint(800, 700);
    clusterdisplay.axismin = -2.0f;
    clusterdisplay.axismax = 3.0f;
    drawscene2d(scene(), 0, 1, false, false);
    const auto& sp = clusterdisplay.screenpoints;
    ASSERT_EQ(sp.size(), 12u);
    // Gene 0 of the even cluster: a circle (radius 5), its centre pixel in
    // the cluster colour and the pixel 4 right and 4 down outside it.
    const int32_t x0 = sp[0], y0 = sp[1];
    const scene2dgeometry g = geometry2d(800, 700, 132, -2.0f, 3.0f);
    int32_t ex = 0, ey = 0;
    point2d(g, -1.0f, -1.0f, &ex, &ey);
    EXPECT_EQ(x0, ex);
    EXPECT_EQ(y0, ey);
    EXPECT_NE(paint.dc(0).pixel(x0 + 4, y0 + 4), paint.dc(0).pixel(x0, y0));
    // Gene 2 of the odd cluster: a square, whose corner is painted.
    const int32_t x2 = sp[4], y2 = sp[5];
    EXPECT_EQ(paint.dc(0).pixel(x2 + 2, y2 + 2), paint.dc(0).pixel(x2, y2));
    EXPECT_EQ(paint.dc(0).pixel(x2 + 3, y2 + 3), 0x555555u);
    // The unassigned gene with a missing value keeps (0, 0).
    EXPECT_NE(sp[8], 0);
    EXPECT_EQ(sp[10], 0);
    EXPECT_EQ(sp[11], 0);
    // The plus sign of gene 4 is red (COLORREF 0x0000FF) at its arms.
    EXPECT_EQ(paint.dc(0).pixel(sp[8] + 3, sp[9]), 0xFF0000u);
    EXPECT_EQ(paint.dc(0).pixel(sp[8] + 3, sp[9] + 3), 0xF0F0F0u);
}

TEST_F(Scene2D, AnOddIdentityGetsSquaresAndAnEvenOneCircles) {
    // The square (x - 4, y - 4, x + 4, y + 4) stops before x + 4, which
    // the circle of radius 5 reaches.
    zm_test::test_host paint(800, 700);
    clusterdisplay.axismin = -2.0f;
    clusterdisplay.axismax = 3.0f;
    drawscene2d(scene(), 0, 1, false, false);
    const auto& sp = clusterdisplay.screenpoints;
    ASSERT_EQ(sp.size(), 12u);
    const uint32_t background = 0xF0F0F0u;
    struct tc {
        size_t gene;
        bool square;
    };
    for (const tc c : {tc{0, false}, tc{1, false}, tc{2, true}, tc{3, true}}) {
        SCOPED_TRACE(c.gene);
        const int32_t x = sp[2 * c.gene], y = sp[2 * c.gene + 1];
        EXPECT_EQ(paint.dc(0).pixel(x + 4, y) != background, !c.square) << "right of the marker";
    }
}

TEST_F(Scene2D, ZeroAxesOnlyWhenTheRangeHoldsZero) {
    const scene2dgeometry g = geometry2d(800, 700, 132, -2.0f, 3.0f);
    {
        zm_test::test_host paint(800, 700);
        clusterdisplay.axismin = -2.0f;
        clusterdisplay.axismax = 3.0f;
        drawscene2d(scene(), 0, 1, false, false);
        // The horizontal zero line in 0x80C080 (COLORREF) left of the frame's middle.
        EXPECT_EQ(paint.dc(0).pixel(g.L + 5, g.T + g.Q), 0x80C080u);
    }
    {
        zm_test::test_host paint(800, 700);
        clusterdisplay.axismin = 0.5f;
        clusterdisplay.axismax = 3.0f;
        drawscene2d(scene(), 0, 1, false, false);
        const scene2dgeometry h = geometry2d(800, 700, 132, 0.5f, 3.0f);
        for (int32_t x = h.L + 1; x < h.L + h.s; x += 7) {
            const uint32_t p = paint.dc(0).pixel(x, h.T + h.Q);
            EXPECT_NE(p, 0x80C080u) << x;
        }
    }
}

}  // namespace
