// The footer band of a class-marker page: the press and hint routing from
// the page to its footer, the buttons' actions, and the signal per run
// state with the idle tick's blinking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/classmarkerview/cm_graph_footer.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/clustering/exptree_events.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/clusterview/view_parts.h"
#include "engine/stats/data_preparation.h"
#include "engine/graphics/grenv.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;

std::vector<int32_t> prefcalls;
int32_t treecalls = 0;
int32_t runanswer = 0;

struct footerworld {
    footerworld() {
        w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}}, {"A|a", "A|b", "B|c", "B|d"});
        host = std::make_unique<zm_test::test_host>(599, 799);
        w.control()->ResizeAll(599, 799, false);
        prefcalls.clear();
        treecalls = 0;
        resultdialoghooks.colourpreferences = [](int32_t cluster) {
            prefcalls.push_back(cluster);
            return true;
        };
        savedtree = exptreeevents;
        exptreeevents.usealldata = [](bool) {
            ++treecalls;
            return true;
        };
    }
    ~footerworld() {
        resetresultdialoghooks();
        exptreeevents = savedtree;
        stoprequested = 0;
    }
    // A press on the page at (x, y), with the button held for 20 ticks.
    void press(Display3& page, int32_t x, int32_t y) {
        host->script_mouse({{0, x, y, true}, {20, x, y, false}});
        page.MouseDown(x, y);
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
    exptreeeventhookstable savedtree;
};

TEST(CmGraphFooter, PageHandsItsBottomBandToTheFooter) {
    footerworld e;
    Display3& m = e.w.master();
    ASSERT_TRUE(m.footer);
    const int32_t y = m.footer->Top() + 10;
    EXPECT_EQ(m.footer->Top(), m.layout.height - 20);
    struct row {
        int32_t x;
        const char* hint;
    };
    const row rows[] = {
        {20, "Search genes"},
        {80, "Open the preferences window"},
        {180, "Send the genes in the current tab\nto the experiment tree window"},
        {260, "Save your results as images"},
        {400, nullptr},
    };
    for (const row& r : rows) {
        const char* h = m.MouseHint(r.x, y);
        EXPECT_STREQ(h ? h : "(none)", r.hint ? r.hint : "(none)") << r.x;
    }

    // Preferences: the colour preferences on no cluster.
    e.press(m, 80, y);
    EXPECT_EQ(prefcalls, std::vector<int32_t>{-1});
    // Experiment Tree without a tree window sends nothing; Find and the
    // empty part of the band open no preferences.
    e.press(m, 180, y);
    e.press(m, 20, y);
    e.press(m, 400, y);
    EXPECT_EQ(treecalls, 0);
    EXPECT_EQ(prefcalls.size(), 1u);
    // With a tree window the analysis's data go to it.
    std::unique_ptr<ExpTreeHolder> savedtree = std::move(chipprepared.exptree);
    chipprepared.exptree = std::make_unique<ExpTreeSections>(kv_exptreewindow);
    e.press(m, 180, y);
    chipprepared.exptree = std::move(savedtree);
    EXPECT_EQ(treecalls, 1);
    EXPECT_EQ(prefcalls.size(), 1u);
    // A result tab has its own footer.
    Display3& r = *e.w.control()->page(1);
    ASSERT_TRUE(r.footer);
    EXPECT_NE(r.footer.get(), m.footer.get());
    e.press(r, 80, r.footer->Top() + 10);
    EXPECT_EQ(prefcalls.size(), 2u);
    // The page follows its size.
    m.Resize(500, 600);
    EXPECT_EQ(m.footer->Top(), 580);
    EXPECT_EQ(m.footer->width, 500);
}

TEST(CmGraphFooter, PublishIsRefusedDuringARun) {
    footerworld e;
    Display3& m = e.w.master();
    hostcb.ggastate.store([]() -> int32_t { return 1; });
    e.press(m, 260, m.footer->Top() + 10);
    ASSERT_EQ(e.host->messages.size(), 1u);
    EXPECT_EQ(e.host->messages[0],
              "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
    hostcb.ggastate.store([]() -> int32_t { return 0; });
    e.press(m, 260, m.footer->Top() + 10);
    EXPECT_EQ(e.host->messages.size(), 1u);
}

TEST(CmGraphFooter, StateBoxAndLampsPerRunState) {
    footerworld e;
    hostcb.ggastate.store([]() -> int32_t { return runanswer; });
    struct {
        int32_t answer;
        uint8_t stop;
        int32_t state;
        uint32_t box;  // the state box's fill as a pixel
    } cases[] = {{0, 0, 0, 0x007F00u}, {1, 1, 1, 0xFF8020u}, {1, 0, 2, 0xFF0000u}, {2, 0, 2, 0xFF0000u},
                 {2, 1, 1, 0xFF8020u}};
    CMGraphFooter& f = *e.w.master().footer;
    f.width = 599;
    const int32_t top = f.Top();
    for (const auto& c : cases) {
        runanswer = c.answer;
        stoprequested = c.stop;
        EXPECT_EQ(CMGraphFooter::RunState(), c.state) << c.answer << " " << int(c.stop);
        grselectdevice(0);
        EXPECT_TRUE(f.DrawState(false));
        EXPECT_EQ(e.host->dc(0).pixel(599 - 72, top + 4), c.box) << c.answer << " " << int(c.stop);
    }
    stoprequested = 0;
    // Running (on hold shows as running): the red lamp blinks with the tick.
    runanswer = 2;
    f.ticks = 1;
    EXPECT_TRUE(f.DrawState(true));
    EXPECT_EQ(e.host->dc(0).pixel(599 - 12, top + 10), 0xFF0000u);
    f.Tick();
    EXPECT_TRUE(f.DrawState(true));
    EXPECT_EQ(e.host->dc(0).pixel(599 - 12, top + 10), 0x7F0000u);
    // Waiting: drawn once, then the idle tick draws nothing.
    runanswer = 0;
    EXPECT_TRUE(f.DrawState(true));
    EXPECT_EQ(e.host->dc(0).pixel(599 - 52, top + 10), 0x00FF00u);
    EXPECT_FALSE(f.DrawState(true));
}

TEST(CmGraphFooter, IdleTickRefreshesTheCurrentTabsFooter) {
    footerworld e;
    KvMainControl& c = *e.w.control();
    ASSERT_TRUE(c.curpage);
    CMGraphFooter& f = *c.curpage->footer;
    f.laststate = -1;
    const int32_t ticks = f.ticks;
    EXPECT_TRUE(clusterwindowhooks.cmspendtime());
    EXPECT_EQ(f.ticks, ticks + 1);
    EXPECT_FALSE(clusterwindowhooks.cmspendtime());
    EXPECT_EQ(f.ticks, ticks + 2);
}

}  // namespace
