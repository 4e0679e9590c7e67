#include "engine/stats/pca.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/cluster_testkit.h"

using namespace zm_cluster_test;

namespace {

constexpr float M = kv_missing;
using matrix = std::vector<std::vector<double>>;

// The covariance of the rule: per pair, the mean of products over the genes
// present in both, minus the product of the per-experiment means over the
// genes present in each; 0 for a pair no gene has both values of.
matrix referencecovariance(const std::vector<std::vector<float>>& p) {
    const size_t d = p[0].size();
    std::vector<double> mean(d, 0.0);
    for (size_t j = 0; j < d; ++j) {
        double s = 0.0;
        int c = 0;
        for (const auto& row : p)
            if (row[j] != M) {
                s += row[j];
                ++c;
            }
        mean[j] = s / c;
    }
    matrix c(d, std::vector<double>(d, 0.0));
    for (size_t k = 0; k < d; ++k)
        for (size_t l = 0; l < d; ++l) {
            double s = 0.0;
            int n = 0;
            for (const auto& row : p)
                if (row[k] != M && row[l] != M) {
                    s += double(row[k]) * row[l];
                    ++n;
                }
            c[k][l] = n ? s / n - mean[k] * mean[l] : 0.0;
        }
    return c;
}

// Eigenvalues (largest magnitude first) and unit eigenvectors of a
// symmetric matrix by power iteration with deflation.
void powereigen(matrix a, std::vector<double>& values, matrix& vectors) {
    const size_t d = a.size();
    values.clear();
    vectors.clear();
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (size_t k = 0; k < d; ++k) {
        std::vector<double> v(d);
        for (double& x : v) x = u(rng);
        double lambda = 0.0;
        for (int it = 0; it < 20000; ++it) {
            std::vector<double> w(d, 0.0);
            for (size_t i = 0; i < d; ++i)
                for (size_t j = 0; j < d; ++j) w[i] += a[i][j] * v[j];
            double norm = 0.0;
            for (double x : w) norm += x * x;
            norm = std::sqrt(norm);
            if (norm == 0.0) break;
            double dot = 0.0;
            for (size_t i = 0; i < d; ++i) dot += v[i] * w[i];
            lambda = dot;
            for (size_t i = 0; i < d; ++i) v[i] = w[i] / norm;
        }
        values.push_back(lambda);
        vectors.push_back(v);
        for (size_t i = 0; i < d; ++i)
            for (size_t j = 0; j < d; ++j) a[i][j] -= lambda * v[i] * v[j];
    }
}

// Checks the table against the reference: shares and axes (up to sign).
void expectmatchesreference(const std::vector<std::vector<float>>& p) {
    const size_t d = p[0].size();
    std::vector<double> values;
    matrix vectors;
    powereigen(referencecovariance(p), values, vectors);
    // Sorted by value, largest first, as the table is.
    std::vector<size_t> order(d);
    for (size_t k = 0; k < d; ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] > values[b]; });
    double total = 0.0;
    for (double v : values) total += std::fabs(v);
    ASSERT_NE(pcatable, nullptr);
    for (size_t k = 0; k < d; ++k) {
        const size_t r = order[k];
        EXPECT_NEAR(pcatable[k].weight, std::max(0.0, values[r] / total), 1e-5) << "axis " << k;
        double dot = 0.0;
        for (size_t i = 0; i < d; ++i) dot += pcatable[k].axis[i] * vectors[r][i];
        const double sign = dot < 0 ? -1.0 : 1.0;
        for (size_t i = 0; i < d; ++i)
            EXPECT_NEAR(pcatable[k].axis[i], sign * vectors[r][i], 1e-4) << "axis " << k << " entry " << i;
    }
    // Every gene's coordinates: its present values on each axis.
    for (size_t g = 0; g < p.size(); ++g)
        for (size_t k = 0; k < d; ++k) {
            double s = 0.0;
            for (size_t i = 0; i < d; ++i)
                if (p[g][i] != M) s += p[g][i] * double(pcatable[k].axis[i]);
            EXPECT_NEAR(curmatrix.objdata[g]->pcadata[k], s, 1e-4) << "gene " << g << " axis " << k;
        }
}

struct pcascope {
    ~pcascope() { freepcatable(); }
};

}  // namespace

TEST(Pca, AxesAndSharesMatchAReferenceDecomposition) {
    pcascope scope;
    const auto p = randomprofiles(200, 5, 0.0, false, 31);
    // Stretch the experiments so that the eigenvalues are well apart.
    auto q = p;
    for (auto& row : q)
        for (size_t j = 0; j < 5; ++j) row[j] = row[j] * float(j + 1) + (j ? 0.5f * row[0] : 0.0f);
    dataset d(q, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, 200));
    expectmatchesreference(q);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.printed("Computing PCA\n", 0xff0000));
    ASSERT_EQ(host.linesstarting("Covar matrix [").size(), 1u);
    ASSERT_EQ(host.linesstarting("PCA computed [").size(), 1u);
    for (size_t g = 0; g < q.size(); ++g) EXPECT_EQ(curmatrix.objdata[g]->hasmissing, 0);
}

TEST(Pca, MissingValuesUseTheGenesPresentInEachPair) {
    pcascope scope;
    auto q = randomprofiles(300, 4, 0.2, false, 41);
    for (auto& row : q)
        for (size_t j = 0; j < 4; ++j)
            if (row[j] != M) row[j] *= float(1 + 2 * j);
    dataset d(q, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, 300));
    expectmatchesreference(q);
    for (size_t g = 0; g < q.size(); ++g) {
        EXPECT_EQ(curmatrix.objdata[g]->hasmissing, std::count(q[g].begin(), q[g].end(), M) > 0 ? 1 : 0);
        // The coordinates are exactly the projections.
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(curmatrix.objdata[g]->pcadata[k], pcaproject(curmatrix.objdata[g]->data, pcatable[k], 4, nullptr));
    }
}

// Pairwise statistics over the genes present in each pair need not make a
// covariance: experiments 1 and 2 rise together, 2 and 3 too, 1 and 3 run
// against each other.  C = [[1, 1, -1], [1, 1, 1], [-1, 1, 1]] has the
// eigenvalues 2, 2 and -1: shares 2 / 5 each, and none for the negative one.
TEST(Pca, ANegativeEigenvalueHasNoShareAndCountsByItsMagnitude) {
    pcascope scope;
    dataset d({{-1, -1, M}, {1, 1, M}, {M, -1, -1}, {M, 1, 1}, {-1, M, 1}, {1, M, -1}}, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, 6));
    EXPECT_NEAR(pcatable[0].weight, 0.4, 1e-6);
    EXPECT_NEAR(pcatable[1].weight, 0.4, 1e-6);
    EXPECT_EQ(pcatable[2].weight, 0.0);
}

// The covariance is already diagonal: no rotation is needed, which is a
// success with the unit axes, the larger variance first.
TEST(Pca, DiagonalCovarianceGivesTheUnitAxes) {
    pcascope scope;
    dataset d({{1, 0}, {-1, 0}, {0, 2}, {0, -2}}, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, 4));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_DOUBLE_EQ(pcatable[0].weight, 0.8);
    EXPECT_DOUBLE_EQ(pcatable[1].weight, 0.2);
    EXPECT_EQ(std::fabs(pcatable[0].axis[1]), 1.0f);
    EXPECT_EQ(pcatable[0].axis[0], 0.0f);
    EXPECT_EQ(std::fabs(pcatable[1].axis[0]), 1.0f);
    EXPECT_EQ(std::fabs(curmatrix.objdata[2]->pcadata[0]), 2.0f);
}

// No gene has both experiments: their covariance is 0, not 0 / 0.
TEST(Pca, APairWithoutCommonGenesHasCovarianceZero) {
    pcascope scope;
    dataset d({{1, M}, {3, M}, {M, 2}, {M, 6}}, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, 4));
    // Variances (1 + 9) / 2 - 4 = 1 and (4 + 36) / 2 - 16 = 4.
    EXPECT_DOUBLE_EQ(pcatable[0].weight, 0.8);
    EXPECT_DOUBLE_EQ(pcatable[1].weight, 0.2);
    EXPECT_EQ(std::fabs(pcatable[0].axis[1]), 1.0f);
    EXPECT_EQ(std::fabs(curmatrix.objdata[3]->pcadata[0]), 6.0f);
    EXPECT_EQ(curmatrix.objdata[3]->pcadata[1], 0.0f);
    EXPECT_EQ(curmatrix.objdata[0]->hasmissing, 1);
}

TEST(Pca, OneExperimentIsItsOwnAxis) {
    pcascope scope;
    dataset d({{1}, {2}, {4}}, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, 3));
    EXPECT_NEAR(pcatable[0].weight, 1.0, 1e-6);
    EXPECT_EQ(std::fabs(pcatable[0].axis[0]), 1.0f);
}

TEST(Pca, PerfectlyCorrelatedExperimentsHaveOneAxis) {
    pcascope scope;
    dataset d({{1, 1}, {2, 2}, {-3, -3}, {0.5f, 0.5f}}, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, 4));
    EXPECT_NEAR(pcatable[0].weight, 1.0, 1e-6);
    EXPECT_NEAR(pcatable[1].weight, 0.0, 1e-6);
    EXPECT_NEAR(std::fabs(pcatable[0].axis[0]), std::sqrt(0.5), 1e-7);
}

// All values equal: every eigenvalue is 0 and no axis carries a share.
TEST(Pca, ConstantDataGivesZeroShares) {
    pcascope scope;
    dataset d({{2, 2}, {2, 2}}, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, 2));
    EXPECT_EQ(pcatable[0].weight, 0.0);
    EXPECT_EQ(pcatable[1].weight, 0.0);
}

TEST(Pca, FailuresSayWhyNotAndLeaveNoTable) {
    pcascope scope;
    struct item {
        const char* what;
        std::vector<std::vector<float>> p;
        bool nocoords;
    };
    const item items[] = {
        {"an experiment without values", {{1, M}, {2, M}}, false},
        {"a gene without coordinates", {{1, 2}, {2, 1}}, true},
        {"a value that is not a number", {{1, NAN}, {2, 1}, {3, 0}}, false},
    };
    for (const item& c : items) {
        dataset d(c.p, false);
        if (c.nocoords) {
            std::free(curmatrix.objdata[1]->pcadata);
            curmatrix.objdata[1]->pcadata = nullptr;
        }
        zm_model_test::recordinghost host;
        EXPECT_FALSE(computepca(curmatrix, uint32_t(c.p.size()))) << c.what;
        EXPECT_EQ(host.messages, std::vector<std::string>{"Can't compute PCA coordinates."}) << c.what;
        EXPECT_EQ(pcatable, nullptr) << c.what;
    }
}

TEST(Pca, ProjectionFillsMissingValuesAndFlushesTinySums) {
    pcarecord a{};
    a.axis[0] = 0.6f;
    a.axis[1] = 0.8f;
    a.axis[2] = 1.0f;
    const float x[] = {1, M, M};
    const float fill[] = {9, 2, M};
    EXPECT_FLOAT_EQ(pcaproject(x, a, 3, nullptr), 0.6f);
    EXPECT_FLOAT_EQ(pcaproject(x, a, 3, fill), 0.6f + 1.6f);
    const float tiny[] = {1e-39f, 0, 0};
    a.axis[0] = 1.0f;
    EXPECT_EQ(pcaproject(tiny, a, 3, nullptr), 0.0f);
    const float small[] = {2e-38f, 0, 0};
    EXPECT_EQ(pcaproject(small, a, 3, nullptr), 2e-38f);
}

// Genes with missing values take their coordinates from their profile
// completed by the group mean and scaled to length one.
TEST(Pca, GroupUpdateCompletesGenesWithMissingValues) {
    pcascope scope;
    datasettings keep;
    completedata = 0;
    sagemode = 0;
    dataset d({{0.6f, 0.8f, 0}, {0, 0.6f, 0.8f}, {1, M, M}, {M, M, M}}, false);
    zm_model_test::recordinghost quiet;
    ASSERT_TRUE(computepca(curmatrix, 2));
    curmatrix.objdata[2]->hasmissing = 1;
    curmatrix.objdata[3]->hasmissing = 1;
    clusterworld w(d, 2);
    for (uint32_t o = 0; o < 4; ++o) w.indi->groups[0].addobject(o);
    chipinfo* info = w.indi->info(0);
    ASSERT_EQ(updatepcacoords(w.indi), 1u);
    EXPECT_EQ(info->coordsvalid, 1);
    // Mean of the members: (1.6 / 3, 1.4 / 2, 0.8 / 2).
    const float mean[] = {1.6f / 3, 0.7f, 0.4f};
    for (uint32_t k = 0; k < 3; ++k) {
        double s = 0.0;
        for (uint32_t j = 0; j < 3; ++j) s += mean[j] * double(pcatable[k].axis[j]);
        EXPECT_NEAR(info->mean.pcacoords[k], s, 1e-6) << k;
    }
    // Gene 2: (1, 0.7, 0.4) scaled; gene 3 takes the mean's direction.
    const double n2 = std::sqrt(1 + 0.49 + 0.16);
    const double nm = std::sqrt(double(mean[0]) * mean[0] + 0.49 + 0.16);
    for (uint32_t k = 0; k < 3; ++k) {
        const float* ax = pcatable[k].axis;
        EXPECT_NEAR(curmatrix.objdata[2]->pcadata[k], (ax[0] + 0.7 * ax[1] + 0.4 * ax[2]) / n2, 1e-5) << k;
        EXPECT_NEAR(curmatrix.objdata[3]->pcadata[k], (mean[0] * ax[0] + 0.7 * ax[1] + 0.4 * ax[2]) / nm, 1e-5)
            << k;
    }
    // Genes without missing values keep their coordinates; a valid group is
    // left alone.
    const float kept = curmatrix.objdata[0]->pcadata[0];
    curmatrix.objdata[2]->pcadata[0] = 42.0f;
    updatepcacoords(w.indi);
    EXPECT_EQ(curmatrix.objdata[2]->pcadata[0], 42.0f);
    EXPECT_EQ(curmatrix.objdata[0]->pcadata[0], kept);
}

// Beyond 32 experiments the sums and the decomposition go through the
// BLAS and LAPACK, and the genes through blocked products on several
// threads (9,000 genes: several blocks and a part block).  The
// same rule holds: the axes are unit eigenvectors of the covariance of the
// rule with its eigenvalues as shares, largest first, and the coordinates
// are the projections -- within a relative 1e-6 there, because the product
// adds the terms in another order than `pcaproject`.
TEST(Pca, ManyExperimentsFollowTheSameRule) {
    pcascope scope;
    const uint32_t genes = 9000, d = 40;
    auto q = randomprofiles(genes, d, 0.05, false, 53);
    for (auto& row : q)
        for (size_t j = 0; j < d; ++j)
            if (row[j] != M) row[j] = row[j] * float(1.0 + 0.1 * j) + (j && row[0] != M ? 0.4f * row[0] : 0.0f);
    dataset data(q, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, genes));
    EXPECT_TRUE(host.messages.empty());
    const matrix c = referencecovariance(q);
    double total = 0.0, previous = 1e300;
    std::vector<double> lambda(d);
    for (uint32_t k = 0; k < d; ++k) {
        const pcarecord& r = pcatable[k];
        double norm = 0.0, rayleigh = 0.0;
        std::vector<double> ca(d, 0.0);
        for (uint32_t i = 0; i < d; ++i) {
            norm += double(r.axis[i]) * r.axis[i];
            for (uint32_t j = 0; j < d; ++j) ca[i] += c[i][j] * r.axis[j];
        }
        for (uint32_t i = 0; i < d; ++i) rayleigh += double(r.axis[i]) * ca[i];
        EXPECT_NEAR(norm, 1.0, 1e-6) << "axis " << k;
        // C a = lambda a, to the single precision of the stored axis.
        for (uint32_t i = 0; i < d; ++i) EXPECT_NEAR(ca[i], rayleigh * r.axis[i], 1e-5) << "axis " << k;
        EXPECT_LE(rayleigh, previous + 1e-9);
        previous = rayleigh;
        lambda[k] = rayleigh;
        total += std::fabs(rayleigh);
    }
    for (uint32_t k = 0; k < d; ++k) EXPECT_NEAR(pcatable[k].weight, std::max(0.0, lambda[k] / total), 1e-6);
    for (uint32_t g = 0; g < genes; ++g)
        for (uint32_t k = 0; k < d; ++k) {
            const float want = pcaproject(curmatrix.objdata[g]->data, pcatable[k], d, nullptr);
            ASSERT_NEAR(curmatrix.objdata[g]->pcadata[k], want, 1e-6f * std::max(1.0f, std::fabs(want)))
                << "gene " << g << " axis " << k;
        }
}

// Up to 32 experiments the coordinates are the term-by-term sums of
// `pcaproject`, bit for bit, also when the genes are many enough to be
// projected in blocks on several threads.
TEST(Pca, FewExperimentsManyGenesProjectExactly) {
    pcascope scope;
    const uint32_t genes = 5000, d = 12;
    auto q = randomprofiles(genes, d, 0.05, false, 71);
    dataset data(q, false);
    zm_model_test::recordinghost host;
    ASSERT_TRUE(computepca(curmatrix, genes));
    for (uint32_t g = 0; g < genes; ++g)
        for (uint32_t k = 0; k < d; ++k)
            ASSERT_EQ(curmatrix.objdata[g]->pcadata[k], pcaproject(curmatrix.objdata[g]->data, pcatable[k], d, nullptr))
                << "gene " << g << " axis " << k;
}
