// Quickhull outlines of screen points, checked by bounding box and colour.
#include "engine/graphics/convex_hull2d.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/grenv.h"
#include "scene_canvas.h"

namespace {

using scenetest::box;

class HullOutline : public scenetest::Canvas {
protected:
    // Draws the hull of all given points (point numbers 0..n-1) with a red
    // pen and a black fill colour.
    void Outline(const std::vector<int16_t>& xy, uint8_t fill) {
        std::vector<int32_t> list;
        for (size_t i = 0; i < xy.size() / 2; ++i) list.push_back(static_cast<int32_t>(i));
        grsetcolor(0x0000FF);
        grsetfill(grfillsolid, 0x000000);
        hull.Draw(list.data(), static_cast<uint32_t>(list.size()), xy.data(), fill);
    }
    ConvexHull hull;
};

TEST_F(HullOutline, TriangleIsOutlinedThreePixelsWide) {
    Outline({50, 50, 150, 50, 100, 150}, 0);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x0000FF}));
    EXPECT_EQ(Bounds(), (box{49, 49, 151, 151}));
    EXPECT_EQ(At(100, 90), white) << "no fill";
}

TEST_F(HullOutline, FillBlendsTheInsideOnce) {
    Outline({50, 50, 150, 50, 100, 150}, 1);
    EXPECT_EQ(At(100, 90), 0x7F7F7Fu);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x0000FF, 0x7F7F7F}));
    EXPECT_EQ(Bounds(), (box{49, 49, 151, 151}));
}

TEST_F(HullOutline, DuplicatesAndPointsOnEdgesChangeNothing) {
    // A copy of the top point (listed first and last) and a point on the
    // top edge: the fill is still blended only once.
    Outline({50, 50, 150, 50, 100, 150, 50, 50, 100, 50, 100, 100}, 2);
    EXPECT_EQ(At(100, 90), 0xBFBFBFu);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x0000FF, 0xBFBFBF}));
    EXPECT_EQ(Bounds(), (box{49, 49, 151, 151}));
}

TEST_F(HullOutline, PointsOnOneLineGiveASegment) {
    Outline({50, 100, 150, 100, 80, 100, 120, 100}, 1);
    EXPECT_EQ(Bounds(), (box{49, 99, 151, 101}));
}

TEST_F(HullOutline, FewerThanThreePointsDrawNothing) {
    Outline({50, 100, 150, 100}, 1);
    EXPECT_TRUE(Bounds().empty());
}

TEST_F(HullOutline, QuadrilateralOutlineFollowsTheExtremes) {
    // A diamond with two inside points: every corner is extreme.
    Outline({200, 100, 300, 200, 200, 300, 100, 200, 190, 210, 220, 180}, 0);
    EXPECT_EQ(Bounds(), (box{99, 99, 301, 301}));
    EXPECT_EQ(At(200, 200), white);
}

TEST(ConvexHullDistance, MeasuresOutsideOfADirectedEdge) {
    const int16_t pts[] = {0, 0, 10, 0, 5, -5, 5, 5, 20, 0, -32768, -32768, 32767, 32767, -32768, 32767};
    EXPECT_EQ(ConvexHull::Distance(pts, 0, 1, 2), 50) << "y up is outside of a rightward edge";
    EXPECT_EQ(ConvexHull::Distance(pts, 0, 1, 3), -50);
    EXPECT_EQ(ConvexHull::Distance(pts, 0, 1, 4), 0) << "on the edge's line";
    EXPECT_EQ(ConvexHull::Distance(pts, 0, 0, 4), 0) << "an edge of no length";
    EXPECT_EQ(ConvexHull::Distance(pts, 5, 6, 7), -4294836225LL) << "65535 * 65535";
}

}  // namespace
