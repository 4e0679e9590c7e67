// The `zm2instance` class: distance types, parameter rows and the mixture
// layer's data preparation on a fixture dataset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/fitness.h"
#include "engine/core/population.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/distance_cache.h"
#include "engine/clustering/project_reader.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2instance.h"
#include "tests/support/scheme_testkit.h"
#include "engine/data/chip_services.h"

namespace {

using zm_model_test::fixture;
using zm_scheme_test::schemehost;

// Drives one mixture instance through choosing a distance type, editing and storing its parameter
// rows, and preparing loaded data, then checks what these calls leave in process-wide settings.
// Nearly all state is global, so the constructor sets a known start and the destructor puts back
// much of what the tests change. A recording host keeps console output, messages, editor contents
// and parameter files in memory, where the tests read them. The preparation tests set the
// clustering type before the distance type, because the same type number gives other modes under
// the classic clustering, and call preparedata last.
class MixtureInstance : public ::testing::Test {
protected:
    // With centring, unit norm and the log transform all off, a load keeps the file's own values;
    // the ranges worked out by hand in the Euclidean preparation test rest on this.
    MixtureInstance() {
        runsettings.zeromean = 0;
        runsettings.unitnorm = 0;
        runsettings.forceeuclid = 1;
        runsettings.logfirst = 0;
        runsettings.nbrclusters = 3;
        installdatapreparation();
    }
    // This body runs before the members are destroyed, so freedata still has a live instance and
    // host. Modes not listed here, such as classmarkermode and gslinkmode, outlive the fixture,
    // and a test that sets one must clear it itself.
    ~MixtureInstance() override {
        inst.freedata();
        resetchipservices();
        projectparams = projectrunparams{};
        gaussianmode = 0;
        gmixnoisemode = gmixcorrelated = gmixasin = gmixfast = 0;
        sagemode = 0;
        gmixmodel = keepmodel;
        g2omodel = keepcache;
        progresseverygeneration = keepprogress;
    }
    // Members are destroyed in reverse order, so declaring the host first keeps it alive for the
    // whole life of the instance.
    schemehost host;
    zm2instance inst;
    // These copies are taken by member initialisers, that is before the constructor body and any
    // test code run, so they hold the values to put back.
    gmixconstants keepmodel = gmixmodel;
    g2omodeltable keepcache = g2omodel;
    uint8_t keepprogress = progresseverygeneration;

    // Loads a file, then drops what the load printed and reported, so that later checks on the
    // console and messages see only the step under test.
    void load(const std::string& path) {
        // As after the host's question before a load: the run settings set
        // here are the ones the load runs with.
        inst.paramsreadforload = 1;
        ASSERT_TRUE(inst.readfile(path.c_str(), 0, nullptr, 1));
        host.console.clear();
        host.messages.clear();
    }
};

TEST_F(MixtureInstance, DistanceTypesUnderAGaussianClusteringType) {
    struct item {
        uint32_t type;
        int32_t clustering;
        const char* code;
        uint8_t gauss, asin, fast, noise, correlated, zeromean, unitnorm, euclid, arccos;
    };
    // The numbers after the code follow the order of the struct's fields. The modes stay set from
    // one row to the next, so the order matters: type 7 comes right after "G2P", which turned the
    // Gaussian modes on, and thus shows that they are turned off again.
    const item items[] = {
        {0, 1, "GP", 1, 1, 1, 1, 0, 1, 1, 0, 1},
        {1, 1, "GC", 1, 1, 1, 1, 0, 0, 1, 0, 1},
        {2, 1, "GE", 1, 0, 1, 1, 0, 0, 0, 1, 0},
        {3, 2, "G2P", 1, 1, 1, 1, 1, 1, 1, 0, 1},
        {7, 1, "E", 0, 0, 0, 0, 0, 0, 0, 1, 0},
        // The classic clustering type leaves it to the chip layer.
        {0, 0, "Pa", 0, 0, 0, 0, 0, 1, 1, 0, 1},
    };
    for (const item& it : items) {
        projectparams.clusteringtype = it.clustering;
        // Set before each call, so the check for 0 below proves that setdisttype clears it for
        // Gaussian, unknown and classic choices alike.
        sagemode = 1;
        host.messages.clear();
        inst.setdisttype(it.type);
        SCOPED_TRACE(it.code);
        EXPECT_STREQ(inst.runcode, it.code);
        EXPECT_EQ(gaussianmode.load(), it.gauss);
        EXPECT_EQ(gmixasin, it.asin);
        EXPECT_EQ(gmixfast, it.fast);
        EXPECT_EQ(gmixnoisemode, it.noise);
        EXPECT_EQ(gmixcorrelated, it.correlated);
        EXPECT_EQ(runsettings.zeromean, it.zeromean);
        EXPECT_EQ(runsettings.unitnorm, it.unitnorm);
        EXPECT_EQ(runsettings.forceeuclid, it.euclid);
        EXPECT_EQ(arccosmode, it.arccos);
        EXPECT_EQ(sagemode, 0);
        // An unknown number is not refused: it is reported once and the run goes on as type "E",
        // without Gaussians although the clustering type asks for them.
        if (it.type == 7) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0], "Unknown distance type 7,\nEuclidean assumed.");
        }
    }
}

TEST_F(MixtureInstance, UseTraceAndRestoreSolution) {
    gaussianmode = 1;
    gmixfast = 0;
    EXPECT_FALSE(inst.usetrace());
    gmixfast = 1;
    EXPECT_TRUE(inst.usetrace());
    gaussianmode = 0;
    EXPECT_TRUE(inst.usetrace());
    // This mode overrides the answer: the settings are those that gave true just above. It also
    // makes restoresolution return -1, so it has to be cleared before the empty project path can
    // give its own answer, 1.
    classmarkermode = 1;
    EXPECT_FALSE(inst.usetrace());
    EXPECT_EQ(inst.restoresolution(nullptr, nullptr), -1);
    classmarkermode = 0;
    inst.clusteringprojectpath.clear();
    EXPECT_EQ(inst.restoresolution(nullptr, nullptr), 1);
}

TEST_F(MixtureInstance, FastGaussRow) {
    // Rows shown by default: "PARnbrgroups" (0), "PARlogfirst" (1),
    // "PARdisttype" (2), "PARgrptype"; with the Fast Gauss row shown it is
    // the fourth.
    paramrow* row = nullptr;
    // The table ends at a row with a null key. Rows are looked up by id because the index the
    // editor calls take counts shown rows only and shifts when a row is shown or hidden.
    for (paramrow* r = zm2paramtable; r->key; ++r)
        if (r->id == 20) row = r;
    ASSERT_NE(row, nullptr);
    row->shown = 1;
    const char* const* choices = nullptr;
    // The address of choices travels as an integer, and the call stores the list of texts through
    // it.
    EXPECT_EQ(inst.paramentrytype(3, reinterpret_cast<intptr_t>(&choices), 0), 2);
    ASSERT_NE(choices, nullptr);
    EXPECT_STREQ(choices[0], "Yes");
    struct item {
        const char* text;
        bool accepted;
        uint8_t fast;
    };
    const item items[] = {{"yes", true, 1}, {"No", true, 0}, {"Y", true, 1}, {"n", true, 0}, {"1", false, 0}, {"", false, 0}};
    for (const item& it : items) {
        // Starting from 0 makes the "yes" and "Y" cases prove a change. An answer of 0 means
        // accepted; any other answer is the address of the error text. Only the first letter
        // decides, so "1" and the empty text are refused.
        gmixfast = 0;
        const intptr_t answer = inst.paramentryinput(3, reinterpret_cast<intptr_t>(it.text), 0);
        if (it.accepted) {
            EXPECT_EQ(answer, 0) << it.text;
            EXPECT_EQ(gmixfast, it.fast) << it.text;
        } else {
            ASSERT_NE(answer, 0) << it.text;
            EXPECT_STREQ(reinterpret_cast<const char*>(answer), "Must start with Y,y,N or n.");
        }
    }
    // The parameter file gets the row too.
    char buffer[4096];
    char* cursor = buffer;
    gmixfast = 1;
    // The call moves the cursor to the end of what it wrote, so the string below is built from the
    // two pointers and needs no terminating zero.
    ASSERT_TRUE(inst.paramstotext(&cursor, buffer + sizeof buffer));
    EXPECT_NE(std::string(buffer, cursor).find(";Fast Gauss\nPARgmixfast Yes\n"), std::string::npos);
    // The table is global: left shown, this row would keep index 3, where other tests expect the
    // group assignment row.
    row->shown = 0;
}

TEST_F(MixtureInstance, TheRunParametersEditorShowsEveryRowWithItsLabel) {
    zm2takechiplabels();
    // With 1 the parameters go through the editor, which the host records; the tests that pass 0
    // check only the file.
    inst.readparamfile(1);
    ASSERT_EQ(host.editors.size(), 1u);
    const auto& e = host.editors[0];
    EXPECT_EQ(e.path, "Zelmarinth Run parameters");
    EXPECT_EQ(e.labels, (std::vector<std::string>{"Number of Clusters", "Log-transform data values",
                                                  "Clustering Criterion", "Group assignment criterion"}));
    // The number of clusters is the run's (3), which the missing file does
    // not change.
    EXPECT_EQ(e.values, (std::vector<std::string>{"3", "No", "Pearson Coefficient", "Closest (minimal total variance)"}));
    EXPECT_EQ(e.helps[0], "How many clusters of similar genes should be detected by Zelmarinth.");
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the long help text and ignores the rest.
    EXPECT_EQ(e.helps[1].rfind("When set (Yes), all activity measurements are replaced by their logarithm", 0), 0u);
    // The six rows that repeat the chip table's carry its texts.
    for (const char* key : {"PARnbrgroups", "PARfarthestkmseeds", "PARlogfirst", "PARnoNAs", "PARdoeisen", "PARmaxprof"}) {
        const paramrow *mine = nullptr, *chip = nullptr;
        for (const paramrow* r = zm2paramtable; r->key; ++r)
            if (std::string(r->key) == key) mine = r;
        for (const paramrow* r = chipparamtable; r->key; ++r)
            if (std::string(r->key) == key) chip = r;
        ASSERT_TRUE(mine && chip) << key;
        EXPECT_STREQ(mine->label, chip->label) << key;
        EXPECT_STREQ(mine->help, chip->help) << key;
    }

    // A shown row without a label is listed by its key: the rows after it
    // are not lost.
    paramrow* confidence = nullptr;
    for (paramrow* r = zm2paramtable; r->key; ++r)
        if (r->id == 18) confidence = r;
    ASSERT_NE(confidence, nullptr);
    const char* label = confidence->label;
    confidence->label = nullptr;
    confidence->shown = 1;
    inst.readparamfile(1);
    // The label and the hidden state are put back before the checks, because a failing ASSERT
    // leaves the test at once and would leave the global row changed.
    confidence->label = label;
    confidence->shown = 0;
    ASSERT_EQ(host.editors.size(), 2u);
    EXPECT_EQ(host.editors[1].labels,
              (std::vector<std::string>{"Number of Clusters", "Log-transform data values", "Clustering Criterion",
                                        "PARgmixconfidence", "Group assignment criterion"}));
}

TEST_F(MixtureInstance, TheFileChoosesTheNumberOfClustersAndTheCriterion) {
    struct item {
        const char* file;
        uint32_t clusters;
        uint8_t gauss;
        const char* code;
    };
    // The first two files name criterion and group assignment in opposite orders, and both must
    // end up Gaussian: the result may not depend on which line is read first. The expected title
    // is the run code followed by the number of clusters, so "GE" with 3 clusters gives "GE3".
    const item items[] = {
        {"PARnbrgroups 3\nPARgrptype Gaussian mixture\nPARdisttype Euclidean distance\n", 3, 1, "GE3"},
        {"PARdisttype Correlation (standard)\nPARgrptype Gaussian mixture\n", 3, 1, "GC3"},
        {"PARnbrgroups 7\nPARgrptype Closest (minimal total variance)\nPARdisttype Euclidean distance\n", 7, 0, "E7"},
        {"PARnbrgroups 4\n", 4, 0, "Pa4"},  // the default criterion is the classic one
        {"PARgrptype Nearest\n", 3, 1, "GP3"},  // an unknown name changes nothing
    };
    const std::string path = host.paramfile();
    for (const item& it : items) {
        SCOPED_TRACE(it.file);
        // Starting each file from the Gaussian type gives two rows their meaning: a file without
        // PARgrptype must switch back to the classic type, while one with an unknown name must
        // leave Gaussian in place.
        projectparams.clusteringtype = 1;
        runsettings.nbrclusters = 3;  // kept where the file names none
        host.files[path] = it.file;
        inst.readparamfile(0);
        EXPECT_EQ(runsettings.nbrclusters, it.clusters);
        EXPECT_EQ(gaussianmode.load(), it.gauss);
        EXPECT_STREQ(inst.runtitle(), it.code);
    }
    EXPECT_TRUE(host.printed("Unknown group assignment type 'Nearest'.\n", 0xFF));

    // What was read is written back for the next run.
    host.files[path] = "PARnbrgroups 3\nPARgrptype Gaussian mixture\nPARdisttype Euclidean distance\n";
    inst.readparamfile(0);
    // The text put in had no label lines, so finding them proves that the file was written anew
    // and not just left as it was.
    const std::string written = host.files[path];
    EXPECT_NE(written.find(";Number of Clusters\nPARnbrgroups 3\n"), std::string::npos) << written;
    EXPECT_NE(written.find(";Distance measure\nPARdisttype Euclidean distance\n"), std::string::npos) << written;
    EXPECT_NE(written.find(";Group assignment criterion\nPARgrptype Gaussian mixture\n"), std::string::npos) << written;
}

TEST_F(MixtureInstance, TheEditorChoosesTheNumberOfClustersAndTheCriterion) {
    // Shown rows: 0 number of clusters, 1 log transform, 2 distance, 3 group
    // assignment.
    const char* const* choices = nullptr;
    EXPECT_EQ(inst.paramentrytype(3, reinterpret_cast<intptr_t>(&choices), 0), 1);
    ASSERT_NE(choices, nullptr);
    EXPECT_STREQ(choices[0], "Closest (minimal total variance)");
    EXPECT_STREQ(choices[1], "Gaussian mixture");
    EXPECT_EQ(choices[2], nullptr);

    // Wraps the integer answer as text: null means the input was accepted, otherwise it is the
    // message for the user.
    auto input = [&](intptr_t row, const char* text) {
        return reinterpret_cast<const char*>(inst.paramentryinput(row, reinterpret_cast<intptr_t>(text), 0));
    };
    EXPECT_EQ(input(0, "4"), nullptr);
    EXPECT_EQ(runsettings.nbrclusters, 4u);
    // A refused value leaves the earlier one in place, so the count stays at 4.
    EXPECT_STREQ(input(0, "1"), "Minimum is 2.");
    EXPECT_EQ(runsettings.nbrclusters, 4u);
    EXPECT_EQ(input(2, "Correlation (standard)"), nullptr);
    // The correlation criterion was entered while the classic type was active; changing the group
    // assignment keeps it and only switches its variant, from "Ca" to "GC" and back below. Unlike
    // after reading a file, the title here carries no cluster count.
    EXPECT_EQ(input(3, "Gaussian mixture"), nullptr);
    EXPECT_EQ(gaussianmode.load(), 1);
    EXPECT_EQ(projectparams.clusteringtype, 1);
    EXPECT_STREQ(inst.runtitle(), "GC");
    EXPECT_EQ(inst.paramfullcheck(0), nullptr);
    EXPECT_STREQ(input(3, "Nearest"), "Unknown group assignment type 'Nearest'.");
    EXPECT_EQ(gaussianmode.load(), 1);
    EXPECT_EQ(input(3, "Closest (minimal total variance)"), nullptr);
    EXPECT_EQ(gaussianmode.load(), 0);
    // Leaving the Gaussians must also turn noise detection off, since paramfullcheck refuses noise
    // without them and the user could not go on.
    EXPECT_EQ(gmixnoisemode, 0);
    EXPECT_STREQ(inst.runtitle(), "Ca");
    EXPECT_EQ(inst.paramfullcheck(0), nullptr);
}

TEST_F(MixtureInstance, FullCheckRefusesNoiseWithoutGaussians) {
    gmixnoisemode = 1;
    gaussianmode = 0;
    EXPECT_STREQ(inst.paramfullcheck(0), "Noise detection only available with Gaussians Clustering Criterion.");
    gaussianmode = 1;
    // Gaussians are on now, so the noise setting passes and the import check is reached. It
    // refuses only the Gaussian mode that is not fast: with gmixfast at 1 the same import is
    // accepted.
    gmixfast = 0;
    gslinkmode = 1;
    EXPECT_STREQ(inst.paramfullcheck(0),
                 "Classification import not available with Gaussians.\nPlease select a non-Gaussian clustering "
                 "criterion.");
    gmixfast = 1;
    EXPECT_EQ(inst.paramfullcheck(0), nullptr);
    gslinkmode = 0;
}

TEST(MixtureInstanceHelpers, SubtractProfilesIsBMinusA) {
    // The call is given no length; the profile length comes from the global matrix, which is put
    // back to 0 at the end.
    curmatrix.nbrmeasures = 3;
    const float a[3] = {1, 2, 3}, b[3] = {5, 5, 5};
    float out[3];
    zm2instance::subtractprofiles(a, b, out);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(out[1], 3.0f);
    EXPECT_EQ(out[2], 2.0f);
    curmatrix.nbrmeasures = 0;
}

TEST_F(MixtureInstance, EuclideanGaussiansPreparedOnAFixture) {
    load(fixture("prepare_three_a_one_na.csv"));
    projectparams.clusteringtype = 1;
    inst.setdisttype(2);
    // Cleared so that the final check for 1 shows that the preparation itself turned it on.
    progresseverygeneration = 0;
    inst.preparedata(nullptr, 0);
    ASSERT_EQ(inst.preparefailed, 0) << host.consoletext();

    // Experiments: E1 -1..3, E2 0..2 (one missing), E3 1..5.
    EXPECT_FLOAT_EQ(gmixmodel.attrrange[0], 4.0f);
    EXPECT_FLOAT_EQ(gmixmodel.attrrange[1], 2.0f);
    EXPECT_FLOAT_EQ(gmixmodel.attrrange[2], 4.0f);
    // 2d / sum of ranges.
    EXPECT_DOUBLE_EQ(gmixmodel.scalefactor, 0.6);
    EXPECT_NEAR(gmixmodel.halflognormaliser, 1.5 * std::log(2 * std::acos(-1.0)), 1e-12);
    // The logarithm of a product over the experiments, each giving 0.999e-5 times its box side
    // squared; hence the factor 2 on the logarithms of the sides.
    EXPECT_NEAR(gmixmodel.logmindeterminant,
                3 * std::log(0.999e-5) + 2 * (std::log(2.4) + std::log(1.2) + std::log(2.4)), 1e-5);

    // Gaussian-space values: working value / range.
    ASSERT_NE(inst.instauxdata, nullptr);
    for (uint32_t g = 0; g < inst.nbrobj; ++g) {
        const objdatatype* o = curmatrix.objdata[g];
        // Pointers are compared, not values: the table must refer to the gene's own row. Missing
        // values must stay missing and not be divided, while the largest value of E1, 3, becomes 3
        // / 4 = 0.75.
        ASSERT_EQ(inst.instauxdata[g], o->gaussdata);
        for (uint32_t j = 0; j < 3; ++j) {
            if (ismissing(o->data[j]))
                EXPECT_TRUE(ismissing(o->gaussdata[j]));
            else
                EXPECT_FLOAT_EQ(o->gaussdata[j], o->data[j] / gmixmodel.attrrange[j]);
        }
        EXPECT_EQ(instwrkdata[g], o->data);
    }

    // Noise: the box 2.4 x 1.2 x 2.4.
    EXPECT_NEAR(gmixmodel.noisedensity, 1.0 / 6.912, 1e-9);
    EXPECT_TRUE(host.printed("Uniform noise density 1.0/6.912 =", 0x1ff0000)) << host.consoletext();
    EXPECT_TRUE(host.printed(" 0.144676, scalefactor 0.600000.\n", 0x1ff0000));
    EXPECT_EQ(gmixmodel.singletondensity, gmixmodel.noisedensity);
    EXPECT_EQ(g2omodel.singletondensity, gmixmodel.noisedensity);
    EXPECT_EQ(g2omodel.cacheall, 1);
    EXPECT_EQ(progresseverygeneration.load(), 1);
}

TEST_F(MixtureInstance, ArcsineVectorsBecomeTheProfileTable) {
    projectparams.clusteringtype = 1;
    inst.setdisttype(1);  // "GC": unit norm and arcsine, before the data are read
    load(fixture("prepare_three_a_one_na.csv"));
    inst.setdisttype(1);
    ASSERT_EQ(curmatrix.unitnormactive, 1);
    inst.preparedata(nullptr, 0);
    ASSERT_EQ(inst.preparefailed, 0) << host.consoletext();
    for (uint32_t g = 0; g < inst.nbrobj; ++g) {
        const objdatatype* o = curmatrix.objdata[g];
        ASSERT_NE(o->asindata, nullptr);
        // Under arcsine the working table points at the transformed rows, while the table for
        // means keeps pointing at the untransformed ones. Unit norm has to come first: it holds
        // the values within -1 to 1, outside which asin gives NaN.
        EXPECT_EQ(instwrkdata[g], o->asindata);
        EXPECT_EQ(instwrkdata4mean[g], o->data);
        double len = 0;
        for (uint32_t j = 0; j < 3; ++j) {
            if (ismissing(o->data[j])) {
                EXPECT_TRUE(ismissing(o->asindata[j]));
                continue;
            }
            EXPECT_FLOAT_EQ(o->asindata[j], std::asin(o->data[j]));
            // Only the values present are summed, so a gene with a missing value must reach length
            // 1 on the rest alone.
            len += double(o->gaussdata[j]) * o->gaussdata[j];
        }
        EXPECT_NEAR(len, 1.0, 1e-5);  // Gaussian-space vectors of unit length
    }
    EXPECT_GT(gmixmodel.noisedensity, 0.0);
    EXPECT_FALSE(host.linesstarting("done (").empty()) << host.consoletext();
}

TEST_F(MixtureInstance, ConstantExperimentStopsThePreparation) {
    zm_model_test::tempfolder folder;
    // E2 is 5 for all three genes, so its range is 0 and the Gaussian-space values, which are
    // divided by the range, could not be formed. E1 varies, which shows that one flat experiment
    // is enough to stop the preparation. The failure is reported through preparefailed and a
    // message naming the experiment.
    load(folder.write("flat.csv", "ORF,Description,E1,E2\nA,a,1,5\nB,b,2,5\nC,c,3,5\n"));
    projectparams.clusteringtype = 1;
    inst.setdisttype(2);
    inst.preparedata(nullptr, 0);
    EXPECT_EQ(inst.preparefailed, 1);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "Attribute E2 is (nearly) constant:\nmin=5.000000, max=5.000000,\ncannot continue.");
}

}  // namespace
