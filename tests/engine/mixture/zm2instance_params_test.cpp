// The mixture instance's parameter dialog: its title, the quit answer and
// whether the population initialises at once afterwards.
#include <gtest/gtest.h>

#include <string>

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
