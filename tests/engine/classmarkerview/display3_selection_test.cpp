/*
 * Measures how a pane of a small view with three genes and five samples computes its scroll
 * extents, turns mouse positions into cells and passes selections on. Each test builds its own
 * selworld, sets layout sizes, and then asks the pane or clicks on it. The selected gene is kept
 * in the global chipview and the selected column in the main control, so one choice is visible
 * outside the pane that made it. Cell positions follow from the layout, so sizes are set before
 * LayoutRows or Draw.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/classmarkerview/cm_tables.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::cmmarker;
using zm_cmview_test::viewworld;

struct selworld {
    selworld() {
        // The bar-prefixed names give groups A, B and C with 2, 2 and 1 samples; the column and
        // group numbers expected below rest on this split.
        w.prepare({{1, 5, 2, 9, 4}, {4, 1, 8, 2, 6}, {7, 3, 3, 1, 2}}, {"A|a", "A|b", "B|c", "B|d", "C|e"});
        host = std::make_unique<zm_test::test_host>(599, 799);
        w.control()->ResizeAll(599, 799, false);
    }
    viewworld w;
    std::unique_ptr<zm_test::test_host> host;
};


TEST(Display3Selection, VerticalAndHorizontalExtents) {
    selworld s;
    ASSERT_TRUE(s.w.prepared);
    Display3& m = s.w.master();
    m.layout.heatsizey = 12;
    EXPECT_EQ(m.UpdateVerticalExtent(), 3 * 12 + 20);
    // Two class blocks of one sub-block and 10 markers each.
    std::vector<markertype> marks;
    for (int i = 0; i < 20; ++i) marks.push_back(cmmarker(uint32_t(i % 3), i < 10 ? 0 : 1));
    // SetResult reads the markers from the instance, so they have to be there before it runs.
    s.w.inst->markers = marks;
    Display3& r = *s.w.control()->NewResultTab();
    r.SetResult();
    r.layout.heatsizey = 12;
    // The 20 marker rows of 12 pixels take 240 of the 346, which leaves 106 for everything around
    // them.
    EXPECT_EQ(r.UpdateVerticalExtent(), 346);
    // Width: 5 columns of 10 + 16, a 16-pixel label band at rows under 10.
    r.layout.cellsizex = 10.0f;
    r.layout.heatsizey = 9;
    EXPECT_EQ(r.UpdateHorizontalExtent(), 50 + 16 + 16);
    // Hidden unused group B leaves its two columns out.
    r.classes.isused[1] = 0;
    r.controls.showunusedcb->checked = 0;
    EXPECT_EQ(r.UpdateHorizontalExtent(), 30 + 16 + 16);
    // The curves view adds 35; a colouring page widens the band to 28.
    r.dispmode = 1;
    s.w.control()->coloringtab = 1;
    EXPECT_EQ(r.UpdateHorizontalExtent(), 30 + 16 + 28 + 35);
}

TEST(Display3Selection, CellsAndSampleSelectionAcrossPages) {
    selworld s;
    Display3& m = s.w.master();
    m.layout.cellsizex = 10.0f;
    m.LayoutRows();
    int32_t g = -1, smp = -1;
    const struct {
        int32_t x;
        bool hit;
        int32_t group, sample;
    } rows[] = {{16, false, 0, 0}, {17, true, 0, 0}, {37, true, 1, 2}, {65, true, 2, 4}, {66, false, 0, 0}};
    // Columns start at 16 and are 10 wide, and the left edge itself is no hit: 16 misses, while 37
    // gives (37 - 16) / 10 = sample 2, the first of group B. The last column ends before 16 + 5 *
    // 10 = 66.
    for (const auto& r : rows) {
        EXPECT_EQ(m.CellAt(r.x, 0, &g, &smp), r.hit) << r.x;
        if (r.hit) {
            EXPECT_EQ(g, r.group) << r.x;
            EXPECT_EQ(smp, r.sample) << r.x;
        }
    }
    m.SelectSample(3, false);
    EXPECT_EQ(s.w.control()->selectedcol, 3);
    // Pages without a result follow the selection too, so a page is already in step when it is
    // shown.
    for (int32_t i = 0; i < KvMainControl::pagecount; ++i)
        EXPECT_EQ(s.w.control()->page(i)->exptable->GetSelectedRow(), 3) << i;
}

TEST(Display3Selection, GenesAndMarkerRows) {
    selworld s;
    Display3& m = s.w.master();
    m.SelectGene(2, false);
    EXPECT_EQ(chipview.selectedgene, 2);
    EXPECT_EQ(m.genetable->GetSelectedRow(), 2);
    m.SelectRow(-1, false);
    EXPECT_EQ(chipview.selectedgene, -1);
    EXPECT_EQ(m.genetable->GetSelectedRow(), -1);
    // A result page selects a gene only through its marker.
    s.w.inst->markers = {cmmarker(2, 0), cmmarker(0, 1)};
    Display3& r = *s.w.control()->page(1);
    r.SetResult();
    r.SelectGene(0, false);
    EXPECT_EQ(chipview.selectedgene, 0);
    EXPECT_EQ(r.marktable->GetSelectedRow(), 1);
    // Gene 1 has no marker on this page, so the request changes nothing and gene 0 stays selected.
    r.SelectGene(1, false);
    EXPECT_EQ(chipview.selectedgene, 0);
}

TEST(Display3Selection, TypedCellWidth) {
    selworld s;
    Display3& m = s.w.master();
    m.Draw(0);
    const KvSlider& x = *m.controls.xslider;
    // A press 30 pixels right of the slider, at half its height, asks for a typed width. The point
    // is taken from the slider after drawing.
    const int32_t bx = x.x + x.width + 30, by = x.y + x.height / 2;
    // The rows run in order on one pane, and a refused entry keeps the width of the row before. 50
    // is accepted but 50.5 and 0.5 are not; blanks around a number are allowed, trailing letters
    // are not. Empty input keeps the width without a message.
    const struct {
        const char* typed;
        float width;
        bool refused;
    } rows[] = {{"50", 50.0f, false}, {"50.5", 50.0f, true}, {"0.5", 50.0f, true},
                {"12abc", 50.0f, true}, {" 7.25 ", 7.25f, false}, {"", 7.25f, false}};
    for (const auto& r : rows) {
        s.host->messages.clear();
        s.host->answers = {r.typed};
        m.MouseDown(bx, by);
        EXPECT_EQ(m.layout.cellsizex, r.width) << r.typed;
        EXPECT_EQ(!s.host->messages.empty() && s.host->messages.back() == "Not a valid value", r.refused) << r.typed;
    }
}

TEST(Display3Selection, HeatMapMaximiseTwiceRestoresTheSplitter) {
    selworld s;
    Display3& m = s.w.master();
    m.Draw(0);
    const int32_t before = m.layout.vframepos1;
    for (int i = 0; i < 2; ++i) {
        // The first click moves the splitter, so the press point must be worked out afresh in each
        // round.
        const int32_t y = m.layout.vframepos1 + 8;
        s.host->script_mouse({{0, 8, y, true}, {20, 8, y, false}});
        m.MouseDown(8, y);
        EXPECT_EQ(m.layout.maxminstate, i == 0 ? 1 : 0);
    }
    EXPECT_EQ(m.layout.vframepos1, before);
}

TEST(Display3Selection, CellTextsOfTheMasterPane) {
    selworld s;
    Display3& m = s.w.master();
    m.layout.cellsizex = 10.0f;
    m.layout.heatsizey = 12;
    m.LayoutRows();
    m.Draw(0);
    const int32_t top = m.layout.vframepos0 + 5;
    // The offset 2 + 12 + 5 lands 5 pixels into the second row, gene 1, and x = 37 lies in sample
    // 2. The text counts samples from one, hence "(3)".
    const char* t = m.MouseDown(37, top + 2 + 12 + 5);
    ASSERT_NE(t, nullptr);
    const std::string expected = std::string("Gene G1\n  Descr \nSample (3) c");
    EXPECT_EQ(std::string(t), expected);
    EXPECT_EQ(chipview.selectedgene, 1);
    EXPECT_EQ(s.w.control()->selectedcol, 2);
    // Beside the columns: the gene name alone.
    t = m.MouseDown(200, top + 2 + 5);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "G0");
    // Below the genes: nothing.
    EXPECT_EQ(m.MouseDown(37, top + 2 + 12 * 5), nullptr);
}

}  // namespace
