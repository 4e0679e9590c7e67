// The gene table's rows for a clustering individual: ties go to the
// cluster met first, a single cluster leaves Out at 1e30 and no closest
// cluster, a nearest cluster of one gene is reported but coloured white,
// and an individual without an evaluated grouping gets empty distances.
#include <gtest/gtest.h>

#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/gene_table_rows.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/pinned_palette.h"
#include "tests/support/test_host.h"

namespace {

using namespace zm_chip_test;

class TableFill : public ::testing::Test {
protected:
    void fill(const std::vector<std::vector<float>>& profiles, const std::vector<int32_t>& classes, uint32_t k,
              uint32_t currentpos) {
        ASSERT_TRUE(world.loadprofiles(profiles, k));
        ASSERT_TRUE(chipworld::setgroups(world.master, classes, nullptr, k));
        world.master->initialised = 1;
        setcurrentclusterof(world.master, int32_t(world.master->groupat(currentpos)->number));
        count = chipfilldistancetable(world.master, &table);
        rows = genetablerows(&table);
        ASSERT_NE(rows, nullptr);
    }
    void TearDown() override {
        clusterwindow = clusterwindowstatetype();
        currentgroup = nullptr;
    }
    runhost host;
    chipworld world{4, 0};
    zm_test::pinned_palette palette;
    KvZMTable table{6, 0, 0, 400, 300};
    int32_t count = 0;
    const std::vector<zm2indi::tablerow>* rows = nullptr;
};

TEST_F(TableFill, TiesGoToTheClusterMetFirst) {
    // Clusters 1 and 2 have equal means: every gene of cluster 0 is as far
    // from one as from the other.
    fill({{0, 1, 0}, {0, 1.2f, 0}, {3, 3, 1}, {3, 3, 1}, {3, 3, 1}, {3, 3, 1}}, {0, 0, 1, 1, 2, 2}, 3, 0);
    ASSERT_EQ(count, 2);
    int32_t first = -1;
    for (uint32_t p = 0; p < world.master->groupcount; ++p) {
        const uint32_t n = world.master->groupat(p)->number;
        if (n != world.master->groupat(0)->number && first < 0) first = int32_t(n);
    }
    for (const auto& r : *rows) {
        EXPECT_EQ(r.closest, first);
        EXPECT_GT(r.out, r.in);
        EXPECT_FLOAT_EQ(r.fit, float((float(r.out) - float(r.in)) / (float(r.out) + float(r.in))));
        EXPECT_EQ(r.colour, grpalette[first % 15]);
    }
}

TEST_F(TableFill, OneClusterLeavesNoClosest) {
    fill({{0, 1, 0}, {0, 1.2f, 0}, {1, 1, 1}}, {0, 0, 0}, 1, 0);
    ASSERT_EQ(count, 3);
    for (const auto& r : *rows) {
        EXPECT_EQ(r.closest, -1);
        EXPECT_GE(r.out, 1e29);
        EXPECT_EQ(r.colour, 0xFFFFFFu);
    }
}

TEST_F(TableFill, ANearestSingletonIsReportedButWhite) {
    fill({{0, 1, 0}, {0, 1.2f, 0}, {0, 1.1f, 0.1f}, {9, -3, 5}, {9, -3, 6}}, {0, 0, 1, 2, 2}, 3, 0);
    const uint32_t single = world.master->groupof[2];
    for (const auto& r : *rows) {
        EXPECT_EQ(r.closest, int32_t(single));
        EXPECT_EQ(r.colour, 0xFFFFFFu);
    }
}

TEST_F(TableFill, WithoutAnEvaluatedGroupingTheDistancesAreEmpty) {
    fill({{0, 1, 0}, {0, 1.2f, 0}, {3, 3, 1}, {3, 3, 1}}, {0, 0, 1, 1}, 2, 0);
    world.master->initialised = 0;
    EXPECT_EQ(chipfilldistancetable(world.master, &table), 2);
    for (const auto& r : *genetablerows(&table)) {
        EXPECT_EQ(r.in, 0.0);
        EXPECT_EQ(r.closest, -1);
        EXPECT_EQ(r.colour, 0xFFFFFFu);
        EXPECT_NE(r.name, nullptr);
    }
    // No current cluster: no rows.
    currentgroup = nullptr;
    EXPECT_EQ(chipfilldistancetable(world.master, &table), 0);
    EXPECT_EQ(table.rowcount, 0);
}

}  // namespace
