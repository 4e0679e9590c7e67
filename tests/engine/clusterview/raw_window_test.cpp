// The Raw Data window: the attribute search, the table's value cells
// ("N/A" in red, "1.000" without control values, the current attribute's
// green column), the splitter's limits and the Publish button's state.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "engine/clusterview/view_events.h"
#include "engine/core/fitness.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/clusterview/view_parts.h"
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

namespace {

// A gene whose used (analysed) values and values as read differ at every
// experiment, so a column that reads the wrong array shows.
void distinctarrays(objdatatype* g) {
    const float used[4] = {0.25f, 0.5f, 0.75f, 1.0f}, read[4] = {10.0f, 11.0f, 12.0f, 13.0f};
    for (int e = 0; e < 4; ++e) {
        g->data[e] = used[e];
        g->origdata[e] = read[e];
        g->control[e] = 2.0f;
    }
}

TEST_F(Raw, EachValueColumnReadsItsOwnArray) {
    RawWindow w(2);
    w.table.SetRowCount(4);
    objdatatype* g = curmatrix.objdata[1];
    distinctarrays(g);
    g->data[3] = kv_missing;
    w.table.gene = 1;
    const struct {
        int32_t column;
        uint32_t e;
        float want;
    } cases[] = {
        {KvZMRawTable::usedcolumn, 0, 0.25f},       {KvZMRawTable::usedcolumn, 2, 0.75f},
        {KvZMRawTable::normalisedcolumn, 0, 10.0f}, {KvZMRawTable::normalisedcolumn, 3, 13.0f},
        {KvZMRawTable::rawcolumn, 1, 22.0f},        {KvZMRawTable::rawcolumn, 3, kv_missing},  // used value missing
        {KvZMRawTable::controlcolumn, 0, 2.0f},     {KvZMRawTable::usedcolumn, 3, kv_missing},
    };
    for (const auto& c : cases) EXPECT_EQ(w.table.CellValue(c.column, c.e), c.want) << c.column << " at " << c.e;
    std::free(g->control);
    g->control = nullptr;
    EXPECT_EQ(w.table.CellValue(KvZMRawTable::controlcolumn, 0), 1.0f) << "no control values";
    EXPECT_EQ(w.table.CellValue(KvZMRawTable::rawcolumn, 0), kv_missing) << "no control values";
    w.table.gene = -1;
    EXPECT_EQ(w.table.CellValue(KvZMRawTable::usedcolumn, 0), kv_missing) << "no gene";
}

// "Copy data to clipboard" gives the same values as the table and the
// profile inspector: "Used" the analysed values, "Normalized" the values
// as read.
TEST_F(Raw, TheClipboardTextNamesEachArrayRightly) {
    objdatatype* g = curmatrix.objdata[1];
    float* control = g->control;
    distinctarrays(g);
    const std::string t = rawvaluestext(world.master, 1);
    EXPECT_NE(t.find("\nUsed\t0.2500\t0.5000\t0.7500\t1.0000\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\nNormalized\t10.0000\t11.0000\t12.0000\t13.0000\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\nControl\t2.0000\t2.0000\t2.0000\t2.0000\n"), std::string::npos) << t;
    g->control = control;
}

// In the class-marker analysis there are no used or control arrays: "Used"
// and "For display" are the class-marker values of a kept gene at a sample
// in use, "Normalized" the values as read.
TEST_F(Raw, ClassMarkerValuesOfKeptGenesAtSamplesInUse) {
    objdatatype* g = curmatrix.objdata[1];
    distinctarrays(g);
    float* data = g->data;
    float* control = g->control;
    g->data = nullptr;
    g->control = nullptr;
    g->markerdata = allocvalues(4);
    g->markerview = allocvalues(4);
    for (int e = 0; e < 4; ++e) {
        g->markerdata[e] = -1.0f - float(e);
        g->markerview[e] = 0.5f + float(e);
    }
    classmarkermode = 1;
    const auto inuse = resultwindow.experimentinuse;
    resultwindow.experimentinuse = [](uint32_t e) { return e != 2; };
    const struct {
        uint8_t filter;
        int32_t column;
        uint32_t e;
        float want;
    } cases[] = {
        {0, KvZMRawTable::usedcolumn, 0, -1.0f},        {0, KvZMRawTable::rawcolumn, 1, 1.5f},
        {0, KvZMRawTable::normalisedcolumn, 1, 11.0f},  {0, KvZMRawTable::controlcolumn, 0, 1.0f},
        {0, KvZMRawTable::usedcolumn, 2, kv_missing},   {0, KvZMRawTable::rawcolumn, 2, kv_missing},  // unused sample
        {0, KvZMRawTable::normalisedcolumn, 2, 12.0f},  {3, KvZMRawTable::usedcolumn, 0, kv_missing},  // rejected
        {3, KvZMRawTable::rawcolumn, 0, kv_missing},    {3, KvZMRawTable::normalisedcolumn, 0, 10.0f},
    };
    {
        RawWindow w(2);
        w.table.SetRowCount(4);
        w.Resize(600, 600);
        for (const auto& c : cases) {
            g->filterstatus = c.filter;
            EXPECT_EQ(KvZMRawTable::GeneValue(1, c.column, c.e), c.want)
                << "filter " << int(c.filter) << " column " << c.column << " at " << c.e;
        }
        // The second box is off for a rejected gene.
        g->filterstatus = 3;
        w.SetGene(1, true);
        EXPECT_FALSE(w.used->enabled);
        g->filterstatus = 0;
        w.SetGene(1, true);
        EXPECT_TRUE(w.used->enabled);
        EXPECT_EQ(rawvaluestext(world.master, 1).find("Control"), std::string::npos);
    }
    classmarkermode = 0;
    resultwindow.experimentinuse = inuse;
    std::free(g->markerdata);
    std::free(g->markerview);
    g->markerdata = g->markerview = nullptr;
    g->data = data;
    g->control = control;
}

}  // namespace
