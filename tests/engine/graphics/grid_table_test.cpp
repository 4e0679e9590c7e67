/*
 * Checks KvFullTable, a table whose columns have widths in pixels and which scrolls sideways with
 * a second bar below the rows. A press goes through MouseDown, whose result tells cell, header and
 * bars apart, while the cell itself is left in clickedcolumn and clickedrow. Drags run through
 * MouseOk4Drag, MouseDrag and MouseDrop in that order and end up in a column width or a bar
 * position. Code that writes the widths directly must call UpdateScrollWidth afterwards, or the
 * horizontal bar keeps its old total.
 */
#include "engine/graphics/grid_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/korvexa.h"
#include "platform/gdi/device_context.h"
#include "tests/support/test_host.h"

namespace {

using plat::gdi::rgb_from_colorref;

// Points at the running fixture's list, since the callback gets no context of its own. It is null
// between fixtures, when cb_repeat must not be called.
std::vector<int32_t>* repeats = nullptr;
void cb_repeat(int32_t step) { repeats->push_back(step); }

// The reference grid: 3 columns of 100 pixels at (10, 20), 217 x 172.  The
// table part is 156 high (header 20..36, ten body rows 36..176, vertical bar
// x 211..227); the horizontal bar runs 10..211 at y 176..192 (track 169).
class Grid : public ::testing::Test {
protected:
    Grid() {
        repeats = &asked;
        setmaymouserepeatfunc(cb_repeat);
        g.SetRowCount(30);
    }
    ~Grid() override { repeats = nullptr; }

    // Middle of display row i: the body starts at 36 and rows are 14 high, so row 2 gives 36 + 28
    // + 7 = 71.
    static int32_t rowy(int32_t i) { return 36 + 14 * i + 7; }
    // The row written through the pointer is dropped; the tests read clickedrow instead.
    int32_t down(int32_t x, int32_t y) {
        int32_t row = 0;
        return g.MouseDown(x, y, &row);
    }
    void narrow_columns() {
        for (auto& w : g.columnwidths) w = 50;  // edges 10, 60, 110, 160
        g.UpdateScrollWidth();
    }
    uint32_t px(int32_t x, int32_t y, int32_t w = 0) { return host.dc(w).pixel(x, y); }

    // Declared before the table, so it exists while the table is built and outlives it.
    zm_test::test_host host{320, 240};
    std::vector<int32_t> asked;
    KvFullTable g{3, 10, 20, 217, 172};
};

TEST_F(Grid, Construction) {
    EXPECT_EQ(g.height, 156);
    for (float w : g.columnwidths) EXPECT_FLOAT_EQ(w, 100.0f);
    // Three columns of 100 plus 10 pixels of room at the end.
    EXPECT_EQ(g.hscrollbar->total, 310);
    EXPECT_EQ(g.hscrollbar->linesize, 20);
    EXPECT_EQ(g.hscrollbar->x1, 10);
    EXPECT_EQ(g.hscrollbar->y1, 176);
    EXPECT_EQ(g.hscrollbar->x2, 211);
    EXPECT_EQ(g.hscrollbar->y2, 192);
    g.SetBounds(0, 0, 300, 200);
    // The horizontal bar takes 16 of the 200 pixels, and the vertical one 16 of the 300, hence 184
    // here and 284 as the right end below.
    EXPECT_EQ(g.height, 184);
    EXPECT_EQ(g.scrollbar->y2, 184);
    EXPECT_EQ(g.hscrollbar->y1, 184);
    EXPECT_EQ(g.hscrollbar->x2, 284);
}

TEST_F(Grid, MouseDownReportsTheCell) {
    struct {
        int32_t x, y;
        int32_t result, column, row;
    } const cases[] = {
        {50, rowy(2), kvgridcell, 0, 2},
        {150, rowy(1), kvgridcell, 1, 1},
        {50, 28, kvtablemissed, -1, -1},    // header, not the order box
        {10, rowy(1), kvtablemissed, -1, -1},  // the left edge
        {110, rowy(1), kvtablemissed, -1, -1}, // a column border belongs to neither
    };
    for (const auto& c : cases) {
        EXPECT_EQ(down(c.x, c.y), c.result) << c.x << "," << c.y;
        EXPECT_EQ(g.clickedcolumn, c.column) << c.x << "," << c.y;
        EXPECT_EQ(g.clickedrow, c.row) << c.x << "," << c.y;
    }
    g.reversed = 1;
    EXPECT_EQ(down(50, rowy(2)), kvgridcell);
    // With 30 rows in reversed order, display row 2 is data row 29 - 2 = 27.
    EXPECT_EQ(g.clickedrow, 27);
    g.reversed = 0;
    g.hscrollbar->SetOffset(100);  // column 0 now spans -90..10
    EXPECT_EQ(down(50, rowy(2)), kvgridcell);
    // Column 1 has moved to 10..110, so the x that hit column 0 before now hits column 1.
    EXPECT_EQ(g.clickedcolumn, 1);
}

TEST_F(Grid, ClickRightOfTheLastColumnHitsNothing) {
    narrow_columns();
    EXPECT_EQ(down(150, rowy(1)), kvgridcell);
    // The columns end at 160, yet 180 is still inside the body. The miss must also wipe the cell
    // remembered from the hit before it.
    EXPECT_EQ(down(180, rowy(1)), kvtablemissed);
    EXPECT_EQ(g.clickedcolumn, -1);
    EXPECT_EQ(g.clickedrow, -1);
}

TEST_F(Grid, OrderBoxAndBars) {
    g.sortcolumn = 2;
    EXPECT_EQ(down(220, 28), kvtableheader);
    EXPECT_EQ(g.reversed, 1);
    // The order box flips the direction and leaves the sort column as it was.
    EXPECT_EQ(g.sortcolumn, 2);
    EXPECT_EQ(down(219, 150), kvtablescrolled);
    EXPECT_EQ(down(180, 184), kvgridhscrolled);
    // One request for repetition from each bar, both with step 4.
    EXPECT_EQ(asked, (std::vector<int32_t>{4, 4}));
}

TEST_F(Grid, BorderDragSetsThePixelWidthAtLeastEight) {
    struct {
        int32_t drag_x, drop_x;
        float dragged, dropped;
    } const cases[] = {{150, 60, 140, 50}, {0, 5, 8, 8}};
    for (const auto& c : cases) {
        // Each case starts from equal widths, as the one before has changed column 0.
        for (auto& w : g.columnwidths) w = 100;
        EXPECT_TRUE(g.MouseOk4Drag(111, 28));  // column 1's left edge at 110
        EXPECT_EQ(g.grabbedcolumn, 1);
        EXPECT_TRUE(g.MouseDrag(111, 28, c.drag_x, 28));
        // The width is the pointer's x less the column's left edge: 150 - 10 = 140. Dragging to 0
        // would make it negative, so the floor of 8 applies.
        EXPECT_FLOAT_EQ(g.columnwidths[0], c.dragged);
        EXPECT_TRUE(g.MouseDrop(111, 28, c.drop_x, 28));
        EXPECT_FLOAT_EQ(g.columnwidths[0], c.dropped);
        EXPECT_FLOAT_EQ(g.columnwidths[1], 100.0f);
        // The other two columns with the spare 10 pixels make 210; the total follows the drop
        // without a call from outside.
        EXPECT_EQ(g.hscrollbar->total, static_cast<int32_t>(c.dropped) + 210);
        EXPECT_EQ(g.widthdrag, 0);
    }
    EXPECT_FALSE(g.MouseOk4Drag(80, 28));  // no border there
    // Nothing is held any more, so a further drop is refused.
    EXPECT_FALSE(g.MouseDrop(0, 0, 0, 0));
}

TEST_F(Grid, TheLastColumnsRightEdgeCanBeDragged) {
    narrow_columns();
    EXPECT_EQ(g.hscrollbar->total, 160);
    EXPECT_TRUE(g.MouseOk4Drag(161, 28));
    // Border 3 is one past the last column index; it resizes column 2, the one on its left.
    EXPECT_EQ(g.grabbedcolumn, 3);
    EXPECT_TRUE(g.MouseDrop(161, 28, 200, 28));
    EXPECT_FLOAT_EQ(g.columnwidths[0], 50.0f);
    EXPECT_FLOAT_EQ(g.columnwidths[1], 50.0f);
    // From the left edge 110 to the pointer at 200. No other column gives way, so the total grows
    // to 3 borders' worth: 50 + 50 + 90 + 10 = 200.
    EXPECT_FLOAT_EQ(g.columnwidths[2], 90.0f);
    EXPECT_EQ(g.hscrollbar->total, 200);
}

TEST_F(Grid, ThumbDragsBelowTheHeader) {
    // Vertical thumb: 30 rows, 36 pixels from y = 52.
    EXPECT_TRUE(g.MouseOk4Drag(219, 60));
    EXPECT_TRUE(g.MouseDrag(219, 60, 219, 78));
    // The thumb moved 18 pixels on a track of 108 for 420 pixels of rows: 18 x 420 / 108 = 70,
    // which is five rows of 14.
    EXPECT_EQ(g.FirstShownRow(), 5);
    EXPECT_TRUE(g.MouseDrop(219, 60, 219, 78));
    EXPECT_FALSE(g.MouseDrag(219, 60, 219, 90));
    // Horizontal thumb from x = 26.
    EXPECT_TRUE(g.MouseOk4Drag(40, 184));
    EXPECT_TRUE(g.MouseDrag(40, 184, 60, 184));
    // The position counts track pixels, so it equals the pointer's move from 40 to 60.
    EXPECT_FLOAT_EQ(g.hscrollbar->position, 20.0f);
    EXPECT_TRUE(g.MouseDrop(40, 184, 60, 184));
}

TEST_F(Grid, ScrollToRowAndWheel) {
    EXPECT_FALSE(g.ScrollToRow(-1));
    EXPECT_FALSE(g.ScrollToRow(30));
    EXPECT_TRUE(g.ScrollToRow(20));
    // Row 20 starts at 280; 280 - 156 + 44 = 168 brings it into view near the bottom.
    EXPECT_EQ(g.scrollbar->Offset(), 168);
    g.scrollbar->SetOffset(0);
    g.MouseWheel(-1);
    EXPECT_EQ(g.scrollbar->Offset(), 28);
}

TEST_F(Grid, DrawPaintsCellsCornerAndHeader) {
    narrow_columns();
    g.Draw();
    EXPECT_EQ(px(55, 45), rgb_from_colorref(0xA0A0FF));  // cell (0, 0)
    EXPECT_EQ(px(10, 45), rgb_from_colorref(0x0000FF));  // its outline
    EXPECT_EQ(px(180, 45), 0xFFFFFFu);                    // right of the last column
    EXPECT_EQ(px(180, 25), 0xFFFFFFu);                    // header beyond the titles
    // Paints the expected panels on a second window with the same helper, at the same places, so
    // the gradient need not be written out here. Window 0 must be current again before the next
    // Draw.
    host.select(1);
    grgradientpanel(211, 176, 227, 192);
    grgradientpanel(110, 20, 160, 36);
    host.select(0);
    for (int32_t y = 177; y < 191; ++y) EXPECT_EQ(px(220, y), px(220, y, 1)) << y;
    EXPECT_EQ(px(150, 26), px(150, 26, 1));
    // Scrolled right by 30: cell (0, 1) spans 80..180.
    for (auto& w : g.columnwidths) w = 100;
    g.UpdateScrollWidth();
    g.hscrollbar->SetOffset(30);
    EXPECT_EQ(g.hscrollbar->Offset(), 30);
    g.Draw();
    // The left outline lies at 10 + 100 - 30 = 80.
    EXPECT_EQ(px(80, 45), rgb_from_colorref(0x0000FF));
    EXPECT_EQ(px(170, 45), rgb_from_colorref(0xA0A0FF));
}

}  // namespace
