// The tree against a reference implementation of the median linkage and of
// the correlation distance (fixtures written by
// tests/data/tree/make_tree_fixtures.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/tree/exptree_merge.h"
#include "tests/engine/tree/tree_testkit.h"
#include "tests/support/model_host.h"

using namespace zm_tree_test;

namespace {

// Fixture text becomes refcase records, which two tests compare with the engine. The first builds
// a whole tree per case with measure 0 and checks its merges, distances and leaf order; the second
// builds no tree and calls profiledistance directly on pairs of leaves.
struct refcase {
    std::vector<std::vector<float>> leaves;
    std::vector<std::tuple<uint32_t, uint32_t, double>> merges;
    std::vector<uint32_t> order;
    std::vector<double> pdist;
};

// The first word of a line selects its meaning. A "case" line has to come first, because the
// others append to cases.back(). A file that can't be opened gives an empty vector, which both
// tests reject.
std::vector<refcase> readcases(const std::string& name) {
    std::ifstream in(zm_model_test::fixture("tree/" + name));
    std::vector<refcase> cases;
    std::string line;
    int leaves = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word;
        s >> word;
        if (word == "case") {
            int rows = 0;
            s >> leaves >> rows;
            cases.emplace_back();
            // The leaf rows carry no keyword, so they are consumed here and the outer loop doesn't
            // see them.
            for (int i = 0; i < leaves; ++i) {
                std::getline(in, line);
                std::istringstream v(line);
                std::vector<float> p(static_cast<size_t>(rows));
                for (auto& x : p) v >> x;
                cases.back().leaves.push_back(p);
            }
        } else if (word == "merge") {
            uint32_t a = 0, b = 0;
            double d = 0;
            s >> a >> b >> d;
            cases.back().merges.emplace_back(a, b, d);
        } else if (word == "order") {
            for (uint32_t i; s >> i;) cases.back().order.push_back(i);
        } else if (word == "pdist") {
            for (double d; s >> d;) cases.back().pdist.push_back(d);
        }
    }
    return cases;
}

}  // namespace

TEST(ExpTreeReference, EuclideanMergesAndLeafOrderFollowTheMedianLinkage) {
    zm_model_test::recordinghost host;
    const auto cases = readcases("median_linkage.txt");
    ASSERT_GE(cases.size(), 10u);
    for (size_t c = 0; c < cases.size(); ++c) {
        auto t = maketree(cases[c].leaves, 0);
        t->ComputeTree();
        const int32_t n = t->measurecount;
        ASSERT_EQ(size_t(t->nodecount - n), cases[c].merges.size()) << "case " << c;
        for (size_t k = 0; k < cases[c].merges.size(); ++k) {
            // Merged nodes follow the leaves in merge order: with n = 5, merge 0 is nodes[5].
            const ExpTreeNode& node = *t->nodes[size_t(n) + k];
            const auto [a, b, d] = cases[c].merges[k];
            // Compared as sets, since which child is left or right doesn't matter here.
            EXPECT_EQ((std::set<uint32_t>{node.children[0]->index, node.children[1]->index}), (std::set<uint32_t>{a, b}))
                << "case " << c << " merge " << k;
            // Heights accumulate up the tree, so the merge distance is what the node adds above
            // childheight(). The tolerance is absolute up to d = 1 and relative beyond: d = 50
            // allows 0.005.
            EXPECT_NEAR(node.height - node.childheight(), d, 1e-4 * std::max(1.0, d)) << "case " << c << " merge " << k;
        }
        std::vector<uint32_t> order;
        // The slot gives the leaf's place in the drawn order, index its input position.
        for (int32_t i = 0; i < n; ++i) order.push_back(t->nodes[size_t(i)]->index);
        EXPECT_EQ(order, cases[c].order) << "case " << c;
    }
}

TEST(ExpTreeReference, PearsonAndCorrelationEqualTheCorrelationDistance) {
    const auto cases = readcases("correlation_pdist.txt");
    ASSERT_FALSE(cases.empty());
    for (const auto& rc : cases) {
        // Runs through the pairs i < j row by row: with four leaves, (0,1) is 0, (1,2) is 3 and
        // (2,3) is 5.
        size_t k = 0;
        const int32_t rows = static_cast<int32_t>(rc.leaves[0].size());
        for (size_t i = 0; i < rc.leaves.size(); ++i)
            for (size_t j = i + 1; j < rc.leaves.size(); ++j, ++k) {
                ASSERT_LT(k, rc.pdist.size());
                EXPECT_NEAR(profiledistance(1, rc.leaves[i].data(), rc.leaves[j].data(), rows), rc.pdist[k], 1e-5);
                EXPECT_NEAR(profiledistance(2, rc.leaves[i].data(), rc.leaves[j].data(), rows), rc.pdist[k], 1e-5);
            }
    }
}
