#include <gtest/gtest.h>

#include <string>

#include "engine/data/gene_matrix.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"

namespace {

using zm_cmview_test::viewworld;

// Groups A (3 samples) and B (5 samples); gene g reads 10 g + s + 1 with a
// bend, so every column differs.
void prepare8(viewworld& w) {
    std::vector<std::vector<float>> rows(3, std::vector<float>(8));
    for (size_t g = 0; g < 3; ++g)
        for (size_t s = 0; s < 8; ++s) rows[g][s] = float(10 * g + s + 1 + (s * g) % 3);
    w.prepare(rows, {"A|a0", "A|a1", "A|a2", "B|b0", "B|b1", "B|b2", "B|b3", "B|b4"});
    ASSERT_TRUE(w.prepared);
}

TEST(Display3Order, FlagsFollowMovesWithinAGroup) {
    viewworld w;
    prepare8(w);
    Display3& m = w.master();
    m.UpdateOrderFlags();
    EXPECT_EQ(m.controls.canapplyorder, 0);
    m.classes.selclass = 1;
    ASSERT_TRUE(m.MoveSelectedSample(true, 2));  // b2 up
    EXPECT_EQ(m.input.reorderselected, 1);
    m.UpdateOrderFlags();
    EXPECT_EQ(m.controls.canapplyorder, 1);
    EXPECT_EQ(m.controls.canresetorder, 1);
    EXPECT_TRUE(m.IsGroupReordered(1));
    EXPECT_FALSE(m.IsGroupReordered(0));
    ASSERT_TRUE(m.MoveSelectedSample(false, 1));  // and back down
    m.UpdateOrderFlags();
    EXPECT_EQ(m.controls.canapplyorder, 0);
    // A move never leaves the group.
    EXPECT_FALSE(m.MoveSelectedSample(true, 0));
    EXPECT_FALSE(m.MoveSelectedSample(false, 4));
    // No selected row.
    EXPECT_FALSE(m.MoveSelectedSample(true, -1));
    EXPECT_EQ(w.host.console.back().text, "Internal Error : Exp. Reordering\n");
    EXPECT_EQ(w.host.console.back().colour, 0x10000FFu);
}

TEST(Display3Order, ApplyingSwappedGroupsPermutesTheDataset) {
    viewworld w;
    prepare8(w);
    Display3& m = w.master();
    std::vector<std::vector<float>> raw(3), view(3);
    for (uint32_t g = 0; g < 3; ++g) {
        raw[g].assign(curmatrix.objdata[g]->origdata, curmatrix.objdata[g]->origdata + 8);
        view[g].assign(curmatrix.objdata[g]->markerview, curmatrix.objdata[g]->markerview + 8);
    }
    m.classes.islinked[0] = 3;
    m.classes.curstate[1] = 1;
    m.classes.isused[0] = 0;
    m.grouporder[0] = 1;
    m.grouporder[1] = 0;
    std::swap(m.sampleorder[0], m.sampleorder[2]);  // a2 a1 a0 within A
    ASSERT_TRUE(m.ApplyReorder());
    EXPECT_EQ(m.classes.begclass[0], 0);
    EXPECT_EQ(m.classes.begclass[1], 5);
    EXPECT_EQ(m.classes.begclass[2], 8);
    EXPECT_EQ(m.classes.classname[0], "B");
    EXPECT_EQ(m.classes.classname[1], "A");
    EXPECT_EQ(m.classes.islinked[1], 3);
    EXPECT_EQ(m.classes.curstate[0], 1);
    EXPECT_EQ(m.classes.isused[1], 0);
    EXPECT_EQ(m.classes.isused[0], 1);
    const int old[8] = {3, 4, 5, 6, 7, 2, 1, 0};
    for (int i = 0; i < 8; ++i) {
        for (uint32_t g = 0; g < 3; ++g) {
            EXPECT_EQ(curmatrix.objdata[g]->origdata[i], raw[g][size_t(old[i])]) << g << " " << i;
            EXPECT_EQ(curmatrix.objdata[g]->markerview[i], view[g][size_t(old[i])]);
        }
        EXPECT_EQ(m.sampleorder[i], i);
    }
    EXPECT_EQ(curmatrix.expnames[0], "B|b0");
    EXPECT_EQ(curmatrix.expnames[5], "A|a2");
    EXPECT_EQ(m.tabattribname[7], "a0");
    // The instance stays in step: class list, class per sample.
    EXPECT_EQ(w.inst->classlist[0].name, "B");
    EXPECT_EQ(w.inst->sampleclass, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 1, 1}));
    zm_cmview_test::expectstatisticsfollowtheclasses(*w.inst, "an Apply reorder");
    ASSERT_TRUE(w.inst->instcmdta);
    EXPECT_EQ(w.inst->instcmdta->rows[0][1], curmatrix.objdata[1]->markerdata[0]);
    EXPECT_EQ(m.controls.canapplyorder, 0);
}

// A hidden sample stays hidden wherever the new order puts it.
TEST(Display3Order, VisibilityMovesWithItsSampleOnApply) {
    viewworld w;
    prepare8(w);
    Display3& m = w.master();
    m.ispersonvisible[0] = 0;  // a0
    m.ispersonvisible[6] = 0;  // b3
    m.grouporder[0] = 1;
    m.grouporder[1] = 0;
    std::swap(m.sampleorder[0], m.sampleorder[2]);  // a2 a1 a0 within A
    ASSERT_TRUE(m.ApplyReorder());
    // Columns: b0 b1 b2 b3 b4 a2 a1 a0.
    const int visible[8] = {1, 1, 1, 0, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.ispersonvisible[size_t(i)], visible[i]) << "column " << i;
    EXPECT_EQ(m.tabattribname[3], "b3");
    EXPECT_EQ(m.tabattribname[7], "a0");
}

TEST(Display3Order, ApplyRefusedWhileResultTabsExist) {
    viewworld w;
    prepare8(w);
    KvMainControl& c = *w.control();
    c.AddResultTab(c.NewResultTab());
    Display3& m = w.master();
    m.grouporder[0] = 1;
    m.grouporder[1] = 0;
    EXPECT_FALSE(m.ApplyReorder());
    EXPECT_EQ(w.host.messages.back(), "Close the result tabs before applying a new sample order.");
    EXPECT_EQ(curmatrix.expnames[0], "A|a0");
}

TEST(Display3Order, GroupBands) {
    viewworld w;
    prepare8(w);
    Display3& m = w.master();
    m.layout.cellsizex = 10.0f;
    m.LayoutRows();  // A 16..46, B 46..96
    int32_t g = -1;
    bool upper = false;
    const int32_t top = m.layout.vframepos0 + 10;
    EXPECT_TRUE(m.GroupBandAt(30, top, &g, &upper));
    EXPECT_EQ(g, 0);
    EXPECT_TRUE(upper);
    EXPECT_FALSE(m.GroupBandAt(45, top, &g, &upper));  // within 3 pixels of the edge
    // Lower band: the pending order, B first.
    m.grouporder[0] = 1;
    m.grouporder[1] = 0;
    EXPECT_TRUE(m.GroupBandAt(20, m.layout.vframepos1 - 40, &g, &upper));
    EXPECT_EQ(g, 1);
    EXPECT_FALSE(upper);
    EXPECT_TRUE(m.GroupBandAt(80, m.layout.vframepos1 - 40, &g, &upper));
    EXPECT_EQ(g, 0);
    // Scrolled out to the left: never hit in the upper band.
    for (auto& x : m.layout.samplex) x -= 200.0f;
    EXPECT_FALSE(m.GroupBandAt(-170, top, &g, &upper));
}

TEST(Display3Order, FlatSamplesAreHidden) {
    viewworld w;
    // Sample 2 is constant over the genes: no variance.
    w.prepare({{1, 2, 5, 7}, {3, 6, 5, 1}, {5, 9, 5, 4}}, {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.prepared);
    Display3& m = w.master();
    EXPECT_EQ(m.ispersonvisible[2], 0);
    EXPECT_EQ(m.ispersonvisible[1], 1);
    EXPECT_NE(w.host.consoletext().find("Rejecting B|c -> No variance toward genes\n"), std::string::npos);
}

}  // namespace
