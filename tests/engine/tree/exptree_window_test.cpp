#include <gtest/gtest.h>

#include <cmath>

#include <functional>

#include "engine/clusterview/cluster_display.h"
#include "engine/clustering/exptree_events.h"
#include "engine/core/fitness.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "engine/tree/tree_layer.h"
#include "engine/data/chipinstance.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/tree/exptree_panes.h"
#include "engine/tree/exptree_underway.h"
#include "engine/tree/fisheye.h"
#include "engine/tree/heat_colour.h"
#include "engine/tree/tree_dialogs.h"
#include "engine/tree/tree_intake_sources.h"
#include "tests/engine/tree/tree_dialog_host.h"
#include "tests/engine/tree/tree_testkit.h"
#include "tests/support/cluster_testkit.h"
#include "tests/support/model_host.h"

using namespace zm_tree_test;

namespace {

uint32_t rgb(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Four genes over five experiments; experiment names with attributes.
struct fivedata {
    fivedata()
        : data({{1, 2, 9, 9, 4}, {2, 2, 8, 9, 4}, {miss, 3, 7, 7, 4}, {0, 1, 5, 6, 3}}, false) {
        curmatrix.expnames = {"A|x", "B|", "C", "D|d", "E|e"};
        static const uint32_t heat[15] = {0x00E000, 0x00C000, 0x00A000, 0x008000, 0x006000, 0x004000, 0x002000, 0,
                                          0x000020, 0x000040, 0x000060, 0x000080, 0x0000A0, 0x0000C0, 0x0000E0};
        std::copy(heatpalette, heatpalette + 15, keptpalette);
        std::copy(heat, heat + 15, heatpalette);
        clusterwindow.contrast = 60.0f;
        clusterwindow.contrastfactor = 7.0f / 60.0f;
    }
    ~fivedata() {
        std::copy(keptpalette, keptpalette + 15, heatpalette);
        clusterwindow = clusterwindowstatetype{};
    }
    zm_cluster_test::dataset data;
    uint32_t keptpalette[15];
};

std::unique_ptr<ExpTreeWindow> fivetree(dialoghost& d) {
    (void)d;
    auto t = std::make_unique<ExpTreeWindow>(5);
    const int32_t genes[4] = {0, 1, 2, 3}, exps[5] = {0, 1, 2, 3, 4};
    EXPECT_TRUE(t->SetExperimentData(4, 5, genes, exps, false));
    return t;
}

}  // namespace

TEST(ExpTreeIntake, ExperimentDataMakesNamedColouredLeavesAndComputes) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    EXPECT_EQ(t->nodecount, 9);
    EXPECT_EQ(d.shown, (std::vector<std::string>{"Computing tree"}));
    std::vector<std::string> names(5);
    for (int i = 0; i < 5; ++i) names[t->nodes[size_t(i)]->index] = *t->nodes[size_t(i)]->name;
    EXPECT_EQ(names, (std::vector<std::string>{"x", "B|", "C", "d", "e"}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t->nodes[size_t(i)]->classname, std::optional<std::string>("No class"));
        EXPECT_EQ(t->nodes[size_t(i)]->colour, 0xB0B0B0u);  // no experiment classification
    }
    EXPECT_EQ(t->genenames[2], std::optional<std::string>("G2"));
    EXPECT_EQ(t->genedescriptions[0], std::optional<std::string>("d"));
    EXPECT_NE(std::find(d.host.console.begin(), d.host.console.end(), "Received genes 4 measures 5\n"),
              d.host.console.end());
}

TEST(ExpTreeIntake, ExperimentGroupsColourTheLeaves) {
    dialoghost d;
    fivedata data;
    treeintakehooks.experimentclasses = [](treeexperimentclasses& c) {
        c.labels = {"a", "a", "b", "b", "c"};
        c.groupstart = {0, 0, 1, 0, 1};
        return true;
    };
    auto t = fivetree(d);
    treeintakehooks = {};
    std::vector<uint32_t> colour(5);
    for (int i = 0; i < 5; ++i) colour[t->nodes[size_t(i)]->index] = t->nodes[size_t(i)]->colour;
    // Before the first mark red, then the cycle blue, green.
    EXPECT_EQ(colour, (std::vector<uint32_t>{255, 255, 0xFF0000, 0xFF0000, 0x7F00}));
}

TEST(ExpTreeIntake, CancelledMeasureKeepsTheTreeButTheMeasure) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    const int32_t before = t->nodecount;
    d.scripts["Choose distance measure"] = [](intptr_t dlg) {
        dynwinKeyDown(dlg, 9, 0, 0, 0);  // Euclidean -> Pearson
        // Escape: the host ends the dialog with 0.
    };
    EXPECT_FALSE(t->UseAllData(true));
    EXPECT_EQ(t->nodecount, before);
    EXPECT_EQ(t->distancemeasure, 1);
}

TEST(ExpTreeIntake, ClusterDataNeedsTwoClusters) {
    dialoghost d;
    auto t = std::make_unique<ExpTreeWindow>(5);
    EXPECT_FALSE(t->SetClusterData(nullptr, false, false));
    EXPECT_EQ(d.host.messages.back(), "Sorry, there must be at least two clusters.");
}

TEST(ExpTreeIntake, ResultTabMarkersOfOtherGroupsAreMissing) {
    dialoghost d;
    fivedata data;
    classmarkermode = 1;
    treeintakehooks.classmarkertab = [](treeclassmarkertab& tab) {
        tab.resulttab = true;
        tab.resultnumber = 2;
        tab.classes = {{0, 2, "K1", true, 3, 1}, {2, 4, "K2", true, 4, 1}, {4, 5, "K3", true, 5, 2}};
        tab.groupcount = 2;
        tab.sampleenabled = {1, 1, 1, 1, 1};
        tab.samplenames = {"s0", "s1", "s2", "s3", "s4"};
        tab.markers = {{0, 0, -1, false, {1, 2, 3, 4, 5}}, {1, 2, -1, true, {5, 4, 3, 2, 1}}};
        tab.markerlists = {{{0, 1}}};
        return true;
    };
    auto t = std::make_unique<ExpTreeWindow>(5);
    EXPECT_TRUE(t->UseAllData(false));
    treeintakehooks = {};
    classmarkermode = 0;
    ASSERT_EQ(t->genecount, 2);
    ASSERT_EQ(t->measurecount, 5);
    for (int i = 0; i < 5; ++i) {
        const ExpTreeNode& leaf = *t->nodes[size_t(i)];
        // The multi-class marker of class K3 (group 2) has values only at
        // samples of group 2.
        EXPECT_EQ(leaf.profile[1] == miss, leaf.index < 4) << leaf.index;
        EXPECT_EQ(leaf.classgroup, leaf.index < 4 ? 1 : 2);
    }
}

// A node whose two children carry the same class group takes the left
// child's class, colour and group, whatever the class names; a node over
// two groups takes none.  Checked against the leaves under every node.
TEST(ExpTreeIntake, ANodeOverOneClassGroupInheritsIt) {
    dialoghost d;
    fivedata data;
    classmarkermode = 1;
    treeintakehooks.classmarkertab = [](treeclassmarkertab& tab) {
        tab.resulttab = true;
        tab.resultnumber = 2;
        tab.classes = {{0, 2, "K1", true, 3, 1}, {2, 4, "K2", true, 4, 1}, {4, 5, "K3", true, 5, 2}};
        tab.groupcount = 2;
        tab.sampleenabled = {1, 1, 1, 1, 1};
        tab.samplenames = {"s0", "s1", "s2", "s3", "s4"};
        tab.markers = {{0, 0, -1, false, {1, 2, 3, 4, 5}}, {1, 2, -1, true, {5, 4, 3, 2, 1}}};
        tab.markerlists = {{{0, 1}}};
        return true;
    };
    auto t = std::make_unique<ExpTreeWindow>(5);
    EXPECT_TRUE(t->UseAllData(false));
    treeintakehooks = {};
    classmarkermode = 0;
    ASSERT_EQ(t->measurecount, 5);
    // The one group all leaves under a node share, 0 when they differ.
    std::function<int32_t(const ExpTreeNode*)> shared = [&](const ExpTreeNode* n) -> int32_t {
        if (n->isleaf()) return n->classgroup;
        const int32_t a = shared(n->children[0]), b = shared(n->children[1]);
        return a == b ? a : 0;
    };
    int32_t onegroup = 0;
    for (int32_t i = t->measurecount; i < t->nodecount; ++i) {
        const ExpTreeNode& n = *t->nodes[size_t(i)];
        SCOPED_TRACE(n.index);
        const int32_t g = shared(&n);
        EXPECT_EQ(n.classgroup, g);
        EXPECT_EQ(n.classname.has_value(), g != 0);
        if (g != 0) {
            ++onegroup;
            EXPECT_EQ(n.classname, n.children[0]->classname);
            EXPECT_EQ(n.colour, n.children[0]->colour);
        }
    }
    EXPECT_GT(onegroup, 0) << "the fixture holds a node over one group";
}

TEST(ExpTreeWindow, SettingsFollowTheSliders) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    const struct {
        float heatx, heaty;
        bool names, classes, genenames, grid;
    } rows[] = {
        {24, 12, true, true, true, true},
        {11, 12, false, false, true, true},
        {12, 10, true, true, false, true},
        {2, 12, false, false, true, false},
        {24, 2, true, true, false, false},
    };
    for (const auto& r : rows) {
        t->sliders[ts_heatx]->value = r.heatx;
        t->sliders[ts_heaty]->value = r.heaty;
        t->ApplySettings();
        EXPECT_EQ(t->showexperiments != 0, r.names) << r.heatx << " " << r.heaty;
        EXPECT_EQ(t->boxes[tb_experiments]->enabled != 0, r.names);
        EXPECT_EQ(t->showclasses != 0, r.classes);
        EXPECT_EQ(t->showgenenames != 0, r.genenames);
        EXPECT_EQ(t->boxes[tb_genenames]->enabled != 0, r.genenames);
        EXPECT_EQ(t->showgrid != 0, r.grid);
    }
    auto empty = std::make_unique<ExpTreeWindow>(5);
    for (auto& s : empty->sliders) EXPECT_EQ(s->enabled, 0);
    for (auto& b : empty->boxes) EXPECT_EQ(b->enabled, 0);
    EXPECT_EQ(empty->savetree->style, kvbuttondisabled);
}

TEST(ExpTreeWindow, ControlsStayInsideTheirBandClearOfTheTopEdge) {
    dialoghost d;
    auto t = std::make_unique<ExpTreeWindow>(5);
    struct control {
        const char* name;
        int32_t y, height;
    };
    std::vector<control> controls;
    for (int i = 0; i < 7; ++i) controls.push_back({"slider", t->sliders[size_t(i)]->y, t->sliders[size_t(i)]->height});
    for (int i = 0; i < 5; ++i) controls.push_back({"box", t->boxes[size_t(i)]->y, t->boxes[size_t(i)]->height});
    for (KvButton* b : {t->getall.get(), t->savetree.get(), t->loadtree.get(), t->fisheye.get()})
        controls.push_back({b->label, b->y, b->height});
    for (const control& c : controls) {
        SCOPED_TRACE(c.name);
        // Texts drawn beside a control start at its top: 8 pixels keep the
        // first row whole under the window's edge.
        EXPECT_GE(c.y, 8);
        // The band's lower edge (its last pixels) stays free.
        EXPECT_LE(c.y + c.height, t->treepane->y - 6);
    }
}

TEST(ExpTreeWindow, PanesAreConstrained) {
    dialoghost d;
    auto t = std::make_unique<ExpTreeWindow>(5);
    t->treeheight = 200;
    const struct {
        int32_t height, tree, name;
        int32_t tree2, name2, corrections;
    } rows[] = {
        {700, 150, 200, 150, 200, 0},   // fits
        {700, 150, 50, 150, 100, 1},    // name pane at least 100
        {700, 300, 200, 200, 200, 1},   // tree pane at most T
        {700, 20, 200, 50, 200, 1},     // tree pane at least 50
        {400, 150, 200, 150, 100, 2},   // the name pane gives way
        {350, 150, 200, 100, 100, 3},   // then the tree pane too
    };
    for (const auto& r : rows) {
        t->height = r.height;
        t->treepaneheight = r.tree;
        t->namepaneheight = r.name;
        const int32_t n = t->ConstrainPanes();
        EXPECT_EQ(t->treepaneheight, r.tree2) << r.height << " " << r.tree << " " << r.name;
        EXPECT_EQ(t->namepaneheight, r.name2) << r.height << " " << r.tree << " " << r.name;
        EXPECT_EQ(n, r.corrections) << r.height << " " << r.tree << " " << r.name;
    }
}

TEST(ExpTreeWindow, NodeTextsOnClick) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    t->Resize(900, 700, false, true);
    const ExpTreeNode& root = *t->nodes[8];
    const char* text = t->MouseDown(root.x + t->treepane->x, root.y + t->treepane->y);
    ASSERT_NE(text, nullptr);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Node 9 / 9\nClass No class\nDistance %.2f (EUC)", root.height - root.childheight());
    EXPECT_STREQ(text, expected);
    const ExpTreeNode& leaf = *t->nodes[0];
    text = t->MouseDown(leaf.x + t->treepane->x + 2, leaf.y + t->treepane->y - 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "Node 1 / 9\nName " + *leaf.name + "\nClass No class");
}

TEST(ExpTreeWindow, HeadlessPictureShowsTreeHeatMapAndNames) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    t->Resize(900, 700, false, true);
    auto& dc = d.host.dc(5);
    const std::string path = std::string(ZM_TEST_OUTPUT) + "/exptree_window.png";
    ASSERT_TRUE(dc.write_png(path.c_str())) << path;
    // The root's square in its colour (grey), with its black outline.
    const ExpTreeNode& root = *t->nodes[8];
    EXPECT_EQ(dc.pixel(root.x, root.y + 100), rgb(0xB0B0B0));
    EXPECT_EQ(dc.pixel(root.x - 3, root.y + 100), 0u);
    // A leaf's square at the bottom of the tree pane.
    const ExpTreeNode& leaf = *t->nodes[0];
    EXPECT_EQ(dc.pixel(leaf.x, leaf.y + 100), rgb(leaf.colour));
    // A heat cell: leaf slot 1, gene 0, inside the grid lines.
    const int32_t top = t->heatpane->y;
    const int32_t cx = 24 * 1 + 10 + 5, cy = top + 12 * 0 + 5;
    EXPECT_EQ(dc.pixel(cx, cy), rgb(heatcellcolour(t->nodes[1]->profile[0])));
    // The missing value (gene 2 of the leaf with input position 0).
    for (int s = 0; s < 5; ++s) {
        if (t->nodes[size_t(s)]->index != 0) continue;
        EXPECT_EQ(dc.pixel(24 * s + 10 + 5, top + 12 * 2 + 5), rgb(heatmissingcolour));
    }
    // The name pane's colour strip of leaf slot 2.
    EXPECT_EQ(dc.pixel(24 * 2 + 10 + 1, t->namepane->y + 5 + 15), rgb(t->nodes[2]->colour));
}

// The diagram's size: with labels, the circle plus 140 and twice the label
// width across, and the taller of 3 radii and 18 rows per pair of leaves;
// without labels the circle and 20.  A leaf left of the centre gets its
// label on the left, 30 pixels out.
TEST(ExpTreeWindow, FishEyeContentSizeAndLabelSides) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    FishEyeWin fish("Circular Experiment Tree", 750, 550, t.get(), -1, -1);
    FishEyeView& v = *fish.view;
    struct tc {
        bool names, classes;
        float radius, namewidth, classwidth;
        int32_t width, height;
    };
    const int32_t rows = int32_t(18.0f * (5 / 2 + 1));
    const tc cases[] = {
        {true, true, 100, 60, 40, 200 + 140 + 200, 300},
        {true, false, 100, 60, 40, 200 + 140 + 120, 300},
        {false, true, 100, 60, 40, 200 + 140 + 80, 300},
        {true, true, 10, 60, 40, 20 + 140 + 200, rows},
        {false, false, 100, 60, 40, 220, 220},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(testing::Message() << c.names << c.classes << " radius " << c.radius);
        fish.names->checked = c.names;
        fish.classes->checked = c.classes;
        fish.sliders[1]->value = c.radius;
        fish.sliders[2]->value = c.namewidth;
        fish.sliders[3]->value = c.classwidth;
        v.Layout();
        ASSERT_EQ(v.visibleleaves, 5);
        EXPECT_EQ(v.contentwidth, c.width);
        EXPECT_EQ(v.contentheight, c.height);
        if (!c.names && !c.classes) continue;
        int32_t left = 0;
        for (int32_t i = 0; i < v.leafcount; ++i) {
            const auto& leaf = v.records[size_t(i)];
            const bool onleft = std::cos(leaf.angle) < 0;
            EXPECT_EQ(leaf.leftside != 0, onleft) << i;
            EXPECT_FLOAT_EQ(leaf.labelx, onleft ? leaf.x - 30 : leaf.x + 30) << i;
            left += onleft;
        }
        EXPECT_GT(left, 0);
        EXPECT_LT(left, 5);
    }
}

// The circular tree with names and classes, drawn as the dialog opens and
// kept as a picture to look at; the diagram's nodes are discs in their
// colours on the white content.
TEST(ExpTreeWindow, FishEyePictureWithNamesAndClasses) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    FishEyeWin fish("Circular Experiment Tree", 750, 550, t.get(), -1, -1);
    fish.names->checked = 1;
    fish.classes->checked = 1;
    fish.Resize(750, 550, 0);
    fish.FormCreate();
    ASSERT_GE(fish.windownumber, 0);
    auto& dc = d.host.dc(fish.windownumber);
    const std::string path = std::string(ZM_TEST_OUTPUT) + "/fisheye_window.png";
    ASSERT_TRUE(dc.write_png(path.c_str())) << path;
    const FishEyeView& v = *fish.view;
    ASSERT_EQ(v.visibleleaves, 5);
    const auto& leaf = v.records[0];
    EXPECT_NE(dc.pixel(int32_t(leaf.x) + v.x, int32_t(leaf.y) + v.y), rgb(0xFFFFFF)) << "the first leaf's disc";
}

// The leaf number in the name pane's strip is written when it fits inside
// the leaf's box with its halo (text width + 4 up to the column width), and
// never spills over the box's black sides.  Digits are 6 pixels wide.
TEST(ExpTreeWindow, LeafNumbersFitTheirBoxes) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    const struct {
        uint32_t index;
        float heatx;
        bool written;
    } rows[] = {
        {7, 16, true},   {10, 16, true},  {11, 16, true},   {10, 15, false},
        {99, 24, true},  {100, 22, true}, {100, 21, false}, {4, 12, true},
    };
    auto& dc = d.host.dc(5);
    for (const auto& r : rows) {
        t->nodes[0]->index = r.index;
        t->sliders[ts_heatx]->value = r.heatx;
        t->ApplySettings();
        t->Resize(900, 700, false, true);
        const int32_t w = int32_t(r.heatx), cx = 10, ty = t->namepane->y + 5;
        int32_t white = 0, sides = 0;
        for (int32_t y = ty; y < ty + 17; ++y) {
            for (int32_t x = cx + 1; x < cx + w; ++x) white += dc.pixel(x, y) == 0xFFFFFFu ? 1 : 0;
            sides += dc.pixel(cx, y) == 0u && dc.pixel(cx + w, y) == 0u ? 1 : 0;
        }
        EXPECT_EQ(white > 0, r.written) << r.index << " in " << w;
        EXPECT_EQ(sides, 17) << r.index << " in " << w;
    }
}

TEST(ExpTreeWindow, FishEyeDrawsNodesAndKeepsTheSelection) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    int32_t window = -1;
    d.scripts["Circular Experiment Tree"] = [&](intptr_t dlg) {
        auto* fish = reinterpret_cast<FishEyeWin*>(dlg);
        window = fish->windownumber;
        fish->SetSelected(7);
        fish->view->SetAsRoot();
        fish->view->Layout();
        fish->SetSelected(7);
        fish->Redraw();
    };
    FishEyeWin fish("Circular Experiment Tree", 750, 550, t.get(), -1, -1);
    fish.Show();
    ASSERT_GE(window, 0);
    auto& dc = d.host.dc(window);
    const std::string path = std::string(ZM_TEST_OUTPUT) + "/exptree_fisheye.png";
    ASSERT_TRUE(dc.write_png(path.c_str())) << path;
    EXPECT_EQ(fish.view->root, 7);
    EXPECT_EQ(fish.showall->style, kvbuttonnormal);
    EXPECT_EQ(fish.setroot->style, kvbuttondisabled);  // the root itself
    const auto& r = fish.view->records[7];
    const int32_t ox = fish.view->x - fish.view->HOffset(), oy = fish.view->y - fish.view->VOffset();
    // The selected node's red square around its disc.
    EXPECT_EQ(dc.pixel(ox + int32_t(r.x) - 6, oy + int32_t(r.y)), rgb(255));
    // A visible leaf's label box (within the shown rows) is filled in the
    // leaf's colour; its right end holds no text.
    const int32_t lw = fish.view->namewidth + fish.view->classwidth;
    int32_t boxes = 0;
    for (int32_t i = 0; i < fish.view->leafcount; ++i) {
        const auto& leaf = fish.view->records[size_t(i)];
        const int32_t ax = ox + int32_t(leaf.labelx), ay = oy + leaf.labely;
        if (!leaf.visible || ay - 7 < fish.view->y || ay + 7 > fish.view->y + fish.view->height) continue;
        const int32_t right = leaf.leftside ? ax - 30 : ax + 30 + lw;
        EXPECT_EQ(dc.pixel(right - 2, ay - 6), rgb(leaf.node->colour)) << i;
        ++boxes;
    }
    EXPECT_GT(boxes, 0);
    // A leaf of another subtree is hidden.
    int hidden = 0;
    for (const auto& rec : fish.view->records) hidden += rec.visible == 0;
    EXPECT_GT(hidden, 0);
}

// The sliders re-lay the circle as the user moves them: the radius thumb
// dragged (still held, then dropped) and the angle and the radius turned by
// the wheel put every leaf where the new radius and start angle say (leaf
// k at the angle k x 360 / 5 degrees from the start, on the circle around
// the content's centre), and the content grows with the radius.
TEST(ExpTreeWindow, FishEyeSlidersReLayTheDiagram) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    struct road {
        const char* what;
        std::function<void(intptr_t, FishEyeWin&)> move;
    };
    auto dragradius = [](intptr_t w, FishEyeWin& f, bool drop) {
        const KvSlider& s = *f.sliders[1];
        const int32_t x = s.ThumbCentre(), y = s.y + 8;
        ASSERT_EQ(dynwinMouseOk4Drag(w, x, y, 0), 1);
        dynwinMouseDrag(w, x, y, x + 16, y);
        if (drop) dynwinMouseDrop(w, x, y, x + 16, y);
    };
    const road roads[] = {
        {"radius thumb held", [dragradius](intptr_t w, FishEyeWin& f) { dragradius(w, f, false); }},
        {"radius thumb dropped", [dragradius](intptr_t w, FishEyeWin& f) { dragradius(w, f, true); }},
        {"angle wheel", [](intptr_t w, FishEyeWin& f) { dynwinMouseWheel(w, f.sliders[0]->x + 20, f.sliders[0]->y + 8, -2); }},
        {"radius wheel", [](intptr_t w, FishEyeWin& f) { dynwinMouseWheel(w, f.sliders[1]->x + 20, f.sliders[1]->y + 8, 3); }},
    };
    for (const road& r : roads) {
        SCOPED_TRACE(r.what);
        FishEyeWin fish("Circular Experiment Tree", 750, 550, t.get(), -1, -1);
        const float angle = fish.sliders[0]->value, radius = fish.sliders[1]->value;
        d.scripts["Circular Experiment Tree"] = [&](intptr_t w) { r.move(w, fish); };
        fish.Show();
        const float nowangle = fish.sliders[0]->value, nowradius = fish.sliders[1]->value;
        ASSERT_TRUE(nowangle != angle || nowradius != radius) << "the slider moved";
        const FishEyeView& v = *fish.view;
        const int32_t labels = 2 * (v.namewidth + v.classwidth);
        EXPECT_EQ(v.contentwidth, int32_t(2 * nowradius + 140 + labels));
        const float start = nowangle / 360.0f * 6.28318f;
        for (int32_t k = 0; k < v.leafcount; ++k) {
            const auto& leaf = v.records[size_t(k)];
            const float a = float(k) * 6.28318f / 5 + start;
            EXPECT_NEAR(leaf.x, float(v.cx) + std::cos(a) * nowradius, 0.01f) << k;
            EXPECT_NEAR(leaf.y, float(v.cy) + std::sin(a) * nowradius, 0.01f) << k;
        }
    }
}

TEST(ExpTreeDialogs, TabMovesTheMeasure) {
    dialoghost d;
    auto t = std::make_unique<ExpTreeWindow>(5);
    const struct {
        uint8_t from, modifiers, to;
    } rows[] = {{2, 0, 0}, {0, 2, 2}, {0, 0, 1}, {1, 8, 0}};
    for (const auto& r : rows) {
        t->distancemeasure = r.from;
        ChooseTreeParam dialog("Choose distance measure", 250, 120, t.get());
        dialog.KeyDown(9, r.modifiers, 0, 0);
        EXPECT_EQ(dialog.SelectedMeasure(), r.to) << int(r.from) << " " << int(r.modifiers);
    }
}

TEST(ExpTreeDialogs, OversizedBitmapAsksFirst) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    t->sliders[ts_heaty]->value = 50;
    t->genecount = 300;  // heat map 300 x 50 + 10 pixels high
    t->genenames.resize(300);
    t->genedescriptions.resize(300);
    for (int i = 0; i < 5; ++i) t->nodes[size_t(i)]->profile.resize(300, miss);
    t->ApplySettings();
    ChoosePublishTree dialog("Save Experiment Tree As Bitmap", 270, 127, t.get());
    int32_t w = 0, h = 0;
    dialog.BitmapSize(&w, &h);
    EXPECT_GT(h, 11999);
    d.host.answers = {"n"};
    EXPECT_FALSE(dialog.Export());
    EXPECT_EQ(d.host.prompts.back(), "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?");
    // Yes: the area is cut to 12000 rows, drawn off-screen with a margin of
    // 50 and handed to the host.
    static std::vector<std::vector<int32_t>> calls;
    calls.clear();
    setGrOffScreenAllocfunc([](int32_t win, int32_t w, int32_t h) { calls.push_back({0, win, w, h}); });
    setsavegrwinareafunc([](int32_t win, int32_t l, int32_t tp, int32_t r, int32_t b) {
        calls.push_back({1, win, l, tp, r, b});
    });
    setGrOffScreenFreefunc([](int32_t win) { calls.push_back({2, win}); });
    d.host.answers = {"y"};
    EXPECT_TRUE(dialog.Export());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (std::vector<int32_t>{0, 5, w + 50, 12050}));
    EXPECT_EQ(calls[1], (std::vector<int32_t>{1, 5, 0, 0, w, 12000}));
    EXPECT_EQ(calls[2], (std::vector<int32_t>{2, 5}));
}

TEST(ExpTreeDialogs, CancelDuringComputationClearsTheTree) {
    dialoghost d;
    fivedata data;
    d.scripts["Computing tree"] = [](intptr_t dlg) {
        auto* u = reinterpret_cast<ExpTreeUnderway*>(dlg);
        // The close box while computing: refused, the abort flag set.
        EXPECT_EQ(dynwinCanAutoClose(dlg), 0);
        EXPECT_EQ(u->tree->abortflag, 1);
        dynwinSpendTime(dlg);
    };
    auto t = std::make_unique<ExpTreeWindow>(5);
    const int32_t genes[4] = {0, 1, 2, 3}, exps[5] = {0, 1, 2, 3, 4};
    t->SetExperimentData(4, 5, genes, exps, false);
    EXPECT_EQ(t->nodecount, 0);
    EXPECT_NE(std::find(d.host.console.begin(), d.host.console.end(), "Tree reset\n"), d.host.console.end());
}

TEST(ExpTreeIntake, ClusterDataAveragesOrFullData) {
    fivedata data;
    zm_cluster_test::clusterworld world(data.data, 4);
    dialoghost d;
    for (uint32_t o : {0u, 1u}) world.indi->groups[0].insertobject(o);
    world.indi->groups[1].insertobject(3);
    ASSERT_EQ(world.indi->groupcount, 2u);
    auto t = std::make_unique<ExpTreeWindow>(5);
    // Averages: one leaf per cluster over the experiments.
    ASSERT_TRUE(t->SetClusterData(world.indi, false, false));
    EXPECT_EQ(t->measurecount, 2);
    EXPECT_EQ(t->genecount, 5);
    std::vector<std::string> sizes;
    for (int i = 0; i < 2; ++i) sizes.push_back(*t->nodes[size_t(i)]->name);
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::string>{"Size 1", "Size 2"}));
    EXPECT_EQ(t->genenames[3], std::optional<std::string>("D|d"));
    // Full data with the outliers: every gene, the unclassified one red.
    d.host.answers = {"y", "y"};
    ASSERT_TRUE(t->SetClusterData(world.indi, false, true));
    EXPECT_EQ(t->measurecount, 4);
    int outliers = 0;
    for (int i = 0; i < 4; ++i) {
        const ExpTreeNode& leaf = *t->nodes[size_t(i)];
        if (leaf.classname == std::optional<std::string>("Unclassified")) {
            ++outliers;
            EXPECT_EQ(leaf.colour, 255u);
            EXPECT_EQ(leaf.name, std::optional<std::string>("G2"));
        }
    }
    EXPECT_EQ(outliers, 1);
    // Full data without the outliers counts only the clustered genes.
    d.host.answers = {"y", "n"};
    ASSERT_TRUE(t->SetClusterData(world.indi, false, true));
    EXPECT_EQ(t->measurecount, 3);
}

namespace {

// The vertical names drawn, each with the clipping rectangle it was drawn
// under.
struct verticalname {
    int32_t x, y;
    std::string text;
    int32_t clipbottom;
};
std::vector<verticalname>* drawnnames = nullptr;
void recordvertical(int32_t x, int32_t y, const char* text) {
    int32_t l = 0, t = 0, r = 0, b = 0;
    hostcb.getgrclipping(&l, &t, &r, &b);
    drawnnames->push_back({x, y, text ? text : "", b});
}

}  // namespace

// The tree window at its first size (800 x 600) with a tree of clusters:
// their names ("Size 100") run down from the experiment band's top.  Each
// one's box -- its text width down from where it starts -- lies inside the
// clip it is drawn under (the band and the name pane's visible part): none
// is cut.
TEST(ExpTreeWindow, ClusterNamesShowWholeInTheNamePane) {
    fivedata data;
    zm_cluster_test::clusterworld world(data.data, 4);
    dialoghost d(800, 600);
    for (uint32_t o : {0u, 1u}) world.indi->groups[0].insertobject(o);
    world.indi->groups[1].insertobject(3);
    auto t = std::make_unique<ExpTreeWindow>(5);
    ASSERT_TRUE(t->SetClusterData(world.indi, false, false));
    // Names as long as a cluster of a hundred genes gives them.
    for (int32_t i = 0; i < t->measurecount; ++i) t->nodes[size_t(i)]->name = std::string("Size 100");
    for (const int32_t band : {50, 100, 200}) {
        t->sliders[3]->value = float(band);
        t->ApplySettings();
        std::vector<verticalname> names;
        drawnnames = &names;
        setouttextxyvertfunc(&recordvertical);
        t->Draw(false);
        setouttextxyvertfunc(nullptr);
        drawnnames = nullptr;
        int32_t sizes = 0;
        for (const verticalname& n : names) {
            if (n.text != "Size 100") continue;
            ++sizes;
            const int32_t length = hostcb.getstringwidth(5, n.text.c_str());
            EXPECT_LE(n.y + length, n.clipbottom) << "band " << band << ": the name is cut";
            EXPECT_LE(n.clipbottom, t->namepane->y + t->namepane->height) << "band " << band;
        }
        EXPECT_EQ(sizes, t->measurecount) << "band " << band;
    }
}

TEST(ExpTreeLayer, WindowFiveEventsAndIntakeReachTheTree) {
    dialoghost d;
    fivedata data;
    installexperimenttree();
    chipprepared.exptree = makeexptreewindow(5);
    ExpTreeWindow* t = currentexptree();
    ASSERT_NE(t, nullptr);
    const int32_t genes[4] = {0, 1, 2, 3}, exps[5] = {0, 1, 2, 3, 4};
    EXPECT_TRUE(exptreeevents.setexperimentdata(4, 5, genes, exps, false));
    t->Resize(900, 700, false, true);
    const ExpTreeNode& root = *t->nodes[8];
    const auto* text = reinterpret_cast<const char*>(exptreeevents.mousedown(root.x, root.y + 100));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text).rfind("Node 9 / 9\n", 0), 0u);
    // While computing, window 5 takes no clicks.
    t->computing = 1;
    EXPECT_EQ(exptreeevents.mousedown(root.x, root.y + 100), 0);
    t->computing = 0;
    chipprepared.exptree.reset();
    makeexptreewindow = [](int32_t w) { return std::unique_ptr<ExpTreeHolder>(std::make_unique<ExpTreeSections>(w)); };
    exptreeevents = {};
    resetclusterwindowhooks();
}

// The leaves of a tree sent from the cluster menu take the experiment
// classification of the raw-data window: the current attribute's text as
// class and its group marks as colours; without a current attribute (or
// before any data) every leaf is "No class" and grey.
TEST(ExpTreeLayer, LeavesTakeTheCurrentExperimentAttribute) {
    dialoghost d;
    fivedata data;
    installexperimenttree();
    chipprepared.exptree = makeexptreewindow(5);
    curmatrix.attrvalues = {{"0h", "1h", "2h", "3h", "4h"}, {"lo", "lo", "hi", "hi", "mid"}};
    const struct {
        const char* what;
        bool rawwindow;
        int32_t attribute;
        std::vector<uint8_t> marks;
        std::vector<std::string> classes;
        std::vector<uint32_t> colours;
    } cases[] = {
        {"no raw-data window", false, 0, {}, {"No class", "No class", "No class", "No class", "No class"},
         {0xB0B0B0, 0xB0B0B0, 0xB0B0B0, 0xB0B0B0, 0xB0B0B0}},
        {"no current attribute", true, -1, {0, 0, 0, 0, 0}, {"No class", "No class", "No class", "No class", "No class"},
         {0xB0B0B0, 0xB0B0B0, 0xB0B0B0, 0xB0B0B0, 0xB0B0B0}},
        {"dose groups", true, 1, {0, 0, 1, 0, 1}, {"lo", "lo", "hi", "hi", "mid"},
         {255, 255, 0xFF0000, 0xFF0000, 0x7F00}},
        {"a time course without marks", true, 0, {0, 0, 0, 0, 0}, {"0h", "1h", "2h", "3h", "4h"},
         {0x7F00, 0x7F00, 0x7F00, 0x7F00, 0x7F00}},
    };
    const int32_t genes[4] = {0, 1, 2, 3}, exps[5] = {0, 1, 2, 3, 4};
    for (const auto& c : cases) {
        resultparts.rawwindow.reset();
        if (c.rawwindow) {
            resultparts.rawwindow = std::make_unique<RawWindow>(2);
            resultparts.rawwindow->table.experimentat = {0, 1, 2, 3, 4};
            resultparts.rawwindow->table.groupattribute = c.attribute;
            resultparts.rawwindow->table.groupstart = c.marks;
        }
        ASSERT_TRUE(exptreeevents.setexperimentdata(4, 5, genes, exps, false)) << c.what;
        const ExpTreeWindow* t = currentexptree();
        std::vector<std::string> classes(5);
        std::vector<uint32_t> colours(5);
        for (int i = 0; i < 5; ++i) {
            const ExpTreeNode& leaf = *t->nodes[size_t(i)];
            classes[leaf.index] = leaf.classname.value_or("");
            colours[leaf.index] = leaf.colour;
        }
        EXPECT_EQ(classes, c.classes) << c.what;
        EXPECT_EQ(colours, c.colours) << c.what;
    }
    resultparts.rawwindow.reset();
    curmatrix.attrvalues.clear();
    chipprepared.exptree.reset();
    makeexptreewindow = [](int32_t w) { return std::unique_ptr<ExpTreeHolder>(std::make_unique<ExpTreeSections>(w)); };
    exptreeevents = {};
    treeintakehooks = {};
    resetclusterwindowhooks();
}

TEST(ExpTreeWindow, SplitBarsAndSliderPrompts) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    t->sliders[ts_treeh]->value = 300;
    t->ApplySettings();
    t->Resize(900, 700, false, true);
    // The upper bar follows the pointer, stopping at the tree height.
    const int32_t bar = t->treepaneheight + 103;
    ASSERT_TRUE(t->MouseOk4Drag(10, bar));
    EXPECT_EQ(t->dragkind, 1);
    t->MouseDrag(10, bar, 10, 250);
    EXPECT_EQ(t->treepaneheight, 250 - 103);
    t->MouseDrop(10, bar, 10, 600);
    EXPECT_EQ(t->treepaneheight, 300);
    EXPECT_GE(t->namepaneheight, 100);
    // A typed slider value outside the range is refused; one inside is taken.
    KvSlider& heatx = *t->sliders[ts_heatx];
    const int32_t bx = heatx.x + heatx.width + 20, by = heatx.y + 8;
    ASSERT_TRUE(heatx.HitValueBox(bx, by));
    d.host.answers = {"500"};
    t->MouseDown(bx, by);
    EXPECT_EQ(d.host.prompts.back(), "Choose a value between 1 and 100 pixels.");
    EXPECT_EQ(d.host.messages.back(), "Value must be between 1 and 100 pixels.");
    d.host.answers = {"40"};
    t->MouseDown(bx, by);
    EXPECT_EQ(t->leafwidth, 40);
    EXPECT_EQ(t->nodes[1]->x, 40 + 20 + 10);
}

TEST(ExpTreeFile, SaveToItsOwnFileThroughTheSaveBrowser) {
    dialoghost d;
    fivedata data;
    auto t = fivetree(d);
    zm_model_test::tempfolder dir;
    static std::string target;
    target = dir.path() + "/Mine.zmt";
    const auto kept = chipviewhooks.runsavebrowser;
    chipviewhooks.runsavebrowser = [](std::string* path, const char* ext, const char* title, const char*) {
        EXPECT_EQ(*path, "Tree.zmt");
        EXPECT_STREQ(ext, "zmt");
        EXPECT_STREQ(title, "Save tree");
        *path = target;
        return true;
    };
    EXPECT_EQ(t->SaveTree(nullptr), 0);
    chipviewhooks.runsavebrowser = [](std::string*, const char*, const char*, const char*) { return false; };
    EXPECT_EQ(t->SaveTree(nullptr), 2);
    chipviewhooks.runsavebrowser = kept;
    const std::string text = zm_model_test::readwhole(target);
    EXPECT_EQ(text.rfind("<ExperimentTree>\r\ntnofgenes=4\r\n", 0), 0u);
    auto back = maketree({}, 0);
    FILE* f = std::fopen(target.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(back->LoadTree(f), 0);
    std::fclose(f);
    EXPECT_EQ(back->nodecount, 9);
    EXPECT_EQ(back->genenames[1], std::optional<std::string>("G1"));
}
