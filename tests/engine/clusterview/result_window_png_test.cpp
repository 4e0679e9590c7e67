// Window 0 in its three modes and windows 1 and 2, painted headless on a
// small clustering and written as PNG files beside the test program for a
// look by eye ("window0_heat.png", "window0_2d.png", "window0_3d.png",
// "window1_closest.png", "window2_raw.png"); the pixels the layout fixes are
// checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clusterview/closest_clusters.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/pinned_palette.h"
#include "tests/support/test_host.h"

#ifndef ZM_TEST_OUTPUT
#define ZM_TEST_OUTPUT "."
#endif

namespace {

using namespace zm_chip_test;

std::string outpath(const char* name) { return std::string(ZM_TEST_OUTPUT) + "/" + name; }

TEST(ResultWindowPictures, ThreeModesAndTheSideWindows) {
    runhost host;
    chipworld world(4, 0);
    // Profiles around 0, so that the heat rows show both ends of the ramp.
    const auto profiles = clusters({{-0.5f, -0.3f, -0.1f, 0.1f, 0.3f, 0.5f},
                                    {0.5f, 0.3f, 0.1f, -0.1f, -0.3f, -0.5f},
                                    {-0.4f, 0.4f, -0.4f, 0.4f, -0.4f, 0.4f},
                                    {0.2f, 0.2f, 0.2f, -0.3f, -0.3f, -0.3f}},
                                   15, 0.08f, 11u);
    ASSERT_TRUE(world.loadprofiles(profiles, 4));
    std::vector<int32_t> classes;
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t k = 0; k < 15; ++k) classes.push_back(k == 14 && c == 3 ? -1 : c);
    ASSERT_TRUE(chipworld::setgroups(world.master, classes, nullptr, 4));
    world.master->initialised = 1;
    const chipviewsettings savedview = chipview;
    const resultlayouttype savedlayout = resultlayout;
    const clusterwindowstatetype savedwindow = clusterwindow;
    zm_test::pinned_palette palette;
    zm_test::test_host paint(900, 700);
    installclusterview();
    chipview.showhulls = 1;
    chipview.showcenters = 1;
    chipview.selectedgene = 3;
    resultlayout.splitx = 300;
    resultlayout.splity = 330;
    clusterwindow.heatcellheight = 4;
    forgetdisplayedsolution();
    clusterwinsize(world.master, 0, 900, 700, false);

    struct {
        int32_t mode;
        const char* file;
    } modes[] = {{0, "window0_heat.png"}, {1, "window0_2d.png"}, {2, "window0_3d.png"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.file);
        resultparts.header->SetDisplayMode(world.master, m.mode);
        chipgraphdisplay(world.master);
        const auto& dc = paint.dc(0);
        ASSERT_TRUE(dc.write_png(outpath(m.file).c_str()));
        // The footer band's top line, and its green "Waiting" lamp.
        EXPECT_EQ(dc.pixel(600, 700 - 20), 0xB0B0B0u);
        EXPECT_EQ(dc.pixel(900 - 52, 700 - 10), 0x00FF00u);
        if (m.mode == 0) {
            // The vertical separator's inner band (COLORREF 0xC4B6AA) and the
            // profile panel's plot frame.
            EXPECT_EQ(dc.pixel(302, 400), 0xAAB6C4u);
            EXPECT_EQ(dc.pixel(890, 200), 0xB0B0B0u);
            EXPECT_EQ(resultparts.header->Height(), 110);
        } else {
            EXPECT_EQ(resultparts.header->Height(), 132);
        }
    }
    // Window 1: the first cluster beside its nearest.
    paint.select(1);
    clusterwinsize(world.master, 1, 700, 450, false);
    ASSERT_TRUE(paint.dc(1).write_png(outpath("window1_closest.png").c_str()));
    // The separator of the closest column at 700 / 2.
    EXPECT_EQ(paint.dc(1).pixel(350, 200), 0xA0A0A0u);
    // Window 2: the selected gene's values.
    paint.select(2);
    clusterwinsize(world.master, 2, 600, 500, false);
    rawwinshowgene(3, 1);
    ASSERT_TRUE(paint.dc(2).write_png(outpath("window2_raw.png").c_str()));
    // The splitter's inner band.
    const RawWindow& raw = *resultparts.rawwindow;
    EXPECT_EQ(paint.dc(2).pixel(300, raw.height - raw.curvesheight - 3), 0xAAB6C4u);

    forgetdisplayedsolution();
    chipview = savedview;
    resultlayout = savedlayout;
    clusterwindow = savedwindow;
}

}  // namespace
