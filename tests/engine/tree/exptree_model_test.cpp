#include <gtest/gtest.h>

#include <random>

#include "engine/stats/profile_distance.h"
#include "engine/tree/exptree_merge.h"
#include "tests/support/model_host.h"
#include "tests/engine/tree/tree_testkit.h"

using namespace zm_tree_test;
using zm_model_test::recordinghost;

namespace {

std::vector<std::vector<float>> randomleaves(std::mt19937& rng, int leaves, int rows, double missing, bool integers) {
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::uniform_int_distribution<int> small(0, 3);
    std::uniform_real_distribution<double> coin(0, 1);
    std::vector<std::vector<float>> out(static_cast<size_t>(leaves), std::vector<float>(static_cast<size_t>(rows)));
    for (auto& l : out)
        for (auto& v : l) v = coin(rng) < missing ? miss : integers ? float(small(rng)) : value(rng);
    return out;
}

}  // namespace

TEST(ExpTreeModel, MergesEqualTheFullScanOnRandomData) {
    recordinghost host;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        const int leaves = 2 + int(seed % 23);
        const int rows = 1 + int((seed * 7) % 13);
        const bool integers = seed % 3 == 0;  // many exact ties
        const double missing = seed % 2 ? 0.15 : 0.0;
        const auto data = randomleaves(rng, leaves, rows, missing, integers);
        for (uint8_t m = 0; m < 3; ++m) {
            auto t = maketree(data, m);
            t->ComputeTree();
            ASSERT_EQ(merges(*t), oraclemerges(data, m)) << "seed " << seed << " measure " << int(m);
        }
    }
}

TEST(ExpTreeModel, FourLeafTieGoesToTheLaterPair) {
    recordinghost host;
    // d(0,1) = d(2,3) = 1, everything else farther: the scan meets (2,3) last.
    auto t = maketree({{0}, {1}, {10}, {11}}, 0);
    t->ComputeTree();
    const auto rows = merges(*t);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pair, (std::set<uint32_t>{2, 3}));
    EXPECT_EQ(rows[1].pair, (std::set<uint32_t>{0, 1}));
    EXPECT_FLOAT_EQ(rows[2].height, 1.0f + 10.0f);
}

TEST(ExpTreeModel, EdgeCases) {
    recordinghost host;
    {  // one leaf: nothing merges; it is drawn at the top
        auto t = maketree({{1, 2}}, 0);
        t->ComputeTree();
        EXPECT_EQ(t->nodecount, 1);
        EXPECT_EQ(t->nodes[0]->y, 20);
        EXPECT_EQ(t->nodes[0]->height, 0.0f);
    }
    {  // all distances 0: heights stay 0, slot 0 drawn at the top
        auto t = maketree({{1, 1}, {1, 1}, {1, 1}}, 0);
        t->ComputeTree();
        EXPECT_EQ(t->nodecount, 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(t->nodes[size_t(i)]->height, 0.0f);
        EXPECT_EQ(t->nodes[0]->y, 20);
        EXPECT_EQ(t->nodes[1]->y, int(t->treeheight) - 3);
    }
    {  // a constant profile has no Pearson distance and joins last
        auto t = maketree({{1, 2, 3}, {5, 5, 5}, {1, 2, 4}}, 1);
        t->ComputeTree();
        const auto rows = merges(*t);
        EXPECT_EQ(rows[0].pair, (std::set<uint32_t>{0, 2}));
        EXPECT_EQ(rows[1].pair, (std::set<uint32_t>{1, 3}));
        EXPECT_GE(rows[1].height, 1e30f);
    }
    {  // no row present in both: Euclidean 1e30, merged last
        EXPECT_EQ(profiledistance(0, std::vector<float>{1, miss}.data(), std::vector<float>{miss, 2}.data(), 2), 1e30);
        auto t = maketree({{1, miss}, {miss, 2}, {1.5f, miss}}, 0);
        t->ComputeTree();
        EXPECT_EQ(merges(*t)[0].pair, (std::set<uint32_t>{0, 2}));
    }
    {  // no leaves: an empty tree
        auto t = maketree({}, 0);
        t->ComputeTree();
        EXPECT_EQ(t->nodecount, 0);
    }
}

TEST(ExpTreeModel, MergedProfilesAreUnweightedMeansOfPresentValues) {
    ExpTreeNode a, b, n;
    a.profile = {1, miss, 4, miss};
    b.profile = {3, 2, miss, miss};
    ExpTreeWindow::MergeProfiles(a, b, n, 4);
    EXPECT_EQ(n.profile, (std::vector<float>{2, 2, 4, miss}));
}

TEST(ExpTreeModel, LeavesAreOrderedByMeanInputPosition) {
    recordinghost host;
    // 0 and 3 are close, 1 and 2 are close; the pair {1,2} (mean 1.5) and the
    // pair {0,3} (mean 1.5) tie, so the left child stays first.
    auto t = maketree({{0}, {10}, {11}, {0.5f}, {30}}, 0);
    t->ComputeTree();
    std::vector<uint32_t> order;
    for (int i = 0; i < t->measurecount; ++i) order.push_back(t->nodes[size_t(i)]->index);
    // Subtrees with the smaller mean input position come first at each node.
    EXPECT_EQ(order.back(), 4u);
    for (int i = 0; i < t->nodecount; ++i) EXPECT_EQ(t->nodes[size_t(i)]->position, i);
    // Every leaf is placed on its column and every internal node between its children.
    for (int i = 0; i < t->measurecount; ++i) EXPECT_EQ(t->nodes[size_t(i)]->x, i * 24 + 12 + 10);
    for (int i = t->measurecount; i < t->nodecount; ++i) {
        const ExpTreeNode& n = *t->nodes[size_t(i)];
        EXPECT_EQ(n.x, (n.children[0]->x + n.children[1]->x) >> 1);
        EXPECT_LT(n.y, std::min(n.children[0]->y, n.children[1]->y) + 1);
    }
    EXPECT_EQ(t->nodes[size_t(t->nodecount - 1)]->y, 20);
}

TEST(ExpTreeModel, AbortLeavesNoLayoutAndMeasureThreeFails) {
    recordinghost host;
    auto t = maketree({{0}, {1}, {2}}, 3);
    t->ComputeTree();
    EXPECT_TRUE(host.printed("Unable to find new node\n", 0x10000FF));
    EXPECT_EQ(t->abortflag, 1);
    EXPECT_EQ(t->nodecount, 3);
}

namespace {

// The distance threads' settings, put back when a test is done with them.
struct keptsharing {
    int64_t work = treesharework;
    int32_t threads = treethreadsmax;
    ~keptsharing() {
        treesharework = work;
        treethreadsmax = threads;
    }
};

}  // namespace

// Distances split over threads give the same merges (checked by invariant
// against the serial oracle; every pair is computed whole by one thread).
TEST(ExpTreeModel, MergesWithDistanceThreadsEqualTheFullScan) {
    recordinghost host;
    const keptsharing kept;
    treesharework = 0;
    treethreadsmax = 4;
    for (uint32_t seed = 100; seed < 112; ++seed) {
        std::mt19937 rng(seed);
        const auto data = randomleaves(rng, 20 + int(seed % 30), 1 + int(seed % 9), seed % 2 ? 0.1 : 0.0, seed % 3 == 0);
        for (uint8_t m = 0; m < 3; ++m) {
            auto t = maketree(data, m);
            t->ComputeTree();
            EXPECT_EQ(merges(*t), oraclemerges(data, m)) << "seed " << seed << " measure " << int(m);
        }
    }
}

// The helpers start once per computation and every merge's distances go
// to them in shares that the caller takes too: trees with many merges of
// several shares (long and short profiles, shares of one and of several
// loads of sixteen), more helpers than shares and fewer: the same merges
// and heights as on one thread.
TEST(ExpTreeModel, MergesWithHelpersThatStayForTheWholeTreeEqualOneThread) {
    recordinghost host;
    const keptsharing kept;
    struct shape {
        int leaves, rows;
        int64_t work;
    };
    const shape shapes[] = {{300, 3, 0}, {200, 12, 400}, {130, 300, 0}, {90, 700, 30'000}};
    uint32_t seed = 300;
    for (const shape& sh : shapes)
        for (double missing : {0.0, 0.05}) {
            std::mt19937 rng(++seed);
            const auto data = randomleaves(rng, sh.leaves, sh.rows, missing, false);
            for (uint8_t m = 0; m < 3; ++m) {
                treesharework = kept.work;
                treethreadsmax = 1;
                auto one = maketree(data, m);
                one->ComputeTree();
                const auto expected = merges(*one);
                for (int32_t threads : {2, 9}) {
                    treesharework = sh.work;
                    treethreadsmax = threads;
                    auto t = maketree(data, m);
                    t->ComputeTree();
                    EXPECT_EQ(merges(*t), expected) << sh.leaves << " x " << sh.rows << " missing " << missing
                                                    << " measure " << int(m) << " threads " << threads;
                }
            }
        }
}

// Where the processor has AVX-512 the distances go sixteen nodes at a time
// from profiles laid out a row at a time, packed as nodes merge: the same
// merges and heights as the full scan, with those kernels and without,
// on one thread and split over threads; rows around one and two loads of
// sixteen, with and without missing values, ties from small integers.
TEST(ExpTreeModel, MergesOfSixteenNodesAtATimeEqualTheFullScan) {
    recordinghost host;
    const keptsharing kept;
    const bool wide = profilewidekernelson();
    struct shape {
        int leaves, rows;
    };
    const shape shapes[] = {{40, 1}, {53, 15}, {64, 16}, {47, 17}, {70, 33}, {90, 40}};
    uint32_t seed = 200;
    for (const shape& sh : shapes)
        for (double missing : {0.0, 0.1})
            for (bool integers : {false, true}) {
                std::mt19937 rng(++seed);
                const auto data = randomleaves(rng, sh.leaves, sh.rows, missing, integers);
                for (uint8_t m = 0; m < 3; ++m) {
                    const auto oracle = oraclemerges(data, m);
                    for (bool on : {true, false})
                        for (int32_t threads : {1, 3}) {
                            profilewidekernels(on && wide);
                            treesharework = threads > 1 ? 0 : kept.work;
                            treethreadsmax = threads;
                            auto t = maketree(data, m);
                            t->ComputeTree();
                            EXPECT_EQ(merges(*t), oracle) << sh.leaves << " x " << sh.rows << " missing " << missing
                                                          << " integers " << integers << " measure " << int(m)
                                                          << " wide " << (on && wide) << " threads " << threads;
                        }
                }
            }
    profilewidekernels(wide);
}
