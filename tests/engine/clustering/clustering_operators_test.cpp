// The clustering operators: k-means rounds, splits, local search, the
// selection of groups to inject, and the invariants of long random
// sequences of operators.
#include "tests/support/chipindi_testkit.h"
#include "engine/core/quicksort.h"
#include "engine/clustering/clustering_operators.h"
#include "tests/support/kernel_choice.h"

#include <cstring>
#include <set>

namespace zm_chip_test {
namespace {

// One experiment, values moved by 1 (a lone 0 would be a flat profile).
std::vector<std::vector<float>> line1d(const std::vector<float>& values) {
    std::vector<std::vector<float>> p;
    for (float v : values) p.push_back({v + 1.0f});
    return p;
}

// Seeds in the first places of the thread's work array, then k-means.
uint32_t kmeansfrom(chipindi* c, const std::vector<uint32_t>& seeds) {
    c->reset();
    c->claimthreaddata();
    EXPECT_TRUE(c->workready());
    std::copy(seeds.begin(), seeds.end(), c->work.objects);
    return c->kmeans(uint32_t(seeds.size()), false, false, false, true, false, false, 0);
}

TEST(ClusteringOperators, KmeansFromPresetSeedsFollowsTheHandCheckedRounds) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 12}), 2));
    chipindi* c = w.member(0);
    w.host.clear();
    // Seeds 0 and 1.  Round 1: 0 stays alone, 1, 2, 10, 11, 12 join the
    // seed 1 (centres 0 and 7.2).  Round 2: 1 and 2 move (centres 1 and 11).
    // Round 3 moves nothing.
    EXPECT_EQ(kmeansfrom(c, {0, 1}), 2u);
    EXPECT_EQ(c->kmeanrounds, 2u);
    EXPECT_TRUE(w.host.worked("KM 2"));
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1, 1}));
    c->markchanged(255);
    c->getfitness();
    EXPECT_NEAR(valueof(c), 4.0, 1e-5);
    EXPECT_NEAR(referencecriterion(c), 4.0, 1e-9);

    // Every gene nearest to its own centre already: no round moves.
    w.host.clear();
    EXPECT_EQ(c->kmeans(0, false, false, false, false, false, false, 0), 2u);
    EXPECT_TRUE(w.host.worked("KM 0"));
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1, 1}));
}

TEST(ClusteringOperators, AGeneHalfwayBetweenTwoCentresGoesToTheFirstInGroupOrder) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 2, 4, 6, 8}), 2));
    chipindi* c = w.member(0);
    // Centres 1 and 7 (values moved by 1: 2 and 8); the gene at 4 is 3 from both.
    for (const auto& classes : {std::vector<int32_t>{0, 0, -1, 1, 1}, std::vector<int32_t>{1, 1, -1, 0, 0}}) {
        ASSERT_TRUE(chipworld::setgroups(c, classes));
        c->claimthreaddata();
        std::vector<assignrecord> records(5, assignrecord{double(kv_missing), -1});
        c->nearestgroupof(records.data(), 0);
        EXPECT_EQ(records[2].group, int32_t(c->grouporder[0].number));
        EXPECT_EQ(records[2].distance, 3.0);
    }
}

TEST(ClusteringOperators, TheLastGeneOfAGroupThatExpectsMembersWaitsForThem) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 3}), 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 1, 1, 1}));
    c->claimthreaddata();
    const int32_t alone = int32_t(c->groupof[0]), big = int32_t(c->groupof[1]);
    ASSERT_EQ(int32_t(c->grouporder[0].number), alone);
    // Gene 0 leaves its group for the big one, gene 1 comes the other way.
    std::vector<assignrecord> records = {{0.0, big}, {0.0, alone}, {0.0, big}, {0.0, big}};
    std::vector<uint32_t> newsizes(size_t(c->groupcapacity) + 1, 0);
    newsizes[size_t(alone)] = 1;
    newsizes[size_t(big)] = 3;
    c->movetonearest(records.data(), newsizes.data());
    EXPECT_EQ(c->groupcount, 2u);
    EXPECT_EQ(int32_t(c->grouporder[0].number), alone) << "the group was not closed and opened again";
    EXPECT_EQ(int32_t(c->groupof[1]), alone);
    EXPECT_EQ(int32_t(c->groupof[0]), big);
    EXPECT_TRUE(samepartition(partition(c), {0, 1, 0, 0}));
    expectconsistent(c);
}

TEST(ClusteringOperators, FewerPresetSeedsThanGroupsAreCompletedAtRandom) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 12, 20, 21}), 3));
    chipindi* c = w.member(0);
    w.host.clear();
    kmeansfrom(c, {0});
    EXPECT_TRUE(w.host.worked("*** SoSo new means ***"));
    expectconsistent(c);
    EXPECT_GE(c->groupcount, 2u);
    EXPECT_LE(c->groupcount, 3u);
}

TEST(ClusteringOperators, FarthestSeedsWithoutADistanceMatrixFallBackToRandomSeeds) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 12, 20, 21}), 3));
    chipindi* c = w.member(0);
    // No stored matrix, whatever preparation made.
    float** rows = w.inst->distancerows;
    const uint32_t count = w.inst->distancerowcount;
    w.inst->distancerows = nullptr;
    w.inst->distancerowcount = 0;
    runsettings.farthestseeds = 1;
    w.host.clear();
    c->reset();
    EXPECT_EQ(c->kmeans(0, true, true, false, false, false, false, 0), 3u);
    EXPECT_EQ(w.host.countprinted("Data too large for farthest cluster seeds (no SMAT).\n"), 1);
    EXPECT_TRUE(w.host.printed("Data too large for farthest cluster seeds (no SMAT).\n", 0xFF));
    expectconsistent(c);
    // The seeds were saved, k of them.
    ASSERT_TRUE(c->seeds);
    EXPECT_EQ(c->seedcount, 3u);
    w.inst->distancerows = rows;
    w.inst->distancerowcount = count;
}

TEST(ClusteringOperators, FarthestSeedsFromAStoredMatrixTakeTheFarthestGenes) {
    chipworld w(2);
    // Three clusters at the corners of a triangle: the sum of distances to
    // the seeds chosen so far always points into a cluster without a seed.
    ASSERT_TRUE(w.loadprofiles(clusters({{1, 1}, {11, 1}, {6, 10}}, 3, 0.3f, 5), 3));
    chipindi* c = w.member(0);
    const uint32_t n = c->nbrobj;
    float** rows = w.inst->distancerows;
    const uint32_t count = w.inst->distancerowcount;
    std::vector<std::vector<float>> matrix(n);
    std::vector<float*> table(n);
    for (uint32_t i = 0; i < n; ++i) {
        matrix[i].resize(i + 1);
        for (uint32_t j = 0; j < i; ++j)
            matrix[i][j] = std::hypot(curmatrix.objdata[i]->data[0] - curmatrix.objdata[j]->data[0],
                                      curmatrix.objdata[i]->data[1] - curmatrix.objdata[j]->data[1]);
        table[i] = matrix[i].data();
    }
    w.inst->distancerows = table.data();
    w.inst->distancerowcount = n;
    runsettings.farthestseeds = 1;
    w.host.clear();
    c->reset();
    c->kmeans(0, true, true, false, false, false, false, 0);
    EXPECT_EQ(w.host.countprinted("Data too large for farthest cluster seeds (no SMAT).\n"), 0);
    // Whatever the first seed, one seed lands in each cluster.
    ASSERT_TRUE(c->seeds);
    std::set<uint32_t> seeded;
    for (uint32_t s = 0; s < 3; ++s) seeded.insert(c->seeds[s] / 3);
    EXPECT_EQ(seeded.size(), 3u);
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1, 1, 2, 2, 2}));
    w.inst->distancerows = rows;
    w.inst->distancerowcount = count;
}

TEST(ClusteringOperators, SplittingAGroupAroundAGene) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 12, 30, 31}), 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 0, 0, 0, 1, 1}));
    // Around gene 0: gene 5 (12) is farthest; 10 and 11 are nearer to it.
    c->splitgroup(0);
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 2, 2, 2, 1, 1}));
    expectconsistent(c);
    // A group of two: the other member goes into a new group.
    c->splitgroup(7);
    EXPECT_EQ(c->groupcount, 4u);
    EXPECT_NE(c->groupof[6], c->groupof[7]);
    // The means follow: the new groups' criterion is what it should be.
    c->markchanged(255);
    c->getfitness();
    EXPECT_NEAR(valueof(c), referencecriterion(c), 1e-5);
}

TEST(ClusteringOperators, LocalSearchKeepsOnlyStrictImprovements) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 12}), 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 0, 1, 1}));
    const double before = valueof(c);
    EXPECT_TRUE(c->localsearch());
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1, 1}));
    EXPECT_LT(valueof(c), before);
    EXPECT_NEAR(valueof(c), 4.0, 1e-5);
    // Nothing left to improve.
    EXPECT_FALSE(c->localsearch());
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1, 1}));
    // Under Gaussian evaluation it leaves everything as it is.
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 0, 1, 1}));
    c->gaussianeval = 1;
    EXPECT_FALSE(c->localsearch());
    c->gaussianeval = 0;
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 0, 1, 1}));
}

// Moving gene 2 from {0, 1, 2} to {3, 4} leaves the criterion at 2.5
// (2 + 0.5 before, 0.5 + 2 after): an equal value is no improvement, so the
// move is undone.
TEST(ClusteringOperators, LocalSearchUndoesAMoveToAnEqualValue) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 3, 4}), 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 1, 1}));
    ASSERT_NEAR(valueof(c), 2.5, 1e-6);
    EXPECT_FALSE(c->localsearch());
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1}));
    EXPECT_NEAR(valueof(c), 2.5, 1e-6);
}

TEST(ClusteringOperators, SelectionMarksGroupsOfTwoOrMoreOrThoseTheOtherScoresNoHigher) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 10, 11, 20}), 3));
    chipindi* a = w.member(0);
    chipindi* b = w.member(1);
    ASSERT_TRUE(chipworld::setgroups(a, {0, 0, 1, 1, 2}));
    ASSERT_TRUE(chipworld::setgroups(b, {0, 0, 1, 1, 2}));
    a->selectgroups(nullptr);
    EXPECT_EQ(a->infoof(a->groupof[0])->injectable, 1);
    EXPECT_EQ(a->infoof(a->groupof[2])->injectable, 1);
    EXPECT_EQ(a->infoof(a->groupof[4])->injectable, 0);
    // Scores: the other scores group {0,1} lower (2 vs 3), group {2,3}
    // higher (5 vs 4).
    const double mine[5] = {1, 2, 2, 2, 0}, theirs[5] = {1, 1, 3, 2, 0};
    for (int o = 0; o < 5; ++o) {
        a->objworth[o] = mine[o];
        b->objworth[o] = theirs[o];
    }
    a->selectgroups(b);
    EXPECT_EQ(a->infoof(a->groupof[0])->injectable, 1);
    EXPECT_EQ(a->infoof(a->groupof[2])->injectable, 0);
    EXPECT_EQ(a->infoof(a->groupof[4])->injectable, 0);
}

TEST(ClusteringOperators, KLargerThanTheGeneCountIsClamped) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 5, 10, 15, 20}), 2));
    runsettings.nbrclusters = 9;
    chipindi* c = w.member(0);
    EXPECT_TRUE(c->initialize(0));
    EXPECT_EQ(c->groupcount, 5u);
    expectconsistent(c);
    EXPECT_EQ(valueof(c), 0.0);
}

// A mutation that finds no new solution starts its member again from a
// k-means of random seeds; the duplicate checks and the trace then read the
// member's stamp, which must be that of the new grouping, not of the one
// its stamp was last made for.
TEST(ClusteringOperators, AFreshStartMakesTheStampOfTheNewGrouping) {
    chipworld w(2);
    std::vector<std::vector<float>> profiles;
    for (uint32_t i = 0; i < 60; ++i) profiles.push_back({float(i % 7) + 0.1f * float(i), float((i * 13) % 11)});
    ASSERT_TRUE(w.loadprofiles(profiles, 5));
    chipindi* c = w.member(0);
    std::set<uint32_t> seen;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        c->refreshstamp();
        ASSERT_EQ(c->stampstale, 0);
        *c->randomstate = seed;
        ASSERT_TRUE(c->initialize(-1));
        expectconsistent(c);
        c->refreshstamp();
        const uint32_t kept = c->stamphash;
        c->stampstale = 1;
        c->refreshstamp();
        EXPECT_EQ(kept, c->stamphash);
        seen.insert(kept);
    }
    // Random seeds give several groupings, so the stamps above were tested
    // against changes.
    EXPECT_GT(seen.size(), 1u);
}

TEST(ClusteringOperators, RecordOrders) {
    keypair sizes[4] = {{3, 1}, {5, 0}, {3, 7}, {1, 2}};
    quicksort(sizes, 4, sizeof(keypair), comparesizedown);
    EXPECT_EQ(sizes[0].value, 0u);
    EXPECT_EQ(sizes[1].value, 7u);
    EXPECT_EQ(sizes[2].value, 1u);
    keypair keys[3] = {{2, 1}, {2, 5}, {0xFFFFFFFFu, 0}};
    quicksort(keys, 3, sizeof(keypair), comparekeyup);
    EXPECT_EQ(keys[0].value, 5u);
    EXPECT_EQ(keys[2].key, 0xFFFFFFFFu);
    searchrecord recs[3] = {{4, -1, 0, 0, 0.5}, {2, 3, 0, 0, 0.5}, {9, 1, 0, 0, 0.1}};
    quicksort(recs, 3, sizeof(searchrecord), comparesearchnearest);
    EXPECT_EQ(recs[0].object, 9u);  // nearest 1
    EXPECT_EQ(recs[1].object, 2u);  // nearest 3
    EXPECT_EQ(recs[2].object, 4u);  // unknown (-1) last
    quicksort(recs, 3, sizeof(searchrecord), comparesearchcurrent);
    EXPECT_EQ(recs[0].object, 9u);  // same group: ratio 0.1 first
    EXPECT_EQ(recs[1].object, 4u);  // equal ratios: higher object first
}

// The k-means round's record reset and list of moving objects, with and
// without the wide kernels: lengths around the sixteen-record step, groups
// that differ alone, in runs, everywhere, and in the group's high bits (a
// record naming no group, -1, against group 0xFFFFFFFF must not differ).
class AssignRecords : public zm_kernel_test::KernelChoice {};

TEST_P(AssignRecords, ResetAndDifferingListMatchTheObjectByObjectDefinition) {
    std::mt19937 rng(5);
    for (uint32_t n : {0u, 1u, 15u, 16u, 17u, 33u, 64u, 1000u, 2003u}) {
        std::vector<uint32_t> groupof(n);
        for (auto& g : groupof) g = uint32_t(rng() % 40);
        if (n > 5) groupof[5] = 0xFFFFFFFFu;
        std::vector<assignrecord> records(n, assignrecord{-7.0, 99});
        const double start = n % 2 ? 1.0e30 : -0.0;
        resetrecords(records.data(), groupof.data(), n, start);
        for (uint32_t o = 0; o < n; ++o) {
            ASSERT_EQ(std::memcmp(&records[o].distance, &start, sizeof start), 0) << "n " << n << " object " << o;
            ASSERT_EQ(uint32_t(records[o].group), groupof[o]) << "n " << n << " object " << o;
        }
        std::vector<uint32_t> expected, got{12345u};
        listdiffering(records.data(), groupof.data(), n, got);
        EXPECT_TRUE(got.empty()) << "n " << n;
        for (uint32_t o = 0; o < n; ++o) {
            const uint32_t kind = rng() % 8;
            // Every object in the last few, a run in the middle, one in eight elsewhere.
            const bool move = o + 3 >= n || (o >= n / 2 && o < n / 2 + 20) || kind == 0;
            if (move) records[o].group = int32_t((groupof[o] + 1 + rng() % 5) % 40);
            records[o].distance = double(rng() % 100);
            if (uint32_t(records[o].group) != groupof[o]) expected.push_back(o);
        }
        listdiffering(records.data(), groupof.data(), n, got);
        EXPECT_EQ(got, expected) << "n " << n;
    }
}

ZM_BOTH_KERNELS(AssignRecords);

// Long random sequences of every operator keep the grouping whole and the
// statistics true.
void randomsequences(uint32_t seed) {
    chipworld w(6);
    std::vector<std::vector<float>> p =
        clusters({{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}, {6, 6, 6}}, 9, 2.5f, seed);
    p[3][1] = NAN;
    p[17][2] = NAN;
    ASSERT_TRUE(w.loadprofiles(p, 5));
    setrandseed(seed);
    ASSERT_EQ(w.pop->initialize(), 3);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 6);
    for (int step = 0; step < 300; ++step) {
        const int op = pick(rng);
        const uint32_t k = uint32_t(rng() % w.pop->nbrindis);
        chipindi* c = w.member(k);
        switch (op) {
            case 0: c->mutate(); break;
            case 1: c->mildmutate2(); break;
            case 2: c->localsearchfull(); break;
            case 3: c->kmeans(0, false, false, false, false, false, true, 0); break;
            case 4: c->splitgroup(uint32_t(rng() % c->nbrobj)); break;
            case 5: {
                const uint32_t other = (k + 1 + uint32_t(rng() % (w.pop->nbrindis - 1))) % w.pop->nbrindis;
                chipindi* c1 = w.member((k + 2) % w.pop->nbrindis);
                chipindi* c2 = w.member((k + 3) % w.pop->nbrindis);
                if (c1 == c || c2 == c || c1 == w.member(other) || c2 == w.member(other)) break;
                c->crossover(w.member(other), c1, c2);
                c1->dropthreaddata();
                c2->dropthreaddata();
                break;
            }
            default: c->reinit(); break;
        }
        c->dropthreaddata();
        for (uint32_t m = 0; m < w.pop->nbrindis; ++m) {
            chipindi* x = w.member(m);
            expectconsistent(x);
            ASSERT_GE(x->groupcount, 1u) << "step " << step << " op " << op;
            ASSERT_LE(x->groupcount, x->groupcapacity);
            for (uint32_t o = 0; o < x->nbrobj; ++o) {
                const int32_t g = x->outgid[o].group;
                ASSERT_TRUE(g == -1 || (uint32_t(g) < x->groupcapacity && x->groups[g].count > 0))
                    << "step " << step << " op " << op << " object " << o;
            }
            x->markchanged(255);
            x->getfitness();
            const double ref = referencecriterion(x);
            ASSERT_NEAR(valueof(x), ref, 1e-3 * (1.0 + ref)) << "step " << step << " op " << op << " seed " << seed;
            x->dropthreaddata();
        }
    }
}

TEST(ClusteringOperators, LongRandomSequencesKeepEveryInvariant) {
    for (uint32_t seed : {11u, 12u, 13u}) randomsequences(seed);
}

}  // namespace
}  // namespace zm_chip_test
