// The hull-opacity dialog: the edges box alone enables Apply, and Apply
// hands back the chosen opacity and the box's state.
#include <gtest/gtest.h>

#include "engine/clusterview/hull_mode_dialog.h"
#include "tests/engine/app/engine_dialog_host.h"

namespace {

using zm_dialog_test::dialoghost;

TEST(HullModeDialog, TheEdgesBoxAloneEnablesApply) {
    dialoghost ui;
    ChooseHullMode d("Hull opacity", 300, 150, 1, 4, 1, 0, 0, true);
    d.FormCreate();
    EXPECT_EQ(d.apply->style, kvbuttondisabled);
    // The box at (10, 150 - 26), 16 x 16.
    ui.click(15, 131);
    d.MouseDown(15, 131, 1, 0);
    EXPECT_FALSE(d.edgesbox->checked);
    EXPECT_EQ(d.apply->style, kvbuttonnormal);
    ui.click(15, 131);
    d.MouseDown(15, 131, 1, 0);
    EXPECT_EQ(d.apply->style, kvbuttondisabled);
}

TEST(HullModeDialog, ApplyHandsBackTheChoices) {
    dialoghost ui;
    ui.onshow = [&](GADialogWindow* w) {
        auto* d = static_cast<ChooseHullMode*>(w);
        d->FormCreate();
        ui.click(15, 131);
        d->MouseDown(15, 131, 1, 0);
        d->KeyDown(13, 0, 0, 0);
    };
    int32_t translucent = 2, edges = 1;
    ASSERT_TRUE(runhullmodedialog(&translucent, &edges));
    EXPECT_EQ(edges, 0);
    EXPECT_EQ(translucent, 2);
    EXPECT_EQ(ui.titles.back(), "Hull opacity");
    // Cancelled: nothing taken.
    ui.onshow = nullptr;
    ui.showanswer = 0;
    edges = 1;
    EXPECT_FALSE(runhullmodedialog(&translucent, &edges));
    EXPECT_EQ(edges, 1);
}

}  // namespace
