// Mixture k-means, the fast assignment pass and EM on well-separated
// synthetic clusters (no slave threads; the individual's own random state).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/messages.h"
#include "tests/support/kernel_choice.h"
#include "tests/support/mixture_testkit.h"

using namespace zm_cluster_test;
using namespace zm_mixture_test;

TEST(MixtureKmeans, RecoversWellSeparatedClusters) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        datasettings keep;
        completedata = 1;
        sagemode = 0;
        std::vector<uint32_t> truth;
        dataset d(blobs({{0, 0}, {10, 0}, {0, 10}}, 15, seed, &truth), false);
        fitworld w(d, 6, 3, 0);
        const uint8_t farthest = runsettings.farthestseeds;
        runsettings.farthestseeds = 1;
        threadrandstate[0] = seed;
        const uint32_t groups = w.indi->kmeans(0, true, false, false, false, false, false, 0);
        EXPECT_EQ(groups, 3u);
        EXPECT_TRUE(samepartition(w.partition(), truth));
        // Weights follow the cluster sizes: a third each.
        double total = 0.0;
        for (uint32_t p = 0; p < w.indi->groupcount; ++p) {
            const double wk = w.indi->zinfo(w.indi->grouporder[p].grp->number)->weight;
            EXPECT_NEAR(wk, 1.0 / 3, 1e-3);
            total += wk;
        }
        EXPECT_NEAR(total, 1.0, 1e-9);
        EXPECT_FALSE(w.host.printed("Data too large for farthest cluster seeds (no SMAT).\n"));
        runsettings.farthestseeds = farthest;
    }
}

TEST(MixtureKmeans, FastPassWeightsEqualADirectComputation) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    // Two overlapping clusters on a line: the posterior sums are not 0/1.
    dataset d({{0}, {1}, {2}, {3}, {4}, {5}}, false);
    fitworld w(d, 3, 2, 1);
    for (uint32_t o : {0u, 1u, 2u}) w.indi->groups[0].addobject(o);
    for (uint32_t o : {3u, 4u, 5u}) w.indi->groups[1].addobject(o);
    w.indi->zinfo(0)->weight = 0.45;
    w.indi->zinfo(1)->weight = 0.45;
    w.indi->noiseweight = 0.1;
    w.indi->noisedensity = 0.2;
    // Direct E-step: means 1 and 4, variance 1 each.
    const double pi = std::acos(-1.0);
    auto f = [&](double x, double m) { return std::exp(-0.5 * (x - m) * (x - m)) / std::sqrt(2 * pi); };
    double r0 = 0, r1 = 0, rn = 0;
    for (int x = 0; x <= 5; ++x) {
        const double a = 0.45 * f(x, 1), b = 0.45 * f(x, 4), q = 0.1 * 0.2;
        const double t = a + b + q;
        r0 += a / t;
        r1 += b / t;
        rn += q / t;
    }
    std::vector<assignrecord> rec(6);
    w.indi->nearestgroupof(rec.data(), 0);
    EXPECT_NEAR(w.indi->zinfo(0)->weight, r0 / 6, 1e-6);
    EXPECT_NEAR(w.indi->zinfo(1)->weight, r1 / 6, 1e-6);
    EXPECT_NEAR(w.indi->noiseweight, rn / 6, 1e-6);
    EXPECT_NEAR(w.indi->change, std::max({std::fabs(0.1 - rn / 6), std::fabs(0.45 - r0 / 6), std::fabs(0.45 - r1 / 6)}),
                1e-6);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(rec[i].group, i < 3 ? 0 : 1) << i;
}

TEST(MixtureKmeans, FastPassRecordsHoldResponsibilitiesScaledToTheNewWeights) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{0}, {1}, {2}, {3}, {4}, {5}}, false);
    fitworld w(d, 3, 2, 1);
    for (uint32_t o : {0u, 1u, 2u}) w.indi->groups[0].addobject(o);
    for (uint32_t o : {3u, 4u, 5u}) w.indi->groups[1].addobject(o);
    // Weights far from what the pass finds, so that the rescaling shows.
    const double w0 = 0.1, w1 = 0.7, wn = 0.2;
    w.indi->zinfo(0)->weight = w0;
    w.indi->zinfo(1)->weight = w1;
    w.indi->noiseweight = wn;
    w.indi->noisedensity = 0.2;
    const double pi = std::acos(-1.0);
    auto f = [&](double x, double m) { return std::exp(-0.5 * (x - m) * (x - m)) / std::sqrt(2 * pi); };
    double resp0[6], resp1[6], r0 = 0, r1 = 0;
    for (int x = 0; x <= 5; ++x) {
        const double a = w0 * f(x, 1), b = w1 * f(x, 4), q = wn * 0.2;
        resp0[x] = a / (a + b + q);
        resp1[x] = b / (a + b + q);
        r0 += resp0[x];
        r1 += resp1[x];
    }
    std::vector<assignrecord> rec(6);
    ASSERT_NE(w.indi->outgid, nullptr);
    w.indi->nearestgroupof(rec.data(), 0);
    // Each responsibility scaled by new weight / old weight: the larger is
    // the gene's best, the other its second (the nearest-other record).
    for (uint32_t i = 0; i < 6; ++i) {
        const double a = resp0[i] * (r0 / 6) / w0, b = resp1[i] * (r1 / 6) / w1;
        EXPECT_EQ(rec[i].group, a > b ? 0 : 1) << i;
        EXPECT_NEAR(rec[i].distance, std::max(a, b), 1e-6) << i;
        EXPECT_EQ(w.indi->outgid[i].group, a > b ? 1 : 0) << i;
        EXPECT_NEAR(w.indi->outgid[i].distance, std::min(a, b), 1e-6) << i;
    }
}

// Weight-flip fixtures: three clusters at 1, 4 and 7 whose weights are far
// from those the pass finds, so that rescaling the responsibilities to the
// new weights reorders a gene's clusters - its third before the rescale
// becomes its second (gene 3 in the first row, gene 2 in the second).  The
// best and second of every gene are those of the rescaled
// responsibilities, whichever order the unscaled ones had.
TEST(MixtureKmeans, FastPassRanksTheResponsibilitiesRescaledToTheNewWeights) {
    const struct {
        double w[3], wn;
        uint32_t flipped;  // a gene whose second comes from the third place
    } cases[] = {{{4e-5, 0.76, 0.23976}, 2e-4, 3}, {{3.5e-5, 1.4e-5, 0.99615}, 0.0038, 2}};
    const double pi = std::acos(-1.0);
    auto f = [&](double x, double m) { return std::exp(-0.5 * (x - m) * (x - m)) / std::sqrt(2 * pi); };
    for (const auto& c : cases) {
        SCOPED_TRACE("weights " + std::to_string(c.w[0]) + " " + std::to_string(c.w[1]) + " " +
                     std::to_string(c.w[2]));
        datasettings keep;
        completedata = 1;
        sagemode = 0;
        dataset d({{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}, false);
        fitworld w(d, 3, 3, 1);
        for (uint32_t o = 0; o < 9; ++o) w.indi->groups[o / 3].addobject(o);
        for (uint32_t k = 0; k < 3; ++k) w.indi->zinfo(k)->weight = c.w[k];
        w.indi->noiseweight = c.wn;
        w.indi->noisedensity = 0.2;
        // The plain E-step and the weights it gives.
        double resp[9][3], sums[3] = {0, 0, 0}, noise = 0;
        for (int x = 0; x < 9; ++x) {
            double p[3], t = c.wn * 0.2;
            for (int k = 0; k < 3; ++k) t += p[k] = c.w[k] * f(x, 1 + 3 * k);
            for (int k = 0; k < 3; ++k) sums[k] += resp[x][k] = p[k] / t;
            noise += c.wn * 0.2 / t;
        }
        const double total = sums[0] + sums[1] + sums[2] + noise;
        std::vector<assignrecord> rec(9);
        ASSERT_NE(w.indi->outgid, nullptr);
        w.indi->nearestgroupof(rec.data(), 0);
        for (uint32_t i = 0; i < 9; ++i) {
            double v[3];
            for (int k = 0; k < 3; ++k) v[k] = resp[i][k] * (sums[k] / total) / c.w[k];
            int best = 0;
            for (int k = 1; k < 3; ++k)
                if (v[k] > v[best]) best = k;
            int second = best == 0 ? 1 : 0;
            for (int k = 0; k < 3; ++k)
                if (k != best && v[k] > v[second]) second = k;
            if (i == c.flipped) {
                // The fixture's flip: unscaled, this second is the smallest.
                for (int k = 0; k < 3; ++k) EXPECT_LE(resp[i][second], resp[i][k]) << k;
            }
            EXPECT_EQ(rec[i].group, best) << i;
            EXPECT_NEAR(rec[i].distance, v[best], 1e-6 * v[best]) << i;
            EXPECT_EQ(w.indi->outgid[i].group, second) << i;
            EXPECT_NEAR(w.indi->outgid[i].distance, v[second], 1e-6 * v[second]) << i;
        }
    }
}

// Genes that reach the corner cases of the mixture's shortcuts: ones about
// as near to two clusters, two clusters of the same values and weights
// (every gene's responsibilities and densities to them tie exactly, so
// group order decides), outliers whose second cluster lies at every
// distance (down to responsibilities in the subnormal range and below), a
// cluster whose weight is too small to keep and one of no weight; more
// genes than a fast-pass block, not a whole number of vectors.
struct hardcase {
    std::vector<std::vector<float>> points;
    std::vector<uint32_t> truth;  // 99: unassigned
    static constexpr uint32_t clusters = 6;
    hardcase() {
        const std::vector<std::vector<float>> centres = {{0, 0}, {0, 0}, {0, 6}, {6, 6}, {3, 3}, {20, 20}};
        const uint32_t size = 40;
        points = blobs(centres, size, 17, &truth);
        // Cluster 1 holds the values of cluster 0.
        std::copy(points.begin(), points.begin() + size, points.begin() + size);
        // Midway between clusters 2 and 3.
        for (float x : {2.9f, 3.0f, 3.1f}) points.push_back({x, 6.0f}), truth.push_back(2);
        // Unassigned outliers along a ray.
        for (uint32_t k = 0; k < 60; ++k)
            points.push_back({-1.0f - 0.5f * float(k), 8.0f + 2.5f * float(k)}), truth.push_back(99);
    }
    void place(zm2indi& z, uint8_t noise) const {
        for (uint32_t i = 0; i < truth.size(); ++i)
            if (truth[i] < clusters) z.groups[truth[i]].addobject(i);
        const double weights[clusters] = {0.25, 0.25, 0.15, 0.25, 1e-300, 0.0};
        for (uint32_t c = 0; c < clusters; ++c) z.zinfo(c)->weight = weights[c];
        z.noiseweight = noise ? 0.1 : 0.0;
        z.noisedensity = 1e-4;
    }
    // Runs body(world, noise) over the case placed, without the noise and
    // with it.
    static void eachnoise(const std::function<void(fitworld&, uint8_t)>& body) {
        for (uint8_t noise : {uint8_t(0), uint8_t(1)}) {
            SCOPED_TRACE(noise ? "with the noise" : "without the noise");
            datasettings keep;
            completedata = 1;
            sagemode = 0;
            const hardcase h;
            dataset d(h.points, false);
            fitworld w(d, 8, clusters, noise);
            h.place(*w.indi, noise);
            body(w, noise);
        }
    }
};

// One pass of the plain formulas over the lines the fast pass reads: every
// responsibility, the clusters' sums in gene order, the new weights and the
// change.
struct plainpass {
    struct col {
        std::vector<float> line;
        double w, lw;
        bool silent;
        int32_t k;
    };
    std::vector<col> cols;
    std::vector<std::vector<double>> resp;
    std::vector<double> rsum, newweights, scales;
    std::vector<bool> cleared;
    double rnoise = 0.0, noiseweight = 0.0, change = 0.0;
};

bool plainformulas(fitworld& w, uint8_t noise, plainpass& out) {
    zm2indi& z = *w.indi;
    const uint32_t n = z.nbrobj;
    auto& cols = out.cols;
    cols.clear();
    for (uint32_t q = 0; q < z.groupcount; ++q) {
        const uint32_t k = z.grouporder[q].grp->number;
        const float* line = w.cache.getline(k, &z, true);
        if (!line) return false;
        const double wk = z.zinfo(k)->weight;
        const bool silent = wk <= 0.0;
        cols.push_back({std::vector<float>(line, line + n), wk, silent ? -INFINITY : std::log(wk), silent, int32_t(k)});
    }
    const double inf = INFINITY;
    const double q = noise ? z.noiseweight * z.noisedensity : 0.0;
    const double lq = q > 0.0 ? std::log(q) : -inf;
    auto& resp = out.resp;
    resp.assign(cols.size(), std::vector<double>(n));
    auto& rsum = out.rsum;
    rsum.assign(cols.size(), 0.0);
    double& rnoise = out.rnoise;
    rnoise = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        double t = lq, u = lq == -inf ? 0.0 : 1.0;
        for (const auto& c : cols) {
            const double e = c.silent ? -inf : c.lw + c.line[i];
            if (e == -inf || std::isnan(e)) continue;
            if (e <= t) {
                u = u + expornothing(e - t);
            } else {
                u = u * expornothing(t - e) + 1.0;
                t = e;
            }
        }
        const double l = t == -inf ? -inf : t + std::log(u);
        rnoise += l == -inf || lq == -inf ? 0.0 : expornothing(lq - l);
        for (size_t c = 0; c < cols.size(); ++c) {
            const double e = cols[c].silent ? -inf : cols[c].lw + cols[c].line[i];
            resp[c][i] = l == -inf || e == -inf ? 0.0 : expornothing(e - l);
            rsum[c] += resp[c][i];
        }
    }
    double total = noise ? rnoise : 0.0;
    for (double r : rsum) total += r;
    const double s = total > 1e-300 ? 1.0 / total : 1e300;
    out.noiseweight = s * rnoise;
    out.change = std::fabs(out.noiseweight - z.noiseweight);
    out.newweights.assign(cols.size(), 0.0);
    out.scales.assign(cols.size(), 1.0);
    out.cleared.assign(cols.size(), false);
    for (size_t c = 0; c < cols.size(); ++c) {
        out.newweights[c] = cols[c].w;
        if (cols[c].w >= 1e-299) {
            out.newweights[c] = s * rsum[c];
            out.change = std::max(out.change, std::fabs(cols[c].w - out.newweights[c]));
            out.scales[c] = cols[c].w > 1e-300 ? out.newweights[c] / cols[c].w : 1e300;
        } else {
            out.cleared[c] = true;
        }
    }
    return true;
}

// The fast pass takes only the exponentials that can change a result; its
// records, nearest-other records, weights and change must be those of the
// plain formulas to the bit, with the wide steps and without them.
class FastPassKernels : public zm_kernel_test::KernelChoice {};

TEST_P(FastPassKernels, EqualThePlainFormulasBitForBit) {
    uint32_t subnormalseconds = 0, ties = 0;
    hardcase::eachnoise([&](fitworld& w, uint8_t noise) {
        zm2indi& z = *w.indi;
        const uint32_t n = z.nbrobj;
        ASSERT_NE(z.outgid, nullptr);

        for (uint32_t round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            plainpass plain;
            ASSERT_TRUE(plainformulas(w, noise, plain));
            const auto& cols = plain.cols;
            const auto& resp = plain.resp;
            const auto& scales = plain.scales;
            const auto& cleared = plain.cleared;
            const auto& newweights = plain.newweights;
            const double noiseweight = plain.noiseweight;
            const double change = plain.change;
            const int32_t G = int32_t(z.groupcapacity);
            std::vector<zm2indi::fitrecord> want(n, {0.0, G, 0.0, G});
            for (uint32_t i = 0; i < n; ++i) {
                zm2indi::fitrecord& g = want[i];
                double values[8];
                for (size_t c = 0; c < cols.size(); ++c) {
                    const double v = values[c] = cleared[c] ? 0.0 : resp[c][i] * scales[c];
                    if (v > g.bestvalue) {
                        g.secondvalue = g.bestvalue;
                        g.second = g.best;
                        g.bestvalue = v;
                        g.best = cols[c].k;
                    } else if (v > g.secondvalue) {
                        g.secondvalue = v;
                        g.second = cols[c].k;
                    }
                }
                if (g.secondvalue > 0.0 && g.secondvalue < 0x1p-1000) ++subnormalseconds;
                for (size_t a = 0; a < cols.size(); ++a)
                    for (size_t b = a + 1; b < cols.size(); ++b)
                        if (values[a] > 0.0 && values[a] == values[b]) ++ties;
            }

            std::vector<outgidtype> before(z.outgid, z.outgid + n);
            std::vector<assignrecord> got(n);
            z.nearestgroupof(got.data(), round);
            uint32_t wrong = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const outgidtype expected = want[i].best == G ? before[i] : outgidtype{want[i].secondvalue, want[i].second};
                // The record is packed: its distance is read by value.
                const double second = z.outgid[i].distance, expectedsecond = expected.distance;
                const bool same = got[i].group == want[i].best && std::memcmp(&got[i].distance, &want[i].bestvalue, 8) == 0 &&
                                  z.outgid[i].group == expected.group && std::memcmp(&second, &expectedsecond, 8) == 0;
                if (!same && ++wrong <= 5)
                    ADD_FAILURE() << "gene " << i << ": best " << got[i].group << " " << got[i].distance << " second "
                                  << z.outgid[i].group << " " << z.outgid[i].distance << ", plainly " << want[i].best
                                  << " " << want[i].bestvalue << " " << expected.group << " " << expected.distance;
            }
            EXPECT_EQ(wrong, 0u);
            EXPECT_EQ(z.noiseweight, noiseweight);
            EXPECT_EQ(z.change, change);
            for (size_t c = 0; c < cols.size(); ++c) EXPECT_EQ(z.zinfo(uint32_t(cols[c].k))->weight, newweights[c]) << c;
        }
    });
    // The fixture reaches the cases it is made for.
    EXPECT_GT(subnormalseconds, 0u);
    EXPECT_GT(ties, 0u);
}

ZM_BOTH_KERNELS(FastPassKernels);

// The fast pass leaves out a responsibility below 2^-54 of its cluster's
// running sum: adding it could not change the sum.  Its bound is taken when
// the sum has doubled, so it must also hold when the sum lies just below a
// power of two, where the sum's last bit is worth 2^-53 of it: a
// responsibility between 2^-54 and 2^-53 of such a sum rounds the sum up and
// must be taken.  Eight genes of cluster A with shares just below 1 (the
// noise takes a little), the last ones the nearest to its mean, bring A's
// sum to just below 8 and double it at the eighth; the ninth gene, the
// first of cluster B and the first of the next vector of eight, is placed
// where its share of A lies in that window.
TEST(MixtureKmeans, FastPassTakesAResponsibilityThatChangesASumJustBelowAPowerOfTwo) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    // A's genes by rising share (B lies above them), so that A's sum
    // doubles at genes 1, 3 and 7.
    const std::vector<float> a = {0.3f, -0.3f, 0.2f, -0.2f, 0.1f, -0.1f, 0.0f, 0.0f};
    // One world with gene 8 at p: the plain pass, A's sum after gene 7, and
    // whether the case is reached; with `run` also the fast pass, checked.
    const auto at = [&](float p, bool run, double* share) {
        std::vector<std::vector<float>> values;
        for (float v : a) values.push_back({v});
        for (float v : {p, p + 0.5f, p + 1.0f}) values.push_back({v});
        dataset d(values, false);
        fitworld w(d, 3, 2, 1);
        for (uint32_t o = 0; o < 8; ++o) w.indi->groups[0].addobject(o);
        for (uint32_t o : {8u, 9u, 10u}) w.indi->groups[1].addobject(o);
        w.indi->zinfo(0)->weight = 0.45;
        w.indi->zinfo(1)->weight = 0.45;
        w.indi->noiseweight = 0.1;
        w.indi->noisedensity = 0.2;
        plainpass plain;
        if (!plainformulas(w, 1, plain) || plain.cols[0].k != 0) return false;
        const std::vector<double>& ra = plain.resp[0];
        *share = ra[8];
        // A's sum and the sum its bound was last taken from, as the pass
        // keeps them (the bound taken again whenever the sum has doubled).
        double sum = 0.0, mark = 0.0;
        for (uint32_t i = 0; i < 8; ++i) {
            sum += ra[i];
            if (sum >= 2.0 * mark) mark = sum;
        }
        // Gene 8's share changes A's sum, and is below e^-36.8 of the sum
        // the bound rests on (a bound too loose by 0.7 in the log); A's
        // weight shows whether it was taken.
        const auto weightof = [&](bool taken) {
            double s = sum;
            if (taken) s += ra[8];
            for (uint32_t i = 9; i < 11; ++i) s += ra[i];
            return (1.0 / (plain.rnoise + s + plain.rsum[1])) * s;
        };
        if (!(mark == sum && sum >= 6.0 && sum < 8.0 && sum + ra[8] != sum && ra[8] < mark * std::exp(-36.8) &&
              weightof(true) != weightof(false)))
            return false;
        if (run) {
            std::vector<assignrecord> rec(11);
            w.indi->nearestgroupof(rec.data(), 0);
            EXPECT_EQ(w.indi->zinfo(0)->weight, plain.newweights[0]) << "gene 8 at " << p;
            EXPECT_EQ(w.indi->zinfo(1)->weight, plain.newweights[1]);
            EXPECT_EQ(w.indi->noiseweight, plain.noiseweight);
        }
        return true;
    };
    // Gene 8's share falls as it moves away: the place where it is 6e-16
    // by bisection, then the places around it.
    double share = 0.0;
    float lo = 0.5f, hi = 6.0f;
    for (int step = 0; step < 40; ++step) {
        const float mid = 0.5f * (lo + hi);
        at(mid, false, &share);
        (share > 6e-16 ? lo : hi) = mid;
    }
    bool reached = false;
    for (int k = 0; k < 400 && !reached; ++k) {
        const float p = lo + float((k % 2 ? 1 : -1) * (k / 2)) * 1e-5f;
        reached = at(p, false, &share) && at(p, true, &share);
    }
    EXPECT_TRUE(reached) << "no place of gene 8 reaches the case";
}

// The evaluation decides the best other cluster on the log-densities where
// they are far enough apart and takes the far rescales of its log-sums
// without the exponential: criterion, per-gene worths, own densities and
// best others must be those of the plain formulas to the bit, with the wide
// log-sums and without them.
class EvaluationKernels : public zm_kernel_test::KernelChoice {};

TEST_P(EvaluationKernels, EqualThePlainFormulasBitForBit) {
    uint32_t ties = 0;
    hardcase::eachnoise([&](fitworld& w, uint8_t noise) {
        zm2indi& z = *w.indi;
        const uint32_t n = z.nbrobj;
        ASSERT_NE(z.bestother, nullptr);
        ASSERT_NE(z.owndensities, nullptr);
        ASSERT_NE(z.objworth, nullptr);
        for (uint32_t round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const double inf = INFINITY;
            auto plaindensity = [](double e) { return e > 600.0 ? 1e300 : (e < -600.0 ? 0.0 : std::exp(e)); };
            std::vector<double> top(n, -inf), sum(n, 0.0), own(n, 0.0);
            std::vector<bestothertype> other(n, bestothertype{0.0, 0});
            auto add = [&](uint32_t i, double e) {
                if (e == -inf || std::isnan(e)) return;
                if (e <= top[i]) {
                    sum[i] = sum[i] + expornothing(e - top[i]);
                } else {
                    sum[i] = sum[i] * expornothing(top[i] - e) + 1.0;
                    top[i] = e;
                }
            };
            for (uint32_t q = 0; q < z.groupcount; ++q) {
                const uint32_t k = z.grouporder[q].grp->number;
                const double wk = z.zinfo(k)->weight;
                const double lw = wk > 0.0 ? std::log(wk) : -inf;
                const float* line = w.cache.getline(k, &z, true);
                ASSERT_NE(line, nullptr);
                for (uint32_t i = 0; i < n; ++i) {
                    const double e = lw + line[i];
                    add(i, e);
                    const double pd = plaindensity(e);
                    if (z.groupof[i] == k) {
                        own[i] = pd;
                    } else if (pd > other[i].density) {
                        other[i] = {pd, int32_t(k)};
                    } else if (pd > 0.0 && pd == other[i].density) {
                        ++ties;
                    }
                }
            }
            const int32_t G = int32_t(z.groupcapacity);
            if (noise) {
                const double q = z.noiseweight * z.noisedensity;
                for (uint32_t i = 0; i < n; ++i) {
                    add(i, q > 0.0 ? std::log(q) : -inf);
                    if (z.groupof[i] == uint32_t(G))
                        own[i] = q;
                    else if (q > other[i].density)
                        other[i] = {q, G};
                }
            }
            double criterion = 0.0;
            std::vector<double> worth(n);
            for (uint32_t i = 0; i < n; ++i) {
                const double l = top[i] == -inf ? -inf : top[i] + std::log(sum[i]);
                worth[i] = l > kv_gmixmaxlog ? 1e300 : (l == -inf ? 0.0 : std::exp(l));
                criterion += l == -inf ? -1e30 / double(n) : l;
            }

            auto* value = dynamic_cast<Dfitness*>(z.evaluate());
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->value, criterion);
            uint32_t wrong = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const bool same = std::memcmp(&z.objworth[i], &worth[i], 8) == 0 &&
                                  std::memcmp(&z.owndensities[i], &own[i], 8) == 0 &&
                                  std::memcmp(&z.bestother[i].density, &other[i].density, 8) == 0 &&
                                  z.bestother[i].group == other[i].group;
                if (!same && ++wrong <= 5)
                    ADD_FAILURE() << "gene " << i << ": worth " << z.objworth[i] << " own " << z.owndensities[i]
                                  << " other " << z.bestother[i].group << " " << z.bestother[i].density
                                  << ", plainly " << worth[i] << " " << own[i] << " " << other[i].group << " "
                                  << other[i].density;
            }
            EXPECT_EQ(wrong, 0u);
            // Next round from the weights a fast pass gives.
            std::vector<assignrecord> records(n);
            z.nearestgroupof(records.data(), 0);
        }
    });
    // Equal densities of two clusters (cluster 1 repeats cluster 0).
    EXPECT_GT(ties, 0u);
}

ZM_BOTH_KERNELS(EvaluationKernels);

TEST(MixtureKmeans, FittedGroupingKeepsClustersAndNormalisesWeights) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    std::vector<uint32_t> truth;
    dataset d(blobs({{0, 0}, {10, 10}}, 10, 7, &truth), false);
    fitworld w(d, 4, 2, 0);
    for (uint32_t i = 0; i < 20; ++i) w.indi->groups[truth[i]].addobject(i);
    w.indi->zinfo(0)->weight = 3.0;
    w.indi->zinfo(1)->weight = 1.0;
    EXPECT_EQ(w.indi->kmeans(0, false, false, false, false, true, false, 0), 2u);
    EXPECT_TRUE(samepartition(w.partition(), truth));
    EXPECT_NEAR(w.indi->zinfo(0)->weight, 0.5, 1e-6);
}

TEST(MixtureKmeans, FarGenesGoToTheNoise) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    std::vector<uint32_t> truth;
    auto p = blobs({{0, 0}, {10, 0}}, 12, 11, &truth);
    p.push_back({5, 40});  // far from both
    dataset d(p, false);
    fitworld w(d, 4, 2, 1);
    w.indi->noisedensity = 1.0 / (10.0 * 40.0);
    threadrandstate[0] = 5;
    EXPECT_EQ(w.indi->kmeans(0, true, false, false, false, false, false, 0), 2u);
    EXPECT_EQ(w.indi->groupof[24], w.indi->groupcapacity);
    std::vector<uint32_t> part = w.partition();
    part.pop_back();
    EXPECT_TRUE(samepartition(part, truth));
}

TEST(MixtureEm, RecoversMeansWeightsAndPartition) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    std::vector<uint32_t> truth;
    // 20 genes around (0, 0), 10 around (8, 3).
    auto a = blobs({{0, 0}}, 20, 21, &truth);
    std::vector<uint32_t> t2;
    auto b = blobs({{8, 3}}, 10, 22, &t2);
    for (auto& v : b) a.push_back(v), truth.push_back(1);
    for (uint8_t noise : {0, 1}) {
        SCOPED_TRACE(noise ? "noise" : "no noise");
        // (The instance of the world releases the gene matrix when it goes.)
        dataset d(a, false);
        fitworld w(d, 4, 2, noise);
        w.indi->noisedensity = 1.0 / 1000.0;
        // A start with two genes in the wrong cluster.
        for (uint32_t i = 0; i < 30; ++i) w.indi->groups[truth[i]].addobject(i);
        w.indi->groups[1].addobject(0);
        w.indi->groups[0].addobject(25);
        EXPECT_EQ(w.indi->em(0, false), 2u);
        EXPECT_TRUE(samepartition(w.partition(), truth));
        zm2info* z0 = w.indi->zinfo(w.indi->groupof[1]);
        zm2info* z1 = w.indi->zinfo(w.indi->groupof[29]);
        // Direct means of the blobs.
        double m0[2] = {0, 0}, m1[2] = {0, 0};
        for (uint32_t i = 0; i < 30; ++i)
            for (int j = 0; j < 2; ++j) (truth[i] ? m1 : m0)[j] += d.table[i][j] / (truth[i] ? 10.0 : 20.0);
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(z0->emmeans[j], m0[j], 1e-3);
            EXPECT_NEAR(z1->emmeans[j], m1[j], 1e-3);
        }
        // Variances: the posterior-weighted mean square about the mean, over
        // the posterior sum (the cluster size here), not size - 1.
        double v0[2] = {0, 0}, v1[2] = {0, 0};
        for (uint32_t i = 0; i < 30; ++i)
            for (int j = 0; j < 2; ++j) {
                const double y = d.table[i][j] - (truth[i] ? m1 : m0)[j];
                (truth[i] ? v1 : v0)[j] += y * y / (truth[i] ? 10.0 : 20.0);
            }
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(z0->emvariances[j] / v0[j], 1.0, 0.01) << j;
            EXPECT_NEAR(z1->emvariances[j] / v1[j], 1.0, 0.01) << j;
        }
        EXPECT_NEAR(z0->weight, 2.0 / 3, 1e-3);
        EXPECT_NEAR(z1->weight, 1.0 / 3, 1e-3);
        EXPECT_NEAR(z0->weight + z1->weight + w.indi->noiseweight, 1.0, 1e-9);
    }
}

TEST(MixtureEm, SingleGeneClustersTargetingEachOtherKeepTheirGenes) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{0, 0}, {0.1f, 0}, {5, 5}, {5.1f, 5}, {9, 0}}, false);
    fitworld w(d, 4, 2, 0);
    w.indi->groups[0].addobject(0);
    w.indi->groups[0].addobject(1);
    w.indi->groups[1].addobject(2);
    w.indi->groups[1].addobject(3);
    w.indi->groups[2].addobject(4);
    // Start mode 2 keeps the EM parameters given here: cluster 1 sits on
    // gene 4 and cluster 2 on the pair (2, 3), so the last gene of cluster
    // 2 heads for cluster 1 while the pair heads for cluster 2.  Nobody may
    // close a cluster that others still head for, and the fit ends with the
    // roles exchanged.
    const float centres[3][2] = {{0.05f, 0}, {9, 0}, {5.05f, 5}};
    for (uint32_t g = 0; g < 3; ++g) {
        zm2info* z = w.indi->zinfo(g);
        for (int j = 0; j < 2; ++j) {
            z->emmeans[j] = centres[g][j];
            z->emvariances[j] = 1.0f;
        }
        z->weight = 1.0;
    }
    w.indi->em(2, false);
    EXPECT_EQ(w.indi->groupcount, 3u);
    EXPECT_TRUE(samepartition(w.partition(), {0, 0, 2, 2, 1}));
    EXPECT_EQ(w.indi->groupof[4], 1u);
}

TEST(MixtureReports, FitColoursClampToTheColourRange) {
    datasettings keep;
    completedata = 1;
    dataset d({{0}, {1}, {2}, {3}}, false);
    fitworld w(d, 2, 1, 0);
    // own b, best other a.
    const double own[4] = {1.0, 1.0, 0.5, 0.0};
    const double other[4] = {0.0, 1.0, 2.0, 0.0};
    for (uint32_t i = 0; i < 4; ++i) {
        w.indi->owndensities[i] = own[i];
        w.indi->bestother[i] = {other[i], 0};
    }
    uint32_t colours[4];
    int32_t sizes[4];
    w.indi->fitcolors(colours, sizes);
    EXPECT_EQ(colours[0], 0x00FF00u);  // no competitor: green
    EXPECT_EQ(sizes[0], 16);
    EXPECT_EQ(colours[1], 0x0000FFu);  // as likely elsewhere: red
    EXPECT_EQ(sizes[1], 47);
    EXPECT_EQ(colours[2], 0x0000FFu);  // better elsewhere: clamped to red
    EXPECT_EQ(sizes[2], 47);
    EXPECT_EQ(colours[3], 0x0000FFu);  // nothing known: c = 0
    compareindividual = w.indi;
    w.indi->fitcolors(colours, sizes);
    EXPECT_EQ(colours[0], 0x00807Fu);
    EXPECT_EQ(sizes[3], 32);
    compareindividual = nullptr;
}

TEST(MixtureEm, FullCovariancesRecoverElongatedClusters) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    // Two parallel elongated clusters along the diagonal, close across it:
    // only a full covariance separates them cleanly.
    std::mt19937 rng(31);
    std::normal_distribution<float> along(0.0f, 3.0f), across(0.0f, 0.15f);
    std::vector<std::vector<float>> p;
    std::vector<uint32_t> truth;
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < 25; ++k) {
            const float t = along(rng), u = across(rng) + (c ? 1.5f : -1.5f);
            p.push_back({t + u, t - u});
            truth.push_back(c);
        }
    dataset d(p, false);
    fitworld w(d, 4, 2, 0, 1);
    for (uint32_t i = 0; i < 50; ++i) w.indi->groups[truth[i]].addobject(i);
    w.indi->groups[1].addobject(3);  // one gene starts in the wrong cluster
    EXPECT_EQ(w.indi->emc(0, false), 2u);
    EXPECT_TRUE(samepartition(w.partition(), truth));
    // The fitted covariance of cluster 0 against a direct computation over
    // its members (posteriors are 0/1 up to rounding here).
    zm2info* z = w.indi->zinfo(w.indi->groupof[0]);
    double m[2] = {0, 0}, c[2][2] = {};
    for (uint32_t i = 0; i < 25; ++i)
        for (int j = 0; j < 2; ++j) m[j] += d.table[i][j] / 25.0;
    for (uint32_t i = 0; i < 25; ++i)
        for (int j = 0; j < 2; ++j)
            for (int l = 0; l < 2; ++l) c[j][l] += (d.table[i][j] - m[j]) * (d.table[i][l] - m[l]) / 25.0;
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(z->emmeans[j], m[j], 1e-3);
        for (int l = 0; l < 2; ++l) EXPECT_NEAR(z->cov[j][l], c[j][l], 1e-2 * (1 + std::fabs(c[j][l])));
    }
    EXPECT_NEAR(z->weight, 0.5, 1e-3);
}

TEST(MixtureEm, DegenerateCovarianceAtManyExperimentsEnds) {
    // 120 experiments, members nearly equal: every determinant underflows.
    // The conditioning must end (compared in logs) with finite offsets.
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    const uint32_t m = 120;
    std::vector<std::vector<float>> p(6, std::vector<float>(m, 0.0f));
    for (uint32_t i = 0; i < 6; ++i)
        for (uint32_t j = 0; j < m; ++j) p[i][j] = (i < 3 ? 0.0f : 50.0f) + (j == 0 ? 100.0f : 0.0f) + 1e-4f * float(i);
    p[0][1] = 100.0f;  // a range in every experiment
    for (uint32_t j = 1; j < m; ++j) p[5][j] += 10.0f;
    dataset d(p, false);
    fitworld w(d, 3, 2, 0, 1);
    for (uint32_t i = 0; i < 6; ++i) w.indi->groups[i < 3 ? 0 : 1].addobject(i);
    EXPECT_EQ(w.indi->emc(0, false), 2u);
    for (uint32_t p2 = 0; p2 < w.indi->groupcount; ++p2) {
        zm2info* z = w.indi->zinfo(w.indi->grouporder[p2].grp->number);
        EXPECT_TRUE(std::isfinite(z->logoffset));
        EXPECT_GT(z->logoffset, gmixmodel.halflognormaliser + 0.5 * gmixmodel.logmindeterminant);
    }
}

namespace {

// A generator state whose first draw below n is `want`.
uint32_t statedrawing(uint32_t n, uint32_t want) {
    for (uint32_t s = 1;; ++s) {
        uint32_t t = s;
        if (randomdraw(t, n) == want) return s;
    }
}

// Farthest-point seeding recomputed by brute force: the first seed drawn,
// then each time the unchosen gene (in the evolving table order) of
// largest summed Euclidean distance to the chosen ones.
std::vector<uint32_t> referenceseeds(const std::vector<std::vector<float>>& p, uint32_t k, uint32_t first) {
    const uint32_t n = uint32_t(p.size());
    std::vector<uint32_t> places(n);
    for (uint32_t i = 0; i < n; ++i) places[i] = i;
    std::swap(places[0], places[first]);
    auto dist = [&](uint32_t a, uint32_t b) {
        double s = 0.0;
        for (size_t j = 0; j < p[a].size(); ++j) s += double(p[a][j] - p[b][j]) * (p[a][j] - p[b][j]);
        return double(float(std::sqrt(s)));
    };
    for (uint32_t s = 1; s < k; ++s) {
        uint32_t best = s;
        double top = -1.0;
        for (uint32_t c = s; c < n; ++c) {
            double sum = 0.0;
            for (uint32_t q = 0; q < s; ++q) sum += dist(places[c], places[q]);
            if (sum > top + 1e-9) top = sum, best = c;
        }
        std::swap(places[s], places[best]);
    }
    places.resize(k);
    return places;
}

}  // namespace

TEST(MixtureKmeans, FarthestSeedsOfAnEmptyFittedGrouping) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    // A(0,0) B(1,0) C(0,8) D(9,0) E(9,9) F(4,4).
    const std::vector<std::vector<float>> p = {{0, 0}, {1, 0}, {0, 8}, {9, 0}, {9, 9}, {4, 4}};
    struct seedcase {
        uint32_t first;
        std::vector<uint32_t> seeds;
    };
    // From A: E is farthest (12.73); then D (9 + 9 = 18) beats C (8 + 9.06),
    // B (1 + 12.04) and F (5.66 + 7.07).  From F: E (7.07), then A
    // (5.66 + 12.73) beats B (5 + 12.04), D (6.40 + 9) and C (5.66 + 9.06).
    for (const seedcase& c : {seedcase{0, {0, 4, 3}}, seedcase{5, {5, 4, 0}}}) {
        SCOPED_TRACE("first " + std::to_string(c.first));
        dataset d(p, false);
        fitworld w(d, 6, 3, 0);
        const uint8_t farthest = runsettings.farthestseeds;
        runsettings.farthestseeds = 1;
        threadrandstate[0] = statedrawing(6, c.first);
        w.indi->kmeans(0, false, true, false, false, true, false, 0);
        runsettings.farthestseeds = farthest;
        ASSERT_EQ(w.indi->seedcount, 3u);
        EXPECT_EQ(std::vector<uint32_t>(w.indi->seeds.get(), w.indi->seeds.get() + 3), c.seeds);
        EXPECT_FALSE(w.host.printed("Data too large for farthest cluster seeds (no SMAT).\n"));
    }
}

TEST(MixtureKmeans, FarthestSeedsMatchABruteForceOracle) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    const auto p = randomprofiles(40, 3, 0.0, false, 77);
    for (uint32_t k : {2u, 5u, 9u}) {
        for (uint32_t first : {0u, 17u, 39u}) {
            SCOPED_TRACE("k " + std::to_string(k) + " first " + std::to_string(first));
            dataset d(p, false);
            fitworld w(d, 12, k, 0);
            const uint8_t farthest = runsettings.farthestseeds;
            runsettings.farthestseeds = 1;
            threadrandstate[0] = statedrawing(40, first);
            w.indi->kmeans(0, false, true, false, false, true, false, 0);
            runsettings.farthestseeds = farthest;
            ASSERT_EQ(w.indi->seedcount, k);
            EXPECT_EQ(std::vector<uint32_t>(w.indi->seeds.get(), w.indi->seeds.get() + k), referenceseeds(p, k, first));
        }
    }
}

TEST(MixtureKmeans, FarthestSeedsWithoutDistanceRowsAreRandom) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    dataset d({{0, 0}, {1, 0}, {0, 8}, {9, 0}, {9, 9}, {4, 4}}, false);
    fitworld w(d, 6, 3, 0);
    const uint8_t farthest = runsettings.farthestseeds;
    runsettings.farthestseeds = 1;
    const uint32_t rows = w.inst.distancerowcount;
    w.inst.distancerowcount = 0;
    threadrandstate[0] = 12345;
    // Random seeds: position k exchanged with k + draw(N - k).
    uint32_t state = 12345;
    std::vector<uint32_t> expected = {0, 1, 2, 3, 4, 5};
    for (uint32_t k = 0; k < 3; ++k) std::swap(expected[k], expected[k + randomdraw(state, 6 - k)]);
    expected.resize(3);
    w.indi->kmeans(0, false, true, false, false, true, false, 0);
    w.inst.distancerowcount = rows;
    runsettings.farthestseeds = farthest;
    EXPECT_TRUE(w.host.printed("Data too large for farthest cluster seeds (no SMAT).\n", 255));
    ASSERT_EQ(w.indi->seedcount, 3u);
    EXPECT_EQ(std::vector<uint32_t>(w.indi->seeds.get(), w.indi->seeds.get() + 3), expected);
}

// A single-gene cluster has no density for any other gene.  A gene far from
// every cluster (real log-densities of about -1e5) must not be drawn into
// it: without noise it goes to the cluster that explains it best, with
// noise to the noise.
TEST(MixtureKmeans, AGeneFarFromEveryClusterNeverJoinsASingleton) {
    for (uint8_t noise : {0, 1}) {
        SCOPED_TRACE("noise mode " + std::to_string(noise));
        datasettings keep;
        completedata = 1;
        sagemode = 0;
        dataset d({{0}, {1}, {2}, {3}, {10}, {11}, {12}, {13}, {50}, {1000}}, false);
        fitworld w(d, 4, 3, noise);
        g2omodel.singletondensity = 1e-3;
        for (uint32_t o : {0u, 1u, 2u, 3u}) w.indi->groups[0].addobject(o);
        for (uint32_t o : {4u, 5u, 6u, 7u}) w.indi->groups[1].addobject(o);
        w.indi->groups[2].addobject(8);
        w.indi->zinfo(0)->weight = w.indi->zinfo(1)->weight = 0.4;
        w.indi->zinfo(2)->weight = 0.1;
        w.indi->noiseweight = noise ? 0.1 : 0.0;
        w.indi->noisedensity = 1e-3;
        const int32_t far = noise ? int32_t(w.indi->groupcapacity) : 1;

        std::vector<assignrecord> rec(10);
        w.indi->nearestgroupof(rec.data(), 0);
        EXPECT_EQ(rec[9].group, far);
        EXPECT_EQ(rec[8].group, 2) << "the singleton keeps its own gene";

        // The gene costs its real log-density, far below any placeholder.
        w.indi->genedetail = 1;
        w.indi->evaluate();
        w.indi->genedetail = 0;
        if (!noise) {
            EXPECT_LT(w.indi->logdensities[9], -1e4);
        }

        // A fitted refinement keeping single-gene clusters settles the
        // far gene the same way.
        w.indi->kmeans(0, false, false, true, false, true, false, 0);
        EXPECT_EQ(int32_t(w.indi->groupof[9]), far);
    }
}

// Missing values are no coordinates: a fit over genes that lack a value here
// and there finds the same clusters, and every density stays finite.
TEST(MixtureKmeans, GenesWithMissingValuesAreClusteredOnTheirPresentValues) {
    datasettings keep;
    completedata = 0;
    sagemode = 0;
    std::vector<uint32_t> truth;
    auto p = blobs({{0, 0, 0}, {10, 0, 5}}, 12, 31, &truth);
    for (uint32_t i = 0; i < p.size(); i += 5) p[i][i % 3] = kv_missing;
    dataset d(p, false);
    fitworld w(d, 4, 2, 0);
    for (uint32_t j = 0; j < 3; ++j) EXPECT_LT(gmixmodel.attrrange[j], 100.0f) << "range of experiment " << j;
    threadrandstate[0] = 9;
    EXPECT_EQ(w.indi->kmeans(0, true, false, false, false, false, false, 0), 2u);
    EXPECT_TRUE(samepartition(w.partition(), truth));
    auto* value = dynamic_cast<Dfitness*>(w.indi->evaluate());
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(std::isfinite(value->value));
    EXPECT_GT(value->value, -1e4) << "every gene explained by a density";
}

// The fitted k-means stops once two passes moved no gene and no weight
// changed by 1e-6 or more.  Two overlapping clusters whose genes all stay
// put: the passes are a pure iteration of the mixing weights, replayed here
// on the cache's own log-density lines; the report counts the passes less
// one.
TEST(MixtureKmeans, AFittedRefinementStopsWhenTheWeightsSettle) {
    struct {
        std::vector<std::vector<float>> genes;
        uint32_t first;  // genes 0 .. first - 1 in cluster 0, the rest in 1
        bool slow;       // the weights take a few passes to settle
    } cases[] = {
        {{{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}, 3, true},
        {{{0}, {1}, {2}, {10}, {11}, {12}}, 3, false},  // settled from the start: two passes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slow ? "slow" : "settled");
        datasettings keep;
        completedata = 1;
        sagemode = 0;
        const uint32_t n = uint32_t(c.genes.size());
        dataset d(c.genes, false);
        fitworld w(d, 3, 2, 0);
        static std::vector<std::string>* worklog = nullptr;
        std::vector<std::string> lines;
        worklog = &lines;
        setworkwritefunc([](const char* t) { worklog->emplace_back(t ? t : ""); });
        const uint8_t monitor = monitorenabled.exchange(1);
        std::vector<uint32_t> truth(n);
        for (uint32_t o = 0; o < n; ++o) {
            truth[o] = o < c.first ? 0 : 1;
            w.indi->groups[truth[o]].addobject(o);
        }
        w.indi->zinfo(0)->weight = w.indi->zinfo(1)->weight = 0.5;
        w.indi->claimthreaddata();
        std::vector<double> line[2];
        for (uint32_t k = 0; k < 2; ++k) {
            const float* l = w.cache.getline(k, w.indi, true);
            ASSERT_NE(l, nullptr);
            line[k].assign(l, l + n);
        }
        // The replay: passes until the second stable one with a change below 1e-6.
        double wt[2] = {0.5, 0.5};
        uint32_t passes = 0;
        double change = 1.0;
        while ((passes < 2 || change >= 1e-6) && passes < 100) {
            double r[2] = {0, 0};
            for (uint32_t i = 0; i < n; ++i) {
                const double a = wt[0] * std::exp(line[0][i]), b = wt[1] * std::exp(line[1][i]);
                r[0] += a / (a + b);
                r[1] += b / (a + b);
            }
            const double n0 = r[0] / (r[0] + r[1]), n1 = r[1] / (r[0] + r[1]);
            change = std::max(std::fabs(n0 - wt[0]), std::fabs(n1 - wt[1]));
            wt[0] = n0;
            wt[1] = n1;
            ++passes;
        }
        if (c.slow) {
            ASSERT_GT(passes, 3u);
        } else {
            ASSERT_EQ(passes, 2u);
        }
        ASSERT_LT(passes, 100u);

        EXPECT_EQ(w.indi->kmeans(0, false, false, false, false, true, false, 0), 2u);
        monitorenabled.store(monitor);
        worklog = nullptr;
        EXPECT_TRUE(samepartition(w.partition(), truth));
        EXPECT_NEAR(w.indi->zinfo(0)->weight, wt[0], 1e-5);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "KMG " + std::to_string(passes - 1));
    }
}
