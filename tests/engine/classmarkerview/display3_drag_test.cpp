#include <gtest/gtest.h>

#include <string>

#include "engine/classmarkerview/marker_tables.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/scroll_bar.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;

// Groups A (0-1), B (2-3), C (4-5) at 20 pixels a column from x 16.
struct dragworld {
    dragworld() {
        w.prepare({{1, 5, 2, 9, 4, 3}, {4, 1, 8, 2, 6, 5}, {7, 3, 3, 1, 2, 8}},
                  {"A|a1", "A|a2", "B|b1", "B|b2", "C|c1", "C|c2"});
        host = std::make_unique<zm_test::test_host>(599, 799);
        w.control()->ResizeAll(599, 799, false);
        Display3& m = w.master();
        m.layout.cellsizex = 20.0f;
        m.LayoutRows();
        m.SelectClass(1);
        m.Draw(0);
    }
    void drag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
        Display3& m = w.master();
        m.MouseDrag(x0, y0, x, y);
        m.MouseDrop(x0, y0, x, y);
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
};

TEST(Display3Drag, KindsByPlace) {
    dragworld d;
    Display3& m = d.w.master();
    const int32_t sep = (m.layout.vframepos0 + 113) / 2;
    const struct {
        int32_t x, y;
        bool starts;
        int32_t kind;
    } rows[] = {
        {300, m.layout.vframepos1 + 18, true, 2},                // splitter bar
        {m.layout.width - 8, m.layout.vframepos1 + 8, true, 2},  // grip square
        {m.input.selax, 114, true, 7},                           // new-link handle
        {50, sep, true, 8},                                      // B's left handle (x0 56)
        {100, sep, true, 9},                                     // B's right handle (x1 96)
        {300, 10, false, 0},                                     // the tab strip
    };
    for (const auto& r : rows) {
        m.input.dragkind = 0;
        EXPECT_EQ(m.MouseOk4Drag(r.x, r.y), r.starts) << r.x << "," << r.y;
        EXPECT_EQ(m.input.dragkind, r.kind) << r.x << "," << r.y;
        m.MouseDrop(r.x, r.y, r.x, r.y);
        EXPECT_EQ(m.input.dragkind, 0);
    }
    // The first group has no left handle, the last no right one.
    m.SelectClass(0);
    m.Draw(0);
    EXPECT_FALSE(m.MouseOk4Drag(12, sep));
    m.SelectClass(2);
    m.Draw(0);
    EXPECT_FALSE(m.MouseOk4Drag(140, sep));
}

TEST(Display3Drag, SeparatorDropsMoveTheBoundary) {
    dragworld d;
    Display3& m = d.w.master();
    const int32_t sep = (m.layout.vframepos0 + 113) / 2, y = m.layout.vframepos0 + 40;
    // B's left separator dropped on sample 1's column: B starts at 1.
    ASSERT_TRUE(m.MouseOk4Drag(50, sep));
    d.drag(50, sep, 40, y);
    EXPECT_EQ(m.classes.begclass[1], 1);
    EXPECT_EQ(m.classes.begclass[2], 4);
    EXPECT_EQ(d.w.inst->classlist[0].samples, 1u);
    zm_cmview_test::expectstatisticsfollowtheclasses(*d.w.inst, "a separator drop");
    // A drop that would leave A empty keeps the boundary.
    m.Draw(0);
    ASSERT_TRUE(m.MouseOk4Drag(30, sep));
    d.drag(30, sep, 20, y);
    EXPECT_EQ(m.classes.begclass[1], 1);
    // The right separator over sample 5's column: B takes sample 4, C
    // keeps sample 5.
    m.Draw(0);
    ASSERT_TRUE(m.MouseOk4Drag(100, sep));
    d.drag(100, sep, 126, y);
    EXPECT_EQ(m.classes.begclass[2], 5);
    // Outside the band the separator stays.
    m.Draw(0);
    ASSERT_TRUE(m.MouseOk4Drag(120, sep));
    d.drag(120, sep, 60, 30);
    EXPECT_EQ(m.classes.begclass[2], 5);
}

TEST(Display3Drag, LinkDropsJoinGroups) {
    dragworld d;
    Display3& m = d.w.master();
    // A new link from B to C.
    ASSERT_TRUE(m.MouseOk4Drag(m.input.selax, 114));
    d.drag(m.input.selax, 114, 135, 120);
    EXPECT_EQ(m.classes.noflinklines, 1);
    EXPECT_EQ(m.classes.islinked[1], 1);
    EXPECT_EQ(m.classes.islinked[2], 1);
    EXPECT_EQ(m.input.droptarget, -1);
    // From linked B to A: A joins link 1 (B's dot is on link line 1).
    m.Draw(0);
    ASSERT_TRUE(m.MouseOk4Drag(m.input.selax, 108 + 6));
    EXPECT_EQ(m.input.draglink, 0);
    d.drag(m.input.selax, 114, 30, 120);
    EXPECT_EQ(m.classes.islinked[0], 1);
    EXPECT_EQ(m.classes.noflinklines, 1);
    // The drag feedback over another group marks it the target.
    m.Draw(0);
    ASSERT_TRUE(m.MouseOk4Drag(m.input.selax, 114));
    m.MouseDrag(m.input.selax, 114, m.input.selax + 10, 118);
    m.MouseDrag(m.input.selax, 114, 30, 121);
    EXPECT_EQ(m.input.droptarget, 0);
    m.MouseDrop(m.input.selax, 114, 500, 120);
    // A drop on no group changes nothing.
    m.Draw(0);
    ASSERT_TRUE(m.MouseOk4Drag(m.input.selax, 114));
    d.drag(m.input.selax, 114, 500, 120);
    EXPECT_EQ(m.classes.noflinklines, 1);
}

TEST(Display3Drag, LinkDragAfterThePress) {
    dragworld d;
    Display3& m = d.w.master();
    const int32_t x = m.input.selax;
    m.MouseDown(x, 114);
    ASSERT_TRUE(m.MouseOk4Drag(x, 114));
    m.MouseDrag(x, 114, x + 5, 118);
    m.MouseDrag(x, 114, 135, 121);
    EXPECT_EQ(m.input.droptarget, 2) << m.classes.selclass << " " << m.layout.classx[2] << " " << m.layout.classx[3];
    m.MouseDrop(x, 114, 135, 121);
    EXPECT_EQ(m.classes.islinked[2], 1);
}

TEST(Display3Drag, GroupReorderDropArithmetic) {
    const struct {
        int32_t selected, drop;
        std::vector<int32_t> order;
    } rows[] = {
        {2, 0, {2, 0, 1}}, {0, 3, {1, 2, 0}}, {0, 2, {1, 0, 2}},
        {1, 1, {0, 1, 2}}, {1, 2, {0, 1, 2}}, {1, -1, {0, 1, 2}},
    };
    for (const auto& r : rows) {
        dragworld d;
        Display3& m = d.w.master();
        m.reordermode = 1;
        m.SelectClass(r.selected);
        m.input.dragkind = 11;
        m.input.dropgroup = r.drop;
        m.MouseDrop(0, 0, 0, 0);
        EXPECT_EQ((std::vector<int32_t>(m.grouporder.begin(), m.grouporder.begin() + 3)), r.order)
            << r.selected << " to " << r.drop;
        EXPECT_EQ(m.controls.canapplyorder, r.order != std::vector<int32_t>({0, 1, 2}));
    }
}

TEST(Display3Drag, ReorderBandDragFindsTheSlot) {
    dragworld d;
    Display3& m = d.w.master();
    m.reordermode = 1;
    m.Draw(0);
    // Group A pressed in the top row; dragged right of the last pending box.
    const int32_t top = m.layout.vframepos0 + 15;
    ASSERT_TRUE(m.MouseOk4Drag(30, top));
    EXPECT_EQ(m.input.dragkind, 11);
    m.SelectClass(0);
    m.MouseDrag(30, top, 200, m.layout.vframepos1 - 40);
    EXPECT_EQ(m.input.dropgroup, 3);
    // Over its own former place the slot is closed up: C (now at 56..96
    // with A taken out) is under x 60.
    m.MouseDrag(30, top, 60, m.layout.vframepos1 - 40);
    EXPECT_EQ(m.input.dropgroup, 2);
    m.MouseDrop(30, top, 60, m.layout.vframepos1 - 40);
    EXPECT_EQ((std::vector<int32_t>(m.grouporder.begin(), m.grouporder.begin() + 3)), (std::vector<int32_t>{1, 0, 2}));
}

TEST(Display3Drag, ThreeDDragsSnap) {
    dragworld d;
    d.w.inst->markers = {};
    Display3& r = *d.w.control()->NewResultTab();
    r.dispmode = 3;
    const int32_t y = 300;
    ASSERT_TRUE(r.MouseOk4Drag(300, y));
    EXPECT_EQ(r.input.dragkind, 10);
    r.view3d.dragmode3d = 1;
    r.MouseDrag(300, y, 305, y + 30);
    EXPECT_EQ(r.view3d.centerx, 0.0f);
    EXPECT_EQ(r.view3d.centery, 30.0f);
    r.view3d.dragmode3d = 2;
    r.MouseDrag(300, y, 300, y + 4);
    EXPECT_EQ(r.view3d.perspective, 1.0f);
    r.MouseDrag(300, y, 300, y + 200);
    EXPECT_FLOAT_EQ(r.view3d.perspective, 1.7f);
    r.MouseDrag(300, y, 300, y - 200);
    EXPECT_EQ(r.view3d.perspective, 0.0f);
    r.view3d.dragmode3d = 0;
    r.MouseDrag(300, y, 340, y);
    EXPECT_NEAR(r.view3d.teta2, r.view3d.pressteta2 + 40 * 0.008726646f, 1e-5f);
    r.MouseDrop(300, y, 340, y);
    EXPECT_EQ(r.input.dragkind, 0);
}

TEST(Display3Keys, CtrlArrowsAndGroupKeys) {
    dragworld d;
    Display3& m = d.w.master();
    const int32_t before = m.layout.vframepos1;
    m.KeyDown(30, 8, 0, 0);  // Ctrl+Up: tables maximised
    EXPECT_EQ(m.layout.maxminstate, 2);
    m.KeyDown(31, 8, 0, 0);  // Ctrl+Down keeps the first saved place
    EXPECT_EQ(m.layout.maxminstate, 1);
    EXPECT_EQ(m.layout.oldvertpos, before);
    m.KeyDown(31, 8, 0, 0);
    EXPECT_EQ(m.layout.maxminstate, 0);
    EXPECT_EQ(m.layout.vframepos1, before);
    // Left and right wrap over the groups.
    m.SelectClass(0);
    m.KeyDown(28, 0, 0, 0);
    EXPECT_EQ(m.classes.selclass, 2);
    m.KeyDown(29, 0, 0, 0);
    EXPECT_EQ(m.classes.selclass, 0);
    // T, N and U on the selected group.
    m.KeyDown('t', 0, 0, 0);
    EXPECT_EQ(m.classes.curstate[0], 1);
    m.KeyDown('N', 0, 0, 0);
    EXPECT_EQ(m.classes.curstate[0], 0);
    m.KeyDown('u', 0, 0, 0);
    EXPECT_EQ(m.classes.isused[0], 0);
    EXPECT_EQ(m.controls.usedcb->checked, 0);
    // 'A' and 'M' do nothing in the master pane; 'T' nothing on a result.
    EXPECT_EQ(m.KeyDown('A', 0, 0, 0), 0);
    EXPECT_EQ(m.KeyDown('M', 0, 0, 0), 0);
    KvMainControl& c = *d.w.control();
    c.AddResultTab(c.NewResultTab());
    Display3& r = *c.page(1);
    EXPECT_EQ(r.KeyDown('T', 0, 0, 0), 0);
    // 'M' on a result goes back to the master pane.
    EXPECT_EQ(r.KeyDown('m', 0, 0, 0), 1);
    EXPECT_EQ(c.current, 0);
}

}  // namespace
