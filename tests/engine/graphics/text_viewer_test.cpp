/*
 * Checks how the text viewer splits a string into table rows, draws them, and reacts to keys,
 * buttons, wheel and resizing. Dialog callbacks append to one shared text log, while repaints,
 * clipboard content and messages are collected by the host. The viewer gets a pointer to a string
 * that each test keeps alive, and line positions are offsets into that string. Tests clear the log
 * or the repaint list after set-up when they compare it exactly.
 */
#include "engine/graphics/text_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/key_codes.h"
#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

constexpr int32_t window = 6;
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// One log of formatted entries, so a single comparison checks which callbacks ran, their arguments
// and their order.
std::vector<std::string> calls;
int32_t cb_create(intptr_t, const char*, int32_t, int32_t, intptr_t*, const char*) { return window; }
void cb_close(int32_t, int32_t code) { calls.push_back("close " + std::to_string(code)); }
void cb_canresize(int32_t, int32_t flag) { calls.push_back("canresize " + std::to_string(flag)); }
void cb_minsize(int32_t, int32_t w, int32_t h) {
    calls.push_back("minsize " + std::to_string(w) + " " + std::to_string(h));
}

// Owns the string whose address goes to the viewer. Tests declare it before the viewer, so it is
// destroyed after it.
struct text_holder {
    KvString s;
    explicit text_holder(const char* t) { s.Append(t); }
};

// A 300 x 200 viewer: table 300 x 170, Close at 210..280 and Copy at 10..80
// (stored top 177, 16 high).
struct Viewer : ::testing::Test {
    zm_test::test_host host{320, 240};
    gdi::device_context& dc = host.dc(window);
    Viewer() {
        calls.clear();
        setCreateDialogWindowfunc(cb_create);
        setCloseDialogWindowfunc(cb_close);
        setSetCanResizeDialogWindowfunc(cb_canresize);
        setSetMinSizeDialogWindowfunc(cb_minsize);
    }
    void click(int32_t x, int32_t y) {
        const auto t = static_cast<int32_t>(host.now_ms());
        host.script_mouse({{t, x, y, true}, {t + 50, x, y, false}});
    }
    // Counts pixels of exactly one value in a box whose right and bottom edges are excluded, so
    // adjoining table rows can be checked without overlap.
    int32_t count(uint32_t pixel, int32_t l, int32_t t, int32_t r, int32_t b) const {
        int32_t n = 0;
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) n += dc.pixel(x, y) == pixel;
        return n;
    }
};

// A CR directly before an LF is not a lone return, so CR LF counts as one linefeed. In each case
// lines is linefeeds + lonereturns + 1, and starts holds the offset of each line's first
// character.
struct split_case {
    const char* text;
    int32_t linefeeds, lonereturns, lines;
    std::vector<int32_t> starts;
};

TEST_F(Viewer, SplitLines) {
    // In the last case the breaks sit at offsets 1, 2 and 4, so lines start at 0, 2, 3 and 5. The
    // final start equals the text length, which makes the last line empty.
    const split_case cases[] = {
        {"abc", 0, 0, 1, {0}},
        {"", 0, 0, 1, {0}},
        {"a\nb\n", 2, 0, 3, {0, 2, 4}},
        {"a\r\nb", 1, 0, 2, {0, 3}},
        {"a\rb\rc", 0, 2, 3, {0, 2, 4}},
        {"a\r", 0, 1, 2, {0, 2}},
        {"a\r\rb\n", 1, 2, 4, {0, 2, 3, 5}},
    };
    for (const auto& c : cases) {
        text_holder t(c.text);
        KvStringViewer v("View", 300, 200, &t.s);
        EXPECT_EQ(v.linefeeds, c.linefeeds) << c.text;
        EXPECT_EQ(v.lonereturns, c.lonereturns) << c.text;
        EXPECT_EQ(v.lines, c.lines) << c.text;
        EXPECT_EQ(v.linestarts, c.starts) << c.text;
        EXPECT_EQ(v.table->rowcount, c.lines) << c.text;
    }
}

TEST_F(Viewer, ConstructionSetsSizesAndHidesCopy) {
    text_holder t("one\ntwo");
    KvStringViewer v("View", 300, 200, &t.s);
    EXPECT_EQ(calls, (std::vector<std::string>{"canresize 1", "minsize 100 100"}));
    EXPECT_FALSE(v.copy->visible);
    EXPECT_FALSE(v.copyshown);
    EXPECT_EQ(v.table->selectionmode, 0);
    EXPECT_STREQ(v.table->columntitles[0].data(), "#");
    EXPECT_STREQ(v.table->columntitles[1].data(), "Content");

    // No string at all gives no rows and a failing LineRange, unlike an empty string, which still
    // counts as one line.
    KvStringViewer none("View", 300, 200, nullptr);
    EXPECT_EQ(none.table->rowcount, 0);
    int32_t s = 0, n = 0;
    EXPECT_FALSE(none.LineRange(0, &s, &n));
}

struct range_case {
    const char* text;
    int32_t row;
    std::string line;
};

TEST_F(Viewer, LineEndsFollowTheMoreFrequentBreak) {
    // The counts gathered while splitting decide which break ends a line. "a\rb\rc\n" has two lone
    // CRs against one LF, so row 2 starts at 4 with length 1, and row 3 starts at 6, the end of
    // the text.
    const range_case cases[] = {
        {"ab\r\ncd", 0, "ab\r"},  // CR LF: split at the LF, the CR stays
        {"ab\r\ncd", 1, "cd"},
        {"a\rb\rc\n", 0, "a"},  // more lone CRs than LFs: CR first
        {"a\rb\rc\n", 2, "c"},
        {"a\rb\rc\n", 3, ""},
        {"x\ny\n", 2, ""},  // a final break gives an empty last row
        {"solo", 0, "solo"},
    };
    for (const auto& c : cases) {
        text_holder t(c.text);
        KvStringViewer v("View", 300, 200, &t.s);
        int32_t start = 0, length = 0;
        ASSERT_TRUE(v.LineRange(c.row, &start, &length)) << c.text;
        EXPECT_EQ(std::string(t.s.text() + start, static_cast<size_t>(length)), c.line) << c.text << " " << c.row;
    }
}

// Table rows are 14 high from y 16; cells: numbers 0..28, content 28..284.
TEST_F(Viewer, RowsAndColourMarkup) {
    // The number between the # marks is a decimal COLORREF: 255 is 0x0000FF, which is red. Three
    // linefeeds make four rows, the last one empty.
    text_holder t("#255#red words\nplain words\n#65280 no second mark\n");
    KvStringViewer v("View", 300, 200, &t.s);
    // Set before the drawing, so that the check for the highlight colour below covers a row that
    // really is selected.
    v.table->selectedrow = 1;
    v.FormCreate();
    EXPECT_EQ(host.dialog_repaints, std::vector<int32_t>{window});
    const uint32_t red = px(0x0000FF);
    EXPECT_GT(count(red, 30, 16, 284, 30), 10);
    EXPECT_EQ(count(0, 30, 16, 284, 30), 0);
    EXPECT_GT(count(0, 30, 30, 284, 44), 10);
    // The markup colour applies to its own row only; the next row is back to black.
    EXPECT_EQ(count(red, 30, 30, 284, 44), 0);
    // Here 255 is the width of the box, 284 - 29, and 14 the row height: every pixel of the
    // content cell must be white.
    EXPECT_EQ(count(px(0xFFFFFF), 29, 44, 284, 58), 255 * 14) << "markup without its second # draws nothing";
    EXPECT_EQ(count(px(0x68E8B7), 0, 16, 284, 72), 0) << "the selected row is not highlighted";
    EXPECT_EQ(dc.pixel(26, 29), px(0xB0B0B0)) << "number cell";
    EXPECT_GT(count(0, 0, 16, 28, 30), 4) << "the number";
    EXPECT_GT(count(0, 0, 58, 28, 72), 4) << "the empty fourth row has its number";
    EXPECT_EQ(count(0, 0, 72, 28, 86), 0) << "no fifth row";
}

TEST_F(Viewer, KeysCopyAndClose) {
    text_holder t("one\ntwo");
    KvStringViewer v("View", 300, 200, &t.s);
    // The constructor has already logged its resize and minimum size calls.
    calls.clear();
    v.KeyDown('c', kvevctrl | kvevshift, 0, 0);
    EXPECT_TRUE(host.clipboard.empty()) << "the modifier must be exactly Ctrl";
    v.KeyDown('C', kvevctrl, 0, 0);
    EXPECT_EQ(host.clipboard, "one\ntwo");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Clipboard filled"});
    // Emptied so that the second copy cannot pass on what the first one left behind.
    host.clipboard.clear();
    // Command works in place of Ctrl, and either case of the letter is accepted.
    v.KeyDown('c', kvevcommand, 0, 0);
    EXPECT_EQ(host.clipboard, "one\ntwo");
    EXPECT_TRUE(calls.empty());
    v.KeyDown(kvkeyenter, 0, 0, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"close 1"});
}

TEST_F(Viewer, ButtonsAndHints) {
    text_holder t("one\ntwo");
    KvStringViewer v("View", 300, 200, &t.s);
    v.FormCreate();
    calls.clear();
    EXPECT_STREQ(v.MouseHint(240, 185), "Close (Return)");
    EXPECT_EQ(v.MouseHint(40, 185), nullptr) << "Copy is hidden";
    // Pressing where the hidden button lies must do nothing, so hiding it disables the click as
    // well as the hint.
    click(40, 185);
    v.MouseDown(40, 185, 1, 0);
    EXPECT_TRUE(host.clipboard.empty());
    v.ShowCopyButton(true);
    EXPECT_STREQ(v.MouseHint(40, 185), "Copy Full Text");
    click(40, 185);
    v.MouseDown(40, 185, 1, 0);
    EXPECT_EQ(host.clipboard, "one\ntwo");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Clipboard filled"});
    EXPECT_TRUE(calls.empty());
    click(240, 185);
    v.MouseDown(240, 185, 1, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"close 1"});
}

TEST_F(Viewer, ResizeMovesButtonsAndTable) {
    text_holder t("one\ntwo");
    KvStringViewer v("View", 300, 200, &t.s);
    host.dialog_repaints.clear();
    v.Resize(250, 150, 0);
    // Close keeps its distance of 90 from the right edge: 300 - 90 = 210 before, 250 - 90 = 160
    // now. Copy stays at 10 from the left.
    EXPECT_EQ(v.close->x, 160);
    EXPECT_EQ(v.close->y, 129);
    EXPECT_EQ(v.copy->x, 10);
    EXPECT_EQ(v.copy->y, 129);
    EXPECT_EQ(v.table->width, 250);
    // The table leaves 30 pixels for the buttons: 200 - 30 = 170 before, 150 - 30 = 120 now.
    EXPECT_EQ(v.table->height, 120);
    EXPECT_EQ(host.dialog_repaints, std::vector<int32_t>{window});
}

TEST_F(Viewer, WheelScrollsTheTable) {
    std::string many;
    // 101 rows of 14 pixels are far taller than the 170 pixel table, so there is something to
    // scroll.
    for (int32_t i = 0; i < 100; ++i) many += "line\n";
    text_holder t(many.c_str());
    KvStringViewer v("View", 300, 200, &t.s);
    v.FormCreate();
    host.dialog_repaints.clear();
    // A negative step moves towards the end of the text, so the offset grows from 0.
    v.MouseWheel(100, 100, -1);
    EXPECT_GT(v.table->scrollbar->Offset(), 0);
    EXPECT_EQ(host.dialog_repaints, std::vector<int32_t>{window});
    v.MouseWheel(100, 190, -1);
    EXPECT_EQ(host.dialog_repaints.size(), 1u) << "below the table";
}

}  // namespace
