/*
 * Tests a tab strip with a page below it: where the tabs and overflow arrows land, how clicks and
 * keys change the current tab or pass on to the page, and what gets painted. A recording subclass
 * turns page callbacks into strings and returns a distinct number from its mouse, key and wheel
 * handlers, which shows whether the control passes a result on or substitutes its own. Text is
 * measured by a fixed-width function, so name positions can be worked out by hand. Drawing depends
 * on a pending flag, so tests that write fields directly set that flag before drawing again.
 */
#include "engine/graphics/tab_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/key_codes.h"
#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// Ignores the font argument and makes each character 6 wide: "Tab 0" measures 5 x 6 = 30, the
// width used for the name offset in the pixel test.
int32_t sixperchar(int32_t, const char* text) { return 6 * static_cast<int32_t>(std::strlen(text)); }

// Records what the base class hands to the page.
struct RecordingTabs : KvTabControl {
    using KvTabControl::KvTabControl;
    std::vector<std::string> calls;
    int32_t pages = 0;

    void DrawPage(int32_t tab, int32_t x_, int32_t y_, int32_t w, int32_t h, bool) override {
        ++pages;
        calls.push_back("draw " + std::to_string(tab) + " " + std::to_string(x_) + " " + std::to_string(y_) + " " +
                        std::to_string(w) + " " + std::to_string(h));
    }
    int32_t PageMouseDownInRect(int32_t tab, int32_t x_, int32_t y_, int32_t w, int32_t h, int32_t mx,
                                int32_t my) override {
        calls.push_back("down " + std::to_string(tab) + " " + std::to_string(x_) + " " + std::to_string(y_) + " " +
                        std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(mx) + " " +
                        std::to_string(my));
        // MouseDown answers 1 for a press on the page, so this 9 is not passed on. The 6 and 7 of
        // the next two handlers do come back to the caller.
        return 9;
    }
    int32_t PageMouseDown(int32_t tab, int32_t mx, int32_t my) override {
        calls.push_back("plain down " + std::to_string(tab) + " " + std::to_string(mx) + " " + std::to_string(my));
        return 6;
    }
    int32_t PageKeyDown(int32_t tab, uint8_t key, uint8_t mods, int32_t, int32_t) override {
        calls.push_back("key " + std::to_string(tab) + " " + std::to_string(key) + " " + std::to_string(mods));
        return 7;
    }
    const char* PageMouseHint(int32_t, int32_t, int32_t) override { return "page"; }
    int32_t PageMouseWheel(int32_t, int32_t, int32_t, int32_t) override { return 5; }
};

struct Tabs : ::testing::Test {
    // Window 3 is the one read below, because the controls in these tests take 3 as their first
    // argument.
    zm_test::test_host host{700, 200};
    gdi::device_context& dc = host.dc(3);
    Tabs() { setgetstringwidthfunc(sixperchar); }
};

struct layout_case {
    int32_t width, count, current;
    // Positions count from the control's left edge, not the window's: with the control at x 10, a
    // left of 50 is window x 60.
    std::vector<int32_t> lefts;  // -1 hidden
    int32_t leftarrow, rightarrow;
};

// Tabs are 100 apart. Five in 600 are centred at (600 - 500) / 2 = 50. When they do not fit, tab 0
// stays at 20 and the others follow from 140, leaving a 20 pixel gap for the left arrow. In the
// case of eight tabs with current 6, tabs 5, 6 and 7 take 140, 240 and 340, and no right arrow is
// needed because the last tab is visible.
TEST_F(Tabs, StripLayout) {
    const layout_case cases[] = {
        {600, 5, 0, {50, 150, 250, 350, 450}, -1, -1},
        {500, 5, 0, {20, 140, 240, 340, -1}, -1, 440},
        {500, 5, 2, {20, 140, 240, 340, -1}, -1, 440},
        {500, 5, 3, {20, -1, 140, 240, 340}, 140, -1},
        {500, 5, 4, {20, -1, 140, 240, 340}, 140, -1},
        {500, 8, 6, {20, -1, -1, -1, -1, 140, 240, 340}, 140, -1},
        {300, 6, 5, {20, -1, -1, -1, -1, 140}, 140, -1},
        // Room for two tabs: the current one follows the first directly.
        {300, 6, 3, {20, -1, -1, 140, -1, -1}, 140, 240},
        {300, 6, 1, {20, 140, -1, -1, -1, -1}, -1, 240},
    };
    for (const auto& c : cases) {
        KvTabControl t(3, c.count, 10, 30, c.width, 150);
        t.current = static_cast<uint8_t>(c.current);
        const auto l = t.Layout();
        for (int32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(l.left[static_cast<size_t>(i)], c.lefts[static_cast<size_t>(i)])
                << c.width << "/" << c.count << "/" << c.current << " tab " << i;
        }
        EXPECT_EQ(l.leftarrow, c.leftarrow) << c.width << "/" << c.count << "/" << c.current;
        EXPECT_EQ(l.rightarrow, c.rightarrow) << c.width << "/" << c.count << "/" << c.current;
    }
}

TEST_F(Tabs, TabCountIsCutAt127AndNamesStartAsTabN) {
    KvTabControl t(3, 300, 0, 0, 600, 100);
    EXPECT_EQ(t.tabcount, 127);
    EXPECT_STREQ(t.TabName(0), "Tab 0");
    EXPECT_STREQ(t.TabName(126), "Tab 126");
    EXPECT_EQ(t.TabName(127), nullptr);
    t.SetTabName(2, "   Genes");
    EXPECT_STREQ(t.TabName(2), "Genes");
    // Index 127 is one past the last tab, so the call must have no effect.
    t.SetTabName(127, "ignored");
    t.SetTabName(1, std::string(400, 'n').c_str());
    EXPECT_EQ(std::strlen(t.TabName(1)), 254u);
}

TEST_F(Tabs, TabAtHitsStrictlyInsideVisibleTabs) {
    KvTabControl t(3, 5, 10, 30, 600, 150);
    EXPECT_EQ(t.TabAt(61, 40), 0);
    EXPECT_EQ(t.TabAt(60, 40), -1);
    EXPECT_EQ(t.TabAt(160, 40), -1) << "the border between two tabs";
    EXPECT_EQ(t.TabAt(161, 40), 1);
    // The strip begins at y 30 and the page at 54, so y 60 is already on the page.
    EXPECT_EQ(t.TabAt(100, 60), -1) << "below the strip";
    t.width = 500;
    t.current = 4;
    // At this width tab 2 starts at 10 + 140 = 150, and the point 160 lies 10 pixels inside it.
    EXPECT_EQ(t.TabAt(10 + 150, 40), 2) << "tab 1 is hidden";
}

TEST_F(Tabs, MouseDownOnTheStripAndThePage) {
    RecordingTabs t(3, 5, 10, 30, 600, 150);
    // Starts on another tab so that the click on tab 0 is a real change.
    t.current = 2;
    EXPECT_EQ(t.MouseDown(100, 40), 2);
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(t.pages, 1);
    EXPECT_EQ(host.repaints, std::vector<int32_t>{3}) << "drawn in its own window and repainted";
    EXPECT_EQ(t.MouseDown(160, 40), 1) << "between tabs";
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(t.pages, 1);
    t.calls.clear();
    EXPECT_EQ(t.MouseDown(100, 90), 1);
    // The page gets the control's rectangle less the 24 pixel strip: y 30 + 24 = 54 and height 150
    // - 24 = 126. The mouse point stays in window coordinates.
    EXPECT_EQ(t.calls, std::vector<std::string>{"down 0 10 54 600 126 100 90"});
}

TEST_F(Tabs, CtrlTabCycles) {
    struct cycle_case {
        int32_t current;
        uint8_t mods;
        int32_t next;
    };
    // Stepping wraps at both ends: from 4 forward to 0, and with shift from 0 back to 4. Command
    // acts like ctrl.
    const cycle_case cases[] = {
        {0, kvevctrl, 1},
        {4, kvevctrl, 0},
        {2, kvevcommand, 3},
        {0, kvevctrl | kvevshift, 4},
        {3, kvevcommand | kvevshift, 2},
    };
    for (const auto& c : cases) {
        RecordingTabs t(3, 5, 10, 30, 600, 150);
        t.current = static_cast<uint8_t>(c.current);
        EXPECT_EQ(t.KeyDown(kvkeytab, c.mods, 0, 0), 1);
        EXPECT_EQ(t.current, c.next) << c.current << " " << int(c.mods);
        EXPECT_EQ(t.pages, 1);
    }
    RecordingTabs t(3, 5, 10, 30, 600, 150);
    EXPECT_EQ(t.KeyDown(kvkeytab, 0, 0, 0), 7) << "a plain Tab goes to the page";
    EXPECT_EQ(t.KeyDown('a', kvevctrl, 0, 0), 7);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"key 0 9 0", "key 0 97 8"}));

    KvTabControl none(3, 0, 10, 30, 600, 150);
    EXPECT_EQ(none.KeyDown(kvkeytab, kvevctrl, 0, 0), 0) << "no tabs: nothing to cycle";
}

TEST_F(Tabs, RenameBySecondClickAtTheSamePoint) {
    RecordingTabs t(3, 5, 10, 30, 600, 150);
    t.renameallowed = 1;
    // Answers are used up in order, one for each prompt. The second, empty one serves the third
    // click, which also shows that the remembered point survives a rename.
    host.answers = {"  Fresh", ""};
    EXPECT_EQ(t.MouseDownWithRename(100, 40), 0);
    EXPECT_TRUE(host.prompts.empty());
    EXPECT_EQ(t.MouseDownWithRename(100, 40), 0);
    EXPECT_EQ(host.prompts, std::vector<std::string>{"New tab name:"});
    EXPECT_STREQ(t.TabName(0), "Fresh");
    EXPECT_EQ(t.MouseDownWithRename(100, 40), 0);
    EXPECT_STREQ(t.TabName(0), "Fresh") << "an empty answer keeps the name";
    EXPECT_EQ(t.MouseDownWithRename(101, 40), 0);
    EXPECT_EQ(host.prompts.size(), 2u) << "one pixel away is no rename";

    EXPECT_EQ(t.MouseDownWithRename(100, 100), 6) << "off the strip: the page";
    // A press on the page resets the remembered point, so the next click on the tab counts as a
    // first click again. The prompt count stays at 2 from here on, as the later controls share
    // this host.
    EXPECT_EQ(t.lastclickx, -1);
    EXPECT_EQ(t.MouseDownWithRename(100, 40), 0);
    EXPECT_EQ(host.prompts.size(), 2u) << "the page press forgot the last click";

    RecordingTabs locked(3, 5, 10, 30, 600, 150);
    locked.MouseDownWithRename(100, 40);
    locked.MouseDownWithRename(100, 40);
    EXPECT_EQ(host.prompts.size(), 2u) << "renaming not allowed";

    RecordingTabs other(3, 5, 10, 30, 600, 150);
    other.renameallowed = 1;
    other.MouseDownWithRename(200, 40);
    EXPECT_EQ(other.current, 1);
    EXPECT_EQ(host.prompts.size(), 2u) << "the first click on another tab selects it";
}

TEST_F(Tabs, DrawOnlyWhenPending) {
    RecordingTabs t(3, 5, 10, 30, 600, 150);
    t.Draw(false);
    EXPECT_EQ(t.pages, 1);
    EXPECT_EQ(host.current_window(), 3);
    // An unusual colour makes any painting visible: the second draw must leave it untouched, since
    // nothing is pending until Resize.
    dc.clear(0x123456);
    t.Draw(false);
    EXPECT_EQ(t.pages, 1);
    EXPECT_EQ(dc.pixel(15, 40), px(0x123456));
    EXPECT_EQ(host.repaints.size(), 1u);
    t.Resize(500, 150);
    t.Draw(false);
    EXPECT_EQ(t.pages, 2);
    EXPECT_EQ(t.calls.back(), "draw 0 10 54 500 126");
}

TEST_F(Tabs, StripPixels) {
    KvTabControl t(3, 5, 10, 30, 600, 150);
    t.current = 0;
    t.Draw(false);
    // Each row darkens by 5 in all three channels, from 0xFF at y 40 to 0xFF - 45 = 0xD2 at y 49.
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(dc.pixel(15, 40 + static_cast<int32_t>(i)), px(0xFFFFFF - i * 0x050505)) << i;
    EXPECT_EQ(dc.pixel(15, 35), px(0xFFFFFF));
    EXPECT_EQ(dc.pixel(15, 50), 0u);
    EXPECT_EQ(dc.pixel(15, 51), px(0xD9D0C7));
    EXPECT_EQ(dc.pixel(15, 52), px(0xD9D0C7));
    EXPECT_EQ(dc.pixel(15, 53), 0u);
    // Tab 0 at 60 (current), tab 1 at 160.
    EXPECT_EQ(dc.pixel(67, 48), px(0xD9D0C7));
    EXPECT_EQ(dc.pixel(110, 50), px(0xD9D0C7)) << "the current tab opens onto the page";
    EXPECT_EQ(dc.pixel(167, 48), px(0xBAAB9C));
    EXPECT_EQ(dc.pixel(210, 50), 0u) << "another tab is closed at the bottom";
    EXPECT_EQ(dc.pixel(100, 32), 0u) << "top line";
    EXPECT_EQ(t.nameoffsets[0], (100 - 30 - 20) / 2);
}

TEST_F(Tabs, OverflowArrowsArePureBlue) {
    KvTabControl t(3, 5, 10, 30, 500, 150);
    t.current = 0;
    t.Draw(false);
    EXPECT_EQ(dc.pixel(10 + 440 + 10, 40), px(0xFF0000)) << "right arrow from 446 to its apex at 455";
    EXPECT_NE(dc.pixel(10 + 140 - 9, 40), px(0xFF0000));
    t.current = 4;
    // Writing current directly does not request a redraw, so the flag is set by hand.
    t.redrawpending = 1;
    t.Draw(false);
    EXPECT_EQ(dc.pixel(10 + 140 - 9, 40), px(0xFF0000)) << "left arrow in the gap before tab 2";
}

TEST_F(Tabs, ClippedNamesStayInsideTheirTab) {
    KvTabControl t(3, 2, 10, 30, 600, 150);
    t.SetTabName(0, std::string(30, 'W').c_str());
    t.clipnames = 1;
    t.Draw(false);
    // Tab 0 at 210: the name is clipped at 210 + 90.
    for (int32_t y = 35; y < 47; ++y)
        for (int32_t x = 300; x < 305; ++x) EXPECT_NE(dc.pixel(x, y), 0u) << x << "," << y;
    gdi::rect clip;
    EXPECT_FALSE(dc.get_clip(&clip)) << "the host clip is restored";
    // The same columns must turn black without clipping. This proves that the name, 30 x 6 = 180
    // wide in a 100 pixel tab, really reaches them, so the first half does not pass merely because
    // nothing was there.
    t.clipnames = 0;
    t.redrawpending = 1;
    t.Draw(false);
    bool black = false;
    for (int32_t y = 35; y < 47; ++y)
        for (int32_t x = 300; x < 305; ++x) black = black || dc.pixel(x, y) == 0;
    EXPECT_TRUE(black) << "unclipped the name runs on";
}

TEST_F(Tabs, HintsAndWheel) {
    RecordingTabs t(3, 5, 10, 30, 600, 150);
    t.SetTabName(1, "Genes");
    EXPECT_STREQ(t.MouseHint(200, 40), "Genes");
    EXPECT_EQ(t.MouseHint(160, 40), nullptr);
    EXPECT_STREQ(t.MouseHint(200, 100), "page");
    EXPECT_EQ(t.MouseHint(5, 100), nullptr);
    // The control covers y 30 to 179, since 30 + 150 = 180 is exclusive.
    EXPECT_EQ(t.MouseHint(200, 180), nullptr) << "bottom edge is outside";
    EXPECT_EQ(t.MouseWheel(200, 100, 1), 5);
    EXPECT_EQ(t.MouseWheel(200, 30, 1), 0);
}

}  // namespace
