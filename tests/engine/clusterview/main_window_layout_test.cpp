// The main window's panes at several sizes, the separators and their hit
// tests, the resize dispatch, and the display of a new best solution.
#include <gtest/gtest.h>

#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/view_parts.h"
#include "engine/core/fitness.h"
#include "engine/stats/data_preparation.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/engine/clusterview/window_recorder.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

// Checks how the cluster window is split into panes and which drawing calls follow a resize or a
// newly displayed solution. The first tests set the split position in resultlayout, call
// layoutpanes, and read the rectangles, hit tests or pixels that result. The resize tests load a
// prepared clustering and compare, in order, the calls a recorder logs, where the number after "@"
// is the window drawn to. Layout, view settings and the displayed solution are globals shared by
// the tests, so the fixtures save, restore or clear them. Expected colours are written as
// colorrefs and converted to the host's pixel order before comparing.
uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

class MainWindow : public ::testing::Test {
protected:
    // Builds just the header, footer and gene scroll bar, with no clustering behind them. The
    // globals are copied first, because the tests overwrite the split position and view mode
    // freely.
    void SetUp() override {
        savedlayout = resultlayout;
        savedview = chipview;
        resultparts.header = std::make_unique<GraphHeader>(600);
        resultparts.footer = std::make_unique<GraphFooter>(600);
        resultparts.header->mode2d = 0;  // header 110 high, footer 20
        // The starting rectangle is a placeholder: layoutpanes moves the bar, and the pane test
        // reads its corners back.
        resultparts.genescroll = std::make_unique<KvHScrollBar>(120, 110, 136, 710, 1000);
    }
    // The layout and view go back to their saved copies, while clusterwindow has no copy and
    // returns to its default state.
    void TearDown() override {
        resultlayout = savedlayout;
        chipview = savedview;
        resultparts.header.reset();
        resultparts.footer.reset();
        resultparts.genescroll.reset();
        clusterwindow = clusterwindowstatetype();
    }
    resultlayouttype savedlayout;
    chipviewsettings savedview;
};

TEST_F(MainWindow, PanesAtSeveralSizes) {
    struct {
        int32_t w, h, splitx, splity;
        int32_t wants;  // S after the layout
    } cases[] = {
        {800, 600, 300, 400, 400},  // inside the limits
        {800, 600, 300, 100, 160},  // raised to 160
        {800, 600, 300, 550, 495},  // lowered to h - 105
        {800, 240, 300, 200, 135},  // below 265 high: h - 105 wins over 160
        {1200, 900, 136, 425, 425},
    };
    // The split position goes in through resultlayout and comes back corrected in the same field,
    // so it is set again for each size.
    for (const auto& c : cases) {
        resultlayout.splitx = int16_t(c.splitx);
        resultlayout.splity = int16_t(c.splity);
        layoutpanes(c.w, c.h);
        EXPECT_EQ(resultlayout.splity, c.wants) << c.w << "x" << c.h;
        EXPECT_EQ(resultlayout.drawwidth, c.w);
        EXPECT_EQ(resultlayout.drawheight, c.h);
        EXPECT_EQ(resultparts.header->width, c.w);
        // Scroll bar of the cluster panels: (W - 16, header) - (W, h - footer).
        EXPECT_EQ(mainpanes.panelscroll[0], c.splitx - 16);
        // For 800x600 split at 300, the bar runs from (284, 110) to (300, 580): 16 pixels wide,
        // between the header's 110 and the footer's 20.
        EXPECT_EQ(mainpanes.panelscroll[1], 110);
        EXPECT_EQ(mainpanes.panelscroll[2], c.splitx);
        EXPECT_EQ(mainpanes.panelscroll[3], c.h - 20);
        // Gene table: x W + 5, y S + 5, width w - (W + 5), height h - (S + 5) - footer.
        EXPECT_EQ(mainpanes.genetable[0], c.splitx + 5);
        EXPECT_EQ(mainpanes.genetable[1], c.wants + 5);
        EXPECT_EQ(mainpanes.genetable[2], c.w - (c.splitx + 5));
        // With S = 400 in a 600 high window the table gets 600 - 405 - 20 = 175 pixels. At the
        // lowest split, 495, it still gets 80.
        EXPECT_EQ(mainpanes.genetable[3], c.h - (c.wants + 5) - 20);
        EXPECT_EQ(resultparts.genescroll->x1, c.splitx - 16);
        EXPECT_EQ(resultparts.genescroll->y1, 110);
        EXPECT_EQ(resultparts.genescroll->x2, c.splitx);
        EXPECT_EQ(resultparts.genescroll->y2, c.h - 20);
    }
    // The layout ends an enlargement of the profile panel.
    clusterwindow.profileenlarge = 1;
    layoutpanes(800, 600);
    EXPECT_EQ(clusterwindow.profileenlarge, 0);
}

TEST_F(MainWindow, SeparatorLimitsHoldForTheDragToo) {
    EXPECT_EQ(clampsplity(100, 600), 160);
    EXPECT_EQ(clampsplity(600, 600), 495);
    EXPECT_EQ(clampsplity(300, 600), 300);
    // At height 200 the two limits cross: the upper one is 200 - 105 = 95, under the minimum of
    // 160. The upper limit wins, so the result can be less than 160.
    EXPECT_EQ(clampsplity(300, 200), 95);
}

// A separator at position p is hit from p + 1 to p + 4, so 301 and 304 count for a split at 300
// while 300 and 305 do not. Along its length the vertical one is hit from y 61 to 599, and the
// window's own width and height are already outside.
TEST_F(MainWindow, SeparatorHitTestsAreStrict) {
    resultlayout.splitx = 300;
    resultlayout.splity = 400;
    layoutpanes(800, 600);
    struct {
        int32_t x, y;
        bool v, h;
    } cases[] = {
        {301, 200, true, false}, {304, 200, true, false}, {300, 200, false, false}, {305, 200, false, false},
        {302, 60, false, false}, {302, 61, true, false},  {302, 599, true, false},  {302, 600, false, false},
        {500, 401, false, true}, {500, 404, false, true}, {500, 400, false, false}, {500, 405, false, false},
        {799, 402, false, true}, {800, 402, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(onvseparator(c.x, c.y), c.v) << c.x << "," << c.y;
        EXPECT_EQ(onhseparator(c.x, c.y), c.h) << c.x << "," << c.y;
    }
}

TEST_F(MainWindow, SeparatorsAndGeneTablePaneArePaintedInTheirColours) {
    // The host must exist before the drawing calls, as its window 0 receives them. Pixels nobody
    // paints stay white, which the checks beyond the separators' ends rely on.
    zm_test::test_host host(800, 600);
    resultlayout.splitx = 300;
    resultlayout.splity = 400;
    layoutpanes(800, 600);
    drawvseparator();
    drawhseparator();
    clusterwindow.currentcluster = -1;
    drawgenetablepane();
    auto& dc = host.dc(0);
    EXPECT_EQ(dc.pixel(300, 200), px(0x808080));
    // As a pixel this colour is 0xAAB6C4, since px swaps the first and third bytes. Greys such as
    // 0x808080 come out unchanged.
    EXPECT_EQ(dc.pixel(302, 200), px(0xC4B6AA));
    EXPECT_EQ(dc.pixel(304, 200), px(0x808080));
    EXPECT_EQ(dc.pixel(302, 109), 0xFFFFFFu);  // starts below the header
    EXPECT_EQ(dc.pixel(302, 580), 0xFFFFFFu);  // ends above the footer
    EXPECT_EQ(dc.pixel(500, 400), px(0x808080));
    EXPECT_EQ(dc.pixel(500, 402), px(0xC4B6AA));
    EXPECT_EQ(dc.pixel(500, 404), px(0x808080));
    // This is the pane's top left corner, (splitx + 5, S + 5), just past the five pixels of both
    // separators.
    EXPECT_EQ(dc.pixel(305, 405), px(0xC0C0C0));
    EXPECT_EQ(dc.pixel(500, 500), px(0xF0F0F0));
    EXPECT_EQ(dc.pixel(790, 500), 0xFFFFFFu);  // the table's scroll bar column
}

// The host's graph request: records the object and runs the display as the
// front end does on its GUI thread.
std::vector<intptr_t>* requests = nullptr;
// The callback below has no parameter for test data, so it reaches the running test's vectors
// through these pointers. They must be set before the callback is stored.
std::vector<uint8_t>* progressflags = nullptr;
intptr_t recordrequest(intptr_t object, intptr_t, int32_t) {
    requests->push_back(object);
    // The flag is sampled during the request because chipshowstatus clears it again before it
    // returns.
    progressflags->push_back(clusterprogressonly);
    // The integer holds the address of the individual base, so it is cast back to that type first.
    // The static_cast then applies any offset between base and derived object, which a direct cast
    // to chipindi would miss.
    return chipgraphdisplay(static_cast<chipindi*>(reinterpret_cast<individual*>(object)));
}

TEST_F(MainWindow, ARunStatusAsksForOneRedrawOfTheProgressWindowOnly) {
    zm_test::test_host host(300, 300);
    std::vector<intptr_t> got;
    std::vector<uint8_t> flags;
    requests = &got;
    progressflags = &flags;
    hostcb.graphrequest.store(recordrequest);
    chipindi indi;
    chipview.mode2d = 2;
    chipshowstatus(&indi);
    // The callback is removed before the first ASSERT, which would leave the test early and keep
    // it installed for later tests.
    hostcb.graphrequest.reset();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], reinterpret_cast<intptr_t>(static_cast<individual*>(&indi)));
    EXPECT_EQ(flags[0], 1);            // the request draws the progress charts alone
    EXPECT_EQ(clusterprogressonly, 0);  // and the flag is cleared afterwards
    EXPECT_EQ(host.current_window(), 0);
    // The cluster view itself was not drawn.
    EXPECT_EQ(host.dc(0).pixel(150, 200), 0xFFFFFFu);
    EXPECT_EQ(displayedsolution(), &indi);
    // The object lives on this test's stack, so the global pointer to it has to go before the test
    // ends.
    forgetdisplayedsolution();
}

TEST_F(MainWindow, DisplayingAnotherSolutionEmptiesTheHullList) {
    zm_test::test_host host(300, 300);
    chipindi a, b;
    chipview.mode2d = 0;
    // Clearing the displayed solution makes the first display of a count as a change whatever ran
    // before. The vertex is added only after that display, since a change empties the hulls.
    forgetdisplayedsolution();
    chipgraphdisplay(&a);
    ConvexHull3D& hull = clusterhull(10, 2);
    hull.AddVertex(1, 2, 3, 0, 0);
    chipgraphdisplay(&a);  // the same solution keeps its hulls
    EXPECT_EQ(hull.vertexcount, 1);
    chipgraphdisplay(&b);
    EXPECT_EQ(hull.vertexcount, 0);
    EXPECT_EQ(displayedsolution(), &b);
    forgetdisplayedsolution();
}

TEST_F(MainWindow, ResizeIsIgnoredWithoutGenes) {
    zm_test::test_host host(300, 300);
    chipindi indi;  // no genes
    forgetdisplayedsolution();
    // 111 is a marker: a resize that was carried out would replace it with 640.
    resultlayout.drawwidth = 111;
    clusterwinsize(&indi, 0, 640, 480, false);
    EXPECT_EQ(resultlayout.drawwidth, 111);
    EXPECT_TRUE(host.repaints.empty());
}

// ---- resize dispatch of every window kind ----------------------------------

using strings = std::vector<std::string>;

// A prepared clustering of 12 genes in three clusters, shown in window 0.
class ResizeDispatch : public zm_cluster_test::threeclusterwindow {
protected:
    void SetUp() override {
        // A fatal failure inside prepare only returns from prepare. The wrapper turns it into an
        // end of SetUp, so the test does not run on a half-built clustering.
        ASSERT_NO_FATAL_FAILURE(prepare(300, 200, false));
        rec = std::make_unique<zm_cluster_test::windowrecorder>();
        forgetdisplayedsolution();
        chipview.dscreen = 600.0f;
        chipview.showhulls = 0;
    }
    void TearDown() override {
        rec.reset();
        paint.reset();
        forgetdisplayedsolution();
        // The view mode test leaves this set to 1, so it is cleared here, even when that test
        // stops early.
        classmarkermode = 0;
        restore();
        clusterwindow = clusterwindowstatetype();
    }
    // Sends one resize through the master solution and returns only the calls it caused, as the
    // log is emptied first. Whichever window was drawn, the graphics device and the current window
    // must be back at 0 afterwards.
    strings resize(int32_t kind, int32_t w, int32_t h, bool interim) {
        rec->calls.clear();
        clusterwinsize(world.master, kind, w, h, interim);
        EXPECT_EQ(grenv.device, 0) << "kind " << kind;
        EXPECT_EQ(paint->current_window(), 0) << "kind " << kind;
        return rec->calls;
    }

    std::unique_ptr<zm_cluster_test::windowrecorder> rec;
};

TEST_F(ResizeDispatch, MainWindowByViewMode) {
    // Heat map without a current cluster: laid out, nothing drawn.
    chipview.mode2d = 0;
    clusterwindow.currentcluster = -1;
    EXPECT_EQ(resize(0, 640, 480, false), strings{});
    EXPECT_EQ(resultlayout.drawwidth, 640);
    EXPECT_EQ(resultlayout.drawheight, 480);
    // With one: header and panes (fast while interim), the selected gene to
    // the raw-data window, header strip, footer, one repaint.
    clusterwindow.currentcluster = 0;
    chipview.selectedgene = 5;
    // The lists are compared as whole vectors, so an extra, missing or reordered call fails as
    // well. The interim flag shows up as "fast" in the panes entry.
    EXPECT_EQ(resize(0, 640, 480, true),
              (strings{"header@0", "panes fast@0", "rawgene 5@0", "strip@0", "footer@0", "repaint@0"}));
    chipview.mode2d = 1;
    chipview.selectx = 2;
    chipview.selecty = 0;
    // The 2 and 0 in the first entry are selectx and selecty as set above.
    EXPECT_EQ(resize(0, 640, 480, false), (strings{"2d 2 0@0", "header@0", "repaint@0"}));
    chipview.mode2d = 2;
    clusterdisplay.screenpoints.clear();
    EXPECT_EQ(resize(0, 640, 480, false), (strings{"footer@0", "header@0", "repaint@0"}));
    EXPECT_EQ(clusterdisplay.screenpoints.size(), 24u);  // the 3D scene was drawn
    // In this mode the header is 132 high, against 110 in mode 0, so its height depends on the
    // view mode.
    EXPECT_EQ(resultparts.header->Height(), 132);
    // The class-marker analysis resizes its main control instead of the layout.
    classmarkermode = 1;
    EXPECT_EQ(resize(0, 500, 400, true), (strings{"mainresize 500 400 1@0"}));
    // Still the width from the previous 640x480 call: the 500x400 resize did not touch the pane
    // layout.
    EXPECT_EQ(resultlayout.drawwidth, 640);
    EXPECT_GE(grenv.pixbufsize, 500u * 400u);
}

TEST_F(ResizeDispatch, EveryOtherWindowKind) {
    // An absent object makes its window's resize log nothing, so all of them must exist for the
    // lists below to mean anything.
    ASSERT_TRUE(resultparts.rawwindow && resultparts.comperator && chipprepared.exptree && chipprepared.notes &&
                resultparts.searchtab);
    // Set to 0 so that the 1 found afterwards can only come from the resize.
    resultview.closestrefresh = 0;
    EXPECT_EQ(resize(1, 300, 200, true), (strings{"closest fast@1", "repaint@1"}));
    EXPECT_EQ(clusterwindow.closestwidth, 300);
    EXPECT_EQ(clusterwindow.closestheight, 200);
    EXPECT_EQ(resultview.closestrefresh, 1);
    EXPECT_EQ(resize(2, 300, 200, false), (strings{"rawresize 300 200@2", "rawdraw@2", "repaint@2"}));
    EXPECT_EQ(resize(3, 300, 200, false), (strings{"repaint@3"}));
    EXPECT_EQ(resize(4, 300, 200, true), (strings{"compareresize 300 200 1@4", "repaint@4"}));
    EXPECT_EQ(resize(5, 300, 200, false), (strings{"treeresize 300 200 0 1@5"}));
    EXPECT_EQ(resize(6, 300, 200, true), (strings{"notesresize 300 200 1@6"}));
    EXPECT_EQ(resize(7, 300, 200, false), strings{});
    EXPECT_EQ(resize(8, 300, 200, false), (strings{"searchresize 300 200@8"}));
    // A window whose object does not exist is left alone.
    std::unique_ptr<RawWindow> raw;
    // The swap leaves the member null while the local pointer owns the window. EXPECT does not
    // leave the test on failure, so the second swap still puts it back.
    std::swap(raw, resultparts.rawwindow);
    EXPECT_EQ(resize(2, 300, 200, false), strings{});
    std::swap(raw, resultparts.rawwindow);
}

TEST_F(ResizeDispatch, IgnoredDuringAnAbortAndPassedToTheDisplayedSolution) {
    chipview.mode2d = 2;
    // Each abort flag is raised alone, which shows that either one is enough to drop the event.
    abortflag = 1;
    EXPECT_EQ(resize(0, 640, 480, false), strings{});
    abortflag = 0;
    fastabortflag = 1;
    EXPECT_EQ(resize(0, 640, 480, false), strings{});
    fastabortflag = 0;
    // Another solution displayed: it takes the event (and draws itself).
    chipindi* other = world.member(1);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, world.master);
    chipgraphdisplay(other);
    clusterdisplay.screenpoints.clear();
    // Emptied after the display call, so that only what the resize itself logs is compared.
    rec->calls.clear();
    clusterwinsize(world.master, 0, 640, 480, false);
    // The resize is addressed to the master, yet these are the 3D view's calls and the other
    // solution stays the displayed one.
    EXPECT_EQ(rec->calls, (strings{"footer@0", "header@0", "repaint@0"}));
    EXPECT_EQ(displayedsolution(), other);
}

TEST_F(ResizeDispatch, AStripWithoutRoomIsClosedAndTheProfilePanelRedrawn) {
    ColorScheme* cs = chipprepared.colorschemes.get();
    ASSERT_NE(cs, nullptr);
    chipview.mode2d = 0;
    resultlayout.splity = 300;
    struct {
        int32_t splitx;
        bool closes;
    } cases[] = {{300, false}, {600, true}};  // 800 - 210 < W + 10 from W = 581
    // For W = 300 the test 590 < 310 fails and the strip stays. For W = 600, 590 < 610 holds, so
    // the strip closes and the profile panel is redrawn once.
    for (const auto& c : cases) {
        cs->stripenabled = 1;
        resultlayout.splitx = int16_t(c.splitx);
        layoutpanes(800, 600);
        rec->calls.clear();
        drawvseparator();
        EXPECT_EQ(cs->stripenabled == 0, c.closes) << c.splitx;
        EXPECT_EQ(rec->calls, c.closes ? strings{"profile@0"} : strings{}) << c.splitx;
    }
    // The horizontal one: S below header + strip height + 60.
    cs->stripenabled = 1;
    // Back to a width at which the vertical separator left the strip open, so the closing below is
    // due to the height.
    resultlayout.splitx = 300;
    // One pixel under the limit of 110 + strip height + 60, the largest S that still closes the
    // strip.
    resultlayout.splity = int16_t(110 + cs->stripheight + 59);
    rec->calls.clear();
    drawhseparator();
    EXPECT_EQ(cs->stripenabled, 0);
    EXPECT_EQ(rec->calls, strings{"profile@0"});
}

}  // namespace
