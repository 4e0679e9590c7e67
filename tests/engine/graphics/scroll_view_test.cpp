/*
 * Sends a scrollable view bounds, draw and mouse calls, then reads back window pixels, bar fields
 * and offsets. A recording subclass sits between the view and its painter, so a test can tell how
 * often the content was drawn, at which offsets and whether in fast mode. The fixture gives each
 * test a fresh host and view, and a file-level list collects the repeat steps that mouse presses
 * report.
 */
#include "engine/graphics/scroll_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

constexpr uint32_t white = 0xFFFFFF;
// Colour literals keep red in the low byte, as in 0x0000FF, and are converted before they are
// compared with a pixel. White and black read the same in either byte order, so they are compared
// directly.
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// The repeat callback is a plain function with no context argument, so it needs a file-level list.
// The fixture constructor empties it; otherwise steps from an earlier test would remain.
std::vector<int32_t> repeats;
void recordrepeat(int32_t step) { repeats.push_back(step); }

// Remembers what the view asked its painter.
struct RecordingView : KvView {
    using KvView::KvView;
    struct call {
        int32_t hoffset, voffset;
        bool fast;
    };
    std::vector<call> calls;
    void DrawContent(int32_t x_, int32_t y_, int32_t w, int32_t h, int32_t ho, int32_t vo, bool fast) override {
        // Records first, then lets the base class paint, because the pixel tests look for its test
        // pattern.
        calls.push_back({ho, vo, fast});
        KvView::DrawContent(x_, y_, w, h, ho, vo, fast);
    }
};

// A view at (10, 10), 200 x 150.  Its vertical bar: 211..227 x 9..161,
// track L = 152 - 32 = 120, thumb 152 x 120 / 800 = 22.8 pixels from y 25.
struct Views : ::testing::Test {
    zm_test::test_host host{400, 300};
    gdi::device_context& dc = host.dc(0);
    RecordingView view{10, 10, 200, 150};
    Views() {
        repeats.clear();
        setmaymouserepeatfunc(recordrepeat);
    }
};

// The content ends at 10 + 200 = 210 and 10 + 150 = 160; the bars begin one pixel further out, at
// 211 and 161, and are 16 thick.
TEST_F(Views, BarsLieOutsideTheContentRectangle) {
    EXPECT_EQ(view.vbar->x1, 211);
    EXPECT_EQ(view.vbar->y1, 9);
    EXPECT_EQ(view.vbar->x2, 227);
    EXPECT_EQ(view.vbar->y2, 161);
    EXPECT_EQ(view.vbar->total, 800);
    EXPECT_EQ(view.hbar->x1, 9);
    EXPECT_EQ(view.hbar->y1, 161);
    EXPECT_EQ(view.hbar->x2, 212);
    EXPECT_EQ(view.hbar->y2, 177);
    EXPECT_EQ(view.hbar->total, 1000);
    view.SetBounds(20, 30, 100, 100);
    EXPECT_EQ(view.vbar->x1, 121);
    EXPECT_EQ(view.vbar->y2, 131);
    EXPECT_EQ(view.hbar->y1, 131);
    EXPECT_EQ(view.hbar->x2, 122);
    view.SetContentSize(3000, 4000);
    EXPECT_EQ(view.hbar->total, 3000);
    EXPECT_EQ(view.vbar->total, 4000);
}

TEST_F(Views, DrawFramesAndClipsTheContent) {
    view.Draw(false);
    EXPECT_EQ(dc.pixel(9, 80), px(0xB0B0B0)) << "grey frame";
    EXPECT_EQ(dc.pixel(20, 80), px(0x0000FF)) << "test pattern outline at content x 10";
    EXPECT_EQ(dc.pixel(60, 80), px(0x00007F)) << "and its fill";
    EXPECT_EQ(dc.pixel(15, 80), white);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_FALSE(view.calls[0].fast);
    // The big circles lie partly outside: nothing red below or right of the
    // view except inside it.
    for (int32_t y = 0; y < 300; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            const bool inside = x >= 10 && x < 210 && y >= 10 && y < 160;
            if (!inside) {
                ASSERT_NE(dc.pixel(x, y), px(0x0000FF)) << x << "," << y;
                ASSERT_NE(dc.pixel(x, y), px(0x00007F)) << x << "," << y;
            }
        }
    }
    gdi::rect clip;
    EXPECT_FALSE(dc.get_clip(&clip)) << "the host clip is restored";
    // The window is not cleared between the two draws, so the second one must itself replace the
    // grey left at x 9.
    view.greyframe = 0;
    view.Draw(true);
    EXPECT_EQ(dc.pixel(9, 80), white);
    EXPECT_EQ(dc.pixel(20, 80), 0u) << "fast: black on grey";
    EXPECT_EQ(dc.pixel(60, 80), px(0x808080));
}

TEST_F(Views, ThumbDragDrawsFastAndTheDropRedrawsOnce) {
    ASSERT_TRUE(view.MouseOk4Drag(219, 30));
    EXPECT_TRUE(view.MouseDrag(219, 30, 219, 60));
    EXPECT_TRUE(view.MouseDrag(219, 30, 219, 70));
    EXPECT_TRUE(view.MouseDrop(219, 30, 219, 70));
    ASSERT_EQ(view.calls.size(), 3u);
    EXPECT_TRUE(view.calls[0].fast);
    EXPECT_TRUE(view.calls[1].fast);
    EXPECT_FALSE(view.calls[2].fast);
    // Grab 5 pixels into the thumb at 25; at y 70 the thumb starts at
    // 70 - 9 - 16 - 5 = 40: offset 40 x 800 / 120.
    EXPECT_EQ(view.calls[2].voffset, 267);
    EXPECT_FALSE(view.MouseDrop(0, 0, 0, 0)) << "nothing held";
    EXPECT_EQ(view.calls.size(), 3u);
    EXPECT_FALSE(view.MouseDrag(0, 0, 219, 90));
}

TEST_F(Views, WheelOverTheViewOrItsVerticalBar) {
    EXPECT_TRUE(view.MouseWheel(215, 50, -1)) << "over the bar";
    // Two line steps of 10 x 120 / 800 = 1.5 pixels: offset 3 x 800 / 120.
    EXPECT_EQ(view.VOffset(), 20);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_TRUE(view.MouseWheel(100, 50, 1));
    EXPECT_EQ(view.VOffset(), 0);
    // The point 226 equals 10 + 200 + 16 and is refused although the bar's x2 is 227; y 160 is the
    // first row below the content.
    EXPECT_FALSE(view.MouseWheel(226, 50, -1));
    EXPECT_FALSE(view.MouseWheel(100, 160, -1));
    EXPECT_EQ(view.calls.size(), 2u);
}

TEST_F(Views, ArrowClicksScrollWithAutoRepeat) {
    EXPECT_TRUE(view.MouseDown(219, 155)) << "the down arrow";
    EXPECT_EQ(repeats, std::vector<int32_t>{0});
    EXPECT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.VOffset(), 10);
    // The horizontal track starts at 9 + 16 = 25 and is 203 - 32 = 171 long. Its thumb takes 203 x
    // 171 / 1000, about 35 pixels, so x 150 is well to its right.
    EXPECT_TRUE(view.MouseDown(150, 170)) << "the horizontal track right of the thumb";
    EXPECT_EQ(repeats, (std::vector<int32_t>{0, 4}));
    EXPECT_GT(view.HOffset(), 0);
    EXPECT_FALSE(view.MouseDown(100, 80)) << "the content itself";
}

TEST_F(Views, HiddenViewIsNotDrawnAndTakesNoMouse) {
    view.visible = 0;
    view.Draw(false);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(dc.pixel(9, 80), white);
    EXPECT_FALSE(view.MouseOk4Drag(219, 30));
    EXPECT_FALSE(view.MouseDown(219, 155));
}

TEST_F(Views, CornerPanelAndHiddenHorizontalBar) {
    view.Draw(false);
    EXPECT_EQ(dc.pixel(218, 175), white);
    view.cornerpanel = 1;
    view.Draw(false);
    EXPECT_EQ(dc.pixel(218, 175), px(0xADA095)) << "panel frame at the bottom row";
    view.SetWScrollBarVisible(false);
    // Cleared so that a bar left by the earlier draws cannot be mistaken for a new one.
    dc.clear(white);
    view.Draw(false);
    EXPECT_EQ(dc.pixel(100, 170), white) << "no horizontal bar";
    EXPECT_FALSE(view.MouseDown(150, 170));
}

}  // namespace
