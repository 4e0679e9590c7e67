// Display list and construction cases of ConvexHull3D with known answers.
#include "engine/graphics/convex_hull3d.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"

namespace {

using tri = std::array<int32_t, 3>;

std::vector<tri> facesof(const ConvexHull3D& h) {
    std::vector<tri> out;
    for (int32_t i = 0; i < h.facecount; ++i) out.push_back({h.faces[i].a, h.faces[i].b, h.faces[i].c});
    return out;
}

void buildall(ConvexHull3D& h) {
    for (int32_t r = 0; r < h.runcount; ++r) {
        h.BuildHull(r);
        h.CompactFaces();
    }
}

// Adds the points as one group.
void addgroup(ConvexHull3D& h, const std::vector<std::array<float, 3>>& pts, int32_t group,
              int32_t colour = 1) {
    for (size_t i = 0; i < pts.size(); ++i) {
        h.AddVertex(pts[i][0], pts[i][1], pts[i][2], group, h.vertexcount);
    }
    h.SetGroupColour(colour);
}

const std::vector<std::array<float, 3>> tetrahedron = {
    {100, 100, 100}, {200, 100, 100}, {100, 200, 100}, {100, 100, 200}};

TEST(ConvexHull3DList, GroupsAddedAlternatelyMakeSeparateRuns) {
    ConvexHull3D h(10, 5, nullptr, 0);
    EXPECT_EQ(h.lastgroup, -1);
    h.AddVertex(1, 1, 1, 1, 0);
    h.AddVertex(2, 2, 2, 1, 1);
    h.SetGroupColour(4);
    h.AddVertex(3, 3, 3, 2, 2);
    h.SetGroupColour(5);
    h.AddVertex(4, 4, 4, 1, 3);
    ASSERT_EQ(h.runcount, 3);
    EXPECT_EQ(h.runs[0].first, 0);
    EXPECT_EQ(h.runs[0].count, 2);
    EXPECT_EQ(h.runs[0].colour, 4);
    EXPECT_EQ(h.runs[1].first, 2);
    EXPECT_EQ(h.runs[1].colour, 5);
    EXPECT_EQ(h.runs[2].first, 3);
    EXPECT_EQ(h.runs[2].count, 1);
    EXPECT_EQ(h.vertices[3].object, 3);
    EXPECT_EQ(h.vertices[3].group, 1);
}

TEST(ConvexHull3DList, DropsVerticesAndRunsBeyondCapacity) {
    ConvexHull3D h(3, 2, nullptr, 0);
    h.AddVertex(0, 0, 0, 0, 0);
    h.AddVertex(0, 0, 0, 1, 1);
    h.AddVertex(0, 0, 0, 2, 2);  // a third run: dropped
    h.AddVertex(0, 0, 0, 1, 3);
    h.AddVertex(0, 0, 0, 1, 4);  // the list is full
    EXPECT_EQ(h.runcount, 2);
    EXPECT_EQ(h.vertexcount, 3);
    EXPECT_EQ(h.runs[1].count, 2);
    EXPECT_EQ(h.vertices[2].object, 3);
}

TEST(ConvexHull3DList, ResetEmptiesEverything) {
    ConvexHull3D h(10, 2, nullptr, 0);
    addgroup(h, tetrahedron, 0);
    buildall(h);
    h.built = 1;
    h.Reset();
    EXPECT_EQ(h.vertexcount, 0);
    EXPECT_EQ(h.runcount, 0);
    EXPECT_EQ(h.facecount, 0);
    EXPECT_EQ(h.lastgroup, -1);
    EXPECT_FALSE(h.IsBuilt());
    EXPECT_EQ(h.drawedges, 1);
}

TEST(ConvexHull3DBuild, FewerThanThreePointsGetNoFaces) {
    for (size_t n : {1u, 2u}) {
        ConvexHull3D h(10, 2, nullptr, 0);
        addgroup(h, std::vector<std::array<float, 3>>(tetrahedron.begin(), tetrahedron.begin() + n), 0);
        buildall(h);
        EXPECT_EQ(h.facecount, 0) << n;
    }
}

TEST(ConvexHull3DBuild, ThreePointsGiveADoubleSidedTriangle) {
    ConvexHull3D h(10, 2, nullptr, 0);
    addgroup(h, {{100, 100, 100}, {200, 100, 100}, {100, 200, 100}}, 0);
    buildall(h);
    EXPECT_EQ(facesof(h), (std::vector<tri>{{0, 1, 2}, {0, 2, 1}}));
}

TEST(ConvexHull3DBuild, CollinearPointsGiveTwoDegenerateSeeds) {
    ConvexHull3D h(10, 2, nullptr, 0);
    addgroup(h, {{0, 0, 0}, {10, 10, 10}, {20, 20, 20}, {5, 5, 5}, {30, 30, 30}}, 0);
    buildall(h);
    EXPECT_EQ(facesof(h), (std::vector<tri>{{0, 1, 1}, {0, 1, 1}}));
}

TEST(ConvexHull3DBuild, TetrahedronGrowsFromTheSideItsApexIsOn) {
    // The seed (0, 1, 2) faces -z, so the apex is found from its reverse
    // (0, 2, 1), which gives way to one face per edge.
    ConvexHull3D h(10, 2, nullptr, 0);
    addgroup(h, tetrahedron, 0);
    buildall(h);
    EXPECT_EQ(facesof(h), (std::vector<tri>{{0, 1, 2}, {3, 0, 2}, {3, 2, 1}, {3, 1, 0}}));
}

TEST(ConvexHull3DBuild, CubeCornersGiveTwelveTrianglesAndInsidePointsNone) {
    std::vector<std::array<float, 3>> cube;
    for (int i = 0; i < 8; ++i) {
        cube.push_back({100.0f + 100.0f * (i & 1), 100.0f + 100.0f * ((i >> 1) & 1),
                        100.0f + 100.0f * ((i >> 2) & 1)});
    }
    ConvexHull3D h(20, 2, nullptr, 0);
    addgroup(h, cube, 0);
    buildall(h);
    EXPECT_EQ(h.facecount, 12);

    std::vector<std::array<float, 3>> filled = cube;
    for (float v : {120.0f, 150.0f, 199.0f}) filled.push_back({v, 150.0f, 301.0f - v});
    ConvexHull3D g(20, 2, nullptr, 0);
    addgroup(g, filled, 0);
    buildall(g);
    EXPECT_EQ(g.facecount, 12);
    for (int32_t i = 0; i < g.facecount; ++i) {
        for (int32_t v : {g.faces[i].a, g.faces[i].b, g.faces[i].c}) EXPECT_LT(v, 8);
    }
}

TEST(ConvexHull3DBuild, APointOneUnitOutsideIsNeverAdded) {
    // The base of the tetrahedron lies in z = 100 and faces -z.
    for (auto [z, faces] : {std::pair{99.0f, 4}, std::pair{98.5f, 6}}) {
        ConvexHull3D h(10, 2, nullptr, 0);
        auto pts = tetrahedron;
        pts.push_back({120, 120, z});
        addgroup(h, pts, 0);
        buildall(h);
        EXPECT_EQ(h.facecount, faces) << z;
        EXPECT_EQ(h.vertices[4].used, faces == 6 ? 1 : 0) << z;
    }
}

TEST(ConvexHull3DBuild, CoincidingFirstPointsStillGiveTheHull) {
    // Taking the second point as the seed's second corner would give a flat
    // seed and no hull at all.
    ConvexHull3D h(10, 2, nullptr, 0);
    auto pts = tetrahedron;
    pts.insert(pts.begin() + 1, pts[0]);
    addgroup(h, pts, 0);
    buildall(h);
    EXPECT_EQ(h.facecount, 4);
}

TEST(ConvexHull3DBuild, FlatGroupGetsItsOutlineFromBothSides) {
    // A square with a point in the middle, all in z = 150: two triangles,
    // each also turned round.
    ConvexHull3D h(10, 2, nullptr, 0);
    addgroup(h, {{100, 100, 150}, {200, 100, 150}, {150, 150, 150}, {200, 200, 150}, {100, 200, 150}},
             0);
    buildall(h);
    ASSERT_EQ(h.facecount, 4);
    for (int32_t i = 0; i < 4; i += 2) {
        const hullface &f = h.faces[i], &g = h.faces[i + 1];
        EXPECT_EQ((tri{f.a, f.c, f.b}), (tri{g.a, g.b, g.c}));
        for (int32_t v : {f.a, f.b, f.c}) EXPECT_NE(v, 2) << "the middle point is inside";
    }
}

TEST(ConvexHull3DBuild, QuickAbortKeepsTheSeedsOfEveryRun) {
    fastabortflag = 1;
    ConvexHull3D h(20, 3, nullptr, 0);
    addgroup(h, tetrahedron, 0);
    addgroup(h, {{1, 2, 3}, {4, 5, 6}}, 1);
    addgroup(h, tetrahedron, 2);
    buildall(h);
    fastabortflag = 0;
    EXPECT_EQ(facesof(h), (std::vector<tri>{{0, 1, 1}, {0, 1, 1}, {6, 7, 7}, {6, 7, 7}}));
    for (int32_t i = 0; i < h.facecount; ++i) {
        EXPECT_EQ(h.faces[i].shade, 0u);
        EXPECT_EQ(h.faces[i].facing, 0.0f);
    }
}

TEST(ConvexHull3DBuild, FacesTakeTheRunColourAndTheViewShade) {
    Render3D r;  // angles 0: depth grows with z
    ConvexHull3D h(10, 2, &r, 0);
    addgroup(h, tetrahedron, 0, 12);
    buildall(h);
    // Face (0, 1, 2) lies in z = 100 and faces the viewer: facing 1, shade 255.
    EXPECT_EQ(h.faces[0].colour, grpalette[12]);
    EXPECT_FLOAT_EQ(h.faces[0].facing, 1.0f);
    EXPECT_EQ(h.faces[0].shade, 255u);
    // Face (3, 0, 2) lies in x = 100 and is seen edge on.
    EXPECT_NEAR(h.faces[1].facing, 0.0f, 1e-6);
    EXPECT_EQ(h.faces[1].shade, 0u);
    // Face (3, 2, 1) turns away from the viewer by 1/sqrt(3).
    EXPECT_NEAR(h.faces[2].facing, -1.0f / std::sqrt(3.0f), 1e-4);  // a difference of two depths near 700
    EXPECT_NEAR(h.faces[2].shade, 85u, 1u);  // 255 / 3, truncated after single-precision rounding
}

TEST(ConvexHull3DBuild, ARunThatDoesNotFitGetsNoFaces) {
    // 3000 points on a sphere need about 6000 faces: more than there is room
    // for.  The run gets none rather than a hull with holes, and the runs
    // before it keep theirs.
    ConvexHull3D h(4000, 3, nullptr, 0);
    addgroup(h, tetrahedron, 0);
    std::vector<std::array<float, 3>> sphere;
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < 3000; ++i) {
        double y = 1.0 - 2.0 * (i + 0.5) / 3000.0, rad = std::sqrt(1.0 - y * y);
        sphere.push_back({float(300 + 250 * rad * std::cos(golden * i)), float(300 + 250 * y),
                          float(300 + 250 * rad * std::sin(golden * i))});
    }
    addgroup(h, sphere, 1);
    addgroup(h, tetrahedron, 2);
    buildall(h);
    ASSERT_EQ(h.facecount, 8);
    for (int32_t i = 0; i < h.facecount; ++i) EXPECT_NE(h.faces[i].run, 1);
}

TEST(ConvexHull3DBuild, PointSetKeepsDistinctVerticesUpToItsCapacity) {
    int32_t store[3];
    hullpointset set{0, 3, store};
    EXPECT_TRUE(hullpointsetadd(set, 7));
    EXPECT_TRUE(hullpointsetadd(set, 7));
    EXPECT_TRUE(hullpointsetadd(set, 8));
    EXPECT_TRUE(hullpointsetadd(set, 9));
    EXPECT_FALSE(hullpointsetadd(set, 10));
    EXPECT_EQ(set.count, 3);
}

}  // namespace
