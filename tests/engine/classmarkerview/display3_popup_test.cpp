/*
 * Checks the context menus of the pages and the commands behind them. PopupMenu fills the list of
 * options for a point, and PopupCommand is then called with the same point and the index of the
 * chosen option, so the order of the list is part of what is tested. The position of the 3D cube
 * travels between two result tabs as a line of text on the host's clipboard, and malformed or
 * out-of-range text must leave the view as it was. The last test presses a control in the 3D
 * view's header.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/graphics/buttons.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::cmmarker;
using zm_cmview_test::viewworld;


// The master page and two computed result tabs over four markers, so marker indices 0 to 3 are
// valid axes. The markers are stored in the instance before SetResult is called on each tab.
struct popupworld {
    popupworld() {
        w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}, {2, 6, 1, 5}}, {"A|a", "A|b", "B|c", "B|d"});
        host = std::make_unique<zm_test::test_host>(599, 799);
        w.control()->ResizeAll(599, 799, false);
        w.inst->markers = {cmmarker(0, 0), cmmarker(1, 0), cmmarker(2, 1), cmmarker(3, 1)};
        KvMainControl& c = *w.control();
        for (int i = 0; i < 2; ++i) {
            Display3* p = c.NewResultTab();
            p->SetResult();
            p->iscomputed = 1;
            c.AddResultTab(p);
        }
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
};

TEST(Display3Popup, CubePositionCopyThenPaste) {
    popupworld p;
    Display3& a = *p.w.control()->page(1);
    Display3& b = *p.w.control()->page(2);
    // The angles are exact in two decimals and so survive the trip through text unchanged; the
    // centre and the perspective have one digit too many on purpose, to show the rounding.
    a.view3d.teta1 = 1.25f, a.view3d.teta2 = -0.5f, a.view3d.teta3 = 0.0f, a.view3d.dscreen = 750.0f;
    a.view3d.selectx = 3, a.view3d.selecty = 1, a.view3d.selectz = 2;
    a.view3d.centerx = 12.345f, a.view3d.centery = -7.0f, a.view3d.perspective = 1.2345f;
    a.dispmode = 3;
    std::vector<std::string> options;
    ASSERT_TRUE(a.PopupMenu(300, a.layout.vframepos0 + 50, options));
    EXPECT_EQ(options[0], "Copy 3D Cube position");
    a.PopupCommand(300, a.layout.vframepos0 + 50, 0);
    // The clipboard must begin with the keyword and the first angle; what follows is checked by
    // pasting it.
    EXPECT_EQ(p.host->clipboard.rfind("ZM3DPOSITION 1.25", 0), 0u);
    b.dispmode = 3;
    ASSERT_TRUE(b.PopupMenu(300, b.layout.vframepos0 + 50, options));
    // Index 1 is the paste command; copying was 0, and the reset below is 2.
    b.PopupCommand(300, b.layout.vframepos0 + 50, 1);
    EXPECT_EQ(b.view3d.teta1, a.view3d.teta1);
    EXPECT_EQ(b.view3d.teta2, a.view3d.teta2);
    EXPECT_EQ(b.view3d.dscreen, 750.0f);
    EXPECT_EQ(b.view3d.selectx, 3);
    EXPECT_EQ(b.view3d.selecty, 1);
    EXPECT_EQ(b.view3d.selectz, 2);
    // As a float 12.345 lies slightly above the decimal value, so two decimals round it up to
    // 12.35; 1.2345 likewise goes up to 1.235.
    EXPECT_FLOAT_EQ(b.view3d.centerx, 12.35f);  // two decimals travel
    EXPECT_FLOAT_EQ(b.view3d.centery, -7.0f);
    EXPECT_FLOAT_EQ(b.view3d.perspective, 1.235f);  // three
    // Reset keeps the axes.
    b.PopupCommand(300, b.layout.vframepos0 + 50, 2);
    // Back to the default distance and centre, while selectx still has the pasted 3.
    EXPECT_EQ(b.view3d.dscreen, 600.0f);
    EXPECT_EQ(b.view3d.centerx, 0.0f);
    EXPECT_EQ(b.view3d.selectx, 3);
}

TEST(Display3Popup, PastesThatChangeNothing) {
    popupworld p;
    Display3& b = *p.w.control()->page(1);
    // The keyword and ten values: three angles, the distance, the markers on the three axes, the
    // centre's x and y, and the perspective. Each refused text below departs from this one in a
    // single respect, apart from the last, which has no values.
    const std::string good = "ZM3DPOSITION 1 2 3 700 0 1 2 5 6 1.1";
    const char* const refused[] = {
        "ZM3DPOSITION 1 2 3 700 0 1 2 5 6",          // nine values
        "ZM3DPOSITION 1 2 3 700 0 1 2 5 6 1.1 7",    // eleven
        "ZM3DPOSITION 1 2 3 119 0 1 2 5 6 1.1",      // distance below 120
        "ZM3DPOSITION 1 2 3 3601 0 1 2 5 6 1.1",     // above 3600
        "ZM3DPOSITION 1 2 3 700 0 1 2 5 6 1.8",      // perspective above 1.7
        "ZM3DPOSITION 1 2 3 700 0 1 4 5 6 1.1",      // axis past the markers
        "ZM3DPOSITION 1 2 3 700 0 1.5 2 5 6 1.1",    // axis not whole
        "ZM3DPOSITION 1 2 3 700 0 1 2 5x 6 1.1",     // not a number
        "ZM3DPOSITION 1 2 3 nan 0 1 2 5 6 1.1",      // not finite
        "zm3dposition 1 2 3 700 0 1 2 5 6 1.1",      // the keyword exactly
        "ZM3DPOSITION ",
    };
    for (const char* t : refused) {
        EXPECT_FALSE(b.PasteCubePosition(t)) << t;
        // The distance is checked after each refusal because a paste has to be all or nothing: in
        // several texts a valid 700 comes before the value that is refused.
        EXPECT_EQ(b.view3d.dscreen, 600.0f) << t;
        EXPECT_EQ(b.view3d.selectx, 0) << t;
    }
    // The same 36 characters followed by 250 blanks are refused, while the bare text is accepted
    // just below.
    std::string longtext = good + std::string(250, ' ');
    EXPECT_FALSE(b.PasteCubePosition(longtext.c_str()));
    EXPECT_TRUE(b.PasteCubePosition(good.c_str()));
    EXPECT_EQ(b.view3d.dscreen, 700.0f);
    EXPECT_EQ(b.view3d.selectz, 2);
    EXPECT_FLOAT_EQ(b.view3d.perspective, 1.1f);
}

TEST(Display3Popup, MasterSampleAndResultTables) {
    popupworld p;
    KvMainControl& c = *p.w.control();
    Display3& m = *c.page(0);
    // With columns 20 wide starting at 16, x = 30 falls in sample 0 and x = 50 in sample 1.
    m.layout.cellsizex = 20.0f;
    m.LayoutRows();
    std::vector<std::string> options;
    ASSERT_TRUE(m.PopupMenu(30, m.layout.vframepos0 + 40, options));
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0], "Set unused a");
    m.PopupCommand(30, m.layout.vframepos0 + 40, 0);
    EXPECT_EQ(m.ispersonvisible[0], 0);
    // The menu is asked for again because its text depends on the state: once the sample is
    // hidden, the same entry offers to use it.
    ASSERT_TRUE(m.PopupMenu(30, m.layout.vframepos0 + 40, options));
    EXPECT_EQ(options[0], "Set used a");
    // A sample out of the analysis gets no menu, nor do the master's tables.
    p.w.inst->sampleincluded[1] = 0;
    EXPECT_FALSE(m.PopupMenu(50, m.layout.vframepos0 + 40, options));
    EXPECT_FALSE(m.PopupMenu(100, m.layout.vframepos1 + 80, options));
    // A result page's marker table: copy and the axes; a row picks the axis.
    Display3& r = *c.page(1);
    // Drawn before the marker table is asked what lies under the pointer.
    r.Draw(0);
    // Five pixels into the second row, index 1.
    const int32_t rowy = r.layout.vframepos1 + 41 + KvTable::headerheight + KvTable::rowheight + 5;
    ASSERT_TRUE(r.PopupMenu(100, rowy, options));
    EXPECT_EQ(options, (std::vector<std::string>{"Copy results to Clipboard", "-", "Set as green axis",
                                                 "Set as blue axis", "Set as red axis"}));
    // Opening the menu already selects the row under the pointer, before any command is chosen.
    EXPECT_EQ(r.marktable->GetSelectedRow(), 1);
    // The separator counts as an entry, so the axes are 2, 3 and 4. The last one stores the row's
    // index, 1, in selectz.
    r.PopupCommand(100, rowy, 4);
    EXPECT_EQ(r.view3d.selectz, 1);
    r.PopupCommand(100, rowy, 0);
    EXPECT_FALSE(p.host->clipboard.empty());
    // The heat map's upper area offers its picture alone.
    r.dispmode = 0;
    ASSERT_TRUE(r.PopupMenu(300, r.layout.vframepos0 + 50, options));
    EXPECT_EQ(options, std::vector<std::string>{"Save Image Area"});
    // With "Use PCA" only the copy.
    r.controls.showpcaaxiscb->checked = 1;
    // With principal components on the axes, choosing a marker for an axis has no meaning, so the
    // three axis entries and the separator drop out.
    ASSERT_TRUE(r.PopupMenu(100, rowy, options));
    EXPECT_EQ(options.size(), 1u);
}

// A press on the 3D view's header reaches its controls through the page.
TEST(Display3Popup, ThreeDHeaderPressesReachTheControls) {
    popupworld p;
    Display3& r = *p.w.control()->page(1);
    // Mode 3 is entered through SetViewMode, which also shows that view's controls, rather than by
    // assigning dispmode.
    r.SetViewMode(3, false);
    const uint8_t before = r.controls.showpcaaxiscb->checked;
    r.MouseDown(110, 130);
    // Compared with the value before the press, so the test does not depend on whether the box
    // starts checked.
    EXPECT_NE(r.controls.showpcaaxiscb->checked, before);
}

}  // namespace
