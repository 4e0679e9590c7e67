// Operators of the mixture individual: injection marks and new clusters.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/mixture_testkit.h"

using namespace zm_cluster_test;
using namespace zm_mixture_test;

namespace {

// Every gene in exactly one group, group sizes adding up to N.
void expectconsistent(const zm2indi* indi) {
    std::vector<uint32_t> seen(indi->groupcapacity + 1, 0);
    for (uint32_t i = 0; i < indi->nbrobj; ++i) {
        ASSERT_LE(indi->groupof[i], indi->groupcapacity);
        ++seen[indi->groupof[i]];
    }
    for (uint32_t g = 0; g <= indi->groupcapacity; ++g) EXPECT_EQ(seen[g], indi->groups[g].count) << g;
}

}  // namespace

TEST(MixtureOperators, SelectionSparesAllButTheWeakestCluster) {
    datasettings keep;
    completedata = 1;
    dataset d({{0}, {1}, {5}, {6}, {7}, {9}}, false);
    fitworld w(d, 4, 3, 0);
    w.indi->groups[0].addobject(0);
    w.indi->groups[0].addobject(1);
    for (uint32_t o : {2u, 3u, 4u}) w.indi->groups[1].addobject(o);
    w.indi->groups[2].addobject(5);
    w.indi->zinfo(0)->weight = 0.3;
    w.indi->zinfo(1)->weight = 0.5;
    w.indi->zinfo(2)->weight = 0.2;
    w.indi->selectgroups(nullptr);
    EXPECT_EQ(w.indi->zinfo(0)->injectable, 1);
    EXPECT_EQ(w.indi->zinfo(1)->injectable, 1);
    EXPECT_EQ(w.indi->zinfo(2)->injectable, 0);
    EXPECT_EQ(w.indi->zinfo(0)->selectioncount, 2u);
    EXPECT_EQ(w.indi->zinfo(1)->selectioncount, 3u);
    EXPECT_EQ(w.indi->zinfo(2)->selectioncount, 1u);
    // Equal weights: the first cluster in group order loses the mark.
    for (uint32_t g = 0; g < 3; ++g) w.indi->zinfo(g)->weight = 0.25;
    w.indi->selectgroups(nullptr);
    EXPECT_EQ(w.indi->infoat(0)->injectable, 0);
    EXPECT_EQ(w.indi->infoat(1)->injectable, 1);
    EXPECT_EQ(w.indi->infoat(2)->injectable, 1);
}

TEST(MixtureOperators, NewGroupFromObject) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    std::vector<uint32_t> truth;
    dataset d(blobs({{0, 0}, {10, 0}, {0, 10}}, 8, 41, &truth), false);
    fitworld w(d, 6, 3, 0);
    // Nothing unassigned: no new cluster from a random unassigned gene.
    for (uint32_t i = 0; i < 24; ++i) w.indi->groups[truth[i] == 2 ? 1 : truth[i]].addobject(i);
    EXPECT_FALSE(w.indi->newgroupfromobject(-1));
    // The third blob unassigned: a gene of it opens the missing cluster and
    // the fit recovers the three blobs.
    for (uint32_t i = 16; i < 24; ++i) w.indi->phantom()->addobject(i);
    threadrandstate[0] = 3;
    EXPECT_TRUE(w.indi->newgroupfromobject(-1));
    EXPECT_EQ(w.indi->rebuilding, -1);
    EXPECT_EQ(w.indi->groupcount, 3u);
    expectconsistent(w.indi);
    EXPECT_TRUE(samepartition(w.partition(), truth));
}

TEST(MixtureOperators, RandomNewGroupsKeepTheGroupingConsistent) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    std::vector<uint32_t> truth;
    dataset d(blobs({{0, 0}, {6, 0}, {0, 6}, {6, 6}}, 6, 43, &truth), false);
    fitworld w(d, 8, 4, 1);
    w.indi->noisedensity = 1.0 / 64;
    threadrandstate[0] = 9;
    w.indi->kmeans(0, true, false, false, false, false, false, 0);
    std::mt19937 rng(9);
    for (int step = 0; step < 30; ++step) {
        w.indi->newgroupfromobject(int32_t(rng() % 24));
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_LE(w.indi->groupcount, 4u);
        expectconsistent(w.indi);
    }
}
