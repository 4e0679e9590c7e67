/*
 * Checks the preparation step that turns a loaded gene table into data ready for display: renaming
 * repeated gene names, computing display scales, and running the whole of preparechipdata. Each
 * dataset is put in place by constructing a genes object, after which the functions under test
 * work on shared global state such as curmatrix, runsettings and chipprepared. So the genes
 * object, the gene count in inst.nbrobj and any classification or project path must be set before
 * preparechipdata is called. The host object stands in for the user interface: it records
 * questions, messages and console text, and supplies queued answers.
 */
#include "engine/stats/data_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/task_curves.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/mean_profile.h"
#include "engine/stats/pca.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"
#include "tests/support/pinned_palette.h"
#include "tests/support/preparation_testkit.h"
#include "tests/support/scheme_testkit.h"
#include "engine/data/chip_services.h"

namespace {

using zm_model_test::fixture;
using zm_scheme_test::genes;
using zm_scheme_test::name;
using zm_scheme_test::schemehost;

// ---- unique names ----------------------------------------------------------------------

struct DuplicateNames : ::testing::Test {
    // A new fixture is built for each test, so questions and console text start empty. With no
    // answer queued, a question counts as a yes, which is why the first test sees two of them.
    schemehost host;
    std::vector<std::string> names(uint32_t n) const {
        std::vector<std::string> r;
        for (uint32_t g = 0; g < n; ++g) r.push_back(name(g));
        return r;
    }
};

// Suffix numbers count backwards from the last "A": gene 3 keeps the name, gene 2 becomes "_Dup1"
// and gene 0 "_Dup2". The gene keeping the name also holds the number of renamed ones, here 2.
TEST_F(DuplicateNames, TheLastOccurrenceKeepsTheName) {
    genes data({"A", "x", "A", "A"});
    renameduplicates(4);
    EXPECT_EQ(names(4), (std::vector<std::string>{"A_Dup2", "x", "A_Dup1", "A"}));
    EXPECT_EQ(curmatrix.objdata[3]->dupcount, 2u);
    ASSERT_EQ(host.questions.size(), 2u);
    // The occurrence number counts the kept gene as well, so it is one above the suffix: nr. 2
    // gets "_Dup1".
    EXPECT_EQ(host.questions[0], "Found occurence nr. 2 of\n'A',\nappending '_Dup1'.\n\nContinue reporting duplicates?");
    EXPECT_EQ(host.questions[1], "Found occurence nr. 3 of\n'A',\nappending '_Dup2'.\n\nContinue reporting duplicates?");
    EXPECT_TRUE(host.printed("Checking for duplicate ORF names...\n", 0));
    EXPECT_TRUE(host.printed("\rdone.              \n", 0));
}

// The single queued "no" answers the first question. The remaining two duplicates are still
// renamed, just without asking.
TEST_F(DuplicateNames, NoStopsTheQuestionsButNotTheRenaming) {
    genes data({"B", "B", "B", "B"});
    host.answers.push_back(false);
    renameduplicates(4);
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(names(4), (std::vector<std::string>{"B_Dup3", "B_Dup2", "B_Dup1", "B"}));
}

// Gene 0 would get "_Dup1" by counting, but gene 2 already has that name, so the number moves on
// to 2. For the long names, five characters are cut to make room for the five of the suffix: 245 +
// 5 = 250.
TEST_F(DuplicateNames, ANewNameNeverTakesAnExistingOne) {
    genes data({"A", "A", "A_Dup1", std::string(250, 'L'), std::string(250, 'L')});
    renameduplicates(5);
    EXPECT_EQ(name(2), "A_Dup1");
    EXPECT_EQ(name(1), "A");
    EXPECT_EQ(name(0), "A_Dup2") << "not the name of the later gene A_Dup1";
    EXPECT_EQ(name(3), std::string(245, 'L') + "_Dup1") << "kept within 250 characters";
}

// With a single gene the function returns before printing even its opening message.
TEST_F(DuplicateNames, OneGeneIsNotChecked) {
    genes data({"A"});
    renameduplicates(1);
    EXPECT_TRUE(host.console.empty());
}

// ---- display scales -----------------------------------------------------------------------------

TEST(DisplayScales, EveryRangeGivesFiniteScales) {
    struct scalecase {
        float min, max, scale, offset;
    };
    // The scale is 580 / (max - min) and the offset 10 - min * scale, so values land between 10
    // and 590. Equal values are treated as a range of width 1 around them: 7 becomes 6.5..7.5. An
    // inverted range, as left by a search that met no value, acts as -0.5..0.5, hence the offset
    // 10 + 290.
    const scalecase cases[] = {
        {-1.0f, 5.0f, 580.0f / 6.0f, 10.0f + 580.0f / 6.0f},
        {0.0f, 580.0f, 1.0f, 10.0f},
        {7.0f, 7.0f, 580.0f, 10.0f - 6.5f * 580.0f},      // all values equal
        {1e30f, -3.4028235e38f, 580.0f, 10.0f + 290.0f},  // no value present
    };
    for (const scalecase& c : cases) {
        float scale = 0.0f, offset = 0.0f;
        displayscale(c.min, c.max, scale, offset);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.min << ".." << c.max;
        EXPECT_FLOAT_EQ(offset, c.offset) << c.min << ".." << c.max;
    }
}

// ---- the whole preparation --------------------------------------------------------------------------

struct Preparation : zm_prep_test::preparationtest {};

TEST_F(Preparation, TheClusterColoursAreWrittenIntoTheEnginePalette) {
    // Whatever an earlier preparation of this process wrote, the table
    // starts from the base colours here.
    zm_test::pinned_palette palette;
    loadfixture();
    preparechipdata(inst, nullptr, 0);
    const uint32_t prepared[16] = {0x0080FF, 0xC04080, 0x007F00, 0xB0B000, 0x00007F, 0xA00000, 0x007F7F, 0xB0B0B0,
                                   0x555555, 0xFF0000, 0x00D000, 0x12F590, 0x0000FF, 0xF08045, 0xAD0051, 0xFFFFFF};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(grpalette[c], prepared[c]) << "colour " << c;
}

TEST_F(Preparation, ADatasetOfEqualValuesGetsFiniteScales) {
    genes data({"a", "b", "c"}, {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
    inst.nbrobj = 3;
    preparechipdata(inst, nullptr, 0);
    for (float v : {inst.datascale, inst.dataoffset, inst.pcascale, inst.pcaoffset, inst.profilerange,
                    inst.profilescale[0]})
        EXPECT_TRUE(std::isfinite(v)) << v;
    // With these two numbers the value 7 is drawn at 7 * 580 + 10 - 3770 = 300, the middle of the
    // display range.
    EXPECT_FLOAT_EQ(inst.datascale, 580.0f);
    EXPECT_FLOAT_EQ(inst.dataoffset, 10.0f - 6.5f * 580.0f);
    EXPECT_TRUE(host.printed("No N/A value in the data.\n", 0x7F00));
    EXPECT_EQ(completedata, 1);
    // The same instance is prepared again below, so the data of the first run is released first.
    inst.freedata();

    genes zeros({"a", "b"}, {{0, 0}, {0, 0}});
    inst.nbrobj = 2;
    preparechipdata(inst, nullptr, 0);
    // All profiles are zero, so their range is zero too. The expected scale is that of a range of
    // 1 with a 5% margin, which avoids dividing by zero.
    EXPECT_FLOAT_EQ(inst.profilescale[1], 1.0f / 1.05f);
    EXPECT_TRUE(std::isfinite(inst.profilerange));
}

TEST_F(Preparation, AnImportedClassificationBecomesAScheme) {
    genes data({"a", "b", "c", "d"});
    inst.nbrobj = 4;
    curmatrix.gsclassnames = {"up", "down"};
    curmatrix.nbrgsclasses = 2;
    // Entry r puts gene rows[r] into class classes[r]; the rows are deliberately out of order, and
    // gene 1 is absent. It therefore falls into the extra group 2, "Unclassified", added after the
    // two imported classes.
    const uint32_t rows[3] = {2, 0, 3};
    const uint32_t classes[3] = {1, 0, 1};
    for (int r = 0; r < 3; ++r) {
        curmatrix.gsclassif[r].row = rows[r];
        curmatrix.gsclassif[r].classnr = classes[r];
    }
    curmatrix.nbrgsclassif = 3;
    runsettings.nbrclusters = 2;
    preparechipdata(inst, nullptr, 0);
    const ColorScheme& cs = *chipprepared.colorschemes;
    ASSERT_EQ(cs.curnbrofschemes, 1);
    EXPECT_EQ(cs.schemes[0].name, "GeneSpring");
    EXPECT_EQ(cs.schemes[0].groups, (std::vector<int32_t>{0, 2, 1, 1}));
    EXPECT_EQ(cs.schemes[0].names, (std::vector<std::string>{"up", "down", "Unclassified"}));
    EXPECT_EQ(chipprepared.hull3dlist->maxruns, 5) << "imported classes + 3";
}

TEST_F(Preparation, TheProjectsExperimentTreeIsLoaded) {
    zm_model_test::tempfolder dir;
    const std::string project =
        dir.write("p.zmg", "<ExperimentTree>\r\nnode=1\r\n</ExperimentTree>\r\n<ExperimentTreeOrfName>\r\n"
                           "</ExperimentTreeOrfName>\r\n");
    genes data({"a", "b"});
    inst.nbrobj = 2;
    inst.clusteringprojectpath = project;
    preparechipdata(inst, nullptr, 0);
    EXPECT_TRUE(host.printed("Opening Tree " + project + "\n", 0x100007F));
    EXPECT_TRUE(host.printed("Loading Experiment Tree\n", 0x17F7F00));
    // The section's body is stored without its tags and with "\r\n" reduced to "\n". The cast is
    // unchecked and relies on preparation having created an ExpTreeSections object.
    EXPECT_EQ(static_cast<ExpTreeSections&>(*chipprepared.exptree).tree, "node=1\n");

    // Preparing again with a path that can't be opened reports the failure and leaves no tree, so
    // the one loaded above must not linger.
    inst.clusteringprojectpath = dir.path() + "/gone.zmg";
    preparechipdata(inst, nullptr, 0);
    EXPECT_TRUE(host.shown("Can't open " + dir.path() + "/gone.zmg for reading."));
    EXPECT_FALSE(chipprepared.exptree->HasTree());
    inst.clusteringprojectpath.clear();
}

}  // namespace
