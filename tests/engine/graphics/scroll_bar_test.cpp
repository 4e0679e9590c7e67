/*
 * Checks the scroll bars and the slider by building them directly, feeding them clicks, drags,
 * keys and wheel notches, and comparing fields and pixels. KvHScrollBar is the vertical bar and
 * KvWScrollBar the horizontal one; both keep a float position in track pixels, from which the
 * content offset is derived. Click serves the arrows and the bare track, while MouseDown,
 * MouseDrag and MouseUp serve the thumb. Requests for mouse repetition reach the fixture through a
 * callback and a file-level pointer. Drawing goes to the window selected on the host, so two looks
 * can be compared.
 */
#include "engine/graphics/scroll_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/korvexa.h"
#include "platform/gdi/device_context.h"
#include "tests/support/test_host.h"

namespace {

using plat::gdi::rgb_from_colorref;

// A plain function pointer cannot carry the fixture, so this points to the running test's list. It
// is null between tests, and cb_repeat must not be called then.
std::vector<int32_t>* repeats = nullptr;
void cb_repeat(int32_t step) { repeats->push_back(step); }

class ScrollBar : public ::testing::Test {
protected:
    ScrollBar() {
        repeats = &asked;
        setmaymouserepeatfunc(cb_repeat);
    }
    ~ScrollBar() override { repeats = nullptr; }

    uint32_t px(int32_t x, int32_t y, int32_t window = 0) { return host.dc(window).pixel(x, y); }
    bool same_area(int32_t l, int32_t t, int32_t r, int32_t b) {
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x)
                if (px(x, y, 0) != px(x, y, 1)) return false;
        return true;
    }

    zm_test::test_host host{320, 320};
    std::vector<int32_t> asked;
};

// The reference bar: thickness s = 16, visible length v = 200, track
// L = 200 - 32 = 168.
KvHScrollBar bar400() { return KvHScrollBar(100, 0, 116, 200, 400); }

TEST_F(ScrollBar, ThumbAndStepsFollowTheContent) {
    struct {
        int32_t total;
        bool scrollable;
        float thumb, linestep, pagestep;
        bool minthumb;
    } const cases[] = {
        // thumb = v L / total, line step = 10 L / total, page step = L v / total.
        {400, true, 84.0f, 4.2f, 84.0f, false},
        {150, false, 224.0f, 11.2f, 224.0f, false},  // content fits: nothing to scroll
        {100000, true, 20.0f, 0.0168f, 0.336f, true},
    };
    // For a total of 400 the thumb is 200 x 168 / 400 = 84. With 150 it would be 224, longer than
    // the track, so there is nothing to scroll. With 100000 it would be 0.336, so it is raised to
    // 20 and minthumb is set, while the steps keep the unraised ratio.
    for (const auto& c : cases) {
        KvHScrollBar b(100, 0, 116, 200, c.total);
        EXPECT_EQ(b.TrackLength(), 168);
        EXPECT_EQ(b.nothingtoscroll == 0, c.scrollable) << c.total;
        EXPECT_FLOAT_EQ(b.thumb, c.thumb) << c.total;
        EXPECT_FLOAT_EQ(b.linestep, c.linestep) << c.total;
        EXPECT_FLOAT_EQ(b.pagestep, c.pagestep) << c.total;
        EXPECT_EQ(b.minthumb != 0, c.minthumb) << c.total;
        EXPECT_EQ(b.position, 0.0f);
        EXPECT_EQ(b.Offset(), 0);
    }
}

TEST_F(ScrollBar, OffsetMapsTheTrackOntoTheContent) {
    KvHScrollBar b = bar400();
    int32_t start = -1, offset = -1, visible = -1;
    // The furthest position is the track minus the thumb, 168 - 84. The offset there is 84 x 400 /
    // 168 = 200, which is the content minus the visible length.
    b.position = 84;  // the end: the last screenful
    b.GetOffset(&start, &offset, &visible);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(visible, 200);
    EXPECT_EQ(offset, 200);
    b.SetOffset(100);
    EXPECT_FLOAT_EQ(b.position, 42.0f);
    EXPECT_EQ(b.Offset(), 100);
    b.SetOffset(5000);
    EXPECT_FLOAT_EQ(b.position, 84.0f);
    b.SetOffset(-30);
    EXPECT_FLOAT_EQ(b.position, 0.0f);
}

TEST_F(ScrollBar, MinimumThumbStillReachesTheLastContentPixel) {
    KvHScrollBar b(100, 0, 116, 200, 100000);
    // A thumb raised to 20 leaves 148 pixels of travel for 99800 offsets. Scaling by total over
    // track would stop at 148 x 100000 / 168, about 88095, so the travel is mapped onto content
    // minus visible instead: 74 is half way and gives 49900.
    b.SetOffset(99800);  // content - visible
    EXPECT_FLOAT_EQ(b.position, 148.0f);  // L - 20
    EXPECT_EQ(b.Offset(), 99800);
    b.position = 74;
    EXPECT_EQ(b.Offset(), 49900);
}

TEST_F(ScrollBar, EmptyOrDegenerateBarsNeverDivideByZero) {
    // Thumb and steps are ratios over the total, so zero needs its own path: clicks and presses
    // are refused and position stays 0 instead of turning into NaN.
    KvHScrollBar empty(100, 0, 116, 200, 0);
    EXPECT_TRUE(empty.nothingtoscroll);
    EXPECT_EQ(empty.Offset(), 0);
    empty.SetOffset(50);
    EXPECT_EQ(empty.position, 0.0f);
    empty.MouseWheel(-3);
    EXPECT_EQ(empty.position, 0.0f);
    EXPECT_FALSE(empty.Click(108, 100));
    EXPECT_FALSE(empty.MouseDown(108, 50));
    // A bar with a track of no length (v = 2s).
    KvHScrollBar flat(100, 0, 116, 32, 400);
    EXPECT_EQ(flat.TrackLength(), 0);
    EXPECT_TRUE(flat.nothingtoscroll);
    EXPECT_EQ(flat.Offset(), 0);
    flat.SetBounds(100, 0, 116, 100);  // relative position from L = 0
    EXPECT_EQ(flat.position, 0.0f);
    EXPECT_TRUE(std::isfinite(flat.thumb));
}

TEST_F(ScrollBar, ArrowClicksStepALineAndRepeatOnlyWhileTheyCanMove) {
    KvHScrollBar b = bar400();
    // First arrow at the start: no repetition, nothing moves.
    EXPECT_TRUE(b.Click(108, 5));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(b.position, 0.0f);
    EXPECT_EQ(host.repaints.size(), 1u);
    // Last arrow: one line, repeat every tick.
    EXPECT_TRUE(b.Click(108, 195));
    EXPECT_EQ(asked, std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(b.position, 4.2f);
    b.position = 84;
    asked.clear();
    EXPECT_TRUE(b.Click(108, 195));  // already at the end
    EXPECT_TRUE(asked.empty());
    EXPECT_FLOAT_EQ(b.position, 84.0f);
    EXPECT_TRUE(b.Click(108, 5));
    EXPECT_EQ(asked, std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(b.position, 79.8f);
}

TEST_F(ScrollBar, TrackClicksPageUntilTheThumbReachesThePointer) {
    KvHScrollBar b = bar400();
    // Thumb from 16 to 100; a press at 150 pages down once, then lies on it.
    EXPECT_TRUE(b.Click(108, 150));
    EXPECT_EQ(asked, std::vector<int32_t>{4});
    EXPECT_FLOAT_EQ(b.position, 84.0f);
    // Paging moved the thumb to 100..184, which covers 150, and a press on the thumb is left to
    // MouseDown.
    EXPECT_FALSE(b.Click(108, 150));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(b.Click(108, 60));  // before the thumb (100..184)
    EXPECT_EQ(asked, (std::vector<int32_t>{4, 4}));
    EXPECT_FLOAT_EQ(b.position, 0.0f);
    // Edges belong to nobody: strictly inside only.
    EXPECT_FALSE(b.Click(100, 150));
    EXPECT_FALSE(b.Click(116, 150));
    b.visible = 0;
    EXPECT_FALSE(b.Click(108, 150));
}

TEST_F(ScrollBar, CornerLeavesTheLastSixteenPixels) {
    KvHScrollBar b = bar400();
    b.corner = 1;
    // corner is set as a plain field, so the thumb and steps are brought up to date by this call.
    // The track becomes 200 - 16 - 32 = 152 and the last arrow covers 168 to 184.
    b.UpdateThumb();
    EXPECT_EQ(b.TrackLength(), 152);
    EXPECT_FALSE(b.Click(108, 190));  // in the corner square
    EXPECT_TRUE(b.Click(108, 180));   // the last arrow, ending at 184
    EXPECT_EQ(asked, std::vector<int32_t>{0});
}

TEST_F(ScrollBar, WheelMovesTwoLinesPerNotchTowardsTheStart) {
    KvHScrollBar b = bar400();
    b.position = 50;
    b.MouseWheel(1);
    EXPECT_FLOAT_EQ(b.position, 50 - 2 * 4.2f);
    // A hundred notches away from the start would add 840; the position stops at 84.
    b.MouseWheel(-100);
    EXPECT_FLOAT_EQ(b.position, 84.0f);
    b.visible = 0;
    b.MouseWheel(1);
    EXPECT_FLOAT_EQ(b.position, 84.0f);
}

TEST_F(ScrollBar, PageStepKeepsTheRange) {
    KvHScrollBar b = bar400();
    b.PageStep(false);
    EXPECT_FLOAT_EQ(b.position, 84.0f);
    b.PageStep(false);
    EXPECT_FLOAT_EQ(b.position, 84.0f);
    b.PageStep(true);
    EXPECT_FLOAT_EQ(b.position, 0.0f);
}

TEST_F(ScrollBar, ThumbDragFollowsThePointer) {
    KvHScrollBar b = bar400();
    EXPECT_FALSE(b.MouseDown(108, 150));  // beside the thumb
    EXPECT_FALSE(b.MouseDown(108, 16));   // its first pixel is not inside
    EXPECT_TRUE(b.MouseDown(108, 50));
    // grab is where in the thumb the press landed: 50 - 16 = 34. A drag to 80 then gives 80 - 34 -
    // 16 = 30, so the thumb does not jump to the pointer.
    EXPECT_EQ(b.grab, 34);
    EXPECT_TRUE(b.MouseDrag(300, 80));  // across position does not matter
    EXPECT_FLOAT_EQ(b.position, 30.0f);
    EXPECT_TRUE(b.MouseDrag(108, 1000));
    EXPECT_FLOAT_EQ(b.position, 84.0f);
    EXPECT_TRUE(b.MouseUp());
    EXPECT_FALSE(b.MouseUp());
    EXPECT_FALSE(b.MouseDrag(108, 50));
}

TEST_F(ScrollBar, SetBoundsKeepsTheRelativePosition) {
    KvHScrollBar b = bar400();
    b.position = 42;  // a quarter of the track
    // The track grows from 168 to 268, and a quarter of that is 67. As the offset is position x
    // total / track, the content stays at 100, which is also the last screenful now that 300
    // pixels are visible.
    b.SetBounds(100, 0, 116, 300);
    EXPECT_EQ(b.TrackLength(), 268);
    EXPECT_FLOAT_EQ(b.position, 67.0f);
    b.MoveTo(10, 20);
    EXPECT_EQ(b.x1, 10);
    EXPECT_EQ(b.y1, 20);
    EXPECT_EQ(b.x2, 26);
    EXPECT_EQ(b.y2, 320);
}

TEST_F(ScrollBar, HorizontalBarSwapsTheAxes) {
    KvWScrollBar b(0, 100, 200, 116, 400);
    EXPECT_FLOAT_EQ(b.thumb, 84.0f);
    EXPECT_TRUE(b.Click(150, 108));
    EXPECT_EQ(asked, std::vector<int32_t>{4});
    EXPECT_FLOAT_EQ(b.position, 84.0f);
    EXPECT_TRUE(b.Click(5, 108));
    EXPECT_FLOAT_EQ(b.position, 79.8f);
    int32_t start = 0, offset = 0, visible = 0;
    b.GetOffset(&start, &offset, &visible);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(visible, 200);
    EXPECT_EQ(offset, 190);
    b.SetTotalAndDraw(800);
    EXPECT_FLOAT_EQ(b.thumb, 42.0f);
    // The thumb's grip runs across the bar: vertical lines.
    const int32_t t0 = static_cast<int32_t>(std::lround(16 + b.position));
    // Both ends are rounded before the middle is taken: at a position of 79.8 the thumb would run
    // from 96 to 138 and m would be 117.
    const int32_t m = (t0 + static_cast<int32_t>(std::lround(16 + b.position + 42))) / 2;
    EXPECT_EQ(px(m, 106), rgb_from_colorref(0x94806D));
    EXPECT_EQ(px(m + 1, 106), rgb_from_colorref(0xD7DFE6));
}

TEST_F(ScrollBar, DrawShowsTrackArrowsAndThumb) {
    KvHScrollBar b = bar400();
    b.Draw();
    EXPECT_EQ(px(108, 150), rgb_from_colorref(0xAAA29B));  // track
    EXPECT_EQ(px(100, 150), 0u);                           // its black outline
    EXPECT_EQ(px(101, 150), rgb_from_colorref(0x8F847B));  // inner frame
    EXPECT_EQ(px(106, 40), rgb_from_colorref(0xC5BAB1));   // thumb 16..100
    // Grip around the middle 58.
    for (int32_t d : {-4, 0, 4}) {
        EXPECT_EQ(px(106, 58 + d), rgb_from_colorref(0x94806D)) << d;
        EXPECT_EQ(px(106, 59 + d), rgb_from_colorref(0xD7DFE6)) << d;
    }
    EXPECT_EQ(px(107, 8), rgb_from_colorref(0x101010));    // up arrow
    EXPECT_EQ(px(108, 191), rgb_from_colorref(0x101010));  // down arrow at 184
    EXPECT_EQ(px(103, 10), rgb_from_colorref(0xC5BAB1));   // arrow face
    b.visible = 0;
    host.dc(0).clear(0xFFFFFF);
    b.Draw();
    EXPECT_EQ(px(108, 150), 0xFFFFFFu);
}

TEST_F(ScrollBar, PressedArrowLook) {
    KvHScrollBar b = bar400();
    // DrawArrow takes its own place and size, so the button lands at 20..36, away from the bar.
    // The bands are one pixel high and fill rows 23 to 28.
    b.DrawArrow(20, 20, 16, kvarrowup, true);
    const uint32_t bands[6] = {0x1F83D1, 0x4AA3E2, 0x2479CC, 0x1F83D1, 0x2994DB, 0x45B7EB};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(px(23, 23 + i), rgb_from_colorref(bands[i])) << i;
    EXPECT_EQ(px(32, 32), rgb_from_colorref(0x5ED8FB));
    EXPECT_EQ(px(27, 29), rgb_from_colorref(0x808080));  // the triangle
}

TEST_F(ScrollBar, NothingToScrollShowsThePlainPanel) {
    KvHScrollBar b(100, 0, 116, 200, 150);
    b.Draw();
    // The reference panel goes to window 1, so the comparison needs no list of expected colours.
    host.select(1);
    grgradientpanel(100, 0, 116, 200);
    host.select(0);
    EXPECT_TRUE(same_area(100, 0, 116, 200));
}

// ---- slider ------------------------------------------------------------------------

// Track 100 pixels from x = 25, centre at 75 for the value 50 of 0..100.
KvSlider slider() { return KvSlider(10, 10, 130, 20, 0, 100, 50, "Contrast"); }

TEST_F(ScrollBar, SliderDragMapsThePointerOntoTheRange) {
    auto s = slider();
    EXPECT_EQ(s.tracklength, 100);
    EXPECT_EQ(s.trackstart, 25);
    EXPECT_FLOAT_EQ(s.step, 2.0f);
    EXPECT_EQ(s.ThumbCentre(), 75);
    EXPECT_FALSE(s.MouseDown(61, 20));  // c - 14 is outside
    EXPECT_FALSE(s.MouseDown(75, 13));  // y + 3 is outside
    EXPECT_TRUE(s.MouseDown(70, 20));
    EXPECT_FLOAT_EQ(s.grab, 6.0f);
    EXPECT_TRUE(s.MouseDrag(0, 0, 50, 20));
    EXPECT_FLOAT_EQ(s.value, 31.0f);  // (50 + 6 - 25) x 100 / 100
    // 500 would map to 500 + 6 - 25 = 481 and -500 to far below zero; both are clamped to the
    // range.
    EXPECT_TRUE(s.MouseDrag(0, 0, 500, 20));
    EXPECT_FLOAT_EQ(s.value, 100.0f);
    EXPECT_TRUE(s.MouseDrag(0, 0, -500, 20));
    EXPECT_FLOAT_EQ(s.value, 0.0f);
    EXPECT_TRUE(s.MouseUp());
    EXPECT_FALSE(s.MouseUp());
    EXPECT_FALSE(s.MouseDrag(0, 0, 50, 20));
    s.enabled = 0;
    // The value is 0 by now, so x = 25 is the thumb's centre and the refusal comes from enabled
    // alone.
    EXPECT_FALSE(s.MouseDown(25, 20));
}

TEST_F(ScrollBar, SliderKeysAndWheelStepWithinTheRange) {
    auto s = slider();
    struct {
        float start;
        uint8_t key;
        float expected;
    } const keys[] = {{50, 28, 48}, {50, 29, 52}, {1, 28, 0}, {99, 29, 100}};
    // Code 28 lowers the value by one step of 2 and 29 raises it. From 1 and 99 a full step would
    // leave the range, so the value stops at its end.
    for (const auto& k : keys) {
        s.value = k.start;
        EXPECT_TRUE(s.KeyDown(k.key, 0, 50, 15));
        EXPECT_FLOAT_EQ(s.value, k.expected);
    }
    EXPECT_FALSE(s.KeyDown(30, 0, 50, 15));
    EXPECT_TRUE(s.KeyDown(28, 0, 200, 15));  // over the value box
    s.valueboxshown = 0;
    EXPECT_FALSE(s.KeyDown(28, 0, 200, 15));
    s.value = 50;
    // One notch is one step here, not two lines as on the scroll bars, but a positive count again
    // moves towards the start.
    EXPECT_TRUE(s.MouseWheel(50, 15, 1));
    EXPECT_FLOAT_EQ(s.value, 48.0f);
    EXPECT_TRUE(s.MouseWheel(50, 15, -100));
    EXPECT_FLOAT_EQ(s.value, 100.0f);
    EXPECT_FALSE(s.MouseWheel(300, 15, 1));
    s.enabled = 0;
    EXPECT_FALSE(s.MouseWheel(50, 15, 1));
}

TEST_F(ScrollBar, SliderHitAreas) {
    auto s = slider();  // panel 10..140, box 151..205 exclusive
    struct {
        int32_t x, y;
        bool box, panel, hint;
    } const cases[] = {
        {151, 20, false, false, true}, {152, 20, true, false, true}, {204, 20, true, false, true},
        {205, 20, false, false, false}, {11, 11, false, true, true},  {10, 20, false, false, false},
        {100, 30, false, false, false},
    };
    // The value box answers strictly inside 151..205, so 152 and 204 are its outermost columns.
    // The hint area is wider: 151 is outside the box but still has a hint.
    for (const auto& c : cases) {
        EXPECT_EQ(s.HitValueBox(c.x, c.y), c.box) << c.x << "," << c.y;
        EXPECT_EQ(s.HitTest(c.x, c.y), c.panel) << c.x << "," << c.y;
        EXPECT_EQ(s.HintAt(c.x, c.y) != nullptr, c.hint) << c.x << "," << c.y;
    }
    EXPECT_STREQ(s.HintAt(50, 20), "Contrast");
    s.enabled = 0;
    EXPECT_FALSE(s.HitValueBox(152, 20));
    s.visible = 0;
    EXPECT_FALSE(s.HitTest(11, 11));
    EXPECT_STREQ(s.HintAt(50, 20), "Contrast");  // visibility is not asked
}

TEST_F(ScrollBar, SliderWithoutRangeOrTrackStaysFinite) {
    // With equal ends the value's share of the range would be 0 / 0, so the centre falls back to
    // the start of the track.
    KvSlider flat(10, 10, 130, 20, 5, 5, 5, nullptr);
    EXPECT_EQ(flat.ThumbCentre(), flat.trackstart);
    // The track is the width less 30, here 0. A drag then has no pixels to map onto the range, so
    // it is accepted but leaves the value at 50.
    KvSlider narrow(10, 10, 30, 20, 0, 100, 50, nullptr);
    EXPECT_EQ(narrow.tracklength, 0);
    EXPECT_TRUE(narrow.MouseDown(narrow.ThumbCentre(), 20));
    EXPECT_TRUE(narrow.MouseDrag(0, 0, 100, 20));
    EXPECT_FLOAT_EQ(narrow.value, 50.0f);
}

TEST_F(ScrollBar, SliderDrawsPanelThumbAndRoundedValue) {
    auto s = slider();
    s.Draw();
    EXPECT_EQ(px(20, 25), rgb_from_colorref(0xC0C0C0));  // panel
    EXPECT_EQ(px(10, 20), rgb_from_colorref(0x555555));  // its frame
    EXPECT_EQ(px(65, 20), rgb_from_colorref(0xC5BAB1));  // thumb 61..90
    // Shading line n = 1 at y + 7.
    EXPECT_EQ(px(20, 17), rgb_from_colorref(0xC0C0C0 - 0x030303));
    // Integer display: 49.6 shows as 50, 49.4 as 49.
    auto draw_at = [&](int32_t window, float v) {
        host.select(window);
        KvSlider t = slider();
        t.integerdisplay = 1;
        t.value = v;
        t.Draw();
    };
    draw_at(1, 49.6f);
    draw_at(2, 50.0f);
    draw_at(3, 49.4f);
    bool same12 = true, same13 = true;
    // Only the value box is compared, because the thumb's place also depends on the value. The
    // picture for 49.4 must differ, which shows that the box really holds the number.
    for (int32_t y = 10; y < 30; ++y)
        for (int32_t x = 150; x < 206; ++x) {
            same12 = same12 && px(x, y, 1) == px(x, y, 2);
            same13 = same13 && px(x, y, 1) == px(x, y, 3);
        }
    EXPECT_TRUE(same12);
    EXPECT_FALSE(same13);
    s.visible = 0;
    host.select(4);
    s.Draw();
    EXPECT_EQ(px(20, 25, 4), 0xFFFFFFu);
}

}  // namespace
