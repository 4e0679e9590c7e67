// The header's thumbnail strip: clicks make a cluster current, a double
// click (under 30 ticks, under 2 pixels) sends it to the closest-clusters
// window, the cluster popup's lists, renaming and the colouring scheme made
// from the clustering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clustering/exptree_events.h"
#include "engine/korvexa.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/timerclock.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

using namespace zm_chip_test;

int64_t clockms = 0;

std::vector<std::array<int32_t, 3>>* shownwindows = nullptr;

class Strip : public zm_cluster_test::threeclusterwindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare(800, 600, true));
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 600;
        chipview.mode2d = 0;
        resultparts.header->mode2d = 0;
        resultparts.header->SetWidth(800);
        timerclock::setclock([]() { return clockms; });
        clockms = 100000;
        shownwindows = &shown;
        hostcb.winstate.store([](int32_t w, int32_t s, int32_t f) { shownwindows->push_back({w, s, f}); });
        forgetdisplayedsolution();
        chipgraphdisplay(world.master);
    }
    void TearDown() override {
        timerclock::setclock(nullptr);
        shownwindows = nullptr;
        paint.reset();
        forgetdisplayedsolution();
        restore();
    }
    // x of thumbnail i's middle.
    static int32_t thumb(int32_t i) { return 240 + 85 * i + 40; }
    const group* at(uint32_t p) { return world.master->groupat(p); }

    std::vector<std::array<int32_t, 3>> shown;
};

TEST_F(Strip, ClicksChooseDoubleClicksSendToTheClosestWindow) {
    GraphHeader& h = *resultparts.header;
    ASSERT_TRUE(h.StripClick(world.master, thumb(1), 40));
    EXPECT_EQ(clusterwindow.currentcluster, int32_t(at(1)->number));
    // 30 ticks later (500 ms): two single clicks.
    clockms += 500;
    h.StripClick(world.master, thumb(1), 40);
    EXPECT_TRUE(shown.empty());
    // 29 ticks later, 1 pixel away: a double click.
    clockms += 29 * 1000 / 60;
    h.StripClick(world.master, thumb(1) + 1, 40);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::array<int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(chipview.index1clo, 1);
    // 2 pixels away is a single click again.
    clockms += 100;
    h.StripClick(world.master, thumb(1) + 3, 40);
    EXPECT_EQ(shown.size(), 1u);
    // The unassigned genes' thumbnail refuses.
    clockms += 1000;
    h.StripClick(world.master, thumb(3), 40);
    clockms += 100;
    h.StripClick(world.master, thumb(3), 40);
    EXPECT_EQ(paint->messages.back(), "Not applicable to unclassified genes.");
    // Outside the strip area nothing is hit.
    EXPECT_FALSE(h.StripClick(world.master, 100, 40));
    EXPECT_FALSE(h.StripClick(world.master, thumb(0), 95));
}

TEST_F(Strip, TheVisibilityBoxTogglesItsCluster) {
    GraphHeader& h = *resultparts.header;
    const chipinfo* info = world.master->infoof(at(0)->number);
    ASSERT_TRUE(info->visible);
    h.StripClick(world.master, 240 + 5, 75);
    EXPECT_FALSE(info->visible);
    clockms += 100;  // a second click at once still toggles: the box forgets the click
    h.StripClick(world.master, 240 + 5, 75);
    EXPECT_TRUE(info->visible);
}

TEST_F(Strip, PopupListsOfAClusterAndOfTheUnassignedGenes) {
    GraphHeader& h = *resultparts.header;
    const char* items[33] = {};
    ASSERT_EQ(h.PopupMenu(world.master, thumb(0), 40, items), 15);
    EXPECT_STREQ(items[7], "Set as coloring scheme");
    EXPECT_STREQ(items[14], "Set cluster name");
    EXPECT_EQ(items[15], nullptr);
    clockms += 1000;
    ASSERT_EQ(h.PopupMenu(world.master, thumb(3), 40, items), 8);
    EXPECT_STREQ(items[6], "-");
    EXPECT_STREQ(items[7], "Show experiment tree");
    clockms += 1000;
    EXPECT_EQ(h.PopupMenu(world.master, 100, 40, items), 0);
}

TEST_F(Strip, RenamingRules) {
    GraphHeader& h = *resultparts.header;
    h.StripClick(world.master, thumb(0), 40);
    chipinfo* first = world.master->infoof(at(0)->number);
    chipinfo* second = world.master->infoof(at(1)->number);
    chipview.showcenters = 0;
    // The first name asks to show the centres.
    paint->answers = {"alpha", "yes"};
    h.RenameCurrentCluster(world.master);
    ASSERT_NE(first->name, nullptr);
    EXPECT_STREQ(first->name, "alpha");
    EXPECT_EQ(chipview.showcenters, 1);
    // A name another cluster has is refused.
    clockms += 1000;
    h.StripClick(world.master, thumb(1), 40);
    paint->answers = {"alpha"};
    h.RenameCurrentCluster(world.master);
    EXPECT_EQ(second->name, nullptr);
    EXPECT_EQ(paint->messages.back(), "Sorry, this name is already used for an other cluster.");
    // Cancelled: unchanged; empty: the name goes.
    clockms += 1000;
    h.StripClick(world.master, thumb(0), 40);
    paint->answers = {};
    h.RenameCurrentCluster(world.master);
    EXPECT_STREQ(first->name, "alpha");
    // The unassigned genes cannot be named.
    clockms += 1000;
    h.StripClick(world.master, thumb(3), 40);
    h.RenameCurrentCluster(world.master);
    EXPECT_EQ(paint->messages.back(), "Not applicable to unclassified genes.");
}

TEST_F(Strip, TheClusteringBecomesAColouringScheme) {
    GraphHeader& h = *resultparts.header;
    ColorScheme* cs = chipprepared.colorschemes.get();
    ASSERT_NE(cs, nullptr);
    world.master->infoof(at(1)->number)->setname("beta");
    h.StripClick(world.master, thumb(0), 40);
    const int32_t before = cs->curnbrofschemes;
    h.PopupCommand(world.master, 7);
    ASSERT_EQ(cs->curnbrofschemes, before + 1);
    const std::string text = cs->GeneListText(cs->curselscheme);
    EXPECT_EQ(text.rfind(">>Grp " + std::to_string(at(0)->number) + " Size 4\n", 0), 0u) << text;
    EXPECT_NE(text.find(">>beta\n"), std::string::npos) << text;
    EXPECT_TRUE(cs->stripenabled);
}

}  // namespace

namespace {

// What the cluster menu sent to the experiment tree.
struct treecall {
    std::string kind;
    std::vector<int32_t> genes, experiments;
    bool ask = false, fulldata = false;
};
std::vector<treecall>* treecalls = nullptr;
bool treebuilds = true;

// "Show experiment tree" sends the cluster's genes by every experiment,
// "Set as clustering tree" the clustering (the full-data question only with
// Shift and Alt held, nothing else); each shows window 5 once the tree was
// built, and nothing when it was not (the measure dialog cancelled).
TEST_F(Strip, TheClusterMenuSendsToTheExperimentTreeAndShowsIt) {
    std::vector<treecall> calls;
    treecalls = &calls;
    const exptreeeventhookstable saved = exptreeevents;
    exptreeevents.setexperimentdata = [](int32_t genes, int32_t measures, const int32_t* g, const int32_t* e, bool ask) {
        treecalls->push_back({"experiments", std::vector<int32_t>(g, g + genes), std::vector<int32_t>(e, e + measures), ask});
        return treebuilds;
    };
    exptreeevents.setclusterdata = [](chipindi*, bool ask, bool fulldata) {
        treecalls->push_back({"clusters", {}, {}, ask, fulldata});
        return treebuilds;
    };
    const struct {
        int32_t option;
        uint32_t modifiers;
        bool builds;
        const char* kind;
        bool fulldata;
    } cases[] = {
        {11, 0, true, "experiments", false},
        {12, 0, true, "clusters", false},
        {12, KV_MOD_SHIFT | KV_MOD_ALT, true, "clusters", true},
        {12, KV_MOD_SHIFT | KV_MOD_ALT | KV_MOD_CTRL, true, "clusters", false},
        {12, KV_MOD_SHIFT, true, "clusters", false},
        {11, 0, false, "experiments", false},
        {12, 0, false, "clusters", false},
    };
    GraphHeader& h = *resultparts.header;
    for (const auto& c : cases) {
        calls.clear();
        shown.clear();
        treebuilds = c.builds;
        h.StripClick(world.master, thumb(1), 40);
        const group* g = &world.master->groups[size_t(clusterwindow.currentcluster)];
        setinputstate(c.modifiers, 0);
        h.PopupCommand(world.master, c.option);
        setinputstate(0, 0);
        ASSERT_EQ(calls.size(), 1u) << c.option;
        EXPECT_EQ(calls[0].kind, c.kind);
        EXPECT_TRUE(calls[0].ask);
        EXPECT_EQ(calls[0].fulldata, c.fulldata) << c.option << " modifiers " << c.modifiers;
        if (c.option == 11) {
            EXPECT_EQ(calls[0].genes, std::vector<int32_t>(g->run, g->run + g->count));
            EXPECT_EQ(calls[0].experiments, (std::vector<int32_t>{0, 1, 2}));
        }
        // Window 5 comes to the front with the focus (2) whether the tree
        // was built or the measure dialog cancelled.
        const bool tree = !shown.empty() && shown.back() == std::array<int32_t, 3>{kv_exptreewindow, 1, 2};
        EXPECT_TRUE(tree) << c.option << " built " << c.builds;
    }
    // The unassigned genes' menu sends them as option 7.
    calls.clear();
    treebuilds = true;
    clusterwindow.currentcluster = int32_t(world.master->groupcapacity);
    h.PopupCommand(world.master, 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "experiments");
    EXPECT_EQ(calls[0].genes, (std::vector<int32_t>{11}));
    exptreeevents = saved;
    treecalls = nullptr;
}

}  // namespace
