// The mixture instance's parameter dialog: its title, the quit answer and
// whether the population initialises at once afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/chip_host.h"
#include "engine/core/fitness.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "engine/mixture/zm2instance.h"

namespace {

using zm_model_test::chiphost;

struct MixtureParameterDialog : ::testing::Test {
    ~MixtureParameterDialog() override {
        autoinitpop = 0;
        classmarkermode = 0;
        gslinkmode = 0;
    }
    chiphost host;
    zm2instance inst;
};

TEST_F(MixtureParameterDialog, TheDialogCarriesTheProgramsTitleNotThePath) {
    EXPECT_EQ(inst.readparamfile(0), 1);
    ASSERT_EQ(host.editors.size(), 1u);
    EXPECT_EQ(host.editors[0].path, "Zelmarinth Run parameters");
    EXPECT_EQ(host.filewrites, 1);
}

TEST_F(MixtureParameterDialog, ImmediateInitialisationFollowsTheModeAfterAnAcceptedDialog) {
    struct item {
        int32_t answer;
        uint8_t classmarker, link, before, after;
    };
    const item items[] = {
        {1, 0, 0, 1, 0},  // plain clustering: the first run initialises
        {1, 1, 0, 0, 1},  // class-marker mode
        {1, 0, 1, 0, 1},  // viewing a GeneSpring classification
        {1, 0, 2, 1, 0},  // clustering for GeneSpring
        {2, 1, 0, 0, 0},  // cancelled: left as it was
        {2, 0, 0, 1, 1},
    };
    for (const item& c : items) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << int(c.classmarker) << " " << int(c.link));
        host.editors.clear();
        host.editoranswers = {c.answer};
        classmarkermode = c.classmarker;
        gslinkmode = c.link;
        autoinitpop = c.before;
        EXPECT_EQ(inst.readparamfile(0), c.answer);
        EXPECT_EQ(autoinitpop.load(), c.after);
    }
}

// A number of clusters the editor refuses ("Minimum is 2." / "Maximum is
// 255.") is refused from the parameter file too, before any run: one
// message naming the file, the key and the value, and the file is not
// written over.  A value it accepts is the run's and the file's.
TEST_F(MixtureParameterDialog, AnOutOfRangeNumberOfClustersInTheParameterFileIsRefused) {
    const struct {
        const char* value;
        const char* why;  // empty: accepted
    } cases[] = {
        {"0", "Minimum is 2."},          {"1", "Minimum is 2."},           {"-3", "Minimum is 2."},
        {"256", "Maximum is 255."},      {"100000", "Maximum is 255."},    {"2147483648", "Maximum is 255."},
        {"nan", "Minimum is 2."},        {"2", ""},                        {"3", ""},
    };
    for (const auto& c : cases) {
        const std::string file = std::string("PARnbrgroups ") + c.value + "\nPARdisttype Pearson Coefficient\n";
        host.files[host.paramfile()] = file;
        host.messages.clear();
        runsettings.nbrclusters = 0;
        const bool loaded = inst.readfile(ZM_TEST_DATA "/lineend_lf.csv", 0, nullptr, 1);
        if (c.why[0]) {
            EXPECT_FALSE(loaded) << c.value;
            EXPECT_EQ(host.messages, std::vector<std::string>{host.paramfile() + ": PARnbrgroups " + c.value + ". " +
                                                              c.why})
                << c.value;
            EXPECT_EQ(host.files[host.paramfile()], file) << c.value;
        } else {
            EXPECT_TRUE(loaded) << c.value;
            EXPECT_TRUE(host.messages.empty()) << c.value;
            EXPECT_EQ(runsettings.nbrclusters, std::strtoul(c.value, nullptr, 10)) << c.value;
            EXPECT_NE(host.files[host.paramfile()].find(std::string("PARnbrgroups ") + c.value + "\n"),
                      std::string::npos)
                << c.value;
        }
    }
}

TEST_F(MixtureParameterDialog, ABatchRunShowsNoDialogAndLeavesInitialisationAlone) {
    statisticspath = "/tmp/stats.txt";
    classmarkermode = 1;
    autoinitpop = 0;
    EXPECT_EQ(inst.readparamfile(0), 1);
    EXPECT_TRUE(host.editors.empty());
    EXPECT_EQ(autoinitpop.load(), 0);
}

TEST_F(MixtureParameterDialog, QuitEndsTheProgramWithoutAskingAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    host.editoranswers = {3};
    host.answers = {false};  // a confirmation question would keep it running
    EXPECT_EXIT(inst.readparamfile(0), ::testing::ExitedWithCode(253), "");
}

}  // namespace
