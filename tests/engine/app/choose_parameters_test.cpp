/*
 * Tests the dialog that asks for a number of clusters, first directly and then through the chip
 * service that opens it for a run. The number offered comes from the run settings when they hold
 * one and otherwise from the preferences, and an accepted number is stored in the preferences. The
 * service returns the text and the noise choice through its output arguments. In the service test
 * the host's onshow callback plays the user while the dialog is shown.
 */
#include "engine/app/choose_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/choice_dialogs.h"
#include "engine/data/chip_services.h"
#include "engine/data/run_settings.h"
#include "tests/engine/app/engine_dialog_host.h"

namespace {

using zm_dialog_test::dialoghost;
using zm_dialog_test::preferencesworld;

struct ParametersDialog : ::testing::Test {
    dialoghost ui;
    preferencesworld prefs;
    // Both globals are saved by member initialisers, which run before the constructor body sets
    // the cluster count to 0.
    uint32_t savedclusters = runsettings.nbrclusters;
    uint8_t savednoise = gmixnoisemode;
    // With 0 the run has no number of its own, so the dialog offers the one from the preferences.
    ParametersDialog() { runsettings.nbrclusters = 0; }
    ~ParametersDialog() override {
        runsettings.nbrclusters = savedclusters;
        gmixnoisemode = savednoise;
        resetchipservices();
    }
    void click(ChooseParameters& d, int32_t x, int32_t y) {
        ui.click(x, y);
        d.MouseDown(x, y, 1, 0);
    }
};

TEST_F(ParametersDialog, RunAndTheArrowsFollowTheNumber) {
    ChooseParameters d("Clustering parameters", 250, 120, nullptr, "Dialogs/ChooseNumberClust.htm", true, false);
    // Run needs 2 to 128. The arrows also lead back into that range: 1 enables only the right
    // arrow and 129 only the left, while empty or unreadable text disables all three.
    const struct {
        const char* text;
        bool run, left, right;
    } cases[] = {
        {"", false, false, false},  {"1", false, false, true},  {"2", true, false, true},
        {"3", true, true, true},    {"128", true, true, false}, {"129", false, true, false},
        {"x", false, false, false},
    };
    for (const auto& c : cases) {
        d.field->SetText(c.text);
        // Setting the text from code is followed by an explicit update here; typed keys and arrow
        // clicks need none in the tests below.
        d.UpdateState();
        EXPECT_EQ(d.run->style != kvbuttondisabled, c.run) << '"' << c.text << '"';
        EXPECT_EQ(d.left->style != kvbuttondisabled, c.left) << '"' << c.text << '"';
        EXPECT_EQ(d.right->style != kvbuttondisabled, c.right) << '"' << c.text << '"';
    }
}

TEST_F(ParametersDialog, EnterStoresTheNumberOnlyWhileRunIsEnabled) {
    prefs.prefs().prclnbrofkmeans = 5;
    ChooseParameters d("Clustering parameters", 250, 120, nullptr, "Dialogs/ChooseNumberClust.htm", true, false);
    d.FormCreate();
    EXPECT_STREQ(d.field->text, "5");
    EXPECT_EQ(d.field->selend, 1) << "all of it selected";
    d.KeyDown('1', 0, 0, 0);  // replaces the selection
    EXPECT_STREQ(d.field->text, "1");
    // 1 is below the minimum of 2, so Enter neither closes nor stores. The selection is gone by
    // now, so the next key is appended and makes 12.
    d.KeyDown(13, 0, 0, 0);
    EXPECT_TRUE(ui.closes.empty());
    d.KeyDown('2', 0, 0, 0);
    EXPECT_STREQ(d.field->text, "12");
    d.KeyDown(13, 0, 0, 0);
    EXPECT_EQ(ui.closes, std::vector<int32_t>{1});
    EXPECT_EQ(prefs.prefs().prclnbrofkmeans, 12);
}

TEST_F(ParametersDialog, TheArrowsStepTheNumberWithinTwoTo128) {
    ChooseParameters d("Clustering parameters", 250, 120, nullptr, "Dialogs/ChooseNumberClust.htm", true, false);
    d.FormCreate();
    // Starts from the preferences' 5: one step left gives 4, two steps right give 6.
    click(d, 80, 71);  // left arrow at (70, 64)
    EXPECT_STREQ(d.field->text, "4");
    click(d, 160, 71);
    click(d, 160, 71);
    EXPECT_STREQ(d.field->text, "6");
    // The new number is selected again after a step, so typing would replace it.
    EXPECT_EQ(d.field->selend, 1);
    d.field->SetText("128");
    d.UpdateState();
    // At 128 the right arrow is disabled and the click changes nothing.
    click(d, 160, 71);
    EXPECT_STREQ(d.field->text, "128");
    click(d, 215, 103);  // Run (w - 60, h - 24)
    EXPECT_EQ(ui.closes, std::vector<int32_t>{1});
    EXPECT_EQ(prefs.prefs().prclnbrofkmeans, 128);
    click(d, 155, 103);  // Cancel (w - 120, h - 24)
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{1, 0}));
    // Help opens the page that was passed to the constructor.
    click(d, 25, 103);
    EXPECT_EQ(ui.helps, std::vector<std::string>{"Dialogs/ChooseNumberClust.htm"});
}

TEST_F(ParametersDialog, EveryRunAsksThroughTheInstanceService) {
    installchoicedialogs();
    gmixnoisemode = 0;
    // Runs inside the service call below, so the click and Enter must happen here for the service
    // to have an answer to return.
    ui.onshow = [&](GADialogWindow* w) {
        auto* d = static_cast<ChooseParameters*>(w);
        d->FormCreate();
        EXPECT_EQ(d->noise->visible, 1);
        EXPECT_EQ(d->noise->enabled, 1);
        ui.click(20, 92);
        d->MouseDown(20, 92, 1, 0);  // "Use Noise Detection"
        d->KeyDown(13, 0, 0, 0);
        ui.savepng("choose_parameters", 250, 136);
    };
    std::string clusters;
    uint8_t noise = 0;
    // The two flags of 1 make the noise box visible and enabled; the zeros in the later calls hide
    // and disable it.
    ASSERT_TRUE(chipservices.chooseparameters(nullptr, 250, 136, "Dialogs/ChooseNumberClust.htm", 1, 1, &clusters,
                                              &noise));
    EXPECT_EQ(ui.titles, std::vector<std::string>{"Clustering parameters"});
    EXPECT_EQ(ui.sizes[0], (std::pair<int32_t, int32_t>{250, 136}));
    EXPECT_EQ(ui.dialogpages[0], "Dialogs/ChooseNumberClust.htm");
    EXPECT_EQ(clusters, "5");
    EXPECT_EQ(noise, 1);

    // The run's own number (a parameter file's) is offered; Cancel stops.
    runsettings.nbrclusters = 9;
    ui.onshow = [&](GADialogWindow* w) {
        auto* d = static_cast<ChooseParameters*>(w);
        // The run's 9 takes precedence over the preferences' 5.
        EXPECT_STREQ(d->field->text, "9");
        EXPECT_EQ(d->noise->visible, 0);
        EXPECT_EQ(d->noise->enabled, 0);
        d->Close(0);
    };
    EXPECT_FALSE(chipservices.chooseparameters(nullptr, 250, 120, "x", 0, 0, &clusters, &noise));

    // A host without dialog windows: the instance's own answer holds.
    setShowDialogWindowfunc(nullptr);
    // Succeeds without showing anything, and the answer is the run's own number.
    ASSERT_TRUE(chipservices.chooseparameters(nullptr, 250, 120, "x", 0, 0, &clusters, &noise));
    EXPECT_EQ(clusters, "9");
}

}  // namespace
