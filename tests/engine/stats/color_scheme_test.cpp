/*
 * Tests ColorScheme, which keeps up to six colourings of the genes, and the strip at the right of
 * the result window where one is chosen. AddScheme stores one group number per gene and makes the
 * new scheme current; the tests then follow that selection through the group table, texts, hit
 * areas, clicks and painted pixels. The host object supplies clipboard contents and prompt answers
 * and records what the code asked or wrote. Window layout, 2D mode and the modified flag are
 * globals shared by the tests, so the fixture resets them. Coordinates assume a window 600 wide,
 * with the open strip from x 390.
 */
#include "engine/stats/color_scheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/grenv.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/korvexa.h"
#include "platform/gdi/device_context.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/result_window_parts.h"
#include "tests/support/scheme_testkit.h"

namespace {

using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

// The globals are reset on the way in and on the way out, so no test depends on the order in which
// they run. Members are built in declaration order and destroyed in reverse, so host and data
// outlive cs.
struct ColorSchemes : ::testing::Test {
    ColorSchemes() : data({"A", "B", "C", "D", "E"}), cs(nullptr, nullptr) {
        // Matches the five genes of data and the length of every group array passed to AddScheme
        // below.
        cs.objcount = 5;
        resultlayout = resultlayouttype{};
        chipview.mode2d = 0;
        projectmodified = 0;
    }
    ~ColorSchemes() override {
        resultlayout = resultlayouttype{};
        chipview.mode2d = 0;
        projectmodified = 0;
    }
    schemehost host;
    // The tests do not read this member; its gene names turn up in the text that "Copy" writes to
    // the clipboard.
    genes data;
    ColorScheme cs;
    const std::vector<std::string> ab{"alpha", "beta"};
};

// Group -1 means no group. The highest number given is 1, so both such genes go into group 2,
// which adds a third size, a third name and a third table row.
TEST_F(ColorSchemes, GenesWithoutAGroupFormAnExtraLastGroup) {
    const int32_t groups[5] = {0, 1, -1, 1, -1};
    ASSERT_TRUE(cs.AddScheme(groups, "first", &ab, false));
    const colorschemetype& s = cs.schemes[0];
    EXPECT_EQ(s.highest, 2);
    EXPECT_EQ(s.groups, (std::vector<int32_t>{0, 1, 2, 1, 2}));
    EXPECT_EQ(s.sizes, (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(s.names, (std::vector<std::string>{"alpha", "beta", "Unclassified"}));
    EXPECT_EQ(cs.curnbrofschemes, 1);
    EXPECT_EQ(cs.curselscheme, 0);
    EXPECT_EQ(cs.table->rowcount, 3);
    EXPECT_EQ(projectmodified, 1);
    EXPECT_EQ(resultview.closestrefresh, 1);

    // Without names every group is numbered from 1.
    ASSERT_TRUE(cs.AddScheme(groups, "second", nullptr, false));
    // The extra group gets a number like the others here; "Unclassified" appears only when names
    // are passed.
    EXPECT_EQ(cs.schemes[1].names, (std::vector<std::string>{"Cluster 1", "Cluster 2", "Cluster 3"}));
    EXPECT_EQ(cs.curselscheme, 1);
}

TEST_F(ColorSchemes, NamesAreCutAndCountsAndGroupNumbersAreChecked) {
    const int32_t groups[5] = {0, 0, 0, 0, 0};
    ASSERT_TRUE(cs.AddScheme(groups, std::string(300, 'n').c_str(), nullptr, false));
    EXPECT_EQ(cs.schemes[0].name, std::string(255, 'n'));

    // -1 is the lowest number accepted, so -2 is the first one refused; at the other end
    // kv_maxschemegroups itself is already too high. One bad entry refuses the whole scheme, and
    // the count stays at 1.
    const int32_t below[5] = {0, -2, 0, 0, 0};
    const int32_t above[5] = {0, kv_maxschemegroups, 0, 0, 0};
    EXPECT_FALSE(cs.AddScheme(below, "x", nullptr, false));
    EXPECT_FALSE(cs.AddScheme(above, "x", nullptr, false));
    EXPECT_EQ(cs.curnbrofschemes, 1);

    // Starts at 1 because the scheme with the cut name already takes the first place.
    for (int i = 1; i < kv_maxschemes; ++i) ASSERT_TRUE(cs.AddScheme(groups, "more", nullptr, false));
    EXPECT_FALSE(cs.AddScheme(groups, "seventh", nullptr, false)) << "six schemes at most";
    EXPECT_EQ(cs.curnbrofschemes, kv_maxschemes);
}

TEST_F(ColorSchemes, DeletingMovesLaterSchemesDownAndKeepsASelection) {
    const int32_t g0[5] = {0, 0, 0, 0, 0};
    const int32_t g1[5] = {0, 1, 0, 1, 0};
    const int32_t g2[5] = {0, 1, 2, 1, 0};
    cs.AddScheme(g0, "s0", nullptr, false);
    cs.AddScheme(g1, "s1", nullptr, false);
    cs.AddScheme(g2, "s2", nullptr, false);

    // Adding left s2 selected, so the middle scheme has to be picked explicitly. The three schemes
    // have 1, 2 and 3 groups, which lets the row count show whose table is loaded after each
    // deletion.
    ASSERT_TRUE(cs.Select(1));
    cs.DeleteCurrent();  // the middle one: the next one takes its place and stays selected
    EXPECT_EQ(cs.curnbrofschemes, 2);
    EXPECT_EQ(cs.curselscheme, 1);
    EXPECT_EQ(cs.schemes[1].name, "s2");
    EXPECT_EQ(cs.table->rowcount, 3);

    cs.DeleteCurrent();  // the last in the list: the one before it becomes current
    EXPECT_EQ(cs.curselscheme, 0);
    EXPECT_EQ(cs.schemes[0].name, "s0");
    EXPECT_EQ(cs.table->rowcount, 1);

    cs.DeleteCurrent();  // the only one: nothing selected, empty table
    EXPECT_EQ(cs.curnbrofschemes, 0);
    EXPECT_EQ(cs.curselscheme, -1);
    EXPECT_EQ(cs.table->rowcount, 0);
    EXPECT_FALSE(cs.IsActive());
    // Deleting with nothing selected must leave the count at 0 and not take it below.
    cs.DeleteCurrent();
    EXPECT_EQ(cs.curnbrofschemes, 0);

    // With the list empty, index 0 is out of range. -1 is the number that stands for no scheme, so
    // -2 is the first invalid one below it.
    EXPECT_FALSE(cs.Select(0));
    EXPECT_FALSE(cs.Select(-2));
}

TEST_F(ColorSchemes, ActiveSchemeNamesGenesAndDisplayNames) {
    EXPECT_EQ(cs.DisplayName(false), "No color scheme selected");
    EXPECT_EQ(cs.HintText(0), "");
    EXPECT_EQ(cs.CurrentGroupArray(), nullptr);

    const int32_t groups[5] = {1, 0, 0, 1, 1};
    const std::vector<std::string> names{"Other genes", "Marked genes"};
    cs.AddScheme(groups, "lists/marked.zmc", &names, true);
    EXPECT_TRUE(cs.IsActive());
    EXPECT_TRUE(cs.IsBinary());
    EXPECT_EQ(cs.CurrentGroupArray()[3], 1);
    // Gene 0 is in group 1, hence the second name. The hint shows the full scheme name, while
    // DisplayName(true) drops the directory.
    EXPECT_EQ(cs.HintText(0), "\n Coloring scheme : lists/marked.zmc\n Cluster name : Marked genes");
    EXPECT_EQ(cs.DisplayName(false), "lists/marked.zmc");
    EXPECT_EQ(cs.DisplayName(true), "marked.zmc");

    cs.AddScheme(groups, "plain", nullptr, false);
    EXPECT_EQ(cs.DisplayName(true), "plain");
    EXPECT_FALSE(cs.IsBinary());

    cs.enabled = 0;
    EXPECT_FALSE(cs.IsActive());
    EXPECT_EQ(cs.HintText(0), "");
    // Switched on again so that the next check fails through the missing selection alone.
    cs.enabled = 1;
    cs.Select(-1);
    EXPECT_FALSE(cs.IsActive());
}

// Opening the strip makes room for it by moving the window's split
// positions (W 600, H 110 or 132, strip 210 wide).
TEST_F(ColorSchemes, OpeningTheStripMovesTheSplitsOnlyWhenNeeded) {
    struct layoutcase {
        int16_t splitx, splity;
        int32_t mode2d;
        bool changed;
        int16_t wantx, wanty;
    };
    // The strip begins at 600 - 210 = 390, and a split further right than allowed is pulled back
    // to 380. The table's limit is 110 + 240 = 350. The result is true when at least one of the
    // two splits moved.
    const layoutcase cases[] = {
        {136, 425, 0, false, 136, 425},  // fits, table low enough
        {136, 300, 0, true, 136, 350},   // fits, table moved down to H + 240
        {400, 300, 0, true, 380, 350},   // too narrow and too high
        {400, 425, 0, true, 380, 425},   // too narrow only
        {400, 300, 1, false, 400, 300},  // a 2D mode leaves the layout alone
    };
    for (const layoutcase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.splitx << "," << c.splity << " mode " << c.mode2d);
        resultlayout.splitx = c.splitx;
        resultlayout.splity = c.splity;
        chipview.mode2d = c.mode2d;
        // Cleared directly so that each case starts from a closed strip with exactly the splits
        // set above.
        cs.stripenabled = 0;
        EXPECT_EQ(cs.SetStripEnabled(true), c.changed);
        EXPECT_EQ(cs.stripenabled, 1);
        EXPECT_EQ(resultlayout.splitx, c.wantx);
        EXPECT_EQ(resultlayout.splity, c.wanty);
    }
    cs.SetStripEnabled(false);
    EXPECT_EQ(cs.stripenabled, 0);
}

TEST_F(ColorSchemes, TheClosedTabOpensTheStrip) {
    // No scheme: the tab is the last 20 pixels of the header band.
    EXPECT_EQ(cs.MouseDown(570, 120, nullptr), 0);
    EXPECT_EQ(cs.stripenabled, 0);
    // The return value tells the caller how much to do: 0 is a click not taken, 1 a click taken
    // with the layout unchanged, 2 a click that also moved a split.
    EXPECT_EQ(cs.MouseDown(590, 120, nullptr), 1);  // opened, nothing had to move
    EXPECT_EQ(cs.stripenabled, 1);

    // With a scheme the tab is 170 wide, or W - S - 5 when that is narrower.
    const int32_t groups[5] = {0, 0, 1, 1, 0};
    cs.AddScheme(groups, "s", nullptr, false);
    cs.SetStripEnabled(false);
    resultlayout.splity = 300;
    // The tab now starts at 600 - 170 = 430, so x 440 hits it. Only splity is out of bounds, and
    // it goes from 300 to 350.
    EXPECT_EQ(cs.MouseDown(440, 120, nullptr), 2);  // opened, the table moved down
    cs.SetStripEnabled(false);
    resultlayout.splitx = 500;
    resultlayout.splity = 425;
    EXPECT_EQ(cs.MouseDown(450, 120, nullptr), 0) << "the tab is only W - S - 5 = 95 wide";
    // The tab starts at 600 - 95 = 505. splity is 425 and low enough, so the 2 comes from splitx
    // alone.
    EXPECT_EQ(cs.MouseDown(520, 120, nullptr), 2);  // opened; the gene list had to give way
    EXPECT_EQ(resultlayout.splitx, 380);
}

TEST_F(ColorSchemes, TheOpenStripsButtonsSelectorsAndHeader) {
    const int32_t g0[5] = {0, 0, 1, 1, 0};
    const int32_t g1[5] = {1, 0, 1, 0, 1};
    cs.AddScheme(g0, "s0", &ab, false);
    cs.AddScheme(g1, "s1", nullptr, false);
    cs.SetStripEnabled(true);
    // H = 110.  Selector boxes at x = W - 205 + 30 i, y 310 .. 326.
    EXPECT_EQ(cs.MouseDown(395 + 2, 318, nullptr), 1);
    EXPECT_EQ(cs.curselscheme, -1) << "box 0 is no scheme";
    EXPECT_EQ(cs.table->rowcount, 0);
    // Box i stands for scheme i - 1, so the box at 425 selects scheme 0.
    EXPECT_EQ(cs.MouseDown(425 + 2, 318, nullptr), 1);
    EXPECT_EQ(cs.curselscheme, 0);
    EXPECT_EQ(cs.table->rowcount, 2);

    // "Copy" (x 440 .. 480, y 134 .. 150) puts the scheme on the clipboard.
    EXPECT_EQ(cs.MouseDown(460, 140, nullptr), 1);
    // Each group is a line with >> and its name, followed by its genes one to a line. Alpha takes
    // 8 + 6 bytes and beta 7 + 4, together the 25 reported below.
    EXPECT_EQ(host.clipboardout, ">>alpha\nA\nB\nE\n>>beta\nC\nD\n");
    EXPECT_TRUE(host.printed("Clipboard size 25 bytes.\n", 0x7f00));

    // "Delete" (x 535 .. 595) removes the current scheme.
    EXPECT_EQ(cs.MouseDown(560, 140, nullptr), 1);
    EXPECT_EQ(cs.curnbrofschemes, 1);
    EXPECT_EQ(cs.schemes[0].name, "s1");

    // Any other point of the strip is taken; points outside it are not.
    EXPECT_EQ(cs.MouseDown(500, 200, nullptr), 1);
    EXPECT_EQ(cs.MouseDown(300, 200, nullptr), 0);

    // The header row closes it.
    EXPECT_EQ(cs.MouseDown(500, 120, nullptr), 1);
    EXPECT_EQ(cs.stripenabled, 0);
}

TEST_F(ColorSchemes, WithSixSchemesOpenAndPasteIgnoreClicks) {
    const int32_t groups[5] = {0, 0, 1, 1, 0};
    for (int i = 0; i < kv_maxschemes; ++i) cs.AddScheme(groups, "s", nullptr, false);
    cs.SetStripEnabled(true);
    // A valid gene list is waiting, so a paste that went ahead would show up as a clipboard read
    // and a prompt or message. The clicks still return 1 because they fall on the strip.
    host.clipboard = ">>x\nA\n";
    EXPECT_EQ(cs.MouseDown(500, 140, nullptr), 1);  // "Paste"
    EXPECT_EQ(cs.MouseDown(410, 140, nullptr), 1);  // "Open"
    EXPECT_EQ(host.clipboardreads, 0);
    EXPECT_TRUE(host.multiprompts.empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(cs.curnbrofschemes, kv_maxschemes);
}

// Area 1 is the end of the closed tab and 2 the rest of it, which exists only with a scheme. In
// the open strip header and body give 5 and 6 with a scheme selected, 3 and 4 without. The
// selector row at y 320 and points left of 390 give 0.
TEST_F(ColorSchemes, HitAreasOfTheClosedAndTheOpenStrip) {
    struct hit {
        int32_t x, y, area;
    };
    auto check = [&](const std::vector<hit>& hits) {
        for (const hit& h : hits) EXPECT_EQ(cs.HitArea(h.x, h.y), h.area) << h.x << "," << h.y;
    };
    check({{590, 120, 1}, {500, 120, 0}, {590, 100, 0}, {590, 140, 0}});
    const int32_t groups[5] = {0, 0, 1, 1, 0};
    cs.AddScheme(groups, "s", nullptr, false);
    check({{590, 120, 1}, {500, 120, 2}, {420, 120, 0}});
    cs.SetStripEnabled(true);
    check({{500, 120, 5}, {500, 200, 6}, {500, 320, 0}, {380, 200, 0}});
    cs.Select(-1);
    check({{500, 120, 3}, {500, 200, 4}});
}

TEST_F(ColorSchemes, HintsNameWhatIsUnderThePointer) {
    std::string text;
    cs.MouseHint(590, 120, text);
    EXPECT_EQ(text, "Show color scheme pop up");
    cs.MouseHint(480, 45, text);
    EXPECT_EQ(text, "Activate/deactivate\ncolor scheme");
    const int32_t groups[5] = {0, 0, 1, 1, 0};
    cs.AddScheme(groups, "s0", nullptr, false);
    cs.SetStripEnabled(true);
    const std::pair<int32_t, const char*> buttons[] = {
        {420, "Open a coloring scheme\n*.zmc extension"},
        {500, "Create a coloring scheme\nfrom a gene list in clipboard"},
        {460, "Copy coloring scheme into clipboard"},
        {560, "Remove currently selected\ncoloring scheme"},
    };
    for (const auto& b : buttons) {
        cs.MouseHint(b.first, 140, text);
        EXPECT_EQ(text, b.second);
    }
    cs.MouseHint(590, 120, text);
    EXPECT_EQ(text, "Hide color scheme pop up");
    cs.MouseHint(397, 318, text);
    EXPECT_EQ(text, "Use no coloring scheme");
    cs.MouseHint(427, 318, text);
    EXPECT_EQ(text, "Select this coloring scheme\ns0");
    cs.MouseHint(500, 250, text);
    EXPECT_EQ(text, "s0.\nDouble click on a group name to edit it");
    // A 2D mode suppresses the hints. The string still holds the previous one, so the empty result
    // shows that MouseHint clears it.
    chipview.mode2d = 3;
    cs.MouseHint(590, 120, text);
    EXPECT_EQ(text, "");
}

TEST_F(ColorSchemes, AGroupIsRenamedFromTheTable) {
    const int32_t groups[5] = {0, 0, 1, 1, 0};
    cs.AddScheme(groups, "s0", &ab, false);
    // The table fills the strip's width, 390 to 600, and ends at 154 + 156 = 310, where the
    // selector boxes begin.
    cs.table->SetBounds(390, 154, 210, 156);
    host.textanswers.push_back("renamed");
    // AddScheme has already set the flag; without this the check after renaming would prove
    // nothing.
    projectmodified = 0;
    // Row 1 is the second body row: y = 154 + 16 + 14 + 5.
    EXPECT_EQ(cs.table->DoubleClick(500, 189), 1);
    EXPECT_EQ(host.prompts.back(), "Choose color group name");
    EXPECT_EQ(host.presets.back(), "beta");
    EXPECT_EQ(cs.schemes[0].names[1], "renamed");
    EXPECT_EQ(projectmodified, 1);
}

TEST_F(ColorSchemes, TheStripIsPaintedClosedAndOpen) {
    plat::gdi::device_context dc(600, 400);
    // A white ground makes any pixel the strip has painted recognisable.
    for (int32_t y = 0; y < 400; ++y)
        for (int32_t x = 0; x < 600; ++x) dc.set_pixel(x, y, 0xFFFFFF);
    pushgrenv(reinterpret_cast<intptr_t>(&dc));
    cs.enabled = 0;
    cs.Draw();
    EXPECT_EQ(dc.pixel(583, 127), 0xFFFFFFu) << "colouring disabled: nothing drawn";
    cs.enabled = 1;
    cs.Draw();
    // Pixels read back with the colour bytes in reverse order: C9 BD B1 comes out as B1 BD C9.
    EXPECT_EQ(dc.pixel(583, 127), 0xB1BDC9u) << "the closed tab in 0xC9BDB1";
    EXPECT_EQ(dc.pixel(560, 127), 0xFFFFFFu) << "20 pixels wide without a scheme";

    const int32_t groups[5] = {0, 0, 1, 1, 0};
    cs.AddScheme(groups, "s0", nullptr, false);
    cs.AddScheme(groups, "s1", nullptr, false);
    // The scheme added last would otherwise be current and box 2 would be the bright one. Two
    // schemes give three boxes, at x 395, 425 and 455; each is sampled one pixel in from its left
    // edge.
    cs.Select(0);
    cs.SetStripEnabled(true);
    cs.Draw();
    EXPECT_EQ(dc.pixel(396, 324), 0x606060u) << "selector box 0 (no scheme) not current";
    EXPECT_EQ(dc.pixel(426, 324), 0xB0B0B0u) << "box 1 (scheme 0) current";
    EXPECT_EQ(dc.pixel(456, 324), 0x606060u);
    EXPECT_EQ(dc.pixel(486, 324), 0xFFFFFFu) << "no box beyond the schemes";
    // dc is a local whose address was handed over above, so it is withdrawn before dc goes out of
    // scope.
    pushgrenv(0);
}

}  // namespace

// Drawing text loads fontconfig's configuration, which it keeps for the life
// of the process; that is not a leak of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by its fixed C name, so it must keep external linkage. Each
    // line is a leak rule, and leaks with a matching module, file or function in their allocation
    // stack are not reported.
    return "leak:libfontconfig.so\n";
}
