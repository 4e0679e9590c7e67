// Projection, rotation, shade tables and disc spans of Render3D.
#include "engine/graphics/render3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Angles 0, perspective 1, focal 800, centre (300, 300), depth centre 800.
Render3D frontview() {
    Render3D r;
    r.centrex = 300.0f;
    r.centrey = 300.0f;
    r.depthcentre = 800.0f;
    r.focal = 800.0f;
    r.perspective = 1.0f;
    return r;
}

struct projectcase {
    const char* what;
    float x, y, z;
    int32_t voffset;
    float perspective;
    int32_t px, py;
};

class Render3DProject : public ::testing::TestWithParam<projectcase> {};

TEST_P(Render3DProject, GivesThePixel) {
    const projectcase& c = GetParam();
    Render3D r = frontview();
    r.perspective = c.perspective;
    int32_t px = -1, py = -1;
    r.Project(c.x, c.y, c.z, c.voffset, &px, &py);
    EXPECT_EQ(px, c.px) << c.what;
    EXPECT_EQ(py, c.py) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Render3DProject,
    ::testing::Values(
        projectcase{"on the rotation centre's plane", 10, 20, 800, 0, 1.0f, 310, 320},
        projectcase{"offset added to y only", 10, 20, 800, -7, 1.0f, 310, 313},
        // depth 1000 scales by 0.8: x = 100 * 0.8 + 300
        projectcase{"farther away", 100, 50, 1000, 0, 1.0f, 380, 340},
        // perspective 0.5: depth 1000 -> (1000 - 800) * 0.5 + 800 = 900; s = 8/9
        projectcase{"perspective remaps the depth", 90, -45, 1000, 0, 0.5f, 380, 260},
        // depth exactly 0: the screen point (0, 0), then the offset
        projectcase{"depth 0", 5, 5, 0, 12, 1.0f, 0, 12},
        // screen x = 300 - 300.5 = -0.5 truncates toward zero
        projectcase{"truncation toward zero", -300.5f, 0, 800, 0, 1.0f, 0, 300},
        // depth 0.001: x scaled by 800000 - beyond 16 bits, so clamped
        projectcase{"clamped high", 100, 100, 0.001f, 0, 1.0f, 32767, 32767},
        projectcase{"clamped low", -100, -100, 0.001f, 0, 1.0f, -32768, -32768},
        // just in front of the eye plane on the far side: huge but negative scale
        projectcase{"behind the eye", 100, 100, -0.001f, 0, 1.0f, -32768, -32768}),
    [](const ::testing::TestParamInfo<projectcase>& i) {
        std::string n = i.param.what;
        for (char& ch : n) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return n;
    });

TEST(Render3D, PerspectiveLeavesTheDepthOfPaintersAlone) {
    Render3D r = frontview();
    r.perspective = 0.5f;
    EXPECT_FLOAT_EQ(r.Depth(90, -45, 1000), 1000.0f);
    float rx, ry, rd;
    r.Rotate(90, -45, 1000, &rx, &ry, &rd);
    EXPECT_FLOAT_EQ(rd, 1000.0f);
}

TEST(Render3D, RotatesAboutBothAxes) {
    Render3D r = frontview();
    // A quarter turn about the horizontal axis: y turns into depth.
    r.cosa = 0.0f;
    r.sina = 1.0f;
    float rx, ry, rd;
    r.Rotate(0, 100, 800, &rx, &ry, &rd);
    EXPECT_FLOAT_EQ(rx, 0.0f);
    EXPECT_FLOAT_EQ(ry, 0.0f);
    EXPECT_FLOAT_EQ(rd, 900.0f);
    // z - D = 100 turns into -y.
    r.Rotate(0, 0, 900, &rx, &ry, &rd);
    EXPECT_FLOAT_EQ(ry, -100.0f);
    EXPECT_FLOAT_EQ(rd, 800.0f);

    // A quarter turn about the vertical axis: x turns into depth.
    r = frontview();
    r.cosb = 0.0f;
    r.sinb = 1.0f;
    r.Rotate(100, 0, 800, &rx, &ry, &rd);
    EXPECT_FLOAT_EQ(rx, 0.0f);
    EXPECT_FLOAT_EQ(rd, 900.0f);
    EXPECT_FLOAT_EQ(r.Depth(100, 0, 800), 900.0f);
    r.Rotate(0, 0, 900, &rx, &ry, &rd);
    EXPECT_FLOAT_EQ(rx, -100.0f);
    EXPECT_FLOAT_EQ(rd, 800.0f);
}

TEST(Render3D, ClampsNotANumberToZero) {
    Render3D r = frontview();
    int32_t px = -1, py = -1;
    // x enters the depth too (x sinb, with sinb = 0 still NaN).
    r.Project(std::numeric_limits<float>::quiet_NaN(), 0, 800, 0, &px, &py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    EXPECT_EQ(Render3D::topixel(std::numeric_limits<float>::infinity()), 32767);
    EXPECT_EQ(Render3D::topixel(-1e9f), -32768);
    EXPECT_EQ(Render3D::topixel(-2.9f), -2);
}

TEST(Render3D, ShadesRaiseEachChannelAndCapAt255) {
    Render3D r;
    // Palette colour 11 is 0xFFFF00: blue and green already full.
    EXPECT_EQ(r.shades[11][0], 0xFFFF0Fu);
    EXPECT_EQ(r.shades[11][1], 0xFFFF2Du);
    EXPECT_EQ(r.shades[11][2], 0xFFFF3Cu);
    EXPECT_EQ(r.shades[11][3], 0xFFFF5Au);
    // Palette colour 1 is 0x7F0000.
    EXPECT_EQ(r.shades[1][0], 0x8E0F0Fu);
    EXPECT_EQ(r.shades[1][3], 0xD95A5Au);
    EXPECT_EQ(r.shades[15][2], 0xFFFFFFu);
}

TEST(Render3D, RampRunsFromGreenToRed) {
    Render3D r;
    EXPECT_EQ(r.ramp[0], 0x00FF00u);
    EXPECT_EQ(r.ramp[16], 0x00807Fu);  // red 127, green 128
    EXPECT_EQ(r.ramp[31], 0x0008F7u);  // red 247, green 8
    EXPECT_EQ(r.rampshades[31][0], 0x0F17FFu);
    EXPECT_EQ(r.rampshades[0][3], 0x5AFF5Au);
}

TEST(Render3D, DiscSpansHoldHalfHeights) {
    Render3D r;
    const int16_t row3[5] = {3, 2, 2, 1, 0};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(r.discspans[3][j], row3[j]) << j;
    for (int j = 0; j < 31; ++j) EXPECT_EQ(r.discspans[0][j], 0);
    EXPECT_EQ(r.discspans[1][0], 1);
    EXPECT_EQ(r.discspans[1][1], 0);
    EXPECT_EQ(r.discspans[2][2], 0);  // sqrt(3) - 1
    EXPECT_EQ(r.discspans[29][0], 29);
    EXPECT_EQ(r.discspans[29][28], 7);   // sqrt(57)
    EXPECT_EQ(r.discspans[29][29], 6);
    EXPECT_EQ(r.discspans[29][30], 0);
}

}  // namespace
