// The Gaussian of one mixture cluster: variances, covariances, offsets and
// the membership bookkeeping of `zm2info`.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/cluster_testkit.h"
#include "tests/support/kernel_choice.h"
#include "engine/core/matrix.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

using namespace zm_cluster_test;
using V = std::vector<uint32_t>;

namespace {

constexpr float M = kv_missing;
// The log of 2 pi. Each experiment adds half of it to a cluster's logoffset, hence the 1.5 * ln2pi
// for three experiments below.
const double ln2pi = std::log(2.0 * std::acos(-1.0));

// A mixture individual over the genes of `data`: groups of `zm2info` with
// means (arcsine mean included) and Gaussian vectors, Gaussian evaluation on.
class mixworld {
public:
    // `ranges` needs one entry for each experiment of the current matrix, and `data` has to
    // outlive this object, because the individual works on pointers into its table.
    mixworld(dataset& data, uint32_t capacity, bool correlated, std::vector<float> ranges, double scale = 1.0) {
        savedproto = infoprototype;
        // The prototype is replaced before prepareinstance, since the infos of the prepared
        // individual are cast to zm2info further down.
        infoprototype = zm2info().newobject();
        const uint32_t n = uint32_t(data.table.size());
        const uint32_t d = curmatrix.nbrmeasures;
        inst.nbrobj = n;
        inst.most = capacity;
        indi = new clusterindi();
        indi->prepareinstance(&inst);
        outgid.assign(n, outgidtype{0.0, -1});
        // The individual holds a raw pointer into the vector, so `outgid` must not be resized
        // while `indi` is in use.
        indi->outgid = outgid.data();
        indi->distprofiles = data.table.data();
        indi->meanprofiles = data.table.data();
        indi->mixturemodel = 1;
        indi->gaussianeval = 1;
        indi->correlated = correlated ? 1 : 0;
        // The bound is inclusive: grouporder has one entry beyond groupcapacity, and that one
        // needs its mean and model vectors too.
        for (uint32_t i = 0; i <= indi->groupcapacity; ++i) {
            auto* z = static_cast<zm2info*>(indi->grouporder[i].info);
            z->mean.allocate(d, true);
            EXPECT_TRUE(z->allocmodel(d, correlated));
        }
        for (uint32_t j = 0; j < d; ++j) gmixmodel.attrrange[j] = ranges[j];
        gmixmodel.scalefactor = scale;
        gmixmodel.minvarfactor = 1e-5;
        // Both calls receive only the number of experiments, so the ranges, the scale and the
        // variance floor must already stand in gmixmodel.
        gmixsetnormalisers(d);
        gmixsetmindeterminant(d);
    }
    // The individual goes before the prototype its infos were set up under. Afterwards the globals
    // get back the values they had before construction, so that one test's model does not reach
    // the next.
    ~mixworld() {
        indi->destroy();
        infoprototype->destroy();
        infoprototype = savedproto;
        gmixmodel = savedmodel;
    }
    // A copy would share `indi`, and both destructors would destroy it.
    mixworld(const mixworld&) = delete;
    mixworld& operator=(const mixworld&) = delete;

    // The unchecked cast holds because the constructor installed a zm2info prototype before the
    // groups were prepared.
    zm2info* info(uint32_t g) const { return static_cast<zm2info*>(indi->groups[g].entry->info); }

    zm_model_test::recordinghost host;
    sizedinstance inst;
    clusterindi* indi = nullptr;
    std::vector<outgidtype> outgid;

private:
    groupinfo* savedproto;
    // This initialiser runs before the constructor body, so it takes gmixmodel as it was before
    // the ranges and scale are overwritten.
    gmixconstants savedmodel = gmixmodel;
};

// Per experiment, the unbiased variance of the members around their mean,
// over present values, in scaled units; NaN when fewer than 2 are present.
std::vector<double> referencevariances(const std::vector<float*>& table, const V& members, uint32_t d, double s) {
    const auto mean = referencemean(table, members, d, false);
    std::vector<double> v(d, NAN);
    for (uint32_t j = 0; j < d; ++j) {
        double sum = 0.0;
        uint32_t c = 0;
        for (uint32_t o : members)
            if (ispresent(table[o][j])) {
                // Values scale by s, so squared deviations scale by s * s; the mean can stay in
                // unscaled units.
                sum += s * s * (table[o][j] - mean[j]) * (table[o][j] - mean[j]);
                ++c;
            }
        // The count is taken per experiment. For values 2, missing, 1, 3 the mean is 2, the
        // squares sum to 2 and the variance at scale 1 is 2 / (3 - 1) = 1. With fewer than two
        // present values the NaN stays.
        if (c >= 2) v[j] = sum / (c - 1);
    }
    return v;
}

}  // namespace

// The spreads are large against the floors, so the computed variances must come through unchanged.
// The fifth gene stays outside the cluster and would show up in the variances if it were counted.
TEST(MixtureStatistics, DiagonalVariancesAgainstDirectComputation) {
    datasettings keep;
    completedata = 0;
    sagemode = 0;
    dataset d({{1, 2, 3}, {2, M, 5}, {4, 1, 4}, {0, 3, 8}, {9, 9, 9}}, false);
    for (double s : {1.0, 0.5}) {
        mixworld w(d, 4, false, {10, 10, 10}, s);
        for (uint32_t o : {0u, 1u, 2u, 3u}) w.indi->groups[0].addobject(o);
        zm2info* z = w.info(0);
        z->recompute();
        ASSERT_EQ(z->valid, 1);
        const auto ref = referencevariances(d.table, {0, 1, 2, 3}, 3, s);
        double logdet = 0.0;
        for (uint32_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(z->variances[j], ref[j], 1e-5 * ref[j]) << "s " << s << " exp " << j;
            EXPECT_NEAR(z->stddevs[j], std::sqrt(ref[j]), 1e-5) << j;
            logdet += std::log(ref[j]);
        }
        // The offset is half the log determinant plus d / 2 times ln(2 pi); for a diagonal matrix
        // the log determinant is the sum of the log variances.
        EXPECT_NEAR(z->logoffset, 0.5 * logdet + 1.5 * ln2pi, 1e-5);
    }
}

// The variance sums run eight experiments to a vector where the wide
// kernels run; the statistics must be those of the plain loop to the bit:
// 37 experiments (whole vectors and a tail), missing values scattered, an
// experiment missing in every member (so in the centre too), members in no
// particular order, complete data and not, two scale factors.
class VarianceKernels : public zm_kernel_test::KernelChoice {};

TEST_P(VarianceKernels, DiagonalStatisticsEqualThePlainLoopsToTheBit) {
    // 37 experiments make four vectors of eight and a tail of five.
    const uint32_t n = 60, d = 37;
    for (uint8_t complete : {uint8_t(0), uint8_t(1)})
        for (double s : {1.0, 0.37}) {
            SCOPED_TRACE(std::string(complete ? "complete" : "missing values") + ", scale " + std::to_string(s));
            datasettings keep;
            completedata = complete;
            sagemode = 0;
            std::mt19937 rng(5);
            std::normal_distribution<float> value(0.0f, 3.0f);
            std::uniform_int_distribution<int> percent(0, 99);
            std::vector<std::vector<float>> rows(n, std::vector<float>(d));
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t j = 0; j < d; ++j) {
                    rows[i][j] = value(rng) * float(1 + j % 5);
                    // Besides the random gaps, experiment 33 is missing in every even gene. Only
                    // even genes join the cluster, so that experiment has no present value at all.
                    if (!complete && (percent(rng) < 8 || (j == 33 && i % 2 == 0))) rows[i][j] = M;
                }
            dataset data(rows, false);
            mixworld w(data, 4, false, std::vector<float>(d, 20.0f), s);
            // The even genes, every third first: the order the members are summed in.
            for (uint32_t i = 0; i < n; i += 6) w.indi->groups[0].addobject(i);
            // The first loop added 0, 6, 12 and so on; this one adds 2, 4, 8, 10 and so on. The 30
            // members are thus out of index order, which matters because rounding depends on the
            // order of summation.
            for (uint32_t i = 2; i < n; i += 2)
                if (i % 6 != 0) w.indi->groups[0].addobject(i);
            zm2info* z = w.info(0);
            // Runs the statistics with the chosen kernels and returns variances, standard
            // deviations and offset as one vector. `valid` is cleared first, so that finding it
            // set afterwards shows that this run completed.
            auto statistics = [&](bool wide) {
                profilewidekernels(wide);
                z->valid = 0;
                z->recompute();
                EXPECT_EQ(z->valid, 1);
                std::vector<float> out(z->variances, z->variances + d);
                out.insert(out.end(), z->stddevs, z->stddevs + d);
                double offset = z->logoffset;
                out.push_back(0.0f);
                // The double offset is cut into two float-sized halves, so the comparison below
                // covers all of its bits instead of a value rounded to float. The two floats are
                // only containers and mean nothing as numbers.
                std::memcpy(&out.back(), &offset, sizeof(float));
                out.push_back(0.0f);
                std::memcpy(&out.back(), reinterpret_cast<const char*>(&offset) + sizeof(float), sizeof(float));
                return out;
            };
            // The plain loop gives the reference on the same cluster. When the parameter is false,
            // both runs are plain and the test shows that a recomputation repeats itself exactly.
            const auto plain = statistics(false);
            const auto here = statistics(GetParam());
            ASSERT_EQ(plain.size(), here.size());
            EXPECT_EQ(std::memcmp(plain.data(), here.data(), plain.size() * sizeof(float)), 0);
            if (!complete) {
                // Confirms that the data really contain the case of an experiment missing from the
                // centre.
                EXPECT_TRUE(ismissing(z->mean.mean[33]));
            }
        }
}

ZM_BOTH_KERNELS(VarianceKernels);

TEST(MixtureStatistics, DiagonalFloorsAndDefaults) {
    datasettings keep;
    completedata = 0;
    sagemode = 0;
    // Experiment 1: all but one member missing; experiment 2: nearly flat.
    dataset d({{0, 5, 1.0f}, {2, M, 1.001f}, {4, M, 1.0f}, {7, 7, 7}}, false);
    mixworld w(d, 4, false, {4, 2, 8}, 0.5);
    w.indi->groups[0].addobject(0);
    zm2info* one = w.info(0);
    one->recompute();
    // One gene: (s r_j)^2 v_min.
    EXPECT_NEAR(one->variances[0], 4 * 1e-5, 1e-10);
    // Here s r is 0.5 * 2 = 1, and for experiment 2 it is 0.5 * 8 = 4, which gives the factors 1
    // and 16.
    EXPECT_NEAR(one->variances[1], 1 * 1e-5, 1e-10);
    EXPECT_NEAR(one->variances[2], 16 * 1e-5, 1e-10);

    // Genes 1 and 2 are both missing in experiment 1, so it still has a single present value and
    // no variance of its own, while the other two experiments now have three.
    for (uint32_t o : {1u, 2u}) w.indi->groups[0].addobject(o);
    one->recompute();
    // Experiment 0: values 0, 2, 4 scaled by 0.5: variance 1.
    EXPECT_NEAR(one->variances[0], 1.0, 1e-6);
    // Experiment 1: r^2 v_min = 4e-5, raised to 1 % of the largest (0.01).
    EXPECT_NEAR(one->variances[1], 0.01, 1e-7);
    // Experiment 2: tiny spread, raised to 0.01 as well.
    EXPECT_NEAR(one->variances[2], 0.01, 1e-7);
}

TEST(MixtureStatistics, LogDeterminantFloorAtManyExperiments) {
    // 511 experiments of nearly equal members: the variance product
    // underflows; the floor must be decided on the log and end.
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    const uint32_t d = 511;
    std::vector<std::vector<float>> p(3, std::vector<float>(d, 1.0f));
    // The values 1, 1.001 and 0.999 have variance (1e-6 + 1e-6) / 2 = 1e-6. The product of 511
    // such variances is about 1e-3066, far below the smallest double, so only a sum of logs can
    // represent it.
    for (uint32_t j = 0; j < d; ++j) p[1][j] = 1.0f + 1e-3f, p[2][j] = 1.0f - 1e-3f;
    dataset data(p, false);
    mixworld w(data, 2, false, std::vector<float>(d, 1.0f));
    for (uint32_t o : {0u, 1u, 2u}) w.indi->groups[0].addobject(o);
    zm2info* z = w.info(0);
    z->recompute();
    // Variance 1e-6 is below the default 1e-5 and the log determinant below
    // the minimum: every variance is raised to the default.
    ASSERT_TRUE(std::isfinite(z->logoffset));
    for (uint32_t j = 0; j < d; ++j) ASSERT_NEAR(z->variances[j], 1e-5, 1e-9) << j;
    // The tolerance grows with d because the offset sums one rounded term per experiment.
    EXPECT_NEAR(z->logoffset, 0.5 * d * std::log(1e-5) + 0.5 * d * ln2pi, 1e-6 * d);
}

TEST(MixtureStatistics, FullCovarianceAgainstDirectComputation) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{1, 2, 3}, {2, 1, 5}, {4, 1, 4}, {0, 3, 8}, {3, 3, 1}}, false);
    mixworld w(d, 3, true, {10, 10, 10}, 2.0);
    for (uint32_t o = 0; o < 5; ++o) w.indi->groups[0].addobject(o);
    zm2info* z = w.info(0);
    // Called directly to see the plain covariance, before recompute has a chance to condition it.
    z->covariance(false, nullptr, 0);
    const auto mean = referencemean(d.table, {0, 1, 2, 3, 4}, 3, false);
    // In the sum below, the factor 4.0 is the scale 2 squared, and the divisor 4.0 is the five
    // members less one.
    double c[3][3] = {};
    for (uint32_t o = 0; o < 5; ++o)
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 3; ++l) c[j][l] += 4.0 * (d.table[o][j] - mean[j]) * (d.table[o][l] - mean[l]) / 4.0;
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l) EXPECT_NEAR(z->cov[j][l], c[j][l], 1e-5) << j << "," << l;

    // Recompute: a well-conditioned matrix is kept, its inverse and offset
    // follow.
    z->recompute();
    ASSERT_EQ(z->valid, 1);
    double** product = matalloc(3);
    // The product of the matrix and its inverse must be the identity, which ties invcov to the
    // covariance that was kept.
    ASSERT_TRUE(matmultiply(3, z->cov, z->invcov, nullptr, product));
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l) EXPECT_NEAR(product[j][l], j == l ? 1.0 : 0.0, 1e-9);
    matfree(3, product);
    EXPECT_NEAR(z->logoffset, 0.5 * std::log(matdeterminant(3, z->cov, nullptr)) + 1.5 * ln2pi, 1e-9);
}

// With equal members even the largest eigenvalue is 0, so raising the others to 1 % of it would
// still leave a singular matrix. That case and a single member both have to fall back on the
// default diagonal.
TEST(MixtureStatistics, FullCovarianceDefaults) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{1, 2, 3}, {1, 2, 3}, {4, 1, 4}}, false);
    mixworld w(d, 3, true, {2, 4, 1});
    // Equal members: largest eigenvalue 0, the default covariance.
    for (uint32_t o : {0u, 1u}) w.indi->groups[0].addobject(o);
    // One member.
    w.indi->groups[1].addobject(2);
    for (uint32_t g : {0u, 1u}) {
        zm2info* z = w.info(g);
        z->recompute();
        ASSERT_EQ(z->valid, 1);
        // At scale 1 the default variance is the squared range times 1e-5: ranges 2, 4 and 1 give
        // 4e-5, 16e-5 and 1e-5.
        const double v[3] = {4e-5, 16e-5, 1e-5};
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 3; ++l) {
                EXPECT_NEAR(z->cov[j][l], j == l ? v[j] : 0.0, 1e-12) << g;
                EXPECT_NEAR(z->invcov[j][l], j == l ? 1 / v[j] : 0.0, 1e-6) << g;
            }
        EXPECT_NEAR(z->logoffset, 0.5 * std::log(v[0] * v[1] * v[2]) + 1.5 * ln2pi, 1e-9);
    }
}

TEST(MixtureStatistics, FlatDirectionIsConditioned) {
    // Members on a line: one eigenvalue 0, raised to 1 % of the largest.
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false);
    mixworld w(d, 2, true, {3, 3});
    for (uint32_t o = 0; o < 4; ++o) w.indi->groups[0].addobject(o);
    zm2info* z = w.info(0);
    z->recompute();
    // Covariance 5/3 [[1,1],[1,1]]: eigenvalues 10/3 and 0 -> 1/30.
    const double big = 10.0 / 3, small = big / 100;
    EXPECT_NEAR(z->cov[0][0], (big + small) / 2, 1e-9);
    EXPECT_NEAR(z->cov[0][1], (big - small) / 2, 1e-9);
    EXPECT_NEAR(z->logoffset, 0.5 * std::log(big * small) + ln2pi, 1e-9);
}

TEST(MixtureStatistics, GetMeanStandardises) {
    datasettings keep;
    completedata = 0;
    sagemode = 0;
    dataset d({{1, 2, 3}, {3, 2, 5}}, false);
    mixworld w(d, 2, false, {2, 2, 2});
    for (uint32_t o : {0u, 1u}) w.indi->groups[0].addobject(o);
    zm2info* z = w.info(0);
    // The deviations are written by hand and recompute is not called, so the expected values
    // depend on getmean and the centre alone.
    z->stddevs[0] = 2.0f;
    z->stddevs[1] = 0.0f;
    z->stddevs[2] = 0.5f;
    const uint8_t unitnorm = runsettings.unitnorm;
    runsettings.unitnorm = 0;
    float out[3];
    z->getmean(out, 0);
    // Centre (2, 2, 4): 2 + (1 - 2) / 2, 0 for sigma 0, 4 + (3 - 4) / 0.5.
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 2.0f);
    // With unitnorm set, the vector (1.5, 0, 2) is divided by its length, the root of 2.25 + 4,
    // which is 2.5.
    runsettings.unitnorm = 1;
    z->getmean(out, 0);
    EXPECT_NEAR(out[0], 1.5 / 2.5, 1e-6);
    EXPECT_NEAR(out[2], 2.0 / 2.5, 1e-6);
    runsettings.unitnorm = unitnorm;
}

TEST(MixtureStatistics, MovesMarkTouchedAndBulkMovesLeaveMeans) {
    datasettings keep;
    completedata = 0;
    sagemode = 0;
    dataset d({{1, 1}, {3, 3}, {5, 5}}, false);
    mixworld w(d, 3, false, {4, 4});
    for (uint32_t o : {0u, 1u}) w.indi->groups[0].addobject(o);
    w.indi->groups[1].addobject(2);
    zm2info* a = w.info(0);
    zm2info* b = w.info(1);
    EXPECT_FLOAT_EQ(a->mean.mean[0], 2.0f);
    // Cleared after the setup moves, so that a set flag below can only come from the bulk move.
    a->touched = b->touched = 0;
    w.indi->bulkmove = 1;
    // Gene 1 already belongs to cluster 0. Adding it to cluster 1 also takes it out of the old
    // one, so both clusters must be marked.
    w.indi->groups[1].addobject(1);
    EXPECT_EQ(a->touched, 1);
    EXPECT_EQ(b->touched, 1);
    // Means untouched until the operator recomputes them.
    EXPECT_FLOAT_EQ(a->mean.mean[0], 2.0f);
    EXPECT_FLOAT_EQ(b->mean.mean[0], 5.0f);
    w.indi->bulkmove = 0;
    w.indi->groups[1].addobject(0);
    // The centre is (1 + 3 + 5) / 3 = 3. It includes gene 1, whose bulk move had left the mean at
    // 5, so an ordinary move also catches up on earlier bulk ones.
    EXPECT_FLOAT_EQ(b->mean.mean[0], 3.0f);
}

TEST(MixtureStatistics, CopyTakesTheGaussian) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{1, 2}, {2, 1}, {4, 1}}, false);
    mixworld w(d, 3, true, {4, 4});
    for (uint32_t o = 0; o < 3; ++o) w.indi->groups[0].addobject(o);
    zm2info* a = w.info(0);
    a->recompute();
    a->weight = 0.25;
    a->selectioncount = 3;
    // Cluster 1 has no members here, so the Gaussian it shows afterwards can only come from the
    // copy. For the same reason the comparisons are exact, with no tolerance.
    zm2info* b = w.info(1);
    b->copyfrom(a);
    EXPECT_EQ(b->weight, 0.25);
    EXPECT_EQ(b->selectioncount, 3u);
    EXPECT_EQ(b->logoffset, a->logoffset);
    for (int j = 0; j < 2; ++j)
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(b->cov[j][l], a->cov[j][l]);
            EXPECT_EQ(b->invcov[j][l], a->invcov[j][l]);
        }
    // The copy and the steps before it must not have raised any message with the host.
    EXPECT_TRUE(w.host.messages.empty());
}
