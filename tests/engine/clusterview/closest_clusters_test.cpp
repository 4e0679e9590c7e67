// The Closest Clusters window: its settings held to the clusters, the
// closest range wrapping under the arrows and the wheel, the last column
// taking the remainder, and the pictures of the main window leaving every
// layout value as it was.
#include <gtest/gtest.h>

#include <vector>

#include "engine/clusterview/closest_clusters.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/view_selection.h"
#include "engine/data/gene_matrix.h"
#include "engine/korvexa.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/scene_pictures.h"
#include "engine/core/host_callbacks.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

using namespace zm_chip_test;

class Closest : public zm_cluster_test::resultwindowtest {
protected:
    void SetUp() override {
        keep();
        const auto profiles = clusters({{1, 1, 1}, {9, 1, 1}, {1, 9, 9}, {9, 9, 1}, {5, 5, 9}}, 3, 0.2f, 7u);
        ASSERT_TRUE(world.loadprofiles(profiles, 5));
        std::vector<int32_t> classes;
        for (int32_t c = 0; c < 5; ++c)
            for (int32_t k = 0; k < 3; ++k) classes.push_back(c);
        ASSERT_TRUE(chipworld::setgroups(world.master, classes, nullptr, 5));
        world.master->initialised = 1;  // an evaluated grouping
        paint = std::make_unique<zm_test::test_host>(700, 500);
        clusterwindow.closestwidth = 700;
        clusterwindow.closestheight = 500;
    }
    void TearDown() override {
        paint.reset();
        restore();
    }
    void refresh() {
        resultview.closestrefresh = 1;
        refreshclosestclusters(world.master, false);
    }
};

TEST_F(Closest, SettingsAreHeldToTheClusters) {
    struct {
        int32_t i1, i2, shown;
        int32_t w1, w2, wshown;
    } cases[] = {
        {-1, 1, 2, 0, 1, 2},  // nothing chosen: the first cluster
        {7, 1, 2, 0, 1, 2},   // beyond the clusters
        {2, 4, 2, 2, 1, 2},   // the range would end beyond c - 1
        {2, 3, 9, 2, 1, 4},   // at most c - 1 shown
        {1, 2, 0, 1, 1, 1},   // none shown: one
        {3, 2, 2, 3, 2, 2},   // kept
    };
    for (const auto& c : cases) {
        chipview.index1clo = c.i1;
        chipview.index2clo = c.i2;
        chipview.nofshownclo = c.shown;
        refresh();
        EXPECT_EQ(chipview.index1clo, c.w1) << c.i1 << " " << c.i2 << " " << c.shown;
        EXPECT_EQ(chipview.index2clo, c.w2) << c.i1 << " " << c.i2 << " " << c.shown;
        EXPECT_EQ(chipview.nofshownclo, c.wshown) << c.i1 << " " << c.i2 << " " << c.shown;
    }
    EXPECT_EQ(resultview.closestrefresh, 0);
}

TEST_F(Closest, TheClosestRangeWrapsUnderTheWheel) {
    // 5 clusters, 2 shown, the first shown at position 3: the next step
    // wraps back to 1; the previous step from 1 goes to 3.
    chipview.index1clo = 0;
    chipview.nofshownclo = 2;
    chipview.index2clo = 3;
    closestclusterswheel(world.master, 600, 100, -1);
    EXPECT_EQ(chipview.index2clo, 1);
    closestclusterswheel(world.master, 600, 100, 1);
    EXPECT_EQ(chipview.index2clo, 3);
    // Left of the first column the wheel steps the chosen cluster and
    // clears the hot gene.
    chipview.selobjclo = 4;
    closestclusterswheel(world.master, 10, 100, 1);
    EXPECT_EQ(chipview.index1clo, 4);
    EXPECT_EQ(chipview.index2clo, 1);
    EXPECT_EQ(chipview.selobjclo, -1);
    closestclusterswheel(world.master, 10, 100, -1);
    EXPECT_EQ(chipview.index1clo, 0);
    // Keys: right adds a column, left removes one.
    closestclusterskey(world.master, 29);
    EXPECT_EQ(chipview.nofshownclo, 3);
    closestclusterskey(world.master, 28);
    closestclusterskey(world.master, 28);
    EXPECT_EQ(chipview.nofshownclo, 1);
    closestclusterskey(world.master, 28);
    EXPECT_EQ(chipview.nofshownclo, 1);
}

TEST_F(Closest, APressInTheWindowStepsTheChosenClusterByItsArrows) {
    // The press reaches the window through the solution's event entry, as
    // the host delivers it.
    installclusterview();
    forgetdisplayedsolution();
    chipgraphdisplay(world.master);
    chipview.index1clo = 0;
    chipview.index2clo = 2;
    chipview.selobjclo = 3;
    refresh();
    const int32_t half = 700 / 2;
    struct tc {
        int32_t x, index1;
    };
    for (const tc c : {tc{13, 4}, tc{13, 3}, tc{half - 12, 4}, tc{half - 12, 0}}) {
        world.master->grmousedn(c.x, 10, kv_winclosest);
        EXPECT_EQ(chipview.index1clo, c.index1) << "press at " << c.x;
        EXPECT_EQ(chipview.index2clo, 1);
        EXPECT_EQ(chipview.selobjclo, -1);
    }
    forgetdisplayedsolution();
    resetchipeventhooks();
}

TEST_F(Closest, TheLastColumnTakesTheRemainder) {
    // 700 / 3 = 233: columns at 0, 233, 466; the last is 234 wide.
    chipview.index1clo = 0;
    chipview.index2clo = 1;
    chipview.nofshownclo = 2;
    refresh();
    // Separator bars at the left edge of every closest column.
    EXPECT_EQ(paint->dc(1).pixel(233, 200), 0xA0A0A0u);
    EXPECT_EQ(paint->dc(1).pixel(466, 200), 0xA0A0A0u);
    // The last column's caption box reaches the window's right edge.
    const uint32_t caption = paint->dc(1).pixel(699, 500 - 10);
    EXPECT_EQ(caption, paint->dc(1).pixel(600, 500 - 10));
    EXPECT_NE(caption, 0xFFFFFFu);
}

TEST_F(Closest, PicturesLeaveTheLayoutAsItWas) {
    resultlayout.drawwidth = 640;
    resultlayout.drawheight = 480;
    resultlayout.splitx = 200;
    resultlayout.splity = 250;
    chipview.dscreen = 700.0f;
    chipview.deltax = 12.0f;
    const resultlayouttype before = resultlayout;
    auto same = [&] {
        EXPECT_EQ(resultlayout.drawwidth, before.drawwidth);
        EXPECT_EQ(resultlayout.drawheight, before.drawheight);
        EXPECT_EQ(resultlayout.splitx, before.splitx);
        EXPECT_EQ(resultlayout.splity, before.splity);
        EXPECT_EQ(chipview.dscreen, 700.0f);
        EXPECT_EQ(chipview.deltax, 12.0f);
        EXPECT_TRUE(clusterdisplay.decorations);
    };
    // Cancelled (the host's size dialog answers 0), then saved.
    for (int32_t answer : {0, 1}) {
        static int32_t reply = 0;
        reply = answer;
        hostcb.getsavegrwinareadata.store([](int32_t, int32_t, int32_t, int32_t, int32_t* w, int32_t* h, const char*) {
            *w = 300;
            *h = 200;
            return reply;
        });
        save3dimage(world.master);
        same();
        save2dimage(world.master);
        same();
        saveprofilesimage(world.master);
        same();
    }
}

// A page of the web site draws each cluster's picture with that cluster's
// curves and no selected gene, and the window's redraws between the
// pictures tell the raw-data window so.  Once the pictures are done the
// window is drawn again as it was: the raw-data window shows the selected
// gene again, not "Select a gene to display values".
TEST_F(Closest, ClusterPicturesLeaveTheRawDataWindowOnTheSelectedGene) {
    resultparts.rawwindow = std::make_unique<RawWindow>(0);
    resultparts.rawwindow->table.SetRowCount(int32_t(curmatrix.nbrmeasures));
    // The host draws a redraw request at once, as the programs' GUI thread
    // does for a request from the thread that writes the site.
    setgraphrequestfunc([](intptr_t object, intptr_t, int32_t) -> intptr_t {
        return chipgraphdisplay(static_cast<chipindi*>(reinterpret_cast<individual*>(object)));
    });
    chipview.mode2d = 0;
    chipgraphdisplay(world.master);
    selectgene(world.master, 4);
    ASSERT_EQ(resultparts.rawwindow->table.gene, 4);
    for (uint32_t i = 0; i < world.master->groupcount; ++i) {
        clusterpicturescope picture(int32_t(world.master->groupat(i)->number));
        saveprofilesjpeg(world.master, "unwritten.jpg", 300, 200, 90);
    }
    EXPECT_EQ(chipview.selectedgene, 4);
    EXPECT_EQ(resultparts.rawwindow->table.gene, 4);
    setgraphrequestfunc(nullptr);
    resultparts.rawwindow.reset();
}

}  // namespace
