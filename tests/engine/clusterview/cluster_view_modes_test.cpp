// Window 0 of a clustering result is never left blank: the heat-map mode
// paints its cluster panels, the 2D and 3D views place every gene, and
// showing it does not change the stored view mode.
#include <gtest/gtest.h>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

using namespace zm_chip_test;

TEST(ClusterViewModes, EveryViewModeDrawsTheSceneAndKeepsTheMode) {
    runhost host;
    chipworld w(4, 0);
    const char* names[3] = {"A", "B", "C"};
    std::vector<int32_t> classes;
    ASSERT_TRUE(zm_cluster_test::loadthreeclusters(w, false, classes, names));

    const chipviewsettings savedview = chipview;
    const resultlayouttype savedlayout = resultlayout;
    struct modecase {
        int32_t mode;
        bool drawn;
    };
    const modecase cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const modecase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        zm_test::test_host paint(800, 800);
        chipview.showpoints = 1;
        chipview.showhulls = 0;
        chipview.showunass = 1;
        chipview.dscreen = 600.0f;
        chipview.teta1 = 3.1415927f;
        chipview.teta2 = 0.0f;
        chipview.mode2d = c.mode;
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 800;
        clusterdisplay.screenpoints.clear();
        forgetdisplayedsolution();
        chipgraphdisplay(w.master);
        uint32_t placed = 0;
        for (size_t g = 0; g + 1 < clusterdisplay.screenpoints.size(); g += 2)
            if (clusterdisplay.screenpoints[g] != 0 || clusterdisplay.screenpoints[g + 1] != 0) ++placed;
        EXPECT_EQ(placed, c.drawn ? 12u : 0u);
        if (c.mode == 0) {
            // The first gene row of the first block: heat cells, not the
            // pane's background.
            const uint32_t px = paint.dc(0).pixel(40, resultheaderheight() + 27);
            EXPECT_NE(px, 0xFFFFFFu);
            EXPECT_NE(px, 0xF0F0F0u);
        }
        EXPECT_EQ(chipview.mode2d, c.mode);
        EXPECT_EQ(paint.current_window(), 0);
    }
    forgetdisplayedsolution();
    chipview = savedview;
    resultlayout = savedlayout;
}

}  // namespace
