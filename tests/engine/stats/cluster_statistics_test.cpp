#include "engine/stats/cluster_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/cluster_testkit.h"

using namespace zm_cluster_test;
using V = std::vector<uint32_t>;

namespace {

constexpr float M = kv_missing;

// Checks every group in use and every empty group against a full recompute
// made independently: mean, counts, variance from reference distances.
void expectmatchesrecompute(clusterworld& w, dataset& d, bool unitnorm, const char* when) {
    const uint32_t m = curmatrix.nbrmeasures;
    for (uint32_t g = 0; g < w.indi->groupcapacity; ++g) {
        const V mem = w.members(g);
        if (mem.size() < 1) continue;
        chipinfo* info = w.indi->info(g);
        const auto ref = referencemean(d.table, mem, m, unitnorm && mem.size() > 1);
        for (uint32_t j = 0; j < m; ++j) {
            if (std::isnan(ref[j])) {
                EXPECT_EQ(info->mean.mean[j], kv_missing) << when << " group " << g << " exp " << j;
            } else {
                EXPECT_NEAR(info->mean.mean[j], ref[j], 2e-5) << when << " group " << g << " exp " << j;
            }
            uint32_t c = 0;
            for (uint32_t o : mem) c += ispresent(d.table[o][j]) ? 1 : 0;
            EXPECT_EQ(info->mean.counts[j], c) << when << " group " << g << " exp " << j;
        }
        EXPECT_EQ(info->name, nullptr);
        info->recompute();
        double s = 0.0;
        for (uint32_t o : mem) {
            const double e = referenceeuclid(ref, d.table[o]);
            s += e * e;
        }
        const double variance = mem.size() > 1 ? s / double(mem.size() - 1) : 0.0;
        EXPECT_NEAR(info->variance, variance, 1e-4 * (1.0 + variance)) << when << " group " << g;
        EXPECT_NEAR(info->spread, std::sqrt(variance), 1e-4 * (1.0 + variance)) << when << " group " << g;
        EXPECT_EQ(info->valid, 1);
    }
}

}  // namespace

// Random moves between groups and the phantom, seeded: after every tenth
// move every group's incrementally kept statistics equal a full recompute.
TEST(ClusterStatistics, IncrementalStatisticsEqualAFullRecompute) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        datasettings keep;
        const uint32_t n = 60, m = 6;
        dataset d(randomprofiles(n, m, 0.15, false, seed), false);
        completedata = 0;
        sagemode = 0;
        clusterworld w(d, 8);
        std::mt19937 rng(seed);
        for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 5].addobject(o);
        expectmatchesrecompute(w, d, false, "start");
        for (int move = 1; move <= 300; ++move) {
            const uint32_t o = rng() % n;
            // The phantom (number 8) now and then.
            const uint32_t to = rng() % 10 == 0 ? 8 : rng() % 8;
            w.indi->groups[to].addobject(o);
            if (move % 10 == 0) expectmatchesrecompute(w, d, false, ("move " + std::to_string(move)).c_str());
        }
    }
}

// Means kept up by adding only the members appended since the last sums
// are bit for bit the means a recompute over the run makes, whatever
// happened to the run in between: moves in and out, objects inserted
// without telling the statistics, dissolved groups, groupings copied in
// both directions and moved on separately, a group's statistics taken from
// another grouping's group.
TEST(ClusterStatistics, AppendedMeansEqualARecomputeBitForBit) {
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "missing values");
        datasettings keep;
        const uint32_t n = 50, m = 13;
        dataset d(randomprofiles(n, m, complete ? 0.0 : 0.15, false, 7), false);
        completedata = complete ? 1 : 0;
        sagemode = 0;
        clusterworld a(d, 6), b(d, 6);
        clusterindi* indi[2] = {a.indi, b.indi};
        std::mt19937 rng(complete ? 5 : 6);
        for (uint32_t o = 0; o < n; ++o) a.indi->groups[o % 4].addobject(o);
        b.indi->copyfrom(a.indi);
        auto expectexact = [&](clusterindi* c, int step) {
            for (uint32_t g = 0; g < c->groupcapacity; ++g) {
                const group& gr = c->groups[g];
                if (gr.count < 2) continue;
                // Statistics told of every change since they were last
                // made (a silent insertion is followed by a recompute).
                meantype ref;
                ASSERT_EQ(ref.allocate(m, false), -1);
                ref.compute(gr.run, gr.count, true, d.table.data());
                const meantype& got = c->info(g)->mean;
                EXPECT_EQ(std::memcmp(got.mean, ref.mean, m * sizeof(float)), 0) << "step " << step << " group " << g;
                EXPECT_EQ(std::memcmp(got.sums, ref.sums, m * sizeof(float)), 0) << "step " << step << " group " << g;
                EXPECT_EQ(std::memcmp(got.counts, ref.counts, m * sizeof(uint32_t)), 0)
                    << "step " << step << " group " << g;
            }
        };
        for (int step = 1; step <= 600; ++step) {
            clusterindi* c = indi[rng() % 2];
            const uint32_t kind = rng() % 20;
            if (kind == 0) {
                // Copied one way or the other; both go on from the copy.
                indi[0]->copyfrom(indi[1]);
            } else if (kind == 1) {
                indi[1]->copyfrom(indi[0]);
            } else if (kind == 2 && c->groupcount > 2) {
                c->grouporder[rng() % c->groupcount].grp->dissolve();
            } else if (kind == 3) {
                // Inserted unseen, then every mean made again (as the
                // operators that insert this way do).
                const uint32_t to = rng() % 6;
                c->groups[to].insertobject(rng() % n);
                c->groups[to].insertobject(rng() % n);
                for (uint32_t g = 0; g < 6; ++g)
                    if (c->groups[g].count >= 2)
                        c->info(g)->mean.update(c->groups[g].run, c->groups[g].count, true, d.table.data(),
                                                c->groups[g].runstamp);
            } else if (kind == 4) {
                // Statistics of another grouping's group, then a member more.
                clusterindi* other = indi[0] == c ? indi[1] : indi[0];
                const uint32_t g = rng() % 6, h = rng() % 6;
                c->info(g)->copyfrom(other->info(h));
                c->groups[g].addobject(rng() % n);
                if (c->groups[g].count >= 2)
                    c->info(g)->mean.update(c->groups[g].run, c->groups[g].count, true, d.table.data(),
                                            c->groups[g].runstamp);
            } else {
                // A move (now and then to the phantom, number 6).
                c->groups[rng() % 10 == 0 ? 6 : rng() % 6].addobject(rng() % n);
            }
            expectexact(indi[0], step);
            expectexact(indi[1], step);
            if (HasFailure()) return;
        }
    }
}

TEST(ClusterStatistics, UnitNormMeansFollowMovesToo) {
    datasettings keep;
    const uint32_t n = 40, m = 5;
    dataset d(randomprofiles(n, m, 0.1, true, 5), true);
    completedata = 0;
    sagemode = 0;
    clusterworld w(d, 6);
    std::mt19937 rng(5);
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 4].addobject(o);
    for (int move = 0; move < 100; ++move) w.indi->groups[rng() % 6].addobject(rng() % n);
    const uint32_t mm = curmatrix.nbrmeasures;
    for (uint32_t g = 0; g < 6; ++g) {
        const V mem = w.members(g);
        if (mem.size() < 2) continue;
        const auto ref = referencemean(d.table, mem, mm, true);
        chipinfo* info = w.indi->info(g);
        for (uint32_t j = 0; j < mm; ++j) {
            if (std::isnan(ref[j])) continue;
            EXPECT_NEAR(info->mean.mean[j], ref[j], 1e-5);
            EXPECT_NEAR(info->mean.squares[j], ref[j] * ref[j], 1e-5);
        }
    }
}

// The last but one member leaves: the group's mean is its remaining
// member's profile, counts from that gene, variance and spread 0.
TEST(ClusterStatistics, OneMemberLeftTakesThatMembersValues) {
    datasettings keep;
    dataset d({{1, 2, M}, {3, 4, 5}, {7, 7, 7}}, false);
    completedata = 0;
    sagemode = 0;
    clusterworld w(d, 3);
    w.indi->groups[0].addobject(0);
    w.indi->groups[0].addobject(1);
    chipinfo* info = w.indi->info(0);
    info->recompute();
    EXPECT_GT(info->variance, 0.0f);
    w.indi->groups[1].addobject(1);
    EXPECT_EQ(std::vector<float>(info->mean.mean, info->mean.mean + 3), (std::vector<float>{1, 2, M}));
    EXPECT_EQ(std::vector<uint32_t>(info->mean.counts, info->mean.counts + 3), (V{1, 1, 0}));
    EXPECT_EQ(info->variance, 0.0f);
    EXPECT_EQ(info->spread, 0.0f);
    EXPECT_EQ(info->valid, 0);
    info->recompute();
    EXPECT_EQ(info->variance, 0.0f);
    EXPECT_EQ(info->valid, 1);
    // The receiving group has one member as well.
    EXPECT_EQ(std::vector<float>(w.indi->info(1)->mean.mean, w.indi->info(1)->mean.mean + 3),
              (std::vector<float>{3, 4, 5}));
}

TEST(ClusterStatistics, MembershipChangesDropNamesAndFlags) {
    datasettings keep;
    dataset d(randomprofiles(6, 3, 0.0, false, 9), false);
    completedata = 1;
    sagemode = 0;
    clusterworld w(d, 3);
    for (uint32_t o = 0; o < 4; ++o) w.indi->groups[o % 2].addobject(o);
    chipinfo* a = w.indi->info(0);
    chipinfo* b = w.indi->info(1);
    chipinfo* ph = w.indi->info(3);
    for (chipinfo* i : {a, b}) {
        i->setname("named");
        i->recompute();
        i->coordsvalid = 1;
        i->rangevalid = 1;
        i->changed = 0;
    }
    // Into the phantom: only the group it left is updated, and its range
    // still encloses the members left.
    w.indi->groups[3].addobject(0);
    EXPECT_EQ(a->name, nullptr);
    EXPECT_EQ(a->valid, 0);
    EXPECT_EQ(a->coordsvalid, 0);
    EXPECT_EQ(a->rangevalid, 1);
    EXPECT_EQ(a->changed, 1u);
    EXPECT_STREQ(b->name, "named");
    EXPECT_EQ(b->valid, 1);
    EXPECT_EQ(ph->changed, 0u);
    // An object entering clears the range too.
    w.indi->groups[1].addobject(4);
    EXPECT_EQ(b->name, nullptr);
    EXPECT_EQ(b->rangevalid, 0);
    EXPECT_EQ(b->changed, 1u);
}

// Nearest-other-group records naming a group that changed are stale.
TEST(ClusterStatistics, NearestRecordsAreResetWhenStale) {
    datasettings keep;
    dataset d(randomprofiles(6, 3, 0.0, false, 4), false);
    completedata = 1;
    sagemode = 0;
    clusterworld w(d, 3);
    for (uint32_t o = 0; o < 6; ++o) w.indi->groups[o % 3].addobject(o);
    for (auto& r : w.outgid) r = {0.5, 1};
    // Object 0 enters group 1, the group its record names.
    w.indi->groups[1].addobject(0);
    EXPECT_EQ(w.outgid[0].group, -1);
    EXPECT_EQ(double(w.outgid[0].distance), double(kv_missing));
    EXPECT_EQ(w.outgid[2].group, 1);

    // Group 1 dissolved: every record naming it is reset.
    w.outgid[2] = {0.5, 1};
    w.indi->groups[1].dissolve();
    EXPECT_EQ(w.outgid[2].group, -1);
    EXPECT_EQ(w.outgid[5].group, -1);

    // Under Gaussian evaluation a reset record has distance 0.
    w.indi->gaussianeval = 1;
    w.outgid[3] = {0.5, 2};
    w.indi->groups[2].addobject(3);
    EXPECT_EQ(double(w.outgid[3].distance), 0.0);
    w.indi->gaussianeval = 0;
}

TEST(ClusterStatistics, ResetClearsTheMeanUnlessTheIndividualIsResetting) {
    datasettings keep;
    dataset d(randomprofiles(4, 2, 0.0, false, 8), false);
    completedata = 1;
    sagemode = 0;
    clusterworld w(d, 2);
    for (uint32_t o = 0; o < 4; ++o) w.indi->groups[0].addobject(o);
    chipinfo* info = w.indi->info(0);
    info->setname("x");
    w.indi->resetting = 1;
    w.indi->clear();
    EXPECT_EQ(info->name, nullptr);
    EXPECT_NE(info->mean.sums[0], 0.0f);
    w.indi->resetting = 0;
    for (uint32_t o = 0; o < 4; ++o) w.indi->groups[0].addobject(o);
    w.outgid[1] = {0.5, 0};
    w.indi->clear();
    EXPECT_EQ(info->mean.sums[0], 0.0f);
    EXPECT_EQ(info->mean.mean[1], 0.0f);
    EXPECT_EQ(info->mean.counts[0], 0u);
    EXPECT_EQ(w.outgid[1].group, -1);
}

TEST(ClusterStatistics, CopyTakesMeanNameFlagsAndMemberScores) {
    datasettings keep;
    dataset d(randomprofiles(6, 3, 0.0, true, 3), true);
    completedata = 1;
    sagemode = 0;
    clusterworld a(d, 3);
    for (uint32_t o = 0; o < 6; ++o) a.indi->groups[o % 2].addobject(o);
    chipinfo* src = a.indi->info(0);
    src->setname("alpha");
    src->visible = 1;
    src->recompute();
    src->coordsvalid = 1;
    src->mean.reserved = 5;
    for (uint32_t o = 0; o < 6; ++o) {
        a.worth[o] = 10.0 + o;
        a.prob[o] = 0.5;
    }
    clusterworld b(d, 3);
    b.indi->copyfrom(a.indi);
    chipinfo* dst = b.indi->info(0);
    EXPECT_STREQ(dst->name, "alpha");
    EXPECT_NE(dst->name, src->name);
    EXPECT_EQ(dst->visible, 1);
    EXPECT_EQ(dst->valid, 1);
    EXPECT_EQ(dst->coordsvalid, 1);
    EXPECT_EQ(dst->variance, src->variance);
    EXPECT_EQ(dst->mean.reserved, 5u);
    for (uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(dst->mean.mean[j], src->mean.mean[j]);
        EXPECT_EQ(dst->mean.squares[j], src->mean.squares[j]);
        EXPECT_EQ(dst->mean.counts[j], src->mean.counts[j]);
    }
    // Scores of the members of group 0 (objects 0, 2, 4) came along.
    EXPECT_EQ(b.worth[2], 12.0);
    EXPECT_EQ(b.prob[4], 0.5);
}

TEST(ClusterStatistics, BinaryRecordRoundTripsAndRefusesATruncatedFile) {
    datasettings keep;
    dataset d({{1, 2, 3}, {3, 2, M}}, false);
    completedata = 0;
    sagemode = 0;
    clusterworld w(d, 2);
    w.indi->groups[0].addobject(0);
    w.indi->groups[0].addobject(1);
    chipinfo* info = w.indi->info(0);
    info->recompute();
    info->mean.squares[1] = 0.25f;
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(info->savebinary(f));
    // 4 vectors of 3 values, reserved word, variance, spread, valid byte.
    EXPECT_EQ(std::ftell(f), 4 * 3 * 4 + 3 * 4 + 1);
    chipinfo* other = w.indi->info(1);
    std::rewind(f);
    ASSERT_TRUE(other->loadbinary(f));
    for (uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(other->mean.mean[j], info->mean.mean[j]);
        EXPECT_EQ(other->mean.sums[j], info->mean.sums[j]);
        EXPECT_EQ(other->mean.counts[j], info->mean.counts[j]);
        EXPECT_EQ(other->mean.squares[j], info->mean.squares[j]);
    }
    EXPECT_EQ(other->variance, info->variance);
    EXPECT_EQ(other->spread, info->spread);
    EXPECT_EQ(other->valid, 1);
    // Every byte but the last.
    std::rewind(f);
    FILE* g = std::tmpfile();
    for (int k = 0; k < 4 * 3 * 4 + 3 * 4; ++k) std::fputc(std::fgetc(f), g);
    std::rewind(g);
    EXPECT_FALSE(other->loadbinary(g));
    std::fclose(g);
    std::fclose(f);
}

TEST(ClusterStatistics, CheckRecomputeReportsAChangedSpreadAndKeepsTheOld) {
    datasettings keep;
    dataset d({{0, 0}, {2, 0}, {0, 2}}, false);
    completedata = 1;
    sagemode = 0;
    clusterworld w(d, 2);
    for (uint32_t o = 0; o < 3; ++o) w.indi->groups[0].addobject(o);
    chipinfo* info = w.indi->info(0);
    info->checkrecompute();  // not valid: nothing
    EXPECT_EQ(info->valid, 0);
    info->recompute();
    const float spread = info->spread;
    info->checkrecompute();
    EXPECT_TRUE(w.host.console.empty());
    info->spread = 9.0f;
    info->checkrecompute();
    char line[128];
    std::snprintf(line, sizeof line, "SIGMA ID%u,G%u %f->%f\n", w.indi->id, 0u, double(spread), 9.0);
    EXPECT_TRUE(w.host.printed(line, 255));
    EXPECT_EQ(info->spread, 9.0f);
}

// Merging sums the two groups' sums and counts; the merged mean equals a
// full recompute, and both groups' stale lines are gone.
TEST(ClusterStatistics, MergeGivesTheMeanOfAllMembers) {
    datasettings keep;
    const uint32_t n = 12;
    dataset d(randomprofiles(n, 4, 0.2, false, 21), false);
    completedata = 0;
    sagemode = 0;
    clusterworld w(d, 4);
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 2].addobject(o);
    ASSERT_NE(w.cache.getline(0, w.indi, false), nullptr);
    ASSERT_NE(w.cache.getline(1, w.indi, false), nullptr);
    chipinfo* info = w.indi->info(0);
    info->recompute();
    info->mergegroup(&w.indi->groups[1], false);
    EXPECT_EQ(w.members(0).size(), n);
    EXPECT_EQ(w.indi->groups[1].count, 0u);
    EXPECT_EQ(w.cache.index[0], nullptr);
    EXPECT_EQ(w.cache.index[1], nullptr);
    EXPECT_EQ(info->valid, 0);
    V all;
    for (uint32_t o = 0; o < n; ++o) all.push_back(o);
    const auto ref = referencemean(d.table, all, 4, false);
    for (uint32_t j = 0; j < 4; ++j) {
        if (std::isnan(ref[j]))
            EXPECT_EQ(info->mean.mean[j], kv_missing);
        else
            EXPECT_NEAR(info->mean.mean[j], ref[j], 1e-5);
    }
}

TEST(ClusterStatistics, Ok4objIsNeverExpected) {
    chipinfo c;
    zm_model_test::recordinghost host;
    EXPECT_TRUE(c.ok4obj(3));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Error: Ok4obj called.");
    EXPECT_EQ(c.sigma(0), 0.0);
    EXPECT_TRUE(c.isinjectable());
}
