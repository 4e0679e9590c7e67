/*
 * Exercises the main control, which owns the pages and decides which of them are shown as tabs. A
 * result page is first reserved by NewResultTab, then either handed over with AddResultTab or
 * given back with ReleaseResultTab, and until one of these happens no further page is given out.
 * Other tests follow calls that go from the control to its pages, such as colour refresh and
 * resizing, and the function tables through which other parts of the program reach the view.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/convex_hull3d.h"
#include "engine/graphics/scroll_bar.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"

namespace {

using zm_cmview_test::viewworld;

std::vector<std::vector<float>> rows4() { return {{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}}; }

TEST(MainCtrl, FreshControlAndResultNumbering) {
    viewworld w;
    w.prepare(rows4(), {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.prepared);
    KvMainControl& c = *w.control();
    EXPECT_EQ(c.tabcount, 1);
    EXPECT_STREQ(c.TabName(0), "Master");
    EXPECT_EQ(c.tabwidth, 75);
    EXPECT_FALSE(c.CanRenameTab(0));
    EXPECT_TRUE(c.CanRenameTab(3));

    Display3* p = c.NewResultTab();
    ASSERT_EQ(p, c.page(1));
    // Reserved, not yet shown; a second request waits for the hand-over.
    EXPECT_EQ(c.tabcount, 1);
    // The page reserved above is still pending, so this request gets null although other pages are
    // free.
    EXPECT_EQ(c.NewResultTab(), nullptr);
    c.AddResultTab(p);
    EXPECT_EQ(c.tabcount, 2);
    EXPECT_EQ(c.current, 1);
    EXPECT_EQ(c.curpage, p);
    EXPECT_STREQ(c.TabName(1), "Result 1");

    Display3* q = c.NewResultTab();
    c.AddResultTab(q);
    EXPECT_STREQ(c.TabName(2), "Result 2");
    c.CloseResultTab(2);
    EXPECT_EQ(c.curnbroftab, 2);
    c.AddResultTab(c.NewResultTab());
    // The number keeps counting after a close: the new tab takes place 2 again but is called
    // "Result 3", so a name is not used twice.
    EXPECT_STREQ(c.TabName(2), "Result 3");

    // A run without a result gives its page back.
    Display3* r = c.NewResultTab();
    c.ReleaseResultTab(r);
    EXPECT_EQ(c.NewResultTab(), r);
    // The check above reserved the page again. Without this release the loop below would be given
    // null instead of a page.
    c.ReleaseResultTab(r);

    while (c.curnbroftab < 10) c.AddResultTab(c.NewResultTab());
    // Ten tabs, the master included, use up every page.
    EXPECT_EQ(c.NewResultTab(), nullptr);
}

TEST(MainCtrl, RefreshColorsEmptiesHullsAndMeasuresEveryTabInUse) {
    viewworld w;
    w.prepare(rows4(), {"A|a", "A|b", "B|c", "B|d"});
    KvMainControl& c = *w.control();
    c.AddResultTab(c.NewResultTab());
    ASSERT_EQ(c.curnbroftab, 2);
    for (int32_t i = 0; i < 3; ++i) {
        Display3& p = *c.page(i);
        p.UpdateHorizontalExtent();
        // A page may not have a hull yet, so one is made where needed. Setting built by hand
        // stands in for a real computation, as only the flag is checked.
        if (!p.view3d.hull) p.view3d.hull = std::make_unique<ConvexHull3D>(4, 2, p.view3d.render.get(), 0);
        p.view3d.hull->built = 1;
        // Widening the columns after measuring makes the scroll total out of date, which lets the
        // test tell a new measurement from an old one.
        p.layout.cellsizex += 10.0f;  // changed since the extent was measured
    }
    const int32_t stale = c.page(2)->hscroll->total;
    c.RefreshColors();
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Display3& p = *c.page(i);
        // The hull object stays in place and only loses its built state.
        EXPECT_FALSE(p.view3d.hull->IsBuilt());
        // The total is read first because UpdateHorizontalExtent sets it. Read afterwards, it
        // would match even if RefreshColors had skipped the page.
        const int32_t measured = p.hscroll->total;
        EXPECT_EQ(measured, p.UpdateHorizontalExtent());
    }
    // A page behind the tabs in use is left alone.
    EXPECT_TRUE(c.page(2)->view3d.hull->IsBuilt());
    EXPECT_EQ(c.page(2)->hscroll->total, stale);
}

TEST(MainCtrl, TabHints) {
    viewworld w;
    w.prepare(rows4(), {"A|a", "A|b", "B|c", "B|d"});
    KvMainControl& c = *w.control();
    EXPECT_STREQ(c.TabHint(0), "This is the master pane\nUse it to manipulate your data");
    EXPECT_EQ(c.TabHint(-1), nullptr);
    Display3& p = *c.page(1);
    // The hint is put together from the run fields at each call, so changing them is enough to get
    // a new text. The marker range shows the maximum first, and the fitness has four decimals.
    p.run.tcTask = 2;
    p.run.maxmarks = 40;
    p.run.minmarks = 10;
    p.run.allowmultis = 1;
    p.run.quality = 0.5;
    EXPECT_STREQ(
        c.TabHint(1),
        "Result : Result 1\nAnalysis : Cross-Validation\nMarkers : [40/10]\nMultiClass : Yes\nFitness : 0.5000");
    p.run.tcTask = 3;
    p.run.allowmultis = 0;
    EXPECT_STREQ(c.TabHint(1),
                 "Result : Result 1\nAnalysis : Train/Test\nMarkers : [40/10]\nMultiClass : No\nFitness : 0.5000");
}

TEST(MainCtrl, ColouringByMarkerClass) {
    viewworld w;
    w.prepare(rows4(), {"A|a", "A|b", "B|c", "B|d"});
    KvMainControl& c = *w.control();
    Display3& p = *c.page(1);
    struct row {
        std::vector<std::pair<uint32_t, int32_t>> markers;  // gene, class
        std::vector<int8_t> colours;
        int disagreements;
    };
    // Colours repeat after 15 classes: 17 gives 2 and 16 gives 1. Class -1 gives 0, and a gene
    // without a marker has -1. Disagreement is judged by colour, so classes 1 and 16 on one gene
    // agree, while 1 and 2 are counted and leave colour 2.
    const row rows[] = {
        {{{0, 17}, {1, -1}}, {2, 0, -1}, 0},
        {{{2, 1}, {2, 16}}, {-1, -1, 1}, 0},
        {{{2, 1}, {2, 2}}, {-1, -1, 2}, 1},
    };
    for (const row& r : rows) {
        p.markers.marks.clear();
        for (auto [g, cls] : r.markers) {
            markertype m;
            m.gene = g;
            m.cls = cls;
            p.markers.marks.push_back(m);
        }
        // A separator marker never colours.
        markertype sep;
        // If the separator counted, gene 1 would get colour 5 in each row, where -1 or 0 is
        // expected.
        sep.gene = 1;
        sep.cls = 5;
        sep.couple = 1;
        p.markers.marks.push_back(sep);
        w.host.messages.clear();
        c.SetColoringTab(&p);
        EXPECT_EQ(c.genecolor, r.colours);
        if (r.disagreements)
            EXPECT_EQ(w.host.messages, std::vector<std::string>{"Found 1 genes in at least two classes"});
        else
            EXPECT_TRUE(w.host.messages.empty());
    }
}

TEST(MainCtrl, ResizeReachesEveryPage) {
    viewworld w;
    w.prepare(rows4(), {"A|a", "A|b", "B|c", "B|d"});
    KvMainControl& c = *w.control();
    // The hook is set while the view is up, and the next statement calls through it, so a null has
    // to stop the test here.
    ASSERT_FALSE(clusterwindowhooks.mainctrlresize == nullptr);
    clusterwindowhooks.mainctrlresize(800, 1000, false);
    // Pages not in use are resized as well, so a later result starts with the right size.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(c.page(i)->layout.width, 800) << i;
        EXPECT_EQ(c.page(i)->layout.height, 1000) << i;
    }
    EXPECT_EQ(c.width, 800);
}

TEST(MainCtrl, SeamDescribesTheMasterPane) {
    viewworld w;
    w.prepare(rows4(), {"A|a", "A|b", "B|c", "B|d"});
    const intptr_t v = display3seam.masterview();
    ASSERT_NE(v, 0);
    // With no result tab added, the current page is the master, so both calls give the same
    // handle.
    EXPECT_EQ(display3seam.currentview(), v);
    EXPECT_EQ(display3seam.classcount(v), 2);
    EXPECT_EQ(display3seam.classblock(v, 1), 2);
    EXPECT_STREQ(display3seam.classname(v, 1), "B");
    EXPECT_TRUE(display3seam.classenabled(v, 0));
    EXPECT_EQ(display3seam.experimentcount(v), 4);
    EXPECT_STREQ(display3seam.experimentname(v, 3), "d");
    EXPECT_STREQ(display3seam.tabname(v), "Master");
    w.inst->releaseclassmarkerdata();
    // Once the data is released there is no view to describe. The handle in v is no longer valid
    // and must not be passed on.
    EXPECT_EQ(display3seam.masterview(), 0);
}

}  // namespace
