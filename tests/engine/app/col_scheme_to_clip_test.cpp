/*
 * Drives the clipboard format dialog through a fake dialog host, first as an object and then
 * through the functions that show it and return its answer. Clicks go to fixed pixel positions, so
 * a layout change breaks these tests even if the answers stay the same.
 */
#include "engine/app/col_scheme_to_clip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/choice_dialogs.h"
#include "engine/stats/color_scheme.h"
#include "tests/engine/app/engine_dialog_host.h"

namespace {

using zm_dialog_test::dialoghost;

TEST(SchemeFormatDialog, ButtonsAnswerZeroOneTwoInBothModes) {
    for (int32_t mode : {0, 1}) {
        dialoghost ui;
        const int32_t w = mode ? 330 : 300;
        ColSchemeToClip d("Choose clipboard format", w, 230, mode);
        d.FormCreate();
        EXPECT_STREQ(d.binary->label, mode ? "Create Classification" : "Create Scheme");
        const int32_t bx = w - (mode ? 80 : 60);
        // The upper button answers 1 and the lower 2. The lower right click and Enter after the
        // loop add a single 0 between them.
        for (int32_t y : {66, 167}) {
            ui.click(bx, y);
            d.MouseDown(bx, y, 1, 0);
        }
        ui.click(w - 30, 213);
        d.MouseDown(w - 30, 213, 1, 0);
        d.KeyDown(13, 0, 0, 0);
        EXPECT_EQ(ui.closes, (std::vector<int32_t>{1, 2, 0})) << mode;
        ui.click(25, 213);
        d.MouseDown(25, 213, 1, 0);
        EXPECT_EQ(ui.helps, std::vector<std::string>{"HowTo/HowToCreateClass.htm"});
        ui.savepng(mode ? "col_scheme_to_clip_1" : "col_scheme_to_clip_0", w, 230);
        EXPECT_EQ(ui.pixel(10, 14), 0x000000u);
        EXPECT_EQ(ui.pixel(10, 99), 0x000000u);
    }
}

TEST(SchemeFormatDialog, TheSchemeStripAsksModeZero) {
    dialoghost ui;
    installchoicedialogs();
    // Runs while the dialog is being shown and stands in for the user.
    ui.onshow = [&](GADialogWindow* w) {
        auto* d = static_cast<ColSchemeToClip*>(w);
        EXPECT_EQ(d->mode, 0);
        ui.click(250, 167);
        d->MouseDown(250, 167, 1, 0);
    };
    EXPECT_EQ(askcolschemetoclip(), 2);
    EXPECT_EQ(ui.sizes.at(0), (std::pair<int32_t, int32_t>{300, 230}));
    // With nobody answering, the dialog returns 0.
    ui.onshow = nullptr;
    EXPECT_EQ(colschemetoclipdialog(1), 0);
    EXPECT_EQ(ui.sizes.at(1), (std::pair<int32_t, int32_t>{330, 230}));
    setcolschemetoclip(nullptr);
}

}  // namespace
