/*
 * Checks the text writeaddoninput produces for a list of keys joined by plus signs: which tagged
 * sections appear, in what order and with what values. The fixture loads a three-gene matrix,
 * edits its records and groups the genes; each test then sends keys through the input helper and
 * compares the returned text. The sections draw on process-wide state such as curmatrix,
 * clusterwindow, chipview and runsettings, so a test has to set that state before it asks for the
 * text.
 */
#include "engine/addons/addon_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/classmarker/zm3instance.h"
#include "engine/clusterview/cluster_display.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/written_text.h"

namespace {

using namespace zm_chip_test;

// The input file's text for a key list.
std::string input(const std::string& keys, int32_t* result = nullptr) {
    return zm_test::writtentext([&](std::FILE* f) {
        const int32_t r = writeaddoninput(keys, f);
        if (result) *result = r;
    });
}

// Three genes in two experiments: one with a quote in its name, one with a
// missing value, one without a name; gene 0 and 1 clustered apart, gene 2
// unassigned.
class AddOnInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first name is passed in its quoted form with doubled inner quotes. The ORFS section
        // shows it bare, as TFIIIC "tau", and the CSV section quotes it again.
        ASSERT_TRUE(world.loadprofiles({{1.0f, 2.5f}, {-0.125f, NAN}, {1e6f, 3.0f}}, 2, true,
                                       {"\"TFIIIC \"\"tau\"\"\"", "YAL002W", "G2"}));
        ASSERT_EQ(world.master->nbrobj, 3u);
        objdatatype* third = curmatrix.objdata[2];
        // free comes before the null so that the loaded strings do not leak. A null name is
        // written as No Orf, a null description as an empty line.
        std::free(third->name);
        third->name = nullptr;
        std::free(third->description);
        third->description = nullptr;
        // Status 9 has no wording of its own and comes out as Failed (reason 9), while 3 below
        // reads Failed : Missing value(s).
        third->filterstatus = 9;
        curmatrix.objdata[1]->filterstatus = 3;
        static const char* const names[2] = {"Up", nullptr};
        ASSERT_TRUE(chipworld::setgroups(world.master, {0, 1, -1}, names, 2));
        savedcluster = clusterwindow.currentcluster;
    }
    void TearDown() override { clusterwindow.currentcluster = savedcluster; }

    chipworld world;
    // Stays -1 if an assertion ends SetUp early; TearDown still runs then and writes that value
    // back.
    int32_t savedcluster = -1;
};

TEST_F(AddOnInputTest, TheDataSectionsHoldTheMatrixLineByLine) {
    // The order of the sections is the writer's, not the list's: CLATTRIBUTES stands before
    // CLCSVFILE here, yet the CSV data comes first. Matrix values are padded to five characters,
    // so 1 gets four spaces, and longer ones such as -0.125 are kept whole. A missing value is NaN
    // in the matrix and an empty field in the CSV.
    EXPECT_EQ(input("CLALGVERS+CLORF+CLDESCR+CLORGDATA+CLATTRIBUTES+CLCSVFILE"),
              "<VERSION>\nGLOBALVERSION\t5.3.4\nBUILD\t163\nSUBVERSIONS\t4.1\t2.13\t1.9\nOS\tLinux\n</VERSION>\n"
              "<ORFS>\nTFIIIC \"tau\"\nYAL002W\nNo Orf\n</ORFS>\n"
              "<DESCRIPTIONS>\nd0\nd1\n\n</DESCRIPTIONS>\n"
              "<ORIGINAL DATA>\n    1\t  2.5\n-0.125\tNaN\n1e+06\t    3\n</ORIGINAL DATA>\n"
              "<CSV DATA>\nName,Description,\"E0\",\"E1\"\n\"TFIIIC \"\"tau\"\"\",\"d0\",1,2.5\n"
              "\"YAL002W\",\"d1\",-0.125,\n\"No Orf\",\"\",1e+06,3\n</CSV DATA>\n"
              "<ATTRIBUTES>\nE0\nE1\n</ATTRIBUTES>\n");
}

TEST_F(AddOnInputTest, ClassMarkingKeysGetTheirOwnSectionsInTheSameOrder) {
    // Both lists' original data: the table is written twice.
    EXPECT_EQ(input("CMORGDATA+CMREJECTORF+CLORGDATA"),
              "<ORFS REJECT>\nTFIIIC \"tau\"\t\nYAL002W\tFailed : Missing value(s)\nNo Orf\tFailed (reason 9)\n"
              "</ORFS REJECT>\n"
              "<ORIGINAL DATA>\n    1\t  2.5\n-0.125\tNaN\n1e+06\t    3\n</ORIGINAL DATA>\n"
              "<ORIGINAL DATA>\n    1\t  2.5\n-0.125\tNaN\n1e+06\t    3\n</ORIGINAL DATA>\n");
    // Without a result tab every tab section says so.
    EXPECT_EQ(input("CMSELTABVALUES+CMSELECTEDTAB"),
              "<SELECTED TAB NAME>\nMaster\n</SELECTED TAB NAME>\n"
              "<SELECTED TAB MARKERS ORIGINAL VALUES>\nNo Result Tab selected...\n</SELECTED TAB MARKERS ORIGINAL VALUES>\n");
}

TEST_F(AddOnInputTest, TheClusteringSectionsFollowTheGrouping) {
    chipindi* m = world.master;
    const uint32_t up = m->groupof[0], other = m->groupof[1];
    ASSERT_NE(up, other);
    char expected[512];
    // Table lines run gene by gene, name lines in groupat order. If the first group is the named
    // one, the names are Up, Cluster 2, Noise; otherwise Cluster 1, Up, Noise.
    std::snprintf(expected, sizeof expected,
                  "<CLUSTER TABLE>\n%u\n%u\n-1\n</CLUSTER TABLE>\n<CLUSTER NAME>\n%s\n%s\nNoise\n</CLUSTER NAME>\n", up,
                  other, m->groupat(0)->number == up ? "Up" : "Cluster 1",
                  m->groupat(1)->number == up ? "Up" : "Cluster 2");
    EXPECT_EQ(input("CLNAME+CLRESULTID"), expected);

    // The cluster's name comes with any of the keys that hold its key; its
    // number does not.
    const std::string selection = "CLSELECTEDCLUSTERGENEID+CLSELECTEDCLUSTERGENEORF+CLSELECTEDGENEID+CLSELECTEDGENENAME";
    clusterwindow.currentcluster = -1;
    chipview.selectedgene = -1;
    EXPECT_EQ(input(selection),
              "<SELECTED CLUSTER>\nNONE SELECTED\n</SELECTED CLUSTER>\n"
              "<SELECTED CLUSTER ORFS>\nNONE SELECTED\n</SELECTED CLUSTER ORFS>\n"
              "<SELECTED CLUSTER IDS>\nNONE SELECTED\n</SELECTED CLUSTER IDS>\n"
              "<SELECTED GENE>\nNONE SELECTED\n</SELECTED GENE>\n<SELECTED GENE ID>\n-1\n</SELECTED GENE ID>\n");

    // The selection is held as a cluster number, not as an index into the groups. Gene 1 is the
    // one member of this cluster, so the same 1 is expected as the cluster's gene id and as the
    // selected gene.
    clusterwindow.currentcluster = static_cast<int32_t>(other);
    chipview.selectedgene = 1;
    std::snprintf(expected, sizeof expected,
                  "<SELECTED CLUSTER>\nCluster %u\n</SELECTED CLUSTER>\n"
                  "<SELECTED CLUSTER ORFS>\nYAL002W\n</SELECTED CLUSTER ORFS>\n"
                  "<SELECTED CLUSTER IDS>\n1\n</SELECTED CLUSTER IDS>\n"
                  "<SELECTED GENE>\nYAL002W\n</SELECTED GENE>\n<SELECTED GENE ID>\n1\n</SELECTED GENE ID>\n",
                  other);
    EXPECT_EQ(input(selection), expected);

    // The noise group.
    clusterwindow.currentcluster = static_cast<int32_t>(m->groupcapacity);
    // groupcapacity as the current cluster stands for the noise group, whose id is written as
    // Noise, not as that number.
    EXPECT_EQ(input("CLSELECTEDCLUSTERID"),
              "<SELECTED CLUSTER>\nNoise\n</SELECTED CLUSTER>\n<SELECTED CLUSTER ID>\nNoise\n</SELECTED CLUSTER ID>\n");
    clusterwindow.currentcluster = static_cast<int32_t>(up);
    EXPECT_EQ(input("CLSELECTEDCLUSTER"), "<SELECTED CLUSTER>\nUp\n</SELECTED CLUSTER>\n");
}

TEST_F(AddOnInputTest, MeansParametersAndColoursAreWritten) {
    const std::string means = input("CLALLCLUSTERAVERAGES");
    // One line a cluster (each mean is its one member's profile), no line
    // for the noise group.
    chipindi* m = world.master;
    // The averages follow groupat order, which need not be gene order, so the expected lines swap
    // with it.
    const bool upfirst = m->groupat(0)->number == m->groupof[0];
    EXPECT_EQ(means, upfirst ? "<CLUSTER AVERAGES>\n    1\t  2.5\n-0.125\tNaN\n</CLUSTER AVERAGES>\n"
                             : "<CLUSTER AVERAGES>\n-0.125\tNaN\n    1\t  2.5\n</CLUSTER AVERAGES>\n");

    runsettings.logfirst = 1;
    runsettings.zeromean = 0;
    runsettings.unitnorm = 1;
    EXPECT_EQ(input("CLRUNPARAMETERS"),
              "<RUN PARAMETERS>\nNumber of Clusters\t2\nLog-transform data first\tYes\nDistance Measure\tEuclidean distance\n"
              "Zero Mean Normalization\tNo\nLength 1  Normalization\tYes\n</RUN PARAMETERS>\n");

    const std::string colours = input("CMCOLOR");
    char first[64];
    // The three bytes of a palette entry are written from the lowest up: an entry of 0x00FF8040
    // would give 64, 128 and 255.
    std::snprintf(first, sizeof first, "<COLOR TABLE>\n%u\t%u\t%u\n", grpalette[0] & 0xFF, (grpalette[0] >> 8) & 0xFF,
                  (grpalette[0] >> 16) & 0xFF);
    EXPECT_EQ(colours.compare(0, std::strlen(first), first), 0);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), '\n'), 17);

    const std::string info = input("CLALLGENESINFO");
    EXPECT_EQ(info.substr(0, 16), "<ALL GENES INFO>");
    EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 5);
}

TEST_F(AddOnInputTest, TheMasterFilterComesBeforeTheRunParameters) {
    // The section holds the settings of the master's class-marker instance
    // (the one start-up makes; it lives as long as the process).
    static zm3instance* const cm = new zm3instance();
    instance* const kept = world.master->inst;
    world.master->inst = cm;
    cm->cmparams.logtransform = 0;
    // Written the other way round: the record says whether missing values are allowed, the section
    // whether they are rejected, so 0 gives Yes.
    cm->cmparams.allownas = 0;
    cm->cmparams.valceiling = 16000.0f;
    cm->cmparams.valfloor = 20.5f;
    cm->cmparams.valminratio = 2.0f;
    cm->cmparams.valmindiff = 100.0f;
    runsettings.nbrclusters = 3;
    const std::string text = input("CLRUNPARAMETERS+CMMASTERFILTER");
    // Compares what stands before the run parameters. Were that section written first, find would
    // return 0 and the text compared would be empty.
    EXPECT_EQ(text.substr(0, text.find("<RUN PARAMETERS>")),
              "<MASTER FILTER PARAMETERS>\nUse Log=No\nReject NAs=Yes\nThreshold Max=16000\nThreshold Min=20.5\n"
              "Min Fold Change=2\nMin Absolute Change=100\n</MASTER FILTER PARAMETERS>\n");
    world.master->inst = kept;
}

TEST_F(AddOnInputTest, ProjectNotesEndWithOneLineFeed) {
    static std::string notes;
    chipviewhooks.noteswindowexists = [] { return true; };
    chipviewhooks.notestext = [] { return notes; };
    for (const char* text : {"first\nsecond", "ends\n"}) {
        notes = text;
        // back() needs a character to look at, so the empty notes are checked apart, after the
        // loop.
        EXPECT_EQ(input("CMPROJECTNOTES"), "<PROJECT NOTES>\n" + std::string(text) +
                                               (notes.back() == '\n' ? "" : "\n") + "</PROJECT NOTES>\n");
    }
    notes.clear();
    EXPECT_EQ(input("CLPROJECTNOTES"), "<PROJECT NOTES>\n</PROJECT NOTES>\n");
}

TEST_F(AddOnInputTest, NoKeysNoSectionsAndNoMasterNoFile) {
    EXPECT_EQ(input(""), "");
    EXPECT_EQ(input("UNKNOWN+OTHER"), "");
    individual* saved = masterindi;
    masterindi = nullptr;
    int32_t result = 0;
    EXPECT_EQ(input("CLORF", &result), "");
    EXPECT_EQ(result, 1);
    masterindi = saved;
    // One message in all, so the empty and the unknown key lists passed in silence.
    EXPECT_EQ(world.host.messages, std::vector<std::string>{"NO INDI"});
}

}  // namespace
