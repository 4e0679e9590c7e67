/*
 * Drives the pages of the class marker window with wheel turns, presses and pointer positions, and
 * checks the state or the hint that results. Most tests call the page methods of Display3
 * directly; the last one goes through the window's free functions, which reach the tab control and
 * its current page. Positions are taken from the page's own layout where the frames can move, and
 * are fixed pixels in the header. The contrast and the selected sample are read back from the
 * instance and the tab control, because pages share them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/classmarkerview/cm_tables.h"
#include "engine/graphics/kv_table.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;

// A small prepared dataset of three genes and four samples in classes A and B. The host sits
// behind a pointer so that it can be built in the constructor body, after prepare; being declared
// after w, it is destroyed before it.
struct eventworld {
    eventworld() {
        w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}}, {"A|a", "A|b", "B|c", "B|d"});
        host = std::make_unique<zm_test::test_host>(599, 799);
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
};

// One notch down multiplies the contrast by 0.9 and one notch up by 1.1. From 0.5 the fifth turn
// would give 0.32805 * 0.9 = 0.295, so it is held at 0.3 and the sixth changes nothing. The turn
// up then starts from the floor itself: 0.3 * 1.1 = 0.33.
TEST(Display3Events, ContrastWheelStopsAtThreeTenths) {
    eventworld e;
    Display3& m = e.w.master();
    e.w.inst->contrast = 0.5f;
    const float expected[] = {0.45f, 0.405f, 0.3645f, 0.32805f, 0.3f, 0.3f};
    for (float v : expected) {
        m.MouseWheel(300, 35, -1);
        EXPECT_NEAR(e.w.inst->contrast, v, 1e-6f);
    }
    m.MouseWheel(300, 35, 1);
    EXPECT_NEAR(e.w.inst->contrast, 0.33f, 1e-6f);
}

TEST(Display3Events, ThreeDWheelZooms) {
    eventworld e;
    // Page 1 can be used here although no result tab has been added to the control.
    Display3& r = *e.w.control()->page(1);
    r.dispmode = 3;
    r.MouseWheel(300, 200, -2);
    // Two notches back raise the distance by a fifth in one go, 600 to 720; two compounded steps
    // of 1.1 would give 726. The turn of 100 forward is far past the near limit, so the result is
    // the limit, 120.
    EXPECT_EQ(r.view3d.dscreen, 720.0f);
    r.MouseWheel(300, 200, 100);
    EXPECT_EQ(r.view3d.dscreen, 120.0f);
}

TEST(Display3Events, TheInformationTableTakesTheWheelUnderThePointer) {
    eventworld e;
    Display3& r = *e.w.control()->page(1);
    r.dispmode = 4;
    // A short table, so that its rows scroll.
    r.paramtable->SetBounds(0, 110, 599, 150);
    // Drawn once before the first row is read and the wheel is turned.
    r.paramtable->Draw();
    ASSERT_EQ(r.paramtable->FirstShownRow(), 0);
    EXPECT_TRUE(r.MouseWheel(300, 140, -2));
    const int32_t scrolled = r.paramtable->FirstShownRow();
    EXPECT_GT(scrolled, 0);
    // Outside the table the turn scrolls nothing.
    r.MouseWheel(300, 100, -2);
    EXPECT_EQ(r.paramtable->FirstShownRow(), scrolled);
    // The same two notches the other way must land exactly on the first row.
    r.MouseWheel(300, 140, 2);
    EXPECT_EQ(r.paramtable->FirstShownRow(), 0);
}

TEST(Display3Events, Hints) {
    eventworld e;
    Display3& m = e.w.master();
    Display3& r = *e.w.control()->page(1);
    struct row {
        Display3* page;
        int32_t x, y;
        const char* hint;
    };
    // Each row names the page as well as the point, since the same area can answer differently:
    // the left table tab is the genes table on the master and the markers table on a result page.
    const row rows[] = {
        {&m, 300, 35, "Heat map contrast\n(mouse wheel to adjust)"},
        {&m, 20, 74, "Run cross-validation\n(press 'C')"},
        // Grey (no two classes in test state): the hint says what it needs.
        {&m, 90, 74,
         "Run Train-and-Test\n(press 'R')\nTrain-and-Test needs two classes in test state:\nsplit each class (Split "
         "Class), then put\none part of each in test state (T)."},
        {&m, 65, 98, "Set Class to normal state"},
        {&m, 300, 98, "Split class in two classes"},
        {&m, 220, 98, "Join this class with\nall its links"},
        {&r, 20, 35, "Close this tab"},
        {&r, 20, 70, "Set this class as coloring scheme"},
        {&r, 120, 98, "Select 3D View"},
        {&m, 10, m.layout.vframepos1 + 8, "Maximize heat map\n(Ctrl-Down)"},
        {&m, 100, m.layout.vframepos1 + 30, "Show experiments table"},
        {&m, 30, m.layout.vframepos1 + 30, "Show genes table"},
        {&r, 30, r.layout.vframepos1 + 30, "Show markers table"},
        {&m, 590, m.layout.vframepos1 + 8, "Drag to resize frames"},
    };
    for (const row& t : rows) {
        const char* h = t.page->MouseHint(t.x, t.y);
        // A null hint is replaced by a readable text, so that a failure shows that nothing
        // answered at that point.
        EXPECT_STREQ(h ? h : "(none)", t.hint) << t.x << "," << t.y;
    }
    // The flag is set by hand to show that the explanation is attached only while Train-and-Test
    // is unavailable; the point is the same as in the table above.
    m.controls.cantrain = 1;
    EXPECT_STREQ(m.MouseHint(90, 74), "Run Train-and-Test\n(press 'R')");
    m.controls.cantrain = 0;
    // Through the tab control: the strip's tab hint, the page's hints.
    KvMainControl& c = *e.w.control();
    // A y of 10 lies in the tab strip, which the control answers itself; a y of 35 is passed on to
    // the current page, in unchanged coordinates.
    EXPECT_STREQ(c.MouseHint(c.Layout().left[0] + 10, 10), "This is the master pane\nUse it to manipulate your data");
    EXPECT_STREQ(c.MouseHint(300, 35), "Heat map contrast\n(mouse wheel to adjust)");
}

TEST(Display3Events, TableStripSwitchesTables) {
    eventworld e;
    Display3& m = e.w.master();
    const int32_t y = m.layout.vframepos1 + 30;
    // The press and the release are queued before MouseDown is called, both at the same point, so
    // the gesture is a plain click and not a drag.
    e.host->script_mouse({{0, 110, y, true}, {20, 110, y, false}});
    m.MouseDown(110, y);
    EXPECT_EQ(m.tablemode, 1);
    e.host->script_mouse({{0, 30, y, true}, {20, 30, y, false}});
    m.MouseDown(30, y);
    EXPECT_EQ(m.tablemode, 0);
    // The splitter bar answers its hint.
    EXPECT_STREQ(m.MouseDown(300, m.layout.vframepos1 + 18), "Drag to move separator");
    // A press on an experiment row selects that sample for every page.
    m.tablemode = 1;
    // tablemode was assigned directly instead of through the strip, so the controls are laid out
    // by hand before the table is pressed.
    m.LayoutControls();
    // Five pixels into the third row: 41 pixels from the frame edge to the table, then the header,
    // then two full rows. The row index 2 is also the sample index expected in selectedcol.
    const int32_t rowy = m.layout.vframepos1 + 41 + KvTable::headerheight + 2 * KvTable::rowheight + 5;
    e.host->script_mouse({{0, 100, rowy, true}, {20, 100, rowy, false}});
    m.MouseDown(100, rowy);
    EXPECT_EQ(e.w.control()->selectedcol, 2);
}

// Under a result tab's information view the tables still answer: a press
// on an experiment row selects that sample for every page, as in the other
// views.
TEST(Display3Events, TheInformationViewKeepsItsTablesAnswering) {
    eventworld e;
    Display3& r = *e.w.control()->page(1);
    r.dispmode = 4;
    r.tablemode = 1;
    // Both modes were assigned directly, so the layout is brought up to date before the presses.
    r.LayoutControls();
    EXPECT_STREQ(r.MouseDown(300, r.layout.vframepos1 + 18), "Drag to move separator");
    const int32_t rowy = r.layout.vframepos1 + 41 + KvTable::headerheight + 2 * KvTable::rowheight + 5;
    e.host->script_mouse({{0, 100, rowy, true}, {20, 100, rowy, false}});
    r.MouseDown(100, rowy);
    EXPECT_EQ(e.w.control()->selectedcol, 2);
}

TEST(Display3Events, WindowZeroEntryPoints) {
    eventworld e;
    KvMainControl& c = *e.w.control();
    c.AddResultTab(c.NewResultTab());
    // Starts from the master tab, so that the strip press below has a tab to change.
    c.SelectTab(0);
    // A strip press selects the result tab; Ctrl+Tab goes back.
    const int32_t x1 = c.Layout().left[1] + 10;
    EXPECT_EQ(classmarkermousedown(x1, 10), 0);
    EXPECT_EQ(c.current, 1);
    // The index and the page pointer have to change together, because the entry points below work
    // on the current page.
    EXPECT_EQ(c.curpage, c.page(1));
    EXPECT_STREQ(classmarkermousehint(300, 35), "Heat map contrast\n(mouse wheel to adjust)");
    e.w.inst->contrast = 1.0f;
    // The return value is false even though the turn takes effect: the contrast goes from 1.0 to
    // 1.1.
    EXPECT_FALSE(classmarkermousewheel(300, 35, 1));
    EXPECT_NEAR(e.w.inst->contrast, 1.1f, 1e-6f);
    // With the class marker data released, the entry points must still be callable: the hint is
    // null and the key is reported as not handled.
    e.w.inst->releaseclassmarkerdata();
    EXPECT_EQ(classmarkermousehint(300, 35), nullptr);
    EXPECT_EQ(classmarkerkeydown('C', 0, 0, 0), 0);
}

}  // namespace
