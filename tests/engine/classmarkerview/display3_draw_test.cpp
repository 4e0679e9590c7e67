#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app/application_seams.h"
#include "engine/core/host_callbacks.h"

#include "engine/classmarkerview/display3_draw.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;

// COLORREF 0x00BBGGRR as the device's 0x00RRGGBB pixel.
uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

TEST(CmHeat, ColourRuleTable) {
    struct row {
        float contrast, x;
        int32_t index;
    };
    const row rows[] = {
        {7, 0.49f, 7}, {7, 0.5f, 8}, {7, -0.5f, 6}, {7, 0.0f, 7}, {7, 7.0f, 14},
        {7, -7.0f, 0}, {7, 100.0f, 14}, {7, -100.0f, 0}, {3, 2.99f, 14}, {8, -1.0f, 6},
    };
    for (const row& r : rows) {
        cmheat.contrast = r.contrast;
        cmheat.factor = 7.0f / r.contrast;
        EXPECT_EQ(cmheatindex(r.x), r.index) << r.contrast << " " << r.x;
    }
    for (int i = 0; i < 15; ++i) heatpalette[i] = 0x010101u * uint32_t(i);
    EXPECT_EQ(cmheatcolour(kv_missing, false), cmmissingcolour());
    EXPECT_EQ(cmheatcolour(100.0f, false), heatpalette[14]);
    EXPECT_EQ(cmheatcolour(100.0f, true), greypalette[14]);
}

// A prepared dataset of 4 samples in classes A, B with a rejected gene.
struct drawnworld {
    drawnworld() {
        w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}, {100, 100, 100, 100}}, {"A|a", "A|b", "B|c", "B|d"});
        host = std::make_unique<zm_test::test_host>(599, 799);
        for (int i = 0; i < 15; ++i) heatpalette[i] = 0x000010u * uint32_t(i + 1) + 0x200000;
        w.control()->ResizeAll(599, 799, false);
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
};

TEST(Display3Draw, MasterPanePixels) {
    drawnworld d;
    ASSERT_TRUE(d.w.prepared);
    Display3& m = d.w.master();
    curmatrix.objdata[3]->filterstatus = 4;  // rejected by the filter
    m.layout.cellsizex = 20.0f;
    m.LayoutRows();
    m.Draw(0);
    auto& dc = d.host->dc(0);
    const int32_t top = m.layout.vframepos0 + 5 + 2;
    // Gene 0, sample 0: its colour by the rule at 6 x the view value.
    cmheat.contrast = d.w.inst->contrast;
    cmheat.factor = 7.0f / cmheat.contrast;
    const float v = curmatrix.objdata[0]->markerview[0];
    EXPECT_EQ(dc.pixel(16 + 10, top + 6), px(cmheatcolour(6.0f * v, false)));
    // The rejected gene's cells are yellow.
    EXPECT_EQ(dc.pixel(16 + 10, top + 3 * 12 + 6), px(0xFFFF00));
    EXPECT_EQ(dc.pixel(16 + 20, top + 6), px(0xB0B0B0));  // grid between cells
    // Legend cell 0 and the missing-value cell.
    EXPECT_EQ(dc.pixel(180, 36), px(heatpalette[0]));
    EXPECT_EQ(dc.pixel(515, 36), px(cmmissingcolour()));
    // Splitter rows.
    EXPECT_EQ(dc.pixel(100, m.layout.vframepos1 + 16), px(0x808080));
    EXPECT_EQ(dc.pixel(100, m.layout.vframepos1 + 18), px(0xC4B6AA));
    // Class bar: the selected group A darker than B.
    EXPECT_EQ(dc.pixel(30, 115), px(0xC0C0C0));
    EXPECT_EQ(dc.pixel(70, 115), px(0xE0E0E0));
    if (const char* out = std::getenv("ZM_CMVIEW_PNG")) dc.write_png((std::string(out) + "/master.png").c_str());
}

TEST(Display3Draw, MarkerHeatMapPixels) {
    drawnworld d;
    ASSERT_TRUE(d.w.prepared);
    markertype a;
    a.gene = 1;
    a.cls = 0;
    a.score = 2.5;
    markertype b = a;
    b.gene = 2;
    b.cls = 1;
    d.w.inst->markers = {a, b};
    KvMainControl& c = *d.w.control();
    Display3* p = c.NewResultTab();
    p->SetResult();
    p->iscomputed = 1;
    c.AddResultTab(p);
    p->layout.cellsizex = 20.0f;
    p->LayoutRows();
    p->Draw(0);
    auto& dc = d.host->dc(0);
    const int32_t y0 = p->layout.vframepos0 + 5;
    // Block 0's title box in its class colour; its marker row below the band.
    EXPECT_EQ(dc.pixel(300, y0 + 10), px(grpalette[0]));
    const int32_t row = y0 + 26 + 16;
    const float v = p->markers.marksdata[0][0];
    EXPECT_EQ(dc.pixel(26, row + 6), px(cmheatcolour(6.0f * v, false)));
    // A missing value shows the missing-value colour.
    p->markers.marksdata[0][1] = kv_missing;
    p->Draw(0);
    EXPECT_EQ(dc.pixel(46, row + 6), px(cmmissingcolour()));
    // Fast flag 2: no marker rows.
    p->Draw(2);
    EXPECT_NE(dc.pixel(46, row + 6), px(cmmissingcolour()));
    if (const char* out = std::getenv("ZM_CMVIEW_PNG")) dc.write_png((std::string(out) + "/result.png").c_str());
}

TEST(Display3Draw, PictureModeWhitensGroupCells) {
    drawnworld d;
    Display3& m = d.w.master();
    d.w.control()->pictureflag = 1;
    m.Draw(0);
    EXPECT_EQ(d.host->dc(0).pixel(30, 115), px(0xFFFFFF));
    EXPECT_EQ(d.host->dc(0).pixel(70, 115), px(0xFFFFFF));
}

}  // namespace

namespace {

// The host's run thread, played synchronously.
void runtaskthenresult(intptr_t, int32_t job, intptr_t object) {
    classmarkerseam.runtask(job, object);
    classmarkerseam.showcmresult(job, object);
}

// The classed demonstration dataset: the master pane and, after a
// cross-validation, the result tab with the markers grouped by class, both
// saved as pictures to look at.
TEST(Display3Draw, DemoDatasetMasterAndResultPictures) {
    viewworld w;
    ASSERT_TRUE(w.loaddemo(std::string(ZM_DEMO_DATA) + "/demo_classes.csv")) << "run data/make_demo.py";
    ASSERT_EQ(w.inst->nbrobj, 400u);
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    zm_test::test_host host(599, 799);
    setrunthreadcallfunc(&runtaskthenresult);
    KvMainControl& c = *w.control();
    c.ResizeAll(599, 799, false);
    Display3& m = w.master();
    EXPECT_EQ(m.classes.nbrclass, 3);
    ASSERT_EQ(m.controls.cancompute, 1);
    c.redrawpending = 1;
    c.Draw(false);
    host.dc(0).write_png(ZM_TEST_OUTPUT "/cm_master.png");
    ASSERT_EQ(m.KeyDown('C', 0, 0, 0), 1);
    ASSERT_EQ(c.curnbroftab, 2);
    Display3& r = *c.page(1);
    ASSERT_GE(r.markers.nbrclassifs, 3);
    // Each class block holds markers of one class, the tissues in order.
    for (int32_t b = 0; b < 3; ++b) EXPECT_EQ(r.markers.marks[size_t(r.markers.clagrp[size_t(b)].first)].cls, b);
    c.redrawpending = 1;
    c.Draw(false);
    host.dc(0).write_png(ZM_TEST_OUTPUT "/cm_result.png");
    // The first block's title box in its class colour.
    EXPECT_EQ(host.dc(0).pixel(300, 24 + r.layout.vframepos0 + 5 - 24 + 10), px(grpalette[0]));
    hostcb.runthreadcall.reset();
}

}  // namespace
