/*
 * Exercises StdProgressWin through Job, a subclass whose Run executes a lambda supplied by the
 * test. SpendTime starts the job, the job reports back through SetProgress and Tick, and the
 * dialog is closed once Run has returned. Plain callbacks record the outcome in file-level
 * variables that the fixture resets before each test, and a hand-set millisecond clock decides
 * which reports lead to a redraw. The drawing tests skip the job, paint the bar directly and read
 * pixels.
 */
#include "engine/graphics/progress_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/timerclock.h"
#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

constexpr int32_t window = 4;
// Test colours are COLORREF values with blue in the high byte, while pixel() returns RGB order, so
// 0xFF0000 means pure blue here.
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

int64_t clockms = 0;
int64_t testclock() { return clockms; }

std::vector<int32_t> closes;
int32_t processed = 0;
int32_t cb_create(intptr_t, const char*, int32_t, int32_t, intptr_t*, const char*) { return window; }
void cb_close(int32_t, int32_t code) { closes.push_back(code); }
void cb_process() { ++processed; }

struct Job : StdProgressWin {
    using StdProgressWin::StdProgressWin;
    std::function<void(Job&)> body;
    int32_t runs = 0;
    void Run() override {
        ++runs;
        // An empty std::function throws when called, so a job without a body only counts its run.
        if (body) body(*this);
    }
};

// A 200 x 60 progress window: bar frame 5..195 x 23..40, the done part from
// x 7 to value x 186 / maximum + 7.
struct Progress : ::testing::Test {
    zm_test::test_host host{320, 240};
    gdi::device_context& dc = host.dc(window);
    Progress() {
        clockms = 0;
        closes.clear();
        processed = 0;
        timerclock::setclock(testclock);
        setCreateDialogWindowfunc(cb_create);
        setCloseDialogWindowfunc(cb_close);
        setprocesswinmsgsfunc(cb_process);
    }
    ~Progress() override { timerclock::setclock(nullptr); }

    void drawbar(StdProgressWin& w) {
        w.BeginDraw();
        w.DrawProgress(true);
        w.EndDraw();
    }
};

TEST_F(Progress, TheFirstIdleTickRunsTheJobAndClosesTheWindow) {
    Job j("Work", "Working", 200, 60, nullptr);
    // Even a forced report has no effect before the start: value keeps -1 and no repaint is asked
    // for, as the single entry after FormCreate confirms.
    j.SetProgress(1, 10, true);
    EXPECT_EQ(j.value, -1) << "not started yet";
    j.FormCreate();
    EXPECT_EQ(host.dialog_repaints, std::vector<int32_t>{window});
    j.SpendTime();
    EXPECT_EQ(j.runs, 1);
    EXPECT_TRUE(j.started);
    EXPECT_TRUE(j.finished);
    EXPECT_EQ(closes, std::vector<int32_t>{0});
    EXPECT_EQ(host.dialog_repaints.size(), 2u);
    j.SpendTime();
    EXPECT_EQ(j.runs, 1) << "the job runs once";
}

TEST_F(Progress, ReportsWithinTenTicksAreDroppedUnlessForced) {
    Job j("Work", "Working", 200, 60, nullptr);
    std::vector<int32_t> seen;
    j.body = [&](Job& w) {
        clockms = 1000;  // 60 ticks
        w.SetProgress(1, 10, false);
        seen.push_back(w.value);
        clockms = 1100;  // 66 ticks: 6 after the redraw
        w.SetProgress(2, 10, false);
        seen.push_back(w.value);
        w.SetProgress(3, 10, true);
        seen.push_back(w.value);
        // 1283 ms is 76.98 ticks, cut to 76. A gap of exactly 10 from the forced redraw at 66
        // still counts as too soon, so value stays 3.
        clockms = 1283;  // 76 ticks: exactly 10 after
        w.SetProgress(4, 10, false);
        seen.push_back(w.value);
        clockms = 1300;  // 78 ticks
        w.SetProgress(5, 10, false);
        seen.push_back(w.value);
        // Dropped, since the report just before it redrew at this same tick 78; the next Tick
        // comes 12 ticks later and passes.
        w.Tick();
        clockms = 1500;  // 90 ticks
        w.Tick();
        EXPECT_TRUE(closes.empty()) << "no close while the job runs";
    };
    j.SpendTime();
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 3, 3, 5}));
    EXPECT_EQ(j.maximum, 10);
    EXPECT_EQ(j.lastredraw, 90);
    EXPECT_EQ(processed, 4) << "three reports and one tick got through";
    EXPECT_EQ(host.dialog_repaints.size(), 5u) << "each redraw, then the closing tick";
    EXPECT_EQ(closes, std::vector<int32_t>{0});
}

TEST_F(Progress, BarLengthGrowsWithTheValue) {
    struct bar_case {
        int32_t value, maximum, end;
    };
    // The quotient is cut to whole pixels: 25 of 100 gives 46.5, so the end is 46 + 7 = 53. Values
    // past the maximum end at 193 like a full bar, negative ones at 7 like an empty one.
    const bar_case cases[] = {
        {0, 100, 7}, {25, 100, 53}, {50, 100, 100}, {1, 3, 69}, {100, 100, 193}, {150, 100, 193}, {-5, 100, 7},
    };
    Job j("Work", "Working", 200, 60, nullptr);
    for (const auto& c : cases) {
        dc.clear(0xFFFFFF);
        j.value = c.value;
        j.maximum = c.maximum;
        drawbar(j);
        // Row 37 is below every stripe and above the bevel's bottom line;
        // column 193 carries the bevel's right line.
        for (int32_t x = 7; x <= std::min(c.end, 192); ++x) {
            ASSERT_EQ(dc.pixel(x, 37), px(0xFF0000)) << c.value << "/" << c.maximum << " at " << x;
        }
        if (c.end < 192) {
            EXPECT_EQ(dc.pixel(c.end + 1, 37), px(0xB0B0B0)) << c.value << "/" << c.maximum;
        }
    }
}

TEST_F(Progress, UnknownLengthShowsGreyStripesOverTheWholeBar) {
    Job j("Work", "Working", 200, 60, nullptr);
    // A maximum of zero or less gives no ratio to draw, so the done colour must be missing
    // entirely and the stripes must reach the right end.
    for (int32_t maximum : {0, -1}) {
        dc.clear(0xFFFFFF);
        j.value = 5;
        j.maximum = maximum;
        drawbar(j);
        int32_t blue = 0, greyright = 0;
        for (int32_t y = 23; y < 40; ++y) {
            for (int32_t x = 0; x < 200; ++x) blue += dc.pixel(x, y) == px(0xFF0000);
            for (int32_t x = 170; x < 193; ++x) greyright += dc.pixel(x, y) == px(0x404040);
        }
        EXPECT_EQ(blue, 0) << maximum;
        EXPECT_GT(greyright, 20) << maximum;
    }
}

// Column i of a drawing with counter k: phase p = i + k, c = 37 - p mod 12;
// rows 25 .. c - 1 striped when p mod 24 <= 11, else rows c .. 36.
TEST_F(Progress, StripesMoveOnePixelPerDrawing) {
    Job j("Work", "Working", 200, 60, nullptr);
    auto column = [&](int32_t x) {
        std::string s;
        for (int32_t y = 25; y <= 36; ++y) s += dc.pixel(x, y) == px(0x404040) ? '#' : '.';
        return s;
    };
    // The counter is static, so its start depends on what was drawn earlier in the process; the
    // expected pattern is computed from the value read here.
    const uint32_t k = StdProgressWin::stripephase;
    drawbar(j);
    EXPECT_EQ(StdProgressWin::stripephase, k + 1);
    // 24 columns cover one full period. With k = 0, column 7 has p = 7 and c = 30, so rows 25 to
    // 29 are striped and 30 to 36 are not.
    for (int32_t i = 7; i < 31; ++i) {
        const uint32_t p = static_cast<uint32_t>(i) + k;
        const int32_t c = 37 - static_cast<int32_t>(p % 12);
        std::string want;
        for (int32_t y = 25; y <= 36; ++y) want += (p % 24 <= 11 ? y < c : y >= c) ? '#' : '.';
        EXPECT_EQ(column(i), want) << i;
    }
    std::vector<std::string> before;
    for (int32_t i = 7; i <= 193; ++i) before.push_back(column(i));
    drawbar(j);
    // The counter is one higher now, so column i shows what column i + 1 showed in the first
    // drawing.
    for (int32_t i = 7; i < 192; ++i) {
        EXPECT_EQ(column(i), before[static_cast<size_t>(i + 1 - 7)]) << i;
    }
}

TEST_F(Progress, FormCreateShowsTheMessage) {
    Job j("Work", "Loading genes", 200, 60, nullptr);
    j.FormCreate();
    int32_t black = 0;
    for (int32_t y = 5; y < 18; ++y)
        for (int32_t x = 5; x < 120; ++x) black += dc.pixel(x, y) == 0;
    EXPECT_GT(black, 20);
    // Thirteen steps take 26 off each channel without a borrow: 0xEBE3DD becomes 0xD1C9C3.
    EXPECT_EQ(dc.pixel(100, 50), px(0xEBE3DD - 13 * 0x020202)) << "gradient background";
}

}  // namespace
