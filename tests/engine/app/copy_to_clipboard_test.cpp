/*
 * Drives the copy-format dialog without a real screen and checks its box states, the preference
 * bytes behind them and the answer its caller receives. A mouse action has two halves: the host
 * scripts the press and release, then MouseDown is called and reads that script. Box states pass
 * from cc2ccb into a new dialog and back when it ends, so a later dialog shows what an earlier one
 * left.
 */
#include "engine/app/copy_to_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/choice_dialogs.h"
#include "engine/clustering/cluster_gene_list.h"
#include "tests/engine/app/engine_dialog_host.h"

namespace {

using zm_dialog_test::dialoghost;
using zm_dialog_test::preferencesworld;

struct CopyDialog : ::testing::Test {
    dialoghost ui;
    preferencesworld prefs;
    // The gene-list services are global, so callbacks installed by one test must not reach the
    // next.
    ~CopyDialog() override { resetgenelistservices(); }
    // Box i stands at x 15 (0..5) or 150 (6..10), rows 25, 45, ...
    static void boxpoint(int32_t i, int32_t* x, int32_t* y) {
        *x = (i < 6 ? 15 : 150) + 5;
        *y = 25 + 20 * (i < 6 ? i : i - 6) + 8;
    }
    // The script has to be queued before MouseDown runs. Box 9, for example, is the fourth of the
    // right column and is clicked at (155, 93).
    void clickbox(Copy2Clipboard& d, int32_t i) {
        int32_t x, y;
        boxpoint(i, &x, &y);
        ui.click(x, y);
        d.MouseDown(x, y, 1, 0);
    }
};

TEST_F(CopyDialog, CopyNeedsABoxBesideTheHeaderRow) {
    for (uint8_t& b : prefs.prefs().cc2ccb) b = 0;
    // The header row alone gives nothing to copy, so both the Copy button and Enter must be
    // refused.
    prefs.prefs().cc2ccb[0] = 1;
    Copy2Clipboard d("Specify format", 300, 175);
    d.FormCreate();
    EXPECT_EQ(d.copy->style, kvbuttondisabled);
    ui.click(265, 158);
    d.MouseDown(265, 158, 1, 0);  // Copy (w - 60, h - 24)
    d.KeyDown(13, 0, 0, 0);
    EXPECT_TRUE(ui.closes.empty());

    clickbox(d, 10);  // "Gene raw data"
    EXPECT_TRUE(d.Checked(10));
    EXPECT_EQ(d.copy->style, kvbuttonnormal);
    d.KeyDown(13, 0, 0, 0);
    EXPECT_EQ(ui.closes, std::vector<int32_t>{1});
    clickbox(d, 10);
    EXPECT_EQ(d.copy->style, kvbuttondisabled);
    ui.click(205, 158);
    d.MouseDown(205, 158, 1, 0);  // Cancel (w - 120, h - 24)
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{1, 0}));
}

TEST_F(CopyDialog, ChoicesAreStoredAlsoOnCancel) {
    installchoicedialogs();
    ui.onshow = [&](GADialogWindow* w) {
        auto* d = static_cast<Copy2Clipboard*>(w);
        d->FormCreate();
        clickbox(*d, 9);  // "Gene used data" on
        clickbox(*d, 1);  // "Cluster ID" off
        ui.click(205, 158);
        d->MouseDown(205, 158, 1, 0);  // Cancel
    };
    genecopychoices choices;
    EXPECT_FALSE(genelistservices.choosecopyformat(&choices));
    EXPECT_EQ(ui.titles, std::vector<std::string>{"Specify format"});
    EXPECT_EQ(ui.sizes[0], (std::pair<int32_t, int32_t>{300, 175}));
    const uint8_t expected[11] = {1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(prefs.prefs().cc2ccb[i], expected[i]) << i;

    // Copy fills the choices in the caller's order.
    ui.onshow = [&](GADialogWindow* w) { w->KeyDown(13, 0, 0, 0); };
    // Nothing is clicked this time: clusterid 0 and useddata 1 can only come from the bytes stored
    // by the cancelled dialog.
    EXPECT_TRUE(genelistservices.choosecopyformat(&choices));
    EXPECT_EQ(choices.header, 1);
    EXPECT_EQ(choices.clusterid, 0);
    EXPECT_EQ(choices.genename, 1);
    EXPECT_EQ(choices.closest, 1);
    EXPECT_EQ(choices.fit, 1);
    EXPECT_EQ(choices.colorscheme, 0);
    EXPECT_EQ(choices.useddata, 1);
    EXPECT_EQ(choices.rawdata, 0);
}

TEST_F(CopyDialog, TheSchemeBoxKeepsItsStateButIsDisabledWithoutAScheme) {
    prefs.prefs().cc2ccb[8] = 1;
    {
        Copy2Clipboard d("Specify format", 300, 175);
        EXPECT_TRUE(d.Checked(8));
        EXPECT_EQ(d.boxes[8]->enabled, 0);
        d.FormCreate();
        clickbox(d, 8);
        EXPECT_TRUE(d.Checked(8)) << "a disabled box does not toggle";
        ui.savepng("copy_to_clipboard", 300, 175);
    }
    // Set before the second dialog is built, because the box's enabled state is already checked
    // right after construction.
    genelistservices.schemeactive = [] { return true; };
    Copy2Clipboard d("Specify format", 300, 175);
    EXPECT_EQ(d.boxes[8]->enabled, 1);
    EXPECT_STREQ(d.MouseHint(20, 33), "This option will add an header row to the table");
}

}  // namespace
