// The class-marker publish and save dialogs over a fake class-marker view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/app/choose_cm_publish.h"
#include "engine/app/choose_cm_save.h"
#include "engine/app/classmarker_view_seam.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/engine_flags.h"
#include "engine/core/groupoide.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/app/inspector_testhost.h"
#include "tests/support/cluster_testkit.h"
#include "tests/support/model_host.h"

namespace {

using zm_app_test::inspectorhost;
using zm_app_test::press;
using zm_app_test::tick;
using zm_model_test::readwhole;
// Short alias that keeps a missing entry readable inside the dataset literal further down.
constexpr float M = kv_missing;


// Views: 1 the master view, 2 a result.  The master view's classes are
// "ALL" (positions 0, 1) and "B "c"" (positions 2, 3); position p shows
// experiment column {2, 3, 0, 1}[p] and is named "e<p>".
struct fakeview {
    intptr_t current = 1;
    // Indexed directly by view id, so slot 0 is spare, slot 1 is the master view and slot 2 the
    // result.
    int32_t mode[3] = {0, 0, 0};
    // Indexed by class number. The seam reads it on every call, so a test can switch a class off
    // while a dialog is already open and the next save sees the change.
    bool enabled[2] = {true, true};
    bool saveproject = true;
    // One entry per action that reached the view, in call order. A press on a disabled button is
    // expected to add nothing here.
    std::vector<std::string> calls;

    // The seam lambdas capture nothing, so they reach the fake through this one static pointer.
    // The pointer holds a single instance: a second fakeview alive at the same time would take
    // over the calls of the first.
    static fakeview*& me() {
        static fakeview* v = nullptr;
        return v;
    }
    fakeview() {
        me() = this;
        display3seam.currentview = [] { return me()->current; };
        display3seam.masterview = [] { return intptr_t{1}; };
        display3seam.viewmode = [](intptr_t v) { return me()->mode[v]; };
        display3seam.resultnumber = [](intptr_t v) { return v == 2 ? int32_t{2} : int32_t{0}; };
        display3seam.tabname = [](intptr_t v) { return v == 2 ? "Result 2" : "Master"; };
        display3seam.classcount = [](intptr_t) { return int32_t{2}; };
        // First position of class k. With two classes and four positions, class 0 covers positions
        // 0 and 1 and class 1 covers 2 and 3.
        display3seam.classblock = [](intptr_t, int32_t k) { return k == 0 ? int32_t{0} : int32_t{2}; };
        // The second name contains quotes on purpose, so that the file writer has to escape them
        // in its header.
        display3seam.classname = [](intptr_t, int32_t k) { return k == 0 ? "ALL" : "B \"c\""; };
        display3seam.classenabled = [](intptr_t, int32_t k) { return me()->enabled[k]; };
        display3seam.experimentcount = [](intptr_t) { return int32_t{4}; };
        display3seam.experimentname = [](intptr_t, int32_t p) {
            static const char* names[4] = {"e0", "e1", "e2", "e3"};
            return names[p];
        };
        // Position 0 gives column 2, position 1 column 3, position 2 column 0 and position 3
        // column 1. Display order thus differs from matrix order, and a save that skipped this
        // lookup would put values in the wrong columns.
        display3seam.experimentat = [](intptr_t, int32_t p) { return uint32_t((p + 2) % 4); };
        display3seam.SaveHeatMapImage = [](intptr_t v) { me()->calls.push_back("heat map " + std::to_string(v)); };
        display3seam.SaveCurvesImage = [](intptr_t v) { me()->calls.push_back("curves " + std::to_string(v)); };
        display3seam.Generate3D = [](intptr_t v) { me()->calls.push_back("3d " + std::to_string(v)); };
        display3seam.SaveClassification = [](intptr_t v, bool add) {
            me()->calls.push_back("classification " + std::to_string(v) + (add ? " with markers" : ""));
        };
        display3seam.CopyExperimentTable = [](intptr_t) { me()->calls.push_back("experiment table"); };
        display3seam.CopyMarkerTable = [](intptr_t) { me()->calls.push_back("marker table"); };
        display3seam.CopyGeneTable = [](intptr_t) { me()->calls.push_back("gene table"); };
        // A null path is logged as "asked", which keeps it apart from a save under a given path.
        // The result comes from the flag, so a test can make the project save fail.
        display3seam.SaveProject = [](const char* path) {
            me()->calls.push_back(std::string("project ") + (path ? path : "asked"));
            return me()->saveproject;
        };
    }
    // The seam is reset before the pointer is cleared, because the lambdas dereference me()
    // without a check.
    ~fakeview() {
        resetdisplay3seam();
        me() = nullptr;
    }
};

// ---- publish -----------------------------------------------------------------------------

struct CMPublishTest : ::testing::Test {
    inspectorhost host{220, 120};
    fakeview view;
};

// Opens the dialog on view 1. The picture button is pressed although it is disabled, and the log
// must then hold the two table copies alone.
TEST_F(CMPublishTest, TheMasterViewCopiesTheGeneTableAndHasNoPicture) {
    ChooseCMPublish d("Choose an option", 220, 120, 1);
    d.FormCreate();
    ASSERT_TRUE(host.png("choose_cm_publish_master"));
    EXPECT_EQ(d.picture->style, kvbuttondisabled);
    EXPECT_STREQ(d.table->label, "Copy gene list table");
    press(d, *d.picture);
    press(d, *d.table);
    press(d, *d.experiments);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"gene table", "experiment table"}));
    EXPECT_TRUE(host.calls.empty()) << "the dialog stays open";
    // Enter and the Close button must end the dialog in the same way. The host only records a
    // close, so the dialog object can still be pressed after the first one.
    d.KeyDown(13, 0, 0, 0);
    press(d, *d.close);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"close 3 1", "close 3 1"}));
}

// Walks through the view modes of the result view. Modes 0, 1 and 3 each have a picture action of
// their own; 2 and 4 fall back to a disabled "Save graphic", while the marker table can be copied
// in every row.
TEST_F(CMPublishTest, AResultViewOffersThePictureOfItsMode) {
    struct row {
        int32_t mode;
        const char* label;
        bool enabled;
        const char* call;
    };
    const row rows[] = {{0, "Save heat map picture", true, "heat map 2"},
                        {1, "Save profiles picture", true, "curves 2"},
                        {3, "Save 3D picture", true, "3d 2"},
                        {2, "Save graphic", false, nullptr},
                        {4, "Save graphic", false, nullptr}};
    for (const row& r : rows) {
        view.calls.clear();
        // Set before the dialog is built, since the label and state of the picture button are
        // checked right after FormCreate.
        view.mode[2] = r.mode;
        ChooseCMPublish d("Choose an option", 220, 120, 2);
        d.FormCreate();
        EXPECT_STREQ(d.picture->label, r.label);
        EXPECT_EQ(d.picture->style != kvbuttondisabled, r.enabled) << r.mode;
        EXPECT_STREQ(d.table->label, "Copy markers table");
        press(d, *d.picture);
        press(d, *d.table);
        std::vector<std::string> expected;
        // A null call marks a mode without a picture, so just the marker table is expected for it.
        if (r.call) expected.push_back(r.call);
        expected.push_back("marker table");
        EXPECT_EQ(view.calls, expected) << r.mode;
    }
}

TEST_F(CMPublishTest, WithoutAViewEveryActionIsDisabled) {
    // Removes the fake that the fixture installed, so the view id passed below comes from the
    // seam's default and not from fakeview.
    resetdisplay3seam();
    ChooseCMPublish d("Choose an option", 220, 120, display3seam.currentview());
    for (const KvButton* b : {d.picture.get(), d.experiments.get(), d.table.get()})
        EXPECT_EQ(b->style, kvbuttondisabled) << b->label;
    EXPECT_EQ(d.close->style, kvbuttonnormal);
}

// ---- save ----------------------------------------------------------------------------------

// Three genes of four experiments; the second has a quote in its name, a
// tiny value and a missing one; the third is rejected by the gene filter.
struct CMSaveTest : ::testing::Test {
    inspectorhost host{360, 300};
    // Declared before app, which takes its path; members are built in this order and destroyed in
    // reverse, so the folder outlives the application.
    zm_model_test::tempfolder folder;
    chipapplication app{folder.path()};
    fakeview view;
    zm_cluster_test::dataset data{{{1, 2, 3, 4}, {0.5f, -2, 1e-7f, M}, {9, 9, 9, 9}}, false};
    groupoide indi;
    std::string target;

    CMSaveTest() {
        indi.nbrobj = 3;
        // The name is heap memory owned by the gene, so the old one is freed before the copy with
        // the quote replaces it.
        std::free(curmatrix.objdata[1]->name);
        curmatrix.objdata[1]->name = copytext("YAL\"1");
        // Marks gene 2 as rejected; it should then appear in a file only when rejected genes are
        // asked for.
        curmatrix.objdata[2]->filterstatus = 1;
        for (uint32_t g = 0; g < 3; ++g) {
            curmatrix.objdata[g]->markerview = allocvalues(4);
            // The value encodes gene and column, such as 12 for gene 1, column 2. None of these
            // match the raw data in the same cell, so a file shows which of the two sources it was
            // written from.
            for (uint32_t j = 0; j < 4; ++j) curmatrix.objdata[g]->markerview[j] = float(10 * g + j);
        }
        // Sends the save prompt to the test host, which answers with the paths a test puts in
        // savepaths.
        chipviewhooks.runsavebrowser = hostsavebrowser;
        target = folder.path() + "/master.csv";
        ZMPreferences& p = app.preferences();
        // All four boxes start unticked, so a tick in a test always means switching on, whatever
        // the preferences held before.
        p.scmdcsvincludeused = p.scmdcsvincluderejected = p.scmdcsvusenormalized = p.scmdincludeaddmarkers = 0;
    }
    // The hooks and the abort flag are global; left set, they would carry over into the next test.
    ~CMSaveTest() override {
        resetchipviewhooks();
        abortflag = 0;
    }
};

// Each column is headed class|experiment in display order. The field is quoted and inner quotes
// are doubled, so B "c" with e2 becomes "B ""c""|e2".
const std::string header = "Name,Description,\"ALL|e0\",\"ALL|e1\",\"B \"\"c\"\"|e2\",\"B \"\"c\"\"|e3\"\n";

TEST_F(CMSaveTest, TheDatasetFileGroupsTheExperimentsByClass) {
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    d.FormCreate();
    ASSERT_TRUE(host.png("choose_cm_save"));
    host.savepaths = {target};
    press(d, *d.savecsv);
    EXPECT_EQ(host.calls[0], "savefile Myfile.csv csv");
    // Values follow the display order, columns 2, 3, 0, 1: gene 0 holds 1, 2, 3, 4 and is written
    // as 3, 4, 1, 2. In gene 1 the tiny value switches to exponent form, where six decimals would
    // show zero, and the missing value becomes NA. Gene 2 is absent because it is rejected.
    EXPECT_EQ(readwhole(target), header +
                                     "\"G0\",\"d\",3.000000,4.000000,1.000000,2.000000\n"
                                     "\"YAL\"\"1\",\"d\",1.00000001e-07,NA,0.500000,-2.000000\n");
    EXPECT_EQ(host.calls[1], "recent " + target);
    EXPECT_EQ(host.calls[2], "close 3 1");
    EXPECT_EQ(host.console, (std::vector<std::string>{"010000FF Create experiment index\n",
                                                      "017F0000 Data saved as Zelmarinth input file.\n",
                                                      "017F0000 File '" + target + "'.\n"}));
}

// Saves twice through two dialogs, so that the second one also shows which boxes the first save
// stored in the preferences.
TEST_F(CMSaveTest, RejectedGenesAndNormalisedValuesFollowTheBoxes) {
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    d.FormCreate();
    tick(d, *d.rejected);
    host.savepaths = {target};
    press(d, *d.savecsv);
    EXPECT_NE(readwhole(target).find("\"G2\",\"d\",9.000000,9.000000,9.000000,9.000000\n"), std::string::npos);

    ChooseCMSave n("Choose Save Option", 360, 300, &indi);
    n.FormCreate();
    EXPECT_TRUE(n.rejected->checked) << "kept from the last save";
    // Normalised output switches the rejected box off without unticking it. The file below has no
    // row for G2, so a ticked but disabled box has no effect.
    tick(n, *n.normalised);
    EXPECT_FALSE(n.rejected->enabled);
    host.savepaths = {target};
    press(n, *n.savecsv);
    // These are the markerview numbers in display order: gene 1 holds 10, 11, 12, 13 and is
    // written as 12, 13, 10, 11.
    EXPECT_EQ(readwhole(target), header +
                                     "\"G0\",\"d\",2.000000,3.000000,0.000000,1.000000\n"
                                     "\"YAL\"\"1\",\"d\",12.000000,13.000000,10.000000,11.000000\n");
    tick(n, *n.normalised);
    EXPECT_TRUE(n.rejected->enabled);
}

TEST_F(CMSaveTest, OnlyEnabledClassesAndNoEnabledClass) {
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    d.FormCreate();
    tick(d, *d.onlyenabled);
    // Changed after the dialog was created, so the save must ask for the class state when the
    // button is pressed.
    view.enabled[0] = false;
    host.savepaths = {target};
    press(d, *d.savecsv);
    // The two header columns of the enabled class take 43 characters with the line end, and the
    // next 12 reach into the first value. That value is 1.0 because position 2 shows column 0.
    EXPECT_EQ(readwhole(target).substr(0, 55), "Name,Description,\"B \"\"c\"\"|e2\",\"B \"\"c\"\"|e3\"\n\"G0\",\"d\",1.0");

    view.enabled[1] = false;
    host.calls.clear();
    host.savepaths = {target};
    press(d, *d.savecsv);
    // The check comes before the file prompt: a prompt would have left a "savefile" entry in
    // host.calls.
    EXPECT_EQ(host.messages.back(), "Unable to process : No enabled experiments.");
    EXPECT_TRUE(host.calls.empty()) << "no file asked for; the dialog stays open";
}

// Round 0 has no genes; round 1 has three genes but the abort flag set. Both must give the same
// warning and leave an existing file untouched, even though the user chose it in the prompt.
TEST_F(CMSaveTest, NoGeneOrAnAbortLeavesTheOldFile) {
    zm_model_test::tempfolder other;
    const std::string old = other.write("master.csv", "old content\n");
    for (int round = 0; round < 2; ++round) {
        indi.nbrobj = round == 0 ? 0 : 3;
        abortflag = round == 1 ? 1 : 0;
        // The host belongs to the fixture and outlives each round, so its logs are emptied to make
        // the exact counts below valid.
        host.messages.clear();
        host.console.clear();
        host.calls.clear();
        ChooseCMSave d("Choose Save Option", 360, 300, &indi);
        d.FormCreate();
        host.savepaths = {old};
        press(d, *d.savecsv);
        EXPECT_EQ(readwhole(old), "old content\n") << round;
        EXPECT_EQ(host.messages, std::vector<std::string>{"Warning: No genes present in the file."});
        // A successful save logs three console lines, so a count of one means the run stopped
        // before reporting any data.
        EXPECT_EQ(host.console.size(), 1u) << "no \"Data saved\" line";
        EXPECT_EQ(host.calls.size(), 1u) << "only the file prompt: no recent file, no close";
    }
}

TEST_F(CMSaveTest, AFileThatCannotBeOpenedIsReportedAndEndsTheDialog) {
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    d.FormCreate();
    // The parent folders do not exist, which makes opening the file fail. Unlike an empty gene
    // list, this failure still closes the dialog.
    const std::string missing = folder.path() + "/no/such/folder/master.csv";
    host.savepaths = {missing};
    press(d, *d.savecsv);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't open " + missing + " for writing."});
    EXPECT_EQ(host.calls.back(), "close 3 1");
    EXPECT_EQ(host.console.size(), 1u);

    // Pressed without FormCreate, so the buttons must already be usable after construction.
    ChooseCMSave p("Choose Save Option", 360, 300, &indi);
    press(p, *p.saveproject);
    EXPECT_EQ(view.calls, std::vector<std::string>{"project asked"});
    EXPECT_EQ(host.calls.back(), "close 3 1") << "a project saved ends the dialog";
}

TEST_F(CMSaveTest, ButtonsFollowTheViewAndCancelKeepsTheBoxes) {
    {
        ChooseCMSave master("Choose Save Option", 360, 300, &indi);
        EXPECT_EQ(master.saveclassification->style, kvbuttondisabled);
        EXPECT_FALSE(master.addmarkers->enabled);
        EXPECT_EQ(master.saveproject->style, kvbuttonnormal);
    }
    // Switches the current view to the result. The dialog receives no view id, so it has to read
    // it through the seam.
    view.current = 2;
    ChooseCMSave d("Choose Save Option", 360, 300, &indi);
    d.FormCreate();
    EXPECT_EQ(d.saveclassification->style, kvbuttonnormal);
    EXPECT_TRUE(d.addmarkers->enabled);
    tick(d, *d.addmarkers);
    tick(d, *d.onlyenabled);
    press(d, *d.saveclassification);
    // The suffix proves that the ticked marker box arrived as the add argument.
    EXPECT_EQ(view.calls, std::vector<std::string>{"classification 2 with markers"});
    EXPECT_EQ(host.calls, std::vector<std::string>{"close 3 1"});
    EXPECT_EQ(app.preferences().scmdincludeaddmarkers, 1);

    view.saveproject = false;
    ChooseCMSave p("Choose Save Option", 360, 300, &indi);
    press(p, *p.saveproject);
    EXPECT_EQ(view.calls.back(), "project asked");
    EXPECT_EQ(host.calls.size(), 1u) << "a failed project save leaves the dialog open";
    // Dialog d had this box ticked and stored its boxes when it closed, so p opens with it ticked
    // and this press clears it. The 0 expected after Cancel is thus a stored change, not a
    // discarded one.
    tick(p, *p.onlyenabled);
    press(p, *p.cancel);
    EXPECT_EQ(host.calls.back(), "close 3 1");
    EXPECT_EQ(app.preferences().scmdcsvincludeused, 0);
    tick(p, *p.normalised);
    // The window's close box stores the boxes too, just like Cancel.
    p.CloseBoxHit();
    EXPECT_EQ(app.preferences().scmdcsvusenormalized, 1);

    // With no view behind the seam the three save actions are off, but Help must still answer.
    resetdisplay3seam();
    ChooseCMSave none("Choose Save Option", 360, 300, &indi);
    for (const KvButton* b : {none.saveproject.get(), none.savecsv.get(), none.saveclassification.get()})
        EXPECT_EQ(b->style, kvbuttondisabled) << b->label;
    press(none, *none.help);
    EXPECT_EQ(host.calls.back(), "help HowTo/HowToSaveSolution.htm");
}

}  // namespace
