/*
 * Drives the clipboard dialog as a host would, with keys, clicks and wheel turns, and reads the
 * answers, help pages and pixels that come back. The sample table inside it makes its cell texts
 * from row and column alone. FormCreate has to come first in each dialog test, since it builds the
 * table and buttons that the later calls reach.
 */
#include "engine/app/before_load_clip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/app/engine_dialog_host.h"

namespace {

using zm_dialog_test::dialoghost;

// Row 0 is the header. Below it a value cell reads 100 + column, a point and the row: row 7,
// column 2 gives "102.7" and row 199, column 5 gives "105.199".
TEST(ClipboardTable, SampleCellsShowTheExpectedLayout) {
    const struct {
        int32_t row, column;
        const char* text;
    } cases[] = {
        {0, 0, "Orf"}, {0, 1, "Description"}, {0, 2, "Value 1"}, {0, 5, "Value 4"},
        {7, 0, "Name   7"}, {7, 1, "Descr   7"}, {7, 2, "102.7"}, {199, 5, "105.199"},
    };
    char text[32];
    for (const auto& c : cases) {
        KvClipBoardTable::CellText(c.row, c.column, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.row << "," << c.column;
    }
}

struct ClipDialog : ::testing::Test {
    dialoghost ui;
    BeforeLoadClip d{"Get Data From Clipboard", 500, 260};
    // The host learns of the click first, then the dialog gets it at the same place with button 1.
    void click(int32_t x, int32_t y) {
        ui.click(x, y);
        d.MouseDown(x, y, 1, 0);
    }
};

TEST_F(ClipDialog, EnterAndGetDataAnswerOneCancelZero) {
    d.FormCreate();
    d.KeyDown('a', 0, 0, 0);
    EXPECT_TRUE(ui.closes.empty());
    d.KeyDown(13, 0, 0, 0);
    click(420, 243);  // Get Data From Clipboard (w - 150, h - 24)
    click(315, 243);  // Cancel (w - 210, h - 24)
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{1, 1, 0}));
    // Help opens a page and leaves the dialog open, so the count of closes stays at three.
    click(30, 243);
    EXPECT_EQ(ui.helps, std::vector<std::string>{"HowTo/HowToLoadDataFromClip.htm"});
    EXPECT_EQ(ui.closes.size(), 3u);
    EXPECT_STREQ(d.MouseHint(420, 243), "Get Data From Clipboard");
    EXPECT_EQ(d.MouseHint(250, 100), nullptr);
}

TEST_F(ClipDialog, TheTableScrollsItsTwoHundredRowsAndAClickOnlyHighlights) {
    d.FormCreate();
    EXPECT_EQ(d.table->rowcount, 200);
    d.MouseWheel(100, 100, -3);
    EXPECT_GT(d.table->scrollbar->Offset(), 0);
    const int32_t offset = d.table->scrollbar->Offset();
    // y 245 is in the button row, where the wheel must not move the table.
    d.MouseWheel(250, 245, -3);  // below the table
    EXPECT_EQ(d.table->scrollbar->Offset(), offset);
    // Far more than was scrolled down, so the offset has to stop at 0.
    d.MouseWheel(100, 100, 30);
    EXPECT_EQ(d.table->scrollbar->Offset(), 0);
    // Rows are 14 pixels high from y 46, so (80 - 46) / 14 gives 2. The table is back at its top
    // here, so display row and table row agree.
    click(100, 80);  // display row 2
    EXPECT_EQ(d.table->selectedrow, 2);
    EXPECT_TRUE(ui.closes.empty());
}

TEST_F(ClipDialog, RendersNameDescriptionAndValueColumns) {
    d.FormCreate();
    ui.savepng("before_load_clip", 500, 260);
    // Body rows from y 46 (14 pixels each), columns of (463 / 6) pixels
    // from x 10: the colour cells end one pixel short of the cell.
    EXPECT_EQ(ui.pixel(80, 58), 0x0000FFu) << "name column, row 0";
    // Columns are 77 pixels wide from x 10: x 160 lies in the second one (87 to 163), and y 72 in
    // row 1 (60 to 73).
    EXPECT_EQ(ui.pixel(160, 72), 0x00A0FFu) << "description column, row 1";
    EXPECT_EQ(ui.pixel(230, 58), 0x008000u) << "value header";
    EXPECT_EQ(ui.pixel(181, 72), 0xE0E0E0u) << "value cell of row 1 on the row background";
    EXPECT_EQ(ui.pixel(170, 86), 0xF0F0F0u) << "the last pixel of the row 2 description cell stays unfilled";
}

}  // namespace
