// The marker search, the vote, k-NN and the leave-one-out against the
// brute-force references of cm_oracle.h on random fixtures.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/engine_flags.h"
#include "engine/korvexa.h"

#include "engine/classmarker/cross_validation.h"
#include "engine/classmarker/marker_search.h"
#include "engine/classmarker/marker_vote.h"
#include "tests/engine/classmarker/cm_oracle.h"
#include "tests/engine/classmarker/cm_testkit.h"

namespace {

using zm_cm_test::cmworld;
namespace oracle = zm_cm_oracle;

// The instance's analysis values as sample x gene rows, and the valid genes.
oracle::table analysisrows(zm3instance& inst, std::vector<uint8_t>* valid = nullptr) {
    // The table is a copy, sample first, so the reference keeps seeing the full data after a
    // search has cut an engine matrix down to its markers.
    const cmdtatype& m = *inst.instcmdta;
    oracle::table rows(m.nbrsamples, std::vector<float>(m.nbrcols));
    for (uint32_t s = 0; s < m.nbrsamples; ++s)
        for (uint32_t g = 0; g < m.nbrcols; ++g) rows[s][g] = m.rows[s][g];
    if (valid) {
        // A gene is valid when its filterstatus is 0. That flag is read from the global curmatrix
        // by the column number, so column g of the instance's matrix must be gene g of curmatrix,
        // and the fixture's world must still be the current one.
        valid->assign(m.nbrcols, 0);
        for (uint32_t g = 0; g < m.nbrcols; ++g) (*valid)[g] = curmatrix.objdata[g]->filterstatus == 0;
    }
    return rows;
}

// Takes a snapshot of the parameters, so a test must set its cmparams before calling this, or
// engine and reference work under different rules. The k-NN switch is not part of it and goes to
// the reference separately.
oracle::settings settingsnow(const zm3instance& inst) {
    oracle::settings p;
    p.perclass = inst.cmparams.marksperclass;
    p.percouple = inst.cmparams.markspercouple;
    p.min2ord = inst.cmparams.min2ord;
    p.allownegs = inst.cmparams.allownegs;
    p.multiclass = inst.cmparams.multiclass;
    return p;
}

// Random intensities with a few shifted genes per class and, every fifth
// gene, an exact copy of the gene before it (equal scores: the tie-break
// decides).
void randomfixture(cmworld& w, std::mt19937& rng, uint32_t genes, const std::vector<uint32_t>& sizes,
                   double missing) {
    // The median intensity is e^6, about 403. A shifted gene is then near 1210 (factor 3) or 121
    // (factor 0.3) in its class, which gives markers in both directions.
    std::lognormal_distribution<float> base(6.0f, 0.7f);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::string> names;
    std::vector<uint32_t> classof;
    for (size_t c = 0; c < sizes.size(); ++c)
        for (uint32_t k = 0; k < sizes[c]; ++k) {
            // The running number is names.size() before the push, so it counts on across the
            // classes: with sizes {3, 3} the fourth sample is K1|s3.
            names.push_back("K" + std::to_string(c) + "|s" + std::to_string(names.size()));
            classof.push_back(uint32_t(c));
        }
    std::vector<std::vector<float>> rows(genes, std::vector<float>(names.size()));
    for (uint32_t g = 0; g < genes; ++g) {
        // Genes 4, 9, 14 and so on are copies, so g - 1 exists and is itself never a copy. The
        // missing values are copied along, and no random numbers are drawn for such a gene.
        if (g % 5 == 4) {
            rows[g] = rows[g - 1];
            continue;
        }
        // With two classes this draws 0 to 3, so about half of the drawn genes are shifted in no
        // class; with four classes it is about a third. Those genes are the noise that the search
        // has to rank below the real markers.
        const uint32_t shifted = uint32_t(rng() % (sizes.size() + 2));  // beyond the classes: none
        const float factor = rng() % 2 ? 3.0f : 0.3f;
        for (size_t s = 0; s < names.size(); ++s) {
            float v = base(rng);
            if (classof[s] == shifted) v *= factor;
            // The number is drawn even when missing is 0.0, where the test can never hold. The
            // random stream therefore advances alike for every missing rate, and one seed keeps
            // giving the same intensities.
            if (u(rng) < missing) v = kv_missing;
            rows[g][s] = v;
        }
    }
    w.setdata(rows, names);
}

void expectsamemarkers(const std::vector<markertype>& got, const std::vector<oracle::marker>& want,
                       const std::string& where) {
    // The lists are compared position by position, so the order of the markers is part of the
    // expectation. The size check has to come first because want is indexed by got's length. A
    // fatal failure ends only this helper, not the calling test.
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t k = 0; k < got.size(); ++k) {
        const markertype& g = got[k];
        const oracle::marker& o = want[k];
        ASSERT_EQ(g.gene, o.gene) << where << " marker " << k;
        ASSERT_EQ(g.cls, o.cls) << where << " marker " << k;
        ASSERT_EQ(g.cls2, o.cls2) << where << " marker " << k;
        ASSERT_EQ(g.couple != 0, o.couple) << where << " marker " << k;
        ASSERT_EQ(g.negative != 0, o.negative) << where << " marker " << k;
        // The tolerance grows with the score: a score of 250 may differ by 2.5e-7, while one of
        // 0.5 may differ by 1e-9. The means and variances below are held to a fixed 1e-9.
        ASSERT_NEAR(g.score, o.score, 1e-9 * std::max(1.0, std::fabs(o.score))) << where << " marker " << k;
        ASSERT_EQ(g.presentin, o.st.pin) << where << " marker " << k;
        ASSERT_EQ(g.presentout, o.st.pout) << where << " marker " << k;
        ASSERT_NEAR(g.meanin, o.st.min, 1e-9) << where << " marker " << k;
        ASSERT_NEAR(g.varout, o.st.vout, 1e-9) << where << " marker " << k;
    }
}

TEST(MarkerSearchOracle, RandomFixturesGiveTheBruteForceMarkers) {
    for (uint32_t round = 0; round < 60; ++round) {
        // Each round has its own seed, for instance 24839 for round 2, and the messages print it,
        // so a failing round can be run again alone.
        const uint32_t seed = 9001 + round * 7919;
        std::mt19937 rng(seed);
        cmworld w;
        const uint32_t classes = 2 + rng() % 4;
        std::vector<uint32_t> sizes(classes);
        // Three to five samples per class leave at least two in a class even when one of its
        // samples is held out below.
        for (uint32_t& s : sizes) s = 3 + rng() % 3;
        randomfixture(w, rng, 40 + rng() % 40, sizes, rng() % 2 ? 0.1 : 0.0);
        // The drawn settings include the edges: no couple markers at all, a min2ord of 0, and a
        // quota of a single marker per class. Multi-class markers are allowed in three rounds out
        // of four.
        w.inst->cmparams.marksperclass = 1 + rng() % 6;
        w.inst->cmparams.markspercouple = rng() % 3;
        w.inst->cmparams.min2ord = rng() % 3;
        w.inst->cmparams.allownegs = rng() % 2;
        w.inst->cmparams.multiclass = rng() % 4 != 0;
        ASSERT_TRUE(w.inst->prepareclassmarker(nullptr)) << "seed " << seed;
        std::vector<uint8_t> valid;
        const oracle::table rows = analysisrows(*w.inst, &valid);
        const uint32_t m = uint32_t(rows.size());
        // Either the whole set, or one sample left out with its values held
        // out (as the cross-validation searches).
        std::vector<uint8_t> mask;
        std::vector<float> held;
        // mask and held are either both filled or both left empty. Empty stands for the whole set
        // and becomes a null pointer in the engine call; otherwise held is the full row of the
        // sample left out, indexed by gene.
        if (rng() % 2) {
            const uint32_t out = rng() % m;
            mask.assign(m, 1);
            mask[out] = 0;
            held = rows[out];
        }
        const std::vector<oracle::marker> want =
            oracle::search(rows, valid, w.inst->sampleclass, classes, mask, held, settingsnow(*w.inst));
        // The search cuts the matrix it is given down to the markers found, so it gets a copy and
        // the instance's own matrix stays whole.
        cmdtatype matrix;
        ASSERT_TRUE(matrix.assign(*w.inst->instcmdta));
        std::vector<markertype> got;
        const uint32_t n = markersearch(*w.inst, matrix, held.empty() ? nullptr : held.data(),
                                        mask.empty() ? nullptr : mask.data(), w.inst->sampleclass.data(), classes,
                                        got);
        ASSERT_EQ(n, got.size());
        expectsamemarkers(got, want, "seed " + std::to_string(seed));
        // After the search, column k of the matrix must hold the gene of marker k. Code that pairs
        // markers with columns by position depends on this order. When no marker is found the
        // matrix is not looked at.
        if (n) {
            ASSERT_EQ(matrix.nbrcols, n) << "seed " << seed;
            for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(uint32_t(matrix.cols[k]), got[k].gene) << "seed " << seed;
        }
    }
}

// When every class has its quota before the candidates run out, the walk
// ends there: one marker per class, each the best gene of its class.
TEST(MarkerSearchOracle, FullQuotasEndTheWalk) {
    cmworld w;
    w.inst->cmparams.marksperclass = 1;
    w.setrandom(60, {4, 4}, 5, 77);
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    std::vector<uint8_t> valid;
    const oracle::table rows = analysisrows(*w.inst, &valid);
    cmdtatype matrix;
    ASSERT_TRUE(matrix.assign(*w.inst->instcmdta));
    std::vector<markertype> got;
    // One marker for each of two classes makes exactly two. The two null pointers ask for the
    // whole set, like the empty mask and held values given to the reference.
    ASSERT_EQ(markersearch(*w.inst, matrix, nullptr, nullptr, w.inst->sampleclass.data(), 2, got), 2u);
    expectsamemarkers(got, oracle::search(rows, valid, w.inst->sampleclass, 2, {}, {}, settingsnow(*w.inst)), "quotas");
    // The count alone would also fit two markers of the same class, so the classes are checked to
    // differ.
    EXPECT_NE(got[0].cls, got[1].cls);
}

// A whole leave-one-out (markers made anew for every sample) equals the
// brute-force one: predicted classes, confidences, right flags, precision;
// with the vote and with k-NN, on two classes and on four (multi-class
// markers, couple markers and their sub-votes).
TEST(CrossValidationOracle, WholeLeaveOneOutEqualsBruteForce) {
    // Both layouts add up to 12 samples, the fixed length of the result buffers below. A new
    // layout must keep that sum or the buffers must change with it.
    const std::vector<std::vector<uint32_t>> layouts = {{7, 5}, {3, 3, 3, 3}};
    bool somewrong = false;
    for (const auto& sizes : layouts) {
        for (bool knn : {false, true}) {
            const uint32_t seed = 4242 + uint32_t(sizes.size()) * 10 + knn;
            std::mt19937 rng(seed);
            cmworld w;
            randomfixture(w, rng, 200, sizes, 0.05);
            w.inst->cmparams.marksperclass = 6;
            w.inst->cmparams.knn = knn;
            ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
            ASSERT_EQ(w.inst->instcmdta->nbrsamples, 12u);
            const uint32_t n = uint32_t(sizes.size());
            std::vector<uint8_t> valid;
            const oracle::table rows = analysisrows(*w.inst, &valid);
            const oracle::loo want = oracle::leaveoneout(rows, valid, w.inst->sampleclass, n, settingsnow(*w.inst), knn);
            // The starting values -5, -1 and 9 are no possible results, so an entry that the
            // engine fails to write shows up as a mismatch.
            std::vector<int32_t> predicted(12, -5);
            std::vector<double> conf(12, -1);
            std::vector<uint8_t> right(12, 9);
            const double precision = crossvalidation(*w.inst, 1, nullptr, 0, nullptr, predicted.data(), conf.data(),
                                                     false, nullptr, false, right.data(), nullptr, 0);
            const std::string where = "seed " + std::to_string(seed);
            uint32_t wrong = 0;
            for (uint32_t s = 0; s < 12; ++s) {
                EXPECT_EQ(predicted[s], want.predicted[s]) << where << " sample " << s;
                EXPECT_NEAR(conf[s], want.confidence[s], 1e-9) << where << " sample " << s;
                EXPECT_EQ(right[s], want.right[s]) << where << " sample " << s;
                wrong += !want.right[s];
            }
            EXPECT_NEAR(precision, want.precision, 1e-9) << where;
            // At least one sample must come out right; a fixture on which everything fails would
            // say little about the confidences of right predictions.
            EXPECT_LT(wrong, 12u) << where;
            if (!knn && wrong) somewrong = true;
        }
    }
    // One fixture at least is hard enough for the vote to go wrong, so that
    // the wrong confidences take part in the precision.
    EXPECT_TRUE(somewrong);
}

// Mode 0 bookkeeping: each left-out sample's marker weights go to the given
// marker with the same gene and class set, wherever it stands.
TEST(CrossValidationOracle, ModeZeroBookkeepingByGeneAndClassSet) {
    std::mt19937 rng(515);
    cmworld w;
    randomfixture(w, rng, 200, {3, 3, 3, 3}, 0.0);
    w.inst->cmparams.marksperclass = 6;
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    std::vector<uint8_t> valid;
    const oracle::table rows = analysisrows(*w.inst, &valid);
    const oracle::settings p = settingsnow(*w.inst);
    const oracle::loo want = oracle::leaveoneout(rows, valid, w.inst->sampleclass, 4, p, false);
    // The given markers: the whole set's, in reverse order.
    cmdtatype full;
    ASSERT_TRUE(full.assign(*w.inst->instcmdta));
    std::vector<markertype> given;
    ASSERT_GT(markersearch(*w.inst, full, nullptr, nullptr, w.inst->sampleclass.data(), 4, given), 0u);
    // With the order reversed, the position in a fresh search no longer points to the right given
    // marker, so bookkeeping by index would fail here.
    std::reverse(given.begin(), given.end());
    // The expected sums below start at zero, so the run has to clear these 7.0 values before it
    // adds anything.
    for (markertype& g : given) g.rightweight = g.predictedweight = 7.0;
    crossvalidation(*w.inst, 0, given.data(), uint32_t(given.size()), nullptr, nullptr, nullptr, true, nullptr, false,
                    nullptr, nullptr, 0);
    uint32_t matched = 0;
    for (const markertype& g : given) {
        std::vector<float> rightw(12, 0.0f), wrongw(12, 0.0f);
        double rightweight = 0, predictedweight = 0;
        for (uint32_t s = 0; s < 12; ++s) {
            // A left-out sample without a winner adds nothing to any marker's weights.
            if (want.predicted[s] < 0) continue;
            const int32_t truth = w.inst->sampleclass[s];
            for (size_t k = 0; k < want.markers[s].size(); ++k) {
                const oracle::marker& f = want.markers[s][k];
                // The score is left out of the match because it changes with the sample left out.
                // Gene, both classes and the couple flag together identify a marker.
                if (f.gene != g.gene || f.cls != g.cls || f.cls2 != g.cls2 || f.couple != (g.couple != 0)) continue;
                ++matched;
                // For a marker of classes 1 and 3, a sample of class 3 sends wf to the right side
                // and wa to the wrong side. For a sample of class 0 the two change places, since
                // the weight against the marker's classes then speaks for the truth.
                const bool mine = truth == f.cls || truth == f.cls2;
                const double toward = mine ? want.wf[s][k] : want.wa[s][k];
                rightw[s] += float(toward);
                wrongw[s] += float(mine ? want.wa[s][k] : want.wf[s][k]);
                rightweight += toward;
                // predictedweight grows only for misclassified samples, and by the weight that
                // spoke for the class wrongly predicted. It therefore shows how far this marker
                // helped the error.
                if (!want.right[s]) {
                    const int32_t pr = want.predicted[s];
                    predictedweight += pr == f.cls || pr == f.cls2 ? want.wf[s][k] : want.wa[s][k];
                }
            }
        }
        const std::string where = "marker gene " + std::to_string(g.gene) + " class " + std::to_string(g.cls);
        EXPECT_NEAR(g.rightweight, rightweight, 1e-9) << where;
        EXPECT_NEAR(g.predictedweight, predictedweight, 1e-9) << where;
        // The per-sample arrays may stay empty, which the checks below read as zeros. If they are
        // filled they must cover all 12 samples.
        ASSERT_EQ(g.rightw.size() >= 12 || g.rightw.empty(), true) << where;
        for (uint32_t s = 0; s < 12; ++s) {
            EXPECT_NEAR(g.rightw.empty() ? 0.0f : g.rightw[s], rightw[s], 1e-6) << where << " sample " << s;
            EXPECT_NEAR(g.wrongw.empty() ? 0.0f : g.wrongw[s], wrongw[s], 1e-6) << where << " sample " << s;
        }
    }
    // Without matches all the sums would be zero and the comparisons would pass for nothing, so
    // more than one match per sample on average is demanded.
    EXPECT_GT(matched, 12u);
}

// A confirmed stop after the fifth sample: the figures cover five samples,
// the rest are untouched.
TEST(CrossValidationOracle, StopKeepsThePartialFigures) {
    std::mt19937 rng(99);
    cmworld w;
    randomfixture(w, rng, 200, {7, 5}, 0.0);
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    std::vector<uint8_t> valid;
    const oracle::table rows = analysisrows(*w.inst, &valid);
    const oracle::loo want = oracle::leaveoneout(rows, valid, w.inst->sampleclass, 2, settingsnow(*w.inst), false);
    // The stop is raised from inside the progress call, once five samples are reported done. The
    // flag is global, so it is cleared again after the run; otherwise it would still be set for
    // whatever runs next.
    setrunthreadprogressfunc([](intptr_t done, intptr_t, uint8_t, const char*) {
        if (done == 5) stoprequested = 1;
    });
    // Answers yes to every question, so the stop is confirmed without anyone at the keyboard.
    setynfunc([](const char*, const char*) -> uint8_t { return 1; });
    std::vector<int32_t> predicted(12, -5);
    std::vector<double> conf(12, -1);
    std::vector<uint8_t> right(12, 9);
    const double precision = crossvalidation(*w.inst, 0, nullptr, 0, nullptr, predicted.data(), conf.data(), false,
                                             nullptr, true, right.data(), nullptr, 0);
    stoprequested = 0;
    uint32_t ok = 0;
    double rightsum = 0, wrongsum = 0;
    for (uint32_t s = 0; s < 12; ++s) {
        if (s < 5) {
            EXPECT_EQ(predicted[s], want.predicted[s]) << s;
            EXPECT_NEAR(conf[s], want.confidence[s], 1e-9) << s;
            EXPECT_EQ(right[s], want.right[s]) << s;
            ok += want.right[s];
            (want.right[s] ? rightsum : wrongsum) += want.confidence[s];
        } else {
            EXPECT_EQ(predicted[s], -5) << s;
            EXPECT_EQ(right[s], 9) << s;
        }
    }
    ASSERT_GT(ok, 0u);
    // The precision covers the five samples done.
    const double wrongpart = ok < 5 ? wrongsum / (5 - ok) : 0.0;
    // The figure is the mean confidence of the right samples, plus their number, minus the mean
    // confidence of the wrong ones. Four right with confidences summing to 3.2 and one wrong at
    // 0.6 give 0.8 + 4 - 0.6 = 4.2. The guards above keep both divisions away from zero.
    EXPECT_NEAR(precision, rightsum / ok + ok - wrongpart, 1e-9);
    EXPECT_TRUE(w.host.printed("Cross-validation success rate: " + std::to_string(ok) + "/5.\n"));
}

// Given markers refreshed for each left-out sample (modes 1 and 2): every
// marker's statistics come from the other samples alone, with the left-out
// sample's value held out, and only then does that sample meet the vote.
// Mode 1 recomputes everything (a negative score becomes -1), mode 2 only
// the counts, sums and means.
TEST(CrossValidationOracle, RefreshedMarkersLeaveTheLeftOutSampleOut) {
    const std::vector<std::vector<uint32_t>> layouts = {{7, 5}, {3, 3, 3, 3}};
    for (const auto& sizes : layouts) {
        for (const int32_t mode : {1, 2}) {
            const uint32_t seed = 808 + uint32_t(sizes.size());
            const std::string where = "seed " + std::to_string(seed) + " mode " + std::to_string(mode);
            std::mt19937 rng(seed);
            cmworld w;
            randomfixture(w, rng, 200, sizes, 0.05);
            w.inst->cmparams.marksperclass = 6;
            w.inst->cmparams.recreatemarkers = 0;
            w.inst->cmparams.knn = 0;
            w.inst->cmparams.allownegs = 0;
            ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
            const uint32_t n = uint32_t(sizes.size());
            const oracle::table rows = analysisrows(*w.inst);
            cmdtatype reduced;
            ASSERT_TRUE(reduced.assign(*w.inst->instcmdta));
            std::vector<markertype> given;
            ASSERT_GT(markersearch(*w.inst, reduced, nullptr, nullptr, w.inst->sampleclass.data(), n, given), 0u);
            // This copy serves twice: the expected markers are built from it, and at the end it
            // shows whether the run changed the caller's markers.
            const std::vector<markertype> before = given;
            std::vector<int32_t> predicted(12, -5);
            std::vector<double> conf(12, -1);
            crossvalidation(*w.inst, mode, given.data(), uint32_t(given.size()), &reduced, predicted.data(),
                            conf.data(), false, nullptr, false, nullptr, nullptr, 0);
            for (uint32_t s = 0; s < 12; ++s) {
                std::vector<uint8_t> mask(12, 1);
                mask[s] = 0;
                std::vector<oracle::marker> mk;
                std::vector<float> x;
                for (const markertype& g : before) {
                    oracle::marker o;
                    o.gene = g.gene;
                    o.cls = g.cls;
                    o.cls2 = g.cls2;
                    o.couple = g.couple != 0;
                    // Score and variances start out as those of the whole set. Mode 2 keeps them
                    // so, while mode 1 replaces them further down with the values found without
                    // sample s.
                    o.score = g.score;
                    o.st.vin = g.varin;
                    o.st.vout = g.varout;
                    const double held = rows[s][g.gene];
                    oracle::groupstats st;
                    // The reference works out the statistics into st from the samples left in the
                    // mask. The marker's classes and couple flag must be set before this, because
                    // marksof derives the grouping from them.
                    const double score = oracle::score(rows, g.gene, w.inst->sampleclass, oracle::marksof(o, n),
                                                       mask, held, false, &st);
                    o.st.pin = st.pin;
                    o.st.pout = st.pout;
                    o.st.sin = st.sin;
                    o.st.sout = st.sout;
                    o.st.qin = st.qin;
                    o.st.qout = st.qout;
                    o.st.min = st.min;
                    o.st.mout = st.mout;
                    if (mode == 1) {
                        o.st.vin = st.vin;
                        o.st.vout = st.vout;
                        // A recomputed score of -0.4 is used as -1, while 0.4 stays as it is. Any
                        // marker that turns negative without the sample thus enters the vote with
                        // the same value.
                        o.score = score < 0 ? -1.0 : score;
                    }
                    mk.push_back(o);
                    // The values are lined up by marker, not by gene: x[k] belongs to mk[k], so
                    // both must be pushed in the same pass.
                    x.push_back(rows[s][g.gene]);
                }
                std::vector<double> t;
                const int32_t want = oracle::vote(mk, x, n, w.inst->cmparams.multiclass, t);
                EXPECT_EQ(predicted[s], want) << where << " sample " << s;
                // When no class wins, a confidence of 0 is expected, and contrast is not called
                // with a negative class.
                EXPECT_NEAR(conf[s], want < 0 ? 0.0 : oracle::contrast(t, want), 1e-9) << where << " sample " << s;
            }
            // The given markers themselves are left as they were.
            for (size_t k = 0; k < given.size(); ++k) {
                EXPECT_EQ(given[k].sumin, before[k].sumin) << where << " marker " << k;
                EXPECT_EQ(given[k].score, before[k].score) << where << " marker " << k;
            }
        }
    }
}

// A marker of random statistics: its in and out groups drawn around two
// random means.
oracle::marker randommarker(std::mt19937& rng, uint32_t n, uint32_t gene) {
    std::normal_distribution<double> z(0.0, 1.0);
    oracle::marker m;
    m.gene = gene;
    m.cls = int32_t(rng() % n);
    const uint32_t kind = rng() % 3;  // 0 single class, 1 two classes, 2 couple
    if (kind) {
        // Draws again until the second class differs from the first, so n must be at least 2 or
        // the loop never ends.
        do m.cls2 = int32_t(rng() % n);
        while (m.cls2 == m.cls);
        m.couple = kind == 2;
    }
    // About one marker in eight gets the score -1; the others lie between 0.1 and 4.096 in steps
    // of 0.004.
    m.score = rng() % 8 == 0 ? -1.0 : 0.1 + (rng() % 1000) / 250.0;
    const double centre[2] = {z(rng) * 2, z(rng) * 2};
    oracle::groupstats& g = m.st;
    for (int side = 0; side < 2; ++side) {
        const uint32_t count = 3 + rng() % 5;
        double sum = 0, sq = 0;
        for (uint32_t k = 0; k < count; ++k) {
            const double v = centre[side] + z(rng);
            sum += v;
            sq += v * v;
        }
        (side ? g.pout : g.pin) = count;
        (side ? g.sout : g.sin) = sum;
        (side ? g.qout : g.qin) = sq;
    }
    g.min = g.sin / g.pin;
    g.mout = g.sout / g.pout;
    // The variance is the mean of the squares minus the square of the mean, divided by the count
    // and not by the count less one. The values 1, 2 and 3 give 14 / 3 - 4, about 0.67.
    g.vin = g.qin / g.pin - g.min * g.min;
    g.vout = g.qout / g.pout - g.mout * g.mout;
    return m;
}

// Carries a reference marker over to the engine's type. The two scales are derived here, as
// standard deviation times root2pi, the divisor of a Gaussian density. They must follow the
// variances, so a changed varin or varout needs a new scale too.
markertype asengine(const oracle::marker& o) {
    markertype m;
    m.gene = o.gene;
    m.cls = o.cls;
    m.cls2 = o.cls2;
    m.couple = o.couple;
    m.score = o.score;
    m.presentin = o.st.pin;
    m.presentout = o.st.pout;
    m.sumin = o.st.sin;
    m.sumout = o.st.sout;
    m.sqin = o.st.qin;
    m.sqout = o.st.qout;
    m.meanin = o.st.min;
    m.meanout = o.st.mout;
    m.varin = o.st.vin;
    m.varout = o.st.vout;
    m.scalein = std::sqrt(o.st.vin) * oracle::root2pi;
    m.scaleout = std::sqrt(o.st.vout) * oracle::root2pi;
    return m;
}

// Both vote forms against the reference on random small cases: Gaussian
// log densities with the one-sided distances, the whole score as weight,
// the multi-class refinement with couple sub-votes in the matrix form.
TEST(VoteOracle, RandomSmallCases) {
    // One world serves all rounds and never gets any data: the sample's values are passed in
    // directly, so only the class count and the multi-class switch need setting per round.
    cmworld w;
    for (uint32_t round = 0; round < 400; ++round) {
        const uint32_t seed = 31 + round;
        std::mt19937 rng(seed);
        const uint32_t n = 2 + rng() % 4;
        w.inst->nbrclasses = n;
        w.inst->cmparams.multiclass = rng() % 4 != 0;
        const uint32_t count = 1 + rng() % 10;
        std::vector<oracle::marker> mk;
        std::vector<markertype> em;
        std::vector<float> x(count), bygene(count);
        std::normal_distribution<double> z(0.0, 2.0);
        for (uint32_t k = 0; k < count; ++k) {
            // Marker k gets gene number k, so x, read by marker, and bygene, read by gene, can
            // hold the same numbers.
            mk.push_back(randommarker(rng, n, k));
            em.push_back(asengine(mk.back()));
            x[k] = bygene[k] = rng() % 10 == 0 ? kv_missing : float(z(rng));
        }
        // The reference reads the sample's value as the engine does: a float.
        std::vector<double> want, got(n, -7.0);
        const int32_t wwin = oracle::vote(mk, x, n, w.inst->cmparams.multiclass, want);
        cmdtatype matrix;  // any matrix: the matrix form
        const int32_t gwin = votematrix(*w.inst, &matrix, em.data(), count, -1, -1, nullptr, -1, -1, -1, got.data(),
                                        int32_t(n), x.data());
        ASSERT_EQ(gwin, wwin) << "seed " << seed;
        // The totals are compared only when there is a winner; without one, just the missing
        // winner itself has to agree.
        if (gwin >= 0) {
            for (uint32_t c = 0; c < n; ++c) ASSERT_NEAR(got[c], want[c], 1e-9) << "seed " << seed << " class " << c;
        }
        std::vector<double> wantg, gotg(n, -7.0);
        const int32_t wg = oracle::votegenes(mk, bygene, n, wantg);
        const int32_t gg = votegene(*w.inst, em.data(), count, nullptr, -1, -1, -1, gotg.data(), int32_t(n),
                                    bygene.data());
        ASSERT_EQ(gg, wg) << "gene form, seed " << seed;
        if (gg >= 0) {
            for (uint32_t c = 0; c < n; ++c)
                ASSERT_NEAR(gotg[c], wantg[c], 1e-9) << "gene form, seed " << seed << " class " << c;
        }
    }
}

// k-NN against the reference with equal distances (small integer values)
// and missing values; rows without a common column are no neighbours.
TEST(KnnOracle, TiesAndMissingValues) {
    cmworld w;
    for (uint32_t round = 0; round < 300; ++round) {
        const uint32_t seed = 700 + round;
        std::mt19937 rng(seed);
        const uint32_t samples = 3 + rng() % 10, cols = 1 + rng() % 4, n = 2 + rng() % 3;
        std::vector<std::vector<float>> genes(cols, std::vector<float>(samples));
        // The samples all carry the same class in their names. The classes that count in this test
        // are passed to both sides through cls.
        std::vector<std::string> names(samples, "A|x");
        w.setdata(genes, names);
        oracle::table rows(samples, std::vector<float>(cols));
        for (uint32_t g = 0; g < cols; ++g) {
            // The values are written straight into the genes' markerdata, since loaddata below is
            // given only the two sizes. The reference table gets the same numbers in the same
            // statement.
            curmatrix.objdata[g]->markerdata = allocvalues(samples);
            for (uint32_t s = 0; s < samples; ++s) {
                // Only the whole numbers from -2 to 2 occur, so equal distances are frequent, and
                // about one value in six is missing. With a single column, a missing value already
                // leaves a row with nothing to compare.
                const float v = rng() % 6 == 0 ? kv_missing : float(int(rng() % 5) - 2);
                curmatrix.objdata[g]->markerdata[s] = rows[s][g] = v;
            }
        }
        cmdtatype m;
        ASSERT_TRUE(m.loaddata(cols, samples));
        std::vector<int32_t> cls(samples);
        std::vector<uint8_t> mask(samples);
        for (uint32_t s = 0; s < samples; ++s) {
            // A class of -1 marks a sample without a class, and a mask of 0 one that is left out.
            // Both occur at random, so candidates can be ruled out for either reason, and
            // sometimes few or none remain.
            cls[s] = rng() % 8 == 0 ? -1 : int32_t(rng() % n);
            mask[s] = rng() % 6 != 0;
        }
        const uint32_t s = rng() % samples;
        std::vector<double> want, got(n, -7.0);
        const int32_t wwin = oracle::knn(rows, s, mask, cls, n, want);
        const int32_t gwin = knnclassify(*w.inst, m, got.data(), mask.data(), cls.data(), n, int32_t(s), cols);
        ASSERT_EQ(gwin, wwin) << "seed " << seed;
        if (gwin >= 0) {
            for (uint32_t c = 0; c < n; ++c) ASSERT_NEAR(got[c], want[c], 1e-6 * std::max(1.0, want[c])) << seed;
        }
    }
}

// Re-classification: correct samples plus the mean sum of squared shares
// of the gene-form totals of the correct ones.
TEST(ReclassifyOracle, ScoreAndResultBytes) {
    std::mt19937 rng(1234);
    cmworld w;
    randomfixture(w, rng, 120, {4, 4, 4}, 0.05);
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    std::vector<uint8_t> valid;
    const oracle::table rows = analysisrows(*w.inst, &valid);
    // Markers of a classification with two samples swapped, so that the
    // vote goes wrong on some.
    std::vector<int32_t> swapped = w.inst->sampleclass;
    // In the fixture's order the samples 0 to 3, 4 to 7 and 8 to 11 form the classes. The swaps
    // trade one sample between the first and second class and one between the first and third.
    std::swap(swapped[0], swapped[5]);
    std::swap(swapped[1], swapped[9]);
    const std::vector<oracle::marker> mk = oracle::search(rows, valid, swapped, 3, {}, {}, settingsnow(*w.inst));
    ASSERT_FALSE(mk.empty());
    std::vector<markertype> em;
    for (const oracle::marker& o : mk) em.push_back(asengine(o));
    uint32_t correct = 0;
    double shares = 0;
    std::vector<uint8_t> want(rows.size());
    for (uint32_t s = 0; s < rows.size(); ++s) {
        std::vector<double> t;
        const int32_t c = oracle::votegenes(mk, rows[s], 3, t);
        // The vote is judged against the real classes, not the swapped ones that the markers were
        // made from. A sample without a winner counts as wrong.
        want[s] = c >= 0 && c == w.inst->sampleclass[s];
        if (!want[s]) continue;
        ++correct;
        double sum = 0;
        for (double v : t) sum += v;
        // Totals of 3, 1 and 0 give 0.5625 + 0.0625 = 0.625, and a vote entirely for one class
        // gives 1. Totals that sum to almost nothing add 0 instead of being divided.
        for (double v : t) shares += sum > 1e-10 ? (v / sum) * (v / sum) : 0.0;
    }
    ASSERT_LT(correct, rows.size()) << "the fixture should leave some sample wrong";
    std::vector<uint8_t> got(rows.size(), 9);
    const double score = reclassify(*w.inst, em.data(), uint32_t(em.size()), false, true, got.data(), nullptr);
    // The shares come from the correct samples alone but are divided by the number of all samples.
    // Ten correct out of 12 with shares adding up to 6 score 10.5.
    EXPECT_NEAR(score, correct + shares / double(rows.size()), 1e-9);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(w.host.printed("ClassMarker (re-)classification:\n"));
}

// Kept markers (mode 3) with k-NN and no matrix: the neighbours are found
// on the markers' columns of the instance's matrix.
TEST(CrossValidationOracle, KeptMarkersWithKnnUseTheMarkerColumns) {
    std::mt19937 rng(321);
    cmworld w;
    randomfixture(w, rng, 200, {5, 4, 3}, 0.05);
    w.inst->cmparams.marksperclass = 5;
    w.inst->cmparams.recreatemarkers = 0;
    w.inst->cmparams.knn = 1;
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    std::vector<uint8_t> valid;
    const oracle::table rows = analysisrows(*w.inst, &valid);
    // The search needs a matrix that it may cut down, but the cut copy is not handed on: the
    // cross-validation gets null and has to pick the columns itself.
    cmdtatype full;
    ASSERT_TRUE(full.assign(*w.inst->instcmdta));
    std::vector<markertype> given;
    ASSERT_GT(markersearch(*w.inst, full, nullptr, nullptr, w.inst->sampleclass.data(), 3, given), 0u);
    oracle::table reduced(12);
    for (uint32_t s = 0; s < 12; ++s)
        for (const markertype& m : given) reduced[s].push_back(rows[s][m.gene]);
    std::vector<int32_t> predicted(12, -5);
    std::vector<double> conf(12, -1);
    const double precision = crossvalidation(*w.inst, 3, given.data(), uint32_t(given.size()), nullptr,
                                             predicted.data(), conf.data(), false, nullptr, false, nullptr, nullptr, 0);
    uint32_t ok = 0;
    for (uint32_t s = 0; s < 12; ++s) {
        std::vector<uint8_t> mask(12, 1);
        mask[s] = 0;
        std::vector<int32_t> lo = w.inst->sampleclass;
        // The left-out sample loses its class as well as its place in the mask, so it cannot act
        // as its own neighbour.
        lo[s] = -1;
        std::vector<double> t;
        const int32_t want = oracle::knn(reduced, s, mask, lo, 3, t);
        EXPECT_EQ(predicted[s], want) << s;
        if (want < 0) continue;
        EXPECT_NEAR(conf[s], oracle::contrast(t, want), 1e-9) << s;
        ok += want == w.inst->sampleclass[s];
    }
    // The result here is the bare number of right samples, without the confidence terms that the
    // stopped vote run above includes. Such a count is exact in a double, so plain equality is
    // enough.
    EXPECT_EQ(precision, double(ok));
}

}  // namespace
