// Filled discs, markers, 3D lines and wire globes of Render3D, checked by
// bounding box and colour.
#include <gtest/gtest.h>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"
#include "scene_canvas.h"

namespace {

using scenetest::box;

class Markers3D : public scenetest::Canvas {
protected:
    void SetUp() override {
        Canvas::SetUp();
        r.centrex = 200.0f;
        r.centrey = 200.0f;
        r.depthcentre = 800.0f;
        r.focal = 800.0f;
    }
    // A view point at depth `depth` on the view axis: scale s = 800 / depth.
    static float at(float s) { return 800.0f / s; }

    Render3D r;
};

TEST_F(Markers3D, DiscOfRadiusThreeSpansFourColumns) {
    grsetcolor(0x0000FF);
    r.FillDisc(100, 100, 3);
    // Columns x - 2 .. x + 1; the centre columns reach 2 up and down, the
    // lines' end pixels left out (rows y - 1 .. y + 2).
    EXPECT_EQ(Bounds(), (box{98, 99, 101, 102}));
    EXPECT_EQ(Bounds(0x0000FF), (box{98, 99, 101, 102}));
    EXPECT_EQ(At(98, 99), 0xFFFFFFu) << "outer columns are only 1 high";
    EXPECT_EQ(At(98, 100), 0x0000FFu);
}

TEST_F(Markers3D, DiscsBelowTwoDrawNothingAndFromThirtyAreCircles) {
    grsetcolor(0x0000FF);
    grsetfill(grfillsolid, 0x00FF00);
    for (int32_t radius : {-3, 0, 1, 2}) r.FillDisc(100, 100, radius);
    EXPECT_TRUE(Bounds().empty());
    r.FillDisc(100, 100, 30);
    EXPECT_EQ(Bounds(), (box{70, 70, 129, 129}));
    EXPECT_EQ(At(100, 100), 0x00FF00u) << "inside in the brush";
    r.FillDisc(300, 300, 29);
    EXPECT_EQ(At(300, 300), 0x0000FFu) << "from the span table: the pen only";
}

TEST_F(Markers3D, SmallSphereIsOneFlatDisc) {
    // s = 0.5: base radius 3, first highlight radius 3 at the same pixel,
    // the second (5.5 * 0.5 < 3) skipped.
    int16_t x = 0, y = 0;
    EXPECT_TRUE(r.DrawMarker(4, 0, 0, 0, at(0.5f), 1, &x, &y, 0));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{r.shades[4][0]}));
    EXPECT_EQ(Bounds(), (box{198, 199, 201, 202}));
}

TEST_F(Markers3D, TinySphereOfRadiusTwoLeavesNoPixel) {
    r.DrawMarker(4, 0, 0, 0, at(0.4f), 1, nullptr, nullptr, 0);
    EXPECT_TRUE(Bounds().empty());
}

TEST_F(Markers3D, SphereHighlightsShrinkDownToTheRight) {
    // s = 1: radius 7, highlights 6, 5, 4; the fourth (2.5 < 3) is skipped.
    r.DrawMarker(9, 0, 0, 0, at(1.0f), 1, nullptr, nullptr, 0);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{grpalette[9], r.shades[9][0], r.shades[9][1],
                                             r.shades[9][2]}));
    EXPECT_EQ(Bounds(), (box{194, 195, 205, 206}));
    // s = 2: base 14, highlights 13, 11, 9 and 5 offset by 2 pixels.
    dc->clear(white);
    r.DrawMarker(9, 0, 0, 0, at(2.0f), 1, nullptr, nullptr, 0);
    EXPECT_EQ(Bounds(r.shades[9][3]), (box{198, 199, 205, 206}));
}

TEST_F(Markers3D, WhiteSphereEndsInABlackSpot) {
    r.DrawMarker(15, 0, 0, 0, at(2.0f), 1, nullptr, nullptr, 0);
    EXPECT_FALSE(Bounds(0x000000).empty());
    EXPECT_EQ(Bounds(0x000000), (box{198, 199, 205, 206}));
}

TEST_F(Markers3D, RampSphereIsDrawnInCircles) {
    // Ramp colour 16 + 31: circles in the pen and brush; threshold 2.
    r.DrawMarker(47, 0, 0, 0, at(1.0f), 1, nullptr, nullptr, 0);
    EXPECT_EQ(Bounds(r.ramp[31]), (box{193, 193, 206, 206}));
    EXPECT_FALSE(Bounds(r.rampshades[31][3]).empty()) << "2.5 * s >= 2";
}

TEST_F(Markers3D, CircleMarkerHasAGreyOutline) {
    r.DrawMarker(12, 0, 0, 0, at(2.0f), 2, nullptr, nullptr, 0);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x555555, grpalette[12]}));
    EXPECT_EQ(Bounds(), (box{190, 190, 209, 209}));
}

TEST_F(Markers3D, CrossKindsThreeAndFourAreTheSame) {
    grsetcolor(0x123456);
    int16_t x = 0, y = 0;
    r.DrawMarker(3, 5, 10, 20, 800, 3, &x, &y, 0);
    EXPECT_EQ(x, 210);
    EXPECT_EQ(y, 225) << "the vertical offset moves the pixel";
    std::vector<uint32_t> first;
    for (int32_t py = 0; py < 400; ++py) {
        for (int32_t px = 0; px < 400; ++px) first.push_back(At(px, py));
    }
    EXPECT_EQ(Bounds(), (box{205, 220, 214, 229}));
    dc->clear(white);
    r.DrawMarker(0, 5, 10, 20, 800, 4, nullptr, nullptr, 0);
    size_t i = 0, differ = 0;
    for (int32_t py = 0; py < 400; ++py) {
        for (int32_t px = 0; px < 400; ++px) differ += first[i++] != At(px, py);
    }
    EXPECT_EQ(differ, 0u);
}

TEST_F(Markers3D, SquaresTakeTheFillLevelAsStyle) {
    // Fill level -15: solid black square with a black outline, h = 5 * s = 10.
    r.DrawMarker(3, 0, 0, 0, at(2.0f), 5, nullptr, nullptr, -15);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x000000}));
    EXPECT_EQ(Bounds(), (box{190, 190, 209, 209}));
    // Kind 6: the square in its colour.
    dc->clear(white);
    r.DrawMarker(3, 0, 0, 0, at(2.0f), 6, nullptr, nullptr, -15);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{grpalette[3]}));
}

TEST_F(Markers3D, TranslucentBlackSquareHalvesTheBackground) {
    dc->clear(0xC8C8C8);
    r.DrawMarker(3, 0, 0, 0, at(2.0f), 5, nullptr, nullptr, 0);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0xC8C8C8, 0x646464})) << "no outline";
    EXPECT_EQ(Bounds(0x646464), (box{190, 190, 209, 209}));
}

TEST_F(Markers3D, OctahedronAndUnknownKindsStoreNoPosition) {
    grsetcolor(0x000000);
    int16_t x = -5, y = -5;
    EXPECT_FALSE(r.DrawMarker(0, 0, 0, 0, 800, 0, &x, &y, 0));
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -5);
    EXPECT_EQ(Bounds(), (box{190, 190, 210, 210}));
    dc->clear(white);
    for (int32_t kind : {7, -1}) {
        EXPECT_FALSE(r.DrawMarker(0, 0, 0, 0, 800, kind, &x, &y, 0));
    }
    EXPECT_EQ(x, -5);
    EXPECT_TRUE(Bounds().empty());
}

TEST_F(Markers3D, ObjectWithoutSizeDrawsNothing) {
    // At depth 0 the scale focal / depth would divide by zero; behind the
    // viewer it is negative.
    int16_t x = -5, y = -5;
    for (float z : {0.0f, -100.0f}) {
        for (int32_t kind = 1; kind <= 6; ++kind) {
            EXPECT_FALSE(r.DrawMarker(1, 0, 0, 0, z, kind, &x, &y, -15)) << kind;
        }
    }
    EXPECT_EQ(x, -5);
    EXPECT_TRUE(Bounds().empty());
}

TEST_F(Markers3D, MarkerNearTheEyePlaneStaysOnSixteenBits) {
    // depth 0.01: s = 80000; positions and sizes are clamped, not wrapped.
    int16_t x = 0, y = 0;
    r.DrawMarker(2, 0, 1, -1, 0.01f, 6, &x, &y, -15);
    EXPECT_EQ(x, 32767);
    EXPECT_EQ(y, -32768);
    EXPECT_TRUE(Bounds().empty()) << "the square lies far off the canvas";
}

TEST_F(Markers3D, HaloLineLeavesThePenInItsColour) {
    grsetcolor(0x112233);
    r.DrawLine(0, false, -50, 0, 800, 50, 0, 800, 0x00FF00);
    EXPECT_EQ(grenv.pencolor, 0x112233u) << "the colour is only for the halo";
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x112233}));
    dc->clear(white);
    r.DrawLine(10, true, -50, 0, 800, 50, 0, 800, 0x00FF00);
    EXPECT_EQ(grenv.pencolor, 0x00FF00u);
    EXPECT_EQ(Bounds(0x00FF00), (box{150, 210, 249, 210}));
    EXPECT_EQ(Bounds(0xB0B0B0), (box{149, 209, 250, 211}));
}

TEST_F(Markers3D, GlobeFillsTheBoxOfItsRadius) {
    grsetcolor(0x000000);
    r.DrawGlobe(0, 0, 800, 100, 0);
    // The great circle through the depth axis reaches a little beyond the
    // radius on the near side (t = 2.983: x = -98.75 at depth 784.2).
    EXPECT_EQ(Bounds(), (box{99, 99, 300, 300}));
}

TEST_F(Markers3D, GlobeOfRadiusZeroDrawsOnlyEmptySegments) {
    grsetcolor(0x000000);
    r.DrawGlobe(0, 0, 800, 0, 0);
    EXPECT_TRUE(Bounds().empty());
}

TEST_F(Markers3D, FlatEllipsoidSeenEdgeOnIsOneRow) {
    grsetcolor(0x000000);
    // A quarter turn about the horizontal axis: the plane z = 800 is seen
    // edge on.
    r.cosa = 0.0f;
    r.sina = 1.0f;
    r.DrawEllipsoid(0, 0, 800, 100, 50, 0, 0);
    // Seen this way y is depth: the point at t = 3.14 (x = -100, y = -0.08)
    // is a hair nearer than the centre and lands on column 99.
    EXPECT_EQ(Bounds(), (box{99, 200, 300, 200}));
    dc->clear(white);
    r.DrawEllipsoid(0, 0, 800, 100, 50, 20, 0);
    EXPECT_EQ(Bounds(), (box{99, 179, 300, 220}));
}

}  // namespace
