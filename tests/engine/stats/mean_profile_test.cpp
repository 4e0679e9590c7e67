#include "engine/stats/mean_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/cluster_testkit.h"
#include "tests/support/kernel_choice.h"

using namespace zm_cluster_test;

namespace {

constexpr float M = kv_missing;

}  // namespace

TEST(MeanProfile, AllocatesInOrderAndReleases) {
    meantype r;
    EXPECT_EQ(r.allocate(3, false), -1);
    EXPECT_EQ(r.asinmean, nullptr);
    EXPECT_NE(r.mean, nullptr);
    EXPECT_NE(r.counts, nullptr);
    EXPECT_NE(r.maxdata, nullptr);
    EXPECT_EQ(r.length, 3u);
    EXPECT_EQ(r.allocate(2, true), -1);
    EXPECT_NE(r.asinmean, nullptr);
    r.release();
    EXPECT_EQ(r.mean, nullptr);
    EXPECT_EQ(r.length, 0u);
    r.release();
}

// Three members, experiment 2 missing in all: mean 1e30 and count 0 there;
// the others average over the members that have them.
TEST(MeanProfile, EuclideanMeanSkipsMissingValues) {
    datasettings keep;
    dataset d({{1, 2, M, 4}, {3, M, M, 8}, {5, 6, M, M}, {100, 100, 100, 100}}, false);
    completedata = 0;
    sagemode = 0;
    meantype r;
    ASSERT_EQ(r.allocate(4, false), -1);
    const uint32_t members[] = {0, 1, 2};
    r.reserved = 9;
    r.compute(members, 3, false, d.table.data());
    EXPECT_FLOAT_EQ(r.mean[0], 3.0f);
    EXPECT_FLOAT_EQ(r.mean[1], 4.0f);
    EXPECT_EQ(r.mean[2], kv_missing);
    EXPECT_FLOAT_EQ(r.mean[3], 6.0f);
    EXPECT_EQ(std::vector<uint32_t>(r.counts, r.counts + 4), (std::vector<uint32_t>{3, 2, 0, 2}));
    EXPECT_EQ(std::vector<float>(r.sums, r.sums + 4), (std::vector<float>{9, 8, 0, 12}));
    EXPECT_EQ(r.reserved, 0u);
}

// Unit-norm data: the mean (3, 4, missing) is scaled to length one over its
// present experiments, and its squares kept (0 where missing).
TEST(MeanProfile, UnitNormMeanIsNormalisedOverPresentExperiments) {
    datasettings keep;
    dataset d({{2, 4, M}, {4, 4, M}}, true);
    completedata = 0;
    sagemode = 0;
    meantype r;
    ASSERT_EQ(r.allocate(3, true), -1);
    const uint32_t members[] = {0, 1};
    r.compute(members, 2, false, d.table.data());
    EXPECT_FLOAT_EQ(r.mean[0], 0.6f);
    EXPECT_FLOAT_EQ(r.mean[1], 0.8f);
    EXPECT_EQ(r.mean[2], kv_missing);
    EXPECT_FLOAT_EQ(r.squares[0], 0.36f);
    EXPECT_FLOAT_EQ(r.squares[1], 0.64f);
    EXPECT_EQ(r.squares[2], 0.0f);
    EXPECT_FLOAT_EQ(r.asinmean[0], float(std::asin(0.6)));
    EXPECT_EQ(r.asinmean[2], kv_missing);
    // The sums stay those of the raw members.
    EXPECT_FLOAT_EQ(r.sums[0], 6.0f);

    // skiparcsine leaves the arcsine mean as it was.
    r.asinmean[0] = 42.0f;
    const uint32_t one[] = {0};
    r.compute(one, 1, true, d.table.data());
    EXPECT_EQ(r.asinmean[0], 42.0f);
}

// Members that cancel out: the sum of squares of the mean is below 1e-6, so
// it is left as it is rather than blown up.
TEST(MeanProfile, CancellingMembersStayUnnormalised) {
    datasettings keep;
    dataset d({{0.6f, 0.8f}, {-0.6f, -0.8002f}}, true);
    completedata = 1;
    sagemode = 0;
    meantype r;
    ASSERT_EQ(r.allocate(2, false), -1);
    const uint32_t members[] = {0, 1};
    r.compute(members, 2, false, d.table.data());
    EXPECT_FLOAT_EQ(r.mean[0], 0.0f);
    EXPECT_NEAR(r.mean[1], -0.0001f, 1e-7);
    EXPECT_EQ(r.counts[0], 2u);
}

TEST(MeanProfile, CompleteDataLoopGivesTheSameMean) {
    datasettings keep;
    const auto p = randomprofiles(30, 7, 0.0, true, 11);
    dataset d(p, true);
    sagemode = 0;
    std::vector<uint32_t> members;
    for (uint32_t i = 0; i < 30; i += 3) members.push_back(i);
    meantype a, b;
    ASSERT_EQ(a.allocate(7, false), -1);
    ASSERT_EQ(b.allocate(7, false), -1);
    completedata = 1;
    a.compute(members.data(), uint32_t(members.size()), false, d.table.data());
    completedata = 0;
    b.compute(members.data(), uint32_t(members.size()), false, d.table.data());
    const auto ref = referencemean(d.table, members, 7, true);
    for (uint32_t j = 0; j < 7; ++j) {
        EXPECT_EQ(a.mean[j], b.mean[j]);
        EXPECT_EQ(a.counts[j], b.counts[j]);
        EXPECT_NEAR(a.mean[j], ref[j], 1e-6);
    }
}

// Count data: proportions of the members' raw counts; a total of 0 leaves
// the mean at 0 instead of dividing by it.
TEST(MeanProfile, CountDataMeanIsAProportionOfRawCounts) {
    datasettings keep;
    dataset d({{1, 3, M}, {2, 2, 2}, {0, 0, M}}, false);
    completedata = 0;
    sagemode = 1;
    // The profiles of the table are not used in count-data mode.
    for (float* row : d.table) row[0] = 1000.0f;
    meantype r;
    ASSERT_EQ(r.allocate(3, false), -1);
    const uint32_t members[] = {0, 1};
    r.compute(members, 2, false, d.table.data());
    EXPECT_FLOAT_EQ(r.mean[0], 0.3f);
    EXPECT_FLOAT_EQ(r.mean[1], 0.5f);
    EXPECT_FLOAT_EQ(r.mean[2], 0.2f);
    EXPECT_EQ(std::vector<uint32_t>(r.counts, r.counts + 3), (std::vector<uint32_t>{2, 2, 1}));

    const uint32_t zero[] = {2};
    r.compute(zero, 1, false, d.table.data());
    for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(r.mean[j], 0.0f) << j;
}

// One arcsine for the genes' values and the means: a value a rounding step
// or more beyond [-1, 1] takes the bound, never a NaN; a missing value stays
// missing.
TEST(MeanProfile, ArcsineTakesTheBoundOutsideAndKeepsMissingValues) {
    const float halfpi = float(std::acos(-1.0) / 2);
    const struct {
        float v, want;
    } cases[] = {
        {0.0f, 0.0f},         {0.5f, float(std::asin(0.5))}, {1.0f, halfpi},
        {1.0000001f, halfpi}, {1.5f, halfpi},                {-1.00002f, -halfpi},
        {-3.0f, -halfpi},     {kv_missing, kv_missing},
    };
    for (const auto& c : cases) EXPECT_EQ(arcsine(c.v), c.want) << c.v;
}

// The sums run over the members in their order whatever the profile length
// (blocks of sixteen, the last groups of four, single experiments; with the
// wide kernels vectors of sixteen, the last one partly used, 128 at a
// time): every length from 1 to 37 and longer ones about those steps, with
// and without missing values, give bit for bit the sums and counts of one
// member after another, a missing value leaving the sum as it was.
class MeanProfileKernels : public zm_kernel_test::KernelChoice {};

TEST_P(MeanProfileKernels, MemberSumsAreSequentialAtEveryLength) {
    datasettings keep;
    sagemode = 0;
    std::vector<uint32_t> lengths;
    for (uint32_t m = 1; m <= 37; ++m) lengths.push_back(m);
    for (uint32_t m : {100u, 127u, 128u, 129u, 200u, 511u}) lengths.push_back(m);
    for (const bool complete : {false, true}) {
        for (uint32_t m : lengths) {
            auto p = randomprofiles(23, m, complete ? 0.0 : 0.2, false, 100 + m);
            // A -0 first value: sequential sums from +0 turn it into +0.
            p[5][0] = -0.0f;
            dataset d(p, false);
            completedata = complete ? 1 : 0;
            const std::vector<uint32_t> members = {5, 17, 2, 9, 22, 0, 11, 3, 14};
            meantype r;
            ASSERT_EQ(r.allocate(m, false), -1);
            r.summembers(members.data(), uint32_t(members.size()), d.table.data());
            for (uint32_t j = 0; j < m; ++j) {
                float s = 0.0f;
                uint32_t c = 0;
                for (uint32_t o : members) {
                    const float x = d.table[o][j];
                    if (!complete && ismissing(x)) continue;
                    s += x;
                    ++c;
                }
                EXPECT_EQ(std::memcmp(&r.mean[j], &s, sizeof s), 0) << "m " << m << " j " << j;
                // Complete data: the counts are set by the caller (every member).
                if (!complete) {
                    EXPECT_EQ(r.counts[j], c) << "m " << m << " j " << j;
                }
            }
        }
    }
}

// A mean summed again in pieces of experiments (on any threads, in any
// order) and finished once is the record `update` makes: the same bits in
// every vector, the same counts, and it grows as `update`'s does when
// members are appended to the same run afterwards.
TEST_P(MeanProfileKernels, PiecewiseSumsEqualTheWholeUpdate) {
    datasettings keep;
    sagemode = 0;
    for (const bool unit : {false, true}) {
        for (const bool complete : {false, true}) {
            for (uint32_t m : {5u, 16u, 37u, 100u}) {
                auto p = randomprofiles(40, m, complete ? 0.0 : 0.1, unit, 7 + m);
                dataset d(p, unit);
                completedata = complete ? 1 : 0;
                std::vector<uint32_t> members = {5, 17, 2, 9, 22, 0, 11, 3, 14, 30, 38, 1};
                meantype whole, pieced;
                ASSERT_EQ(whole.allocate(m, true), -1);
                ASSERT_EQ(pieced.allocate(m, true), -1);
                const uint32_t n = uint32_t(members.size());
                whole.update(members.data(), n, false, d.table.data(), 7);
                ASSERT_TRUE(pieced.sumsagain(n, d.table.data(), 7));
                // Pieces out of order, one of them empty.
                const uint32_t cut1 = std::min(m, 16u), cut2 = std::min(m, 32u);
                pieced.sumrange(members.data(), n, d.table.data(), cut2, m);
                pieced.sumrange(members.data(), n, d.table.data(), 0, cut1);
                pieced.sumrange(members.data(), n, d.table.data(), cut1, cut2);
                pieced.finishsums(n, false, d.table.data(), 7);
                auto same = [&](const char* what) {
                    for (float* meantype::*v : {&meantype::mean, &meantype::sums, &meantype::asinmean})
                        EXPECT_EQ(std::memcmp(whole.*v, pieced.*v, sizeof(float) * m), 0) << what << " m " << m;
                    if (unit) {
                        EXPECT_EQ(std::memcmp(whole.squares, pieced.squares, sizeof(float) * m), 0) << what;
                    }
                    EXPECT_EQ(std::memcmp(whole.counts, pieced.counts, sizeof(uint32_t) * m), 0) << what << " m " << m;
                };
                same("summed again");
                // Now only appended members are added, to both alike.
                EXPECT_FALSE(pieced.sumsagain(n, d.table.data(), 7));
                members.push_back(33);
                whole.update(members.data(), n + 1, false, d.table.data(), 7);
                pieced.update(members.data(), n + 1, false, d.table.data(), 7);
                same("grown");
                EXPECT_TRUE(pieced.sumsagain(n + 1, d.table.data(), 8));
            }
        }
    }
}

ZM_BOTH_KERNELS(MeanProfileKernels);
