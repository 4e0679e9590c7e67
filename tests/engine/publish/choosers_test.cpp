// The two choosers of the heat-map road: the colouring-scheme chooser
// changes the publisher's flags only on OK or Enter; the publish chooser
// keeps its copy action disabled without a selected cluster and stays open
// across runs of the publisher, whose settings are stored after each run.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/zm_preferences.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/publish/choose_color_scheme.h"
#include "engine/publish/choose_publish.h"
#include "engine/publish/zm_save_heat_map.h"
#include "tests/engine/publish/heat_map_world.h"

namespace {

using zm_heatmap_test::heatmapworld;

// Lets a test play the user on the heat-map fixture. Coordinates are relative to the dialog, so
// they depend on the width and height it was made with.
class Choosers : public heatmapworld {
protected:
    // A press and release on a widget at (x, y), then the dialog's handler.
    template <typename Dialog>
    void press(Dialog& d, int32_t x, int32_t y) {
        dialogs.click(x, y);
        d.MouseDown(x, y, 1, 0);
    }
};

TEST_F(Choosers, SchemeFlagsChangeOnlyOnOkOrEnter) {
    addscheme("Alpha", 1);
    addscheme("Beta", 2);
    addscheme("Gamma", 3);
    // closes lists the results the dialog closed with: 0 for Cancel, 1 for OK or Enter. It stays
    // empty for another key, which must leave the dialog open.
    struct {
        const char* what;
        int32_t finish;  // 0 Cancel, 1 OK, 2 Enter, 3 another key
        std::vector<uint8_t> flags;
        std::vector<int32_t> closes;
    } cases[] = {
        {"Cancel", 0, {1, 0, 1}, {0}},
        {"OK", 1, {0, 1, 1}, {1}},
        {"Enter", 2, {0, 1, 1}, {1}},
        {"another key", 3, {1, 0, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.closes.clear();
        // The dialog receives a bare pointer into this vector and writes through it on OK, so the
        // vector must outlive the dialog and must not be resized meanwhile.
        std::vector<uint8_t> flags = {1, 0, 1};
        // 20 pixels for each of the three schemes plus 58 give a height of 118; the button presses
        // below count back from that and from the width of 300.
        ChooseColorScheme d("Choose Coloring Schemes", 300, 20 * 3 + 58, 3, flags.data(), nullptr);
        d.FormCreate();  // measures the labels
        EXPECT_STREQ(d.boxes[1]->label, "");
        // The rows start at y 28 and are 20 apart, so 33 and 53 fall inside the first and second.
        press(d, 25, 28 + 5);       // untick the first scheme
        press(d, 25, 28 + 20 + 5);  // tick the second
        EXPECT_EQ(d.boxes[0]->checked, 0);
        EXPECT_EQ(d.boxes[1]->checked, 1);
        // Ticks live in the boxes until the dialog is accepted; a flag changing here would make
        // Cancel useless.
        EXPECT_EQ(flags, (std::vector<uint8_t>{1, 0, 1}));
        if (c.finish == 0) press(d, 300 - 120 + 25, 118 - 24 + 8);
        if (c.finish == 1) press(d, 300 - 60 + 25, 118 - 24 + 8);
        if (c.finish == 2) d.KeyDown(13, 0, 0, 0);
        if (c.finish == 3) d.KeyDown('a', 0, 0, 0);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(dialogs.closes, c.closes);
    }
}

TEST_F(Choosers, PublisherEditRunsTheChooserOnItsFlagsAndRelays) {
    addscheme("Alpha", 1);
    addscheme("Beta", 3);
    // Must be set before the publisher is built, which takes its first flags from it: here the
    // second scheme on, the first off.
    prefs.prefs().shmusecolscheme = 1;
    ZMSaveHeatMap d("Save Heat Map As Image", 750, 550, world.master);
    ASSERT_EQ(d.schemeflags, (std::vector<uint8_t>{0, 1}));
    const int32_t width = d.preview->contentwidth;
    // Plays the user inside the nested chooser: ticks Alpha and accepts with Enter, so the press
    // on the edit button returns with the flags already changed.
    dialogs.onshow = [](GADialogWindow* w) {
        auto* chooser = dynamic_cast<ChooseColorScheme*>(w);
        ASSERT_NE(chooser, nullptr);
        EXPECT_STREQ(chooser->boxes[0]->label, "Alpha");
        chooser->boxes[0]->checked = 1;
        chooser->KeyDown(13, 0, 0, 0);
    };
    d.edit->Draw();
    press(d, 750 - 120 + 20, 350 + 8);
    EXPECT_EQ(dialogs.titles.back(), "Choose Coloring Schemes");
    EXPECT_EQ(dialogs.sizes.back(), std::make_pair(300, 20 * 2 + 58));
    EXPECT_EQ(d.schemeflags, (std::vector<uint8_t>{1, 1}));
    // The second active scheme widens the preview by 21, which shows that the layout was redone
    // after the chooser closed.
    EXPECT_EQ(d.preview->contentwidth, width + 21);
}

TEST_F(Choosers, CopyNeedsASelectedCluster) {
    {
        ChoosePublish d("Choose an option", 220, 120, world.master);
        EXPECT_EQ(d.actions[ChoosePublish::copyaction]->style, kvbuttondisabled);
        d.FormCreate();
        // The count is taken before the press, so an unchanged count proves that no further dialog
        // was opened.
        const size_t made = dialogs.titles.size();
        press(d, 10 + 100, 60 + 8);
        EXPECT_EQ(dialogs.titles.size(), made);  // no copy dialog
        EXPECT_TRUE(dialogs.host.clipboard.empty());
        EXPECT_TRUE(dialogs.closes.empty());
    }
    // The style is already settled when the chooser is built, so the cluster has to be selected
    // first and a new chooser made.
    clusterwindow.currentcluster = int32_t(groupofsize(3)->number);
    ChoosePublish d("Choose an option", 220, 120, world.master);
    EXPECT_EQ(d.actions[ChoosePublish::copyaction]->style, kvbuttonnormal);
}

TEST_F(Choosers, PublisherTwiceFromOneChooser) {
    installheatmappublishing();
    int32_t runs = 0;
    int32_t storedbetween = 0;
    // Serves both dialogs and is entered again from within itself: each press in the chooser shows
    // a publisher, whose call finishes before the press returns. The captured counters must
    // therefore outlive the hook call below.
    dialogs.onshow = [&](GADialogWindow* w) {
        if (auto* chooser = dynamic_cast<ChoosePublish*>(w)) {
            chooser->FormCreate();
            press(*chooser, 10 + 100, 10 + 8);
            // Read between the two runs: 21 from the first proves that settings are stored after
            // each run, even one ended by Cancel, and not just when the chooser ends. The second
            // run then leaves 22.
            storedbetween = prefs.prefs().shmslidex;
            press(*chooser, 10 + 100, 10 + 8);
            return;
        }
        auto* publisher = dynamic_cast<ZMSaveHeatMap*>(w);
        ASSERT_NE(publisher, nullptr);
        ++runs;
        publisher->sliders[ZMSaveHeatMap::sizex]->value = float(20 + runs);
        press(*publisher, 750 - 120 + 25, 550 - 24 + 8);  // Cancel
    };
    resultdialoghooks.choosepublish(world.master);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(storedbetween, 21);
    EXPECT_EQ(prefs.prefs().shmslidex, 22);
    const std::vector<std::string> titles = {"Choose an option", "Save Heat Map As Image", "Save Heat Map As Image"};
    EXPECT_EQ(dialogs.titles, titles);
    EXPECT_EQ(dialogs.sizes.front(), std::make_pair(220, 120));
    EXPECT_EQ(dialogs.closes, (std::vector<int32_t>{0, 0}));  // the publisher's; the chooser stayed open
    EXPECT_TRUE(dialogs.graphrequests.empty());  // nothing changed: no redraw
    // The hooks are global, so the installed publisher would otherwise stay in place for later
    // tests.
    resetresultdialoghooks();
}

}  // namespace
