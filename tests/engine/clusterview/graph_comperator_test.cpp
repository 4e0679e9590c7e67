// The comparison model: columns built from per-gene values, their order,
// refusals, links and colours, the vertical layout and its cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "engine/clusterview/graph_comperator.h"
#include "engine/core/engine_random.h"
#include "engine/core/host_callbacks.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/scheme_testkit.h"

namespace {

using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

std::vector<std::string> genenames(uint32_t n) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < n; ++i) names.push_back("g" + std::to_string(i));
    return names;
}

// Members are built in the order declared and destroyed in reverse, so the host and the eight gene
// names exist before the comparison and outlive it.
class Comparison : public ::testing::Test {
protected:
    static constexpr uint32_t n = 8;
    schemehost host;
    genes data{genenames(n)};
    GraphComperator c{n, 955, 600};

    // Adds one value per gene, gene index being the position in v. Genes holding the unclassified
    // value form the outlier cluster. With noslot the column is a new one; an explicit slot
    // replaces that column. The result is the slot used, or -1 on refusal.
    int32_t add(const std::vector<uint32_t>& v, uint32_t unclassified = 99, const char* name = "c",
                int32_t slot = GraphComperator::noslot) {
        return c.AddClassification(v.data(), unclassified, uint32_t(v.size()), false, name, true, slot, nullptr,
                                   GraphComperator::unknownquality, nullptr);
    }
    // Members of each cluster of a column, by gene index.
    static std::vector<std::vector<int32_t>> members(const classstr& s) {
        // A cluster is the range first to first + size - 1 of the column's gene rows, so the lists
        // come out in cluster order and show the row order within a cluster as well.
        std::vector<std::vector<int32_t>> m;
        for (const comparecluster& cl : s.clusters) {
            m.emplace_back();
            for (int32_t r = cl.first; r < cl.first + cl.size; ++r) m.back().push_back(s.genes[size_t(r)].gene);
        }
        return m;
    }
};

// Clusters come in ascending order of value: 2 holds genes 1, 4, 5, then 5 holds 0, 3, then 7
// holds gene 7, and the unclassified 99 closes the column with genes 2 and 6.
TEST_F(Comparison, RunsOfEqualValuesBecomeClustersWithTheOutlierClusterLast) {
    ASSERT_EQ(add({5, 2, 99, 5, 2, 2, 99, 7}), 0);
    const classstr& s = c.slots[0];
    EXPECT_EQ(s.clustercount, 4);
    EXPECT_EQ(members(s), (std::vector<std::vector<int32_t>>{{1, 4, 5}, {0, 3}, {7}, {2, 6}}));
    EXPECT_EQ(s.hasoutliers, 1);
    EXPECT_TRUE(s.clusters[3].outlier);
    EXPECT_FALSE(s.clusters[0].outlier);
    // positions is the inverse of the gene rows: it leads from a gene to its row. clusterof(0)
    // below is 1 because gene 0 has the value 5, the second smallest.
    for (uint32_t g = 0; g < n; ++g) EXPECT_EQ(s.genes[s.positions[g]].gene, int32_t(g));
    EXPECT_EQ(s.clusterof(0), 1);
    EXPECT_FALSE(s.qualityknown());

    // One value everywhere: one cluster; values compare unsigned.
    ASSERT_EQ(add({3, 3, 3, 3, 3, 3, 3, 3}), 1);
    EXPECT_EQ(c.slots[1].clustercount, 1);
    // Read as a signed number 0xFFFFFFF0 would be -16 and gene 0 would come first; unsigned it is
    // the largest value, so gene 0 forms the second cluster.
    ASSERT_EQ(add({0xFFFFFFF0u, 1, 1, 1, 1, 1, 1, 1}), 2);
    EXPECT_EQ(members(c.slots[2]), (std::vector<std::vector<int32_t>>{{1, 2, 3, 4, 5, 6, 7}, {0}}));
}

// The cut is made at whichever separator comes last, so a path with both loses everything up to
// the backslash, and a name that ends in one becomes empty.
TEST_F(Comparison, TheNameIsTakenAfterTheLastBackslashOrColon) {
    const struct {
        const char* source;
        const char* name;
    } cases[] = {{"plain", "plain"}, {"C:\\data\\run.zmc", "run.zmc"}, {"a:b", "b"}, {"x\\", ""}};
    for (const auto& k : cases) {
        // Emptying the comparison first is what lets each add return slot 0 again.
        c.RemoveAll();
        ASSERT_EQ(add({0, 1, 0, 1, 0, 1, 0, 1}, 99, k.source), 0);
        EXPECT_EQ(c.slots[0].name, k.name) << k.source;
    }
}

// The outlier cluster is not counted: "two+outlier" has three clusters but two real ones, so it
// goes before "three". "two" then passes over it, since 2 is not more than 2, and also lands
// before "three".
TEST_F(Comparison, ANewColumnGoesBeforeTheFirstWithMoreRealClusters) {
    add({0, 1, 2, 0, 1, 2, 0, 1}, 99, "three");
    add({0, 0, 0, 0, 1, 1, 1, 99}, 99, "two+outlier");
    add({0, 1, 2, 3, 0, 1, 2, 3}, 99, "four");
    add({1, 0, 1, 0, 1, 0, 1, 0}, 99, "two");
    std::vector<std::string> shown;
    for (int32_t p = 0; p < c.displayed; ++p) shown.push_back(c.At(p).name);
    // Slots are numbered in order of adding, display places by cluster count, so the slot must be
    // looked up through order. Place 3 is "four"; its one-cluster replacement would go first if it
    // were placed as a new column.
    EXPECT_EQ(shown, (std::vector<std::string>{"two+outlier", "two", "three", "four"}));
    // Replacing keeps the place whatever the new cluster count.
    const int32_t slot = c.order[3];
    EXPECT_EQ(add({0, 0, 0, 0, 0, 0, 0, 0}, 99, "one", slot), slot);
    EXPECT_EQ(c.At(3).name, "one");
    EXPECT_EQ(c.displayed, 4);
    EXPECT_EQ(c.selectedslot, slot);
}

// Both limits are tested at their edge: nine columns are taken and the tenth refused, 300 clusters
// are refused and 255 taken. A refusal returns -1, shows a message and adds no column.
TEST_F(Comparison, RefusalsLeaveTheComparisonAsItWas) {
    for (int32_t i = 0; i < GraphComperator::maxcolumns; ++i) ASSERT_EQ(add({0, 1, 0, 1, 0, 1, 0, 1}), i);
    EXPECT_EQ(add({0, 1, 0, 1, 0, 1, 0, 1}), -1);
    EXPECT_TRUE(host.shown("Too many classifications. Please remove one first."));
    EXPECT_EQ(c.layoutvalid, 0) << "the next drawing lays everything out anew";
    EXPECT_EQ(c.displayed, 9);

    // More than 255 clusters.
    GraphComperator big(300, 955, 600);
    std::vector<uint32_t> v(300);
    // The values 0 to 299 are distinct and none equals the unclassified 1000, so they ask for 300
    // real clusters.
    std::iota(v.begin(), v.end(), 0u);
    EXPECT_EQ(big.AddClassification(v.data(), 1000, 300, false, "big", true, GraphComperator::noslot, nullptr,
                                    GraphComperator::unknownquality, nullptr),
              -1);
    EXPECT_TRUE(host.shown("Too many clusters in classification (300, at most 255)."));
    EXPECT_EQ(big.displayed, 0);
    // 255 distinct values are taken.
    for (uint32_t i = 255; i < 300; ++i) v[i] = 0;
    EXPECT_EQ(big.AddClassification(v.data(), 1000, 300, false, "ok", true, GraphComperator::noslot, nullptr,
                                    GraphComperator::unknownquality, nullptr),
              0);
    EXPECT_EQ(big.slots[0].clustercount, 255);
}

TEST_F(Comparison, SpreadingFourClustersPlacesThemEvenly) {
    add({0, 1, 2, 3, 0, 1, 2, 3});
    // At y 5 cluster 2 becomes the topmost, so the order by y is 2, 0, 1, 3. The places are 250
    // apart from 105 on: cluster 2 gets 105, 0 gets 355, 1 gets 605 and 3 gets 855.
    c.slots[0].clusters[2].y = 5;  // the order by y is kept
    c.SpreadColumn(0);
    std::vector<int32_t> ys;
    for (const comparecluster& cl : c.slots[0].clusters) ys.push_back(cl.y);
    EXPECT_EQ(ys, (std::vector<int32_t>{355, 605, 105, 855}));
}

// The filter is a percentage and the fits are fractions: at 50 gene 0 with 0.4 drops out and gene
// 1 with 0.9 stays, at 95 both drop out. Genes 2 and 3, shared with the other cluster, have no fit
// set and still count at 95.
TEST_F(Comparison, CommonCountHonoursTheLowFitFilterAndUnknownFits) {
    add({0, 0, 0, 0, 1, 1, 1, 1});
    add({0, 0, 1, 1, 0, 0, 1, 1});
    c.slots[0].genes[c.slots[0].positions[0]].fit = 0.4f;
    c.slots[0].genes[c.slots[0].positions[1]].fit = 0.9f;
    // Gene 0 and 1 share cluster 0 in both; gene 1's fit is 0.9, gene 0's 0.4.
    EXPECT_EQ(c.CommonCount(0, 0, 1, 0, false), 2);
    c.lowfitfilter = 0.0f;
    EXPECT_EQ(c.CommonCount(0, 0, 1, 0, true), 2);
    c.lowfitfilter = 50.0f;
    EXPECT_EQ(c.CommonCount(0, 0, 1, 0, true), 1);
    c.lowfitfilter = 95.0f;
    EXPECT_EQ(c.CommonCount(0, 0, 1, 0, true), 0);
    EXPECT_EQ(c.CommonCount(0, 0, 1, 1, true), 2) << "unknown fits always pass";

    int32_t place = -1;
    // Cluster 1 of the first column holds genes 4 to 7, cluster 1 of the second 2, 3, 6, 7. The
    // shared ones are 6 and 7, so index 1 gives gene 7, and place receives its row in the second
    // column. Index 2 is past the end: -1 and a printed error, with a null place accepted.
    EXPECT_EQ(c.CommonMember(0, 1, 1, 1, 1, &place), 7);
    EXPECT_EQ(c.slots[1].genes[size_t(place)].gene, 7);
    EXPECT_EQ(c.CommonMember(0, 1, 1, 1, 2, nullptr), -1);
    EXPECT_TRUE(host.printed("Error, common not found\n"));
}

// Column a splits the genes 0-3 and 4-7, column b 0-2, 3-4 and 5-7. Gene 3 therefore links a's
// first cluster to b's middle one with count 1, and gene 4 does so for a's second. Links are
// stored on the left column of a pair.
TEST_F(Comparison, LinksJoinNeighbouringColumnsAndCarryColours) {
    add({0, 0, 0, 0, 1, 1, 1, 1}, 99, "a");
    add({0, 0, 0, 1, 1, 2, 2, 2}, 99, "b");
    const classstr& a = c.At(0);
    const classstr& b = c.At(1);
    EXPECT_EQ(a.clusters[0].linktargets, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(a.clusters[0].linkcounts, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(a.clusters[1].linktargets, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(a.clusters[1].linkcounts, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(b.clusters[0].linktargets.empty()) << "the last column links to nothing";
    EXPECT_EQ(a.clusters[0].colour, grpalette[0]);
    EXPECT_EQ(a.clusters[1].colour, grpalette[1]);
    EXPECT_EQ(b.clusters[0].colour, grpalette[0]);
    EXPECT_EQ(b.clusters[2].colour, grpalette[1]);
    // The middle cluster shares one gene with either cluster of a, while its neighbours share
    // three with theirs and take over those colours.
    EXPECT_EQ(b.clusters[1].colour, grpalette[2]) << "no colour carried over: the next palette colour";
    // Columns are spread across the width.
    EXPECT_EQ(a.clusters[0].x, 20);
    EXPECT_EQ(c.columnwidth, 140);
    // 955 - 140 - 40 is 775, so the last column starts at 795 and ends at 935, leaving the same 20
    // pixels at the right that the first column has at the left.
    EXPECT_EQ(b.clusters[0].x, 20 + (955 - 140 - 40));
}

TEST_F(Comparison, RemovingTheSelectedColumnClosesRanks) {
    add({0, 1, 0, 1, 0, 1, 0, 1}, 99, "a");
    add({0, 1, 2, 0, 1, 2, 0, 1}, 99, "b");
    add({0, 1, 2, 3, 0, 1, 2, 3}, 99, "c");
    // "a" has the fewest clusters and so stands first. Removing it must clear the slot and the
    // cluster of the selection together, and move "b" to place 0, x 20 and the table's title 2.
    c.selectedslot = c.order[0];
    c.selectedcluster = 1;
    c.RemoveSelected();
    EXPECT_EQ(c.displayed, 2);
    EXPECT_EQ(c.selectedslot, GraphComperator::noslot);
    EXPECT_EQ(c.selectedcluster, -1);
    EXPECT_EQ(c.At(0).name, "b");
    EXPECT_EQ(c.At(0).clusters[0].x, 20);
    EXPECT_EQ(std::string(c.table->columntitles[2].data()), "b");
    c.RemoveAll();
    EXPECT_EQ(c.displayed, 0);
    EXPECT_FLOAT_EQ(c.table->columnwidths[1], 0.8f);
}

// The cost from the genes alone: every pair of neighbouring columns, every
// pair of clusters sharing genes, |dy| times 5 above 2 shared genes.
int64_t oraclecost(const GraphComperator& c) {
    // Uses only gene membership and the y places, not the stored links or counts, so that it can
    // check the model's own cost independently. Three shared genes at a distance of 250 cost 1250,
    // two cost 250. Outlier clusters cost nothing wherever they stand.
    int64_t cost = 0;
    for (int32_t p = 0; p + 1 < c.displayed; ++p) {
        const classstr& a = c.At(p);
        const classstr& b = c.At(p + 1);
        for (size_t i = 0; i < a.clusters.size(); ++i)
            for (size_t j = 0; j < b.clusters.size(); ++j) {
                if (a.clusters[i].outlier || b.clusters[j].outlier) continue;
                int64_t shared = 0;
                for (uint32_t g = 0; g < a.genecount; ++g)
                    shared += a.clusterof(g) == int32_t(i) && b.clusterof(g) == int32_t(j);
                if (!shared) continue;
                const int64_t d = std::abs(a.clusters[i].y - b.clusters[j].y);
                cost += shared > 2 ? 5 * d : d;
            }
    }
    return cost;
}

// The reordering as plainly stated, on the oracle's total cost: for every
// pair, the exchange of places, else the rotation between them, each kept
// when the cost fell.
bool plainimprove(GraphComperator& c, int32_t q) {
    // q is a display place, so order turns it into the slot whose clusters are moved. Only the y
    // values of this one column change.
    classstr& s = c.slots[c.order[size_t(q)]];
    const int32_t k = int32_t(s.clusters.size());
    int64_t current = oraclecost(c);
    bool kept = false;
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            std::swap(s.clusters[size_t(i)].y, s.clusters[size_t(j)].y);
            // Only a strict fall is kept, and current moves along with it, so later pairs are
            // judged against the improved layout. An exchange that is kept skips the rotation.
            if (oraclecost(c) < current) {
                current = oraclecost(c);
                kept = true;
                continue;
            }
            // The exchange is undone first, because the rotation has to start from the places as
            // they were before it.
            std::swap(s.clusters[size_t(i)].y, s.clusters[size_t(j)].y);
            std::vector<int16_t> saved;
            for (const comparecluster& cl : s.clusters) saved.push_back(cl.y);
            std::vector<int32_t> byy(static_cast<size_t>(k));
            std::iota(byy.begin(), byy.end(), 0);
            // Equal places are ordered by cluster index; without this the sort could leave them in
            // any order and the result would not be repeatable.
            std::sort(byy.begin(), byy.end(), [&](int32_t a, int32_t b) {
                return saved[size_t(a)] != saved[size_t(b)] ? saved[size_t(a)] < saved[size_t(b)] : a < b;
            });
            // Cluster j takes i's place, and those from i up to j shift one place towards j's old
            // one. With i at 105, another at 355 and j at 605, i goes to 355, the other to 605 and
            // j to 105. When i is below j the shift runs the other way. Reading from saved keeps
            // places already overwritten out of the shift.
            const int16_t yi = saved[size_t(i)], yj = saved[size_t(j)];
            for (int32_t m = 0; m < k; ++m) {
                const int32_t cm = byy[size_t(m)];
                const int16_t yy = saved[size_t(cm)];
                if (cm == j) continue;
                // A next rank exists here, since yy is smaller than yj and j therefore ranks
                // later; in the mirrored case below, j ranks earlier. With yi equal to yj neither
                // case applies and the layout stays as it is.
                if (yi < yj && yy >= yi && yy < yj) s.clusters[size_t(cm)].y = saved[size_t(byy[size_t(m) + 1])];
                if (yi >= yj && yy > yj && yy <= yi) s.clusters[size_t(cm)].y = saved[size_t(byy[size_t(m) - 1])];
            }
            s.clusters[size_t(j)].y = yi;
            if (oraclecost(c) < current) {
                current = oraclecost(c);
                kept = true;
            } else {
                // A rotation that does not lower the cost is taken back in full, so the next pair
                // starts from the last kept layout.
                for (int32_t m = 0; m < k; ++m) s.clusters[size_t(m)].y = saved[size_t(m)];
            }
        }
    return kept;
}

// Both comparisons get identical columns and then take the same steps, one by the model's own
// reordering and one by the plain one. Besides the returned answer the resulting places must agree
// exactly.
TEST(ComparisonLayout, TheFastReorderingDecidesAsThePlainOne) {
    schemehost host;
    constexpr uint32_t n = 48;
    genes data(genenames(n));
    for (uint32_t seed : {1u, 2u, 3u}) {
        GraphComperator fast(n, 955, 600), plain(n, 955, 600);
        uint32_t state = seed;
        for (int32_t col = 0; col < 3; ++col) {
            std::vector<uint32_t> v(n);
            for (uint32_t g = 0; g < n; ++g) v[g] = randomdraw(state, 5 + col);
            // Values are drawn once per column and handed to both, so the two cannot differ in
            // their input. The assignment after the loop gives each column one unclassified gene:
            // 3, 4 and 5 in turn.
            v[size_t(col + 3)] = 50;
            for (GraphComperator* c : {&fast, &plain})
                c->AddClassification(v.data(), 50, n, false, "r", true, GraphComperator::noslot, nullptr,
                                     GraphComperator::unknownquality, nullptr);
        }
        // Some equal places, as a drag can leave them.
        for (GraphComperator* c : {&fast, &plain}) c->At(1).clusters[1].y = c->At(1).clusters[2].y;
        // Each step starts from the layout the previous one left, so the later rounds also cover
        // columns whose neighbours have moved.
        for (int32_t round = 0; round < 3; ++round)
            for (int32_t q = 0; q < 3; ++q) {
                const bool a = fast.ImproveColumnOrder(q, false);
                const bool b = plainimprove(plain, q);
                ASSERT_EQ(a, b) << "seed " << seed << " column " << q;
                // The check covers the three columns, not just q, so a step that disturbs a
                // neighbour is caught too.
                for (int32_t p = 0; p < 3; ++p)
                    for (size_t m = 0; m < fast.At(p).clusters.size(); ++m)
                        ASSERT_EQ(fast.At(p).clusters[m].y, plain.At(p).clusters[m].y)
                            << "seed " << seed << " column " << p << " cluster " << m;
            }
    }
}

TEST(ComparisonLayout, ImprovingTheOrderLowersTheOracleCostToALocalMinimum) {
    schemehost host;
    constexpr uint32_t n = 60;
    genes data(genenames(n));
    GraphComperator c(n, 955, 600);
    uint32_t state = 12345;
    for (int32_t k = 0; k < 3; ++k) {
        std::vector<uint32_t> v(n);
        // The remainder gives at most six real clusters per column, and the factors 3, 4 and 5
        // make neighbouring columns group the genes differently, so links cross.
        for (uint32_t g = 0; g < n; ++g) v[g] = (g * (k + 3) + randomdraw(state, 3)) % 6;
        v[size_t(k)] = 77;  // an outlier cluster in every column
        ASSERT_GE(c.AddClassification(v.data(), 77, n, false, "r", true, GraphComperator::noslot, nullptr,
                                      GraphComperator::unknownquality, nullptr),
                  0);
    }
    EXPECT_EQ(c.TotalCost(), oraclecost(c));
    const int64_t before = oraclecost(c);
    bool any = true;
    // Passes repeat until one changes nothing, because moving a column can open an improvement in
    // its neighbour. This ends if a true answer means a strictly lower cost, as the cost is a
    // whole number that cannot fall below zero.
    while (any) {
        any = false;
        // With |= the call is made for every column; a short-circuiting || would skip the
        // remaining columns once one had improved.
        for (int32_t q = 0; q < c.displayed; ++q) any |= c.ImproveColumnOrder(q, false);
    }
    const int64_t after = oraclecost(c);
    EXPECT_EQ(c.TotalCost(), after);
    EXPECT_LE(after, before);
    // No exchange of two places in any column lowers the cost any more.
    for (int32_t p = 0; p < c.displayed; ++p) {
        classstr& s = c.slots[c.order[size_t(p)]];
        for (size_t i = 0; i < s.clusters.size(); ++i)
            for (size_t j = i + 1; j < s.clusters.size(); ++j) {
                std::swap(s.clusters[i].y, s.clusters[j].y);
                // Equal cost is allowed, since only a strict fall counts as an improvement. The
                // exchange is undone afterwards so that each pair is tried on the same final
                // layout.
                EXPECT_GE(oraclecost(c), after) << "column " << p << " clusters " << i << ", " << j;
                std::swap(s.clusters[i].y, s.clusters[j].y);
            }
    }
}

TEST_F(Comparison, FullLayoutPutsCompletePathsOnTop) {
    // Cluster 1 of the first column runs alone through both columns.
    add({0, 0, 0, 1, 1, 1, 0, 0}, 99, "a");
    // Genes 3, 4 and 5 make up cluster 1 in both columns and no other gene joins them, so that
    // path has a single link. Cluster 0 of the first column splits into clusters 0 and 2 here.
    add({0, 0, 2, 1, 1, 1, 0, 2}, 99, "b");
    c.layoutvalid = 0;
    c.FullLayout();
    EXPECT_EQ(c.layoutvalid, 1);
    // A smaller y is higher up. The path's cluster has index 1, so being on top does not follow
    // from the index order.
    const int16_t top0 = std::min(c.At(0).clusters[0].y, c.At(0).clusters[1].y);
    EXPECT_EQ(c.At(0).clusters[1].y, top0);
    EXPECT_EQ(c.At(1).clusters[1].y, c.At(0).clusters[1].y) << "the path runs straight";
}

}  // namespace

namespace {

// A clustering solution reaches the comparison through the individual's
// hook: its column is evaluated by the criterion and coloured like the
// solution's clusters.
TEST(ComparisonOfASolution, TheBestSolutionIsAddedEvaluatedAndColouredLikeItsClusters) {
    zm_chip_test::chipworld world(4, 0);
    const auto profiles = zm_chip_test::clusters({{1, 1, 1}, {9, 1, 1}, {1, 9, 9}}, 5, 0.2f, 3u);
    ASSERT_TRUE(world.loadprofiles(profiles, 3));
    // The last gene is left out of its cluster with -1, so the column shows three real clusters of
    // 5, 5 and 4 genes and an outlier cluster of one.
    std::vector<int32_t> classes = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, -1};
    ASSERT_TRUE(zm_chip_test::chipworld::setgroups(world.master, classes, nullptr, 3));
    installcomparison();
    // A borrowed pointer: resultparts keeps ownership of the comparison.
    GraphComperator* c = resultparts.comperator.get();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->genecount, 15u);

    world.master->addtoclasscompare(c);
    ASSERT_EQ(c->displayed, 1);
    const classstr& s = c->At(0);
    EXPECT_EQ(s.clustercount, 4);
    EXPECT_TRUE(s.clusters.back().outlier);
    EXPECT_TRUE(s.qualityknown()) << "evaluated by the current criterion";
    // The unclassified gene is passed over; only genes in a real cluster must have received a fit
    // from the evaluation.
    for (const comparegene& r : s.genes)
        if (!r.outlier) {
            EXPECT_LT(r.fit, 1e29f) << "gene " << r.gene;
        }

    c->MatchColors(world.master);
    for (uint32_t p = 0; p < world.master->groupcount; ++p) {
        const group* g = world.master->groupat(p);
        // The column's cluster is found through the group's first gene, so the check holds even if
        // clusters and groups are numbered in a different order.
        const int32_t k = s.clusterof(g->run[0]);
        // The palette index wraps after 15 colours: group number 16 would use colour 1.
        EXPECT_EQ(s.clusters[size_t(k)].colour, grpalette[g->number % 15]) << "group " << g->number;
    }
}

}  // namespace
