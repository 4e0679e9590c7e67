// The mixture criterion of `zm2indi`: log-likelihoods of tiny mixtures
// against hand computations, the noise component, the per-gene records.
#include "engine/mixture/zm2indi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/cluster_testkit.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

using namespace zm_cluster_test;

namespace {

const double pi = std::acos(-1.0);

// A prepared mixture individual over `data` (diagonal Gaussians, Fast
// Gauss, no arcsine) with its own distance cache.
class mixindiworld {
public:
    mixindiworld(dataset& data, uint32_t capacity, uint8_t noise) {
        savedproto = infoprototype;
        infoprototype = zm2info().newobject();
        gaussianmode = 1;
        gmixfast = 1;
        gmixasin = 0;
        gmixcorrelated = 0;
        gmixnoisemode = noise;
        const uint32_t n = uint32_t(data.table.size());
        inst.nbrobj = n;
        inst.most = capacity;
        indi = new zm2indi();
        EXPECT_TRUE(indi->prepareinstance(&inst));
        indi->distprofiles = data.table.data();
        indi->meanprofiles = data.table.data();
        bool ok = false;
        cache.allocate(&ok, n, &inst);
        EXPECT_TRUE(ok);
        indi->cache = &cache;
    }
    ~mixindiworld() {
        indi->destroy();
        infoprototype->destroy();
        infoprototype = savedproto;
        g2omodel = g2omodeltable{};
        gmixmodel = savedmodel;
        gaussianmode = 0;
        gmixfast = gmixnoisemode = 0;
    }
    mixindiworld(const mixindiworld&) = delete;
    mixindiworld& operator=(const mixindiworld&) = delete;

    double value() {
        indi->evaluate();
        return dynamic_cast<Dfitness*>(indi->criterion)->value;
    }
    // One attribute of range `range`, at scale 1 with the variance floor
    // `minvarfactor`, its normalisers and smallest determinant set.
    void oneattribute(float range, double minvarfactor) {
        gmixmodel.attrrange[0] = range;
        gmixmodel.scalefactor = 1.0;
        gmixmodel.minvarfactor = minvarfactor;
        gmixsetnormalisers(1);
        gmixsetmindeterminant(1);
    }
    // Genes 0 and 1 in cluster 0, genes 2 and 3 in cluster 1, of weights
    // `w0` and `w1`.
    void twopairs(double w0, double w1) {
        indi->groups[0].addobject(0);
        indi->groups[0].addobject(1);
        indi->groups[1].addobject(2);
        indi->groups[1].addobject(3);
        indi->zinfo(0)->weight = w0;
        indi->zinfo(1)->weight = w1;
    }

    zm_model_test::recordinghost host;
    sizedinstance inst;
    zm2indi* indi = nullptr;
    G2Obuff cache;

private:
    groupinfo* savedproto;
    gmixconstants savedmodel = gmixmodel;
};

// 1-D normal density.
double normal(double x, double m, double v) { return std::exp(-0.5 * (x - m) * (x - m) / v) / std::sqrt(2 * pi * v); }

}  // namespace

TEST(MixtureCriterion, TinyMixtureLogLikelihood) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    // Clusters {0, 2} and {10, 12} (mean 1 and 11, variance 2), one gene
    // unassigned at 5.
    dataset d({{0}, {2}, {10}, {12}, {5}}, false);
    const double xs[5] = {0, 2, 10, 12, 5};
    for (uint8_t noise : {0, 1}) {
        SCOPED_TRACE(noise ? "with noise" : "without noise");
        mixindiworld w(d, 3, noise);
        w.oneattribute(12.0f, 1e-5);
        w.twopairs(0.4, 0.4);
        w.indi->noiseweight = 0.2;
        w.indi->noisedensity = 1.0 / 12;
        w.indi->genedetail = 1;

        double expected = 0.0;
        for (double x : xs)
            expected += std::log(0.4 * normal(x, 1, 2) + 0.4 * normal(x, 11, 2) + (noise ? 0.2 / 12 : 0.0));
        EXPECT_NEAR(w.value(), expected, 1e-5 * std::fabs(expected));

        // Per-gene records.
        const uint32_t G = w.indi->groupcapacity;
        EXPECT_NEAR(w.indi->owndensities[0], 0.4 * normal(0, 1, 2), 1e-6);
        EXPECT_NEAR(w.indi->objworth[0], 0.4 * normal(0, 1, 2) + 0.4 * normal(0, 11, 2) + (noise ? 0.2 / 12 : 0.0),
                    1e-6);
        EXPECT_NEAR(w.indi->logdensities[4],
                    std::log(0.4 * normal(5, 1, 2) + 0.4 * normal(5, 11, 2) + (noise ? 0.2 / 12 : 0.0)), 1e-5);
        if (noise) {
            EXPECT_DOUBLE_EQ(w.indi->owndensities[4], 0.2 / 12);
            EXPECT_EQ(w.indi->bestother[0].group, int32_t(G));
            EXPECT_DOUBLE_EQ(w.indi->bestother[0].density, 0.2 / 12);
        } else {
            EXPECT_EQ(w.indi->owndensities[4], 0.0);
            EXPECT_EQ(w.indi->bestother[0].group, 1);
        }
        EXPECT_EQ(w.indi->bestother[4].group, 0);
        EXPECT_NEAR(w.indi->bestother[4].density, 0.4 * normal(5, 1, 2), 1e-7);

        // The result table's "Prob": a gene's posterior for its own
        // cluster, and for an unassigned gene the noise's (none without
        // noise).
        const double means[2] = {1, 11};
        const int own[5] = {0, 0, 1, 1, -1};
        for (uint32_t i = 0; i < 5; ++i) {
            const double x = xs[i];
            const double total = 0.4 * normal(x, 1, 2) + 0.4 * normal(x, 11, 2) + (noise ? 0.2 / 12 : 0.0);
            const double mine = own[i] >= 0 ? 0.4 * normal(x, means[own[i]], 2) : (noise ? 0.2 / 12 : 0.0);
            EXPECT_NEAR(w.indi->nonborobjworth[i], mine / total, 1e-6) << "gene " << i;
        }
        // The unassigned gene between the clusters is mostly noise.
        if (noise) {
            EXPECT_GT(w.indi->nonborobjworth[4], 0.5);
        }
    }
}

TEST(MixtureCriterion, LargerLikelihoodIsBetter) {
    zm2fitness a, b;
    const uint8_t kept = gaussianmode;
    gaussianmode = 1;
    a.value = -10.0;
    b.value = -20.0;
    EXPECT_TRUE(a.isbetter(&b));
    gaussianmode = kept;
}

TEST(MixtureCriterion, UnexplainedGenesCostTheirShare) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{0}, {2}, {5}, {7}}, false);
    mixindiworld w(d, 2, 0);
    gmixmodel.attrrange[0] = 7.0f;
    gmixsetnormalisers(1);
    gmixsetmindeterminant(1);
    w.indi->groups[0].addobject(0);
    w.indi->groups[0].addobject(1);
    w.indi->zinfo(0)->weight = 0.0;  // the only cluster has no weight, no noise
    EXPECT_DOUBLE_EQ(w.value(), -1e30);
}

TEST(MixtureCriterion, FarGenesNeitherUnderflowNorOverflow) {
    // A gene 1000 standard deviations away has a log-density near -5e5: its
    // exact log-likelihood is kept rather than a total density of 0.
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{0}, {2}, {2000}}, false);
    mixindiworld w(d, 2, 0);
    gmixmodel.attrrange[0] = 2000.0f;
    gmixmodel.minvarfactor = 1e-12;
    gmixsetnormalisers(1);
    gmixsetmindeterminant(1);
    w.indi->groups[0].addobject(0);
    w.indi->groups[0].addobject(1);
    w.indi->zinfo(0)->weight = 1.0;
    const double v = w.value();
    double expected = 0.0;
    for (double x : {0.0, 2.0, 2000.0}) expected += -0.5 * (x - 1) * (x - 1) / 2 - 0.5 * std::log(2 * pi * 2);
    EXPECT_NEAR(v, expected, 1e-5 * std::fabs(expected));
    EXPECT_EQ(w.indi->objworth[2], 0.0);
}

TEST(MixtureCriterion, BestOtherTakesOnlyADensityAboveZero) {
    // Gene 0 sits in cluster 0 = {5.2, 5.4}; cluster 1 = {c, c + 0.2} lies
    // to its left (both variances 0.02).  A weighted log-density below -600
    // counts as a density of 0, which never beats the cleared record (0, 0).
    struct tc {
        float c;
        bool taken;
    };
    const tc cases[] = {{0.3f, true}, {0.0f, false}, {-0.05f, false}, {-0.5f, false}};
    for (const tc& k : cases) {
        datasettings keep;
        completedata = 1;
        sagemode = 0;
        dataset d({{5.2f}, {5.4f}, {k.c}, {k.c + 0.2f}}, false);
        mixindiworld w(d, 3, 0);
        w.oneattribute(6.0f, 1e-8);
        w.twopairs(0.5, 0.5);
        w.value();
        const double m = double(k.c) + 0.1, v = 0.02;
        const double e = std::log(0.5) - 0.5 * (5.2 - m) * (5.2 - m) / v - 0.5 * std::log(2 * pi * v);
        SCOPED_TRACE(testing::Message() << "log-density " << e);
        if (k.taken) {
            ASSERT_GT(e, -600.0);
            EXPECT_EQ(w.indi->bestother[0].group, 1);
            EXPECT_NEAR(w.indi->bestother[0].density / std::exp(e), 1.0, 1e-3);
        } else {
            ASSERT_LT(e, -600.0);
            EXPECT_EQ(w.indi->bestother[0].group, 0);
            EXPECT_EQ(w.indi->bestother[0].density, 0.0);
        }
    }
}

TEST(MixtureCriterion, AbortGivesZero) {
    datasettings keep;
    completedata = 1;
    dataset d({{0}, {2}}, false);
    mixindiworld w(d, 2, 0);
    w.indi->groups[0].addobject(0);
    abortflag = 1;
    EXPECT_EQ(w.value(), 0.0);
    abortflag = 0;
}
