// The cluster view's events: the key table of the scatter views, the 3D
// camera drags and their limits, the separator drags, the popup lists, the
// raw-value text of window 2, and the cube position text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cube_position.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/view_events.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/project_notes_win.h"
#include "engine/korvexa.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/clusterview/three_clusters_window.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

using namespace zm_chip_test;
// Sends events to the cluster view through the table `chipeventhooks` and reads the effect in the
// shared `chipview`, `resultlayout` and `resultparts`. The fixture displays a solution first,
// since the events act on the displayed one. A camera drag runs in a fixed order: press, input
// state, `mouseok4drag`, `mousedrag`, `mousedrop`. Some tests replace process-wide hooks or the
// notes window and put the old ones back themselves. The cube position tests use no window and
// only turn `chipview` into text and back.
constexpr float pi = 3.1415927f;

class Events : public zm_cluster_test::threeclusterwindow {
protected:
    // The order matters: `prepare` keeps the global settings before the lines below overwrite
    // them, and the size, separators and view mode are in place before the solution is displayed.
    // `ASSERT_NO_FATAL_FAILURE` is needed because a failed ASSERT inside `prepare` returns from
    // `prepare` alone.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare(800, 700, true));
        installclusterview();
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 700;
        resultlayout.splitx = 300;
        resultlayout.splity = 300;
        chipview.mode2d = 2;
        chipview.showhulls = 0;
        // The header holds a view mode of its own beside `chipview.mode2d`, so both are set.
        if (resultparts.header) resultparts.header->mode2d = 2;
        forgetdisplayedsolution();
        chipgraphdisplay(world.master);
    }
    // Releases the held button and modifiers and drops the solution before `restore`, which comes
    // last so that nothing the other steps write to the settings outlives the test.
    void TearDown() override {
        setinputstate(0, 0);
        paint.reset();
        forgetdisplayedsolution();
        resetchipeventhooks();
        restore();
    }
    void key(char k) { chipeventhooks.keydn(world.master, uint8_t(k), 0, 10, 400, 0); }

};

TEST_F(Events, KeysOfTheScatterViews) {
    // Both cases of the letter do the same: m wraps 5 to 1 and M goes on from 1 to 2.
    chipview.simplepoints = 5;
    key('m');
    EXPECT_EQ(chipview.simplepoints, 1);
    key('M');
    EXPECT_EQ(chipview.simplepoints, 2);
    chipview.translucent3D = 3;
    key('T');
    EXPECT_EQ(chipview.translucent3D, 0);
    const int32_t hulls = chipview.showhulls, lines = chipview.showlines;
    key('h');
    key('L');
    EXPECT_EQ(chipview.showhulls, 1 - hulls);
    EXPECT_EQ(chipview.showlines, 1 - lines);
    // V only without PCA axes.
    chipview.showpca = 1;
    chipview.showvariances = 0;
    key('V');
    EXPECT_EQ(chipview.showvariances, 0);
    chipview.showpca = 0;
    key('V');
    EXPECT_EQ(chipview.showvariances, 1);
    chipview.dscreen = 600.0f;
    key('+');
    EXPECT_FLOAT_EQ(chipview.dscreen, 660.0f);
    const float t2 = chipview.teta2;
    chipeventhooks.keydn(world.master, 29, 0, 10, 400, 0);
    EXPECT_FLOAT_EQ(chipview.teta2, t2 + pi / 16.0f);
    // 1 switches to the heat map.
    key('1');
    EXPECT_EQ(chipview.mode2d, 0);
}

TEST_F(Events, TheMKeyStepsThroughTheFivePointModes) {
    // 4 goes on to 5 ("Very light density points"), only 5 wraps to 1; a
    // mode out of range starts again at 1.
    const int32_t cases[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {0, 1}, {6, 1}};
    for (const auto& c : cases) {
        chipview.simplepoints = c[0];
        key('M');
        EXPECT_EQ(chipview.simplepoints, c[1]) << "from mode " << c[0];
    }
}

TEST_F(Events, AnotherIndividualsEventsActOnTheDisplayedOne) {
    chipindi* other = world.member(1);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, world.master);
    chipview.simplepoints = 2;
    // The hook is given an individual that is not on display, yet the mode of the displayed view
    // steps from 2 to 3.
    chipeventhooks.keydn(other, uint8_t('M'), 0, 10, 400, 0);
    EXPECT_EQ(chipview.simplepoints, 3);
    // Without a displayed solution nothing happens.
    forgetdisplayedsolution();
    chipeventhooks.keydn(world.master, uint8_t('M'), 0, 10, 400, 0);
    EXPECT_EQ(chipview.simplepoints, 3);
}

TEST_F(Events, CameraDragsRotateMoveAndChangePerspective) {
    chipview.teta1 = 1.0f;
    chipview.teta2 = 0.5f;
    chipview.deltax = chipview.deltay = 0.0f;
    chipview.perspec = 1.0f;
    const int32_t y0 = resultheaderheight() + 300;
    chipeventhooks.mousedn(world.master, 5, y0, 0);
    setinputstate(0, KV_BUTTON_LEFT);
    ASSERT_TRUE(chipeventhooks.mouseok4drag(world.master, 5, y0, 0));
    chipeventhooks.mousedrag(world.master, 5, y0, 5 + 36, y0 - 18, 0);
    // A pixel turns by pi / 360, half a degree: 36 pixels right add 18 degrees to `teta2`, 18
    // pixels up take 9 from `teta1`.
    EXPECT_NEAR(chipview.teta2, 0.5f + 36 * pi / 360.0f, 1e-6);
    EXPECT_NEAR(chipview.teta1, 1.0f - 18 * pi / 360.0f, 1e-6);
    chipeventhooks.mousedrop(world.master, 5, y0, 5 + 36, y0 - 18, 0);

    // Shift: the centre moves and snaps to 0 within 10 pixels.
    chipeventhooks.mousedn(world.master, 5, y0, 0);
    // Shift goes down only after the press, so the kind of drag must come from the state found
    // from `mouseok4drag` on.
    setinputstate(KV_MOD_SHIFT, KV_BUTTON_LEFT);
    ASSERT_TRUE(chipeventhooks.mouseok4drag(world.master, 5, y0, 0));
    chipeventhooks.mousedrag(world.master, 5, y0, 5 + 9, y0 + 25, 0);
    EXPECT_EQ(chipview.deltax, 0.0f);
    EXPECT_EQ(chipview.deltay, 25.0f);
    // Offsets are measured from the press, not added to the last drag: 5 pixels down gives 5,
    // which snaps to 0, where adding to the earlier 25 would give 30.
    chipeventhooks.mousedrop(world.master, 5, y0, 5 - 30, y0 + 5, 0);
    EXPECT_EQ(chipview.deltax, -30.0f);
    EXPECT_EQ(chipview.deltay, 0.0f);

    // Alt: perspective 0..1.7, exactly 1 near 1.
    chipeventhooks.mousedn(world.master, 5, y0, 0);
    setinputstate(KV_MOD_ALT, KV_BUTTON_LEFT);
    ASSERT_TRUE(chipeventhooks.mouseok4drag(world.master, 5, y0, 0));
    struct {
        int32_t dy;
        float want;
    } cases[] = {{100, 1.7f}, {-200, 0.0f}, {4, 1.0f}, {-30, 0.7f}, {50, 1.5f}};
    for (const auto& c : cases) {
        // A hundred pixels are worth 1.0, counted from the 1.0 held at the press: +100 gives 2.0,
        // cut to 1.7; -200 gives -1.0, cut to 0; +4 gives 1.04, which snaps to 1; -30 and +50 give
        // 0.7 and 1.5. Counting on from the last step, +4 after -200 would give 0.04.
        chipeventhooks.mousedrag(world.master, 5, y0, 5, y0 + c.dy, 0);
        EXPECT_NEAR(chipview.perspec, c.want, 1e-6) << c.dy;
    }
    chipeventhooks.mousedrop(world.master, 5, y0, 5, y0, 0);
    EXPECT_EQ(chipview.perspec, 1.0f);
}

TEST_F(Events, SeparatorDragsKeepTheirLimits) {
    chipview.mode2d = 0;
    resultparts.header->mode2d = 0;
    chipgraphdisplay(world.master);
    // The vertical separator is grabbed between W and W + 5.
    chipeventhooks.mousedn(world.master, 302, 400, 0);
    EXPECT_EQ(currentdragmode(), 1);
    // The position is held between 100 and 500: 650 becomes 500, and 40 at the drop becomes 100.
    // The drop also ends the drag, back to mode 0.
    chipeventhooks.mousedrag(world.master, 302, 400, 650, 400, 0);
    EXPECT_EQ(resultlayout.splitx, 500);
    chipeventhooks.mousedrop(world.master, 302, 400, 40, 400, 0);
    EXPECT_EQ(resultlayout.splitx, 100);
    EXPECT_EQ(currentdragmode(), 0);
    // The horizontal one: 180 .. height - 100, and the layout's height -
    // 105 below.
    chipeventhooks.mousedn(world.master, 400, 302, 0);
    EXPECT_EQ(currentdragmode(), 2);
    // 690 exceeds both limits, 700 - 100 = 600 and 700 - 105 = 595, and the lower one decides.
    chipeventhooks.mousedrag(world.master, 400, 302, 400, 690, 0);
    EXPECT_EQ(resultlayout.splity, 595);
    chipeventhooks.mousedrop(world.master, 400, 302, 400, 20, 0);
    EXPECT_EQ(resultlayout.splity, 180);
    // The gene table follows.
    ASSERT_TRUE(resultparts.genetable);
    // The table begins 5 past each separator, the width of the grab zone: 180 + 5 and 100 + 5.
    EXPECT_EQ(resultparts.genetable->top, 185);
    EXPECT_EQ(resultparts.genetable->left, 105);
}

TEST_F(Events, ScenePopupListsByKindAndView) {
    using v = std::vector<std::string>;
    // For kind 1 a true second argument adds the three cube position lines and a separator;
    // without it the picture line follows directly.
    EXPECT_EQ(scenepopupitems(1, true),
              (v{"Show All (A)", "Invert Selection (I)", "-", "Copy 3D Cube position", "Paste 3D Cube position",
                 "Reset 3D Cube parameters", "-", "Save Image Area"}));
    EXPECT_EQ(scenepopupitems(1, false), (v{"Show All (A)", "Invert Selection (I)", "-", "Save Image Area"}));
    EXPECT_EQ(scenepopupitems(0, false),
              (v{"Select Item", "Hide group (X)", "Best point of view from this cluster",
                 "Show this Cluster in Closest Clusters", "-", "Show All (A)", "Invert Selection (I)"}));
    EXPECT_EQ(scenepopupitems(2, true).size(), 8u);
    EXPECT_EQ(scenepopupitems(3, true)[0], "Select Item");
    EXPECT_EQ(scenepopupitems(3, true)[1], "-");
    // The heat map's side area offers the picture.
    chipview.mode2d = 0;
    resultparts.header->mode2d = 0;
    const char* items[33] = {};
    ASSERT_EQ(chipeventhooks.popup(world.master, 500, 200, 0, items), 1);
    EXPECT_STREQ(items[0], "Save Image Area");
    EXPECT_EQ(items[1], nullptr);
}

TEST_F(Events, RawValuesTextOfWindow2) {
    // Gene 0 is G0. The Used and Normalized rows are checked by label only, the Control row with
    // its values to four decimals. A gene index of -1 gives an empty text.
    const std::string t = rawvaluestext(world.master, 0);
    EXPECT_EQ(t.rfind("Name\tG0\nDescription\t", 0), 0u) << t;
    EXPECT_NE(t.find("\nAttributes\tE0\tE1\tE2\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\nUsed\t"), std::string::npos);
    EXPECT_NE(t.find("\nNormalized\t"), std::string::npos);
    EXPECT_NE(t.find("\nControl\t1.0000\t1.0000\t1.0000\n"), std::string::npos) << t;
    EXPECT_TRUE(rawvaluestext(world.master, -1).empty());
}

TEST(CubePosition, CopyThenPasteKeepsTheCamera) {
    const chipviewsettings saved = chipview;
    chipview.teta1 = 1.25f;
    chipview.teta2 = -0.5f;
    chipview.teta3 = 0.0f;
    chipview.dscreen = 700.0f;
    chipview.selectx = 2;
    chipview.selecty = 0;
    chipview.selectz = 1;
    // Offsets are written as whole numbers cut towards zero, 12.75 as 12 and -3.5 as -3, and the
    // perspective with three decimals, so a paste brings back those shortened values. The angles
    // and the zoom chosen here have exact float values and come back unchanged.
    chipview.deltax = 12.75f;
    chipview.deltay = -3.5f;
    chipview.perspec = 1.23456f;
    const std::string text = cubepositiontext();
    EXPECT_EQ(text, "ZM3DPOSITION 1.2500000000000000 -0.5000000000000000 0.0000000000000000 700.0000000000000000 2 0 1 12 -3 1.235");
    // Back to the defaults, so what is checked next can only come from the text.
    chipview = chipviewsettings();
    ASSERT_TRUE(parsecubeposition(text.c_str(), 3));
    EXPECT_EQ(chipview.teta1, 1.25f);
    EXPECT_EQ(chipview.dscreen, 700.0f);
    EXPECT_EQ(chipview.selectx, 2);
    EXPECT_EQ(chipview.deltax, 12.0f);
    EXPECT_EQ(chipview.deltay, -3.0f);
    EXPECT_FLOAT_EQ(chipview.perspec, 1.235f);
    chipview = saved;
}

TEST(CubePosition, MalformedLinesChangeNothingAndAxesAreChecked) {
    const chipviewsettings saved = chipview;
    // Marks an untouched camera: a line such as the one with nine fields starts with 1, which
    // would show here if fields were stored before the whole line is accepted.
    chipview.teta1 = 0.5f;
    const char* refused[] = {
        "ZM3DPOSITION 1 2 3 600 0 1 2 0 0",          // nine fields
        "zm3dposition 1 2 3 600 0 1 2 0 0 1",        // keyword case
        "ZM3DPOSITION ",                             // nothing after the keyword
        "ZM3DPOSITION nan 2 3 600 0 1 2 0 0 1",      // not a number
        "ZM3DPOSITION 1 2 3 inf 0 1 2 0 0 1",
        // Integers beyond the 32 bits the writer writes.
        "ZM3DPOSITION 1 2 3 700 9223372036854775807 1 2 5 6 1.1",
        "ZM3DPOSITION 1 2 3 700 1 99999999999999999999 2 5 6 1.1",
        "ZM3DPOSITION 1 2 3 700 1 2 3 2147483648 6 1.1",
        "ZM3DPOSITION 1 2 3 700 1 2 3 5 -2147483649 1.1",
        "",
    };
    for (const char* t : refused) {
        EXPECT_FALSE(parsecubeposition(t, 3)) << t;
        EXPECT_EQ(chipview.teta1, 0.5f) << t;
    }
    // The class-marker form: offsets with two decimals; axes equal to the
    // count or negative become 0; zoom and perspective held in range.
    ASSERT_TRUE(parsecubeposition("ZM3DPOSITION 1 2 3 9000 3 -1 2 7.25 -8.75 2.5", 3));
    EXPECT_EQ(chipview.selectx, 0);
    EXPECT_EQ(chipview.selecty, 0);
    EXPECT_EQ(chipview.selectz, 2);
    // The decimals are cut towards zero, so -8.75 gives -8 and not -9; 9000 is cut to 3600 and 2.5
    // to 1.7.
    EXPECT_EQ(chipview.deltax, 7.0f);
    EXPECT_EQ(chipview.deltay, -8.0f);
    EXPECT_EQ(chipview.dscreen, 3600.0f);
    EXPECT_FLOAT_EQ(chipview.perspec, 1.7f);
    chipview = saved;
}

}  // namespace

namespace {

// In a class-marker analysis window 0's heat map belongs to the class-marker
// tab control: presses, keys, hints and the wheel reach its hooks, and none of
// them reaches the scene (the 'm' key would change the points' mode).
TEST_F(Events, ClassMarkerHeatMapHandsWindowZeroToTheTabControl) {
    static std::vector<std::string> seen;
    seen.clear();
    const clusterwindowhookstable saved = clusterwindowhooks;
    clusterwindowhooks.cmmousedown = [](int32_t x, int32_t y) -> intptr_t {
        seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return 0;
    };
    clusterwindowhooks.cmkeydown = [](uint8_t key, uint8_t, int32_t, int32_t) -> int32_t {
        seen.push_back(std::string("key ") + char(key));
        return 1;
    };
    clusterwindowhooks.cmmousehint = [](int32_t, int32_t) -> const char* { return "tab hint"; };
    clusterwindowhooks.cmmousewheel = [](int32_t, int32_t, int32_t delta) {
        seen.push_back("wheel " + std::to_string(delta));
        return true;
    };
    clusterwindowhooks.cmmouseok4drag = [](int32_t x, int32_t) {
        seen.push_back("ok4drag " + std::to_string(x));
        return true;
    };
    clusterwindowhooks.cmmousedrag = [](int32_t, int32_t, int32_t x, int32_t) {
        seen.push_back("drag " + std::to_string(x));
    };
    clusterwindowhooks.cmmousedrop = [](int32_t, int32_t, int32_t x, int32_t) {
        seen.push_back("drop " + std::to_string(x));
    };
    classmarkermode = 1;
    chipview.mode2d = 0;
    // From 5 the scene would step to 1 on m, so 5 at the end shows that the key stopped at the tab
    // control.
    chipview.simplepoints = 5;
    chipeventhooks.mousedn(world.master, 40, 500, 0);
    key('m');
    chipeventhooks.mousewheel(world.master, 40, 500, 0, -2);
    const intptr_t text = chipeventhooks.mousehint(world.master, 40, 500, 0);
    const bool drags = chipeventhooks.mouseok4drag(world.master, 41, 500, 0);
    chipeventhooks.mousedrag(world.master, 41, 500, 42, 500, 0);
    chipeventhooks.mousedrop(world.master, 41, 500, 43, 500, 0);
    // Put back before the checks: ASSERT_NE leaves the test at once when it fails and would
    // otherwise leave the replaced hooks behind.
    classmarkermode = 0;
    clusterwindowhooks = saved;

    EXPECT_TRUE(drags);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 40,500", "key m", "wheel -2", "ok4drag 41", "drag 42", "drop 43"}));
    ASSERT_NE(text, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "tab hint");
    EXPECT_EQ(chipview.simplepoints, 5);
}

}  // namespace

TEST_F(Events, ProjectNotesWindowTakesItsKeysPressesAndWheel) {
    std::unique_ptr<ProjectNotesWin> saved = std::move(chipprepared.notes);
    // A new notes window holds the word Notes and a line end, with the caret at the start, so the
    // first key lands in front of the word.
    chipprepared.notes = std::make_unique<ProjectNotesWin>(kv_winnotes);
    ProjectNotesWin& notes = *chipprepared.notes;
    chipeventhooks.keydn(world.master, uint8_t('x'), 0, 20, 20, kv_winnotes);
    EXPECT_STREQ(notes.editor.Text(), "xNotes\n");
    // A press at the far right of the first line puts the caret at its end.
    chipeventhooks.mousedn(world.master, 380, 14, kv_winnotes);
    chipeventhooks.keydn(world.master, uint8_t('y'), 0, 20, 20, kv_winnotes);
    EXPECT_STREQ(notes.editor.Text(), "xNotesy\n");
    // The same keys on window 0 leave the notes alone.
    chipeventhooks.keydn(world.master, uint8_t('z'), 0, 20, 20, 0);
    EXPECT_STREQ(notes.editor.Text(), "xNotesy\n");
    // A drag across the first line selects it; window 0 in a class-marker
    // analysis takes no drag.
    const int32_t left = notes.editor.x + 2, line = notes.editor.y + 6;
    chipeventhooks.mousedn(world.master, left, line, kv_winnotes);
    ASSERT_TRUE(chipeventhooks.mouseok4drag(world.master, left, line, kv_winnotes));
    chipeventhooks.mousedrag(world.master, left, line, 380, line, kv_winnotes);
    chipeventhooks.mousedrop(world.master, left, line, 380, line, kv_winnotes);
    EXPECT_NE(notes.editor.selactive, 0);
    // The class-marker test above gets true here through a `cmmouseok4drag` hook; this one sets no
    // such hook and the drag is refused.
    classmarkermode = 1;
    chipview.mode2d = 0;
    EXPECT_FALSE(chipeventhooks.mouseok4drag(world.master, 40, 500, 0));
    classmarkermode = 0;
    // Sixty more lines make the text long enough to scroll; the offset is read after they are
    // added, so only the wheel can account for a change.
    for (int i = 0; i < 60; ++i) notes.editor.AppendText("\nline");
    const int32_t before = notes.editor.VOffset();
    chipeventhooks.mousewheel(world.master, 50, 50, kv_winnotes, -2);
    EXPECT_NE(notes.editor.VOffset(), before);
    // Destroys the window `notes` refers to, so `notes` must not be used after this.
    chipprepared.notes = std::move(saved);
}

TEST_F(Events, IdleTickOfAClassMarkerAnalysisGoesToItsCurrentTab) {
    static int32_t ticks = 0;
    ticks = 0;
    const clusterwindowhookstable saved = clusterwindowhooks;
    // Each call of `spendtime` moves one counter: the hook's in class-marker mode, the footer's
    // outside it. A tick that went to both would raise the footer by 2.
    clusterwindowhooks.cmspendtime = [] {
        ++ticks;
        return true;
    };
    GraphFooter& f = *resultparts.footer;
    const int32_t before = f.ticks;
    classmarkermode = 1;
    chipeventhooks.spendtime(world.master);
    classmarkermode = 0;
    chipeventhooks.spendtime(world.master);
    clusterwindowhooks = saved;
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(f.ticks, before + 1);
}
