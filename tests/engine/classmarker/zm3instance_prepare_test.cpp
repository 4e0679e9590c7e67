#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "tests/engine/classmarker/cm_testkit.h"

namespace {

using zm_cm_test::cmworld;

TEST(Zm3Prepare, RejectReasonsInCheckOrder) {
    cmworld w;
    w.inst->cmparams.allownas = 0;
    // Defaults: ceiling 16000, floor 20, min diff 100, min ratio 2, log on.
    w.setdata({{10, 50, 300},        // valid: 10 raised to 20, range 280, ratio 15
               {1e30f, 50, 300},     // 3 missing while N/As are refused
               {100, 100, 100},      // 4 constant
               {30, 40, 90},         // 4 range 70 below 100
               {10, 5, 1000},        // 1 two of three readings replaced
               {1000, 1500, 1200},   // 2 ratio 1.5 below 2
               {20000, 30000, 500}}, // 1 two replaced by the ceiling
              {"A|a", "A|b", "B|c"});
    ASSERT_TRUE(w.inst->filterandnormalize());
    const uint8_t expected[] = {0, 3, 4, 4, 1, 2, 1};
    for (uint32_t g = 0; g < 7; ++g) EXPECT_EQ(curmatrix.objdata[g]->filterstatus, expected[g]) << "gene " << g;

}

TEST(Zm3Prepare, RatioOnNegativeAndMixedSigns) {
    cmworld w;
    w.inst->cmparams.valfloor = -1e6f;
    w.inst->cmparams.logtransform = 0;
    // Both extremes below 0: smallest / largest = 1.5 is below 2; mixed
    // signs have no ratio test.
    w.setdata({{-1000, -1500, -1200}, {-3, 200, 400}}, {"A|a", "A|b", "B|c"});
    ASSERT_TRUE(w.inst->filterandnormalize());
    EXPECT_EQ(curmatrix.objdata[0]->filterstatus, 2);
    EXPECT_EQ(curmatrix.objdata[1]->filterstatus, 0);
}

TEST(Zm3Prepare, ZScoresNullVarianceAndViewValues) {
    cmworld w;
    w.inst->cmparams.logtransform = 0;
    w.inst->cmparams.valfloor = -1e6f;
    w.inst->cmparams.valmindiff = 0.5f;
    w.inst->cmparams.valminratio = 0.0f;
    // Sample 2 is constant over the valid genes: it is excluded.
    w.setdata({{1, 2, 5, 7}, {3, 6, 5, 1}, {5, 1e30f, 5, 4}}, {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.inst->filterandnormalize());
    EXPECT_EQ(w.host.messages.back(), "One or more samples have null variance\nand will be excluded from analysis.");
    EXPECT_EQ(w.inst->sampleincluded, (std::vector<uint8_t>{1, 1, 0, 1}));
    // Sample 0: values 1, 3, 5: mean 3, sd sqrt(8/3).
    const double sd0 = std::sqrt(8.0 / 3.0);
    EXPECT_NEAR(curmatrix.objdata[0]->markerdata[0], (1 - 3) / sd0, 1e-6);
    EXPECT_NEAR(curmatrix.objdata[2]->markerdata[0], (5 - 3) / sd0, 1e-6);
    // Sample 1: values 2, 6 (5 missing): mean 4, sd 2.
    EXPECT_NEAR(curmatrix.objdata[1]->markerdata[1], 1.0, 1e-6);
    EXPECT_EQ(curmatrix.objdata[2]->markerdata[1], kv_missing);
    // View values: gene 0 over the included samples 0, 1, 3.
    const float* a = curmatrix.objdata[0]->markerdata;
    const double m = (double(a[0]) + a[1] + a[3]) / 3;
    const double v = (double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[3]) * a[3]) / 3 - m * m;
    EXPECT_NEAR(curmatrix.objdata[0]->markerview[0], (a[0] - m) / std::sqrt(v), 1e-5);
    EXPECT_EQ(curmatrix.objdata[0]->markerview[2], kv_missing);
}

TEST(Zm3Prepare, SampleClassesByRuns) {
    cmworld w;
    w.inst->cmparams.logtransform = 0;
    w.setdata({{100, 300, 600, 900, 50}, {900, 50, 300, 700, 100}}, {"A|1", "A|2", "B|3", "A|4", "plain"});
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    EXPECT_EQ(w.inst->sampleclass, (std::vector<int32_t>{0, 0, 1, 2, 3}));
    ASSERT_EQ(w.inst->classlist.size(), 4u);
    EXPECT_EQ(w.inst->classlist[0].name, "A");
    EXPECT_EQ(w.inst->classlist[0].samples, 2u);
    EXPECT_EQ(w.inst->classlist[2].name, "A");
    EXPECT_EQ(w.inst->classlist[3].name, "NoClass");
    EXPECT_EQ(curmatrix.expnames[4], "NoClass|plain");
    EXPECT_TRUE(w.host.printed("4 data classes found:\n", 0x7F7F00));
    EXPECT_EQ(w.inst->contrast, 8.0f);
    // Class statistics of gene 0, class 0 (samples 0 and 1).
    const classstat& st = w.inst->stat(0, 0);
    EXPECT_EQ(st.samples, 2);
    EXPECT_NEAR(st.sum, double(curmatrix.objdata[0]->markerdata[0]) + curmatrix.objdata[0]->markerdata[1], 1e-9);
    ASSERT_TRUE(w.inst->instcmdta);
    EXPECT_EQ(w.inst->instcmdta->nbrcols, 2u);
}

TEST(Zm3Prepare, TooManyClassRunsAndTooFewSamples) {
    cmworld w;
    std::vector<std::string> names;
    std::vector<float> row;
    for (int s = 0; s < 129; ++s) {
        names.push_back((s % 2 ? "A|" : "B|") + std::to_string(s));
        row.push_back(float(100 + 7 * s));
    }
    w.setdata({row}, names);
    EXPECT_FALSE(w.inst->prepareclassmarker(nullptr));
    EXPECT_TRUE(w.inst->loadfailed);
    EXPECT_EQ(w.host.messages.back(), "Too many sample classes (129, at most 128).");

    cmworld w1;
    w1.setdata({{100}}, {"A|a"});
    EXPECT_FALSE(w1.inst->prepareclassmarker(nullptr));
    EXPECT_EQ(w1.host.messages.back(), "Need at least two data series (samples).");
}

// Markers need a class to tell from another: samples all of one class (or
// of none) are refused before the filter, with that one message.
TEST(Zm3Prepare, SamplesAllOfOneClassAreRefused) {
    const struct {
        std::vector<std::string> names;
        const char* says;
    } cases[] = {
        {{"A|1", "A|2", "A|3"}, "all 3 samples are of the class \"A\"."},
        {{"s1", "s2"}, "all 2 samples are of the class \"NoClass\"."},
    };
    for (const auto& c : cases) {
        cmworld w;
        std::vector<float> row;
        for (size_t s = 0; s < c.names.size(); ++s) row.push_back(float(100 + 50 * s));
        w.setdata({row, row}, c.names);
        EXPECT_FALSE(w.inst->prepareclassmarker(nullptr));
        EXPECT_TRUE(w.inst->loadfailed);
        EXPECT_EQ(w.host.messages,
                  std::vector<std::string>{std::string("A class-marker analysis needs samples of at least two "
                                                       "classes;\n") + c.says});
    }
    // Two classes pass this step.
    cmworld w;
    w.setdata({{100, 300, 600}, {900, 50, 300}}, {"A|1", "A|2", "B|3"});
    w.inst->prepareclassmarker(nullptr);
    for (const std::string& m : w.host.messages) EXPECT_EQ(m.find("at least two classes"), std::string::npos) << m;
}

// The host reads six button flags; the front end knows the loading state
// as "000001" (only Exit on) and shows its progress bar for it.
TEST(Zm3Prepare, LoadingToolbarStateIsSixKnownFlags) {
    static std::vector<std::string> states;
    states.clear();
    cmworld w;
    const auto saved = hostcb.settoolbarstate.get();
    hostcb.settoolbarstate.store([](const uint8_t* flags, const char*, const char*, const char*, const char*,
                                    const char*, const char*) {
        std::string s;
        for (int i = 0; i < 6; ++i) s += flags[i] ? '1' : '0';
        states.push_back(s);
    });
    w.inst->cmparams.logtransform = 0;
    w.setdata({{100, 300, 600, 900}, {900, 50, 300, 700}}, {"A|1", "A|2", "B|3", "B|4"});
    const bool prepared = w.inst->prepareclassmarker(nullptr);
    hostcb.settoolbarstate.store(saved);
    ASSERT_TRUE(prepared);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "000001");
}

}  // namespace
