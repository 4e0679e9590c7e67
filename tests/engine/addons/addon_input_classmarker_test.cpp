/*
 * Compares the text that writeclassmarkersections writes for the class marker view with the exact
 * text expected. The fixture prepares a view of three genes and four experiments in classes A and
 * B. sections captures what is written for one place, and everything joins the four places in a
 * fixed order. The first test has no result tab; the second adds one, then changes its result in
 * place to reach other output.
 */
#include "engine/addons/addon_input_classmarker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/written_text.h"

namespace {

using zm_cmview_test::viewworld;

std::string sections(const std::string& keys, cmsections place, uint32_t genes = 3) {
    return zm_test::writtentext([&](std::FILE* f) { writeclassmarkersections(keys, f, place, genes); });
}

const std::string allkeys = "CMSELECTEDTAB+CMSELECTATTRIBUTES+CMMASTERATTRIBUTES+CMSELTABMARKERS+CMSELTABPARAMETERS+CMSELTABVALUES";

std::string everything(uint32_t genes = 3) {
    // The full key list goes to each place, so a section written at two places would show up twice
    // in the compared text.
    return sections(allkeys, cmsections::tabname, genes) + sections(allkeys, cmsections::attributes, genes) +
           sections(allkeys, cmsections::markers, genes) + sections(allkeys, cmsections::values, genes);
}

class AddOnClassMarkerInput : public ::testing::Test {
protected:
    void SetUp() override {
        // One row per gene, one column per experiment; "A|a" gives class A and name a.
        w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}}, {"A|a", "A|b", "B|c", "B|d"});
        ASSERT_TRUE(w.prepared);
    }
    viewworld w;
};

const std::string masterattributes =
    "<MASTER ATTRIBUTES>\nExperiment\tUsed\tLink\tTrain\tClass\na\tYes\tNo\tNo\tA\nb\tYes\tNo\tNo\tA\n"
    "c\tYes\tNo\tNo\tB\nd\tYes\tNo\tNo\tB\n</MASTER ATTRIBUTES>\n";

TEST_F(AddOnClassMarkerInput, OnTheMasterPaneEveryTabSectionSaysSo) {
    EXPECT_EQ(everything(),
              "<SELECTED TAB NAME>\nMaster\n</SELECTED TAB NAME>\n"
              "<SELECTED TAB ATTRIBUTES>\nNo Result Tab selected...\n</SELECTED TAB ATTRIBUTES>\n" +
                  masterattributes +
                  "<SELECTED TAB MARKERS>\nNo Result Tab selected...\n</SELECTED TAB MARKERS>\n"
                  "<SELECTED TAB PARAMETERS>\nNo Result Tab selected...\n</SELECTED TAB PARAMETERS>\n"
                  "<SELECTED TAB MARKERS ORIGINAL VALUES>\nNo Result Tab selected...\n"
                  "</SELECTED TAB MARKERS ORIGINAL VALUES>\n");
    // Keys of other sections write none of these.
    EXPECT_EQ(sections("CMORF+CLORF", cmsections::attributes) + sections("CMORF", cmsections::markers), "");
}

TEST_F(AddOnClassMarkerInput, AResultTabGivesItsAttributesMarkersAndParameters) {
    KvMainControl& c = *w.control();
    Display3* p = c.NewResultTab();
    ASSERT_NE(p, nullptr);
    markertype m1;
    m1.gene = 2;
    m1.cls = 0;
    m1.score = 1.23456;
    markertype m2;
    m2.gene = 0;
    m2.cls = 1;
    m2.cls2 = 0;
    m2.score = -0.5;
    m2.negative = 1;
    m2.couple = 2;
    // Gene 2 comes first among the marks, so the markers section starts with G2 and the values
    // section with its row 7 3 3 1.
    p->markers.marks = {m1, m2};
    p->run.tcTask = 0;
    p->run.quality = 0.75;
    p->run.maxmarks = 20;
    p->run.minmarks = 1;
    p->run.usekNN = 1;
    p->run.allowmultis = 0;
    p->run.loghasbeenused = 1;
    p->run.rejectNAData = -1;
    p->run.uppervalthres = 16000;
    p->run.lowervalthres = 20;
    p->run.minabsolutevar = 100;
    p->run.minrelativevar = 2;
    p->algversion = "4.1";
    p->validgenes = 3;
    p->iscomputed = 1;
    // Indexed by experiment: a and c get class A, b and d stay unassigned and print an empty class
    // with 0.000 %. The values 0.5 and 0.125 print as 50.000 % and 12.500 %.
    p->run.assignedclass[0] = 0;
    p->run.assignedclass[2] = 0;
    p->run.validationval[0] = 0.5;
    p->run.validationval[2] = 0.125;
    // Indexed by class: the link 2 set for class 1 shows on c and d, the state 1 set for class 0
    // makes a and b training experiments.
    p->classes.islinked[1] = 2;
    p->classes.curstate[0] = 1;
    // As the result's hand-over leaves them: classes by group, every
    // experiment in the result.
    p->classes.classes2c[0] = 0;
    p->classes.classes2c[1] = 1;
    for (int32_t s = 0; s < 4; ++s) p->sampleused[s] = 1;
    // The tab is filled before it is added; the expected text then names it Result 1, the selected
    // tab.
    c.AddResultTab(p);
    EXPECT_EQ(everything(),
              "<SELECTED TAB NAME>\nResult 1\n</SELECTED TAB NAME>\n"
              "<SELECTED TAB ATTRIBUTES>\nExperiment\tUsed\tLink\tTrain\tClass\tAssigned Class\tConfidence\tCrossVal\n"
              "a\tYes\tNo\tYes\tA\tA\t50.000 %\tYes\nb\tYes\tNo\tYes\tA\t\t0.000 %\tYes\n"
              "c\tYes\t2\tNo\tB\tA\t12.500 %\tYes\nd\tYes\t2\tNo\tB\t\t0.000 %\tYes\n"
              "</SELECTED TAB ATTRIBUTES>\n" +
                  masterattributes +
                  "<SELECTED TAB MARKERS>\nMarker\tClass\tAdditional CLass\tSignal Noise\tNegative\tMulti-Class\n"
                  "G2\tA\t\t1.235\tNo\tNo\nG0\tB\tA\t-0.500\tYes\tYes\n</SELECTED TAB MARKERS>\n"
                  "<SELECTED TAB PARAMETERS>\nAnalysis\tCross-val\nFitness\t0.750\nMarkers\t20\n"
                  "Additional Markers\t1\nUse KNN\tYes\nAdditional Markers\tNo\nLog Used\tYes\nReject NAs\tN/A\n"
                  "Upper Value Threshold\t16000\nLower Value Threshold\t20\nMinimum Absolut Variation\t100\n"
                  "Minimum Relative Variation\t2\nVersion\t4.1\nValid Genes\t3\nTotal Genes\t3\n"
                  "</SELECTED TAB PARAMETERS>\n"
                  "<SELECTED TAB MARKERS ORIGINAL VALUES>\n    7\t    3\t    3\t    1\n    1\t    5\t    2\t    9\n"
                  "</SELECTED TAB MARKERS ORIGINAL VALUES>\n");
    // A train-and-test result validates nobody; without genes no values.
    p->run.tcTask = 1;
    const std::string attributes = sections("CMSELECTATTRIBUTES", cmsections::attributes);
    // CrossVal is the last column, so no line may end in Yes; a Yes under Used is followed by a
    // tab and does not match.
    EXPECT_EQ(attributes.find("\tYes\n"), std::string::npos);
    EXPECT_EQ(sections("CMSELTABVALUES", cmsections::values, 0),
              "<SELECTED TAB MARKERS ORIGINAL VALUES>\n</SELECTED TAB MARKERS ORIGINAL VALUES>\n");
    EXPECT_NE(sections("CMSELTABPARAMETERS", cmsections::markers).find("Analysis\tTrain / Test\n"), std::string::npos);
}

}  // namespace
