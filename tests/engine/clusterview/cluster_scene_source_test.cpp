// The scene of a real clustering individual: clusters in display order with
// their members, identity numbers, names and mean profiles, and the genes in
// no cluster.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/support/test_host.h"
#include "tests/support/chipindi_testkit.h"

namespace {

using namespace zm_chip_test;

TEST(SceneOfAClustering, ClustersMembersNamesAndUnassignedGenes) {
    runhost host;
    chipworld w(4, 0);
    // Genes 0..3, 4..7, 8..11; gene 11 left unassigned.
    const char* names[3] = {"Low", "High x", "High yz"};
    std::vector<int32_t> classes;
    ASSERT_TRUE(zm_cluster_test::loadthreeclusters(w, true, classes, names));
    const int32_t savedpca = chipview.showpca;
    chipview.showpca = 0;
    const clusterscene s = scenefromchipindi(w.master, 0, 1, 2);
    chipview.showpca = savedpca;

    ASSERT_EQ(s.profiles.size(), 12u);
    EXPECT_EQ(s.nbrmeasures, 3u);
    ASSERT_EQ(s.clusters.size(), 3u);
    EXPECT_EQ(s.unassigned, std::vector<uint32_t>{11});
    std::set<std::string> seen;
    for (const scenecluster& c : s.clusters) {
        ASSERT_FALSE(c.members.empty());
        // All members of a cluster share one true class; its mean is their mean.
        const int32_t cls = classes[c.members[0]];
        for (uint32_t g : c.members) EXPECT_EQ(classes[g], cls);
        EXPECT_EQ(c.name, names[cls]);
        seen.insert(c.name);
        ASSERT_EQ(c.mean.size(), 3u);
        for (uint32_t e = 0; e < 3; ++e) {
            double sum = 0;
            for (uint32_t g : c.members) sum += s.profiles[g][e];
            EXPECT_NEAR(c.mean[e], sum / double(c.members.size()), 1e-4);
        }
        EXPECT_TRUE(c.sigma.empty());
        EXPECT_TRUE(c.visible);
    }
    EXPECT_EQ(seen.size(), 3u);

    // Painted in 3D without hulls: every gene gets a screen position.
    {
        zm_test::test_host paint(800, 800);
        const chipviewsettings savedview = chipview;
        const resultlayouttype savedlayout = resultlayout;
        chipview.showpoints = 1;
        chipview.showhulls = 0;
        chipview.showunass = 1;
        chipview.dscreen = 600.0f;
        chipview.teta1 = 3.1415927f;
        chipview.teta2 = 0.0f;
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 800;
        draw3dview(w.master, 0, 1, 2, false);
        ASSERT_EQ(clusterdisplay.screenpoints.size(), 24u);
        for (uint32_t g = 0; g < 12; ++g)
            EXPECT_TRUE(clusterdisplay.screenpoints[2 * g] != 0 || clusterdisplay.screenpoints[2 * g + 1] != 0) << g;

        // A final resize reallocates the pixel buffer to exactly w x h, an
        // interim one only enlarges it; in 3D mode each draws and repaints once.
        chipview.mode2d = 2;
        forgetdisplayedsolution();
        paint.repaints.clear();
        clusterwinsize(w.master, 0, 640, 480, false);
        EXPECT_EQ(grenv.pixbufsize, 640u * 480u);
        EXPECT_EQ(resultlayout.drawwidth, 640);
        EXPECT_EQ(resultlayout.drawheight, 480);
        EXPECT_EQ(paint.repaints.size(), 1u);
        clusterwinsize(w.master, 0, 320, 240, true);
        EXPECT_EQ(grenv.pixbufsize, 640u * 480u);
        clusterwinsize(w.master, 0, 320, 240, false);
        EXPECT_EQ(grenv.pixbufsize, 320u * 240u);
        EXPECT_EQ(paint.current_window(), 0);
        chipview = savedview;
        resultlayout = savedlayout;
    }
}

}  // namespace
