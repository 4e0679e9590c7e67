// The header and footer bands of window 0: the lower row's layout, the
// contrast wheel, the "Choose" prompt, the footer's run states, its lamps
// by tick parity and its idle drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

using namespace zm_chip_test;

class Bands : public zm_cluster_test::threeclusterwindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare(800, 600, false));
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 600;
        ASSERT_TRUE(resultparts.header && resultparts.footer);
    }
    void TearDown() override {
        hostcb.ggastate.store([]() -> int32_t { return 0; });
        stoprequested = 0;
        paint.reset();
        restore();
    }
    // A click at (x, y): the left button down, released 50 ms later.
    void press(int32_t x, int32_t y) { paint->script_mouse({{0, x, y, true}, {50, x, y, false}}); }

};

TEST_F(Bands, LowerRowLayoutAtWidth800In3D) {
    GraphHeader& h = *resultparts.header;
    h.mode2d = 2;
    h.SetWidth(800);
    struct {
        int32_t x, width;
    } want[7] = {{300, 68}, {370, 25}, {400, 73}, {475, 20}, {500, 95}, {600, 95}, {700, 95}};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(h.row[i]->x, want[i].x) << i;
        EXPECT_EQ(h.row[i]->width, want[i].width) << i;
    }
    EXPECT_TRUE(h.row[6]->visible);
    // 2D: four columns, no Lines.
    h.mode2d = 1;
    h.LayoutLowerRow();
    EXPECT_EQ(h.row[4]->x, 2 * 125 + 300);
    EXPECT_FALSE(h.row[6]->visible);
    EXPECT_EQ(h.Height(), 132);
}

// The main window at its first width, 600: the Parts' u - 32 gives
// "Points" 28 pixels, less than its caption needs.  Every caption of the
// row shows whole, the buttons keep their order and gaps, and the row ends
// where it does at that width (x 595 in 3D).
TEST_F(Bands, LowerRowCaptionsShowWholeOnANarrowWindow) {
    GraphHeader& h = *resultparts.header;
    for (const int32_t mode : {2, 1}) {
        h.mode2d = mode;
        h.SetWidth(600);
        const int32_t u = (600 - 300) / (mode == 1 ? 4 : 5);
        const int32_t last = mode == 2 ? 6 : 5;
        for (int32_t i = 0; i <= last; ++i) {
            EXPECT_GE(h.row[i]->width, h.row[i]->CaptionWidth()) << h.row[i]->label << " mode " << mode;
            if (i > 0) {
                EXPECT_GT(h.row[i]->x, h.row[i - 1]->x + h.row[i - 1]->width) << i << " mode " << mode;
            }
        }
        EXPECT_EQ(h.row[last]->x + h.row[last]->width, (mode == 2 ? 5 * u : 4 * u) + 295) << mode;
    }
    // Drawn: the caption's last letter, which ends 4 + its width pixels in
    // (past where a 28-pixel face clips), is there.
    h.mode2d = 2;
    h.SetWidth(600);
    paint->dc(0).clear(0xFFFFFF);
    paint->select(0);
    h.row[0]->Draw();
    const int32_t x0 = h.row[0]->x, y0 = h.row[0]->y;
    int32_t rightmost = -1;
    for (int32_t x = x0; x < x0 + h.row[0]->width; ++x)
        for (int32_t y = y0; y < y0 + 14; ++y)
            if (const uint32_t c = paint->dc(0).pixel(x, y); (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40)
                rightmost = std::max(rightmost, x);
    const int32_t textwidth = h.row[0]->CaptionWidth() - 8;
    EXPECT_GE(rightmost, x0 + 4 + textwidth - 3) << "the caption \"Points\" is cut";
}

TEST_F(Bands, ContrastWheelStepsTenPercentAndStopsAtThreeTenths) {
    chipview.mode2d = 0;
    chipgraphdisplay(world.master);
    GraphHeader& h = *resultparts.header;
    clusterwindow.contrast = 1.0f;
    h.MouseWheel(world.master, 140, 30, 1);
    EXPECT_FLOAT_EQ(clusterwindow.contrast, 1.1f);
    EXPECT_FLOAT_EQ(clusterwindow.contrastfactor, 7.0f / 1.1f);
    clusterwindow.contrast = 0.32f;
    h.MouseWheel(world.master, 140, 30, -1);
    EXPECT_FLOAT_EQ(clusterwindow.contrast, 0.3f);
    // Outside the bar the wheel leaves the contrast alone.
    h.MouseWheel(world.master, 20, 30, -1);
    EXPECT_FLOAT_EQ(clusterwindow.contrast, 0.3f);
}

TEST_F(Bands, ChooseTakesAPositiveMaximumAndRefusesZero) {
    chipview.mode2d = 0;
    chipgraphdisplay(world.master);
    GraphHeader& h = *resultparts.header;
    chipview.chomaxvalue = 0.5f;
    chipview.biggraphmode = 2;
    paint->answers = {"0"};
    press(190, 76);
    EXPECT_TRUE(h.MouseDown(world.master, 190, 76));
    ASSERT_EQ(paint->messages.size(), 1u);
    EXPECT_EQ(paint->messages[0], "Sorry, must be above 0.");
    EXPECT_EQ(chipview.biggraphmode, 1);
    EXPECT_FLOAT_EQ(chipview.chomaxvalue, 0.5f);
    EXPECT_EQ(paint->prompts.back(), "Vertical Max value:");
    paint->answers = {"4"};
    press(190, 76);
    h.MouseDown(world.master, 190, 76);
    EXPECT_EQ(chipview.biggraphmode, 3);
    EXPECT_FLOAT_EQ(chipview.chomaxvalue, 0.25f);
    // Cancelled: nothing changes.
    press(190, 76);
    h.MouseDown(world.master, 190, 76);
    EXPECT_EQ(chipview.biggraphmode, 3);
}

int32_t runanswer = 0;

TEST_F(Bands, FooterStatesLampsAndIdleDrawing) {
    hostcb.ggastate.store([]() -> int32_t { return runanswer; });
    struct {
        int32_t answer;
        uint8_t stop;
        uint8_t save;  // the run thread saves
        int32_t state;
    } cases[] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 2}, {1, 1, 0, 1}, {2, 0, 0, 3},
                 {2, 1, 0, 1}, {1, 0, 1, 0}, {2, 0, 1, 3}};
    for (const auto& c : cases) {
        runanswer = c.answer;
        stoprequested = c.stop;
        saving = c.save;
        EXPECT_EQ(GraphFooter::RunState(), c.state) << c.answer << " " << int(c.stop) << " " << int(c.save);
    }
    stoprequested = 0;
    saving = 0;
    GraphFooter& f = *resultparts.footer;
    f.width = 800;
    const int32_t cy = 600 - 10;
    // Running: the red lamp's inner disc lit on odd ticks, dim on even ones.
    runanswer = 1;
    f.ticks = 1;
    EXPECT_TRUE(f.DrawState(world.master, true));
    EXPECT_EQ(paint->dc(0).pixel(800 - 12, cy), 0xFF0000u);  // COLORREF 0x0000FF
    f.Tick();
    EXPECT_TRUE(f.DrawState(world.master, true));
    EXPECT_EQ(paint->dc(0).pixel(800 - 12, cy), 0x7F0000u);  // COLORREF 0x00007F
    // Waiting: drawn once, then the idle tick draws nothing.
    runanswer = 0;
    EXPECT_TRUE(f.DrawState(world.master, true));
    EXPECT_EQ(paint->dc(0).pixel(800 - 52, cy), 0x00FF00u);
    EXPECT_FALSE(f.DrawState(world.master, true));
    EXPECT_TRUE(f.DrawState(world.master, false));
}

}  // namespace
