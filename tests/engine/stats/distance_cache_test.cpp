#include "engine/stats/distance_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/cluster_testkit.h"
#include "engine/stats/cluster_thread_work.h"

using namespace zm_cluster_test;

namespace {

// Every entry of group g's line against `profiledistance` from its mean.
void expectlineisdirect(clusterworld& w, const float* line, uint32_t g) {
    const float* centre = w.indi->info(g)->mean.mean;
    for (uint32_t i = 0; i < w.indi->nbrobj; ++i) {
        float d;
        profiledistance(&d, centre, w.indi->distprofiles[i]);
        ASSERT_EQ(line[i], d) << "group " << g << " object " << i;
        ASSERT_EQ(w.cache.objdistance(g, i, w.indi), d) << "group " << g << " object " << i;
    }
}

}  // namespace

TEST(DistanceCache, AllocatesAtLeastAHundredEmptyLines) {
    datasettings keep;
    dataset d(randomprofiles(10, 3, 0.0, false, 1), false);
    clusterworld w(d, 4, 5);
    EXPECT_EQ(w.cache.nbrlines, 100u);
    EXPECT_EQ(w.cache.nbrobj, 10u);
    for (uint32_t g = 0; g < 10; ++g) {
        EXPECT_EQ(w.cache.index[g], nullptr);
        EXPECT_EQ(w.cache.linepos[g], -1);
    }
    for (uint32_t k = 0; k < 100; ++k) EXPECT_EQ(w.cache.used[k], 0);
    EXPECT_EQ(w.cache.buffervar, nullptr);
    bool ok = false;
    G2Obuff v;
    v.allocate(&ok, 10, &w.inst, true);
    EXPECT_TRUE(ok);
    EXPECT_NE(v.buffervar, nullptr);
    EXPECT_NE(v.defaultlinevar, nullptr);
    v.release();
    EXPECT_EQ(v.buffer, nullptr);
    v.release();
}

// Cached lines equal direct computation, for Euclidean and correlation
// data with missing values, and follow their group through moves.
TEST(DistanceCache, LinesEqualDirectDistancesThroughMoves) {
    for (bool unitnorm : {false, true}) {
        SCOPED_TRACE(unitnorm ? "correlation" : "euclidean");
        datasettings keep;
        const uint32_t n = 50;
        dataset d(randomprofiles(n, 6, 0.1, unitnorm, 17), unitnorm);
        completedata = 0;
        sagemode = 0;
        arccosmode = 1;
        clusterworld w(d, 6);
        std::mt19937 rng(17);
        for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 6].addobject(o);
        for (int round = 0; round < 20; ++round) {
            for (uint32_t g = 0; g < 6; ++g) {
                if (w.indi->groups[g].count < 2) continue;
                const float* line = w.cache.getline(g, w.indi, false);
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line, w.cache.index[g]);
                expectlineisdirect(w, line, g);
                // A second request gives the same line without computing.
                resetdistancecount();
                EXPECT_EQ(w.cache.getline(g, w.indi, false), line);
                EXPECT_EQ(distancecalls(), 0u);
            }
            for (int k = 0; k < 5; ++k) w.indi->groups[rng() % 6].addobject(rng() % n);
        }
    }
}

TEST(DistanceCache, ArcsineCentreIsUsedForArcsineIndividuals) {
    datasettings keep;
    dataset d(randomprofiles(8, 3, 0.0, true, 2), true);
    completedata = 1;
    clusterworld w(d, 2);
    for (uint32_t o = 0; o < 8; ++o) w.indi->groups[0].addobject(o);
    chipinfo* info = w.indi->info(0);
    info->mean.release();
    ASSERT_EQ(info->mean.allocate(3, true), -1);
    info->mean.compute(w.members(0).data(), 8, false, w.indi->meanprofiles);
    w.indi->arcsinevalues = 1;
    const float* line = w.cache.getline(0, w.indi, false);
    float d0;
    profiledistance(&d0, info->mean.asinmean, w.indi->distprofiles[0]);
    EXPECT_EQ(line[0], d0);
    EXPECT_EQ(w.cache.objdistance(0, 0, w.indi), d0);
}

// With every line taken, requests fall back to the default line, which the
// next fallback overwrites; without the fallback they fail.
TEST(DistanceCache, AFullCacheFallsBackToTheDefaultLine) {
    datasettings keep;
    const uint32_t n = 205;
    dataset d(randomprofiles(n, 2, 0.0, false, 3), false);
    completedata = 1;
    clusterworld w(d, 103);
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 102].addobject(o);
    for (uint32_t g = 0; g < 100; ++g) ASSERT_EQ(w.cache.getline(g, w.indi, false), w.cache.buffer[g]) << g;
    EXPECT_EQ(w.cache.getline(100, w.indi, false), nullptr);
    float* a = w.cache.getline(100, w.indi, true);
    EXPECT_EQ(a, w.cache.defaultline);
    EXPECT_EQ(w.cache.index[100], nullptr);
    const float first = a[0];
    float* b = w.cache.getline(101, w.indi, true);
    EXPECT_EQ(b, w.cache.defaultline);
    EXPECT_NE(b[0], first);
    expectlineisdirect(w, b, 101);
    EXPECT_EQ(w.cache.claimline(101), nullptr);

    // Dropping a line frees its place for the next group.
    w.cache.dropline(7);
    EXPECT_EQ(w.cache.getline(100, w.indi, false), w.cache.buffer[7]);
    EXPECT_EQ(w.cache.linepos[100], 7);
}

TEST(DistanceCache, SingleMemberGroupsAreNotKept) {
    datasettings keep;
    dataset d(randomprofiles(5, 2, 0.0, false, 4), false);
    completedata = 1;
    clusterworld w(d, 3);
    w.indi->groups[0].addobject(2);
    EXPECT_EQ(w.cache.getline(0, w.indi, true), w.cache.defaultline);
    EXPECT_EQ(w.cache.index[0], nullptr);
    EXPECT_EQ(w.cache.getline(0, w.indi, false), nullptr);
    // The Gaussian instance's cache switch keeps them.
    g2omodel.cacheall = 1;
    EXPECT_EQ(w.cache.getline(0, w.indi, false), w.cache.buffer[0]);
}

TEST(DistanceCache, DropLineIgnoresUnknownGroups) {
    datasettings keep;
    dataset d(randomprofiles(6, 2, 0.0, false, 5), false);
    completedata = 1;
    clusterworld w(d, 3);
    for (uint32_t o = 0; o < 6; ++o) w.indi->groups[o % 2].addobject(o);
    float* line = w.cache.getline(1, w.indi, false);
    ASSERT_EQ(line, w.cache.buffer[0]);
    w.cache.dropline(6);
    w.cache.dropline(1000);
    w.cache.dropline(0);
    EXPECT_EQ(w.cache.index[1], line);
    EXPECT_EQ(w.cache.used[0], 1);
    // A membership change of the group drops it.
    w.indi->groups[1].addobject(0);
    EXPECT_EQ(w.cache.index[1], nullptr);
    EXPECT_EQ(w.cache.used[0], 0);
    // Forgetting all lines at once.
    w.cache.getline(0, w.indi, false);
    w.cache.getline(1, w.indi, false);
    w.cache.dropall();
    EXPECT_EQ(w.cache.index[0], nullptr);
    EXPECT_EQ(w.cache.linepos[1], -1);
    EXPECT_EQ(w.cache.used[1], 0);
    // Lines of the highest group numbers after a drop are forgotten too,
    // and each drop forgets only what came since the last.
    ASSERT_NE(w.cache.claimline(5), nullptr);
    ASSERT_NE(w.cache.claimline(2), nullptr);
    w.cache.dropall();
    ASSERT_NE(w.cache.claimline(1), nullptr);
    w.cache.dropall();
    for (uint32_t g = 0; g < 6; ++g) {
        EXPECT_EQ(w.cache.index[g], nullptr) << "group " << g;
        EXPECT_EQ(w.cache.linepos[g], -1) << "group " << g;
    }
    for (uint32_t k = 0; k < w.cache.nbrlines; ++k) EXPECT_EQ(w.cache.used[k], 0) << "line " << k;
}

// A line marked as holding empties gets exactly its 1e30 entries computed.
TEST(DistanceCache, RefillComputesOnlyEmptyEntries) {
    datasettings keep;
    dataset d(randomprofiles(6, 3, 0.0, false, 6), false);
    completedata = 1;
    clusterworld w(d, 2);
    for (uint32_t o = 0; o < 6; ++o) w.indi->groups[0].addobject(o);
    float* line = w.cache.claimline(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(w.cache.claimline(0), line);
    for (uint32_t i = 0; i < 6; ++i) line[i] = i % 2 ? kv_missing : -1.0f;
    w.cache.hasempties[w.cache.linepos[0]] = 1;
    EXPECT_EQ(w.cache.getline(0, w.indi, false), line);
    for (uint32_t i = 0; i < 6; ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(line[i], -1.0f);
        } else {
            EXPECT_EQ(line[i], w.cache.objdistance(0, i, w.indi));
        }
    }
    EXPECT_EQ(w.cache.hasempties[w.cache.linepos[0]], 0);
}

TEST(DistanceCache, GaussianSingletonLineHoldsTheSingletonDensity) {
    datasettings keep;
    dataset d(randomprofiles(5, 2, 0.0, false, 7), false);
    completedata = 1;
    clusterworld w(d, 3);
    w.indi->gaussianeval = 1;
    g2omodel.cacheall = 1;
    g2omodel.singletondensity = 0.25;
    w.indi->groups[1].addobject(3);
    const float* line = w.cache.getline(1, w.indi, false);
    ASSERT_NE(line, nullptr);
    for (uint32_t i = 0; i < 5; ++i) {
        const float expected = i == 3 ? float(std::log(0.25)) : -std::numeric_limits<float>::infinity();  // no density
        EXPECT_EQ(line[i], expected) << i;
        EXPECT_EQ(w.cache.objdistance(1, i, w.indi), expected) << i;
    }
    // Larger groups take the mixture layer's log-density.
    g2omodel.logdensity = [](chipindidata*, chipinfo*, uint32_t i, const float*) { return -float(i); };
    w.indi->groups[1].addobject(4);
    line = w.cache.getline(1, w.indi, false);
    EXPECT_EQ(line[2], -2.0f);
    EXPECT_EQ(w.cache.objdistance(1, 2, w.indi), -2.0f);
}

TEST(DistanceCache, ThreadWorkMakersBuildAndFreeTheCache) {
    datasettings keep;
    dataset d(randomprofiles(4, 3, 0.0, false, 8), false);
    G2Obuff* cache = nullptr;
    ASSERT_TRUE(makeworkcache(&cache, 4, nullptr));
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->nbrobj, 4u);
    EXPECT_GE(cache->nbrlines, 100u);
    freeworkcache(cache);
    meantype* mean = nullptr;
    ASSERT_TRUE(makeworkmean(&mean, 3));
    EXPECT_NE(mean->mean, nullptr);
    EXPECT_NE(mean->sums, nullptr);
    EXPECT_NE(mean->squares, nullptr);
    EXPECT_NE(mean->counts, nullptr);
    EXPECT_EQ(mean->pcacoords, nullptr);
    freeworkmean(mean);
}

// An individual whose profile tables were never taken (not prepared for the
// dataset) gets missing entries instead of reading through null.
TEST(DistanceCache, AnUnpreparedIndividualGetsMissingEntries) {
    datasettings keep;
    dataset d(randomprofiles(4, 2, 0.0, false, 9), false);
    completedata = 1;
    clusterworld w(d, 2);
    for (uint32_t o = 0; o < 4; ++o) w.indi->groups[0].addobject(o);
    w.indi->distprofiles = nullptr;
    const float* line = w.cache.getline(0, w.indi, false);
    ASSERT_NE(line, nullptr);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(line[i], kv_missing);
    EXPECT_EQ(w.cache.objdistance(0, 1, w.indi), kv_missing);
}

// A tried move that is undone gives the groups back the lines they had, as
// long as their centres came back bit for bit; a line whose centre differs
// is computed afresh.  Either way every line equals direct computation.
TEST(DistanceCache, AnUndoneTrialGivesBackTheLinesOfUnchangedCentres) {
    datasettings keep;
    const uint32_t n = 40;
    dataset d(randomprofiles(n, 5, 0.1, true, 23), true);
    completedata = 0;
    sagemode = 0;
    arccosmode = 1;
    clusterworld w(d, 4);
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 4].addobject(o);
    std::vector<float*> before(4);
    for (uint32_t g = 0; g < 4; ++g) before[g] = w.cache.getline(g, w.indi, false);
    std::vector<std::vector<float>> centres(4);
    for (uint32_t g = 0; g < 4; ++g) {
        const float* m = w.indi->info(g)->mean.mean;
        centres[g].assign(m, m + 5);
    }

    // Object 4 goes from group 0 to group 1 and back.
    w.cache.begintrial();
    w.indi->groups[1].addobject(4);
    for (uint32_t g = 0; g < 4; ++g) ASSERT_NE(w.cache.getline(g, w.indi, false), nullptr);
    w.indi->groups[0].addobject(4);
    w.cache.endtrial(w.indi);

    for (uint32_t g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        const float* m = w.indi->info(g)->mean.mean;
        const bool same = std::vector<float>(m, m + 5) == centres[g];
        resetdistancecount();
        const float* line = w.cache.getline(g, w.indi, false);
        if (same) {
            EXPECT_EQ(line, before[g]);
            EXPECT_EQ(distancecalls(), 0u);
        }
        expectlineisdirect(w, line, g);
    }
    // Group 1 lost its new member from the end of its run: the same
    // members in the same order, the same centre, its old line.  Groups 2
    // and 3 never changed.  Only lines of groups holding one are used.
    EXPECT_EQ(w.cache.index[1], before[1]);
    EXPECT_EQ(w.cache.index[2], before[2]);
    uint32_t used = 0;
    for (uint32_t k = 0; k < w.cache.nbrlines; ++k) used += w.cache.used[k];
    EXPECT_EQ(used, 4u);
}

// A kept move frees the lines set aside during its trial at the next trial,
// and with no free line left a set-aside line serves a new request.
TEST(DistanceCache, SetAsideLinesGiveWayToNeededLines) {
    datasettings keep;
    const uint32_t n = 210;
    dataset d(randomprofiles(n, 2, 0.0, false, 29), false);
    completedata = 1;
    clusterworld w(d, 101);
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 101].addobject(o);
    for (uint32_t g = 0; g < 100; ++g) ASSERT_NE(w.cache.getline(g, w.indi, false), nullptr);
    w.cache.begintrial();
    w.indi->groups[1].addobject(0);  // lines 0 and 1 set aside
    EXPECT_EQ(w.cache.index[0], nullptr);
    EXPECT_EQ(w.cache.used[0], 1);
    const float* taken = w.cache.getline(100, w.indi, false);
    ASSERT_NE(taken, nullptr);
    expectlineisdirect(w, taken, 100);
    // The next trial starts from the kept move: the other set-aside line is free.
    w.cache.begintrial();
    uint32_t used = 0;
    for (uint32_t k = 0; k < w.cache.nbrlines; ++k) used += w.cache.used[k];
    EXPECT_EQ(used, 99u);
    w.cache.endtrial(w.indi);
    for (uint32_t g = 0; g < 101; ++g)
        if (const float* line = w.cache.index[g]) expectlineisdirect(w, line, g);
}

// A lent line belongs to no group until it is given back; the lines made
// for it then serve the groups, so copies and lines share their memory.
TEST(DistanceCache, LentLinesServeNoGroupAndThenServeTheGroups) {
    datasettings keep;
    const uint32_t n = 40;
    dataset d(randomprofiles(n, 3, 0.0, false, 31), false);
    completedata = 1;
    clusterworld w(d, 4);
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 4].addobject(o);
    float* lent = w.cache.lendline();
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent, w.cache.buffer[0]);
    EXPECT_EQ(w.cache.used[0], kv_g2olent);
    const float* first = w.cache.getline(0, w.indi, false);
    EXPECT_EQ(first, w.cache.buffer[1]);
    expectlineisdirect(w, first, 0);
    w.cache.returnlent();
    EXPECT_EQ(w.cache.used[0], 0);
    const float* second = w.cache.getline(1, w.indi, false);
    EXPECT_EQ(second, lent);
    expectlineisdirect(w, second, 1);
    EXPECT_EQ(w.cache.madelines, 2u);
    // Forgetting every line gives back what was lent too.
    ASSERT_NE(w.cache.lendline(), nullptr);
    w.cache.dropall();
    for (uint32_t k = 0; k < w.cache.nbrlines; ++k) EXPECT_EQ(w.cache.used[k], 0) << "line " << k;
}

// Past its line budget a cache makes at most one line per group of the
// individual asking and kv_g2osparelines more, whatever its size setting:
// then a line set aside by a trial serves a new request, and lending fails.
TEST(DistanceCache, MakesAtMostALinePerGroupAndTheSpareLines) {
    datasettings keep;
    const uint32_t n = 40;
    dataset d(randomprofiles(n, 3, 0.0, false, 37), false);
    completedata = 1;
    clusterworld w(d, 4);
    // Lines as long as those of a dataset too large for the budget.
    w.cache.linebudget = 0;
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 4].addobject(o);
    for (uint32_t g = 0; g < 4; ++g) ASSERT_NE(w.cache.getline(g, w.indi, false), nullptr) << g;
    uint32_t lent = 0;
    while (w.cache.lendline()) ++lent;
    EXPECT_EQ(lent, kv_g2osparelines);
    EXPECT_EQ(w.cache.madelines, 4u + kv_g2osparelines);
    w.cache.begintrial();
    w.indi->groups[1].addobject(0);  // the lines of groups 0 and 1 set aside
    EXPECT_EQ(w.cache.index[0], nullptr);
    const float* line = w.cache.getline(0, w.indi, false);
    ASSERT_NE(line, nullptr);
    expectlineisdirect(w, line, 0);
    EXPECT_EQ(w.cache.madelines, 4u + kv_g2osparelines);
    w.cache.endtrial(w.indi);
    for (uint32_t g = 0; g < 4; ++g)
        if (const float* l = w.cache.index[g]) expectlineisdirect(w, l, g);
}

// Within the budget the groups do not bound the lines: short lines cost
// little, and set-aside lines then save their recomputation.
TEST(DistanceCache, ShortLinesAreBoundOnlyByTheBudgetAndTheSetting) {
    datasettings keep;
    const uint32_t n = 40;
    dataset d(randomprofiles(n, 3, 0.0, false, 41), false);
    completedata = 1;
    clusterworld w(d, 4);
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 4].addobject(o);
    for (uint32_t g = 0; g < 4; ++g) ASSERT_NE(w.cache.getline(g, w.indi, false), nullptr) << g;
    uint32_t lent = 0;
    while (w.cache.lendline()) ++lent;
    EXPECT_EQ(lent + 4, w.cache.nbrlines);
    // A budget of 20 lines of this length: 20 lines, where 4 groups and
    // the spares would give 12.
    bool ok = false;
    w.cache.allocate(&ok, n, &w.inst);
    ASSERT_TRUE(ok);
    w.cache.linebudget = 20 * n * sizeof(float);
    for (uint32_t g = 0; g < 4; ++g) ASSERT_NE(w.cache.getline(g, w.indi, false), nullptr) << g;
    lent = 0;
    while (w.cache.lendline()) ++lent;
    EXPECT_EQ(lent + 4, 20u);
}

// The first line of a Gaussian group is computed in a cache whose key
// storage does not exist yet: it is made while the key is taken, and the
// key then noted is the one just taken (not the storage as it was before).
// An undone trial gives the line back on that key.
TEST(DistanceCache, AGaussianLineNotesTheKeyTakenWithIt) {
    struct keepmodel {
        g2omodeltable saved = g2omodel;
        ~keepmodel() { g2omodel = saved; }
    } keepmodel;
    datasettings keep;
    const uint32_t n = 8;
    dataset d(randomprofiles(n, 3, 0.0, false, 31), false);
    completedata = 1;
    sagemode = 0;
    clusterworld w(d, 2);
    w.indi->gaussianeval = 1;
    g2omodel.cacheall = 1;
    g2omodel.logdensity = [](chipindidata*, chipinfo*, uint32_t i, const float*) { return -float(i); };
    g2omodel.linekey = [](chipindidata*, chipinfo*, float* key, uint32_t room) -> uint32_t {
        if (room < 2) return 0;
        key[0] = 1.5f;
        key[1] = -2.0f;
        return 2;
    };
    for (uint32_t o = 0; o < n; ++o) w.indi->groups[o % 2].addobject(o);
    float* first = w.cache.getline(0, w.indi, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[3], -3.0f);

    w.cache.begintrial();
    w.indi->groups[0].addobject(1);
    ASSERT_NE(w.cache.getline(0, w.indi, false), nullptr);
    w.indi->groups[1].addobject(1);
    w.cache.endtrial(w.indi);
    resetdistancecount();
    EXPECT_EQ(w.cache.getline(0, w.indi, false), first);
}
