// A small 3D scene with hulls, painted as the cluster view paints it and
// written as "hull3d_scene.png" beside the test program for a look by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/convex_hull3d.h"
#include "scene_canvas.h"

#ifndef ZM_TEST_OUTPUT
// Without a directory from the build, the picture goes to the working directory.
#define ZM_TEST_OUTPUT "."
#endif

namespace {

class HullScene : public scenetest::Canvas {
protected:
    void SetUp() override { Open(480, 480); }
};

TEST_F(HullScene, ThreeClustersWithTranslucentHullsAreWrittenAsImage) {
    Render3D r;
    // Half of the 480-pixel canvas, so the cube is projected around its middle.
    r.centrex = 240.0f;
    r.centrey = 240.0f;
    r.focal = 700.0f;
    r.anglea = 0.45f;
    r.angleb = 0.6f;
    // The sines and cosines are stored beside the angles and have to be set along with them.
    r.cosa = std::cos(r.anglea);
    r.sina = std::sin(r.anglea);
    r.cosb = std::cos(r.angleb);
    r.sinb = std::sin(r.angleb);

    // Three clusters in the 600-unit cube, gene after gene.
    const float centre[3][3] = {{180, 200, 220}, {420, 260, 330}, {290, 420, 430}};
    const int16_t colour[3] = {12, 10, 9};
    // A fixed seed keeps the scene the same from run to run.
    std::mt19937 gen(20240607u);
    std::normal_distribution<float> spread(0.0f, 45.0f);
    std::vector<hullitem> items;
    ConvexHull3D hull(300, 3, &r, 0);
    for (int g = 0; g < 3; ++g) {
        for (int i = 0; i < 80; ++i) {
            float x = centre[g][0] + spread(gen), y = centre[g][1] + spread(gen),
                  z = centre[g][2] + spread(gen);
            // The number equals the item's place before sorting. It still finds the gene's point
            // after the sort.
            int32_t object = static_cast<int32_t>(items.size());
            hull.AddVertex(x, y, z, g, object);
            // Subtracting 300 centres the cube on the origin; 800 then moves it along z.
            items.push_back({object, r.Depth(x - 300, y - 300, z - 300 + 800), x, y, z, colour[g]});
        }
        // Takes no group number, so it must stay in the loop, after the group's own vertices.
        hull.SetGroupColour(colour[g]);
    }
    // Farthest first, so that nearer items are painted over those behind.
    std::stable_sort(items.begin(), items.end(),
                     [](const hullitem& a, const hullitem& b) { return a.depth > b.depth; });
    // The object -1 marks the end of the list.
    items.push_back({-1, 0, 0, 0, 0, 0});
    // Two coordinates for each of the 3 x 80 genes; Draw fills them in by object number.
    std::vector<int16_t> points(2 * 240, 0);

    dc->clear(0xF0F0F0);
    hull.translucent = 1;
    hull.Draw(false, items.data(), true, nullptr, 0, points.data(), 4, -1);

    EXPECT_TRUE(hull.IsBuilt());
    EXPECT_GT(hull.facecount, 3 * 8);
    for (int g = 0; g < 3; ++g) {
        uint32_t edge = grpalette[colour[g]];
        EXPECT_FALSE(Bounds(edge).empty()) << "edges of cluster " << g;
    }
    scenetest::box all;
    all.left = 480;
    all.top = 480;
    // Stops before the end mark, whose -1 would index in front of the array.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        int32_t x = points[2 * items[i].object], y = points[2 * items[i].object + 1];
        all.left = std::min(all.left, x);
        all.top = std::min(all.top, y);
        all.right = std::max(all.right, x);
        all.bottom = std::max(all.bottom, y);
    }
    EXPECT_GE(all.left, 0) << "every gene lands on the canvas";
    EXPECT_GE(all.top, 0);
    EXPECT_LT(all.right, 480);
    EXPECT_LT(all.bottom, 480);

    const std::string path = std::string(ZM_TEST_OUTPUT) + "/hull3d_scene.png";
    ASSERT_TRUE(dc->write_png(path.c_str())) << path;
    // A file of this size rules out an empty image.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
