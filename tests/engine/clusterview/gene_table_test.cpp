// The gene table of the clustering window: sorting by every column with
// ties in gene order and the selected gene kept, selection by gene, the fit
// cell's colour at and beyond its ends, the cell of a gene without a closest
// cluster, and the column hints.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/grenv.h"
#include "engine/graphics/table_cells.h"
#include "engine/korvexa.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/color_scheme.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "platform/gdi/device_context.h"
#include "tests/support/pinned_palette.h"
#include "tests/support/test_host.h"

namespace {

struct rowspec {
    const char* name;
    const char* description;
    double in, out;
    float fit;
    uint32_t gene;
    int32_t closest;
};

class GeneTable : public ::testing::Test {
protected:
    void load(const std::vector<rowspec>& specs) {
        std::vector<zm2indi::tablerow>& rows = genetablestore(&table);
        rows.clear();
        for (const rowspec& s : specs) {
            zm2indi::tablerow r;
            r.name = s.name;
            r.description = s.description;
            r.in = s.in;
            r.out = s.out;
            r.fit = s.fit;
            r.object = s.gene;
            r.closest = s.closest;
            r.colour = 0xFFFFFF;
            rows.push_back(r);
        }
        table.SetRowCount(int32_t(rows.size()));
    }
    std::vector<int32_t> genes() const {
        std::vector<int32_t> out;
        for (int32_t r = 0; r < table.rowcount; ++r) out.push_back(table.RowGene(r));
        return out;
    }
    void TearDown() override { releasegenetablerows(&table); }
    zm_test::test_host host{400, 300};
    zm_test::pinned_palette palette;
    KvZMTable table{6, 0, 0, 400, 300};
};

const std::vector<rowspec> sample = {
    {"b", "zeta", 0.5, 2.0, 0.6f, 7, 3},  {"a", "eta", 0.1, 1.0, 0.8f, 2, 1},  {"c", "eta", 0.5, 3.0, 0.6f, 5, -1},
    {"a", "alpha", 0.9, 1.0, 0.05f, 4, 1}, {"d", "beta", 0.2, 2.0, 0.8f, 1, 0},
};

TEST_F(GeneTable, SortsEveryColumnWithTiesInGeneOrder) {
    struct sortcase {
        int32_t column;
        std::vector<int32_t> order;
    };
    const sortcase cases[] = {
        {0, {2, 4, 7, 5, 1}},  // names; the two "a" by gene
        {1, {4, 1, 2, 5, 7}},  // descriptions byte-wise; the two "eta" by gene
        {2, {2, 1, 5, 7, 4}},  // In; 0.5 twice
        {3, {2, 4, 1, 7, 5}},  // Out; 1.0 and 2.0 twice
        {4, {4, 5, 7, 1, 2}},  // Fit; 0.6 and 0.8 twice
        {5, {5, 1, 2, 4, 7}},  // closest cluster, none (-1) first
    };
    for (const sortcase& c : cases) {
        load(sample);
        table.SortByColumn(c.column, false);
        EXPECT_EQ(genes(), c.order) << "column " << c.column;
    }
}

TEST_F(GeneTable, SortingKeepsTheSelectedGeneAndClearsMarks) {
    load(sample);
    table.SelectRow(5);
    ASSERT_EQ(table.GetSelectedRow(), 5);
    table.rowflags.assign(size_t(table.rowcount), 1);
    table.selectedcount = 3;
    table.SortByColumn(0, false);
    EXPECT_EQ(table.GetSelectedRow(), 5);
    EXPECT_EQ(table.RowGene(table.selectedrow), 5);
    EXPECT_EQ(table.selectedcount, 1);
    for (uint8_t f : table.rowflags) EXPECT_EQ(f, 0);
    EXPECT_EQ(table.SelectedClosestCluster(), -1);
    table.SelectRow(2);
    EXPECT_EQ(table.SelectedClosestCluster(), 1);
}

TEST_F(GeneTable, SelectionIsByGene) {
    load(sample);
    table.SelectRow(4);
    EXPECT_EQ(table.selectedrow, 3);
    table.SelectRow(99);  // no row holds it
    EXPECT_EQ(table.selectedrow, -1);
    EXPECT_EQ(table.GetSelectedRow(), -1);
    table.SelectRow(1);
    table.rowflags.assign(size_t(table.rowcount), 1);
    table.SelectRow(-1);
    EXPECT_EQ(table.selectedrow, -1);
    EXPECT_EQ(table.selectedcount, 0);
    for (uint8_t f : table.rowflags) EXPECT_EQ(f, 0);
    // A selected row beyond the rows gives no gene.
    table.selectedrow = 40;
    EXPECT_EQ(table.GetSelectedRow(), -1);
    EXPECT_EQ(table.SelectedClosestCluster(), -1);
}

TEST(FitCellColour, RunsFromRedToGreenAndHoldsItsEnds) {
    const struct {
        float fit;
        uint32_t colour;
    } cases[] = {{0.0f, 0x0000FF}, {1.0f, 0x00FF00}, {-1.0f, 0x0000FF}, {2.0f, 0x00FF00}, {0.5f, 0x007F80}};
    for (const auto& c : cases) EXPECT_EQ(fitcellcolour(c.fit), c.colour) << c.fit;
}

TEST_F(GeneTable, PaintsFitAndUnclassifiedCells) {
    // Row 0 fit 0 (red), row 1 fit 1 (green), row 2 no closest cluster.
    load({{"g0", "d", 0.1, 0.1, 0.0f, 0, 1}, {"g1", "d", 0.0, 1.0, 1.0f, 1, 1}, {"g2", "d", 0.2, 1e30, 0.0f, 2, -1}});
    table.Draw();
    // Body cells are (400 - 17) x width wide; the fit column starts at 0.8 of
    // them, the last column at 0.9.
    const int32_t fitright = int32_t(383.0f * 0.9f) - 3;
    const int32_t lastleft = int32_t(383.0f * 0.9f);
    EXPECT_EQ(host.dc(0).pixel(fitright, 16 + 12), plat::gdi::rgb_from_colorref(0x0000FF));
    EXPECT_EQ(host.dc(0).pixel(fitright, 30 + 12), plat::gdi::rgb_from_colorref(0x00FF00));
    // The unclassified cell: red inside, the black cross through its corner.
    EXPECT_EQ(host.dc(0).pixel(lastleft + 30, 44 + 12), plat::gdi::rgb_from_colorref(0x0000FF));
    EXPECT_EQ(host.dc(0).pixel(lastleft + 1, 44 + 1), 0x000000u);
    // Unselected rows alternate their backgrounds.
    EXPECT_EQ(host.dc(0).pixel(150, 16 + 12), plat::gdi::rgb_from_colorref(0xF0F0F0));
    EXPECT_EQ(host.dc(0).pixel(150, 30 + 12), plat::gdi::rgb_from_colorref(0xE0E0E0));
    // The selected row.
    table.SelectRow(1);
    table.Draw();
    EXPECT_EQ(host.dc(0).pixel(150, 30 + 12), plat::gdi::rgb_from_colorref(0xA06060));
}

TEST_F(GeneTable, ColumnHints) {
    const struct {
        int32_t column;
        const char* hint;
    } cases[] = {
        {0, "Sort by \"Orf\""},
        {2, "Sort by distance to center of cluster"},
        {3, "Sort by distance to\ncenter of closest extern cluster"},
        {4, "Sort by fit within cluster"},
        {5, "Sort by ID of\nclosest extern cluster"},
    };
    for (const auto& c : cases) {
        char text[KvTable::titlesize + 32] = {};
        table.ColumnHint(c.column, text);
        EXPECT_STREQ(text, c.hint);
    }
}

}  // namespace

namespace {

// With a colouring scheme on, column 5 is retitled at the next painting and
// sorts by the genes' scheme groups; off again, it goes back to "Closest".
TEST_F(GeneTable, AnActiveSchemeTakesOverColumnFive) {
    chipprepared.colorschemes = std::make_unique<ColorScheme>(nullptr, nullptr);
    ColorScheme& cs = *chipprepared.colorschemes;
    cs.objcount = 8;
    const int32_t groups[8] = {0, 2, 1, 0, 1, 2, 0, 0};
    const std::vector<std::string> names{"zero", "one", "two"};
    ASSERT_TRUE(cs.AddScheme(groups, "scheme", &names, false));
    ASSERT_TRUE(cs.IsActive());
    load(sample);  // genes 7, 2, 5, 4, 1
    // Any bound individual: the painter only asks whether there is one.
    table.source = reinterpret_cast<individual*>(&table);
    table.Draw();
    EXPECT_STREQ(table.columntitles[5].data(), "Col. Scheme");
    char hint[KvTable::titlesize + 32] = {};
    table.ColumnHint(5, hint);
    EXPECT_STREQ(hint, "Sort by ID of\nthe selected coloring scheme");
    table.SortByColumn(5, false);
    EXPECT_EQ(genes(), std::vector<int32_t>({7, 2, 4, 1, 5}));  // groups 0, 1, 1, 2, 2
    cs.enabled = 0;
    table.Draw();
    EXPECT_STREQ(table.columntitles[5].data(), "Closest");
    chipprepared.colorschemes.reset();
}

// The colour table: its colour cells in the palette's colours by row.
TEST(ColourTable, RowsInPaletteColours) {
    zm_test::test_host host(600, 300);
    zm_test::pinned_palette palette;
    ColorScheme cs(nullptr, nullptr);
    cs.objcount = 4;
    const int32_t groups[4] = {0, 1, 2, 1};
    ASSERT_TRUE(cs.AddScheme(groups, "s", nullptr, false));
    KvZMColorTable& t = *cs.table;
    t.SetRowCount(3);
    t.Draw();
    // Body rows from top + 16, 14 high; the colour cell is the first 0.2 of
    // the body width.
    const int32_t x = t.left + 4;
    for (int32_t row = 1; row < 3; ++row)
        EXPECT_EQ(host.dc(0).pixel(x, t.top + 16 + 14 * row + 12), plat::gdi::rgb_from_colorref(grpalette[row]))
            << row;
    EXPECT_EQ(t.selectionmode, 0);
    EXPECT_EQ(t.veilwhenempty, 1);
}

}  // namespace
