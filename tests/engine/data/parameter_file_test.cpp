#include "engine/data/parameter_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/chip_host.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"

namespace {

using zm_model_test::chiphost;

const std::string header =
    ";\n"
    ";  Zelmarinth generated file, please do not edit.\n"
    ";  Written by Zelmarinth to keep the run parameters between sessions.\n"
    ";\n";

struct ParameterFile : ::testing::Test {
    chiphost host;
    chipinstance inst;
    std::string path = host.paramfile();
};

TEST_F(ParameterFile, AFileOfCommentsGivesTheDefaultsShowsTheEditorAndWritesTheFile) {
    host.files[path] = ";\n; only comments\n;PARlogfirst Yes\n";
    runsettings.logfirst = 1;
    runsettings.disttype = 2;
    runsettings.maxprof = 900;

    EXPECT_EQ(inst.readparamfile(1), 1);

    EXPECT_EQ(runsettings.logfirst, 0);
    EXPECT_EQ(runsettings.disttype, 0);
    EXPECT_EQ(runsettings.zeromean, 1);
    EXPECT_EQ(runsettings.unitnorm, 1);
    EXPECT_EQ(runsettings.maxprof, 200000u);
    EXPECT_EQ(runsettings.g2obuffsize, 260u);
    EXPECT_STREQ(paramvaluetexts[1], "No");
    EXPECT_STREQ(paramvaluetexts[2], "Pearson Coefficient");
    EXPECT_STREQ(paramvaluetexts[13], "260");

    ASSERT_EQ(host.editors.size(), 1u);
    const auto& e = host.editors[0];
    EXPECT_EQ(e.path, path);
    EXPECT_EQ(e.flag, 1);
    EXPECT_EQ(e.labels, (std::vector<std::string>{"Log-transform data values", "Distance measure"}));
    EXPECT_EQ(e.values, (std::vector<std::string>{"No", "Pearson Coefficient"}));
    EXPECT_EQ(e.helps[0].substr(0, 32), "When set (Yes), all activity mea");

    EXPECT_EQ(
        host.files[path],
        header + ";Log-transform data first\nPARlogfirst No\n;Distance measure\nPARdisttype Pearson Coefficient\n");
}

TEST_F(ParameterFile, ValueLinesAreSplitAtTheFirstBlankAndMatchedByExactKey) {
    struct valuecase {
        const char* text;
        uint8_t logfirst;
        uint8_t disttype;
        const char* logvaluetext;
    };
    const valuecase cases[] = {
        {"PARlogfirst Yes\n", 1, 0, "Yes"},
        {"PARdisttype Correlation (standard)\n", 0, 1, "No"},
        {"PARlogfirst\n", 0, 0, "No"},                      // no blank: ignored
        {"PARlogfirst  Yes\n", 0, 0, " Yes"},               // the value begins with a blank
        {"parlogfirst Yes\n", 0, 0, "No"},                  // keys are case-sensitive
        {"PARlogfirst Yes\nPARlogfirst No\n", 0, 0, "No"},  // the last one wins
        {"PARlogfirst Yes\r\nPARdisttype Euclidean distance\r", 1, 2, "Yes"},
        {"PARlogfirst yes\n\rPARdisttype Pearson Coefficient\n", 1, 0, "yes"},
    };
    for (const valuecase& c : cases) {
        SCOPED_TRACE(c.text);
        host.files[path] = header + c.text;
        inst.readparamfile(0);
        EXPECT_EQ(runsettings.logfirst, c.logfirst);
        EXPECT_EQ(runsettings.disttype, c.disttype);
        EXPECT_STREQ(paramvaluetexts[1], c.logvaluetext);
    }
}

TEST_F(ParameterFile, TheDistanceReadSetsTheNormalisationAndTheRunCodeCarriesTheClusters) {
    host.files[path] = "PARnbrgroups 7\nPARdisttype Correlation (standard)\n";
    inst.readparamfile(0);
    EXPECT_EQ(runsettings.zeromean, 0);
    EXPECT_EQ(runsettings.unitnorm, 1);
    EXPECT_EQ(arccosmode, 1);
    EXPECT_STREQ(inst.runtitle(), "Ca7");

    host.files[path] = "PARnbrgroups 7\nPARdisttype Manhattan\n";
    inst.readparamfile(0);
    EXPECT_TRUE(host.printed("Unknown distance measure 'Manhattan'.\n", 0xFF));
    EXPECT_EQ(runsettings.disttype, 0);
    EXPECT_STREQ(inst.runtitle(), "Pa7");
}

TEST_F(ParameterFile, TheNumberOfClustersReadIsTheRunsWhenItIsACount) {
    struct item {
        const char* file;
        uint32_t before;
        uint32_t clusters;
        const char* text;  // the row's value text
        const char* line;  // console line, or null
    };
    const item items[] = {
        {"PARnbrgroups 6\n", 9, 6, "6", nullptr},
        {"PARnbrgroups 255\n", 9, 255, "255", nullptr},
        {"", 9, 9, "9", nullptr},  // not named: the count chosen before stays
        {"", 0, 5, "5", nullptr},  // none chosen yet: the row's default
        {"PARnbrgroups 1\n", 9, 9, "1", "Number of clusters '1' is not between 2 and 255, 9 kept.\n"},
        {"PARnbrgroups 256\n", 9, 9, "256", "Number of clusters '256' is not between 2 and 255, 9 kept.\n"},
        {"PARnbrgroups many\n", 9, 9, "many", "Number of clusters 'many' is not between 2 and 255, 9 kept.\n"},
    };
    for (const item& it : items) {
        SCOPED_TRACE(it.file);
        runsettings.nbrclusters = it.before;
        host.console.clear();
        host.files[path] = it.file;
        inst.readparamfile(0);
        EXPECT_EQ(runsettings.nbrclusters, it.clusters);
        EXPECT_STREQ(paramvaluetexts[0], it.text);
        if (it.line) {
            EXPECT_TRUE(host.printed(it.line, 0xFF));
        }
    }
}

TEST_F(ParameterFile, AMissingFileGivesTheDefaultsWithAConsoleLine) {
    runsettings.logfirst = 1;
    inst.readparamfile(0);
    EXPECT_TRUE(host.printed("Parameters file '" + path + "' not found, using defaults.\n", 0x17F007F));
    EXPECT_EQ(runsettings.logfirst, 0);
    EXPECT_EQ(host.editors.size(), 1u);
}

TEST_F(ParameterFile, ABatchRunAppliesTheFileButNeitherShowsNorWritesIt) {
    statisticspath = "/tmp/stats.txt";
    host.files[path] = "PARlogfirst Yes\n";
    EXPECT_EQ(inst.readparamfile(0), 1);
    EXPECT_EQ(runsettings.logfirst, 1);
    EXPECT_TRUE(host.editors.empty());
    EXPECT_EQ(host.filewrites, 0);
}

TEST_F(ParameterFile, ACancelledEditorWritesNothingAndAnswersTwo) {
    host.editoranswers = {2};
    EXPECT_EQ(inst.readparamfile(0), 2);
    EXPECT_EQ(host.filewrites, 0);
}

TEST_F(ParameterFile, QuitRefusedShowsTheEditorAgain) {
    host.editoranswers = {3, 1};
    host.answers = {false};
    EXPECT_EQ(inst.readparamfile(0), 1);
    EXPECT_EQ(host.editors.size(), 2u);
    EXPECT_EQ(host.questions, (std::vector<std::string>{"Sure to abort and quit now?"}));
    EXPECT_EQ(host.filewrites, 1);
}

TEST_F(ParameterFile, QuitConfirmedEndsTheProcessWithMinusThree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    host.editoranswers = {3};
    host.answers = {true};
    EXPECT_EXIT(inst.readparamfile(0), ::testing::ExitedWithCode(253), "");
}

TEST_F(ParameterFile, AFailedWriteSaysSoAndKeepsTheValues) {
    host.writesfail = true;
    host.files[path] = "PARlogfirst Yes\n";
    inst.readparamfile(0);
    EXPECT_TRUE(host.shown("Can't write " + path + ".\nParameters not saved."));
    EXPECT_EQ(runsettings.logfirst, 1);
    EXPECT_EQ(host.files[path], "PARlogfirst Yes\n");
}

TEST_F(ParameterFile, TheOptionPathIsUsedForReadingAndWriting) {
    parameterspath = "/srv/run/myprm.txt";
    host.files[parameterspath] = "PARdisttype Euclidean distance\n";
    inst.readparamfile(0);
    EXPECT_EQ(runsettings.disttype, 2);
    EXPECT_EQ(host.files.count(path), 0u);
    EXPECT_NE(host.files[parameterspath].find("PARdisttype Euclidean distance\n"), std::string::npos);
}

TEST_F(ParameterFile, TheMaximumProfilesNeverExceedTheGeneTable) {
    host.files[path] = "PARmaxprof 999999\n";
    inst.readparamfile(0);
    EXPECT_EQ(runsettings.maxprof, 200000u);
    host.files[path] = "PARmaxprof 1200\n";
    inst.readparamfile(0);
    EXPECT_EQ(runsettings.maxprof, 1200u);
}

TEST_F(ParameterFile, EveryRowShownIsWrittenWithItsOwnCommentAndFormat) {
    // Rows are shown by the layers above; the chip table shows two.
    for (paramrow* r = chipparamtable; r->key; ++r) r->shown = 1;
    struct restore {
        ~restore() {
            for (paramrow* r = chipparamtable; r->key; ++r) r->shown = r->id == 1 || r->id == 2;
        }
    } guard;
    runsettings.nbrclusters = 6;
    runsettings.mindiff = 0.25f;
    runsettings.kmeanfile = "km.txt";
    runsettings.acceptmissing = 0;
    char buffer[kv_paramfilemax];
    char* cursor = buffer;
    ASSERT_TRUE(inst.paramstotext(&cursor, buffer + sizeof buffer));
    EXPECT_EQ(std::string(buffer),
              ";Number of Clusters\nPARnbrgroups 6\n"
              ";Log-transform data first\nPARlogfirst No\n"
              ";Distance measure\nPARdisttype Pearson Coefficient\n"
              ";Cluster seeds by farthest points\nPARfarthestkmseeds No\n"
              ";Zero-mean normalization\nPARzeromean Yes\n"
              ";Norm-1 normalization\nPARonenorm Yes\n"
              ";Euclidean Distance\nPAReuclid No\n"
              ";ArcCos Pearson\nPARarccos Yes\n"
              ";Reject N/As\nPARnoNAs Yes\n"
              ";Compute Eisen\nPARdoeisen No\n"
              ";Max number of profiles\nPARmaxprof 200000\n"
              ";Min distance for group difference\nPARmindiff 0.25\n"
              ";Max distance for membership\nPARmaxsimil 10000\n"
              ";Size of G2O buffer\nPARg2obuff 256\n"
              ";Number of k-Means trials\nPARkMeantrials 0\n"
              ";k-Means results to load\nPARkMeanfile km.txt\n"
              ";Column mean zero\nPARcolmean0 No\n");

    // A buffer too small for the text is reported, not filled with half a row.
    char small[40];
    cursor = small;
    EXPECT_FALSE(inst.paramstotext(&cursor, small + sizeof small));
}

TEST_F(ParameterFile, TheNumberOfClustersWrittenIsOneTheEditorAccepts) {
    // An analysis without clusters leaves 0 in the run settings; the file
    // then keeps the number it was read with, else the row's default.
    paramrow* row = chipparamtable;
    while (row->key && row->id != 0) ++row;
    ASSERT_TRUE(row->key);
    ASSERT_LT(row->slot, kv_paramslots);
    for (paramrow* r = chipparamtable; r->key; ++r) r->shown = r == row;
    struct restore {
        ~restore() {
            for (paramrow* r = chipparamtable; r->key; ++r) r->shown = r->id == 1 || r->id == 2;
            freeparamvaluetexts();
        }
    } guard;
    const struct {
        uint32_t clusters;
        const char* read;  // the value text the file was read with, or none
        const char* written;
    } cases[] = {
        {3, "6", "3"},      // the run's own number first
        {0, "6", "6"},      // class marking: the number read
        {0, nullptr, "5"},  // nothing read: the default
        {0, "1", "5"},      // a number read that the editor refuses: the default
        {256, "7", "7"},
    };
    for (const auto& k : cases) {
        freeparamvaluetexts();
        if (k.read) paramvaluetexts[row->slot] = copytext(k.read);
        runsettings.nbrclusters = k.clusters;
        char buffer[256];
        char* cursor = buffer;
        ASSERT_TRUE(inst.paramstotext(&cursor, buffer + sizeof buffer));
        EXPECT_EQ(std::string(buffer), std::string(";Number of Clusters\nPARnbrgroups ") + k.written + "\n")
            << "clusters " << k.clusters;
    }
}

}  // namespace
