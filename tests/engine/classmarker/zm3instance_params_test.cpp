// The class-marker instance's parameter file: reading it with the analysis
// choice answered through the host, a class-marker project's open
// thresholds, and storing the shown rows.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engine/classmarker/zm3instance.h"
#include "engine/core/startup_settings.h"
#include "engine/data/gene_matrix.h"
#include "engine/korvexa.h"
#include "tests/support/chip_host.h"

namespace {

using zm_model_test::chiphost;

// Scripted answers to the analysis choice, taken from the front. A function-local static, so that
// the captureless lambda in the fixture can reach it.
std::deque<uint8_t>& choices() {
    static std::deque<uint8_t> q;
    return q;
}

// Gives each test a fresh gene matrix and instance, with the analysis choice answered from
// choices(). The host member is built before the constructor body, so it is in place when the
// instance is created.
struct ClassMarkerParameters : ::testing::Test {
    ClassMarkerParameters() {
        curmatrix.release();
        curmatrix.allocate();
        inst = new zm3instance();
        choices().clear();
        // Notes the choice offered as current, then answers with the next entry; an empty queue
        // answers 255, which readparamfile takes as cancel, so one dialog too many ends the read.
        setgetmainchoicefunc([](uint8_t current) -> uint8_t {
            offered.push_back(current);
            if (choices().empty()) return 255;
            const uint8_t c = choices().front();
            choices().pop_front();
            return c;
        });
    }
    // classmarkermode and offered live outside the fixture object and would carry over into the
    // next test. The instance is destroyed while its matrix is still there.
    ~ClassMarkerParameters() override {
        inst->destroy();
        curmatrix.release();
        classmarkermode = 0;
        offered.clear();
    }
    bool wrote(const std::string& text) { return host.files[host.paramfile()].find(text) != std::string::npos; }

    chiphost host;
    zm3instance* inst = nullptr;
    static inline std::vector<uint8_t> offered;
};

TEST_F(ClassMarkerParameters, ClassMarkingChosenReadsTheRowsAndWritesTheFile) {
    host.files[host.paramfile()] =
        ";Max markers per class\nPARzm3marksperclass 0\nPARzm3dokNNclassif yes\nPARvalfloor 0\n"
        "PARanalysistype Clustering\nPARzm3allownegs Yes\n";
    // An unknown answer, then Abort not confirmed, then class marking.
    choices() = {9, 254, 2};
    host.answers = {false};
    EXPECT_EQ(inst->readparamfile(0), 1);
    EXPECT_TRUE(host.shown("Unexpected choice 9."));
    EXPECT_TRUE(host.asked("Sure to abort and quit now?"));
    // Three dialogs for one read: 9 is reported and asked again, 254 wants a confirmation and,
    // answered no, asks again, and 2 is accepted.
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_EQ(classmarkermode, 1);
    // The file is not checked: 0 markers per class stands.
    EXPECT_EQ(inst->cmparams.marksperclass, 0u);
    EXPECT_EQ(inst->cmparams.knn, 1);
    EXPECT_EQ(inst->cmparams.allownegs, 1);
    EXPECT_STREQ(inst->cmvaluetext(30), "0");
    // Rows not in the file take their defaults.
    EXPECT_EQ(inst->cmparams.markspercouple, 1u);
    EXPECT_STREQ(inst->cmvaluetext(28), "2");
    EXPECT_STREQ(inst->runcode, "M");
    // The file said Clustering; the answer 2 replaces it in the text written back.
    EXPECT_TRUE(wrote("PARanalysistype ClassMarker\n"));
    // The floor of 0 that was read is written as 1e-05, although the 0 for markers per class
    // stood.
    EXPECT_TRUE(wrote(";Reading floor\nPARvalfloor 1e-05\n"));
    EXPECT_TRUE(wrote(";k-NN classification\nPARzm3dokNNclassif Yes\n"));
    bool window7 = false;
    for (const auto& p : host.props)
        if (p.first == std::vector<int32_t>{7, 399, 175, 399, 175, 0, 0} && p.second == "Interface/InterInfoWinGeneral.htm")
            window7 = true;
    EXPECT_TRUE(window7);
}

TEST_F(ClassMarkerParameters, CancelReturnsTwoAndWritesNothing) {
    choices() = {255};
    EXPECT_EQ(inst->readparamfile(0), 2);
    EXPECT_EQ(host.filewrites, 0);
    EXPECT_EQ(classmarkermode, 0);
}

TEST_F(ClassMarkerParameters, AMissingFileMeansDefaults) {
    // A value unlike the default of 20, so the check below shows that the defaults overwrite what
    // the instance held.
    inst->cmparams.marksperclass = 3;
    choices() = {2};
    EXPECT_EQ(inst->readparamfile(0), 1);
    EXPECT_EQ(inst->cmparams.marksperclass, 20u);
    EXPECT_EQ(inst->cmparams.knn, 0);
    EXPECT_TRUE(host.printed("Can't read parameters file '" + host.paramfile() + "', using defaults.\n"));
}

TEST_F(ClassMarkerParameters, AProjectOpensTheThresholdsWithoutADialog) {
    zm_model_test::tempfolder folder;
    const std::string path = folder.write(
        "study.ZMP", "<RawData>\nName,Description,\"A|e0\",\"B|e1\",\"B|e2\"\n\"G0\",\"d0\",1,2,3\n\"G1\",\"d1\",4,5,6\n");
    // Reading the data comes first: it records the project path, and readparamfile then sets class
    // marking without offering the choice. No answer is queued, so a dialog would have cancelled.
    ASSERT_TRUE(inst->readfile(path.c_str(), 0, nullptr, 0));
    EXPECT_EQ(inst->classmarkerprojectpath, path);
    EXPECT_EQ(inst->readparamfile(0), 1);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(classmarkermode, 1);
    EXPECT_EQ(inst->cmparams.valceiling, 1000000.0f);
    EXPECT_EQ(inst->cmparams.valfloor, -1000000.0f);
    EXPECT_EQ(inst->cmparams.valmindiff, 0.0f);
    EXPECT_EQ(inst->cmparams.logtransform, 0);
    EXPECT_EQ(inst->cmparams.allownas, 1);
    EXPECT_TRUE(host.printed("ZMP loading with default\n"));
    EXPECT_TRUE(host.printed("Valfloor.............-1000000.000\n"));
    EXPECT_TRUE(host.printed("Allow NAs............1\n"));

    // Any other path is no project.
    const std::string csv = folder.write("plain.csv", "Name,Description,A|e0,B|e1\nG0,d0,1,2\n");
    // The instance still holds the project's path here, so this read has to clear it.
    inst->readfile(csv.c_str(), 0, nullptr, 0);
    EXPECT_TRUE(inst->classmarkerprojectpath.empty());
}

TEST_F(ClassMarkerParameters, StoreRefreshesTheShownRowsAndWritesThem) {
    inst->cmparams.marksperclass = 7;
    inst->cmparams.markspercouple = 3;
    inst->cmparams.knn = 1;
    inst->cmparams.multiclass = 0;
    inst->storeparams();
    EXPECT_STREQ(inst->cmvaluetext(30), "7");
    // Row 31 shows markspercouple, which the file stores under the key PARzm3minmarksperclass.
    EXPECT_STREQ(inst->cmvaluetext(31), "3");
    EXPECT_STREQ(inst->cmvaluetext(35), "No");
    EXPECT_STREQ(inst->cmvaluetext(40), "Yes");
    EXPECT_TRUE(wrote(";Max markers per class\nPARzm3marksperclass 7\n"));
    EXPECT_TRUE(wrote(";Min markers per class\nPARzm3minmarksperclass 3\n"));
    EXPECT_TRUE(wrote(";Allow multi-class markers\nPARzm3multiclass No\n"));
}

}  // namespace

namespace {

int clusteringdialogs = 0;
// Takes the place of the clustering dialog: counts the call, answers 6 clusters and accepts.
bool answerclusters(chipinstance*, int32_t, int32_t, const char*, uint8_t, uint8_t, std::string* clusters, uint8_t*) {
    ++clusteringdialogs;
    if (clusters) *clusters = "6";
    return true;
}

}  // namespace

// A class-marker analysis starts no genetic-algorithm run and asks nothing
// about clusters; a clustering analysis asks "Clustering parameters".
TEST_F(ClassMarkerParameters, OnlyAClusteringAsksForTheNumberOfClusters) {
    chipservices.chooseparameters = answerclusters;
    clusteringdialogs = 0;
    classmarkermode = 1;
    EXPECT_FALSE(inst->readytooptimize(nullptr));
    EXPECT_EQ(clusteringdialogs, 0);
    // Nothing but the mode changes between the two calls, so the differing results come from
    // classmarkermode.
    classmarkermode = 0;
    EXPECT_TRUE(inst->readytooptimize(nullptr));
    EXPECT_EQ(clusteringdialogs, 1);
}
