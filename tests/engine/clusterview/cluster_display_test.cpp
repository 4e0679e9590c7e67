// The display of a solution: the order of what it draws in each view mode,
// the first display of a dataset, the progress-only redraw of a run status,
// the current cluster, and the small window services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/engine/clusterview/window_recorder.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

using strings = std::vector<std::string>;

class GraphDisplay : public zm_cluster_test::threeclusterwindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare(320, 240, true));
        rec = std::make_unique<zm_cluster_test::windowrecorder>();
        forgetdisplayedsolution();
        clusterfirstdisplay = 0;
        clusterprogressonly = 0;
        chipview.dscreen = 600.0f;
        chipview.showhulls = 0;
        chipview.selectedgene = -1;
        clusterwindow.currentcluster = 0;
    }
    void TearDown() override {
        rec.reset();
        paint.reset();
        forgetdisplayedsolution();
        clusterfirstdisplay = 0;
        clusterprogressonly = 0;
        classmarkermode = 0;
        restore();
        clusterwindow = clusterwindowstatetype();
    }
    strings display() {
        rec->calls.clear();
        EXPECT_EQ(chipgraphdisplay(world.master), 0);
        EXPECT_EQ(grenv.device, 0);
        return rec->calls;
    }

    std::unique_ptr<zm_cluster_test::windowrecorder> rec;
};

TEST_F(GraphDisplay, EachViewModeDrawsItsPartsInOrder) {
    world.pop->age = 5;  // no new best: the search results are not refreshed
    const strings before = {"infotabs@0", "search 0@0", "closest@0", "keep@0"};
    struct {
        int32_t mode;
        strings then;
    } cases[] = {
        {0, {"header@0", "panes@0", "rawgene -1@0", "footer@0"}},
        {1, {"2d 0 1@0", "header@0"}},
        {2, {"header@0", "footer@0"}},
    };
    for (const auto& c : cases) {
        chipview.mode2d = c.mode;
        strings want = before;
        want.insert(want.end(), c.then.begin(), c.then.end());
        EXPECT_EQ(display(), want) << "mode " << c.mode;
        EXPECT_EQ(resultparts.header->Height(), c.mode == 0 ? 110 : 132);
    }
    // The class-marker analysis: its main control draws the heat-map mode;
    // no closest clusters, no current-cluster choice.
    classmarkermode = 1;
    chipview.mode2d = 0;
    EXPECT_EQ(display(), (strings{"infotabs@0", "search 0@0", "maindraw@0"}));
}

TEST_F(GraphDisplay, FirstDisplayDrawsTheSideWindowsOnce) {
    world.pop->age = 0;  // a new best: the search results are refreshed
    chipview.mode2d = 2;
    chipview.selectedgene = 3;
    clusterfirstdisplay = 1;
    rec->comparerequest = true;
    // Progress charts, the selected gene, the experiment tree, the notes at
    // the size of their window; then the comparison's pending redraw.
    EXPECT_EQ(display(), (strings{"repaint@3", "rawgene 3@0", "treedraw@0", "notesresize 320 240 0@0",
                                  "comparedraw@4", "repaint@4", "infotabs@0", "search 1@0", "closest@0", "keep@0",
                                  "header@0", "footer@0"}));
    EXPECT_EQ(clusterfirstdisplay, 0);
    rec->comparerequest = false;
    EXPECT_EQ(display(), (strings{"infotabs@0", "search 1@0", "closest@0", "keep@0", "header@0", "footer@0"}));
}

TEST_F(GraphDisplay, ProgressOnlyRedrawsTheChartsAlone) {
    world.pop->age = 5;
    chipview.mode2d = 2;
    clusterprogressonly = 1;
    EXPECT_EQ(display(), (strings{"infotabs@0", "search 0@0", "repaint@3"}));
}

TEST_F(GraphDisplay, TheUnclassifiedGroupBecomesCurrentForASelectedGene) {
    chipview.mode2d = 3;  // no view: only the current cluster matters here
    struct {
        int32_t selected;
        int32_t want;
    } cases[] = {{-1, -1}, {11, int32_t(world.master->groupcapacity)}};
    for (const auto& c : cases) {
        clusterwindow.currentcluster = -1;
        chipview.selectedgene = c.selected;
        display();
        EXPECT_EQ(clusterwindow.currentcluster, c.want) << c.selected;
    }
}

TEST_F(GraphDisplay, KeepsACurrentClusterOrTakesTheFirst) {
    resetclusterwindowhooks();
    chipview.mode2d = 3;
    clusterwindow.currentcluster = -1;
    clusterwindow.rememberedcount = 0;
    chipgraphdisplay(world.master);
    EXPECT_EQ(clusterwindow.currentcluster, int32_t(world.master->groupat(0)->number));
    const int32_t other = int32_t(world.master->groupat(2)->number);
    setcurrentclusterof(world.master, other);
    chipgraphdisplay(world.master);
    EXPECT_EQ(clusterwindow.currentcluster, other);
}

TEST_F(GraphDisplay, ContrastFactorIsStored) {
    chipview.mode2d = 3;
    clusterwindow.contrast = 2.0f;
    display();
    EXPECT_FLOAT_EQ(clusterwindow.contrastfactor, 3.5f);
}

TEST_F(GraphDisplay, ClassMarkerModeKeepsTheHullsOfAnotherSolution) {
    chipview.mode2d = 3;
    chipindi* other = world.member(1);
    ASSERT_NE(other, nullptr);
    chipgraphdisplay(other);
    ConvexHull3D& hull = clusterhull(12, 4);
    hull.AddVertex(1, 2, 3, 0, 0);
    classmarkermode = 1;
    display();
    EXPECT_GT(hull.vertexcount, 0);
    classmarkermode = 0;
    chipgraphdisplay(other);
    EXPECT_EQ(hull.vertexcount, 0);
}

// ---- small services ---------------------------------------------------------

std::vector<std::array<int32_t, 3>>* winstates = nullptr;

TEST(WindowServices, SearchWindowIsShownInFront) {
    zm_test::test_host paint(100, 100);
    std::vector<std::array<int32_t, 3>> got;
    winstates = &got;
    hostcb.winstate.store([](int32_t w, int32_t show, int32_t front) { winstates->push_back({w, show, front}); });
    showsearchwindow();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::array<int32_t, 3>{8, 1, 1}));
    winstates = nullptr;
}

TEST(WindowServices, PreparedDataArmTheFirstDisplayAndAResetPaintsTheEmptyWindows) {
    zm_chip_test::runhost host;
    zm_chip_test::chipworld world{4, 0};
    installclusterview();
    clusterfirstdisplay = 0;
    const auto profiles = zm_chip_test::clusters({{1, 1, 1}, {9, 1, 1}}, 4, 0.2f, 3u);
    ASSERT_TRUE(world.loadprofiles(profiles, 2));
    EXPECT_EQ(clusterfirstdisplay, 1);
    clusterfirstdisplay = 0;

    zm_test::test_host paint(100, 100);
    EXPECT_TRUE(world.inst->MMIreset(0, world.pop));
    EXPECT_TRUE(paint.repaints.empty());
    EXPECT_TRUE(world.inst->MMIreset(1, world.pop));
    EXPECT_EQ(paint.repaints, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    for (int32_t w = 0; w <= 4; ++w) EXPECT_EQ(paint.dc(w).pixel(50, 50), 0xE0E0E0u) << "window " << w;
}

}  // namespace
