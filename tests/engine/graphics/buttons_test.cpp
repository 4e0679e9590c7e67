/*
 * Drives push buttons, arrow buttons and check boxes on a 200 by 120 test host and checks their
 * geometry, hit areas, pixels and the number of host repaints. The fixture fixes text width at 6
 * pixels a character, so label offsets can be worked out by hand. Labels are measured in the first
 * Draw, so a test has to draw before it relies on an offset or a label's hit area. For a press,
 * the mouse script goes to the host first; Click then runs through it and returns whether the
 * press counted.
 */
#include "engine/graphics/buttons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

// All three bytes are equal, so this value can be compared with dc.pixel directly, without px.
constexpr uint32_t white = 0xFFFFFF;
// Expected colours are written as colorrefs and have to pass through here before they are compared
// with dc.pixel, which uses the other byte order.
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// Text widths of 6 pixels a character, whatever the font.
int32_t sixperchar(int32_t, const char* text) { return 6 * static_cast<int32_t>(std::strlen(text)); }

// Pixels sampled at every host repaint (what the user saw at that moment).
std::vector<uint32_t> seen;
// The fixture does not reset these two, so a test that installs samplingrepaint sets both before
// it calls Click.
int32_t samplex = 0, sampley = 0;
void samplingrepaint() { seen.push_back(zm_test::test_host::active()->dc(0).pixel(samplex, sampley)); }

// The host is declared before dc because dc is bound to one of the host's device contexts while
// the fixture is being constructed.
struct Buttons : ::testing::Test {
    zm_test::test_host host{200, 120};
    gdi::device_context& dc = host.dc(0);
    Buttons() {
        setgetstringwidthfunc(sixperchar);
        seen.clear();
    }
};

// Face fills of grbuttonface by style.
constexpr uint32_t facefill[4] = {0x63E7FF, 0xC4B6AA, 0xCBBFB7, 0xA4968A};

TEST_F(Buttons, LabelLosesLeadingBlanksAndIsCentredOnTheFirstDraw) {
    KvButton b(20, 19, 60, 20, kvbuttonnormal, "hint", "  Save");
    EXPECT_STREQ(b.label, "Save");
    // The constructor stores the top one pixel lower than it was given, so 19 becomes 20; the
    // limits in the tests below count from 20.
    EXPECT_EQ(b.y, 20);
    EXPECT_FALSE(b.measured);
    b.Draw();
    EXPECT_TRUE(b.measured);
    // "Save" is 4 * 6 = 24 wide once its blanks are gone, which gives 18 - 5 = 13.
    EXPECT_EQ(b.textoffset, (60 - 24) / 2 - 5);
    EXPECT_EQ(host.font_styles, std::vector<uint32_t>{0});
    // The face: fill of style 1 left of the caption.
    EXPECT_EQ(dc.pixel(24, 35), px(facefill[1]));
    b.Draw();
    EXPECT_EQ(host.font_styles.size(), 1u) << "measured once";
    // New bounds discard the measurement, and the next Draw centres again: (80 - 24) / 2 - 5 = 23.
    b.SetBounds(20, 19, 80, 20);
    EXPECT_FALSE(b.measured);
    b.Draw();
    EXPECT_EQ(b.textoffset, (80 - 24) / 2 - 5);
}

TEST_F(Buttons, TextOffsetOfWideLabels) {
    struct offset_case {
        int32_t width;
        const char* label;
        int32_t offset;
    };
    const offset_case cases[] = {
        {100, "Cancel", 27},    // (100 - 36) / 2 - 5
        {50, "abcdefg", -1},    // (50 - 42) / 2 - 5: a little to the left
        {40, "abcdefg", 0},     // (40 - 42) / 2 - 5 = -6, below -4
        {30, "abcdef", 0},      // -8
        {0, "a", 0},            // no width
    };
    for (const auto& c : cases) {
        KvButton b(0, 0, c.width, 20, kvbuttonnormal, "", c.label);
        b.Draw();
        EXPECT_EQ(b.textoffset, c.offset) << c.width << " " << c.label;
    }
    // With a null label there is nothing to measure, so the button counts as measured before any
    // Draw.
    KvButton nolabel(0, 0, 60, 20, kvbuttonnormal, "", nullptr);
    EXPECT_FALSE(nolabel.haslabel);
    EXPECT_TRUE(nolabel.measured);
}

TEST_F(Buttons, HiddenButtonIsNotDrawn) {
    KvButton b(20, 19, 60, 20, kvbuttonnormal, "", "OK");
    b.visible = 0;
    b.Draw();
    // ASSERT stops at the first stray pixel, where EXPECT could report up to 24000 failures.
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(dc.pixel(x, y), white);
}

// One scripted press, with the result expected from Click and the number of host repaints it may
// cause. A script step holds the time in milliseconds, x, y and whether the mouse button is down.
struct press_case {
    const char* what;
    uint8_t style;
    bool visible;
    std::vector<zm_test::mouse_step> script;
    bool clicked;
    size_t repaints;
};

// The press costs one repaint and each crossing of the border one more, while the release adds
// none: out and back gives 1 + 1 + 1 = 3. The lowest row inside is 38, since 38 + 1 is still below
// 20 + 20 = 40.
TEST_F(Buttons, PressLoop) {
    const std::vector<press_case> cases = {
        {"style 1 released inside", kvbuttonnormal, true, {{0, 50, 30, true}, {100, 50, 30, false}}, true, 1},
        {"style 0 released inside", kvbuttonemphasised, true, {{0, 50, 30, true}, {100, 50, 30, false}}, true, 1},
        {"disabled", kvbuttondisabled, true, {{0, 50, 30, true}, {100, 50, 30, false}}, false, 0},
        {"hidden", kvbuttonnormal, false, {{0, 50, 30, true}, {100, 50, 30, false}}, false, 0},
        {"dragged out", kvbuttonnormal, true,
         {{0, 50, 30, true}, {50, 150, 30, true}, {100, 150, 30, false}}, false, 2},
        {"dragged out and back", kvbuttonnormal, true,
         {{0, 50, 30, true}, {50, 150, 30, true}, {80, 50, 30, true}, {100, 50, 30, false}}, true, 3},
        {"released on the lowest row inside", kvbuttonnormal, true,
         {{0, 50, 30, true}, {50, 50, 38, true}, {100, 50, 38, false}}, true, 1},
        {"released on the row below", kvbuttonnormal, true,
         {{0, 50, 30, true}, {50, 50, 39, true}, {100, 50, 39, false}}, false, 2},
    };
    for (const auto& c : cases) {
        // One host serves all cases, so the repaints recorded for the previous case have to go
        // first.
        host.repaints.clear();
        // The script clock runs on from case to case.
        auto script = c.script;
        // If the clock stands at 100 after a case, the next press and release move to 100 and 200.
        // Unshifted, both would already be due before Click starts.
        for (auto& step : script) step.at_ms += static_cast<int32_t>(host.now_ms());
        host.script_mouse(script);
        KvButton b(20, 19, 60, 20, c.style, "", "OK");
        b.visible = c.visible ? 1 : 0;
        EXPECT_EQ(b.Click(50, 30), c.clicked) << c.what;
        EXPECT_EQ(host.repaints.size(), c.repaints) << c.what;
    }
}

TEST_F(Buttons, PressOutsideTheButtonIsNoClick) {
    host.script_mouse({{0, 10, 30, true}, {100, 10, 30, false}});
    KvButton b(20, 19, 60, 20, kvbuttonnormal, "", "OK");
    EXPECT_FALSE(b.Click(20, 30)) << "the left edge itself is outside";
    // HintAt accepts this same point for the same bounds, so the press and the hint do not share
    // one upper limit.
    EXPECT_FALSE(b.Click(50, 20)) << "the stored top is outside";
    // A press that starts outside is turned down before anything is redrawn.
    EXPECT_TRUE(host.repaints.empty());
}

TEST_F(Buttons, PressedFaceWhileInsideOwnStyleOutside) {
    setrepaintfunc(samplingrepaint);
    // The point (24, 35) lies left of the caption, so the sample shows the face colour and no
    // text.
    samplex = 24;
    sampley = 35;
    host.script_mouse({{0, 50, 30, true}, {50, 150, 30, true}, {80, 50, 30, true}, {100, 50, 30, false}});
    KvButton b(20, 19, 60, 20, kvbuttonemphasised, "", "OK");
    EXPECT_TRUE(b.Click(50, 30));
    // One sample for the press, one for leaving and one for coming back: pressed face, the
    // button's own style 0, pressed face again.
    EXPECT_EQ(seen, (std::vector<uint32_t>{px(facefill[3]), px(facefill[0]), px(facefill[3])}));
}

TEST_F(Buttons, HintNeedsTheButtonVisibleAndThePointInside) {
    KvButton b(20, 19, 60, 20, kvbuttonnormal, "Press me", "OK");
    EXPECT_STREQ(b.HintAt(50, 30), "Press me");
    EXPECT_STREQ(b.HintAt(50, 20), "Press me") << "y + 1 = 21 lies below the top 20";
    // Here y + 1 = 20 equals the stored top, and the limit itself does not count as inside.
    EXPECT_EQ(b.HintAt(50, 19), nullptr);
    EXPECT_EQ(b.HintAt(20, 30), nullptr);
    b.visible = 0;
    EXPECT_EQ(b.HintAt(50, 30), nullptr);
}

TEST_F(Buttons, HintAndLabelAreTakenLiterally) {
    // The percent signs would be altered or read missing arguments if either text were used as a
    // format string.
    KvButton b(0, 0, 60, 20, kvbuttonnormal, "100% %s", "50%");
    EXPECT_STREQ(b.hint, "100% %s");
    EXPECT_STREQ(b.label, "50%");
    const std::string longhint(600, 'h');
    // The temporary label string is gone after this statement, so the checks below also need the
    // button to hold its own copy. The texts of 600 and 200 characters are cut to 511 and 127.
    KvButton l(0, 0, 60, 20, kvbuttonnormal, longhint.c_str(), std::string(200, 'l').c_str());
    EXPECT_EQ(std::strlen(l.hint), 511u);
    EXPECT_EQ(std::strlen(l.label), 127u);
}

// ---- arrow buttons --------------------------------------------------------------

// A button at (20, 19) 60 x 20: arrow line y = 20 + 10 - 2 = 28 around
// c = 50; pointing left the apex is at 44 and the base at 53.
TEST_F(Buttons, ArrowColourByStyle) {
    KvButtonArrow normal(20, 19, 60, 20, kvbuttonnormal, "", KvButtonArrow::pointleft, 0x0000FF);
    EXPECT_STREQ(normal.label, "");
    normal.Draw();
    EXPECT_EQ(dc.pixel(48, 28), px(0x0000FF));
    EXPECT_EQ(dc.pixel(44, 28), px(0x0000FF)) << "apex";
    EXPECT_NE(dc.pixel(53, 28), px(0x0000FF)) << "the base pixels stay undrawn";

    // Drawn over the first button. Column 53 stayed free of the left arrow, so grey there shows
    // the new direction, and the blue passed in gives way to the disabled colour.
    KvButtonArrow off(20, 19, 60, 20, kvbuttondisabled, "", KvButtonArrow::pointright, 0x0000FF);
    off.Draw();
    EXPECT_EQ(dc.pixel(53, 28), px(0xB0B0B0)) << "right: apex at c + 5 = 55, base at 46";
    EXPECT_EQ(dc.pixel(55, 28), px(0xB0B0B0));
}

TEST_F(Buttons, ArrowColoursDuringThePress) {
    setrepaintfunc(samplingrepaint);
    samplex = 48;
    sampley = 28;
    host.script_mouse({{0, 50, 30, true}, {50, 150, 30, true}, {80, 50, 30, true}, {100, 50, 30, false}});
    KvButtonArrow a(20, 19, 60, 20, kvbuttonnormal, "", KvButtonArrow::pointleft, 0x0000FF);
    EXPECT_TRUE(a.Click(50, 30));
    // The two pressed states differ: the first repaint shows 0x707070, the one after coming back
    // 0x404040, with the button's own colour in between.
    EXPECT_EQ(seen, (std::vector<uint32_t>{px(0x707070), px(0x0000FF), px(0x404040)}));
}

// ---- check boxes ------------------------------------------------------------------

// A 16 x 16 box at (10, 9): stored top 10, box rectangle 11..25 x 11..25.
TEST_F(Buttons, CheckBoxAreaGrowsWithTheMeasuredLabel) {
    KvCheckBox c(10, 9, 16, 16, false, "tip", "Show");
    // Until a Draw has measured the label, the area ends at 10 + 16 = 26, so x = 40 misses.
    EXPECT_FALSE(c.Click(40, 15)) << "label not measured yet";
    EXPECT_TRUE(c.Click(20, 15));
    EXPECT_TRUE(c.checked);
    c.Draw();
    EXPECT_EQ(c.labelwidth, 24);
    // The measured label moves the right limit to 10 + 16 + 24 = 50, which is itself outside. Each
    // accepted click toggles the box, so this one clears it.
    EXPECT_TRUE(c.Click(40, 15));
    EXPECT_FALSE(c.checked);
    EXPECT_FALSE(c.Click(50, 15)) << "x + width + label width is outside";
    EXPECT_FALSE(c.Click(20, 9)) << "y + 1 = 10 is the top itself";
    EXPECT_TRUE(c.Click(20, 10));
    // The lower limit works the same way: y + 1 = 26 equals 10 + 16 and is outside.
    EXPECT_FALSE(c.Click(20, 25));
    EXPECT_STREQ(c.HintAt(45, 15), "tip");
    EXPECT_EQ(c.HintAt(55, 15), nullptr);
}

// A hidden box draws nothing, takes no click and gives no hint. A disabled one is drawn in grey
// and keeps its state when clicked, but still shows its hint.
TEST_F(Buttons, HiddenAndDisabledCheckBoxes) {
    KvCheckBox hidden(10, 9, 16, 16, false, "tip", "Show");
    hidden.visible = 0;
    hidden.Draw();
    EXPECT_EQ(dc.pixel(11, 15), white);
    EXPECT_FALSE(hidden.Click(20, 15));
    EXPECT_FALSE(hidden.checked);
    EXPECT_EQ(hidden.HintAt(20, 15), nullptr);

    KvCheckBox off(10, 9, 16, 16, true, "tip", nullptr);
    off.enabled = 0;
    off.Draw();
    EXPECT_EQ(dc.pixel(11, 15), px(0xA19589)) << "grey outline";
    EXPECT_EQ(dc.pixel(13, 20), px(0xCBBFB7)) << "grey fill";
    EXPECT_FALSE(off.Click(20, 15));
    EXPECT_TRUE(off.checked);
    EXPECT_STREQ(off.HintAt(20, 15), "tip");
}

TEST_F(Buttons, SquareBoxPixels) {
    KvCheckBox c(10, 9, 16, 16, false, "", nullptr);
    c.Draw();
    EXPECT_EQ(dc.pixel(11, 18), 0u) << "black outline";
    EXPECT_EQ(dc.pixel(25, 18), 0u);
    EXPECT_EQ(dc.pixel(26, 18), white);
    EXPECT_EQ(dc.pixel(12, 18), px(0xD6CEAD)) << "inner frame";
    EXPECT_EQ(dc.pixel(18, 18), white);
    c.checked = 1;
    c.Draw();
    EXPECT_EQ(dc.pixel(18, 18), px(0x555555)) << "centre diagonal";
    EXPECT_EQ(dc.pixel(18, 19), 0u) << "its black companion one pixel lower";
    // Two pixels above the diagonal the box is still white, so the mark is a thin line and not a
    // filled area.
    EXPECT_EQ(dc.pixel(18, 16), white);
}

TEST_F(Buttons, RoundBoxPixels) {
    KvCheckBox c(10, 9, 16, 16, false, "", nullptr);
    c.round = 1;
    c.Draw();
    EXPECT_EQ(dc.pixel(18, 18), white) << "centre (x + 8, top + 8)";
    // The centre is at x = 10 + 8 = 18, so radius 7 reaches column 11.
    EXPECT_EQ(dc.pixel(11, 18), 0u) << "outline at radius 7";
    c.checked = 1;
    c.Draw();
    EXPECT_EQ(dc.pixel(18, 18), 0u) << "the dot";
    EXPECT_EQ(dc.pixel(18, 14), white) << "radius 2 only";
}

TEST_F(Buttons, CheckBoxLabelIsBoldAndGreyWhenDisabled) {
    KvCheckBox c(10, 9, 16, 16, false, "", "Show");
    c.enabled = 0;
    c.Draw();
    int32_t grey = 0, black = 0;
    for (int32_t y = 10; y < 30; ++y) {
        // The scan starts at 30, clear of the box that ends at 25, so its outline cannot add to
        // either count.
        for (int32_t x = 30; x < 100; ++x) {
            grey += dc.pixel(x, y) == px(0x707070);
            black += dc.pixel(x, y) == 0;
        }
    }
    EXPECT_GT(grey, 10);
    EXPECT_EQ(black, 0);
}

}  // namespace
