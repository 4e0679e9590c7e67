/*
 * Checks KvTable: hit testing, selection, sorting, column borders, scrolling, keys, hints and
 * painting. A press enters through MouseDown, which reports what was hit and sets dragmode;
 * MouseDrag and MouseDrop then act on that mode. Selection is kept in three places that must
 * agree, the anchor row, the count and one flag per row. The remembered click for double clicks is
 * static and so shared by all tables, which is why the tests drive the clock by hand and reset
 * that memory.
 */
#include "engine/graphics/kv_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/timerclock.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/korvexa.h"
#include "platform/gdi/device_context.h"
#include "tests/support/test_host.h"

namespace {

using plat::gdi::rgb_from_colorref;

// Time in milliseconds, moved forward by the tests themselves, so double-click limits are met
// exactly and without waiting.
int64_t clock_ms = 0;
int64_t test_clock() { return clock_ms; }

// List of the running fixture, reached through a pointer because the callback receives no context;
// null outside a fixture.
std::vector<int32_t>* repeats = nullptr;
void cb_repeat(int32_t step) { repeats->push_back(step); }

// A table that records what its hooks were asked.
class probe_table : public KvTable {
public:
    using KvTable::KvTable;
    std::vector<int32_t> sorted;
    int32_t doubleclicks = 0;
    // Only records the column and sorts nothing, so a test sees whether a header click asked for a
    // sort.
    void SortByColumn(int32_t column, bool) override { sorted.push_back(column); }
    int32_t DoubleClick(int32_t, int32_t) override {
        ++doubleclicks;
        return 0;
    }
};

// The reference table: 3 columns at (10, 20), 217 x 156.  Header cells are
// 201 / 3 = 67 wide (edges 10, 77, 144, 211), body cells 200 / 3; the body
// runs from y = 36 to 176 (ten rows); the scroll bar from x = 211 to 227
// (track 140 - 32 = 108 pixels).
class Table : public ::testing::Test {
protected:
    Table() {
        clock_ms = 100000;
        timerclock::setclock(test_clock);
        // Time and place of the remembered click are put far from anything a test presses, so a
        // first press cannot count as the second of a pair.
        KvTable::lastclicktick = -1000;
        KvTable::lastclickx = KvTable::lastclicky = -500;
        repeats = &asked;
        setmaymouserepeatfunc(cb_repeat);
        t.SetRowCount(30);
        t.SetColumnTitle(0, "A");
        t.SetColumnTitle(1, "Name");
        t.SetColumnTitle(2, "C");
    }
    // Clock, held keys and the list pointer are global and must not reach the next test.
    ~Table() override {
        timerclock::setclock(nullptr);
        setinputstate(0, 0);
        repeats = nullptr;
    }

    // y of the middle of display row i.
    static int32_t rowy(int32_t i) { return 36 + 14 * i + 7; }
    int32_t click(int32_t x, int32_t y) {
        // Five seconds are well past the double-click limit, so repeated clicks at one point stay
        // single.
        clock_ms += 5000;  // far from any earlier click
        // The mark -2 is neither a row nor the -1 that MouseDown writes for no new row.
        int32_t row = -2;
        const int32_t r = t.MouseDown(x, y, &row);
        lastrow = row;
        return r;
    }
    // Data rows whose flag is set, in rising order. This shows a range itself, where selectedcount
    // gives just its size.
    std::vector<int32_t> flagged() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < t.rowcount; ++i)
            if (t.rowflags[static_cast<size_t>(i)]) out.push_back(i);
        return out;
    }
    uint32_t px(int32_t x, int32_t y, int32_t w = 0) { return host.dc(w).pixel(x, y); }

    zm_test::test_host host{320, 240};
    std::vector<int32_t> asked;
    // Declared after the host and the repeat list, so both are there before the table and go after
    // it.
    probe_table t{3, 10, 20, 217, 156};
    int32_t lastrow = -2;
};

TEST_F(Table, ConstructionAndRowCount) {
    probe_table fresh(4, 0, 0, 100, 100);
    EXPECT_EQ(fresh.columncount, 4);
    // Widths are shares of the whole: four columns get a quarter each.
    for (float w : fresh.columnwidths) EXPECT_FLOAT_EQ(w, 0.25f);
    EXPECT_STREQ(fresh.columntitles[3].data(), "");
    EXPECT_EQ(fresh.selectedrow, -1);
    EXPECT_EQ(fresh.selectionmode, 1);
    EXPECT_EQ(fresh.headershown, 1);
    EXPECT_EQ(fresh.scrollbar->linesize, 14);
    // The bar takes the right 16 pixels of 100 and starts below the 16-pixel header.
    EXPECT_EQ(fresh.scrollbar->x1, 84);
    EXPECT_EQ(fresh.scrollbar->y1, 16);
    EXPECT_EQ(t.scrollbar->total, 30 * 14);
    EXPECT_EQ(t.rowflags.size(), 30u);
    // Titles keep at most 254 characters.
    const std::string longtitle(400, 'q');
    t.SetColumnTitle(1, longtitle.c_str());
    // The 400 characters are cut to 254, not refused.
    EXPECT_EQ(std::string(t.columntitles[1].data()), std::string(254, 'q'));
    t.ClearColumnTitles();
    EXPECT_STREQ(t.columntitles[1].data(), "");
}

TEST_F(Table, SetColumnsGivesTitlesAndWidthsLeftToRight) {
    t.SetColumns({{"Num", 0.2f}, {"Orf", 0.5f}});
    EXPECT_STREQ(t.columntitles[0].data(), "Num");
    EXPECT_STREQ(t.columntitles[1].data(), "Orf");
    EXPECT_STREQ(t.columntitles[2].data(), "C") << "a column not named keeps its title";
    EXPECT_FLOAT_EQ(t.columnwidths[0], 0.2f);
    EXPECT_FLOAT_EQ(t.columnwidths[1], 0.5f);
    EXPECT_FLOAT_EQ(t.columnwidths[2], 1.0f / 3.0f) << "and its width";
    // Entries past the column count are ignored.
    t.SetColumns({{"a", 0.1f}, {"b", 0.2f}, {"c", 0.3f}, {"d", 0.4f}});
    ASSERT_EQ(t.columnwidths.size(), 3u);
    EXPECT_STREQ(t.columntitles[2].data(), "c");
    EXPECT_FLOAT_EQ(t.columnwidths[2], 0.3f);
}

TEST_F(Table, RowAndColumnUnderThePointer) {
    struct {
        int32_t y;
        bool reversed;
        // 37 lies in the first row and 50 = 36 + 14 starts the second; 35 is still header.
        // Reversed, the same places give 29 and 28.
        int32_t row;
    } const rows[] = {{37, false, 0}, {50, false, 1}, {35, false, -1}, {175, false, 9}, {37, true, 29}, {50, true, 28}};
    for (const auto& r : rows) {
        t.reversed = r.reversed;
        EXPECT_EQ(t.RowAt(r.y), r.row) << r.y << (r.reversed ? " reversed" : "");
    }
    t.reversed = 0;
    t.scrollbar->SetOffset(20);  // rows are shown whole: the first is ceil(20 / 14) = 2
    EXPECT_EQ(t.FirstShownRow(), 2);
    EXPECT_EQ(t.RowAt(37), 2);
    t.SetRowCount(5);
    // One pixel into display row 5, just past the last of five rows.
    EXPECT_EQ(t.RowAt(36 + 14 * 5 + 1), -1);
    struct {
        // Body cells end at 10 + 66.7 = 76.7 and so on. Pixel 77 is therefore a border and belongs
        // to no column, while 76 and 78 belong to its neighbours.
        int32_t x, column;
    } const cols[] = {{10, -1}, {11, 0}, {76, 0}, {77, -1}, {78, 1}, {209, 2}, {210, -1}};
    for (const auto& c : cols) EXPECT_EQ(t.ColumnAt(c.x), c.column) << c.x;
}

TEST_F(Table, PlainClickSelectsARowOnce) {
    EXPECT_EQ(click(50, rowy(3)), kvtablerow);
    EXPECT_EQ(lastrow, 3);
    EXPECT_EQ(t.selectedrow, 3);
    EXPECT_EQ(t.selectedcount, 1);
    EXPECT_EQ(t.clickedrow, 3);
    EXPECT_EQ(t.dragmode, 2);
    EXPECT_EQ(host.repaints.size(), 1u);
    EXPECT_EQ(click(60, rowy(3)), kvtablerow);  // same row: nothing new
    // The result still says row, but the row number is -1 because the selection did not change,
    // and no second repaint is asked for. A caller must check both.
    EXPECT_EQ(lastrow, -1);
    EXPECT_EQ(t.clickedrow, 3);
    EXPECT_EQ(host.repaints.size(), 1u);
    EXPECT_EQ(click(5, rowy(3)), kvtablemissed);     // outside
    EXPECT_EQ(click(10, rowy(3)), kvtablemissed);    // the left edge is not body
    t.SetRowCount(2);
    EXPECT_EQ(click(50, rowy(5)), kvtablemissed);    // below the last row
    t.selectionmode = 0;
    EXPECT_EQ(click(50, rowy(1)), kvtablerow);
    // Without range selection a press starts no range drag.
    EXPECT_EQ(t.dragmode, 0);
}

TEST_F(Table, DoubleClickNeedsTheSamePointWithinASecond) {
    struct {
        int32_t dt_ms, dx, dy;
        // The limit lies between 983 and 1000 ms, and the second press may be one pixel off in
        // either direction, but not two.
        bool isdouble;
    } const cases[] = {{900, 0, 0, true}, {983, 1, -1, true}, {1000, 0, 0, false}, {100, 2, 0, false}, {100, 0, 2, false}};
    for (const auto& c : cases) {
        // Moves away from the previous case, whose last press would otherwise pair with the next
        // one.
        clock_ms += 10000;
        int32_t row;
        ASSERT_EQ(t.MouseDown(50, rowy(2), &row), kvtablerow);
        clock_ms += c.dt_ms;
        // The counter runs on through all cases, so the difference is compared.
        const int32_t before = t.doubleclicks;
        const int32_t r = t.MouseDown(50 + c.dx, rowy(2) + c.dy, &row);
        EXPECT_EQ(r == kvtabledouble, c.isdouble) << c.dt_ms << " ms, " << c.dx << "," << c.dy;
        EXPECT_EQ(t.doubleclicks - before, c.isdouble ? 1 : 0);
    }
    // A header click in between forgets the body click.
    clock_ms += 10000;
    int32_t row;
    t.MouseDown(50, rowy(2), &row);
    // The clock stands still over these three presses; only the header press in the middle keeps
    // the last from being a double click.
    t.MouseDown(50, 28, &row);
    EXPECT_EQ(KvTable::lastclickx, -500);
    EXPECT_EQ(t.MouseDown(50, rowy(2), &row), kvtablerow);
}

// The double-click memory is one for the whole program: a test host starts
// each test without the press of the test before, which may have come at
// the same point a moment ago.
TEST(TableTestHost, EachTestStartsWithoutARememberedClick) {
    clock_ms = 100000;
    timerclock::setclock(test_clock);
    // No fixture here, since its constructor would reset the memory itself. The second pass
    // presses the same point 100 ms later, so it stays a single click only if building the host
    // has cleared the memory.
    for (int test = 0; test < 2; ++test) {
        zm_test::test_host host(320, 240);
        probe_table t(3, 10, 20, 217, 156);
        t.SetRowCount(30);
        int32_t row = -2;
        EXPECT_EQ(t.MouseDown(50, 36 + 14 * 2 + 7, &row), kvtablerow) << "test " << test;
        EXPECT_EQ(row, 2) << "test " << test;
        EXPECT_EQ(t.doubleclicks, 0) << "test " << test;
        clock_ms += 100;
    }
    timerclock::setclock(nullptr);
}

TEST_F(Table, DoubleClickOverTheScrollBarIsNotRecognised) {
    // Three rows of 14 are 42 pixels and fit into the body of 140.
    t.SetRowCount(3);  // nothing to scroll: the bar does not take the click
    int32_t row;
    EXPECT_EQ(t.MouseDown(215, rowy(1), &row), kvtablemissed);
    clock_ms += 100;
    EXPECT_EQ(t.MouseDown(215, rowy(1), &row), kvtablemissed);
    EXPECT_EQ(t.doubleclicks, 0);
}

TEST_F(Table, ModifierClickMakesAndGrowsARange) {
    // The three modifiers behave alike, so the whole sequence is run for each of them.
    for (uint32_t mod : {KV_MOD_SHIFT, KV_MOD_CTRL, KV_MOD_ALT}) {
        t.SetRowCount(30);
        t.SelectRow(-1);
        setinputstate(0, 0);
        click(50, rowy(2));
        setinputstate(mod, 0);
        // Forgets the repaint of the plain click, so that the count below belongs to the modifier
        // click alone.
        host.repaints.clear();
        EXPECT_EQ(click(50, rowy(5)), kvtablerow) << mod;
        EXPECT_EQ(flagged(), (std::vector<int32_t>{2, 3, 4, 5}));
        EXPECT_EQ(t.range, 1);
        EXPECT_EQ(t.selectedcount, 4);
        EXPECT_EQ(t.selectedrow, 2);  // the anchor stays
        EXPECT_EQ(host.repaints.size(), 1u);
        // A click inside the range changes nothing and counts as a miss: modifier clicks make a
        // range larger, never smaller.
        EXPECT_EQ(click(50, rowy(3)), kvtablemissed);  // inside the range
        EXPECT_EQ(click(50, rowy(7)), kvtablerow);
        EXPECT_EQ(flagged(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(click(50, rowy(0)), kvtablerow);
        // Rows 0 to 7 are eight rows. The range now reaches to both sides of the anchor, which
        // stays at 2.
        EXPECT_EQ(t.selectedcount, 8);
        EXPECT_EQ(t.selectedrow, 2);
    }
    // Single-row selection mode refuses modifier clicks.
    setinputstate(0, 0);
    t.SetRowCount(30);
    t.selectionmode = 0;
    click(50, rowy(2));
    setinputstate(KV_MOD_SHIFT, 0);
    EXPECT_EQ(click(50, rowy(5)), kvtablemissed);
    EXPECT_EQ(t.range, 0);
    EXPECT_EQ(t.selectedrow, 2);
}

TEST_F(Table, ModifierClickOnTheAnchorKeepsASingleRow) {
    click(50, rowy(4));
    setinputstate(KV_MOD_SHIFT, 0);
    // Anchor and target are the same row, so no range of one is made.
    EXPECT_EQ(click(50, rowy(4)), kvtablerow);
    EXPECT_EQ(t.range, 0);
    EXPECT_EQ(t.selectedcount, 1);
    EXPECT_EQ(flagged(), std::vector<int32_t>{4});
}

// The selection must never outlive the rows it points at: a Shift-click
// after shrinking would otherwise write far past the row flags.
TEST_F(Table, ShrinkingTheRowsClampsTheSelection) {
    t.SelectRow(25);
    t.SetRowCount(10);
    // Row 25 no longer exists among ten rows, so the selection is dropped, not moved to the last
    // row.
    EXPECT_EQ(t.selectedrow, -1);
    EXPECT_EQ(t.selectedcount, 0);
    setinputstate(KV_MOD_SHIFT, 0);
    // Without an anchor there is nothing to extend from, even with Shift held.
    EXPECT_EQ(click(50, rowy(5)), kvtablerow);  // taken as a plain click
    EXPECT_EQ(t.selectedrow, 5);
    EXPECT_EQ(t.range, 0);
    // A selection still inside the rows is kept, without its range.
    setinputstate(0, 0);
    click(50, rowy(3));
    setinputstate(KV_MOD_SHIFT, 0);
    click(50, rowy(6));
    ASSERT_EQ(t.range, 1);
    t.SetRowCount(8);
    EXPECT_EQ(t.selectedrow, 3);
    // Rows 3 to 6 would still fit into eight rows, but the range and its flags go all the same;
    // just the anchor remains.
    EXPECT_EQ(t.range, 0);
    EXPECT_TRUE(flagged().empty());
    EXPECT_EQ(click(50, rowy(7)), kvtablerow);
    // Shift is still held, so the kept anchor 3 starts a new range up to 7.
    EXPECT_EQ(flagged(), (std::vector<int32_t>{3, 4, 5, 6, 7}));
    // Keys move a single selection only within the rows.
    t.SetRowCount(8);
    t.SelectRow(7);
    // The key counts as used at the last row, although the selection cannot move.
    EXPECT_EQ(t.KeyDown(31, 0, 0, 0), 1);
    EXPECT_EQ(t.selectedrow, 7);
}

TEST_F(Table, HeaderClicksSortAndFlipTheOrder) {
    EXPECT_EQ(click(110, 28), kvtableheader);
    EXPECT_EQ(t.sorted, std::vector<int32_t>{1});
    EXPECT_EQ(t.sortcolumn, 1);
    EXPECT_EQ(click(110, 28), kvtableheader);  // the same column again: no sort
    EXPECT_EQ(t.sorted.size(), 1u);
    // With resort set, a click on the current sort column sorts again.
    t.resort = 1;
    click(110, 28);
    EXPECT_EQ(t.sorted, (std::vector<int32_t>{1, 1}));
    // The first column's left edge is no border.
    EXPECT_EQ(click(12, 28), kvtableheader);
    EXPECT_EQ(t.sortcolumn, 0);
    EXPECT_EQ(t.dragmode, 0);
    // Order box: the selected row keeps its data row.
    t.SelectRow(4);
    EXPECT_EQ(click(220, 28), kvtableheader);
    EXPECT_EQ(t.reversed, 1);
    // The selection is held as a data row, so flipping the order does not alter it. Its place on
    // screen changes from 4 to 29 - 4 = 25, and the table has to scroll to keep it in view.
    EXPECT_EQ(t.selectedrow, 4);
    EXPECT_EQ(t.DataRow(0), 29);
    const int32_t shown = 29 - t.FirstShownRow() - 4;  // display row of data row 4
    EXPECT_GE(shown, 0);
    EXPECT_LT(shown, 10);
    // A hidden header takes no clicks, although the pointer is where it was.
    t.headershown = 0;
    EXPECT_EQ(click(110, 28), kvtablemissed);
}

TEST_F(Table, BorderDragKeepsTenPixelsAndSumsTo1005) {
    struct {
        int32_t to_x;
        // The two columns share 2 x 67 = 134 pixels. Dragging to 100 gives 100 - 10 = 90 and
        // leaves 44; at either extreme the narrower one stops at 10 and the other takes 124.
        float left_px, right_px;  // widths of columns 0 and 1 in header pixels
    } const cases[] = {{100, 90, 44}, {0, 10, 124}, {500, 124, 10}};
    for (const auto& c : cases) {
        // Gives back equal widths, which the case before has changed.
        t.SetColumnCount(3);
        EXPECT_EQ(click(78, 28), kvtableborder);  // |78 - 77| < 3
        EXPECT_EQ(t.grabbedborder, 1);
        EXPECT_TRUE(t.MouseOk4Drag(78, 28));
        EXPECT_TRUE(t.MouseDrag(78, 28, c.to_x, 28));
        EXPECT_NEAR(t.columnwidths[0] * 201, c.left_px, 1e-3) << c.to_x;
        EXPECT_NEAR(t.columnwidths[1] * 201, c.right_px, 1e-3) << c.to_x;
        // The third column takes up the rest: 1.005 - 134 / 201 is about 0.338, slightly more than
        // the third it started with.
        EXPECT_FLOAT_EQ(std::accumulate(t.columnwidths.begin(), t.columnwidths.end(), 0.0f), 1.005f);
        t.MouseDrop(78, 28, c.to_x, 28);
        EXPECT_EQ(t.dragmode, 0);
        // The drop has ended the mode, so a later move resizes nothing.
        EXPECT_FALSE(t.MouseDrag(78, 28, 60, 28));
    }
}

TEST_F(Table, BorderDragOnATableWithoutWidthStaysFinite) {
    // Sixteen pixels are just the scroll bar, so no width is left for the columns and a division
    // by it would give infinity or NaN. The drag is set up by hand below, since such a table has
    // no border to press.
    probe_table narrow(3, 0, 0, 16, 100);
    narrow.dragmode = 1;
    narrow.grabbedborder = 1;
    narrow.MouseDrag(0, 0, 5, 5);
    for (float w : narrow.columnwidths) EXPECT_TRUE(std::isfinite(w));
}

TEST_F(Table, RangeDragExtendsAndScrolls) {
    click(50, rowy(2));
    EXPECT_TRUE(t.MouseOk4Drag(50, rowy(2)));
    // The range follows the pointer from the pressed row 2 to row 6, both included.
    EXPECT_TRUE(t.MouseDrag(50, rowy(2), 50, rowy(6)));
    EXPECT_EQ(flagged(), (std::vector<int32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(t.dragendrow, 6);
    EXPECT_EQ(t.selectedcount, 5);
    // Below the table: one line down through the lower arrow, with repeat.
    EXPECT_TRUE(t.MouseDrag(50, rowy(2), 50, 190));
    EXPECT_EQ(asked, std::vector<int32_t>{0});
    // One line of 14 pixels, turned into track pixels; the drag scrolls by a line and not by a
    // page.
    EXPECT_FLOAT_EQ(t.scrollbar->position, 3.6f);  // 14 x 108 / 420
    EXPECT_TRUE(t.MouseDrop(50, rowy(2), 50, 190));
    EXPECT_EQ(t.range, 1);
    EXPECT_FALSE(t.MouseDrop(0, 0, 0, 0));  // nothing dragged
}

TEST_F(Table, ThumbDragScrollsTheRows) {
    // 30 rows: thumb 140 x 108 / 420 = 36 pixels from y = 52.
    EXPECT_TRUE(t.MouseOk4Drag(219, 60));
    EXPECT_TRUE(t.MouseDrag(219, 60, 219, 78));
    // The 18 pixels of pointer movement, kept as track pixels; as row offset they are 18 x 420 /
    // 108 = 70.
    EXPECT_FLOAT_EQ(t.scrollbar->position, 18.0f);
    EXPECT_EQ(t.FirstShownRow(), 5);  // offset 70
    t.MouseDrop(219, 60, 219, 78);
    EXPECT_FALSE(t.scrollbar->dragging);
    EXPECT_FALSE(t.MouseDrag(219, 60, 219, 90));
}

TEST_F(Table, ScrollBarClicksReturnThree) {
    int32_t row;
    EXPECT_EQ(t.MouseDown(219, 150, &row), kvtablescrolled);
    EXPECT_EQ(asked, std::vector<int32_t>{4});
    // A click below the thumb pages by the visible height of 140, which is ten rows.
    EXPECT_EQ(t.scrollbar->Offset(), 140);
}

TEST_F(Table, KeysMoveASingleSelection) {
    struct {
        int32_t start;
        bool reversed;
        uint8_t key;
        // Keys follow the screen, so in reversed order the down key lowers the data row, from 3 to
        // 2. At either end the result stays 1 and the row stays put; with no selection, or with
        // another key, it is 0.
        int32_t result, row;
    } const cases[] = {{3, false, 31, 1, 4}, {3, false, 30, 1, 2},  {0, false, 30, 1, 0}, {29, false, 31, 1, 29},
                       {3, true, 31, 1, 2},  {3, true, 30, 1, 4},   {-1, false, 31, 0, -1}, {3, false, 'a', 0, 3}};
    for (const auto& c : cases) {
        t.reversed = c.reversed;
        t.SelectRow(c.start);
        EXPECT_EQ(t.KeyDown(c.key, 0, 0, 0), c.result) << c.start << " key " << int{c.key};
        EXPECT_EQ(t.selectedrow, c.row) << c.start << " key " << int{c.key};
    }
    t.reversed = 0;
    // Earlier cases may have scrolled the table, and rowy matches data rows only at offset 0.
    t.scrollbar->SetOffset(0);
    click(50, rowy(2));
    setinputstate(KV_MOD_SHIFT, 0);
    click(50, rowy(4));
    EXPECT_EQ(t.KeyDown(31, 0, 0, 0), 0);  // a range does not move
    EXPECT_EQ(t.selectedrow, 2);
}

TEST_F(Table, PageKeysMoveTheBarOnly) {
    // Codes 12 and 11 are page down and page up; each moves by ten rows of 14.
    EXPECT_EQ(t.KeyDown(12, 0, 0, 0), 1);
    EXPECT_EQ(t.scrollbar->Offset(), 140);
    EXPECT_EQ(t.KeyDown(11, 0, 0, 0), 1);
    EXPECT_EQ(t.scrollbar->Offset(), 0);
}

TEST_F(Table, ScrollToSelectionBringsTheRowIntoView) {
    // The notes in the table call the pixel top of the row c, so row 20 has c = 20 x 14 = 280. For
    // reversed row 0, c = 29 x 14 = 406 asks for 406 - 112 = 294, more than the bar's limit of
    // 280.
    struct {
        int32_t row;
        bool reversed;
        int32_t offset_before, offset_after;
    } const cases[] = {
        {20, false, 0, 168},    // below: c - height + 44 = 280 - 112
        {1, false, 168, 14},    // above: c
        {5, false, 0, 0},       // visible: unchanged
        {29, true, 168, 0},     // reversed: c = 0 lies above
        {0, true, 0, 280},      // reversed: c = 406 below, kept within 420 - 140
    };
    for (const auto& c : cases) {
        t.reversed = c.reversed;
        t.scrollbar->SetOffset(c.offset_before);
        t.SelectRow(c.row);
        t.ScrollToSelection();
        EXPECT_EQ(t.scrollbar->Offset(), c.offset_after) << c.row;
    }
}

TEST_F(Table, WheelScrollsTwoLinesPerNotch) {
    t.MouseWheel(-1);
    // A negative notch scrolls down, here by 2 x 14 pixels.
    EXPECT_EQ(t.scrollbar->Offset(), 28);
    EXPECT_EQ(t.FirstShownRow(), 2);
}

TEST_F(Table, Hints) {
    // The wording around a title adds ten characters, so the spare 16 leave room for the longest
    // title and its end.
    char text[KvTable::titlesize + 16];
    t.HeaderHint(110, 28, text);
    EXPECT_STREQ(text, "Name");
    t.SetSortable(true);
    // The same point gives the bare title or the sorting hint, depending on whether the table can
    // be sorted.
    t.HeaderHint(110, 28, text);
    EXPECT_STREQ(text, "Sort by \"Name\"");
    t.HeaderHint(220, 28, text);
    EXPECT_STREQ(text, "Invert sort order");
    t.HeaderHint(110, rowy(1), text);
    EXPECT_STREQ(text, "");
    t.HeaderHint(110, 20, text);  // the top edge is not inside the header
    EXPECT_STREQ(text, "");
}

TEST_F(Table, SelectRowClearsOutOfRange) {
    t.SelectRow(29);
    EXPECT_EQ(t.GetSelectedRow(), 29);
    EXPECT_EQ(t.selectedcount, 1);
    // 30 is one past the last row. It clears the selection and does not leave the old one
    // standing.
    t.SelectRow(30);
    EXPECT_EQ(t.GetSelectedRow(), -1);
    EXPECT_EQ(t.selectedcount, 0);
}

TEST_F(Table, DefaultRowsAreStripedAndSelectionGreen) {
    t.SelectRow(2);
    t.Draw();
    EXPECT_EQ(px(205, 36 + 7), rgb_from_colorref(0xF0F0F0));      // row 0
    EXPECT_EQ(px(205, 36 + 14 + 7), rgb_from_colorref(0xE0E0E0));  // row 1
    EXPECT_EQ(px(205, 36 + 28 + 7), rgb_from_colorref(0x68E8B7));  // row 2
    // The header cell of column 2 is a plain panel, of the sort column dark.
    host.select(1);
    grgradientpanel(144, 20, 211, 36);
    grgradientpaneldark(77, 20, 144, 36);
    host.select(0);
    EXPECT_EQ(px(200, 25), px(200, 25, 1));
    t.SetSortable(true);
    t.sortcolumn = 1;
    t.DrawHeader();
    EXPECT_EQ(px(135, 25), px(135, 25, 1));
    // The order box: an upward red triangle, downward when reversed.
    EXPECT_EQ(px(211 + 5, 20 + 11), 0xFF0000u);
    t.reversed = 1;
    t.DrawHeader();
    EXPECT_NE(px(211 + 5, 20 + 11), 0xFF0000u);
    EXPECT_EQ(px(211 + 8, 20 + 4), 0xFF0000u);
}

TEST_F(Table, EmptyTableIsWhiteOrVeiled) {
    t.SetRowCount(0);
    // Red is laid down first, to tell rows painted white from rows not painted at all, and to give
    // the veil something to show through.
    grsetcolor(0x0000FF);
    grsetfill(grfillsolid, 0x0000FF);
    grrectangle(0, 0, 320, 240);
    t.DrawRows();
    EXPECT_EQ(px(100, 100), 0xFFFFFFu);
    grsetcolor(0x0000FF);
    grsetfill(grfillsolid, 0x0000FF);
    grrectangle(0, 0, 320, 240);
    t.SetVeilWhenEmpty(true);
    t.DrawRows();
    // The veil mixes the red below with white instead of covering it.
    EXPECT_EQ(px(100, 100), grmixpixel(0xFF0000, 0xFFFFFF, 1, 0));
}

TEST_F(Table, DrawingGivesTheHostItsClipBack) {
    // Four different numbers, so that swapped or lost edges would show.
    host.dc(0).set_clip(plat::gdi::rect{1, 2, 300, 200});
    t.Draw();
    plat::gdi::rect c{};
    ASSERT_TRUE(host.dc(0).get_clip(&c));
    EXPECT_EQ(c.left, 1);
    EXPECT_EQ(c.top, 2);
    EXPECT_EQ(c.right, 300);
    EXPECT_EQ(c.bottom, 200);
}

TEST_F(Table, FocusFrame) {
    t.DrawFocusFrame(true);
    // The frame lies outside the table: its left edge is 10, and the two pixels before it take the
    // colour. Without focus the frame is drawn in grey, not left out.
    EXPECT_EQ(px(9, 100), rgb_from_colorref(0x007F00));
    EXPECT_EQ(px(8, 100), rgb_from_colorref(0x007F00));
    t.DrawFocusFrame(false);
    EXPECT_EQ(px(9, 100), rgb_from_colorref(0xB0B0B0));
}

}  // namespace
