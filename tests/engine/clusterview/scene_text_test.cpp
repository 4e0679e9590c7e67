// The 3D scene text of the published 3D page: goldens of a small scene with
// a hidden cluster, the three identifier modes, the facet block without
// hulls, quoted names, and every cluster hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clusterview/cluster_scene.h"
#include "engine/core/kvstring.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/pinned_palette.h"
#include "tests/support/test_host.h"

namespace {

// Fixes the view settings that the scene text depends on, so that the goldens stay exact. A test
// takes scene(), changes it if needed, and passes it to text(), which draws it and returns what
// was written. The settings are globals, hence the saving before and the restoring after each
// test.
class SceneText : public ::testing::Test {
protected:
    void SetUp() override {
        savedview = chipview;
        savedlayout = resultlayout;
        saveddisplay = clusterdisplay;
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 800;
        resultparts.header = std::make_unique<GraphHeader>(800);
        resultparts.header->mode2d = 2;
        chipview.teta1 = 3.1415927f;
        chipview.teta2 = chipview.teta3 = 0.0f;
        chipview.perspec = 1.0f;
        chipview.deltax = chipview.deltay = 0.0f;
        chipview.dscreen = 600.0f;
        chipview.showpoints = 1;
        chipview.showhulls = 0;
        chipview.showcenters = 1;
        chipview.showunass = 1;
        chipview.showlines = 0;
        chipview.showvariances = 0;
        chipview.showvalactivities = 0;
        chipview.simplepoints = 1;
        // The range 0 to 1 is centred on 0.5 and spans 580 units: with the angles and shifts
        // above, a value v lands at (v - 0.5) * 580, and the third coordinate has 800 added.
        setscenescaling(0.0f, 1.0f);
        resetclusterhull();
    }
    void TearDown() override {
        // Hull state outlives a single drawing, so it is cleared here as well as in SetUp, or the
        // next user would start with this scene's.
        resetclusterhull();
        chipview = savedview;
        resultlayout = savedlayout;
        clusterdisplay = saveddisplay;
        resultparts.header.reset();
    }
    // Cluster ID 1 (genes 0-2, named), cluster ID 2 (genes 3-4, hidden),
    // gene 5 unassigned.
    clusterscene scene() {
        clusterscene s;
        s.nbrmeasures = 3;
        s.experimentnames = {"E0", "E1", "E2"};
        // The scene stores pointers into the fixture's values, so it must not outlive the fixture.
        for (auto& p : values) s.profiles.push_back(p.data());
        // The tab in the second name, like the quotes in a description and in the cluster name
        // below, would disturb the quoted fields of the text; each is expected to come out as a
        // space.
        s.genenames = {"G0", "G\t1", "G2", "G3", "G4", "G5"};
        s.descriptions = {"d\"0", "", "d2", "", "", ""};
        scenecluster a;
        a.id = 1;
        a.members = {0, 1, 2};
        a.name = "a\"b";
        a.mean = {0.5f, 0.5f, 0.5f};
        scenecluster b;
        b.id = 2;
        b.members = {3, 4};
        b.visible = false;
        b.mean = {0.2f, 0.2f, 0.2f};
        s.clusters = {a, b};
        s.unassigned = {5};
        return s;
    }
    std::string text(const clusterscene& s, int32_t mode) {
        // The drawing needs a host to paint on, even though only the text is returned; it must
        // exist before the call below.
        zm_test::test_host paint(800, 800);
        KvString out;
        drawclusterscene(s, 0, 1, 2, false, &out, mode);
        return out.text();
    }
    std::vector<std::vector<float>> values = {{0, 0, 0},       {1, 1, 1},       {0.5f, 0.5f, 0.5f},
                                              {0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}, {1, 0, 0.5f}};
    zm_test::pinned_palette palette;
    chipviewsettings savedview;
    resultlayouttype savedlayout;
    clusterdisplaytype saveddisplay;
};

TEST_F(SceneText, GoldenWithAHiddenClusterInTheThreeModes) {
    // Four points are the three genes of cluster 1 and the unassigned one; the two genes of the
    // hidden cluster are not counted and its colour is not listed.
    const std::string head = "NBRCOLORS 1\nCOLOR 0 0 0 127\nNBRPOINTS 4\n";
    // The axis names run from the last experiment to the first. The label sits at the cluster's
    // mean, where 0.5 in all three gives 0, 0, 800, and puts the member count before the name.
    const std::string tail =
        "NBRFACETS 0\nNBRLABELS 1\nA 0 1.00 \"E2\"\nA 1 1.00 \"E1\"\nA 2 1.00 \"E0\"\nMIN 0.00\n"
        "L 0 0.0 0.0 800.0 0.0 0.0 800.0 \"(3) a b\"\n";
    // Mode 0 writes coordinates only. The unassigned gene has the values 1, 0, 0.5 and so lands at
    // 290, -290, 800, with -1 in place of a colour index.
    EXPECT_EQ(text(scene(), 0), head +
                                    "P 0 -290.0 -290.0 510.0\nP 0 290.0 290.0 1090.0\nP 0 0.0 0.0 800.0\n"
                                    "P -1 290.0 -290.0 800.0\n" +
                                    tail);
    EXPECT_EQ(text(scene(), 1), head +
                                    "P 0 -290.0 -290.0 510.0 \"G0\"\nP 0 290.0 290.0 1090.0 \"G 1\"\n"
                                    "P 0 0.0 0.0 800.0 \"G2\"\nP -1 290.0 -290.0 800.0 \"G5\"\n" +
                                    tail);
    // Mode 2 adds the description after the name, but an empty one is left out altogether, as for
    // the second gene and the unassigned one.
    EXPECT_EQ(text(scene(), 2), head +
                                    "P 0 -290.0 -290.0 510.0 \"G0\" \"d 0\"\nP 0 290.0 290.0 1090.0 \"G 1\"\n"
                                    "P 0 0.0 0.0 800.0 \"G2\" \"d2\"\nP -1 290.0 -290.0 800.0 \"G5\"\n" +
                                    tail);
}

TEST_F(SceneText, UnnamedClustersShowTheirSizeAndHiddenPointsAreCounted) {
    clusterscene s = scene();
    s.clusters[0].name.clear();
    chipview.showunass = 0;
    chipview.showpoints = 0;
    const std::string t = text(s, 0);
    // The visible cluster's genes count, without P lines; the unassigned
    // genes are not shown.
    EXPECT_NE(t.find("NBRPOINTS 3\nNBRFACETS 0\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\"Size 3\"\n"), std::string::npos) << t;
}

TEST_F(SceneText, EveryClusterHiddenKeepsTheAxisLines) {
    clusterscene s = scene();
    s.clusters[0].visible = false;
    // Cluster 2 is already hidden by scene(); the unassigned gene belongs to no cluster and would
    // still count as a point if it were not switched off separately.
    chipview.showunass = 0;
    EXPECT_EQ(text(s, 0), "NBRCOLORS 0\nNBRPOINTS 0\nNBRFACETS 0\nNBRLABELS 0\nA 0 1.00 \"E2\"\nA 1 1.00 \"E1\"\n"
                          "A 2 1.00 \"E0\"\nMIN 0.00\n");
}

}  // namespace
