#include "engine/mixture/zm2info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <sys/mman.h>

#include "tests/support/cluster_testkit.h"
#include "tests/support/kernel_choice.h"
#include "engine/core/matrix.h"
#include "engine/mixture/zm2instance.h"
#include "engine/stats/profile_distance.h"

using namespace zm_cluster_test;

namespace {

constexpr float M = kv_missing;
const double pi = std::acos(-1.0);
const double ln2pi = std::log(2.0 * pi);

// Model settings the density code reads, restored at the end.
struct modelscope {
    datasettings data;
    uint32_t d = curmatrix.nbrmeasures;
    gmixconstants model = gmixmodel;
    modelscope(uint32_t m, bool complete, double scale = 1.0) {
        curmatrix.nbrmeasures = m;
        completedata = complete ? 1 : 0;
        gmixmodel.scalefactor = scale;
    }
    ~modelscope() {
        curmatrix.nbrmeasures = d;
        gmixmodel = model;
    }
};

struct matrix {
    int32_t n;
    double** m;
    explicit matrix(const std::vector<std::vector<double>>& rows) : n(int32_t(rows.size())), m(matalloc(n)) {
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) m[i][j] = rows[i][j];
    }
    ~matrix() { matfree(n, m); }
    matrix(const matrix&) = delete;
    matrix& operator=(const matrix&) = delete;
};

}  // namespace

TEST(MixtureDensity, LnFactorialSumsDownToOne) {
    EXPECT_DOUBLE_EQ(lnfactorial(1.0), 0.0);
    EXPECT_DOUBLE_EQ(lnfactorial(0.5), 0.0);
    EXPECT_DOUBLE_EQ(lnfactorial(-3.0), 0.0);
    EXPECT_NEAR(lnfactorial(3.0), std::log(3.0) + std::log(2.0), 1e-12);
    EXPECT_NEAR(lnfactorial(2.5), std::log(2.5) + std::log(1.5), 1e-12);
    // Large counts take a closed form; it must agree with the plain sum.
    for (double x : {1000.5, 1001.0, 2500.25}) {
        double sum = 0.0;
        for (double a = x; a > 1.0; a -= 1.0) sum += std::log(a);
        EXPECT_NEAR(lnfactorial(x), sum, 1e-9 * sum) << x;
    }
}

TEST(MixtureDensity, UnitSphereAreaSmallDimensions) {
    struct item {
        uint32_t d;
        double area;
    };
    const item items[] = {{0, 1.0}, {1, 1.0}, {2, 2 * pi}, {3, 4 * pi}, {4, 2 * pi * pi}, {5, 8 * pi * pi / 3}};
    for (const item& it : items) EXPECT_NEAR(unitspherearea(it.d), it.area, 1e-12 * it.area) << it.d;
}

TEST(MixtureDensity, UnitSphereAreaFiniteAtMostExperiments) {
    // Odd d: 2^((d+1)/2) pi^((d-1)/2) / (3 x 5 x ... x (d-2)), all in logs.
    const uint32_t d = 511;
    double expected = 0.5 * (d + 1) * std::log(2.0) + 0.5 * (d - 1) * std::log(pi);
    for (uint32_t k = 3; k <= d - 2; k += 2) expected -= std::log(double(k));
    const double got = logunitspherearea(d);
    ASSERT_TRUE(std::isfinite(got));
    EXPECT_NEAR(got, expected, 1e-9 * std::fabs(expected));
    // Even d: 2 pi^(d/2) / (d/2 - 1)!.
    double even = std::log(2.0) + 255.0 * std::log(pi);
    for (uint32_t k = 2; k <= 254; ++k) even -= std::log(double(k));
    EXPECT_NEAR(logunitspherearea(510), even, 1e-9 * std::fabs(even));
}

TEST(MixtureDensity, DiagonalLogDensityHandComputed) {
    const std::vector<float> var = {1.0f, 4.0f};
    const double offset = 0.5 * std::log(4.0) + ln2pi;  // 1/2 sum ln v + 1/2 d ln 2pi
    struct item {
        const char* what;
        bool complete;
        double scale;
        std::vector<float> mean, x;
        double expected;
    };
    const item items[] = {
        // y = (1, 2): -1/2 (1 + 1) - offset.
        {"complete", true, 1.0, {0, 0}, {1, 2}, -1.0 - offset},
        {"tested, none missing", false, 1.0, {0, 0}, {1, 2}, -1.0 - offset},
        // y = (2, 4): -1/2 (4 + 4) - offset.
        {"scaled", true, 2.0, {0, 0}, {1, 2}, -4.0 - offset},
        {"shifted mean", false, 1.0, {1, -2}, {0, 0}, -1.0 - offset},
    };
    for (const item& it : items) {
        modelscope scope(2, it.complete, it.scale);
        float out = 0;
        diagonallogdensity(&out, it.mean.data(), var.data(), it.x.data(), offset);
        EXPECT_NEAR(out, it.expected, 1e-5) << it.what;
    }
}

TEST(MixtureDensity, DiagonalLogDensityMarginalisesMissing) {
    // The 3-D cluster seen on experiments 0 and 2 only is the 2-D Gaussian
    // with variances 1 and 4: its own normaliser, not the cluster's offset.
    modelscope scope(3, false);
    const std::vector<float> var = {1.0f, 9.0f, 4.0f};
    const std::vector<float> mean = {0, 0, 0};
    const double offset = 0.5 * std::log(36.0) + 1.5 * ln2pi;
    const double marginal = -1.0 - (0.5 * std::log(4.0) + ln2pi);
    float out = 0;
    std::vector<float> x = {1, M, 2};
    diagonallogdensity(&out, mean.data(), var.data(), x.data(), offset);
    EXPECT_NEAR(out, marginal, 1e-5);
    // Missing in the mean counts the same.
    std::vector<float> m2 = {0, M, 0}, x2 = {1, 5, 2};
    diagonallogdensity(&out, m2.data(), var.data(), x2.data(), offset);
    EXPECT_NEAR(out, marginal, 1e-5);
    // Nothing present: -1/2 x 0 - 1/2 (0 + 0).
    std::vector<float> none = {M, M, M};
    diagonallogdensity(&out, mean.data(), var.data(), none.data(), offset);
    EXPECT_EQ(out, 0.0f);
}

TEST(MixtureDensity, MarginalOverManyExperimentsNeitherUnderflowsNorOverflows) {
    // 400 experiments, one missing: the product of 399 variances is far
    // outside the double range, its logarithm is not.
    for (const float v : {1e-3f, 1e3f}) {
        modelscope scope(400, false);
        std::vector<float> var(400, v), mean(400, 0.0f), x(400, 0.0f);
        x[7] = M;
        float out = 0;
        diagonallogdensity(&out, mean.data(), var.data(), x.data(), 0.0);
        const double expected = -0.5 * (399.0 * std::log(double(v)) + 399.0 * ln2pi);
        EXPECT_NEAR(out, expected, 1e-6 * std::fabs(expected)) << v;
    }
}

// Run with the wide (AVX-512) kernels and without them.
class MixtureDensityKernels : public zm_kernel_test::KernelChoice {};

TEST_P(MixtureDensityKernels, LinesOfDiagonalDensitiesEqualTheSingleGeneOnesToTheBit) {
    // The line routine measures several genes side by side; each value must
    // be the single-gene one exactly, whatever the genes' missing values,
    // the mean's, a product of variances that needs renormalising, or a
    // gene count that leaves a remainder.  Each case runs over rows of their
    // own and over the registered table, whose laid-out tiles the wide
    // kernels read directly, with gene lists that hold whole tiles, tiles
    // with genes left out, runs that start inside a tile, and scattered
    // genes.
    struct item {
        const char* what;
        uint32_t d;
        bool complete;
        double scale;
        float varlow, varhigh;
        double missingrate;
        int meanmissing;  // experiment missing in the mean, or -1
        uint32_t genes;
        // Missing rate of the first eight genes of every sixteen (-1: the
        // others' rate): lanes of one vector that leave the range on their
        // own.
        double lowrate = -1;
    };
    const item items[] = {
        {"complete data", 37, true, 1.0, 0.1f, 3.0f, 0.0, -1, 23},
        {"2 % missing", 100, false, 1.0, 0.1f, 3.0f, 0.02, -1, 41},
        {"many missing, scaled", 20, false, 2.5, 0.5f, 2.0f, 0.4, -1, 18},
        {"mean missing too", 30, false, 1.0, 0.2f, 5.0f, 0.05, 3, 13},
        {"tiny variances renormalised", 400, false, 1.0, 1e-4f, 1e-3f, 0.01, -1, 9},
        {"huge variances renormalised", 400, false, 1.0, 1e3f, 1e4f, 0.01, 11, 10},
        {"fewer genes than a block", 12, false, 1.0, 0.5f, 1.5f, 0.1, -1, 3},
        // Enough genes for the wide blocks of sixteen, with their remainder.
        {"complete data, wide blocks", 64, true, 1.3, 0.1f, 3.0f, 0.0, -1, 53},
        {"tiny variances renormalised, wide blocks", 400, false, 1.0, 1e-4f, 1e-3f, 0.01, -1, 37},
        {"huge variances renormalised, wide blocks", 400, false, 1.0, 1e3f, 1e4f, 0.01, 11, 35},
        {"many missing, wide blocks", 50, false, 0.7, 0.2f, 2.0f, 0.3, 5, 70},
        // Lanes that leave the range at different steps (and a mean value
        // missing on the way).
        {"renormalised apart, wide blocks", 333, false, 1.1, 1e-5f, 1e-2f, 0.05, 200, 67},
        {"renormalised in the upper lanes only", 400, false, 1.0, 1e-4f, 1e-3f, 0.02, -1, 48, 0.97},
        {"renormalised in the lower lanes only", 400, false, 1.0, 1e-4f, 1e-3f, 0.97, 0, 48, 0.0},
        {"2 % missing, wide blocks", 100, false, 1.0, 0.1f, 3.0f, 0.02, -1, 100},
    };
    // Unregisters the table even when an assertion ends the case.
    struct registration {
        ~registration() { layoutprofiles(nullptr, 0); }
    };
    std::mt19937 rng(18);
    for (const item& it : items) {
        modelscope scope(it.d, it.complete, it.scale);
        std::uniform_real_distribution<float> var(it.varlow, it.varhigh), value(-3.0f, 3.0f);
        std::bernoulli_distribution missing(it.missingrate), lowmissing(it.lowrate < 0 ? it.missingrate : it.lowrate);
        std::vector<float> v(it.d), mean(it.d);
        for (uint32_t j = 0; j < it.d; ++j) {
            v[j] = var(rng);
            mean[j] = value(rng);
        }
        if (it.meanmissing >= 0) mean[size_t(it.meanmissing)] = M;
        std::vector<std::vector<float>> rows(it.genes, std::vector<float>(it.d));
        std::vector<float*> profiles;
        for (uint32_t i = 0; i < it.genes; ++i) {
            for (float& x : rows[i]) x = (i % 16 < 8 ? lowmissing(rng) : missing(rng)) ? M : value(rng);
            profiles.push_back(rows[i].data());
        }
        // All genes; all but genes 1 and 20 (those tiles then have genes
        // left out); a run from gene 5 on; every other gene, backwards.  The
        // routine writes only the entries it is given.
        std::vector<uint32_t> all, holes, fromfive, some;
        for (uint32_t i = 0; i < it.genes; ++i) {
            all.push_back(i);
            if (i != 1 && i != 20) holes.push_back(i);
            if (i >= 5) fromfive.push_back(i);
        }
        for (uint32_t i = it.genes; i-- > 0;)
            if (i % 2 == 0) some.push_back(i);
        const double offset = 1.75;
        for (const bool registered : {false, true}) {
            registration unregister;
            if (registered) {
                layoutprofiles(profiles.data(), it.genes);
                profiletiles laid;
                // Tables of fewer genes than a tile are never laid out.
                EXPECT_EQ(profiletilelayout(laid, profiles.data(), it.genes), it.genes >= 16) << it.what;
            }
            const char* over = registered ? "registered" : "own rows";
            for (const auto* genes : {&all, &holes, &fromfive, &some}) {
                std::vector<float> line(it.genes, M);
                diagonallogdensities(line.data(), genes->data(), uint32_t(genes->size()), profiles.data(),
                                     mean.data(), v.data(), offset);
                std::vector<bool> given(it.genes, false);
                for (uint32_t i : *genes) given[i] = true;
                for (uint32_t i = 0; i < it.genes; ++i) {
                    float single = M;
                    if (given[i]) diagonallogdensity(&single, mean.data(), v.data(), profiles[i], offset);
                    EXPECT_EQ(std::memcmp(&line[i], &single, sizeof single), 0)
                        << it.what << ", " << over << ", " << genes->size() << " genes listed, gene " << i << ": "
                        << line[i] << " vs " << single;
                }
            }
        }
    }
}
TEST_P(MixtureDensityKernels, LinesOverRowsFarApartEqualTheSingleGeneOnes) {
    // Rows more than 2 GB apart (from two pages of one reservation 4 GB
    // long) are gathered by 64-bit offsets; the values must be the same.
    constexpr size_t apart = size_t(4) << 30, page = 1 << 16;
    void* reserved = mmap(nullptr, apart + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) GTEST_SKIP() << "no 4 GB of address space";
    struct unmapping {
        void* at;
        size_t bytes;
        ~unmapping() { munmap(at, bytes); }
    } unmap{reserved, apart + page};
    char* near = static_cast<char*>(reserved);
    char* far = near + apart;
    ASSERT_EQ(mprotect(near, page, PROT_READ | PROT_WRITE), 0);
    ASSERT_EQ(mprotect(far, page, PROT_READ | PROT_WRITE), 0);
    const uint32_t d = 60, n = 40;
    modelscope scope(d, false, 1.2);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> var(1e-3f, 1e-2f), value(-3.0f, 3.0f);
    std::bernoulli_distribution missing(0.1);
    std::vector<float> v(d), mean(d);
    for (uint32_t j = 0; j < d; ++j) {
        v[j] = var(rng);
        mean[j] = value(rng);
    }
    mean[17] = M;
    // Every third gene's row in the far page.
    std::vector<float*> profiles(n);
    for (uint32_t i = 0; i < n; ++i) {
        profiles[i] = reinterpret_cast<float*>((i % 3 == 2 ? far : near) + size_t(i) * d * sizeof(float));
        for (uint32_t j = 0; j < d; ++j) profiles[i][j] = missing(rng) ? M : value(rng);
    }
    std::vector<uint32_t> genes(n);
    for (uint32_t i = 0; i < n; ++i) genes[i] = n - 1 - i;
    std::vector<float> line(n, M);
    diagonallogdensities(line.data(), genes.data(), n, profiles.data(), mean.data(), v.data(), 0.5);
    for (uint32_t i = 0; i < n; ++i) {
        float single = M;
        diagonallogdensity(&single, mean.data(), v.data(), profiles[i], 0.5);
        EXPECT_EQ(std::memcmp(&line[i], &single, sizeof single), 0) << "gene " << i << ": " << line[i] << " vs " << single;
    }
}

ZM_BOTH_KERNELS(MixtureDensityKernels);

TEST(MixtureDensity, ExpWithoutUnderflowIsTheLibrarysExp) {
    // The log-sums rely on it to keep their values to the bit: around the
    // subnormal range, at its cut and beyond, and at the special values.
    const double cases[] = {0.0, 1.5, -1.0, -700.0, -708.5, -744.4, -745.1, -745.2, -759.9, -760.0,
                            -761.0, -1e4, -std::numeric_limits<double>::infinity(), std::nan("")};
    for (const double x : cases) {
        const double a = expornothing(x), b = std::exp(x);
        if (std::isnan(b))
            EXPECT_TRUE(std::isnan(a)) << x;
        else
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << x << ": " << a << " vs " << b;
    }
}

TEST(MixtureDensity, FullLogDensityHandComputed) {
    modelscope scope(2, false);
    matrix cov({{2, 1}, {1, 2}});
    matrix inv({{2.0 / 3, -1.0 / 3}, {-1.0 / 3, 2.0 / 3}});
    const double offset = 0.5 * std::log(3.0) + ln2pi;
    const std::vector<float> mean = {0, 0};
    float out = 0;
    // q = y^T C^-1 y = 2/3 for y = (1, 1).
    std::vector<float> x = {1, 1};
    fulllogdensity(&out, mean.data(), cov.m, nullptr, x.data(), inv.m, offset);
    EXPECT_NEAR(out, -1.0 / 3 - offset, 1e-5);
    // Experiment 1 missing: the reduced covariance is [2], q = 1/2, and the
    // full offset is kept.
    std::vector<float> xm = {1, M};
    fulllogdensity(&out, mean.data(), cov.m, nullptr, xm.data(), inv.m, offset);
    EXPECT_NEAR(out, -0.25 - offset, 1e-5);
}

TEST(MixtureDensity, FullLogDensityReducedAgainstDirectInverse) {
    // 4-D covariance with experiment 2 missing: compare with the inverse of
    // the reduced 3 x 3 matrix computed by matrix.h.
    modelscope scope(4, false, 1.5);
    matrix cov({{4, 1, 0.5, 0.2}, {1, 3, 0.3, 0.4}, {0.5, 0.3, 2, 0.1}, {0.2, 0.4, 0.1, 5}});
    matrix inv({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    matrix red({{4, 1, 0.2}, {1, 3, 0.4}, {0.2, 0.4, 5}});
    matrix redinv({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    ASSERT_GT(matinverse(3, red.m, redinv.m, nullptr), 0.0);
    const std::vector<float> mean = {0.5f, -1, 0, 2};
    const std::vector<float> x = {1.5f, 0, M, 1};
    const double y[3] = {1.5 * 1.0, 1.5 * 1.0, 1.5 * -1.0};
    double q = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q += y[i] * redinv.m[i][j] * y[j];
    float out = 0;
    fulllogdensity(&out, mean.data(), cov.m, nullptr, x.data(), inv.m, 7.0);
    EXPECT_NEAR(out, -0.5 * q - 7.0, 1e-5);
}

TEST(MixtureDensity, FullLogDensityNearlySingularReducedCovariance) {
    zm_model_test::recordinghost host;
    modelscope scope(2, false);
    matrix cov({{1e-200, 0}, {0, 1}});
    matrix inv({{0, 0}, {0, 0}});
    const std::vector<float> mean = {0, 0}, x = {1, M};
    float out = 0;
    fulllogdensity(&out, mean.data(), cov.m, nullptr, x.data(), inv.m, 0.0);
    EXPECT_EQ(out, kv_gmixunlikely);
    // An indefinite reduced matrix cannot be a covariance either.
    matrix bad({{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    matrix inv3({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    modelscope scope3(3, false);
    const std::vector<float> m3 = {0, 0, 0}, x3 = {1, 1, M};
    fulllogdensity(&out, m3.data(), bad.m, nullptr, x3.data(), inv3.m, 0.0);
    EXPECT_EQ(out, kv_gmixunlikely);
}

TEST(MixtureDensity, FullLogDensityManyExperimentsDoesNotUnderflow) {
    // 300 experiments of variance 0.5, one missing: the reduced determinant
    // 0.5^299 (ln -207) is above 1e-150 (ln -345), so the result is the exact
    // marginal, however the determinant would be formed.
    const uint32_t d = 300;
    modelscope scope(d, false);
    std::vector<std::vector<double>> rows(d, std::vector<double>(d, 0.0)), irows = rows;
    for (uint32_t j = 0; j < d; ++j) {
        rows[j][j] = 0.5;
        irows[j][j] = 2.0;
    }
    matrix cov(rows), inv(irows);
    std::vector<float> mean(d, 0.0f), x(d, 1.0f);
    x[0] = M;
    float out = 0;
    fulllogdensity(&out, mean.data(), cov.m, nullptr, x.data(), inv.m, 1.0);
    EXPECT_NEAR(out, -0.5 * 2.0 * (d - 1) - 1.0, 1e-3);
}

TEST(MixtureDensity, CountLogLikelihoodHandComputed) {
    modelscope scope(2, true);
    const std::vector<float> mean = {0.25f, 0.75f}, x = {0.25f, 0.75f};
    float out = 0;
    // t = 4: e = (1, 3), f = (1, 3): (0 - 1 - 0) + (3 ln 3 - 3 - ln 6).
    countloglikelihood(&out, mean.data(), nullptr, x.data(), 4.0);
    EXPECT_NEAR(out, -4.0 + 3 * std::log(3.0) - std::log(6.0), 1e-5);
    // A zero mean is raised to the minimum variance factor.
    gmixmodel.minvarfactor = 0.01;
    const std::vector<float> zero = {0.0f, 0.75f};
    countloglikelihood(&out, zero.data(), nullptr, x.data(), 4.0);
    EXPECT_NEAR(out, (1 * std::log(0.01) - 0.01) + (3 * std::log(3.0) - 3 - std::log(6.0)), 1e-5);
}
