#include "engine/stats/profile_distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/cluster_testkit.h"
#include "tests/support/kernel_choice.h"
#include "engine/data/run_settings.h"

using namespace zm_cluster_test;

namespace {

constexpr float M = kv_missing;
const double pi = std::acos(-1.0);

float distance(const std::vector<float>& p, const std::vector<float>& q) {
    curmatrix.nbrmeasures = uint32_t(p.size());
    float d = -1.0f;
    profiledistance(&d, p.data(), q.data());
    return d;
}

}  // namespace

TEST(ProfileDistance, EuclideanSumsOnlySharedExperiments) {
    datasettings keep;
    curmatrix.unitnormactive = 0;
    struct item {
        const char* what;
        uint8_t complete;
        std::vector<float> p, q;
        float expected;
    };
    const item items[] = {
        // 3^2 + 4^2 + 0.
        {"complete data", 1, {1, 2, 3}, {4, 6, 3}, 5.0f},
        {"complete data tested", 0, {1, 2, 3}, {4, 6, 3}, 5.0f},
        // Experiments 0 and 3 are shared: (1-2)^2 + (4-0)^2 = 17, not rescaled.
        {"missing values", 0, {1, 2, M, 4}, {2, M, 3, 0}, float(std::sqrt(17.0))},
        {"no shared experiment", 0, {1, M, 3}, {M, 2, M}, kv_missing},
        {"identical", 0, {0.5f, M, -1}, {0.5f, 7, -1}, 0.0f},
    };
    for (const item& c : items) {
        completedata = c.complete;
        EXPECT_FLOAT_EQ(distance(c.p, c.q), c.expected) << c.what;
    }
}

TEST(ProfileDistance, CorrelationRenormalisesToSharedExperiments) {
    datasettings keep;
    curmatrix.unitnormactive = 1;
    completedata = 0;
    struct item {
        const char* what;
        std::vector<float> p, q;
        double r;  // correlation after renormalisation; NAN: the result is 1
    };
    const item items[] = {
        // p's norm outside the shared part: f = 0.36, r = 0.768 / 0.8.
        {"p has an extra value", {0.48f, 0.64f, 0.6f}, {0.8f, 0.6f, M}, 0.96},
        {"q has an extra value", {0.8f, 0.6f, M}, {0.48f, 0.64f, 0.6f}, 0.96},
        // f = e = 0.64: r = 0.3456 / sqrt(0.36 * 0.36).
        {"both have extra values", {0.36f, 0.48f, 0.8f, M}, {0.48f, 0.36f, M, 0.8f}, 0.96},
        {"all shared", {0.6f, 0.8f, M}, {0.8f, 0.6f, M}, 0.96},
        {"no shared experiment", {1, M}, {M, 1}, NAN},
        // 1 - f = 1e-8: almost the whole norm of p lies outside; without
        // the guard r would be renormalised to 1 (distance 0).
        {"shared part too small", {1e-4f, float(std::sqrt(1 - 1e-8)), M}, {1, M, M}, NAN},
        {"opposite", {0.5f, -0.5f, 0.5f, -0.5f, M}, {-0.5f, 0.5f, -0.5f, 0.5f, M}, -1.0},
    };
    for (uint8_t arccos : {0, 1}) {
        arccosmode = arccos;
        for (const item& c : items) {
            double expected;
            if (std::isnan(c.r))
                expected = 1.0;
            else if (arccos)
                expected = c.r <= -1.0 ? 1.0 : std::acos(c.r) / pi;
            else
                expected = (1.0 - c.r) * 0.5;
            EXPECT_NEAR(distance(c.p, c.q), expected, 2e-6) << c.what << " arccos " << int(arccos);
        }
    }
}

TEST(ProfileDistance, CompleteCorrelationMapsToZeroOne) {
    datasettings keep;
    curmatrix.unitnormactive = 1;
    completedata = 1;
    const std::vector<float> a{0.6f, 0.8f}, b{-0.6f, -0.8f}, c{0.8f, -0.6f};
    arccosmode = 1;
    EXPECT_EQ(distance(a, a), 0.0f);
    EXPECT_EQ(distance(a, b), 1.0f);
    EXPECT_FLOAT_EQ(distance(a, c), 0.5f);
    arccosmode = 0;
    EXPECT_FLOAT_EQ(distance(a, b), 1.0f);
    EXPECT_FLOAT_EQ(distance(a, c), 0.5f);
}

// The arc-cosine forced by one thread (the mixture's pre-pass on arcsine
// values) applies to that thread's distances only.
// The arc cosine behind correlation distances is taken by a fast route
// that must give, float for float, the library's arc cosine scaled in
// extended precision, on its own and in the lines' lanes.  One-measure
// profiles {r} and {1} have the scalar product r exactly; r runs over every
// 1021st float of (-1, 1) and the values around 0, +-0.5 (where the route
// changes) and +-1.
TEST(ProfileDistance, ArcCosineEqualsTheLibraryFloatForFloat) {
    datasettings keep;
    curmatrix.unitnormactive = 1;
    curmatrix.nbrmeasures = 1;
    completedata = 1;
    arccosmode = 1;
    constexpr long double invpi = 0.318309886183790671537767526745028724L;
    const float one = 1.0f;
    const float* centres[2] = {&one, &one};
    uint32_t wrong = 0;
    // Through one single pair, one line alone and two lines together (they
    // take different routes), a batch at a time.
    auto check = [&](const std::vector<float>& values) {
        const uint32_t n = uint32_t(values.size());
        std::vector<const float*> profiles(n);
        for (uint32_t i = 0; i < n; ++i) profiles[i] = &values[i];
        std::vector<float> line0(n), line1(n), alone(n);
        float* lines[2] = {line0.data(), line1.data()};
        profiledistancelines(lines, centres, 2, profiles.data(), n);
        float* aloneline = alone.data();
        profiledistancelines(&aloneline, centres, 1, profiles.data(), n);
        for (uint32_t i = 0; i < n && wrong < 5; ++i) {
            const float r = values[i];
            const float expected = static_cast<float>(static_cast<long double>(std::acos(double(r))) * invpi);
            float single = -1.0f;
            profiledistance(&single, &r, &one);
            for (float d : {single, line0[i], line1[i], alone[i]}) {
                if (std::memcmp(&d, &expected, sizeof d) == 0) continue;
                ADD_FAILURE() << "r = " << std::hexfloat << r << ": " << d << " instead of " << expected;
                ++wrong;
            }
        }
    };
    std::vector<float> values;
    for (uint32_t bits = 0; bits < 0x3f800000u && wrong < 5; bits += 1021) {
        float r;
        std::memcpy(&r, &bits, sizeof r);
        values.push_back(r);
        values.push_back(-r);
        if (values.size() >= (1u << 20)) {
            check(values);
            values.clear();
        }
    }
    for (float centre : {0.0f, 0.5f, -0.5f, 1.0f, -1.0f}) {
        float below = centre, above = centre;
        for (int k = 0; k < 2000; ++k) {
            below = std::nextafter(below, -2.0f);
            above = std::nextafter(above, 2.0f);
            if (below > -1.0f) values.push_back(below);
            if (above < 1.0f) values.push_back(above);
        }
    }
    check(values);
}

TEST(ProfileDistance, ForcedArcCosineStaysWithItsThread) {
    datasettings keep;
    curmatrix.unitnormactive = 1;
    completedata = 1;
    arccosmode = 0;
    const std::vector<float> a{1.0f, 0.0f}, b{0.5f, 0.8660254f};  // r = 0.5
    forcearccos(true);
    EXPECT_NEAR(distance(a, b), 1.0 / 3.0, 1e-6);
    float other = -1.0f;
    std::thread([&] { profiledistance(&other, a.data(), b.data()); }).join();
    EXPECT_NEAR(other, 0.25, 1e-6);
    EXPECT_TRUE(forcearccos(false));
    EXPECT_NEAR(distance(a, b), 0.25, 1e-6);
    arccosmode = 1;
}

// Unit vectors whose float scalar product with themselves rounds above 1:
// the distance must be exactly 0, never negative or NaN.
TEST(ProfileDistance, IdenticalUnitVectorsAreAtZeroDespiteRounding) {
    datasettings keep;
    curmatrix.unitnormactive = 1;
    std::mt19937 rng(7);
    std::normal_distribution<float> v(0.0f, 1.0f);
    std::vector<float> p(37);
    float r = 0.0f;
    for (int tries = 0; tries < 10000 && r <= 1.0f; ++tries) {
        double ss = 0.0;
        for (float& x : p) {
            x = v(rng);
            ss += double(x) * x;
        }
        for (float& x : p) x = float(x / std::sqrt(ss));
        r = 0.0f;
        for (float x : p) r += x * x;
    }
    ASSERT_GT(r, 1.0f) << "no vector with a rounded-up norm found";
    for (uint8_t complete : {0, 1})
        for (uint8_t arccos : {0, 1}) {
            completedata = complete;
            arccosmode = arccos;
            EXPECT_EQ(distance(p, p), 0.0f) << "complete " << int(complete) << " arccos " << int(arccos);
        }
}

TEST(ProfileDistance, CountsItsCalls) {
    datasettings keep;
    curmatrix.unitnormactive = 0;
    completedata = 0;
    resetdistancecount();
    const std::vector<float> a{1, 2}, b{2, 1};
    for (int i = 0; i < 1000; ++i) distance(a, b);
    EXPECT_EQ(distancecalls(), 1000u);
    resetdistancecount();
    EXPECT_EQ(distancecalls(), 0u);
}

// The tiled lines must give every pair exactly the single-pair value, so
// that clusterings do not depend on which path measured a distance: each
// setting, missing patterns (none, scattered, whole rows and centre
// experiments), a gene count that leaves a partial tile, null profiles;
// with the wide kernels and without them.
class ProfileDistanceKernels : public zm_kernel_test::KernelChoice {};

TEST_P(ProfileDistanceKernels, LinesEqualSinglePairsBitForBit) {
    datasettings keep;
    struct item {
        const char* what;
        uint8_t unit, arccos, complete;
        double missing;  // fraction of missing values
    };
    const item items[] = {
        {"euclidean complete", 0, 0, 1, 0.0},   {"euclidean tested", 0, 0, 0, 0.0},
        {"euclidean missing", 0, 0, 0, 0.05},   {"euclidean sparse", 0, 0, 0, 0.6},
        {"correlation complete", 1, 0, 1, 0.0}, {"correlation missing", 1, 0, 0, 0.05},
        {"arccos complete", 1, 1, 1, 0.0},      {"arccos sparse", 1, 1, 0, 0.6},
    };
    // Seven centres: four, two and one alone; 53 genes: tile pairs, a tile
    // alone and a partial tile.
    const uint32_t m = 37, n = 53, k = 7;
    for (const item& c : items) {
        curmatrix.unitnormactive = c.unit;
        arccosmode = c.arccos;
        completedata = c.complete;
        curmatrix.nbrmeasures = m;
        std::mt19937 rng(7);
        std::normal_distribution<float> value(0.0f, 1.0f);
        std::uniform_real_distribution<double> draw(0.0, 1.0);
        auto profile = [&](bool allowmissing) {
            std::vector<float> v(m);
            float ss = 0.0f;
            for (float& x : v) {
                x = allowmissing && draw(rng) < c.missing ? M : value(rng);
                if (x != M) ss += x * x;
            }
            if (c.unit && ss > 0.0f)
                for (float& x : v)
                    if (x != M) x /= std::sqrt(ss);
            return v;
        };
        std::vector<std::vector<float>> rows(n), centres(k);
        for (auto& r : rows) r = profile(true);
        for (auto& r : centres) r = profile(true);
        if (!c.complete) std::fill(rows[3].begin(), rows[3].end(), M);
        std::vector<const float*> table(n), centretable(k);
        for (uint32_t i = 0; i < n; ++i) table[i] = i == 11 ? nullptr : rows[i].data();
        // One row in a block of its own, as the allocator maps large
        // blocks: far from the other rows' small ones.
        std::vector<float> block(size_t(1) << 22);
        std::copy(rows[40].begin(), rows[40].end(), block.end() - m);
        table[40] = &*(block.end() - m);
        for (uint32_t j = 0; j < k; ++j) centretable[j] = centres[j].data();
        // Laid out as it goes, then from the registered table's layout: all
        // centres at once, one alone, and fewer genes than the table holds
        // (the last tile then only partly asked for).
        for (int laid = 0; laid < 2; ++laid) {
            if (laid) layoutprofiles(table.data(), n);
            for (const auto& [centrecount, genes] : {std::pair{k, n}, std::pair{1u, n}, std::pair{k, n - 6}}) {
                std::vector<std::vector<float>> lines(centrecount, std::vector<float>(genes, -2.0f));
                std::vector<float*> linetable(centrecount);
                for (uint32_t j = 0; j < centrecount; ++j) linetable[j] = lines[j].data();
                profiledistancelines(linetable.data(), centretable.data(), centrecount, table.data(), genes);
                for (uint32_t j = 0; j < centrecount; ++j)
                    for (uint32_t i = 0; i < genes; ++i) {
                        float d = kv_missing;
                        if (table[i]) profiledistance(&d, centretable[j], table[i]);
                        EXPECT_EQ(std::memcmp(&d, &lines[j][i], sizeof d), 0)
                            << c.what << (laid ? " laid out" : "") << ", " << centrecount << " centres, centre " << j
                            << " gene " << i << ": " << d << " vs " << lines[j][i];
                    }
            }
            // Listed genes, in any order, repeated, across tiles, the null
            // row among them; a centre with missing values too.  Enough of
            // them for two whole blocks of sixteen and a partial one.
            std::vector<uint32_t> listed = {40, 3, 11, 0, 52, 17, 3, 33, 16, 15, 48};
            for (uint32_t q = 0; q < 30; ++q) listed.push_back(q * 7 % n);
            for (uint32_t j = 0; j < k; ++j) {
                std::vector<float> out(listed.size(), -2.0f);
                profiledistancesof(out.data(), centretable[j], listed.data(), uint32_t(listed.size()), table.data(), n);
                for (size_t q = 0; q < listed.size(); ++q) {
                    float d = kv_missing;
                    if (table[listed[q]]) profiledistance(&d, centretable[j], table[listed[q]]);
                    EXPECT_EQ(std::memcmp(&d, &out[q], sizeof d), 0) << c.what << (laid ? " laid out" : "")
                                                                     << ", listed gene " << listed[q] << " centre " << j;
                }
            }
        }
        layoutprofiles(nullptr, 0);
    }
}

ZM_BOTH_KERNELS(ProfileDistanceKernels);
