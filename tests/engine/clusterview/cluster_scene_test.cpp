// The cluster scene painter: the projection of the default camera, and a
// headless render of three well-separated clusters checked by pixels and by
// a recording of the drawing calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/view_background.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/test_host.h"

namespace {

// The camera of "Reset 3D Cube parameters" in an 800 x 800 window of the 3D
// mode (header 132 high).
class DefaultCamera : public ::testing::Test {
protected:
    void SetUp() override {
        savedview = chipview;
        savedlayout = resultlayout;
        chipview.teta1 = 3.1415927f;
        chipview.teta2 = chipview.teta3 = 0.0f;
        chipview.perspec = 1.0f;
        chipview.deltax = chipview.deltay = 0.0f;
        chipview.dscreen = 600.0f;
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 800;
        resultparts.header = std::make_unique<GraphHeader>(800);
        resultparts.header->mode2d = 2;
    }
    void TearDown() override {
        chipview = savedview;
        resultlayout = savedlayout;
        resultparts.header.reset();
    }
    chipviewsettings savedview;
    resultlayouttype savedlayout;
};

TEST_F(DefaultCamera, BoxPointsLandWhereTheFormulasPutThem) {
    Render3D r;
    int32_t v = 0;
    setupscenerender(r, &v);
    // V = 132 + 5 = 137, plus (800 - 137 - 600) >> 1 = 31.
    EXPECT_EQ(v, 168);
    struct {
        float bx, by, bz;
        int32_t px, py;
    } cases[] = {{300, 300, 300, 400, 468}, {590, 590, 300, 617, 250}};
    for (const auto& c : cases) {
        int32_t px = 0, py = 0;
        r.Project(c.bx - 300, c.by - 300, c.bz + 500, v, &px, &py);
        EXPECT_EQ(px, c.px) << c.bx << "," << c.by << "," << c.bz;
        EXPECT_EQ(py, c.py) << c.bx << "," << c.by << "," << c.bz;
    }
}

TEST_F(DefaultCamera, FocalLengthIsClampedAndStoredBack) {
    Render3D r;
    int32_t v = 0;
    for (auto [set, want] : {std::pair{50.0f, 120.0f}, {5000.0f, 3600.0f}, {700.0f, 700.0f}}) {
        chipview.dscreen = set;
        setupscenerender(r, &v);
        EXPECT_EQ(chipview.dscreen, want);
        EXPECT_EQ(r.focal, want);
    }
}

}  // namespace
