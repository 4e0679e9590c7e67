// The marker search, the vote, k-NN and the leave-one-out against the
// brute-force references of cm_oracle.h on random fixtures.
#include <gtest/gtest.h>

#include <random>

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
    const cmdtatype& m = *inst.instcmdta;
    oracle::table rows(m.nbrsamples, std::vector<float>(m.nbrcols));
    for (uint32_t s = 0; s < m.nbrsamples; ++s)
        for (uint32_t g = 0; g < m.nbrcols; ++g) rows[s][g] = m.rows[s][g];
    if (valid) {
        valid->assign(m.nbrcols, 0);
        for (uint32_t g = 0; g < m.nbrcols; ++g) (*valid)[g] = curmatrix.objdata[g]->filterstatus == 0;
    }
    return rows;
}

oracle::settings settingsnow() {
    oracle::settings p;
    p.perclass = cmparams.marksperclass;
    p.percouple = cmparams.markspercouple;
    p.min2ord = cmparams.min2ord;
    p.allownegs = cmparams.allownegs;
    p.multiclass = cmparams.multiclass;
    return p;
}

// Random intensities with a few shifted genes per class and, every fifth
// gene, an exact copy of the gene before it (equal scores: the tie-break
// decides).
void randomfixture(cmworld& w, std::mt19937& rng, uint32_t genes, const std::vector<uint32_t>& sizes,
                   double missing) {
    std::lognormal_distribution<float> base(6.0f, 0.7f);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::string> names;
    std::vector<uint32_t> classof;
    for (size_t c = 0; c < sizes.size(); ++c)
        for (uint32_t k = 0; k < sizes[c]; ++k) {
            names.push_back("K" + std::to_string(c) + "|s" + std::to_string(names.size()));
            classof.push_back(uint32_t(c));
        }
    std::vector<std::vector<float>> rows(genes, std::vector<float>(names.size()));
    for (uint32_t g = 0; g < genes; ++g) {
        if (g % 5 == 4) {
            rows[g] = rows[g - 1];
            continue;
        }
        const uint32_t shifted = uint32_t(rng() % (sizes.size() + 2));  // beyond the classes: none
        const float factor = rng() % 2 ? 3.0f : 0.3f;
        for (size_t s = 0; s < names.size(); ++s) {
            float v = base(rng);
            if (classof[s] == shifted) v *= factor;
            if (u(rng) < missing) v = kv_missing;
            rows[g][s] = v;
        }
    }
    w.setdata(rows, names);
}

void expectsamemarkers(const std::vector<markertype>& got, const std::vector<oracle::marker>& want,
                       const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t k = 0; k < got.size(); ++k) {
        const markertype& g = got[k];
        const oracle::marker& o = want[k];
        ASSERT_EQ(g.gene, o.gene) << where << " marker " << k;
        ASSERT_EQ(g.cls, o.cls) << where << " marker " << k;
        ASSERT_EQ(g.cls2, o.cls2) << where << " marker " << k;
        ASSERT_EQ(g.couple != 0, o.couple) << where << " marker " << k;
        ASSERT_EQ(g.negative != 0, o.negative) << where << " marker " << k;
        ASSERT_NEAR(g.score, o.score, 1e-9 * std::max(1.0, std::fabs(o.score))) << where << " marker " << k;
        ASSERT_EQ(g.presentin, o.st.pin) << where << " marker " << k;
        ASSERT_EQ(g.presentout, o.st.pout) << where << " marker " << k;
        ASSERT_NEAR(g.meanin, o.st.min, 1e-9) << where << " marker " << k;
        ASSERT_NEAR(g.varout, o.st.vout, 1e-9) << where << " marker " << k;
    }
}

TEST(markersearchoracle, RandomFixturesGiveTheBruteForceMarkers) {
    for (uint32_t round = 0; round < 60; ++round) {
        const uint32_t seed = 9001 + round * 7919;
        std::mt19937 rng(seed);
        cmworld w;
        const uint32_t classes = 2 + rng() % 4;
        std::vector<uint32_t> sizes(classes);
        for (uint32_t& s : sizes) s = 3 + rng() % 3;
        randomfixture(w, rng, 40 + rng() % 40, sizes, rng() % 2 ? 0.1 : 0.0);
        cmparams.marksperclass = 1 + rng() % 6;
        cmparams.markspercouple = rng() % 3;
        cmparams.min2ord = rng() % 3;
        cmparams.allownegs = rng() % 2;
        cmparams.multiclass = rng() % 4 != 0;
        ASSERT_TRUE(w.inst->prepareclassmarker(nullptr)) << "seed " << seed;
        std::vector<uint8_t> valid;
        const oracle::table rows = analysisrows(*w.inst, &valid);
        const uint32_t m = uint32_t(rows.size());
        // Either the whole set, or one sample left out with its values held
        // out (as the cross-validation searches).
        std::vector<uint8_t> mask;
        std::vector<float> held;
        if (rng() % 2) {
            const uint32_t out = rng() % m;
            mask.assign(m, 1);
            mask[out] = 0;
            held = rows[out];
        }
        const std::vector<oracle::marker> want =
            oracle::search(rows, valid, w.inst->sampleclass, classes, mask, held, settingsnow());
        cmdtatype matrix;
        ASSERT_TRUE(matrix.assign(*w.inst->instcmdta));
        std::vector<markertype> got;
        const uint32_t n = markersearch(*w.inst, matrix, held.empty() ? nullptr : held.data(),
                                        mask.empty() ? nullptr : mask.data(), w.inst->sampleclass.data(), classes,
                                        got);
        ASSERT_EQ(n, got.size());
        expectsamemarkers(got, want, "seed " + std::to_string(seed));
        if (n) {
            ASSERT_EQ(matrix.nbrcols, n) << "seed " << seed;
            for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(uint32_t(matrix.cols[k]), got[k].gene) << "seed " << seed;
        }
    }
}

// When every class has its quota before the candidates run out, the walk
// ends there: one marker per class, each the best gene of its class.
TEST(markersearchoracle, FullQuotasEndTheWalk) {
    cmworld w;
    cmparams.marksperclass = 1;
    w.setrandom(60, {4, 4}, 5, 77);
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    std::vector<uint8_t> valid;
    const oracle::table rows = analysisrows(*w.inst, &valid);
    cmdtatype matrix;
    ASSERT_TRUE(matrix.assign(*w.inst->instcmdta));
    std::vector<markertype> got;
    ASSERT_EQ(markersearch(*w.inst, matrix, nullptr, nullptr, w.inst->sampleclass.data(), 2, got), 2u);
    expectsamemarkers(got, oracle::search(rows, valid, w.inst->sampleclass, 2, {}, {}, settingsnow()), "quotas");
    EXPECT_NE(got[0].cls, got[1].cls);
}

}  // namespace
