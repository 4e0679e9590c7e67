// A classed dataset loaded through the engine's exports with the
// class-marker analysis chosen: the prepared data give the leave-one-out of
// the brute-force reference.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "engine/classmarker/cross_validation.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/core/population.h"
#include "engine/korvexa.h"
#include "engine/mixture/zm2info.h"
#include "tests/engine/classmarker/cm_oracle.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/mixture_world.h"

namespace {

namespace oracle = zm_cm_oracle;

TEST(ClassMarkerExports, LoadedWithClassMarkingTheLeaveOneOutEqualsTheReference) {
    zm_chip_test::chipworld w(4, 0, true);
    // The process's instance is the class-marker one, as start-up makes it.
    w.inst->destroy();  // takes the statistics prototype with it
    infoprototype = zm2info().newobject();
    auto* inst = new zm3instance();
    w.inst = inst;
    curinstance = inst;
    w.pop->setinstance(inst);
    setgetmainchoicefunc([](uint8_t) -> uint8_t { return 2; });

    // 200 genes x 12 samples of classes "tumour" (7) and "normal" (5); the
    // first 15 genes raised in each class.
    std::mt19937 rng(2024);
    std::lognormal_distribution<float> base(6.0f, 0.6f);
    std::ostringstream text;
    text << "ORF,Description";
    for (int s = 0; s < 12; ++s) text << "," << (s < 7 ? "tumour|t" : "normal|n") << s;
    text << "\n";
    for (int g = 0; g < 200; ++g) {
        text << "G" << g << ",d" << g;
        for (int s = 0; s < 12; ++s) {
            float v = base(rng);
            if ((g < 15 && s < 7) || (g >= 15 && g < 30 && s >= 7)) v *= 1.8f;
            text << "," << v;
        }
        text << "\n";
    }
    const std::string path = w.dir.write("classed.csv", text.str());
    // The open dialog's parameter read offers the analysis choice first.
    ASSERT_EQ(inst->readparamfile(1), 1);
    ASSERT_EQ(classmarkermode, 1);
    ASSERT_EQ(readinstance(path.c_str()) != 0, true);
    ASSERT_TRUE(inst->instcmdta);
    ASSERT_EQ(inst->nbrclasses, 2u);
    ASSERT_EQ(inst->classlist[0].name, "tumour");
    ASSERT_EQ(inst->classlist[1].samples, 5u);

    const cmdtatype& m = *inst->instcmdta;
    oracle::table rows(m.nbrsamples, std::vector<float>(m.nbrcols));
    std::vector<uint8_t> valid(m.nbrcols);
    for (uint32_t g = 0; g < m.nbrcols; ++g) {
        valid[g] = curmatrix.objdata[g]->filterstatus == 0;
        for (uint32_t s = 0; s < m.nbrsamples; ++s) rows[s][g] = m.rows[s][g];
    }
    oracle::settings p;
    p.perclass = inst->cmparams.marksperclass;
    p.percouple = inst->cmparams.markspercouple;
    p.min2ord = inst->cmparams.min2ord;
    p.allownegs = inst->cmparams.allownegs;
    p.multiclass = inst->cmparams.multiclass;
    const oracle::loo want = oracle::leaveoneout(rows, valid, inst->sampleclass, 2, p, false);
    std::vector<int32_t> predicted(12, -5);
    std::vector<double> conf(12, -1);
    std::vector<uint8_t> right(12, 9);
    const double precision = crossvalidation(*inst, 1, nullptr, 0, nullptr, predicted.data(), conf.data(), false,
                                             nullptr, false, right.data(), nullptr, 0);
    for (uint32_t s = 0; s < 12; ++s) {
        EXPECT_EQ(predicted[s], want.predicted[s]) << s;
        EXPECT_NEAR(conf[s], want.confidence[s], 1e-9) << s;
        EXPECT_EQ(right[s], want.right[s]) << s;
    }
    EXPECT_NEAR(precision, want.precision, 1e-9);
    classmarkermode = 0;
}

}  // namespace
