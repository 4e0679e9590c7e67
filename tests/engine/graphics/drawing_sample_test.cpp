// Draws a small sample of the engine's drawing layer - the three progress
// charts and the painting helpers - and keeps it as an image beside the test
// program for people to look at (drawing_sample.png).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/task_curves.h"
#include "tests/support/test_host.h"

namespace {

TEST(DrawingSample, SavesAnImageOfChartsAndHelpers) {
    // The canvas holds three charts of 300 by 140 stacked at y 0, 140 and 280, which gives the
    // height of 420. The column from x 300 to 480 is left for the helpers.
    zm_test::test_host host(480, 420);
    auto& dc = host.dc(3);
    dc.set_clip(plat::gdi::rect{0, 0, 480, 420});

    // The first argument matches the number of floats that AddValues is given below: 1 for cost, 3
    // for pop and 2 for age. AddValues gets just a pointer, so the two must agree.
    TaskCurves cost(1, 300, 140, 3, 0, 0, 0xC00000, "Cost Function", false, false, "");
    TaskCurves pop(3, 300, 140, 3, 0, 140, 0xC000, "Population Best / Average / Worst", false, false, "");
    TaskCurves age(2, 300, 140, 3, 0, 280, 192, "Current Age / Max", false, true, "");
    for (int32_t k = 0; k < 90; ++k) {
        const float t = static_cast<float>(k);
        // Falls from 120 at k = 0 towards 20, passing about 57 at k = 30.
        const float c = 100.0f * std::exp(-t / 30.0f) + 20.0f;
        cost.AddValues(&c);
        // With c above 25 over these 90 steps, the middle value stays between the other two in
        // spite of its swing of 5 either way.
        const float p[3] = {c, c * 1.3f + 5.0f * std::sin(t / 4.0f), c * 1.8f + 10.0f};
        pop.AddValues(p);
        // A sawtooth from 0 to 24 that stays below the constant 25.
        const float a[2] = {static_cast<float>(k % 25), 25.0f};
        age.AddValues(a);
    }
    cost.Draw(false);
    pop.Draw(false);
    age.Draw(false);

    grgradientpaneldark(300, 0, 480, 420);
    grbuttonface(390, 20, 80, "Default", grbuttondefault, 24, 0, 12);
    grbuttonface(470, 20, 70, "Normal", grbuttonnormal, 24, 0, 10);
    grbuttonface(390, 55, 80, "Disabled", grbuttondisabled, 24, 0, 8);
    grbuttonface(470, 55, 70, "Pressed", grbuttonpressed, 24, 0, 8);
    grhalotext(315, 95, "Halo text", true);
    grhalotext(400, 95, "Halo text", false);
    grsetcolor(0x000000);
    grsetfill(1, 0);
    grrectangle(310, 110, 390, 170);
    grhatch(0, 310, 110, 390, 170, false);
    grsetcolor(0x7F0000);
    grrectangle(395, 110, 470, 170);
    grhatch(1, 395, 110, 470, 170, true);
    grfantriangleh(340, 180, 340, 215, 21, 0x0000C0);
    grfantrianglev(370, 200, 400, 200, 21, 0x00A000);
    grbevel(410, 180, 470, 220);
    grgradientbands(310, 230, 470, 260);
    grsetcolor(0x800000);
    grsetfill(0, 0xFFC080);
    grcircle(340, 300, 25);
    const int16_t px[5] = {380, 470, 450, 400, 390}, py[5] = {275, 280, 330, 320, 300};
    grsetfill(5, 0x008000);
    grpolygon(px, py, 5);
    grsetfill(15, 0x0000FF);
    grrectangle(320, 340, 420, 380);
    grsetfill(0, 0xFF0000);
    const int16_t tx[3] = {380, 470, 430}, ty[3] = {350, 360, 410};
    grblendtriangle(tx, ty, 3, 2);
    grsetcolor(0);
    grouttext(320, 395, "grouttext \xE9\xE8\xFC");

    const std::string path = std::string(ZM_TEST_OUTPUT) + "/drawing_sample.png";
    // ASSERT is needed because file_size throws when the file does not exist.
    ASSERT_TRUE(dc.write_png(path.c_str())) << path;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
