// Reports and display hooks of the mixture individual on a tiny hand-made
// mixture: per-gene records, tooltips, the gene table, the value line, the
// printed model, the run status, the direct save and the developer menu;
// and the record orders of the class-marker view.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/population.h"
#include "engine/core/quicksort.h"
#include "engine/graphics/task_curves.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/cmpview_records.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/result_window_parts.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/mixture_testkit.h"

using namespace zm_mixture_test;

namespace {

// acos(-1) gives pi to double precision without relying on the non-standard M_PI macro.
const double pi = std::acos(-1.0);

// 1-D normal density.
double normal(double x, double m, double v) { return std::exp(-0.5 * (x - m) * (x - m) / v) / std::sqrt(2 * pi * v); }

// Individuals made while it lives carry a plain double fitness.
struct doublefitness {
    // The prototype is a global that decides which fitness type a new individual gets, so an
    // instance must exist before the individuals that rely on it are made. The old pointer is kept
    // first and put back on destruction, so nested instances unwind in the right order.
    doublefitness() : saved(fitnessprototype) { fitnessprototype = &proto; }
    ~doublefitness() { fitnessprototype = saved; }
    // A copy would carry the same saved pointer and restore the prototype a second time when it
    // died, so copying is ruled out.
    doublefitness(const doublefitness&) = delete;
    doublefitness& operator=(const doublefitness&) = delete;
    Dfitness proto;
    FITTYPE* saved;
};

// The tiny mixture: clusters {0, 2} (group 0) and {10, 12} (group 1), mean
// 1 and 11, variance 2 each, weights 0.4; gene 4 at 5 unassigned; noise
// weight 0.2 at density 1/12 when the noise component is on.
struct tinymixture {
    // The weights are set by hand so that a test can compute an expected density as weight times
    // normal density. With noise they sum to 0.4 + 0.4 + 0.2 = 1; without it the noise weight is 0
    // and the clusters keep 0.4 each.
    explicit tinymixture(uint8_t noise) : d({{0}, {2}, {10}, {12}, {5}}, false), w(d, 2, 2, noise) {
        zm2indi& z = *w.indi;
        z.groups[0].addobject(0);
        z.groups[0].addobject(1);
        z.groups[1].addobject(2);
        z.groups[1].addobject(3);
        z.zinfo(0)->weight = 0.4;
        z.zinfo(1)->weight = 0.4;
        z.noiseweight = noise ? 0.2 : 0.0;
        z.noisedensity = 1.0 / 12;
        z.genedetail = 1;
        // Evaluation comes after members, weights and noise values are in place, because the
        // densities that the tests read follow from them. The initialised mark is set by hand
        // afterwards; a test that clears it again gets gene table rows with names only.
        z.evaluate();
        z.initialised = 1;
    }
    zm2indi& indi() { return *w.indi; }

    // Declaration order is construction order and matters here: keep is built before flags changes
    // the globals, and fit installs its prototype before w makes the individual. Destruction runs
    // backwards, so w is gone before the prototype is put back.
    datasettings keep;
    struct flags {
        flags() {
            completedata = 1;
            sagemode = 0;
        }
    } f;
    doublefitness fit;
    dataset d;
    fitworld w;
};

// The selected cluster, restored when the test ends.
struct selection {
    // The destructor clears the pointer instead of putting back an earlier one, so two selections
    // must not overlap in one test.
    explicit selection(group* g) { currentgroup = g; }
    ~selection() { currentgroup = nullptr; }
};

}  // namespace

// ---- per-gene record, gene table, tooltips ------------------------------------------------------

TEST(MixtureReports, ObjectRecordsReadOwnAndBestOtherDensities) {
    tinymixture m(1);
    zm2indi& z = m.indi();
    const int32_t G = int32_t(z.groupcapacity);
    // Gene 0 lies 1 from its mean with variance 2, so its own weighted density is 0.4 x 0.2197 =
    // 0.0879. The weighted noise is 0.0167, and cluster 1, 11 away, contributes next to nothing.
    // The fit is therefore (0.0879 - 0.0167) / (0.0879 + 0.0167), about 0.68.
    const double in0 = 0.4 * normal(0, 1, 2), noise = 0.2 / 12;

    zm2indi::objectrecord r;
    z.getobjectinfo(&r, 0);
    EXPECT_STREQ(r.name, "G0");
    EXPECT_STREQ(r.description, "d");
    EXPECT_NEAR(r.in, in0, 1e-7);
    EXPECT_NEAR(r.out, noise, 1e-9);  // the noise explains it next best
    EXPECT_NEAR(r.fit, (in0 - noise) / (in0 + noise), 1e-6);
    EXPECT_EQ(r.closest, G);          // as stored: the noise is G

    // The unassigned gene: own = the weighted noise, best other = cluster 0.
    z.getobjectinfo(&r, 4);
    // Gene 4 is 4 away from the mean of cluster 0 and 6 away from that of cluster 1, so cluster 0
    // is the best alternative with 0.4 x 0.00517 = 0.0021. Against the noise at 0.0167 this gives
    // a fit of about 0.78.
    const double out4 = 0.4 * normal(5, 1, 2);
    EXPECT_NEAR(r.in, noise, 1e-9);
    EXPECT_NEAR(r.out, out4, 1e-7);
    EXPECT_NEAR(r.fit, (noise - out4) / (noise + out4), 1e-6);
    EXPECT_EQ(r.closest, 0);

    // Better explained elsewhere: no fit.
    z.owndensities[1] = 0.001;
    z.bestother[1].density = 0.002;
    z.getobjectinfo(&r, 1);
    EXPECT_EQ(r.fit, 0.0);

    // The chip record of the gene lists carries the same values.
    chipobjectinfo c;
    z.getobjectinfo(&c, 0);
    EXPECT_STREQ(c.name, "G0");
    // The tolerances are ten times wider than for the double record above, because this record
    // holds single-precision values.
    EXPECT_NEAR(c.in, in0, 1e-6);
    EXPECT_NEAR(c.fit, (in0 - noise) / (in0 + noise), 1e-5);
    EXPECT_EQ(c.nearest, G);

    // Densities beyond the single-precision range stay finite there.
    z.owndensities[0] = 1e300;
    z.getobjectinfo(&c, 0);
    EXPECT_EQ(c.in, FLT_MAX);
}

TEST(MixtureReports, GeneTableListsTheSelectedClusterWithClosestClusters) {
    tinymixture m(0);  // without noise the other cluster is every gene's best other
    zm2indi& z = m.indi();
    KvZMTable table(6, 0, 0, 600, 300);
    // A stale selection is planted so that the -1 expected below proves that filling the table
    // drops it.
    table.selectedrow = 1;
    selection s(&z.groups[1]);
    z.filldistancetable(&table);
    ASSERT_EQ(table.rowcount, 2);
    EXPECT_EQ(table.selectedrow, -1);
    const auto* rows = genetablerows(&table);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 2u);
    const zm2indi::tablerow& r = (*rows)[0];  // gene 2 at 10
    EXPECT_STREQ(r.name, "G2");
    EXPECT_STREQ(r.description, "d");
    EXPECT_EQ(r.object, 2u);
    // Gene 2 lies 9 away from the mean of cluster 0, so the other density is only about 2e-10.
    // That is why its tolerance is 1e-12: with 1e-7 a reported zero would pass as well.
    const double in = 0.4 * normal(10, 11, 2), out = 0.4 * normal(10, 1, 2);
    EXPECT_NEAR(r.in, in, 1e-7);
    EXPECT_NEAR(r.out, out, 1e-12);
    EXPECT_NEAR(r.fit, (in - out) / (in + out), 1e-6);
    EXPECT_EQ(r.closest, 0);
    EXPECT_EQ(r.colour, grpalette[0]);  // cluster 0 has two members
    EXPECT_EQ((*rows)[1].object, 3u);

    // A best other cluster of one member is shown white.
    z.phantom()->addobject(1);
    z.filldistancetable(&table);
    EXPECT_EQ((*genetablerows(&table))[0].colour, grpalette[15]);
    // The row array hangs on the table and is released explicitly once the test has read it. The
    // pointers and references taken from genetablerows() must not be used after this.
    releasegenetablerows(&table);
}

TEST(MixtureReports, GeneTableShowsTheNoiseAsNoClosestCluster) {
    tinymixture m(1);
    zm2indi& z = m.indi();
    KvZMTable table(6, 0, 0, 600, 300);
    selection s(&z.groups[0]);
    // With noise on, the noise is the runner-up for both genes of cluster 0. The object record
    // stores that as the index groupcapacity; the table must turn it into -1 and white, since no
    // cluster has that index to show or to colour.
    mixturefilldistancetable(&table, &z);  // the result window's filler
    ASSERT_EQ(table.rowcount, 2);
    for (const zm2indi::tablerow& r : *genetablerows(&table)) {
        EXPECT_EQ(r.closest, -1);
        EXPECT_EQ(r.colour, grpalette[15]);
    }
    releasegenetablerows(&table);
}

TEST(MixtureReports, GeneTableOfAnUninitialisedIndividualHasNamesOnly) {
    tinymixture m(1);
    zm2indi& z = m.indi();
    // Clearing the mark leaves the computed densities in memory, so the zeros expected below show
    // that the filler looks at the mark and does not copy those values.
    z.initialised = 0;
    KvZMTable table(6, 0, 0, 600, 300);
    selection s(&z.groups[0]);
    z.filldistancetable(&table);
    ASSERT_EQ(table.rowcount, 2);
    const zm2indi::tablerow& r = (*genetablerows(&table))[1];
    EXPECT_STREQ(r.name, "G1");
    EXPECT_EQ(r.object, 1u);
    EXPECT_EQ(r.in, 0.0);
    EXPECT_EQ(r.out, 0.0);
    EXPECT_EQ(r.fit, 0.0f);
    EXPECT_EQ(r.closest, -1);
    EXPECT_EQ(r.colour, 0xFFFFFFu);
    releasegenetablerows(&table);
}

TEST(MixtureReports, GeneTableWithoutOrWithAnEmptySelectionHasNoRows) {
    tinymixture m(1);
    zm2indi& z = m.indi();
    KvZMTable table(6, 0, 0, 600, 300);
    // Four rows are set up beforehand so that the count of 0 shows that the filler resets the
    // table even when no cluster is selected.
    table.SetRowCount(4);
    z.filldistancetable(&table);  // nothing selected
    EXPECT_EQ(table.rowcount, 0);
    selection s(&z.groups[2]);    // an empty cluster
    z.filldistancetable(&table);
    EXPECT_EQ(table.rowcount, 0);
    EXPECT_EQ(genetablerows(&table), nullptr);  // no row array was made
}

TEST(MixtureReports, GeneHints) {
    tinymixture m(1);
    zm2indi& z = m.indi();
    char text[256];
    // The return value is the length of the text without its terminator, checked here against the
    // complete hint.
    EXPECT_EQ(z.genehint(text, sizeof text, 1, nullptr), int32_t(std::strlen(" ORF G1 \n Grp 0 (size 2) ")));
    EXPECT_STREQ(text, " ORF G1 \n Grp 0 (size 2) ");
    z.genehint(text, sizeof text, 4, nullptr);
    EXPECT_STREQ(text, " ORF G4 \n UNCLASSIFIED \n (1 in all) ");

    // Against another individual: log densities side by side, centre of
    // the gene's cluster (one experiment: Cy 0).
    zm2indi other;
    other.nbrobj = 5;
    other.logdensities = static_cast<double*>(std::calloc(5, sizeof(double)));
    other.logdensities[2] = -4.0;
    z.logdensities[2] = -1.5;
    z.genehint(text, sizeof text, 2, &other);
    EXPECT_STREQ(text, " Obj 2 \n Val -1.5 \n Diff 2.5 \n Grp 1 \n Cx=11 \n Cy=0 \n Size 2 ");

    // A small buffer gets the beginning, terminated.
    EXPECT_EQ(z.genehint(text, 8, 1, nullptr), 7);
    EXPECT_STREQ(text, " ORF G1");
}

// ---- printed reports ----------------------------------------------------------------------------

TEST(MixtureReports, ValueLineAddsTheUnassignedGenesWithNoise) {
    struct linecase {
        uint8_t noise;
        int32_t a;
        const char* line;
        uint32_t colour;
    };
    // The argument a switches the list of cluster sizes on and also sets the colour value. The
    // count of unassigned genes, here gene 4, follows the sizes only when the noise component is
    // on, so the third case ends without it.
    const linecase cases[] = {
        {1, 1, "-12.500000 (2/2: 2 2 + 1)", 0x1000000u},
        {1, 0, "-12.500000 (2/2)", 0u},
        {0, 1, "-12.500000 (2/2: 2 2)", 0x1000000u},
    };
    for (const linecase& c : cases) {
        SCOPED_TRACE(c.line);
        tinymixture m(c.noise);
        m.indi().setfitnessvalue(-12.5);
        m.indi().printvalue(c.a);
        EXPECT_TRUE(m.w.host.printed(c.line, c.colour)) << m.w.host.consoletext();
    }
}

TEST(MixtureReports, ValueLineOfManyClustersEndsWithTheSmallestAndTheUnassigned) {
    datasettings keep;
    completedata = 1;
    std::vector<std::vector<float>> profiles;
    for (uint32_t i = 0; i < 60; ++i) profiles.push_back({float(i)});
    doublefitness fit;
    dataset d(profiles, false);
    fitworld w(d, 2, 20, 1);
    zm2indi& z = *w.indi;
    // The loop below writes to groups 0 to 11, so a smaller capacity must stop the test here.
    ASSERT_GE(z.groupcapacity, 12u);
    // Sizes 10, 9, ..., 2, 1, 1, 1: 57 genes; 3 stay unassigned.
    const uint32_t sizes[12] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1};
    uint32_t o = 0;
    for (uint32_t g = 0; g < 12; ++g)
        for (uint32_t k = 0; k < sizes[g]; ++k) z.groups[g].addobject(o++);
    z.setfitnessvalue(-3.0);
    z.printvalue(1);
    // Of the 12 clusters, 9 have more than one member, hence 9/12. Ten sizes are written out, then
    // the dots and 3x1 for the three clusters of one gene. The final 3 counts genes 57 to 59,
    // which were never added to a cluster.
    EXPECT_TRUE(w.host.printed("-3.000000 (9/12: 10 9 8 7 6 5 4 3 2 1...3x1 + 3)")) << w.host.consoletext();
}

TEST(MixtureReports, PrintedModelListsWeightsAndVariances) {
    tinymixture m(1);
    // The console is emptied first because the comparison below is exact and must see the model
    // report alone.
    m.w.host.console.clear();
    // The missing second name makes the report fall back to Grp1. Both variances are 2: the
    // members lie 1 on either side of the mean, so the squares sum to 2 and the divisor n - 1 is
    // 1.
    const char* names[2] = {"Alpha", nullptr};
    m.indi().printmodel(names);
    EXPECT_EQ(m.w.host.consoletext(),
              "Noise weight 0.200000.\n"
              "Variances (scalefactor 1):\n"
              "  Alpha of 2, weight 0.400000: 2\n"
              "  Grp1 of 2, weight 0.400000: 2\n");
    // printdetails: no names.
    m.w.host.console.clear();
    m.indi().printdetails();
    EXPECT_NE(m.w.host.consoletext().find("  Grp0 of 2, weight 0.400000: 2\n"), std::string::npos);
}

TEST(MixtureReports, PrintedModelWithCorrelatedGaussiansListsCovarianceRows) {
    datasettings keep;
    completedata = 1;
    sagemode = 0;
    // One cluster of (0,0), (2,0), (0,2): mean (2/3, 2/3); covariance
    // [[4/3, -2/3], [-2/3, 4/3]] (divisor n - 1).
    dataset d({{0, 0}, {2, 0}, {0, 2}}, false);
    fitworld w(d, 2, 1, 0, 1);
    zm2indi& z = *w.indi;
    for (uint32_t o = 0; o < 3; ++o) z.groups[0].addobject(o);
    z.zinfo(0)->weight = 1.0;
    w.host.console.clear();
    z.printmodel(nullptr);
    // Numbers appear with four significant digits, so 4/3 reads 1.333 and -2/3 reads -0.6667. The
    // fit was made without noise, and the report then has no noise weight line.
    EXPECT_EQ(w.host.consoletext(),
              "Variances (scalefactor 1):\n"
              "  Grp0 of 3, weight 1.000000:\n"
              " 1.333 -0.6667\n"
              " -0.6667 1.333\n"
              "\n");
}

TEST(MixtureReports, WithoutTheMixtureModelTheChipReportsRun) {
    tinymixture m(1);
    zm2indi& z = m.indi();
    // Noise is on in this fixture and gene 4 is unassigned, yet the expected line has no + 1. That
    // difference shows that the chip version of the report ran, not the mixture's value line.
    z.mixturemodel = 0;
    z.setfitnessvalue(-12.5);
    m.w.host.console.clear();
    z.printmodel(nullptr);
    EXPECT_EQ(m.w.host.consoletext(), "-12.500000 (2/2: 2 2)");
}

// ---- run status ----------------------------------------------------------------------------------

namespace {

std::vector<intptr_t>* requests = nullptr;
std::vector<uint8_t>* progressflags = nullptr;
// The callback is a plain function pointer without a context argument, so it reaches the test's
// vectors through the two globals. It copies clusterprogressonly during the call because the flag
// is back at 0 once showstatus() returns.
intptr_t recordrequest(intptr_t object, intptr_t, int32_t) {
    requests->push_back(object);
    progressflags->push_back(clusterprogressonly);
    return 7;
}

}  // namespace

TEST(MixtureStatus, PopulationChartTakesInitialisedMembersOnly) {
    Dfitness proto;
    FITTYPE* saved = fitnessprototype;
    fitnessprototype = &proto;
    {
        // The three individuals must be made while proto is installed, or the dynamic_cast below
        // would yield null. The inner block destroys them before proto goes out of scope.
        individual a, b, c;
        fitnessprototype = saved;
        const double values[3] = {-10.0, -30.0, -20.0};
        individual* members[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k) dynamic_cast<Dfitness*>(members[k]->fitness)->value = values[k];
        struct chartcase {
            uint8_t init[3];
            bool largest;
            bool filled;
            float best, mean, worst;
        };
        const chartcase cases[] = {
            {{1, 1, 1}, true, true, -10.0f, -20.0f, -30.0f},   // the mixture maximises
            {{1, 1, 1}, false, true, -30.0f, -20.0f, -10.0f},  // the classic criterion minimises
            {{1, 0, 1}, true, true, -10.0f, -15.0f, -20.0f},   // b not initialised
            {{0, 0, 0}, true, false, 0, 0, 0},                // no point at all
        };
        for (const chartcase& c : cases) {
            for (int k = 0; k < 3; ++k) members[k]->initialised = c.init[k];
            // The 99s mark untouched output: with no initialised member the function returns false
            // and must leave the array as it was.
            float out[3] = {99.0f, 99.0f, 99.0f};
            EXPECT_EQ(populationchartvalues(members, 3, c.largest, out), c.filled);
            if (!c.filled) {
                EXPECT_EQ(out[0], 99.0f);
                continue;
            }
            EXPECT_FLOAT_EQ(out[0], c.best);
            EXPECT_FLOAT_EQ(out[1], c.mean);
            EXPECT_FLOAT_EQ(out[2], c.worst);
        }
    }
    fitnessprototype = saved;
}

TEST(MixtureStatus, StatusFeedsTheChartsAndAsksForTheChartsAlone) {
    tinymixture m(1);
    zm2indi& z = m.indi();
    z.setfitnessvalue(-8.0);
    TaskCurves* charts[3] = {
        new TaskCurves(1, 300, 140, 3, 0, 0, 0xC00000, "Cost Function", false, false, ""),
        new TaskCurves(3, 300, 140, 3, 0, 140, 0xC000, "Population Best / Average / Worst", false, false, ""),
        new TaskCurves(2, 300, 140, 3, 0, 280, 0xC0, "Current Age / Max", false, true, ""),
    };
    for (int k = 0; k < 3; ++k) m.w.inst.taskcurves[k] = charts[k];
    std::vector<intptr_t> got;
    std::vector<uint8_t> flags;
    requests = &got;
    progressflags = &flags;
    hostcb.graphrequest.store(recordrequest);
    resultview.closestrefresh = 0;
    z.showstatus(0);  // no population: this value only
    hostcb.graphrequest.reset();
    EXPECT_EQ(charts[0]->stored(), 1);
    EXPECT_EQ(charts[0]->lowerbound(), -8.0f);
    EXPECT_EQ(charts[1]->stored(), 0);
    EXPECT_EQ(charts[2]->stored(), 0);
    ASSERT_EQ(got.size(), 1u);
    // The request carries the address as an individual pointer, so the expected value is converted
    // to that base first; a base may lie at a different address than the whole object.
    EXPECT_EQ(got[0], reinterpret_cast<intptr_t>(static_cast<individual*>(&z)));
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(clusterprogressonly, 0);
    EXPECT_EQ(resultview.closestrefresh, 0);

    // In a population's first generations: the age chart gets the
    // generation and the maximum age, the closest-clusters view a refresh.
    {
        // The status reads generation and maximum age from the population. The age chart was empty
        // before, so its two stored values both come from this one call, and its upper bound
        // follows the maximum age of 250.
        individual master;
        population p(&master, 2, false, 0);
        p.generation = 1;
        p.maxage = 250;
        z.pop = &p;
        hostcb.graphrequest.store(recordrequest);
        z.showstatus(0);
        hostcb.graphrequest.reset();
        // The population dies at the end of this block, so z is detached first and keeps no
        // dangling pointer.
        z.pop = nullptr;
    }
    EXPECT_EQ(charts[0]->stored(), 2);
    EXPECT_EQ(charts[2]->stored(), 2);
    EXPECT_EQ(charts[2]->upperbound(), 250.0f);
    EXPECT_EQ(resultview.closestrefresh, 1);
    EXPECT_EQ(got.size(), 2u);
    resultview.closestrefresh = 0;
    // The charts were made with new by this test. Looping by reference lets each slot of the
    // instance be nulled after its chart is deleted.
    for (TaskCurves*& c : m.w.inst.taskcurves) {
        delete c;
        c = nullptr;
    }
}

// ---- direct save ---------------------------------------------------------------------------------

TEST(MixtureSave, DirectSaveWithoutAProjectPathGoesToTheSaveEntryPoint) {
    tinymixture m(1);
    // The result is true here and also in the two tests below, whether the file gets written or
    // not, so the message shown to the user is what tells the outcomes apart.
    EXPECT_TRUE(m.indi().savesolutiondirect());
    ASSERT_EQ(m.w.host.messages.size(), 1u);
    EXPECT_EQ(m.w.host.messages[0], "Solution not ready.");
}

TEST(MixtureSave, DirectSaveReportsFailureWithThePath) {
    tinymixture m(1);
    zm_model_test::tempfolder t;
    // The folders in this path are never created, so the file cannot be opened for writing.
    const std::string path = t.path() + "/missing/folder/p.zmg";
    m.w.inst.clusteringprojectpath = path;
    EXPECT_TRUE(m.indi().savesolutiondirect());
    ASSERT_FALSE(m.w.host.messages.empty());
    EXPECT_EQ(m.w.host.messages.back(), "Error while saving " + path);
}

TEST(MixtureSave, DirectSaveWritesTheProject) {
    tinymixture m(1);
    zm_model_test::tempfolder t;
    const std::string path = t.path() + "/p.zmg";
    m.w.inst.clusteringprojectpath = path;
    EXPECT_TRUE(m.indi().savesolutiondirect());
    ASSERT_FALSE(m.w.host.messages.empty());
    EXPECT_EQ(m.w.host.messages.back(), "Project " + path + " saved");
    EXPECT_TRUE(std::filesystem::exists(path));
}

// ---- developer menu ------------------------------------------------------------------------------

namespace {

std::deque<std::string>* textanswers = nullptr;
// An empty queue answers 0, the cancelled prompt, while an empty string in the queue is a
// confirmed empty entry. At most 255 characters and a terminator are copied, so the caller's
// buffer must hold 256 bytes.
int32_t answertext(const char*, char* value) {
    if (textanswers->empty()) return 0;
    std::snprintf(value, 256, "%s", textanswers->front().c_str());
    textanswers->pop_front();
    return 1;
}

int32_t cliprect[4] = {0, 0, 0, 0};
void setclip(int32_t l, int32_t t, int32_t r, int32_t b) {
    cliprect[0] = l, cliprect[1] = t, cliprect[2] = r, cliprect[3] = b;
}
int32_t getclip(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    *l = cliprect[0], *t = cliprect[1], *r = cliprect[2], *b = cliprect[3];
    return 1;
}

}  // namespace

TEST(MixtureMenu, OffersTheLayersOptions) {
    tinymixture m(1);
    // The counter is read before the menu opens, because the expected console line quotes its
    // value from that moment.
    const uint32_t calls = distancecalls();
    m.indi().calluserfunc();  // aborted at once
    ASSERT_EQ(m.w.host.menus.size(), 1u);
    // The first two entries are headings. Menu answers count from the third one, so 0 prints the
    // variances, 1 asks for the noise factor, 3 ends the comparison, 4 and 5 set and clear the
    // clipping, and 7 quits.
    const std::vector<std::string> expected = {"Zelmarinth2",
                                               "User menu",
                                               "Gaussian Mixture variances",
                                               "Multiply noise density on next load",
                                               "Graph compare with this",
                                               "Graph do not compare",
                                               "Clip main graph",
                                               "Unclip main graph",
                                               "Zelmarinth1 user function",
                                               "Quit"};
    EXPECT_EQ(m.w.host.menus[0], expected);
    EXPECT_TRUE(m.w.host.printed(std::to_string(calls) + " getdists\n", 0));
}

TEST(MixtureMenu, NoiseMultiplierTakesOnlyUsableFactors) {
    tinymixture m(1);
    // One answer is used per round, and a refused one leaves the previous factor: 1.0 survives 0
    // and the empty text, and 2.5 survives the last three. NaN needs care because it compares
    // false with every number, so a check for values of 0 or below would let it through.
    std::deque<std::string> answers = {"0", "", "2.5", "-3", "nan", "x"};
    textanswers = &answers;
    hostcb.gettext.store(answertext);
    gmixmodel.noisemultiplier = 1.0;
    const double after[] = {1.0, 1.0, 2.5, 2.5, 2.5, 2.5};
    for (double expected : after) {
        m.w.host.menuanswers = {1, 7};
        m.indi().calluserfunc();
        EXPECT_EQ(gmixmodel.noisemultiplier, expected);
    }
    // The answers live in a local queue, so the callback has to be withdrawn before the test
    // returns.
    hostcb.gettext.reset();
    gmixmodel.noisemultiplier = 1.0;
}

TEST(MixtureMenu, VariancesClippingAndCompare) {
    tinymixture m(1);
    hostcb.setgrclipping.store(setclip);
    hostcb.getgrclipping.store(getclip);
    // The comparison is switched on beforehand so that the null pointer expected at the end can
    // only come from the menu option.
    compareindividual = m.w.indi;
    m.w.host.menuanswers = {0, 4, 5, 3, 7};
    m.indi().calluserfunc();
    hostcb.setgrclipping.reset();
    hostcb.getgrclipping.reset();
    const std::string text = m.w.host.consoletext();
    EXPECT_NE(text.find("Variances (scalefactor 1):\n"), std::string::npos);
    EXPECT_TRUE(m.w.host.printed("Clipping (1): 100, 100, 400, 400.\n"));
    EXPECT_TRUE(m.w.host.printed("Clipping (1): 0, 0, 0, 0.\n"));
    EXPECT_EQ(compareindividual, nullptr);  // "Graph do not compare"
    EXPECT_EQ(m.w.host.menus.size(), 5u);   // shown again after each option until Quit
}

TEST(MixtureMenu, WithoutTheMixtureModelTheChipMenuRuns) {
    tinymixture m(1);
    m.indi().mixturemodel = 0;
    m.indi().calluserfunc();
    ASSERT_EQ(m.w.host.menus.size(), 1u);
    EXPECT_EQ(m.w.host.menus[0][0], "Zelmarinth");
}

// ---- record orders of the class-marker view ------------------------------------------------------

TEST(CmpViewRecords, OrdersAsTheViewNeeds) {
    uint32_t k1 = 5, k2 = 7, k3 = 5;
    // r1 and r3 point to two separate variables that both hold 5, so the comparison must look at
    // the values behind the pointers and not at the addresses.
    const cmprefrecord r1{0, &k1}, r2{0, &k2}, r3{0, &k3};
    EXPECT_LT(cmprefuintup(&r1, &r2), 0);
    EXPECT_GT(cmprefuintup(&r2, &r1), 0);
    EXPECT_EQ(cmprefuintup(&r1, &r3), 1);  // never 0
    uint32_t big = 0xFFFFFFFFu;             // unsigned: above 7
    const cmprefrecord r4{0, &big};
    EXPECT_GT(cmprefuintup(&r4, &r2), 0);

    const float f1 = 2.0f, f2 = 1.0f, f3 = 2.0f;
    EXPECT_LT(cmpfloatdown(&f1, &f2), 0);
    EXPECT_GT(cmpfloatdown(&f2, &f1), 0);
    EXPECT_EQ(cmpfloatdown(&f1, &f3), -1);

    struct recordcase {
        cmpviewrecord a, b;
        int sign;
    };
    const cmpviewrecord base{0, 1, 1, 1, 1, 1, 0.5};
    // Each changed record differs from base in one named field, so the expected sign shows how
    // that key alone is ordered. The last case changes two: a primary of 0 would sort first and a
    // value of 0.0 last, and the primary wins.
    auto with = [&](auto change) {
        cmpviewrecord r = base;
        change(r);
        return r;
    };
    const recordcase cases[] = {
        {base, base, 0},
        {base, with([](cmpviewrecord& r) { r.item = 9; }), 0},  // not a key
        {base, with([](cmpviewrecord& r) { r.primary = 0x80000000u; }), -1},  // unsigned
        {base, with([](cmpviewrecord& r) { r.second = -1; }), 1},              // signed
        {base, with([](cmpviewrecord& r) { r.third = 2; }), -1},
        {base, with([](cmpviewrecord& r) { r.fourth = 0; }), 1},
        {base, with([](cmpviewrecord& r) { r.shortkey = -2; }), 1},
        {base, with([](cmpviewrecord& r) { r.value = 0.75; }), 1},  // larger value first
        {with([](cmpviewrecord& r) { r.primary = 0; r.value = 0.0; }), base, -1},  // earlier keys decide
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        SCOPED_TRACE(k);
        const int got = cmpviewrecords(&cases[k].a, &cases[k].b);
        // Just the sign is compared, since a comparison function may return any magnitude. The
        // swapped call must give the opposite sign, or 0 again for equal records.
        EXPECT_EQ((got > 0) - (got < 0), cases[k].sign);
        const int back = cmpviewrecords(&cases[k].b, &cases[k].a);
        EXPECT_EQ((back > 0) - (back < 0), -cases[k].sign);
    }
}

TEST(CmpViewRecords, OrdersThatNeverAnswerEqualStillSort) {
    // Many equal keys: the sort ends, stays in the array and orders.
    std::vector<float> values;
    // With 200 values and three distinct ones, a large share of the comparisons meet equal
    // elements, where cmpfloatdown answers -1. A sort that needs a 0 to stop its scan could run
    // past the array on such input.
    for (int i = 0; i < 200; ++i) values.push_back(float(i % 3));
    quicksort(values.data(), values.size(), sizeof(float), cmpfloatdown);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i - 1], values[i]);

    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < 200; ++i) keys.push_back(i % 4);
    std::vector<cmprefrecord> refs;
    // The loop variable has to be a reference: the records keep the address of the key, and a copy
    // would be gone after each round. The keys are complete before this loop, because a later
    // push_back could move them.
    for (const uint32_t& k : keys) refs.push_back({0, &k});
    quicksort(refs.data(), refs.size(), sizeof(cmprefrecord), cmprefuintup);
    for (size_t i = 1; i < refs.size(); ++i) EXPECT_LE(*refs[i - 1].key, *refs[i].key);
}
