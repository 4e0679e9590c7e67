/*
 * Checks charts that store a history of values for one or more curves and show it as lit meters
 * beside a scrolling plot. The layout and data tests need no window, while the drawing tests count
 * pixels of known colours in regions of a host window. Values are stored interleaved, one per
 * curve for each update, so stored and displayed ends count values, not updates. Dragging and view
 * syncing move only the displayed end and keep it within what was stored.
 */
#include "engine/graphics/task_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

constexpr uint32_t white = 0xFFFFFF;
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// The three charts of the progress window.
TaskCurves costchart() { return TaskCurves(1, 300, 140, 3, 0, 0, 0xC00000, "Cost Function", false, false, ""); }
// The first argument is the number of curves, so one update here adds three values. The chart sits
// 140 pixels down, below the cost chart.
TaskCurves populationchart() {
    return TaskCurves(3, 300, 140, 3, 0, 140, 0xC000, "Population Best / Average / Worst", false, false, "");
}
TaskCurves agechart() { return TaskCurves(2, 300, 140, 3, 0, 280, 192, "Current Age / Max", false, true, ""); }

// Update k passes each base value plus step x k: base 0 with step 1 gives 0, 1, 2 and so on. The
// vector needs at least one value per curve, because AddValues receives only a pointer and no
// length.
void feed(TaskCurves& c, int32_t updates, std::vector<float> values, float step = 0.0f) {
    for (int32_t k = 0; k < updates; ++k) {
        std::vector<float> v(values);
        for (auto& x : v) x += step * static_cast<float>(k);
        c.AddValues(v.data());
    }
}

struct layout_case {
    int32_t w, h, x, y;
    int32_t meterleft, meterright, metertop, meterbottom, ledrows, side;
};

// The values follow from side, which is the height but at most 140. In the second case the right
// edge is 10 + 120 - 44 = 86, the bottom is 280 + 120 - 29 = 371, and the rows are (371 - 319) / 3
// = 17. In the last case the edges cross, 16 before 24, and the row count stops at 0 instead of
// going negative.
TEST(TaskCurvesLayout, FollowsTheSize) {
    const layout_case cases[] = {
        {300, 140, 0, 0, 24, 96, 39, 111, 24, 140},
        {300, 120, 10, 280, 34, 86, 319, 371, 17, 120},
        {400, 200, 0, 0, 24, 96, 39, 171, 44, 140},
        {100, 60, 0, 0, 24, 16, 39, 31, 0, 60},
    };
    for (const auto& c : cases) {
        TaskCurves t(3, c.w, c.h, 3, c.x, c.y, 0, "t", false, false, "");
        EXPECT_EQ(t.meterleft(), c.meterleft) << c.h;
        EXPECT_EQ(t.meterright(), c.meterright) << c.h;
        EXPECT_EQ(t.metertop(), c.metertop) << c.h;
        EXPECT_EQ(t.meterbottom(), c.meterbottom) << c.h;
        EXPECT_EQ(t.ledrows(), c.ledrows) << c.h;
        EXPECT_EQ(t.side(), c.side) << c.h;
    }
}

TEST(TaskCurvesLayout, OriginMovesAtTheNextResize) {
    TaskCurves t = costchart();
    // Only stores the new origin; the meter edges are worked out again in SetSize, giving 50 + 24
    // = 74. Until then the chart keeps its old position.
    t.SetOrigin(50, 60);
    EXPECT_EQ(t.meterleft(), 24);
    t.SetSize(300, 140);
    EXPECT_EQ(t.meterleft(), 74);
    EXPECT_EQ(t.meterbottom(), 60 + 111);
}

TEST(TaskCurvesData, UpdatesMoveTheBoundsAndTheTicks) {
    TaskCurves t = populationchart();
    EXPECT_EQ(t.upperbound(), 0.0f);
    const float a[3] = {5, 7, 9};
    t.AddValues(a);
    const float b[3] = {3, 11, 4};
    t.AddValues(b);
    EXPECT_EQ(t.stored(), 6);
    EXPECT_EQ(t.displayend(), 6);
    // Ticks advance by 2 per update, while stored advances by 3, one for each curve.
    EXPECT_EQ(t.ticks(), 4);
    EXPECT_EQ(t.upperbound(), 11.0f);
    EXPECT_EQ(t.lowerbound(), 3.0f);
}

TEST(TaskCurvesData, FixedTopCutsAndFixedBottomStaysAtZero) {
    TaskCurves top(1, 300, 140, 3, 0, 0, 0, "t", true, false, "");
    EXPECT_EQ(top.upperbound(), 200.0f);
    // The 500 is cut to the fixed top of 200, which is in force before any data arrives. The 20
    // then becomes the lower bound.
    const float big = 500, small = 20;
    top.AddValues(&big);
    top.AddValues(&small);
    EXPECT_EQ(top.upperbound(), 200.0f);
    EXPECT_EQ(top.lowerbound(), 20.0f);

    TaskCurves age = agechart();
    const float v[2] = {40, 100};
    age.AddValues(v);
    EXPECT_EQ(age.lowerbound(), 0.0f);
    EXPECT_EQ(age.upperbound(), 100.0f);
}

TEST(TaskCurvesData, KeepsTheFirst1024Updates) {
    TaskCurves t = costchart();
    for (int32_t k = 0; k < 1030; ++k) {
        const float v = static_cast<float>(k);
        t.AddValues(&v);
    }
    // The history does not wrap: updates 1024 to 1029 are dropped and do not move the upper bound
    // or the ticks either.
    EXPECT_EQ(t.stored(), 1024);
    EXPECT_EQ(t.displayend(), 1024);
    EXPECT_EQ(t.upperbound(), 1023.0f);
    EXPECT_EQ(t.ticks(), 2048);
}

TEST(TaskCurvesMouse, DragStartsOnlyStrictlyInsideThePlot) {
    TaskCurves t = populationchart();  // plot: x 129..291, y 169..271 exclusive
    EXPECT_FALSE(t.MouseOk4Drag(129, 200));
    EXPECT_FALSE(t.MouseOk4Drag(291, 200));
    EXPECT_FALSE(t.MouseOk4Drag(200, 169));
    EXPECT_FALSE(t.MouseOk4Drag(200, 271));
    EXPECT_FALSE(t.dragging());
    EXPECT_FALSE(t.MouseDrag(0, 100)) << "not dragging";
    EXPECT_TRUE(t.MouseOk4Drag(130, 170));
    EXPECT_TRUE(t.dragging());
}

TEST(TaskCurvesMouse, DraggingMovesTheDisplayEndWithinTheStoredUpdates) {
    TaskCurves t = populationchart();
    feed(t, 20, {1, 2, 3});
    ASSERT_TRUE(t.MouseOk4Drag(200, 200));
    // The movement is the second argument minus the first, whatever the grab point was. Two pixels
    // make one update, and one update is three stored values.
    EXPECT_TRUE(t.MouseDrag(100, 120));
    EXPECT_EQ(t.displayend(), 60 - 10 * 3) << "20 pixels right: 10 updates back";
    EXPECT_TRUE(t.MouseDrag(100, 300));
    EXPECT_EQ(t.displayend(), 3) << "past the first update: one update";
    // Moves 100 pixels left, or 50 updates forward, which overshoots and stops at the newest
    // value.
    EXPECT_TRUE(t.MouseDrag(100, 0));
    EXPECT_EQ(t.displayend(), 60) << "past the last: the newest";
    t.MouseDrop();
    EXPECT_FALSE(t.dragging());
    EXPECT_FALSE(t.MouseDrag(100, 120));
    EXPECT_EQ(t.displayend(), 60);
}

// The first argument divided by the second gives the update to show, here 10 / 1, and this chart
// multiplies it by its own three curves to get 30. A zero second argument has to be refused before
// that division.
TEST(TaskCurvesMouse, SyncViewShowsTheSameUpdate) {
    TaskCurves three = populationchart();
    feed(three, 20, {1, 2, 3});
    three.SyncView(10, 1);
    EXPECT_EQ(three.displayend(), 30);
    three.SyncView(10, 0);  // a chart without curves: ignored
    EXPECT_EQ(three.displayend(), 30);
    three.SyncView(5000, 1);
    EXPECT_EQ(three.displayend(), 60) << "never beyond what was stored";
}

struct TaskCurvesDraw : ::testing::Test {
    // Tall enough for three charts of 140 stacked on each other, 420 in all.
    zm_test::test_host host{320, 440};
    gdi::device_context& dc = host.dc(3);

    // Count of a colour inside x0..x1-1, y0..y1-1.
    int32_t count(uint32_t pixel, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += dc.pixel(x, y) == pixel;
        return n;
    }
};

TEST_F(TaskCurvesDraw, DrawsIntoItsWindowWithTheDefaultFont) {
    host.select(0);
    TaskCurves t = costchart();
    // Sets a wrong font style on purpose, so that Draw has to put back style 0 itself. The
    // selection of window 0 before it plays the same part for the window.
    host.dc(3).set_font_style(1);
    t.Draw(true);
    EXPECT_EQ(host.current_window(), 3);
    EXPECT_EQ(grenv.device, 3);
    EXPECT_EQ(host.font_styles, std::vector<uint32_t>{0});
    EXPECT_EQ(dc.pixel(150, 10), px(0xC00000)) << "title bar";
    EXPECT_EQ(host.dc(0).pixel(150, 10), white);
}

TEST_F(TaskCurvesDraw, BeforeTheFirstUpdateOnlyFramesAndUnlitMeters) {
    TaskCurves t = populationchart();
    t.Draw(false);
    EXPECT_GT(count(px(0x6000), 0, 140, 320, 280), 20);
    EXPECT_GT(count(px(0x60), 0, 140, 320, 280), 20);
    // Searches the whole window for the lit colours, since no value has arrived that could light a
    // meter or draw a curve.
    for (uint32_t lit : {0xF000u, 0xD0A040u, 0xF0u}) EXPECT_EQ(count(px(lit), 0, 0, 320, 440), 0) << std::hex << lit;
    EXPECT_EQ(count(px(0x606060), 134, 174, 286, 266), 0) << "no plot frame or grid yet";
}

TEST_F(TaskCurvesDraw, ConstantValuesShowTheGridButNoCurve) {
    TaskCurves t = costchart();
    feed(t, 30, {5});
    t.Draw(false);
    EXPECT_GT(count(px(0x606060), 134, 34, 286, 126), 50);
    // Equal values make the bounds coincide. A curve scaled by their difference would divide by
    // zero, so none is drawn.
    EXPECT_EQ(count(px(0xF000), 134, 34, 286, 126), 0);
    EXPECT_GT(count(px(0xF000), 0, 0, 130, 140), 0) << "the meter is lit";
}

TEST_F(TaskCurvesDraw, CurvesRunUpToTheRightEdgeOfThePlot) {
    TaskCurves t = costchart();
    feed(t, 200, {0}, 1.0f);
    t.Draw(false);
    // These start values fail the checks below if no curve pixel is found. The scan starts at x
    // 130 because the lit meter uses the same green further left.
    int32_t minx = 1000, maxx = -1;
    for (int32_t y = 0; y < 140; ++y) {
        for (int32_t x = 130; x < 300; ++x) {
            if (dc.pixel(x, y) != px(0xF000)) continue;
            minx = std::min(minx, x);
            maxx = std::max(maxx, x);
        }
    }
    EXPECT_GE(minx, 135);
    EXPECT_LE(maxx, 285);
    EXPECT_GE(maxx, 280);
    // The rising curve ends at the top of the plot (y + 34) at the right.
    EXPECT_GT(count(px(0xF000), 270, 33, 290, 37), 0);
}

TEST_F(TaskCurvesDraw, FixedBottomDrawsFromZero) {
    TaskCurves t = agechart();
    feed(t, 40, {100, 50});
    t.Draw(false);
    // Upper 100, lower 0: curve 0 on the top line of the plot, curve 1 halfway.
    EXPECT_GT(count(px(0xF000), 134, 280 + 34, 286, 280 + 35), 30);
    // The plot runs from 34 to 126 below the chart's top, so 50 out of 100 lies 46 pixels down, at
    // 80.
    EXPECT_GT(count(px(0xD0A040), 134, 280 + 80, 286, 280 + 81), 30);
}

TEST_F(TaskCurvesDraw, ValueTextIsCentredUnderTheMetersAndTheCallersClipComesBack) {
    TaskCurves t = populationchart();
    feed(t, 10, {1, 2, 3});
    dc.set_clip(gdi::rect{2, 3, 310, 430});
    t.Draw(false);
    gdi::rect c;
    ASSERT_TRUE(dc.get_clip(&c));
    EXPECT_EQ(c.left, 2);
    EXPECT_EQ(c.top, 3);
    EXPECT_EQ(c.right, 310);
    EXPECT_EQ(c.bottom, 430);

    // The shown curve is the middle one; its value text below the meters.
    const int32_t mb = t.meterbottom();
    int32_t minx = 1000, maxx = -1, n = 0;
    for (int32_t y = mb; y < 280; ++y) {
        for (int32_t x = 0; x < 130; ++x) {
            if (dc.pixel(x, y) != px(0xD0A040)) continue;
            EXPECT_GE(y, mb + 4);
            EXPECT_LT(y, 140 + 140 - 9);
            minx = std::min(minx, x);
            // Stored as an exclusive edge, so that both margins are measured alike.
            maxx = std::max(maxx, x + 1);
            ++n;
        }
    }
    ASSERT_GT(n, 10);
    // The text area reaches 15 pixels past the meters on each side, 9 to 111 here. Equal margins,
    // within 3 pixels, mean the text is centred.
    const int32_t left = t.meterleft() - 15, right = t.meterright() + 15;
    EXPECT_NEAR(minx - left, right - maxx, 3);

    TaskCurves other = costchart();
    dc.clear_clip();
    other.Draw(false);
    EXPECT_FALSE(dc.get_clip(&c)) << "no clip before, none after";
}

TEST_F(TaskCurvesDraw, SizesWithoutRoomGiveAnEmptyDrawingNotACrash) {
    struct size_case {
        int32_t curves, w, h;
    };
    // No results are checked; the calls only have to return. The cases cover heights that leave
    // little or no meter, a size too small for the layout, and zero or negative curve counts.
    const size_case cases[] = {{1, 300, 50}, {1, 300, 52}, {2, 300, 20}, {3, 10, 10}, {0, 300, 140}, {-2, 300, 140}};
    for (const auto& c : cases) {
        TaskCurves t(c.curves, c.w, c.h, 3, 0, 0, 0xC00000, "t", false, false, "");
        feed(t, 5, {1, 2, 3}, 1.0f);
        t.Draw(false);
        t.SyncView(4, 1);
        t.MouseOk4Drag(100, 40);
        t.MouseDrag(0, 10);
    }
}

TEST_F(TaskCurvesDraw, NonFiniteValuesDoNotBreakTheDrawing) {
    TaskCurves t = costchart();
    // Converting infinity or NaN to an integer pixel position is undefined in C++, so such values
    // must be dealt with before any coordinate is formed. The second chart has a NaN between
    // finite values, without an infinite bound to hide it.
    const float v[4] = {1.0f, std::numeric_limits<float>::infinity(), std::nanf(""), 3.0f};
    for (float x : v) t.AddValues(&x);
    t.Draw(false);
    TaskCurves u = costchart();
    for (float x : {1.0f, std::nanf(""), 2.0f}) u.AddValues(&x);
    u.Draw(false);
}

}  // namespace
