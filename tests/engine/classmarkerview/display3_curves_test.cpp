#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::cmmarker;
using zm_cmview_test::viewworld;

uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}


// A result tab in the curves view: samples at x 16, 36, 56, 76 (20 wide);
// three blocks, the second with two sub-blocks.
struct curvesworld {
    curvesworld() {
        w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}, {2, 2, 5, 8}}, {"A|a", "A|b", "B|c", "B|d"});
        host = std::make_unique<zm_test::test_host>(599, 799);
        w.control()->ResizeAll(599, 799, false);
        w.inst->markers = {cmmarker(0, 0), cmmarker(1, 1), cmmarker(2, 1, 0), cmmarker(3, 2)};
        KvMainControl& c = *w.control();
        page = c.NewResultTab();
        page->SetResult();
        page->iscomputed = 1;
        c.AddResultTab(page);
        page->layout.cellsizex = 20.0f;
        page->LayoutRows();
        page->dispmode = 1;
        page->curvemode = 1;
        page->markers.marksmax = 1.0f;
        chipview.selectedgene = -1;
    }
    int32_t h() const { return page->layout.vframepos0 + 25; }
    int32_t b() const { return page->layout.vframepos1 - 130; }
    int32_t at(float v) const {
        const float p = -float(b() - h()) / 2.0f;
        return b() - (b() - h()) / 2 + int32_t(v * p);
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
    Display3* page = nullptr;
};

TEST(Display3Curves, SegmentsTicksAndHits) {
    curvesworld cw;
    ASSERT_TRUE(cw.w.prepared);
    Display3& p = *cw.page;
    ASSERT_EQ(p.markers.nbrclassifs, 3);
    p.markers.marksdata[0] = {0.5f, 0.5f, kv_missing, -0.5f};
    p.input.curshownclagrp = 0;
    p.Draw(0);
    auto& dc = cw.host->dc(0);
    const uint32_t colour = px(grpalette[1]);
    // A segment between the first two points; the last value, after a
    // missing one, is a short tick.
    EXPECT_EQ(dc.pixel(36, cw.at(0.5f)), colour);
    EXPECT_EQ(dc.pixel(86, cw.at(-0.5f)), colour);
    EXPECT_EQ(dc.pixel(88, cw.at(-0.5f)), colour);
    EXPECT_NE(dc.pixel(66, cw.at(0.0f) + 30), colour);
    // Hits: on the segment, on the tick's point, off both.
    const float pp = -float(cw.b() - cw.h()) / 2.0f;
    EXPECT_EQ(p.CurveHit(0, pp, cw.h(), cw.b(), false, 36, cw.at(0.5f) + 2), 0);
    EXPECT_EQ(p.CurveHit(0, pp, cw.h(), cw.b(), false, 86, cw.at(-0.5f) + 1), 0);
    EXPECT_EQ(p.CurveHit(0, pp, cw.h(), cw.b(), false, 66, cw.at(0.0f)), -1);
    // A negative marker is drawn mirrored.
    EXPECT_EQ(p.CurveHit(0, pp, cw.h(), cw.b(), true, 36, cw.at(-0.5f)), 0);
    // A hidden group's columns take no width and are skipped.
    p.classes.isused[0] = 0;
    p.controls.showunusedcb->checked = 0;
    p.LayoutRows();
    EXPECT_EQ(p.CurveHit(0, pp, cw.h(), cw.b(), false, 36, cw.at(0.5f)), -1);
}

TEST(Display3Curves, BlockAndSubBlockArrowsWrap) {
    curvesworld cw;
    Display3& p = *cw.page;
    p.Draw(0);
    const int32_t y = p.layout.vframepos1 - 113;
    const auto press = [&](int32_t x) {
        cw.host->script_mouse({{0, x, y, true}, {20, x, y, false}});
        p.MouseDown(x, y);
    };
    p.input.curshownclagrp = 0;
    press(140);
    EXPECT_EQ(p.input.curshownclagrp, 2);
    press(264);
    EXPECT_EQ(p.input.curshownclagrp, 0);
    press(264);
    ASSERT_EQ(p.input.curshownclagrp, 1);
    ASSERT_EQ(p.markers.clagrp[1].subs.size(), 2u);
    const struct {
        int32_t x, sub;
    } steps[] = {{360, 1}, {360, 0}, {360, -1}, {484, 0}, {484, 1}, {484, -1}};
    for (const auto& s : steps) {
        press(s.x);
        EXPECT_EQ(p.input.curshownsubgroup, s.sub) << s.x;
    }
    // "Normal" and "  Full" switch the scale.
    press(80);
    EXPECT_EQ(p.curvemode, 1);
    press(30);
    EXPECT_EQ(p.curvemode, 0);
}

TEST(Display3Curves, ConfidenceBarsAndSamplePress) {
    curvesworld cw;
    Display3& p = *cw.page;
    p.run.maxvalidation = 1.0f;
    p.run.validationval[0] = 0.5;
    p.run.validationtag[0] = 1;
    p.run.validationval[2] = 0.25;
    p.run.validationtag[2] = 0;
    p.Draw(0);
    auto& dc = cw.host->dc(0);
    EXPECT_EQ(dc.pixel(26, p.layout.vframepos1 - 20), px(0x00B000));
    EXPECT_EQ(dc.pixel(66, p.layout.vframepos1 - 20), px(0x0000FF));
    EXPECT_NE(dc.pixel(66, p.layout.vframepos1 - 40), px(0x0000FF));
    // A bar is 80 pixels at confidence 1 above the line at vframepos1 - 10:
    // its outline's top row at vframepos1 - 10 - 80 v, the fill below it,
    // nothing of the bar above it.
    const struct {
        int32_t x, height;  // confidence 0.5 and 0.25
        uint32_t outline, fill;
    } bars[] = {{26, 40, 0x007F00, 0x00B000}, {66, 20, 0x00007F, 0x0000FF}};
    for (const auto& b : bars) {
        const int32_t top = p.layout.vframepos1 - 10 - b.height;
        EXPECT_EQ(dc.pixel(b.x, top), px(b.outline)) << b.height;
        EXPECT_EQ(dc.pixel(b.x, top + 1), px(b.fill)) << b.height;
        EXPECT_NE(dc.pixel(b.x, top - 1), px(b.outline)) << b.height;
        EXPECT_NE(dc.pixel(b.x, top - 1), px(b.fill)) << b.height;
    }
    // A press on a sample column off every curve names the sample.
    p.markers.marksdata[0] = {0.9f, 0.9f, 0.9f, 0.9f};
    p.input.curshownclagrp = 0;
    const char* t = p.MouseDown(66, p.layout.vframepos1 - 60);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "Sample (3) c\n  Confidence 25.00%");
    EXPECT_EQ(cw.w.control()->selectedcol, 2);
    EXPECT_EQ(p.classes.selclass, 1);
    // A press on the curve selects its marker's gene.
    t = p.MouseDown(46, cw.at(0.9f));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(chipview.selectedgene, 0);
    if (const char* out = std::getenv("ZM_CMVIEW_PNG")) dc.write_png((std::string(out) + "/curves.png").c_str());
}

}  // namespace
