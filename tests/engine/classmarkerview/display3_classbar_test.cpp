#include <gtest/gtest.h>

#include <string>

#include "engine/classmarkerview/display3_draw.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;

uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Three groups A (2 samples), B (2), C (1) at 10 pixels a column.
struct barworld {
    barworld() {
        w.prepare({{1, 5, 2, 9, 4}, {4, 1, 8, 2, 6}, {7, 3, 3, 1, 2}}, {"A|a", "A|b", "B|c", "B|d", "C|e"});
        host = std::make_unique<zm_test::test_host>(599, 799);
        w.control()->ResizeAll(599, 799, false);
        Display3& m = w.master();
        m.layout.cellsizex = 10.0f;
        m.LayoutRows();
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
};

TEST(Display3ClassBar, SeparatorHandlesAnswerTheirHint) {
    barworld b;
    ASSERT_TRUE(b.w.prepared);
    Display3& m = b.w.master();
    const int32_t y = 115;
    // Group B spans x 36 .. 56: its left handle is 29 < x < 37, its right
    // one 56 < x < 64.
    m.SelectClass(1);
    const struct {
        int32_t group, x;
        bool reorder, hint;
    } rows[] = {
        {1, 29, false, false}, {1, 30, false, true},  {1, 36, false, true},  {1, 37, false, false},
        {1, 56, false, false}, {1, 57, false, true},  {1, 63, false, true},  {1, 64, false, false},
        {0, 10, false, false}, {0, 40, false, true},  {2, 50, false, true},  {2, 67, false, false},
        {1, 30, true, false},  {1, 57, true, false},
    };
    for (const auto& r : rows) {
        m.SelectClass(r.group);
        m.reordermode = r.reorder;
        const char* h = m.ClassBarMouseDown(r.x, y);
        if (r.hint) EXPECT_STREQ(h, "Drag to move class separator") << r.group << " " << r.x;
        else EXPECT_EQ(h, nullptr) << r.group << " " << r.x;
    }
    // A one-group page has no handle.
    int32_t one[5] = {0, 0, 0, 0, 0};
    m.reordermode = 0;
    m.SetSampleClasses(one);
    m.SelectClass(0);
    EXPECT_EQ(m.ClassBarMouseDown(15, y), nullptr);
    EXPECT_EQ(m.ClassBarMouseDown(int32_t(m.layout.classx[1]) + 3, y), nullptr);
}

TEST(Display3ClassBar, HandlesAndLinkDotArePainted) {
    barworld b;
    Display3& m = b.w.master();
    m.SelectClass(1);
    m.Draw(0);
    auto& dc = b.host->dc(0);
    // The handles' dots in 0x404040 at x0 - 3 and x0 + w + 4.
    const int32_t dot = (m.layout.vframepos0 + 113) / 2;
    EXPECT_EQ(dc.pixel(33, dot), px(0x404040));
    EXPECT_EQ(dc.pixel(60, dot), px(0x404040));
    // The new-link handle of an unlinked group at its centre.
    EXPECT_EQ(m.input.selax, 46);
    EXPECT_EQ(dc.pixel(46, 114), px(0x0000FF));
    // A link drag over group C draws to its centre and marks it the target.
    m.input.draglink = 1;
    m.DrawClassBar(65, 120);
    EXPECT_EQ(m.input.droptarget, 2);
    EXPECT_EQ(dc.pixel(61, 120), px(0x0000FF));
    m.DrawClassBar(500, 120);
    EXPECT_EQ(m.input.droptarget, -1);
}

TEST(Display3ClassBar, GroupControlsAndNameBox) {
    barworld b;
    Display3& m = b.w.master();
    m.SelectClass(1);
    m.Draw(0);
    // The "Used" box (x 7.., y 90..) clears the group's used flag.
    ASSERT_EQ(m.classes.isused[1], 1);
    m.ClassBarMouseDown(12, 96);
    EXPECT_EQ(m.classes.isused[1], 0);
    // "T" and "N" (right edges 95 and 75) set the group's state.
    b.host->script_mouse({{0, 88, 97, true}, {20, 88, 97, false}});
    m.ClassBarMouseDown(88, 97);
    EXPECT_EQ(m.classes.curstate[1], 1);
    b.host->script_mouse({{0, 68, 97, true}, {20, 68, 97, false}});
    m.ClassBarMouseDown(68, 97);
    EXPECT_EQ(m.classes.curstate[1], 0);
    // The name box: a typed name with a tab and a line feed, then a
    // cancelled prompt that keeps it.
    b.host->answers = {"Tissue\tB\nx"};
    m.ClassBarMouseDown(500, 95);
    EXPECT_EQ(m.classes.classname[1], "Tissue B x");
    EXPECT_EQ(b.w.inst->classlist[1].name, "Tissue B x");
    zm_cmview_test::expectstatisticsfollowtheclasses(*b.w.inst, "a rename");
    m.ClassBarMouseDown(500, 95);
    EXPECT_EQ(m.classes.classname[1], "Tissue B x");
    // A press on group C's cell selects it.
    m.ClassBarMouseDown(60, m.layout.vframepos0 + 3);
    EXPECT_EQ(m.classes.selclass, 2);
}

TEST(Display3ClassBar, ClassArrowsOverEveryGroupOfTheClass) {
    barworld b;
    Display3& m = b.w.master();
    m.Draw(0);
    // Class 0 held by groups A and C.
    m.classes.classes2c[0] = 0, m.classes.classes2c[1] = 1, m.classes.classes2c[2] = 0;
    m.DrawClassArrows(0, 200, 0x00FF00);
    auto& dc = b.host->dc(0);
    EXPECT_EQ(dc.pixel(20, 200), px(0x00FF00));  // A's left head
    EXPECT_EQ(dc.pixel(25, 200), px(0x00FF00));  // A's bar
    EXPECT_EQ(dc.pixel(32, 200), px(0x00FF00));  // A's right head
    EXPECT_NE(dc.pixel(46, 200), px(0x00FF00));  // B is not class 0
    EXPECT_EQ(dc.pixel(60, 200), px(0x00FF00));  // C
}

}  // namespace
