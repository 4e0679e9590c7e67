/*
 * Exercises a text editor that keeps one string ending in a line feed and shows it as rows of at
 * most 60 cells, each 8 pixels wide and 12 high. Positions exist both as column and row and as
 * offsets into the string, and the tests check the conversion between them before relying on it
 * for keys, mouse and clipboard. The caret marks the start of a selection and a separate end
 * position closes it. Tests that write these fields directly call ClampPositions before they send
 * keys or draw. Clipboard, messages and font changes go through the host, where they can be read
 * back.
 */
#include "engine/graphics/text_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/grenv.h"
#include "engine/graphics/key_codes.h"
#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

constexpr uint32_t white = 0xFFFFFF;
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// 5 pixels a character, 8 for "W".
int32_t fakewidth(int32_t, const char* text) {
    // "W" is as wide as a whole cell, which produces the negative centring offset tested further
    // down.
    return std::strcmp(text, "W") == 0 ? 8 : 5 * static_cast<int32_t>(std::strlen(text));
}

struct Editor : ::testing::Test {
    zm_test::test_host host{700, 300};
    gdi::device_context& dc = host.dc(0);
    // Content at (20, 20), 600 x 240; lines start at x = 25.
    KvTextEditComponent ed{20, 20, 600, 240};
    Editor() { setgetstringwidthfunc(fakewidth); }

    // Counts pixels of one colour; the right and bottom edges are exclusive.
    int32_t count(uint32_t pixel, int32_t l, int32_t t, int32_t r, int32_t b) const {
        int32_t n = 0;
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) n += dc.pixel(x, y) == pixel;
        return n;
    }
};

TEST_F(Editor, StartsAsOneEmptyLine) {
    EXPECT_STREQ(ed.Text(), "\n");
    EXPECT_EQ(ed.linecount, 1);
    EXPECT_EQ(ed.displayrows, 1);
    // Up on the first row still counts as handled, although the caret cannot move.
    EXPECT_EQ(ed.KeyDown(kvkeyup, 0), 1);
    EXPECT_EQ(ed.caretrow, 0);
    EXPECT_EQ(ed.KeyDown('a', 0), 1);
    EXPECT_STREQ(ed.Text(), "a\n");
}

TEST_F(Editor, LineEndsAreNormalised) {
    ed.SetText("a\r\nb\rc");
    EXPECT_STREQ(ed.Text(), "a\nb\nc\n");
    EXPECT_EQ(ed.linecount, 3);
    ed.SetText("");
    EXPECT_STREQ(ed.Text(), "\n");
    ed.SetText(nullptr);
    EXPECT_STREQ(ed.Text(), "\n");
    // The appended carriage return becomes the line's own end, so no second line feed is added.
    // "y" below has none and gets one. The leading line feed is the empty line that was already
    // there.
    ed.AppendText("x\r");
    EXPECT_STREQ(ed.Text(), "\nx\n");
    ed.AppendText("y");
    EXPECT_STREQ(ed.Text(), "\nx\ny\n");
}

TEST_F(Editor, WrappingAndContentSize) {
    const std::string sixty(60, 'a'), sixtyone(61, 'a');
    ed.SetText(sixty.c_str());
    EXPECT_EQ(ed.displayrows, 1);
    EXPECT_EQ(ed.RowLength(0), 60);
    ed.SetText(sixtyone.c_str());
    EXPECT_EQ(ed.displayrows, 2);
    EXPECT_EQ(ed.RowLength(0), 60);
    EXPECT_EQ(ed.RowLength(1), 1);
    // The width is 60 x 8 + 8 = 488, and the height allows two rows more than the text has.
    EXPECT_EQ(ed.hbar->total, 488);
    EXPECT_EQ(ed.vbar->total, (2 + 2) * 12);
}

// Lines: 61 "a" (rows 0, 1; offsets 0..60), "" (row 2; offset 62), "xyz"
// (row 3; offsets 63..65); 67 characters.
struct position_case {
    // Column and row count display rows, so the wrapped part of a line has its own row and starts
    // again at column 0.
    int32_t offset, column, row;
};

// The length is 62 + 1 + 4 = 67 with line feeds. Offset 60 is the wrapped character and belongs to
// column 0 of row 1, not to column 60 of row 0. Offsets 61, 62 and 66 are the line feeds, each
// placed just after its row's last character.
TEST_F(Editor, OffsetsAndPositions) {
    ed.SetText((std::string(61, 'a') + "\n\nxyz").c_str());
    ASSERT_EQ(ed.TextLength(), 67);
    EXPECT_EQ(ed.RowLength(0), 60);
    EXPECT_EQ(ed.RowLength(1), 1);
    EXPECT_EQ(ed.RowLength(2), 0);
    EXPECT_EQ(ed.RowLength(3), 3);
    EXPECT_EQ(ed.RowLength(4), 0);
    const position_case cases[] = {
        {0, 0, 0}, {59, 59, 0}, {60, 0, 1}, {61, 1, 1}, {62, 0, 2}, {63, 0, 3}, {65, 2, 3}, {66, 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ed.OffsetOf(c.column, c.row), c.offset) << c.offset;
        int32_t col = -1, row = -1;
        ed.PositionOf(c.offset, &col, &row);
        EXPECT_EQ(col, c.column) << c.offset;
        EXPECT_EQ(row, c.row) << c.offset;
    }
    EXPECT_EQ(ed.OffsetOf(0, 9), 0) << "a row beyond the text";
    int32_t col = 0, row = 0;
    // An offset past the end is treated as the final line feed, at column 3 of row 3.
    ed.PositionOf(500, &col, &row);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 3);
    // Here offset 60 is the line feed itself and there is no second row, so the position stays at
    // column 60.
    ed.SetText(std::string(60, 'b').c_str());
    ed.PositionOf(60, &col, &row);
    EXPECT_EQ(col, 60) << "the end of a full row stays on it";
    EXPECT_EQ(row, 0);
}

TEST_F(Editor, ClampPosition) {
    ed.SetText((std::string(61, 'a') + "\n\nxyz").c_str());
    struct clamp_case {
        int32_t col, row, wantcol, wantrow;
    };
    // The column is cut to the length of its own row, so 5 becomes 0 on the empty row 2. A row
    // past the end goes to the end of the text and not just to the last row: column 2 in row 99
    // becomes column 3 in row 3.
    const clamp_case cases[] = {
        {-3, -1, 0, 0}, {70, 0, 60, 0}, {5, 2, 0, 2}, {2, 99, 3, 3}, {1, 3, 1, 3},
    };
    for (const auto& c : cases) {
        int32_t col = c.col, row = c.row;
        ed.ClampPosition(&col, &row);
        EXPECT_EQ(col, c.wantcol) << c.col << "," << c.row;
        EXPECT_EQ(row, c.wantrow) << c.col << "," << c.row;
    }
}

struct editkey_case {
    const char* what;
    int32_t cc, cr;  // caret
    bool sel;
    // Has no effect unless sel is set; likewise the expected end below is compared only when asel
    // is set.
    int32_t ec, er;  // selection end
    uint8_t key, mods;
    const char* after;
    int32_t acc, acr;
    bool asel;
    int32_t aec, aer;
};

// "one two" (row 0, offsets 0..6) and "three" (row 1, offsets 8..12).
TEST_F(Editor, Keys) {
    constexpr uint8_t S = kvevshift, C = kvevctrl, A = kvevalt;
    const char* const base = "one two\nthree\n";
    // A selection runs from the caret up to, but not including, its end. In the case that deletes
    // over a line end, column 5 of row 0 is offset 5 and column 2 of row 1 is 8 + 2 = 10; offsets
    // 5 to 9 go, leaving "one t" and "ree". Shift with right or down moves the end and leaves the
    // caret, whereas shift with up or home moves the caret back and makes its old place the end.
    const editkey_case cases[] = {
        {"type", 3, 0, false, 0, 0, 'x', 0, "onex two\nthree\n", 4, 0, false, 0, 0},
        {"ctrl with another letter types it", 3, 0, false, 0, 0, 'Z', C, "oneZ two\nthree\n", 4, 0, false, 0, 0},
        {"enter", 3, 0, false, 0, 0, kvkeyenter, 0, "one\n two\nthree\n", 0, 1, false, 0, 0},
        {"backspace joins lines", 0, 1, false, 0, 0, kvkeybackspace, 0, "one twothree\n", 7, 0, false, 0, 0},
        {"backspace at the start", 0, 0, false, 0, 0, kvkeybackspace, 0, base, 0, 0, false, 0, 0},
        {"delete joins lines", 7, 0, false, 0, 0, kvkeydelete, 0, "one twothree\n", 7, 0, false, 0, 0},
        {"delete keeps the final line feed", 5, 1, false, 0, 0, kvkeydelete, 0, base, 5, 1, false, 0, 0},
        {"home", 3, 1, false, 0, 0, kvkeyhome, 0, base, 0, 1, false, 0, 0},
        {"ctrl home", 3, 1, false, 0, 0, kvkeyhome, C, base, 0, 0, false, 0, 0},
        {"end", 1, 0, false, 0, 0, kvkeyend, 0, base, 7, 0, false, 0, 0},
        {"end drops a selection", 1, 0, true, 3, 0, kvkeyend, 0, base, 1, 0, false, 0, 0},
        {"alt end", 1, 0, false, 0, 0, kvkeyend, A, base, 5, 1, false, 0, 0},
        {"shift home", 3, 0, false, 0, 0, kvkeyhome, S, base, 0, 0, true, 3, 0},
        {"shift end", 1, 0, false, 0, 0, kvkeyend, S, base, 1, 0, true, 7, 0},
        {"ctrl shift end", 1, 0, false, 0, 0, kvkeyend, C | S, base, 1, 0, true, 5, 1},
        {"left over a line end", 0, 1, false, 0, 0, kvkeyleft, 0, base, 7, 0, false, 0, 0},
        {"ctrl left to the word start", 6, 0, false, 0, 0, kvkeyleft, C, base, 4, 0, false, 0, 0},
        {"right over a line end", 7, 0, false, 0, 0, kvkeyright, 0, base, 0, 1, false, 0, 0},
        {"right at the end", 5, 1, false, 0, 0, kvkeyright, 0, base, 5, 1, false, 0, 0},
        {"ctrl right past the blank", 0, 0, false, 0, 0, kvkeyright, C, base, 4, 0, false, 0, 0},
        {"shift left without a selection only moves", 3, 0, false, 0, 0, kvkeyleft, S, base, 2, 0, false, 0, 0},
        {"shift right starts a selection", 3, 0, false, 0, 0, kvkeyright, S, base, 3, 0, true, 4, 0},
        {"shift right grows it", 1, 0, true, 3, 0, kvkeyright, S, base, 1, 0, true, 4, 0},
        {"shift left shrinks it", 1, 0, true, 3, 0, kvkeyleft, S, base, 1, 0, true, 2, 0},
        {"shift left to the start drops it", 1, 0, true, 2, 0, kvkeyleft, S, base, 1, 0, false, 0, 0},
        {"left drops a selection", 1, 0, true, 3, 0, kvkeyleft, 0, base, 1, 0, false, 0, 0},
        {"right goes to its end", 1, 0, true, 3, 0, kvkeyright, 0, base, 3, 0, false, 0, 0},
        {"up", 3, 1, false, 0, 0, kvkeyup, 0, base, 3, 0, false, 0, 0},
        {"up on the first row", 3, 0, false, 0, 0, kvkeyup, 0, base, 3, 0, false, 0, 0},
        {"down keeps within the row", 6, 0, false, 0, 0, kvkeydown, 0, base, 5, 1, false, 0, 0},
        {"down drops a selection at its end", 1, 0, true, 3, 0, kvkeydown, 0, base, 3, 0, false, 0, 0},
        {"shift up", 3, 1, false, 0, 0, kvkeyup, S, base, 3, 0, true, 3, 1},
        {"shift down", 3, 0, false, 0, 0, kvkeydown, S, base, 3, 0, true, 3, 1},
        {"shift down grows", 1, 0, true, 3, 0, kvkeydown, S, base, 1, 0, true, 3, 1},
        {"backspace a selection", 1, 0, true, 3, 0, kvkeybackspace, 0, "o two\nthree\n", 1, 0, false, 0, 0},
        {"delete a selection over a line end", 5, 0, true, 2, 1, kvkeydelete, 0, "one tree\n", 5, 0, false, 0, 0},
        {"typing replaces a selection", 1, 0, true, 3, 0, 'Z', 0, "oZ two\nthree\n", 2, 0, false, 0, 0},
        {"ctrl a selects all but the last line feed", 3, 1, false, 0, 0, 'a', C, base, 0, 0, true, 5, 1},
        {"ctrl A", 3, 1, false, 0, 0, 'A', C, base, 0, 0, true, 5, 1},
    };
    for (const auto& c : cases) {
        // Restores the text for each case, since many keys change it.
        ed.SetText(base);
        ed.caretcol = c.cc;
        ed.caretrow = c.cr;
        ed.selactive = c.sel ? 1 : 0;
        ed.endcol = c.ec;
        ed.endrow = c.er;
        ed.ClampPositions();
        // The key counts as handled even when it changes nothing, as with backspace at the very
        // start.
        EXPECT_EQ(ed.KeyDown(c.key, c.mods), 1) << c.what;
        EXPECT_STREQ(ed.Text(), c.after) << c.what;
        EXPECT_EQ(ed.caretcol, c.acc) << c.what;
        EXPECT_EQ(ed.caretrow, c.acr) << c.what;
        EXPECT_EQ(ed.selactive != 0, c.asel) << c.what;
        if (c.asel) {
            EXPECT_EQ(ed.endcol, c.aec) << c.what;
            EXPECT_EQ(ed.endrow, c.aer) << c.what;
        }
    }
}

TEST_F(Editor, SelectAllOffsets) {
    ed.SetText("one two\nthree\n");
    ed.KeyDown('a', kvevctrl);
    EXPECT_EQ(ed.selstart, 0);
    // The end is exclusive: 14 characters give 13, the offset of the final line feed, which stays
    // unselected.
    EXPECT_EQ(ed.selendoffset, ed.TextLength() - 1);
}

TEST_F(Editor, WordJumps) {
    // Offsets: "ab" 0, "cd" 3, "ef" 6, "gh" 9, final line feed 11. Blank, tab and line feed all
    // separate words. A jump right lands on the next word's start, a jump left on the start of the
    // word before the offset.
    ed.SetText("ab cd\tef\ngh");
    EXPECT_EQ(ed.WordLeft(2), 0);
    EXPECT_EQ(ed.WordLeft(5), 3) << "from inside \"cd\"";
    EXPECT_EQ(ed.WordLeft(6), 3) << "from just after \"cd\"";
    EXPECT_EQ(ed.WordLeft(10), 9);
    EXPECT_EQ(ed.WordRight(0), 3);
    EXPECT_EQ(ed.WordRight(3), 6) << "a tab separates";
    EXPECT_EQ(ed.WordRight(9), 11) << "at most the final line feed";
}

TEST_F(Editor, CopyCutAndPaste) {
    ed.SetText("one two\nthree\n");
    ed.caretcol = 4;
    ed.selactive = 1;
    ed.endcol = 2;
    ed.endrow = 1;
    // The caret is offset 4 and the end is 8 + 2 = 10, so copy and cut both take the six
    // characters "two", line feed, "th".
    ed.ClampPositions();
    EXPECT_EQ(ed.KeyDown('c', kvevctrl), 1);
    EXPECT_EQ(host.clipboard, "two\nth");
    EXPECT_STREQ(ed.Text(), "one two\nthree\n");
    EXPECT_EQ(ed.KeyDown('X', kvevcommand), 1);
    EXPECT_EQ(host.clipboard, "two\nth");
    EXPECT_STREQ(ed.Text(), "one ree\n");
    EXPECT_FALSE(ed.selactive);
    host.clipboard = "p\r\nq\rr";
    EXPECT_EQ(ed.KeyDown('v', kvevctrl), 1);
    // The pasted line ends are normalised like those of SetText. The paste begins at the cut
    // point, offset 4, and adds 5 characters, so the caret lands at offset 9: row 2, column 1.
    EXPECT_STREQ(ed.Text(), "one p\nq\nrree\n");
    EXPECT_EQ(ed.caretcol, 1);
    EXPECT_EQ(ed.caretrow, 2);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Editor, RefusedPasteKeepsTextAndSelection) {
    ed.SetText("one two\n");
    ed.caretcol = 1;
    ed.selactive = 1;
    ed.endcol = 3;
    ed.ClampPositions();
    host.clipboard = std::string(1000000, 'z');  // the host reports 999,999
    // The size check must come before the selection is removed, or a refused paste would still
    // delete text.
    EXPECT_EQ(ed.KeyDown('v', kvevctrl), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Too many or no data in clipboard"});
    EXPECT_STREQ(ed.Text(), "one two\n");
    EXPECT_TRUE(ed.selactive);
    EXPECT_EQ(ed.selstart, 1);
    EXPECT_EQ(ed.selendoffset, 3);
    host.clipboard.clear();
    EXPECT_EQ(ed.KeyDown('V', kvevctrl), 0);
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_TRUE(ed.selactive);
    host.clipboard = std::string(999998, 'z');
    EXPECT_EQ(ed.KeyDown('v', kvevctrl), 1) << "999,998 characters are taken";
    // The paste replaces the two selected characters, so 6 of the 8 remain beside the new ones.
    EXPECT_EQ(ed.TextLength(), 999998 + 6);
}

// Clicks: column (x - 19) / 8, row (y - 19) / 12 with no scrolling.
TEST_F(Editor, MousePlacesTheCaretAndShiftGrowsTheSelection) {
    ed.SetText("one two\nthree\n");
    // Column (46 - 19) / 8 = 3 and row (35 - 19) / 12 = 1, which is offset 8 + 3 = 11.
    EXPECT_EQ(ed.MouseDown(46, 35, false), 2);
    EXPECT_EQ(ed.caretcol, 3);
    EXPECT_EQ(ed.caretrow, 1);
    // The click lands at column 1 of row 0, before the caret, so it becomes the new start and the
    // old caret at 11 becomes the end.
    EXPECT_EQ(ed.MouseDown(30, 25, true), 2);
    EXPECT_TRUE(ed.selactive);
    EXPECT_EQ(ed.selstart, 1);
    EXPECT_EQ(ed.selendoffset, 11);
    EXPECT_EQ(ed.MouseDown(100, 25, true), 2) << "inside the selection: it keeps its ends";
    EXPECT_EQ(ed.selstart, 1);
    EXPECT_EQ(ed.selendoffset, 11);
    EXPECT_EQ(ed.MouseDown(300, 200, false), 2);
    EXPECT_FALSE(ed.selactive);
    EXPECT_EQ(ed.caretcol, 5) << "past the text: the last row's end";
    EXPECT_EQ(ed.caretrow, 1);
    EXPECT_EQ(ed.MouseDown(650, 250, false), 0) << "right of the view, not on a bar";
}

TEST_F(Editor, DragSelection) {
    ed.SetText("one two\nthree\n");
    ASSERT_EQ(ed.MouseDown(46, 35, false), 2);
    EXPECT_TRUE(ed.MouseOk4Drag(46, 35));
    // The drag runs from the caret at offset 11 to column (62 - 19) / 8 = 5, offset 13. Unlike a
    // shift click, a drag to a point before the caret does not swap the ends but drops the
    // selection.
    EXPECT_TRUE(ed.MouseDrag(46, 35, 62, 35));
    EXPECT_TRUE(ed.selactive);
    EXPECT_EQ(ed.selstart, 11);
    EXPECT_EQ(ed.selendoffset, 13);
    EXPECT_TRUE(ed.MouseDrag(46, 35, 30, 25));
    EXPECT_FALSE(ed.selactive) << "a drag that ends before the caret";
    EXPECT_TRUE(ed.MouseDrop(46, 35, 30, 25));
    // The first drop ended the drag, so there is nothing left to drop.
    EXPECT_FALSE(ed.MouseDrop(46, 35, 30, 25));
    EXPECT_FALSE(ed.MouseOk4Drag(650, 250));
}

// With its line feed each line takes 21 characters, so line n starts at offset 21 x n. The row
// marker test relies on this.
std::string numberedlines(int32_t n) {
    std::string s;
    char line[32];
    for (int32_t i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "line %03d ...........\n", i);  // 20 characters
        s += line;
    }
    return s;
}

TEST_F(Editor, ScrollsToTheCaretAndPagesWithoutSnappingBack) {
    ed.SetText(numberedlines(100).c_str());
    EXPECT_EQ(ed.VOffset(), 0);
    ed.KeyDown(kvkeyend, kvevctrl);
    EXPECT_EQ(ed.caretrow, 99);
    // Row top 1188 lies below the view: the offset 1188 - 3 x 240 / 4 = 1008
    // is asked for, and the bar goes as far as it can: content (100 + 2) x 12
    // = 1224 minus its visible 242 pixels.
    EXPECT_NEAR(ed.VOffset(), 982, 1);
    ed.KeyDown(kvkeyhome, kvevctrl);
    EXPECT_EQ(ed.VOffset(), 0);
    // Page down leaves the caret on row 0. If the view followed the caret after this key, it would
    // jump straight back to offset 0.
    ed.KeyDown(kvkeypagedown, 0);
    EXPECT_GT(ed.VOffset(), 200) << "the page stays turned";
    EXPECT_EQ(ed.caretrow, 0);
}

TEST_F(Editor, MeasuredOffsetsRoundDown) {
    ed.MeasureWidths();
    EXPECT_EQ(ed.charoffsets['a'], 1) << "(8 - 5 - 1) / 2";
    // C++ division turns -1 / 2 into 0, so the expected -1 needs explicit rounding down.
    EXPECT_EQ(ed.charoffsets['W'], -1) << "(8 - 8 - 1) / 2 rounded down";
    EXPECT_EQ(ed.charoffsets[200], 8);
    EXPECT_EQ(ed.charoffsets[255], 8);
    EXPECT_EQ(host.font_styles, std::vector<uint32_t>{0});
}

TEST_F(Editor, CaretSelectionAndMarginPixels) {
    ed.SetText("one two\nthree\nfour\n");
    ed.Draw(false);
    // Caret at (0, 0): x 25 - 2 .. 25, rows 20 + 3 - 2 .. 20 + 3 + 10.
    EXPECT_EQ(dc.pixel(23, 22), px(0xFF0000));
    EXPECT_EQ(dc.pixel(24, 32), px(0xFF0000));
    EXPECT_EQ(dc.pixel(25, 28), white);
    EXPECT_EQ(dc.pixel(20 + 486, 100), px(0xB0B0B0)) << "margin at column 60";

    // Selects from column 1 of row 0 to column 3 of row 2. The window is not cleared, so the caret
    // drawn before must disappear through the new draw alone.
    ed.caretcol = 1;
    ed.selactive = 1;
    ed.endcol = 3;
    ed.endrow = 2;
    ed.ClampPositions();
    ed.Draw(false);
    EXPECT_EQ(dc.pixel(23, 28), white) << "no caret with a selection";
    EXPECT_EQ(dc.pixel(25 + 8 + 1, 32), px(0x7F0000)) << "first row from the start column";
    EXPECT_EQ(dc.pixel(25 + 400, 32), px(0x7F0000)) << "to the row's end";
    EXPECT_EQ(dc.pixel(25 + 7, 32), white);
    EXPECT_EQ(dc.pixel(25 + 400, 44), px(0x7F0000)) << "a row in between is filled";
    EXPECT_EQ(dc.pixel(25 + 1, 56), px(0x7F0000)) << "last row: boxes of the selected cells";
    EXPECT_EQ(dc.pixel(25 + 23, 56), px(0x7F0000));
    EXPECT_EQ(dc.pixel(25 + 25, 56), white);
    // Black pixels would be unselected text. These two areas hold the fully selected second row
    // and the three selected cells of the third, 25 + 3 x 8 = 49.
    EXPECT_EQ(count(0, 25, 33, 505, 45), 0) << "selected text is drawn white";
    EXPECT_EQ(count(0, 25, 45, 49, 58), 0);
    EXPECT_GT(count(0, 25, 20, 33, 32), 0) << "the unselected first character is black";
}

TEST_F(Editor, WrappedRowsAreMarked) {
    ed.SetText(std::string(61, 'a').c_str());
    ed.Draw(false);
    EXPECT_EQ(dc.pixel(25 + 485, 26), px(0xB0B0B0));
    EXPECT_EQ(dc.pixel(25 + 490, 26), px(0xB0B0B0));
    EXPECT_EQ(dc.pixel(25 + 485, 38), white) << "the line's last row has no mark";
}

// Every tenth row is numbered at x = 25 + 496; the hundredth also gives the
// line's start offset in thousands.
TEST_F(Editor, RowMarkers) {
    ed.SetText(numberedlines(120).c_str());
    ed.Draw(false);
    // Rows count from 0, so the tenth row has its top at 20 + 12 x 9.
    auto markerband = [&](int32_t rowtop) { return count(px(0x7F0000), 25 + 496, rowtop, 620, rowtop + 12); };
    EXPECT_EQ(markerband(20 + 12 * 8), 0);
    EXPECT_GT(markerband(20 + 12 * 9), 10) << "# 10";
    EXPECT_EQ(markerband(20 + 12 * 10), 0);
    EXPECT_GT(markerband(20 + 12 * 19), 10) << "# 20";

    ed.vbar->SetOffset(12 * 95);
    // Reads the offset back from the bar instead of assuming the 1140 asked for. At that value row
    // 99 would start at 20 + 1188 - 1140 = 68, and the two checks below make sure the whole row is
    // in view.
    const int32_t v = ed.VOffset();
    dc.clear(white);
    ed.Draw(false);
    const int32_t top = 20 + 12 * 99 - v;
    ASSERT_GT(top, 20);
    ASSERT_LT(top + 12, 260);
    // The same text written on a clean window, clipped alike.
    host.select(1);
    grsetcolor(0x7F0000);
    host.dc(1).set_clip(gdi::rect{20, 20, 620, 260});
    grouttext(25 + 496, top, "# 100 (2 K)");  // line 99 starts at 99 x 21
    host.select(0);
    int32_t differ = 0, inked = 0;
    for (int32_t y = top; y < top + 12; ++y) {
        for (int32_t x = 25 + 496; x < 620; ++x) {
            differ += dc.pixel(x, y) != host.dc(1).pixel(x, y);
            inked += host.dc(1).pixel(x, y) == px(0x7F0000);
        }
    }
    // Without ink in the reference, two blank areas would also match.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differ, 0);
}

TEST_F(Editor, ThumbDropSnapsToWholeRows) {
    ed.SetText(numberedlines(100).c_str());
    // Vertical bar 621..637 x 19..261: track 210, thumb 242 x 210 / 1224.
    const int32_t t0 = 19 + 16;
    // Grabs the thumb 5 pixels below its top, which is at the track start because nothing is
    // scrolled yet.
    ASSERT_TRUE(ed.MouseOk4Drag(629, t0 + 5));
    EXPECT_TRUE(ed.MouseDrag(629, t0 + 5, 629, t0 + 5 + 36));
    EXPECT_EQ(ed.VOffset(), 210) << "36 x 1224 / 210: between rows";
    EXPECT_TRUE(ed.MouseDrop(629, t0 + 5, 629, t0 + 5 + 36));
    // Dragging follows the mouse exactly; only the drop rounds: 210 / 12 is 17 whole rows, and 17
    // x 12 = 204.
    EXPECT_EQ(ed.VOffset(), 204) << "snapped down to a whole row";
}

}  // namespace
