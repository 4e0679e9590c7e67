/*
 * Checks the filter view (mode 1), the controls that each view mode shows, and the information
 * view (mode 4) of a page. The filter view is tested by drawing into a test host and reading
 * pixels, then by pressing its setting boxes and reading the instance's parameters. The
 * information view is tested in the other direction: a result tab's stored run parameters are sent
 * back to the instance. Both kinds of change are refused while the host reports a running task
 * through the global ggastate hook, so tests that install the hook also reset it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/cm_tables.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/scroll_bar.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;

// Swaps the red and blue bytes, from COLORREF order to the device's pixel order. For example the
// dark blue 0x7F0000 becomes 0x00007F, while the green 0x007F00 stays as it is.
uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

TEST(Display3FilterView, CaptionsAndButtonHits) {
    const struct {
        float lo, hi;
        const char* text;
    } rows[] = {
        {2, 8, "Before Filter: Fold Change = 4.0 Absolute Change = 6.000"},
        {-4, 2, "Before Filter: Fold Change = 2.0 Absolute Change = 6.000"},
        {0, 5, "Before Filter: Fold Change = Inf Absolute Change = 5.000"},
        {-3, 0, "Before Filter: Fold Change = Inf Absolute Change = 3.000"},
    };
    char text[160];
    for (const auto& r : rows) {
        // The fold change divides the larger magnitude by the smaller, whatever the signs: -4 and
        // 2 give 4 / 2 = 2.0, while the absolute change is the full distance, 6. A zero at either
        // end gives Inf instead of a division.
        cmfiltercaption(text, sizeof text, "Before", r.lo, r.hi);
        EXPECT_STREQ(text, r.text) << r.lo << " " << r.hi;
    }
    // The button hit test is strict.
    EXPECT_FALSE(PointInButton(10, 20, 45, 10, 25));
    // For a button at left 10, top 20 and width 45, the pixel (11, 21) is the first one inside.
    // Both x = 10 and x = 55 lie on the edges and miss, and so does y = 36, 16 pixels below the
    // top.
    EXPECT_TRUE(PointInButton(10, 20, 45, 11, 21));
    EXPECT_FALSE(PointInButton(10, 20, 45, 55, 25));
    EXPECT_FALSE(PointInButton(10, 20, 45, 30, 36));
}

TEST(Display3FilterView, ModesShowTheirControls) {
    viewworld w;
    w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}}, {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.prepared);
    Display3& m = w.master();
    const struct {
        int32_t mode;
        bool x, y, zoom, v, h;
    } rows[] = {{0, true, true, false, true, true},   {1, true, false, false, false, true},
                {2, true, true, false, true, true},   {3, false, false, true, false, false},
                {4, false, false, false, false, false}};
    // The modes are applied to one page in turn, so each row also proves that controls shown by
    // the mode before it are hidden again.
    for (const auto& r : rows) {
        m.SetViewMode(r.mode, false);
        EXPECT_EQ(m.dispmode, r.mode);
        EXPECT_EQ(m.controls.xslider->visible != 0, r.x) << r.mode;
        EXPECT_EQ(m.controls.yslider->visible != 0, r.y) << r.mode;
        EXPECT_EQ(m.controls.zoomslider->visible != 0, r.zoom) << r.mode;
        EXPECT_EQ(m.vscroll->visible != 0, r.v) << r.mode;
        EXPECT_EQ(m.hscroll->visible != 0, r.h) << r.mode;
    }
    // Another value changes no visibility.
    m.SetViewMode(9, false);
    // The loop ended in mode 4, which hides everything, so an unknown mode that fell back to
    // showing controls would be noticed here.
    EXPECT_EQ(m.controls.zoomslider->visible, 0);
    EXPECT_EQ(m.controls.xslider->visible, 0);
}

// A page already painted in the filter view. The cell width is set before LayoutRows, which
// derives the column positions from it, and the drawing comes last so that the pixels reflect the
// final size, layout and mode.
struct filterworld {
    filterworld() {
        w.prepare({{100, 500, 200, 900}, {400, 100, 800, 200}, {50, 60, 70, 80}}, {"A|a", "A|b", "B|c", "B|d"});
        host = std::make_unique<zm_test::test_host>(599, 799);
        w.control()->ResizeAll(599, 799, false);
        Display3& m = w.master();
        m.layout.cellsizex = 20.0f;
        m.LayoutRows();
        m.SetViewMode(1, false);
        m.Draw(0);
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
};

TEST(Display3FilterView, PaintsTheSelectedGenesProfiles) {
    filterworld f;
    Display3& m = f.w.master();
    // No gene selected: gene 0 is taken.
    EXPECT_EQ(m.genetable->GetSelectedRow(), 0);
    auto& dc = f.host->dc(0);
    // The green caption box, the dark-blue one below, the settings band's
    // white value boxes.
    EXPECT_EQ(dc.pixel(300, m.layout.vframepos0 + 10), px(0x007F00));
    const int32_t mid = (m.layout.vframepos1 + m.layout.vframepos0 - 39) / 2;
    EXPECT_EQ(dc.pixel(300, mid + 5), px(0x7F0000));
    EXPECT_EQ(dc.pixel(270, m.layout.vframepos1 - 33), px(0xFFFFFF));
    // The upper plot: sample 0 holds the minimum (bottom), sample 3 the
    // maximum (top); columns are 20 wide, points at their middles.
    const int32_t top1 = m.layout.vframepos0 + 29, bottom1 = mid - 2;
    // Gene 0 reads 100, 500, 200, 900. Columns start at x = 16, so the middle of column 0 is 16 +
    // 10 = 26 and that of column 3 is 16 + 60 + 10 = 86.
    EXPECT_EQ(dc.pixel(26, bottom1), px(0x007F00));
    EXPECT_EQ(dc.pixel(86, top1), px(0x007F00));
}

TEST(Display3FilterView, LogAndMissingValueBoxesRefilter) {
    filterworld f;
    Display3& m = f.w.master();
    // Switched on directly, so that the first press has something to switch off.
    f.w.inst->cmparams.logtransform = 1;
    m.Draw(0);
    // The settings band is two lines of 20 pixels above the lower frame edge: the log box on the
    // upper line, the missing-value box on the lower. The 8 aims at the middle of a line.
    const int32_t y = m.layout.vframepos1 - 40 + 8;
    m.MouseDown(10, y);
    EXPECT_EQ(f.w.inst->cmparams.logtransform, 0);
    // The page's run record must follow the instance's setting, or the two would describe
    // different filters.
    EXPECT_EQ(m.run.loghasbeenused, 0);
    const uint8_t allow = f.w.inst->cmparams.allownas;
    m.MouseDown(10, m.layout.vframepos1 - 20 + 8);
    EXPECT_EQ(f.w.inst->cmparams.allownas, allow ? 0 : 1);
    // The record holds the opposite sense: allowing missing values is stored as not rejecting
    // them, so after the toggle it equals the old allownas.
    EXPECT_EQ(m.run.rejectNAData, allow ? 1 : 0);
    // Refused while a task runs.
    hostcb.ggastate.store([]() -> int32_t { return 1; });
    m.MouseDown(10, y);
    // The hook is global, so it is removed before the checks that follow.
    hostcb.ggastate.reset();
    // The value was already 0, so a press that got through would have turned it to 1.
    EXPECT_EQ(f.w.inst->cmparams.logtransform, 0);
    ASSERT_FALSE(f.host->messages.empty());
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message.
    EXPECT_EQ(f.host->messages.back().rfind("Sorry, this action cannot be performed", 0), 0u);
    // Above the band a sample column answers with its name.
    EXPECT_STREQ(m.MouseDown(50, m.layout.vframepos0 + 60), "Sample (2) b");
}

}  // namespace

namespace {

// Each known value in the result tab's run record overwrites its counterpart in the instance, and
// unknown ones leave it alone. The instance's floor, log and missing-value settings are given
// values first, so that kept and overwritten can be told apart: the floor stays 33 and the log
// stays 1, while allownas goes from 1 to 0 because rejectNAData is 1.
TEST(Display3InfoView, UpdateMasterRunParameters) {
    filterworld f;
    KvMainControl& c = *f.w.control();
    Display3* r = c.NewResultTab();
    c.AddResultTab(r);
    r->run.uppervalthres = 5000.0f;
    r->run.lowervalthres = kv_missing;  // unknown: kept
    r->run.minabsolutevar = 50.0f;
    r->run.minrelativevar = 1.5f;
    r->run.loghasbeenused = -1;  // unknown: kept
    r->run.rejectNAData = 1;
    r->run.allowmultis = 0;
    r->run.maxmarks = 7;
    r->run.minmarks = 2;
    f.w.inst->cmparams.valfloor = 33.0f;
    f.w.inst->cmparams.logtransform = 1;
    f.w.inst->cmparams.allownas = 1;
    r->SetViewMode(4, false);
    r->Draw(0);
    const int32_t y = r->layout.vframepos1 + 6;
    // Refused while a task runs.
    hostcb.ggastate.store([]() -> int32_t { return 1; });
    f.host->script_mouse({{0, 140, y, true}, {20, 140, y, false}});
    r->MouseDown(140, y);
    hostcb.ggastate.reset();
    // Still the ceiling from before the press, not the tab's 5000.
    EXPECT_EQ(f.w.inst->cmparams.valceiling, 16000.0f);
    // The click is queued afresh for the second attempt, now that no task is reported.
    f.host->script_mouse({{0, 140, y, true}, {20, 140, y, false}});
    r->MouseDown(140, y);
    EXPECT_EQ(f.w.inst->cmparams.valceiling, 5000.0f);
    EXPECT_EQ(f.w.inst->cmparams.valfloor, 33.0f);
    EXPECT_EQ(f.w.inst->cmparams.valmindiff, 50.0f);
    EXPECT_EQ(f.w.inst->cmparams.valminratio, 1.5f);
    EXPECT_EQ(f.w.inst->cmparams.logtransform, 1);
    EXPECT_EQ(f.w.inst->cmparams.allownas, 0);
    EXPECT_EQ(f.w.inst->cmparams.multiclass, 0);
    EXPECT_EQ(f.w.inst->cmparams.marksperclass, 7u);
    EXPECT_EQ(f.w.inst->cmparams.markspercouple, 2u);
    // A successful update leaves the master tab current, where the new parameters apply.
    EXPECT_EQ(c.current, 0);
}

}  // namespace
