// The heat-map view: the layout arithmetic (content size, counters and the
// enabled states it sets), and the painted picture - value colours, the
// grid rule, band headers, fast-mode rows and the scheme columns.
#include "engine/publish/zm_heat_map_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/data/chipinstance.h"
#include "engine/graphics/grenv.h"
#include "engine/publish/zm_save_heat_map.h"
#include "engine/tree/heat_colour.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/publish/heat_map_world.h"

namespace {

using zm_heatmap_test::experiments;
using zm_heatmap_test::heatmapworld;

// Tests the view through its publisher, because the layout takes its sizes and choices from the
// publisher's sliders and check boxes. Setting those fields directly doesn't lay the view out
// again, so a test that changes them has to call UpdateLayout before it reads sizes or paints.
class HeatMapView : public heatmapworld {
protected:
    // The publisher on the fixture with the given sizes (in slider order).
    std::unique_ptr<ZMSaveHeatMap> publisher(std::vector<int32_t> sizes = {12, 12, 5, 80, 200, 200}) {
        // The sizes follow the slider order: cell width, cell height, separator, name, description
        // and legend width.
        auto d = std::make_unique<ZMSaveHeatMap>("Save Heat Map As Image", 750, 550, world.master);
        for (size_t i = 0; i < sizes.size(); ++i) d->sliders[i]->value = float(sizes[i]);
        d->preview->UpdateLayout();
        return d;
    }
    // Paints the whole content at (0, 0) of window 0, as the export does.
    void paint(ZMSaveHeatMap& d, bool fast = false) {
        // Chooses the drawing window and wipes it white, so a pixel left alone reads FFFFFF and
        // nothing remains of an earlier paint in the same test.
        dialogs.host.select(0);
        grsetcolor(0xFFFFFF);
        grsetfill(grfillsolid, 0xFFFFFF);
        grrectangle(0, 0, 1000, 800);
        d.preview->DrawContent(0, 0, 1000, 800, 0, 0, fast);
    }
    // The top of row r of band b (no legends).
    int32_t rowtop(const ZMSaveHeatMap& d, size_t b, int32_t r, int32_t ch = 12) {
        // Each earlier band takes a 30-pixel header and one cell height for each gene. After a
        // first band of 25 genes at height 12, row 0 of the next is at 30 + 300 + 30 = 360.
        int32_t y = 0;
        const auto bands = d.preview->Bands();
        for (size_t i = 0; i < b; ++i) y += 30 + int32_t(bands[i].size) * ch;
        return y + 30 + r * ch;
    }
};

// The expected sizes follow from 40 experiments, 31 genes and four bands. Default width: 40 x 12 +
// 15 + 80 + 200 = 775. Default height: 4 x 30 + 31 x 12 + 5 = 497. Below a cell height of 12 the
// two text columns go, which leaves 495. Each separator adds 5 to the width, so three give 790.
TEST_F(HeatMapView, LayoutTable) {
    addscheme("Alpha", 1);
    addscheme("Beta", 3);
    addscheme("Gamma", 2);
    struct {
        const char* what;
        std::vector<int32_t> sizes;  // cw, ch, sw, nw, dw, lw
        bool names, descriptions, outliers, schemes, legends;
        std::vector<uint32_t> marks;
        uint32_t hidden;  // size of a cluster the view hides, 0 none
        int32_t width, height, clusters, genes;
        bool separator, text, legend;
    } cases[] = {
        {"defaults", {12, 12, 5, 80, 200, 200}, true, true, true, false, true, {}, 0, 775, 497, 4, 31, false, true, false},
        {"cell height 11: no text", {12, 11, 5, 80, 200, 200}, true, true, true, false, true, {}, 0, 495, 466, 4, 31,
         false, false, false},
        {"cell height 12 draws both", {12, 12, 5, 80, 200, 200}, true, true, true, false, true, {}, 0, 775, 497, 4, 31,
         false, true, false},
        {"outliers hidden", {12, 12, 5, 80, 200, 200}, true, true, false, false, true, {}, 0, 775, 443, 3, 29, false,
         true, false},
        {"three separators", {12, 12, 5, 80, 200, 200}, true, true, true, false, true, {0, 10, 30}, 0, 790, 497, 4, 31,
         true, true, false},
        {"descriptions only", {12, 12, 5, 80, 150, 200}, false, true, true, false, true, {}, 0, 645, 497, 4, 31, false,
         true, false},
        {"smallest cells", {1, 1, 0, 80, 200, 200}, true, true, true, false, true, {}, 0, 55, 156, 4, 31, false, false,
         false},
        {"hidden cluster skipped", {12, 12, 5, 80, 200, 200}, true, true, true, false, true, {}, 3, 775, 431, 3, 28,
         false, true, false},
        // Schemes: 3 columns of 21; legends of 14 x (highest group) + 38 per row.
        {"schemes without legends", {12, 12, 5, 80, 200, 200}, true, true, true, true, false, {}, 0, 838, 497, 4, 31,
         false, true, false},
        {"four legends a row", {12, 12, 5, 80, 200, 200}, true, true, true, true, true, {}, 0, 838, 577, 4, 31, false,
         true, true},
        {"two legends a row", {12, 12, 5, 80, 200, 400}, true, true, true, true, true, {}, 0, 838, 643, 4, 31, false,
         true, true},
        {"legend wider than the content", {12, 12, 5, 80, 200, 900}, true, true, true, true, true, {}, 0, 915, 695, 4,
         31, false, true, true},
    };
    // With three schemes, legends 200 wide fit in one row of 14 x 3 + 38 = 80, and 497 + 80 = 577.
    // At 400 only two fit: rows of 80 and 66 give 643. At 900 each has its own row, 52 + 80 + 66,
    // giving 695, and the legend sets the width at 900 + 15.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the separators of the case before, so a case without marks starts with none.
        resultparts.rawwindow.reset();
        if (!c.marks.empty()) markseparators(c.marks);
        // Sets the flag on each cluster every time, because the cases share one dataset and a
        // cluster hidden earlier has to come back.
        for (uint32_t p = 0; p < world.master->groupcount; ++p)
            world.master->infoat(p)->visible = world.master->groupat(p)->count != c.hidden;
        auto d = publisher(c.sizes);
        d->names->checked = c.names;
        d->descriptions->checked = c.descriptions;
        d->outliers->checked = c.outliers;
        d->schemes->checked = c.schemes;
        d->legends->checked = c.legends;
        // Turns on all three schemes, whichever of them the publisher chose when it was built.
        d->schemeflags.assign(3, 1);
        // The boxes were assigned directly after publisher() had laid out its sizes, so the layout
        // is stale until this call.
        d->preview->UpdateLayout();
        const ZMHeatMapView& v = *d->preview;
        EXPECT_EQ(v.contentwidth, c.width);
        EXPECT_EQ(v.contentheight, c.height);
        EXPECT_EQ(v.shownclusters, c.clusters);
        EXPECT_EQ(v.showngenes, c.genes);
        // Switching schemes off brings the count to 0 although the three flags stay set.
        EXPECT_EQ(v.schemecount, c.schemes ? 3 : 0);
        EXPECT_EQ(d->sliders[ZMSaveHeatMap::separator]->enabled, c.separator);
        EXPECT_EQ(d->names->enabled, c.text);
        EXPECT_EQ(d->descriptions->enabled, c.text);
        // A width slider needs both room for text and its own box ticked; the box itself depends
        // on the room alone.
        EXPECT_EQ(d->sliders[ZMSaveHeatMap::namewidth]->enabled, c.text && c.names);
        EXPECT_EQ(d->sliders[ZMSaveHeatMap::descrwidth]->enabled, c.text && c.descriptions);
        EXPECT_EQ(d->sliders[ZMSaveHeatMap::legendwidth]->enabled, c.legend);
        EXPECT_EQ(d->legends->enabled, c.schemes);
    }
}

TEST_F(HeatMapView, BandsComeInDisplayOrderWithTheUnclassifiedLast) {
    // Hides the second cluster, so the band after the first has to be the third cluster and not an
    // empty place.
    world.master->infoat(1)->visible = 0;
    auto d = publisher();
    const auto bands = d->preview->Bands();
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].id, world.master->groupat(0)->number);
    EXPECT_EQ(bands[1].id, world.master->groupat(2)->number);
    EXPECT_TRUE(bands[2].unclassified);
    EXPECT_EQ(bands[2].size, 2u);
    d->outliers->checked = 0;
    // Bands() reads the box when called, so no UpdateLayout is needed here.
    EXPECT_EQ(d->preview->Bands().size(), 2u);
}

// A value v gives step 6 v x the contrast factor, counted from the middle colour 7 and held to 0
// and 14. With the factor at 7, 0.05 gives 2.1, so colour 9, and 0.2 gives 8.4, held to 14. A
// missing value has a colour of its own.
TEST_F(HeatMapView, CellsTakeTheHeatColourOfTheirValue) {
    auto d = publisher();
    const uint32_t gene = d->preview->Bands()[0].members[0];
    struct {
        float v;
        uint32_t colour;
    } cases[] = {
        {0.0f, heatpalette[7]},  {0.2f, heatpalette[14]}, {-0.2f, heatpalette[0]}, {kv_missing, heatmissingcolour},
        {0.05f, heatpalette[9]}, {-0.05f, heatpalette[5]}, {1e6f, heatpalette[14]}, {-1e6f, heatpalette[0]},
    };
    for (uint32_t e = 0; e < std::size(cases); ++e) setvalue(gene, e, cases[e].v);
    paint(*d);
    // Probes the middle of the 12-pixel row, away from the grid lines at the cell edges.
    const int32_t y = rowtop(*d, 0, 0) + 6;
    for (uint32_t e = 0; e < std::size(cases); ++e)
        EXPECT_EQ(pixel(5 + 12 * int32_t(e) + 6, y), cases[e].colour) << "value " << cases[e].v;
    // A contrast of 2 halves the steps: 0.2 (6 v = 1.2) is no longer an end colour.
    clusterwindow.contrast = 2.0f;
    // Contrast and factor are separate fields kept as factor = 7 / contrast, so a direct change
    // has to set both.
    clusterwindow.contrastfactor = 3.5f;
    paint(*d);
    // 1.2 x 3.5 = 4.2, so four steps above the middle: colour 11.
    EXPECT_EQ(pixel(5 + 12 + 6, y), heatpalette[7 + 4]);
}

// Cell width counts for the value cells but not for the scheme columns, whose width is their own;
// a height of 2 removes both outlines.
TEST_F(HeatMapView, GridNeedsBothCellSidesAboveTwo) {
    addscheme("Alpha", 3);
    struct {
        int32_t cw, ch;
        bool grid;
        bool celloutline, schemeoutline;
    } cases[] = {
        {12, 12, true, true, true},
        {2, 12, true, false, true},   // the scheme column keeps its outline
        {12, 2, true, false, false},
        {12, 12, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cw << " x " << c.ch << (c.grid ? " grid" : ""));
        auto d = publisher({c.cw, c.ch, 5, 80, 200, 200});
        d->grid->checked = c.grid;
        d->schemes->checked = 1;
        d->legends->checked = 0;  // rows start at the top
        d->schemeflags.assign(1, 1);
        d->preview->UpdateLayout();
        const uint32_t gene = d->preview->Bands()[0].members[0];
        // The end colour, not the black of 0, so that an outline shows.
        for (uint32_t e = 0; e < experiments; ++e) setvalue(gene, e, 0.2f);
        paint(*d);
        const int32_t y = rowtop(*d, 0, 0, c.ch) + c.ch / 2;
        // The cells start 5 pixels in, so at width 12 the left edge of experiment 3 is at 41.
        const int32_t cell = 5 + c.cw * 3;  // left column of experiment 3
        EXPECT_EQ(pixel(cell, y) == 0x000000, c.celloutline);
        // Past the left margin, the 40 cells and a 5-pixel gap: 490 at width 12.
        const int32_t scheme = c.cw * int32_t(experiments) + 5 + 5;
        const uint32_t group = uint32_t(chipprepared.colorschemes->GroupArray(0)[gene]);
        // Eight pixels inside the column, so the fill is read and not the outline; the mask keeps
        // the group number within 16 colours.
        EXPECT_EQ(pixel(scheme + 8, y), grpalette[group & 15]);
        EXPECT_EQ(pixel(scheme, y) == 0x000000, c.schemeoutline);
    }
}

TEST_F(HeatMapView, HeadersTakeTheBandColours) {
    auto d = publisher();
    paint(*d);
    const auto bands = d->preview->Bands();
    ASSERT_EQ(bands.size(), 4u);
    for (size_t b = 0; b < bands.size(); ++b) {
        // Unclassified genes have a red header whatever their number, so that test comes before
        // the size.
        const uint32_t want = bands[b].unclassified ? 0x0000FF
                              : bands[b].size > 1   ? grpalette[bands[b].id % 15]
                                                    : grpalette[15];
        // Steps back from the first row over the 30-pixel header and then down to its middle.
        EXPECT_EQ(pixel(400, rowtop(*d, b, 0) - 30 + 15), want) << "band " << b;
    }
}

TEST_F(HeatMapView, FastModePaintsTheEndsAndEveryTenthRow) {
    auto d = publisher();
    const ZMHeatMapView::band first = d->preview->Bands()[0];
    ASSERT_EQ(first.size, 25u);
    // A painted zero cell has the middle heat colour, so it can't be mistaken for the grey that
    // marks a skipped row.
    for (uint32_t r = 0; r < first.size; ++r)
        for (uint32_t e = 0; e < experiments; ++e) setvalue(first.members[r], e, 0.0f);
    paint(*d, true);
    std::vector<int32_t> painted;
    for (int32_t r = 0; r < 25; ++r)
        if (pixel(5 + 6, rowtop(*d, 0, r) + 6) != 0xB0B0B0) painted.push_back(r);
    // The first nine and last eight rows are painted, and between them only row 15 of this 25-gene
    // band.
    const std::vector<int32_t> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 17, 18, 19, 20, 21, 22, 23, 24};
    EXPECT_EQ(painted, want);
    // A full paint draws every row.
    paint(*d, false);
    for (int32_t r = 0; r < 25; ++r) EXPECT_EQ(pixel(5 + 6, rowtop(*d, 0, r) + 6), heatpalette[7]) << r;
}

TEST_F(HeatMapView, SeparatorsOpenAGapBeforeTheirExperiment) {
    // Experiment 3 keeps its place, centred at 47. The 5-pixel gap starts at 53, so the centre of
    // experiment 4 moves from 59 to 64.
    markseparators({4});
    auto d = publisher();
    const uint32_t gene = d->preview->Bands()[0].members[0];
    for (uint32_t e = 0; e < experiments; ++e) setvalue(gene, e, 0.2f);
    paint(*d);
    const int32_t y = rowtop(*d, 0, 0) + 6;
    EXPECT_EQ(pixel(5 + 12 * 3 + 6, y), heatpalette[14]);
    EXPECT_EQ(pixel(5 + 12 * 4 + 2, y), 0xFFFFFFu);  // the gap
    EXPECT_EQ(pixel(5 + 12 * 4 + 5 + 6, y), heatpalette[14]);
}

TEST_F(HeatMapView, PictureWithSchemesAndLegends) {
    addscheme("Alpha", 1);
    addscheme("Beta", 3);
    markseparators({20});
    auto d = publisher();
    d->schemes->checked = 1;
    d->schemeflags.assign(2, 1);
    d->preview->UpdateLayout();
    // Without legends the probes below would land on headers and cells, so the test stops here.
    ASSERT_GT(d->preview->legendheight, 0);
    paint(*d);
    // The first legend's title box is outlined black; its group-0 swatch
    // has the palette's colour 0.
    EXPECT_EQ(pixel(5, 10), 0x000000u);
    EXPECT_EQ(pixel(15, 23 + 6), grpalette[0]);
    // The second legend starts one legend width, 200, to the right. Each group takes a line of 14,
    // so the swatch of group 1 is probed at 14 + 23 + 6 = 43.
    EXPECT_EQ(pixel(200 + 15, 14 * 1 + 23 + 6), grpalette[1]);
    dialogs.host.select(0);
    plat::gdi::device_context& dc = dialogs.host.dc(0);
    // The window is larger than the content, so the content is copied to an image of exactly its
    // own size before it is saved for looking at.
    plat::gdi::device_context image(d->preview->contentwidth, d->preview->contentheight);
    // Each side is widened before the product, so the multiplication isn't done in 32 bits.
    std::vector<uint32_t> pixels(size_t(d->preview->contentwidth) * size_t(d->preview->contentheight));
    dc.copy_out(plat::gdi::rect{0, 0, d->preview->contentwidth, d->preview->contentheight}, pixels.data());
    image.copy_in(plat::gdi::rect{0, 0, d->preview->contentwidth, d->preview->contentheight}, pixels.data());
    EXPECT_TRUE(image.write_png((std::string(ZM_TEST_OUTPUT) + "/heat_map_view_content.png").c_str()));
}

}  // namespace
