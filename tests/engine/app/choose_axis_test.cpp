/*
 * Drives the axis-choosing dialog with mouse, keyboard and resize calls and checks its selections,
 * Apply button, layout and drawn pixels. The fixture supplies a recording host and a clock that
 * moves only when a test changes it, so the test decides the time between two presses. Each press
 * is put into the host first and then handed to the dialog's MouseDown. The host merely records a
 * close, so a dialog stays usable afterwards and the list of codes grows: 1 for an accepted
 * choice, 0 for Cancel.
 */
#include "engine/app/choose_axis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/timerclock.h"
#include "engine/graphics/key_codes.h"
#include "tests/engine/app/engine_dialog_host.h"

namespace {

using zm_dialog_test::dialoghost;

int64_t clockms = 0;
int64_t testclock() { return clockms; }

// A 300 x 250 dialog over four items: list i at x i x 100 + 5, 90 wide,
// rows 14 pixels from y 46.
struct AxisDialog : ::testing::Test {
    dialoghost ui;
    AxisDialog() {
        timerclock::setclock(testclock);
        clockms = 100000;
        // This static member outlives a dialog, so a click from an earlier test could otherwise
        // pair up with the first click of this one.
        KvTable::lastclicktick = -1000;
    }
    ~AxisDialog() override { timerclock::setclock(nullptr); }
    static void name(ChooseAxis& d) {
        for (int32_t i = 0; i < 4; ++i) d.SetItemName(i, ("Exp " + std::to_string(i)).c_str());
    }
    // Presses the middle of a row: list 1, row 3 gives x 140 and y 46 + 42 + 7 = 95.
    void clickrow(ChooseAxis& d, int32_t list, int32_t row) {
        const int32_t x = list * 100 + 40, y = 46 + 14 * row + 7;
        clockms += 2000;  // never a double click unless a test says so
        ui.click(x, y);
        d.MouseDown(x, y, 1, 0);
    }
};

TEST_F(AxisDialog, ApplyFollowsTheDifferenceFromTheInitialChoices) {
    ChooseAxis d("Axes", 300, 250, 3, 4, 0, 1, 2);
    name(d);
    d.FormCreate();
    EXPECT_EQ(d.apply->style, kvbuttondisabled);
    d.KeyDown(13, 0, 0, 0);
    EXPECT_TRUE(ui.closes.empty()) << "Enter without a change does nothing";
    clickrow(d, 1, 3);
    EXPECT_EQ(d.tables[1]->GetSelectedRow(), 3);
    EXPECT_EQ(d.apply->style, kvbuttonnormal);
    // The return value is the reverse of the button's state: false while some list differs from
    // its initial item, true once none does.
    EXPECT_FALSE(d.UpdateApplyButton());
    clickrow(d, 1, 1);
    EXPECT_EQ(d.apply->style, kvbuttondisabled) << "back at the initial item";
    EXPECT_TRUE(d.UpdateApplyButton());
    clickrow(d, 2, 0);
    d.KeyDown(13, 0, 0, 0);
    EXPECT_EQ(ui.closes, std::vector<int32_t>{1});
    // Cancel (w - 130, h - 24).
    ui.click(195, 233);
    d.MouseDown(195, 233, 1, 0);
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{1, 0}));
}

TEST_F(AxisDialog, ADoubleClickClosesOnlyAOneListDialog) {
    ChooseAxis three("Axes", 300, 250, 3, 4, 0, 1, 2);
    name(three);
    three.FormCreate();
    clickrow(three, 0, 2);
    clockms += 100 - 2000;  // the second press 0.1 s after the first
    ui.click(40, 46 + 28 + 7);
    three.MouseDown(40, 46 + 28 + 7, 1, 0);
    EXPECT_TRUE(ui.closes.empty());

    ChooseAxis one("Attribute", 300, 250, 1, 4, 0, 0, 0);
    name(one);
    one.FormCreate();
    const int32_t x = 150, y = 46 + 28 + 7;
    // Moves well past the presses on the other dialog, so the next press counts as a first one.
    clockms += 5000;
    ui.click(x, y);
    one.MouseDown(x, y, 1, 0);
    EXPECT_EQ(one.tables[0]->GetSelectedRow(), 2);
    clockms += 100;
    ui.click(x, y);
    one.MouseDown(x, y, 1, 0);
    EXPECT_EQ(ui.closes, std::vector<int32_t>{1});
}

TEST_F(AxisDialog, ASingleListTakesTheArrowKeys) {
    ChooseAxis d("Attribute", 300, 250, 1, 4, 1, 0, 0);
    name(d);
    d.FormCreate();
    // The list starts at row 1, so Down selects row 2, a change, and Up returns to the initial
    // row.
    d.KeyDown(kvkeydown, 0, 0, 0);
    EXPECT_EQ(d.tables[0]->GetSelectedRow(), 2);
    EXPECT_EQ(d.apply->style, kvbuttonnormal);
    d.KeyDown(kvkeyup, 0, 0, 0);
    EXPECT_EQ(d.apply->style, kvbuttondisabled);
}

TEST_F(AxisDialog, ResizingLaysTheListsOutAgain) {
    ChooseAxis d("Axes", 300, 250, 2, 4, 0, 1, 0);
    EXPECT_EQ(d.canresize, 1);
    EXPECT_EQ(d.minwidth, 200);
    // Each list gets an equal share of the width, less a 5 pixel margin on both sides: 300 / 2 + 5
    // = 155, and after resizing 400 / 2 + 5 = 205 with a width of 200 - 10 = 190.
    EXPECT_EQ(d.tables[1]->left, 155);
    EXPECT_EQ(d.tables[1]->height, 180);
    d.Resize(400, 300, 0);
    EXPECT_EQ(d.tables[1]->left, 205);
    EXPECT_EQ(d.tables[1]->width, 190);
    EXPECT_EQ(d.tables[1]->height, 240);
    EXPECT_EQ(d.apply->x, 330);
    EXPECT_EQ(d.apply->y, 278);
}

TEST_F(AxisDialog, RendersSelectedRowsInTheirAxisColoursWithDots) {
    ChooseAxis d("Axes", 300, 250, 3, 4, 0, 1, 2);
    name(d);
    for (int32_t i = 0; i < 4; ++i) d.SetItemColor(i, 0x0000FF);
    d.SetPrompt("Pick the axes.");
    d.FormCreate();
    ui.savepng("choose_axis", 300, 250);
    // Colours hold red in the lowest byte, so the three selections are dark green, dark blue and
    // dark red.
    EXPECT_EQ(ui.pixel(50, 46 + 3), 0x007F00u) << "X list, row 0";
    EXPECT_EQ(ui.pixel(150, 46 + 14 + 3), 0x7F0000u) << "Y list, row 1";
    EXPECT_EQ(ui.pixel(280 - 5, 46 + 28 + 3), 0x00007Fu) << "Z list, row 2";
    EXPECT_EQ(ui.pixel(50, 46 + 14 + 3), 0xE0E0E0u) << "an odd row";
    EXPECT_EQ(ui.pixel(5 + 7, 46 + 14 + 7), 0x0000FFu) << "the item's dot";
}

TEST_F(AxisDialog, ThePreselectedItemStaysBold) {
    ChooseAxis d("Attribute", 300, 250, 1, 4, 1, 0, 0);
    name(d);
    d.FormCreate();
    clickrow(d, 0, 3);
    ui.host.font_styles.clear();
    d.tables[0]->DrawRows();
    // Four rows leave just two entries: the style goes to bold once and back to regular once.
    EXPECT_EQ(ui.host.font_styles, (std::vector<uint32_t>{1, 0})) << "only row 1 is written in bold";
}

}  // namespace
