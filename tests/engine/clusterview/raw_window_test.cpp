// The Raw Data window: the attribute search, the table's value cells
// ("N/A" in red, "1.000" without control values, the current attribute's
// green column), the splitter's limits and the Publish button's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/result_window_parts.h"
#include "tests/engine/clusterview/window_recorder.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace {

using namespace zm_chip_test;

class Raw : public ::testing::Test {
protected:
    void SetUp() override {
        const auto profiles = clusters({{1, 1, 1, 1}, {9, 1, 1, 1}}, 3, 0.2f, 7u);
        ASSERT_TRUE(world.loadprofiles(profiles, 2));
        curmatrix.attrnames = {"Time", "Dose"};
        curmatrix.attrvalues = {{"a", "b", "c", "d"}, {"x", "x", "y", "y"}};
        paint = std::make_unique<zm_test::test_host>(600, 600);
        grselectdevice(2);
    }
    void TearDown() override {
        paint.reset();
        curmatrix.attrnames.clear();
        curmatrix.attrvalues.clear();
    }
    runhost host;
    chipworld world{4, 0};
    std::unique_ptr<zm_test::test_host> paint;
};

TEST_F(Raw, TheSearchFindsTheFirstAttributeThatGroupsTheExperiments) {
    RawWindow w(2);
    w.table.SetRowCount(4);
    w.Resize(600, 600);
    w.table.groupattribute = 0;
    EXPECT_TRUE(w.SearchAttribute(true));
    EXPECT_EQ(w.table.groupattribute, 1);
    EXPECT_EQ(w.table.groupstart, (std::vector<uint8_t>{0, 0, 1, 0}));
    // Without the search the current attribute alone: "a b c d" groups
    // nothing, its marks are cleared.
    w.table.groupattribute = 0;
    EXPECT_FALSE(w.SearchAttribute(false));
    EXPECT_EQ(w.table.groupstart, (std::vector<uint8_t>{0, 0, 0, 0}));
    // None groups: attribute 0 without marks.
    curmatrix.attrvalues[1] = {"x", "y", "x", "y"};
    w.table.groupattribute = 0;
    EXPECT_FALSE(w.SearchAttribute(true));
    EXPECT_EQ(w.table.groupattribute, 0);
    // "(None)": no current attribute.
    w.table.groupattribute = -1;
    EXPECT_FALSE(w.SearchAttribute(false));
}

TEST_F(Raw, SplitterLimitsAndPublishState) {
    RawWindow w(2);
    w.table.SetRowCount(4);
    struct {
        int32_t want, h, got;
    } cases[] = {{50, 600, 100}, {500, 600, 450}, {300, 600, 300}, {300, 200, 50}};
    for (const auto& c : cases) {
        w.curvesheight = c.want;
        w.Resize(400, c.h);
        EXPECT_EQ(w.curvesheight, c.got) << c.want << " in " << c.h;
    }
    w.Resize(400, 600);
    EXPECT_EQ(w.table.top, 52);
    EXPECT_EQ(w.table.height, 600 - 52 - w.curvesheight - 5);
    w.SetGene(-1, false);
    EXPECT_EQ(w.publish->style, 2);
    EXPECT_FALSE(w.normalised->enabled);
    w.SetGene(1, false);
    EXPECT_EQ(w.publish->style, 1);
    w.normalised->checked = 0;
    w.used->checked = 0;
    w.UpdatePublish();
    EXPECT_EQ(w.publish->style, 2);
}

TEST_F(Raw, ValueCellsAndTheCurrentAttributeColumn) {
    RawWindow w(2);
    w.table.SetRowCount(4);
    w.Resize(600, 600);
    w.table.groupattribute = 1;
    objdatatype* g = curmatrix.objdata[1];
    g->data[2] = kv_missing;
    g->origdata[2] = kv_missing;
    float* control = g->control;
    g->control = nullptr;
    w.SetGene(1, true);
    const int32_t rowtop = 52 + 16;
    const int32_t cols = w.table.columncount;
    ASSERT_EQ(cols, 7);
    // Column x ranges of the body: Axis, Time, Dose, Used, Normalized, Raw, Control.
    std::vector<int32_t> edge(size_t(cols) + 1);
    float pos = 0.0f;
    for (int32_t c = 0; c <= cols; ++c) {
        edge[size_t(c)] = int32_t(pos + 0.5f);
        if (c < cols) pos += float(w.table.width - 17) * w.table.columnwidths[size_t(c)];
    }
    auto has = [&](int32_t c, int32_t row, uint32_t rgb) {
        for (int32_t x = edge[size_t(c)] + 1; x < edge[size_t(c) + 1] - 1; ++x)
            for (int32_t y = rowtop + 14 * row; y < rowtop + 14 * row + 14; ++y)
                if (paint->dc(2).pixel(x, y) == rgb) return true;
        return false;
    };
    // The current attribute ("Dose") is green on rows that are not selected.
    EXPECT_TRUE(has(2, 0, 0x007F00));
    EXPECT_TRUE(has(2, 1, 0x006F00));
    EXPECT_FALSE(has(1, 0, 0x007F00));
    // A missing value is "N/A" in red; without control values "Raw" is
    // missing and "Control" reads 1.000 in black.
    EXPECT_TRUE(has(4, 2, 0xFF0000));
    EXPECT_TRUE(has(5, 0, 0xFF0000));
    EXPECT_FALSE(has(6, 0, 0xFF0000));
    EXPECT_TRUE(has(6, 0, 0x000000));
    g->control = control;
    w.SetGene(1, true);
    EXPECT_FALSE(has(5, 0, 0xFF0000));
}

}  // namespace

namespace {

TEST_F(Raw, WithoutAttributesNoneIsCurrent) {
    curmatrix.attrnames.clear();
    curmatrix.attrvalues.clear();
    RawWindow w(0);
    w.table.SetRowCount(4);
    w.Resize(400, 400);
    EXPECT_EQ(w.table.groupattribute, -1);
    EXPECT_EQ(w.table.columncount, 5);
    w.SetGene(0, true);  // draws without an attribute column
    EXPECT_EQ(w.table.gene, 0);
}

}  // namespace
