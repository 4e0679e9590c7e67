// Operators of the mixture individual on individuals of a loaded dataset
// with a population (scratch individuals, thread work): long random
// sequences of operators keep every invariant of the grouping and of the
// cluster statistics; crossover children are valid groupings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/chipindi_testkit.h"
#include "engine/core/quicksort.h"
#include "engine/mixture/mixture_moves.h"
#include "engine/clustering/project_reader.h"
#include "engine/stats/distance_cache.h"
#include "engine/stats/result_window_parts.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

using namespace zm_chip_test;

namespace {

// The test world with the mixture layer's classes, a dataset loaded with
// the Gaussian "GE" type (Fast Gauss, noise component).
class mixworld : public chipworld {
public:
    explicit mixworld(uint32_t members = 6) : chipworld(members, 0, true) {}
    bool load(const std::vector<std::vector<float>>& profiles, uint32_t k) {
        return loadmixture(dir.write("mix.csv", datasettext(profiles)), k);
    }
    zm2indi* member(uint32_t k) const { return dynamic_cast<zm2indi*>(pop->member(k)); }
    zm2indi* zmaster() const { return dynamic_cast<zm2indi*>(master); }
};

// The cluster statistics agree with their members: the mean profile of
// every cluster in use equals the mean of its members' values, and every
// valid statistics object has the variances a fresh recomputation gives.
void expectstatisticsconsistent(zm2indi* z) {
    const uint32_t m = curmatrix.nbrmeasures;
    for (uint32_t p = 0; p < z->groupcount; ++p) {
        const group* g = z->grouporder[p].grp;
        zm2info* info = z->zinfo(g->number);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->mean.mean, nullptr);
        for (uint32_t j = 0; j < m; ++j) {
            double s = 0.0;
            for (uint32_t k = 0; k < g->count; ++k) s += z->meanprofiles[g->run[k]][j];
            EXPECT_NEAR(info->mean.mean[j], s / g->count, 1e-4) << "group " << g->number << " experiment " << j;
        }
        if (info->valid && info->variances) {
            std::vector<float> kept(info->variances, info->variances + m);
            info->valid = 0;
            info->recompute();
            for (uint32_t j = 0; j < m; ++j)
                EXPECT_NEAR(kept[j], info->variances[j], 1e-4 * (1.0 + std::fabs(kept[j])))
                    << "group " << g->number << " experiment " << j;
        }
    }
}

// Mixing weights of the clusters in use (and the noise) form a mixture.
void expectweightsmixture(const zm2indi* z) {
    double sum = gmixnoisemode == 1 ? z->noiseweight : 0.0;
    for (uint32_t p = 0; p < z->groupcount; ++p) {
        const double w = z->zinfo(z->grouporder[p].grp->number)->weight;
        EXPECT_GE(w, 0.0);
        sum += w;
    }
    if (z->groupcount > 0) {
        EXPECT_NEAR(sum, 1.0, 1e-6);
    }
}

std::vector<std::vector<float>> fourblobs(uint32_t seed) {
    auto p = clusters({{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {0, 0, 8}}, 10, 1.5f, seed);
    // Two outliers the noise may take.
    p.push_back({30, 30, 30});
    p.push_back({-30, 20, -25});
    return p;
}

}  // namespace

TEST(MixtureOperatorRuns, LongRandomSequencesKeepEveryInvariant) {
    for (uint32_t seed : {5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        mixworld w;
        ASSERT_TRUE(w.load(fourblobs(seed), 4));
        ASSERT_EQ(gaussianmode, 1);
        zm2indi* a = w.member(0);
        zm2indi* b = w.member(1);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->mixturemodel, 1);
        threadrandstate[0] = seed * 7919u;
        ASSERT_TRUE(a->initialize(0));
        ASSERT_TRUE(b->initialize(1));
        std::mt19937 rng(seed);
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE("step " + std::to_string(step) + " state " + std::to_string(threadrandstate[0]));
            zm2indi* x = (rng() & 1) ? a : b;
            switch (rng() % 6) {
                case 0: x->mutate(); break;
                case 1: x->splitgroup(); break;
                case 2: x->mildmutate2(); break;
                case 3: x->localsearch(); break;
                case 4: x->newgroupfromobject(int32_t(rng() % x->nbrobj)); break;
                default: x->newgroupfromobject(-1); break;
            }
            ASSERT_LE(x->groupcount, std::min(x->groupcapacity, 4u));
            expectconsistent(x);
            if (::testing::Test::HasFatalFailure()) return;
            expectstatisticsconsistent(x);
            expectweightsmixture(x);
            x->getfitness();
            EXPECT_TRUE(std::isfinite(valueof(x)));
        }
    }
}

TEST(MixtureOperatorRuns, CrossoverChildrenAreValidGroupings) {
    mixworld w;
    ASSERT_TRUE(w.load(fourblobs(9), 4));
    zm2indi* a = w.member(0);
    zm2indi* b = w.member(1);
    zm2indi* c1 = w.member(2);
    zm2indi* c2 = w.member(3);
    threadrandstate[0] = 4242;
    ASSERT_TRUE(a->initialize(0));
    ASSERT_TRUE(b->initialize(1));
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const uint32_t crossings = w.inst->counters[2];
        a->crossover(b, c1, c2);
        EXPECT_EQ(w.inst->counters[2], crossings + 1);
        for (zm2indi* c : {c1, c2}) {
            expectconsistent(c);
            if (::testing::Test::HasFatalFailure()) return;
            EXPECT_GE(c->groupcount, 1u);
            EXPECT_LE(c->groupcount, 4u);
            expectstatisticsconsistent(c);
            expectweightsmixture(c);
        }
        // The children become the next parents.
        a->copyfromzm2indi(c1);
        b->copyfromzm2indi(c2);
    }
}

TEST(MixtureOperatorRuns, CrossoverWithAParentWithoutClustersMutatesCopies) {
    mixworld w;
    ASSERT_TRUE(w.load(fourblobs(11), 4));
    zm2indi* a = w.member(0);
    zm2indi* b = w.member(1);
    zm2indi* c1 = w.member(2);
    zm2indi* c2 = w.member(3);
    threadrandstate[0] = 77;
    ASSERT_TRUE(a->initialize(0));
    b->reset();
    ASSERT_EQ(b->groupcount, 0u);
    const uint32_t mutations = w.inst->counters[1];
    a->crossover(b, c1, c2);
    // Both children were mutated: the copy of the empty parent restarted.
    EXPECT_EQ(w.inst->counters[1], mutations + 2);
    EXPECT_GE(c2->groupcount, 1u);
    expectconsistent(c1);
    expectconsistent(c2);
}

TEST(MixtureOperatorRuns, JoinAndSplitLeavesTwoClustersAlone) {
    mixworld w;
    ASSERT_TRUE(w.load(fourblobs(13), 2));
    zm2indi* a = w.member(0);
    threadrandstate[0] = 31;
    ASSERT_TRUE(a->initialize(0));
    ASSERT_EQ(a->groupcount, 2u);
    const auto before = partition(a);
    const uint32_t state = threadrandstate[0];
    a->splitgroup();
    EXPECT_EQ(partition(a), before);
    EXPECT_EQ(threadrandstate[0], state);
}

TEST(MixtureOperatorRuns, LocalSearchKeepsOnlyImprovements) {
    mixworld w;
    ASSERT_TRUE(w.load(fourblobs(17), 4));
    zm2indi* a = w.member(0);
    threadrandstate[0] = 91;
    ASSERT_TRUE(a->initialize(0));
    for (int round = 0; round < 5; ++round) {
        a->getfitness();
        const double before = valueof(a);
        const auto grouping = partition(a);
        const bool kept = a->localsearch();
        a->getfitness();
        if (kept) {
            EXPECT_GT(valueof(a), before);
        } else {
            EXPECT_EQ(partition(a), grouping);
            EXPECT_DOUBLE_EQ(valueof(a), before);
        }
        EXPECT_TRUE(w.host.worked("Loc<-" + std::to_string(before)));
    }
}

// The local search lays its move records and keys in the thread work's
// search buffer, where the jobs before it left bits of their own: whatever
// the buffer holds - zeros, bytes no record has, the records of another
// member's search - the search keeps the same moves, to the same grouping,
// criterion (to the bit) and random state, under both criteria, and the
// records and keys of its last pass, in the buffer after it, are the same.
TEST(MixtureOperatorRuns, TheLocalSearchRunsAlikeWhateverItsThreadBufferHeld) {
    for (const bool gaussian : {false, true}) {
        SCOPED_TRACE(gaussian ? "Gaussian" : "classic");
        mixworld w;
        const std::string path = w.dir.write("blobs.csv", datasettext(fourblobs(23)));
        ASSERT_TRUE(gaussian ? w.loadmixture(path, 4) : w.chipworld::load(path, 4)) << w.host.consoletext();
        ASSERT_EQ(gaussianmode.load(), gaussian ? 1 : 0);
        zm2indi* a = w.member(0);
        zm2indi* other = w.member(1);
        struct outcome {
            std::vector<uint32_t> grouping;
            double value;
            uint32_t state;
            bool kept;
            std::vector<uint8_t> records, keys;
        };
        std::vector<outcome> outcomes;
        // What the buffer holds before the search: bytes, or (-1) what
        // another member's search from another start left there.
        for (const int fill : {0x00, 0xFF, 0x80, -1}) {
            SCOPED_TRACE("buffer " + std::to_string(fill));
            if (fill < 0) {
                threadrandstate[0] = 9;
                ASSERT_TRUE(other->initialize(0));
                other->localsearch();
            }
            // A start the search improves under both criteria.
            threadrandstate[0] = 15;
            ASSERT_TRUE(a->initialize(0));
            a->claimthreaddata();
            ASSERT_NE(a->work.searchbytes, nullptr);
            ASSERT_GE(a->work.capacity, a->nbrobj);
            if (fill >= 0) std::memset(a->work.searchbytes, fill, size_t(a->work.capacity) * kv_searchentrybytes);
            const bool kept = a->localsearch();
            a->getfitness();
            const uint8_t* records = a->work.searchbytes;
            const uint8_t* keys = records + sizeof(mixmoverecord) * size_t(a->work.capacity);
            outcomes.push_back({std::vector<uint32_t>(a->groupof.get(), a->groupof.get() + a->nbrobj), valueof(a),
                                threadrandstate[0], kept,
                                std::vector<uint8_t>(records, records + sizeof(mixmoverecord) * a->nbrobj),
                                std::vector<uint8_t>(keys, keys + sizeof(uint32_t) * a->nbrobj)});
        }
        EXPECT_TRUE(outcomes[0].kept);
        for (size_t k = 1; k < outcomes.size(); ++k) {
            EXPECT_EQ(outcomes[k].grouping, outcomes[0].grouping) << "case " << k;
            EXPECT_EQ(outcomes[k].value, outcomes[0].value) << "case " << k;
            EXPECT_EQ(outcomes[k].state, outcomes[0].state) << "case " << k;
            EXPECT_EQ(outcomes[k].kept, outcomes[0].kept) << "case " << k;
            EXPECT_EQ(outcomes[k].records, outcomes[0].records) << "case " << k;
            EXPECT_EQ(outcomes[k].keys, outcomes[0].keys) << "case " << k;
        }
    }
}

// The distance cache keeps the lines of clusters a rejected move put back
// and gives back set-aside ones whose statistics return: every line it
// holds after the local search and the other operators must be what the
// clusters' statistics now give, entry by entry, and the criterion the
// same, to the bit, as when every line is computed afresh.
TEST(MixtureOperatorRuns, CachedLinesStayThoseOfTheCurrentStatistics) {
    for (uint32_t seed : {23u, 29u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        mixworld w;
        ASSERT_TRUE(w.load(fourblobs(seed), 4));
        zm2indi* a = w.member(0);
        threadrandstate[0] = seed * 31u;
        ASSERT_TRUE(a->initialize(0));
        std::mt19937 rng(seed);
        for (int step = 0; step < 24; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            switch (rng() % 4) {
                case 0: a->mutate(); break;
                case 1: a->mildmutate2(); break;
                default: a->localsearch(); break;
            }
            a->markchanged(255);
            a->getfitness();
            const double kept = valueof(a);
            G2Obuff* cache = a->cache;
            ASSERT_NE(cache, nullptr);
            // The cache's index has an entry per group number below its
            // object count (the phantom's number may be that count).
            for (uint32_t g = 0; g <= a->groupcapacity && g < cache->nbrobj; ++g) {
                const float* line = cache->index[g];
                if (!line) continue;
                for (uint32_t i = 0; i < a->nbrobj; ++i) {
                    const float fresh = cache->objdistance(g, i, a);
                    ASSERT_EQ(std::memcmp(&line[i], &fresh, sizeof fresh), 0)
                        << "group " << g << " gene " << i << ": " << line[i] << " vs " << fresh;
                }
            }
            a->dropdistancecache();
            a->markchanged(255);
            a->getfitness();
            const double fresh = valueof(a);
            EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof fresh), 0) << kept << " vs " << fresh;
        }
    }
}

namespace {
int resets = 0;
individual* refilled = nullptr;
}  // namespace

TEST(MixtureOperatorRuns, CopyAsBestRenumbersBestOtherRecords) {
    mixworld w;
    ASSERT_TRUE(w.load(fourblobs(19), 4));
    zm2indi* a = w.member(0);
    threadrandstate[0] = 5;
    ASSERT_TRUE(a->initialize(0));
    a->initialised = 1;
    a->genedetail = 1;
    a->getfitness();
    a->evaluate();
    a->genedetail = 0;
    const uint32_t N = a->nbrobj, G = a->groupcapacity;
    // Sizes differ, so the renumbering by decreasing size is a real map.
    chipviewhooks.resetdisplay = [] { ++resets; };
    resultwindow.refillgenetable = [](individual* indi) { refilled = indi; };
    resets = 0;
    refilled = nullptr;
    resultview.closestrefresh = 0;
    zm2indi* best = w.zmaster();
    best->copyasbest(a);
    ASSERT_EQ(best->groupcount, a->groupcount);
    for (uint32_t p = 1; p < best->groupcount; ++p)
        EXPECT_GE(best->grouporder[p - 1].grp->count, best->grouporder[p].grp->count);
    // old number -> new number through any member.
    std::vector<int32_t> map(G + 1, -1);
    for (uint32_t i = 0; i < N; ++i)
        if (a->groupof[i] < G) map[a->groupof[i]] = int32_t(best->groupof[i]);
    uint32_t named = 0;
    for (uint32_t i = 0; i < N; ++i) {
        const int32_t g = a->bestother[i].group;
        const int32_t want = g < 0 || uint32_t(g) >= G || map[g] < 0 ? g : map[g];
        EXPECT_EQ(best->bestother[i].group, want) << i;
        EXPECT_EQ(best->bestother[i].density, a->bestother[i].density) << i;
        named += g >= 0 && uint32_t(g) < G;
    }
    EXPECT_GT(named, 0u);
    EXPECT_GE(resets, 1);
    EXPECT_EQ(resultview.closestrefresh, 1);
    EXPECT_EQ(refilled, best);

    // An uninitialised source only clears the flag.
    zm2indi* fresh = w.member(3);
    fresh->initialised = 0;
    const auto kept = partition(best);
    best->initialised = 1;
    best->copyasbest(fresh);
    EXPECT_EQ(best->initialised, 0);
    EXPECT_EQ(partition(best), kept);
    resetchipviewhooks();
    resetresultwindowservices();
}

TEST(MixtureOperatorRuns, RepairWithExactlyKClustersDissolvesNothing) {
    mixworld w;
    ASSERT_TRUE(w.load(fourblobs(23), 4));
    zm2indi* a = w.member(0);
    zm2indi* b = w.member(1);
    threadrandstate[0] = 8;
    ASSERT_TRUE(a->initialize(0));
    ASSERT_TRUE(b->initialize(1));
    b->copyfromzm2indi(a);
    const uint32_t K = b->groupcount;
    ASSERT_GE(K, 2u);
    runsettings.nbrclusters = K;
    a->noiseweight = 0.02;
    b->noiseweight = 0.04;
    // A repair of an unchanged copy: nothing damaged, K clusters kept, the
    // noise weight the parents' mean before the fit.
    zm2indi* c = w.member(2);
    c->copyfromzm2indi(b);
    const uint32_t groups = uint32_t(c->repairafterinject(a, b));
    EXPECT_EQ(groups, K);
    EXPECT_EQ(c->groupcount, K);
    expectconsistent(c);
    expectweightsmixture(c);
}

TEST(MixtureMoveRecords, NearlyEqualRatiosAreOrderedByTheirKeys) {
    // key, target, own, word, ratio.
    std::vector<mixmoverecord> r = {
        {1, 2, 0, 10, 0.50},      {7, 2, 0, 11, 0.500004},  // within 1e-5 of 0.5: key 7 first
        {3, 2, 1, 12, 0.2},       {9, -1, 0, 13, 0.0},      // target -1 sorts last
        {4, 0, 1, 14, 0.3},       {5, 0, 1, 15, 0.30002},   // 2e-5 apart: by ratio
        {6, 2, 1, 16, 0.500012},                            // 1.2e-5 above the anchor 0.5: its own anchor
    };
    sortwithtolerance(r, false, 1e-5);
    std::vector<uint32_t> words;
    for (const auto& x : r) words.push_back(x.word);
    EXPECT_EQ(words, (std::vector<uint32_t>{14, 15, 12, 11, 10, 16, 13}));
    EXPECT_EQ(r[3].ratio, 0.5);
    EXPECT_EQ(r[4].ratio, 0.5);
    EXPECT_EQ(r[5].ratio, 0.500012);
    // By own cluster: runs of equal own cluster, the same tolerance.
    sortwithtolerance(r, true, 1e-5);
    words.clear();
    for (const auto& x : r) words.push_back(x.word);
    EXPECT_EQ(words, (std::vector<uint32_t>{13, 11, 10, 12, 14, 15, 16}));
}

// The inline sort gives the order of the reference sort on records with
// distinct keys, in both orders; a ratio that is not a number sends the
// records to the reference sort itself.
TEST(MixtureMoveRecords, SortingMovesKeepsTheReferenceOrder) {
    std::mt19937 rng(31);
    for (int withnan = 0; withnan < 2; ++withnan)
        for (bool byown : {false, true}) {
            SCOPED_TRACE(std::string(byown ? "by own" : "by target") + (withnan ? ", a NaN ratio" : ""));
            std::vector<mixmoverecord> r(500);
            std::vector<uint32_t> keys(r.size());
            for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = i;
            std::shuffle(keys.begin(), keys.end(), rng);
            for (uint32_t i = 0; i < r.size(); ++i)
                // Few clusters and few ratios: long runs and many equal ratios.
                r[i] = {keys[i], int32_t(rng() % 6) - 1, int32_t(rng() % 5), i, double(rng() % 7) * 0.125};
            r[17].ratio = -0.0;
            if (withnan) r[40].ratio = std::nan("");
            std::vector<mixmoverecord> reference = r;
            quicksort(reference.data(), reference.size(), sizeof(mixmoverecord),
                      byown ? comparemoveown : comparemovetarget);
            sortmoves(r.data(), uint32_t(r.size()), byown);
            for (uint32_t i = 0; i < r.size(); ++i) ASSERT_EQ(r[i].word, reference[i].word) << "place " << i;
        }
}

// The candidates of the local search's passes are the rank-0 records the
// ranking of the sorted records gives (pass 1 by target, pass 2 by own
// cluster), in their order: with records whose target is their own cluster
// (first in a run or not), without a target, on large cluster numbers and
// with a ratio that is not a number.
TEST(MixtureMoveRecords, RunLeadersAreTheRankedFrontOfTheSortedRecords) {
    struct shape {
        const char* name;
        uint32_t clusters;
        double step;
        uint32_t selfshare;  // one record in this many targets its own cluster (0: none)
        bool withnan;
    };
    const shape shapes[] = {
        {"merged ratios", 6, 4e-6, 0, false},
        {"ratios apart", 6, 0.125, 0, false},
        {"own targets", 4, 4e-6, 2, false},
        {"own targets, ratios apart", 4, 0.125, 3, false},
        {"large cluster numbers", 100000, 4e-6, 5, false},
        {"a NaN ratio", 6, 4e-6, 4, true},
    };
    std::mt19937 rng(83);
    for (const shape& sh : shapes)
        for (bool byown : {false, true})
            for (uint32_t size : {1u, 7u, 300u}) {
                SCOPED_TRACE(std::string(sh.name) + (byown ? ", by own, " : ", by target, ") + std::to_string(size));
                std::vector<mixmoverecord> r(size);
                std::vector<uint32_t> keys(size);
                for (uint32_t i = 0; i < size; ++i) keys[i] = i;
                std::shuffle(keys.begin(), keys.end(), rng);
                for (uint32_t i = 0; i < size; ++i) {
                    const int32_t own = int32_t(rng() % sh.clusters);
                    int32_t target = int32_t(rng() % (sh.clusters + 1)) - 1;
                    if (sh.selfshare && rng() % sh.selfshare == 0) target = own;
                    r[i] = {keys[i], target, own, i, double(rng() % 12) * sh.step};
                }
                if (sh.withnan && size > 3) r[3].ratio = std::nan("");
                std::vector<mixmoverecord> reference = r;
                sortwithtolerance(reference, byown, 1e-5);
                // The ranking of the two passes, as they were written over
                // the sorted records.
                std::vector<uint32_t> expected;
                int64_t run = -1, rank = -1;
                for (mixmoverecord& x : reference) {
                    x.key = x.word;
                    const int64_t cluster = byown ? x.own : x.target;
                    bool start = false;
                    if (byown) {
                        if (x.own == x.target) continue;
                        if (cluster == run) ++rank; else start = true;
                    } else {
                        if (cluster == run) ++rank;
                        else if (x.target == x.own) continue;
                        else start = true;
                    }
                    if (start) {
                        run = cluster;
                        rank = 0;
                        if (x.target != -1) expected.push_back(x.key);
                    }
                }
                std::vector<mixmoverecord> leaders;
                runleaders(r, byown, 1e-5, leaders);
                std::vector<uint32_t> got;
                for (const mixmoverecord& x : leaders) {
                    got.push_back(x.key);
                    EXPECT_EQ(x.word, 0u);
                }
                EXPECT_EQ(got, expected);
            }
}

// The tolerant sort gives what sorting, taking the anchors' ratios and
// sorting everything again with the reference sort gives: on few and on
// very large cluster numbers, ratios close enough to be merged and not, with
// and without a ratio that is not a number.
TEST(MixtureMoveRecords, TolerantSortKeepsTheReferenceOrder) {
    struct shape {
        const char* name;
        uint32_t clusters;   // cluster numbers drawn below this (then -1 added)
        double step;         // ratios are multiples of this
        bool withnan;
    };
    const shape shapes[] = {
        {"few clusters, merged ratios", 6, 4e-6, false},
        {"few clusters, apart", 6, 0.125, false},
        {"large cluster numbers", 100000, 4e-6, false},
        {"a NaN ratio", 6, 4e-6, true},
    };
    std::mt19937 rng(57);
    for (const shape& sh : shapes)
        for (bool byown : {false, true}) {
            SCOPED_TRACE(std::string(sh.name) + (byown ? ", by own" : ", by target"));
            std::vector<mixmoverecord> r(400);
            std::vector<uint32_t> keys(r.size());
            for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = i;
            std::shuffle(keys.begin(), keys.end(), rng);
            for (uint32_t i = 0; i < r.size(); ++i)
                r[i] = {keys[i], int32_t(rng() % (sh.clusters + 1)) - 1, int32_t(rng() % sh.clusters), i,
                        double(rng() % 12) * sh.step};
            if (sh.withnan) r[33].ratio = std::nan("");
            std::vector<mixmoverecord> reference = r;
            const auto compare = byown ? comparemoveown : comparemovetarget;
            quicksort(reference.data(), reference.size(), sizeof(mixmoverecord), compare);
            const mixmoverecord* anchor = nullptr;
            bool replaced = false;
            for (mixmoverecord& x : reference) {
                const bool samerun = anchor && (byown ? x.own == anchor->own : x.target == anchor->target);
                if (samerun && x.ratio <= anchor->ratio + 1e-5) {
                    replaced |= x.ratio != anchor->ratio;
                    x.ratio = anchor->ratio;
                } else {
                    anchor = &x;
                }
            }
            if (replaced) quicksort(reference.data(), reference.size(), sizeof(mixmoverecord), compare);
            sortwithtolerance(r, byown, 1e-5);
            for (uint32_t i = 0; i < r.size(); ++i) {
                ASSERT_EQ(r[i].word, reference[i].word) << "place " << i;
                if (!std::isnan(reference[i].ratio)) {
                    ASSERT_EQ(r[i].ratio, reference[i].ratio) << "place " << i;
                }
            }
        }
}
