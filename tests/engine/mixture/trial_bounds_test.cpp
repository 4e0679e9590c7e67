// Move trials decided by bounds: whatever the centres did since the
// reference, a gene the bounds decide has the nearest group whole lines give,
// and an undecided gene compared exactly gets that group and entry bit for
// bit, ties to the first group in order included.  A local search and a mild
// mutation end at the same grouping and criterion with the bounds as with
// whole lines.
#include "engine/clustering/trial_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/clustering/chipindi.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/stats/profile_distance.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/mixture_world.h"
#include "tests/support/cluster_testkit.h"

namespace {

using zm_cluster_test::dataset;
using zm_cluster_test::datasettings;
using zm_cluster_test::randomprofiles;

// A centre as the engine makes it: the members' mean over their present
// values in single precision, scaled to unit length for correlations.
std::vector<float> centreof(const std::vector<float*>& table, const std::vector<uint32_t>& members, uint32_t m,
                            bool unitnorm) {
    std::vector<float> sum(m, 0.0f);
    std::vector<uint32_t> count(m, 0);
    for (uint32_t o : members)
        for (uint32_t j = 0; j < m; ++j)
            if (ispresent(table[o][j])) {
                sum[j] += table[o][j];
                ++count[j];
            }
    float ss = 0.0f;
    for (uint32_t j = 0; j < m; ++j) {
        sum[j] = count[j] ? sum[j] / float(count[j]) : 0.0f;
        ss += sum[j] * sum[j];
    }
    if (unitnorm && ss >= 1e-6f) {
        const float norm = float(std::sqrt(double(ss)));
        for (float& v : sum) v /= norm;
    }
    return sum;
}

struct boundcase {
    const char* what;
    bool unitnorm;
    uint8_t arccos;
    double missing;
    uint32_t m;
    uint32_t k = 8;  // groups; over sixteen the wide scans take two blocks
    uint32_t allrows = 0;  // genes that keep their entries at least; 0: the engine's count
};

class TrialBounds : public ::testing::TestWithParam<boundcase> {};

TEST_P(TrialBounds, DecidedAndExactGenesAgreeWithWholeLines) {
    const boundcase c = GetParam();
    datasettings keep;
    arccosmode = c.arccos;
    // Few genes keeping their entries: most undecided genes are compared
    // without them.
    struct keeprows {
        uint32_t saved = trialbounds::allrows;
        ~keeprows() { trialbounds::allrows = saved; }
    } keptrows;
    if (c.allrows) trialbounds::allrows = c.allrows;
    const uint32_t n = 700, m = c.m, k = c.k;
    std::mt19937 rng(7);
    // Genes around k - 1 true centres, some of them copies of one another,
    // so that equal entries occur.
    auto profiles = randomprofiles(n, m, c.missing, c.unitnorm, 11);
    for (uint32_t o = 0; o < n; ++o)
        for (uint32_t j = 0; j < m; ++j)
            if (ispresent(profiles[o][j])) profiles[o][j] += float((o % (k - 1)) == j % (k - 1) ? 2.5 : 0.0);
    if (c.unitnorm)
        for (auto& row : profiles) {
            double ss = 0.0;
            for (float v : row)
                if (ispresent(v)) ss += double(v) * v;
            for (float& v : row)
                if (ispresent(v)) v = float(v / std::sqrt(ss));
        }
    for (uint32_t o = 600; o < n; ++o) profiles[o] = profiles[o - 600];
    dataset data(profiles, c.unitnorm);
    completedata = c.missing == 0.0 ? 1 : 0;
    const trialbounds::metric kind = !c.unitnorm ? trialbounds::metric::euclidean
                                     : arccosactive() ? trialbounds::metric::arccos
                                                      : trialbounds::metric::linear;

    // k groups; two of them with the same members (equal centres, equal
    // lines: ties everywhere between them).
    std::vector<std::vector<uint32_t>> members(k);
    for (uint32_t o = 0; o < n; ++o) members[o % (k - 1)].push_back(o);
    members[k - 1] = members[0];
    std::vector<uint32_t> numbers(k);
    for (uint32_t p = 0; p < k; ++p) numbers[p] = 3 * p + 1;
    const uint32_t capacity = 3 * k + 2;
    std::vector<std::vector<float>> centres(k);
    for (uint32_t p = 0; p < k; ++p) centres[p] = centreof(data.table, members[p], m, c.unitnorm);

    auto linesof = [&](std::vector<std::vector<float>>& lines) {
        lines.assign(k, std::vector<float>(n));
        std::vector<float*> out(k);
        std::vector<const float*> cs(k);
        for (uint32_t p = 0; p < k; ++p) {
            out[p] = lines[p].data();
            cs[p] = centres[p].data();
        }
        profiledistancelines(out.data(), cs.data(), k, data.table.data(), n);
    };
    auto pointers = [](const std::vector<std::vector<float>>& v) {
        std::vector<const float*> p;
        for (const auto& x : v) p.push_back(x.data());
        return p;
    };

    // A twin reference taken without the wide kernels throughout: its
    // decisions must be the same bits.
    trialbounds bounds, plainbounds;
    std::vector<std::vector<float>> lines;
    linesof(lines);
    bounds.take(kind, pointers(lines).data(), numbers.data(), pointers(centres).data(), k, n, m, capacity,
                data.table.data(), 1);
    profilewidekernels(false);
    plainbounds.take(kind, pointers(lines).data(), numbers.data(), pointers(centres).data(), k, n, m, capacity,
                     data.table.data(), 1);
    profilewidekernels(true);
    ASSERT_TRUE(bounds.holds());
    EXPECT_TRUE(bounds.matches(kind, numbers.data(), pointers(centres).data(), k, n, m));

    uint32_t decidedsmall = 0, smallsteps = 0;
    // A centre went far from its reference place since the reference.
    bool far = false;
    for (uint32_t step = 0; step < 40; ++step) {
        // Mostly single-gene moves (small shifts of two centres), now and
        // then a centre jumping to a gene, or two groups swapping places; a
        // new reference after some steps, as after a kept move.
        const uint32_t what = step % 10;
        bool small = false;
        if (what == 7) {
            const uint32_t p = rng() % k;
            centres[p] = profiles[rng() % 600];
            double ss = 0.0;
            for (float& v : centres[p]) {
                if (!ispresent(v)) v = 0.0f;
                ss += double(v) * v;
            }
            if (c.unitnorm)
                for (float& v : centres[p]) v = float(v / std::sqrt(ss));
        } else if (what == 8) {
            const uint32_t a = rng() % k, b = (a + 1 + rng() % (k - 1)) % k;
            std::swap(numbers[a], numbers[b]);
            std::swap(centres[a], centres[b]);
            std::swap(members[a], members[b]);
        } else {
            const uint32_t a = rng() % (k - 1), b = (a + 1 + rng() % (k - 2)) % (k - 1);
            if (members[a].size() > 2) {
                members[b].push_back(members[a].back());
                members[a].pop_back();
                // A centre that had jumped comes back from afar.
                double moved = 0.0;
                for (uint32_t p : {a, b}) {
                    const std::vector<float> before = centres[p];
                    centres[p] = centreof(data.table, members[p], m, c.unitnorm);
                    for (uint32_t j = 0; j < m; ++j) moved = std::max(moved, std::fabs(double(centres[p][j]) - before[j]));
                }
                small = moved < 0.1;
            }
        }
        far = far || what == 7 || (what != 8 && !small);
        std::vector<std::vector<float>> now;
        linesof(now);
        std::vector<int32_t> nearest(n, -2);
        if (!bounds.assign(numbers.data(), pointers(centres).data(), k, nearest.data())) {
            // Only a centre that jumped (for correlations, beyond the
            // squares the reference allows) may make it unusable here.
            EXPECT_TRUE(far) << c.what << " step " << step;
            EXPECT_TRUE(c.unitnorm) << c.what << " step " << step;
        } else {
            // The decisions taken sixteen genes at a time (AVX-512) are
            // those taken one at a time.
            const uint32_t undecided = bounds.undecided();
            profilewidekernels(false);
            std::vector<int32_t> plain(n, -2);
            const bool plainassigned = bounds.assign(numbers.data(), pointers(centres).data(), k, plain.data());
            std::vector<int32_t> twin(n, -2);
            const bool twinassigned = plainbounds.assign(numbers.data(), pointers(centres).data(), k, twin.data());
            profilewidekernels(true);
            ASSERT_TRUE(plainassigned) << c.what << " step " << step;
            ASSERT_EQ(plain, nearest) << c.what << " step " << step;
            ASSERT_EQ(bounds.undecided(), undecided) << c.what << " step " << step;
            ASSERT_TRUE(twinassigned) << c.what << " step " << step;
            ASSERT_EQ(twin, nearest) << c.what << " step " << step;
            ASSERT_EQ(plainbounds.undecided(), undecided) << c.what << " step " << step;
            uint32_t decided = 0;
            for (uint32_t o = 0; o < n; ++o) {
                float want = std::numeric_limits<float>::infinity();
                int32_t at = -1;
                for (uint32_t p = 0; p < k; ++p)
                    if (now[p][o] < want) {
                        want = now[p][o];
                        at = int32_t(p);
                    }
                if (nearest[o] >= 0) {
                    ++decided;
                    ASSERT_GE(at, 0);
                    ASSERT_EQ(nearest[o], int32_t(numbers[at])) << c.what << " step " << step << " gene " << o;
                } else {
                    float best = -1.0f;
                    const int32_t got = bounds.nearestof(o, data.table[o], &best);
                    ASSERT_EQ(got, at) << c.what << " step " << step << " gene " << o;
                    ASSERT_EQ(std::memcmp(&best, &want, sizeof best), 0) << c.what << " step " << step << " gene " << o;
                }
            }
            EXPECT_EQ(n - decided, bounds.undecided());
            if (small && !far) {
                decidedsmall += decided;
                ++smallsteps;
            }
        }
        if (step % 4 == 3 || what >= 7) {
            bounds.take(kind, pointers(now).data(), numbers.data(), pointers(centres).data(), k, n, m, capacity,
                        data.table.data(), 1);
            profilewidekernels(false);
            plainbounds.take(kind, pointers(now).data(), numbers.data(), pointers(centres).data(), k, n, m, capacity,
                             data.table.data(), 1);
            profilewidekernels(true);
            ASSERT_TRUE(bounds.holds()) << c.what << " step " << step;
            far = false;
        }
    }
    // The bounds do their work: after a single-gene move most genes are
    // decided without a distance.
    ASSERT_GT(smallsteps, 0u);
    EXPECT_GT(decidedsmall, smallsteps * n / 2) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Measures, TrialBounds,
                         ::testing::Values(boundcase{"Euclidean, complete", false, 0, 0.0, 12},
                                           boundcase{"Euclidean, 4 % missing", false, 0, 0.04, 20},
                                           boundcase{"arc cosine, complete", true, 1, 0.0, 12},
                                           boundcase{"arc cosine, 4 % missing", true, 1, 0.04, 20},
                                           boundcase{"linear correlation, 4 % missing", true, 0, 0.04, 20},
                                           boundcase{"Euclidean, 4 % missing, 21 groups", false, 0, 0.04, 20, 21},
                                           boundcase{"Euclidean, 4 % missing, rows of 64 genes", false, 0, 0.04, 20, 8, 64},
                                           boundcase{"arc cosine, 4 % missing, rows of 64 genes", true, 1, 0.04, 20, 8, 64},
                                           boundcase{"linear correlation, complete, 21 groups, rows of 64 genes", true, 0,
                                                     0.0, 12, 21, 64}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TrialBoundsReference, CentresWithMissingValuesOrUnknownGroupsAreDeclined) {
    datasettings keep;
    auto profiles = randomprofiles(50, 6, 0.0, false, 3);
    dataset data(profiles, false);
    const uint32_t n = 50, m = 6, k = 2;
    std::vector<float> a(m, 0.0f), b(m, 1.0f);
    std::vector<const float*> centres = {a.data(), b.data()};
    std::vector<std::vector<float>> lines(k, std::vector<float>(n));
    std::vector<float*> out = {lines[0].data(), lines[1].data()};
    profiledistancelines(out.data(), centres.data(), k, data.table.data(), n);
    std::vector<const float*> in = {lines[0].data(), lines[1].data()};
    uint32_t numbers[2] = {0, 1};
    trialbounds bounds;
    std::vector<int32_t> nearest(n);

    // A centre lacking an experiment: no reference.
    b[2] = kv_missing;
    bounds.take(trialbounds::metric::euclidean, in.data(), numbers, centres.data(), k, n, m, 4, data.table.data(), 1);
    EXPECT_FALSE(bounds.holds());
    b[2] = 1.0f;
    bounds.take(trialbounds::metric::euclidean, in.data(), numbers, centres.data(), k, n, m, 4, data.table.data(), 1);
    ASSERT_TRUE(bounds.holds());
    // A group the reference does not know, or a current centre lacking an
    // experiment: the lines must decide.
    uint32_t other[2] = {0, 3};
    EXPECT_FALSE(bounds.assign(other, centres.data(), k, nearest.data()));
    a[1] = kv_missing;
    EXPECT_FALSE(bounds.assign(numbers, centres.data(), k, nearest.data()));
    a[1] = 0.0f;
    EXPECT_TRUE(bounds.assign(numbers, centres.data(), k, nearest.data()));
    // Correlations: centres must be unit vectors.
    bounds.take(trialbounds::metric::arccos, in.data(), numbers, centres.data(), k, n, m, 4, data.table.data(), 1);
    EXPECT_FALSE(bounds.holds());
}

// A near tie that only the rounding margins keep right.  Gene x = (1000, 0)
// lies nearest the fixed centre f = (0, 900); centre g = (0, b) starts at
// the first b whose computed distance is one float above f's and then moves
// down to the float below that b, where the computed distances tie.  The
// move (one float of b, about 6e-5) is smaller than the gap of the entries
// (one float of the distance, about 1.2e-4), yet the computed entries tie:
// a gene decided by the plain triangle inequality, or a changed group pruned
// by it, would keep f; whole lines give the tie to the group first in order.
TEST(TrialBoundsReference, ANearTieIsLeftToTheExactComparison) {
    datasettings keep;
    completedata = 1;
    dataset data({{1000.0f, 0.0f}}, false);
    const uint32_t m = 2;
    auto distance = [&](float b) {
        const float c[2] = {0.0f, b};
        const float* centre = c;
        float d = 0.0f;
        float* out = &d;
        profiledistancelines(&out, &centre, 1, data.table.data(), 1);
        return d;
    };
    const float a = 900.0f;
    const float tied = distance(a);
    // The last b that ties with f, and the float after it.
    float b = a;
    while (distance(std::nextafter(b, 2000.0f)) == tied) b = std::nextafter(b, 2000.0f);
    const float above = std::nextafter(b, 2000.0f);
    ASSERT_EQ(distance(above), std::nextafter(tied, 2000.0f));
    ASSERT_EQ(distance(b), tied);
    const double move = double(above) - double(b);
    ASSERT_LT(move, double(std::nextafter(tied, 2000.0f)) - double(tied));

    for (const bool gfirst : {true, false}) {
        SCOPED_TRACE(gfirst ? "g first in group order" : "f first in group order");
        std::vector<float> f = {0.0f, a}, g = {0.0f, above};
        // Group numbers: g is 1, f is 4.
        std::vector<uint32_t> numbers = gfirst ? std::vector<uint32_t>{1, 4} : std::vector<uint32_t>{4, 1};
        auto centres = [&] {
            return gfirst ? std::vector<const float*>{g.data(), f.data()} : std::vector<const float*>{f.data(), g.data()};
        };
        std::vector<std::vector<float>> lines(2, std::vector<float>(1));
        std::vector<float*> out = {lines[0].data(), lines[1].data()};
        std::vector<const float*> cs = centres();
        profiledistancelines(out.data(), cs.data(), 2, data.table.data(), 1);
        std::vector<const float*> in = {lines[0].data(), lines[1].data()};
        trialbounds bounds;
        bounds.take(trialbounds::metric::euclidean, in.data(), numbers.data(), cs.data(), 2, 1, m, 6,
                     data.table.data(), 1);
        ASSERT_TRUE(bounds.holds());
        g[1] = b;
        cs = centres();
        int32_t nearest = -2;
        ASSERT_TRUE(bounds.assign(numbers.data(), cs.data(), 2, &nearest));
        // The tie goes to the group at position 0.
        if (nearest >= 0) {
            EXPECT_EQ(uint32_t(nearest), numbers[0]);
        } else {
            float best = -1.0f;
            EXPECT_EQ(bounds.nearestof(0, data.table[0], &best), 0);
            EXPECT_EQ(best, tied);
        }
    }
}

// A reference taken again in the same frame (same groups in the same order)
// where a gene's two smallest entries keep their bits but trade groups: the
// gene's nearest group is the new one.  Here the two centres trade places,
// so every entry of the gene moves to the other group.
TEST(TrialBoundsReference, ARetakenReferenceFollowsANearestGroupThatChangedWithTheSameDistances) {
    datasettings keep;
    completedata = 1;
    dataset data({{1000.0f, 0.0f}}, false);
    const uint32_t m = 2;
    std::vector<float> near = {900.0f, 0.0f}, far = {0.0f, 700.0f};
    const std::vector<uint32_t> numbers = {1, 4};
    trialbounds bounds;
    std::vector<std::vector<float>> lines(2, std::vector<float>(1));
    auto take = [&](const std::vector<const float*>& cs) {
        std::vector<float*> out = {lines[0].data(), lines[1].data()};
        profiledistancelines(out.data(), cs.data(), 2, data.table.data(), 1);
        std::vector<const float*> in = {lines[0].data(), lines[1].data()};
        bounds.take(trialbounds::metric::euclidean, in.data(), numbers.data(), cs.data(), 2, 1, m, 6,
                    data.table.data(), 1);
    };
    take({near.data(), far.data()});
    ASSERT_TRUE(bounds.holds());
    const std::vector<float> before = {lines[0][0], lines[1][0]};
    // The centres trade groups: group 4 is now the nearer, by the same bits.
    const std::vector<const float*> traded = {far.data(), near.data()};
    take(traded);
    ASSERT_TRUE(bounds.holds());
    ASSERT_EQ(std::memcmp(&lines[0][0], &before[1], sizeof(float)), 0);
    ASSERT_EQ(std::memcmp(&lines[1][0], &before[0], sizeof(float)), 0);
    int32_t nearest = -2;
    ASSERT_TRUE(bounds.assign(numbers.data(), traded.data(), 2, &nearest));
    if (nearest >= 0) {
        EXPECT_EQ(nearest, 4);
    } else {
        float best = -1.0f;
        EXPECT_EQ(bounds.nearestof(0, data.table[0], &best), 1);
        EXPECT_EQ(best, before[0]);
    }
}

// ---- whole operators -----------------------------------------------------------------------

// Genes around 6 true profiles with noise and missing values.
std::vector<std::vector<float>> blobs(uint32_t n, uint32_t m, double missing, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 0.6f);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<float>> centre(6, std::vector<float>(m));
    for (auto& c : centre)
        for (float& v : c) v = 3.0f * noise(rng);
    std::vector<std::vector<float>> p(n, std::vector<float>(m));
    for (uint32_t o = 0; o < n; ++o)
        for (uint32_t j = 0; j < m; ++j)
            p[o][j] = u(rng) < missing && j > 0 ? kv_missing : centre[o % 6][j] + noise(rng);
    return p;
}

struct operatorrun {
    std::vector<int32_t> grouping;
    double value = 0.0;
};

std::vector<int32_t> groupingof(const chipindi* c) { return std::vector<int32_t>(c->groupof.get(), c->groupof.get() + c->nbrobj); }

// Loads the data and refines a start by k-means; then, from that same start
// and the same random state, once with whole lines and once with the bounds:
// a local search, a mild mutation and a forced local search, the groupings
// and criteria after each.
void runoperators(bool mixture, bool euclid, uint8_t arccos, double missing, std::vector<operatorrun> out[2]) {
    zm_chip_test::chipworld w(2, 0, mixture);
    arccosmode = arccos;
    if (!w.loadprofiles(blobs(900, 12, missing, 5), 8, euclid)) return;
    chipindi* c = w.member(0);
    chipindi* start = w.member(1);
    c->initialize(0);
    c->claimthreaddata();
    c->kmeans(0, true, false, false, false, false, false, 0);
    start->copyfromchipindi(c);
    const uint32_t savedrand = randstate;
    std::vector<uint32_t> savedthreads(threadrandstate, threadrandstate + kv_maxslaves + 1);
    for (int bounded = 0; bounded < 2; ++bounded) {
        chipindi::boundedtrials = uint8_t(bounded);
        c->copyfromchipindi(start);
        c->dropdistancecache();
        randstate = savedrand;
        std::copy(savedthreads.begin(), savedthreads.end(), threadrandstate);
        auto record = [&]() {
            c->markchanged(255);
            c->getfitness();
            out[bounded].push_back({groupingof(c), c->criterionvalue()});
        };
        record();
        c->localsearch();
        record();
        c->mildmutate2();
        record();
        c->localsearchfull();
        record();
    }
    chipindi::boundedtrials = 1;
}

TEST(MoveTrials, LocalSearchAndMildMutationEndAsWithWholeLines) {
    struct runcase {
        const char* what;
        bool mixture, euclid;
        uint8_t arccos;
        double missing;
    } cases[] = {
        {"classic, Euclidean, missing values", false, true, 0, 0.03},
        {"mixture layer, Euclidean, complete", true, true, 0, 0.0},
        {"mixture layer, arc cosine, missing values", true, false, 1, 0.03},
        {"classic, linear correlation, missing values", false, false, 0, 0.03},
    };
    // With the wide kernels and without them: each has its own path
    // through the bounded rounds.
    for (const bool wide : {true, false}) {
        if (profilewidekernels(wide) != wide) continue;
        for (const runcase& r : cases) {
            const std::string what = std::string(r.what) + (wide ? ", wide kernels" : ", narrow kernels");
            std::vector<operatorrun> runs[2];
            runoperators(r.mixture, r.euclid, r.arccos, r.missing, runs);
            const auto& lines = runs[0];
            const auto& bounded = runs[1];
            ASSERT_EQ(lines.size(), 4u) << what;
            ASSERT_EQ(bounded.size(), lines.size()) << what;
            for (size_t s = 0; s < lines.size(); ++s) {
                EXPECT_EQ(bounded[s].grouping, lines[s].grouping) << what << " after step " << s;
                EXPECT_EQ(std::memcmp(&bounded[s].value, &lines[s].value, sizeof(double)), 0)
                    << what << " after step " << s << ": " << bounded[s].value << " vs " << lines[s].value;
            }
            // The searches did something to compare.
            EXPECT_NE(lines[1].grouping, lines[0].grouping) << what;
        }
    }
    profilewidekernels(true);
}

}  // namespace
