/*
 * Types, tabs and clicks through the four-field filter dialog and checks its validation, focus and
 * results. Each key goes to the focused field, after which the error colour and the Apply button
 * are expected to be up to date. Enter closes with 1 only while Apply is enabled, and the numbers
 * are then read from the results array.
 */
#include "engine/app/choose_filter_param.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/app/engine_dialog_host.h"

namespace {

using zm_dialog_test::dialoghost;

// In field order, with the threshold maximum first, the minimum second and the fold change third;
// the minimum starts below the maximum, so the dialog opens without an error.
constexpr float initial[4] = {2.0f, 0.5f, 1.0f, 0.0f};
constexpr uint32_t red = 0x0000FF;

struct FilterDialog : ::testing::Test {
    dialoghost ui;
    static void type(ChooseFilterParam& d, const char* keys) {
        for (const char* k = keys; *k; ++k) d.KeyDown(static_cast<uint8_t>(*k), 0, 0, 0);
    }
};

TEST_F(FilterDialog, FieldsStartWithTheirValuesAndTheFocusedOneSelected) {
    ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, initial, 1);
    const char* texts[4] = {"2.00", "0.50", "1.00", "0.00"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(d.fields[i]->text, texts[i]);
    EXPECT_EQ(d.Focus(), 1);
    // The selection covers all four characters of "0.50", so the first typed key replaces the
    // text.
    EXPECT_EQ(d.fields[1]->selend, 4);
    EXPECT_EQ(d.apply->style, kvbuttondisabled);
    // Cleared so that the styles checked below come from the drawing that follows, not from the
    // constructor.
    ui.host.font_styles.clear();
    d.FormCreate();
    ui.savepng("choose_filter_param", 260, 140);
    const std::vector<uint32_t>& styles = ui.host.font_styles;
    ASSERT_GE(styles.size(), 2u);
    EXPECT_EQ(styles[styles.size() - 2], 1u) << "the labels in bold";
    EXPECT_EQ(styles.back(), 0u);
    int32_t ink = 0;
    for (int32_t y = 5; y < 19; ++y)
        for (int32_t x = 10; x < 120; ++x) ink += ui.pixel(x, y) == 0x000000u;
    // A lower bound on black pixels proves that the label was drawn without fixing the exact
    // letter shapes.
    EXPECT_GT(ink, 40) << "\"Threshold maximum\" in black";
}

TEST_F(FilterDialog, ValidationMarksErrorsRedAndApplyNeedsAChangeWithoutErrors) {
    ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, initial, 1);
    d.FormCreate();
    // Replaces the selected "0.50". A minimum equal to the maximum of 2.00 already counts as an
    // error; 1, typed next, lies below it and is accepted.
    type(d, "2");  // minimum = maximum
    EXPECT_EQ(d.fields[1]->textcolour, red);
    EXPECT_EQ(d.apply->style, kvbuttondisabled);
    d.KeyDown(8, 0, 0, 0);
    type(d, "1");
    EXPECT_EQ(d.fields[1]->textcolour, 0u);
    EXPECT_EQ(d.apply->style, kvbuttonnormal);
    // Restoring every initial value disables Apply again.
    d.KeyDown(8, 0, 0, 0);
    type(d, "0.50");
    EXPECT_STREQ(d.fields[1]->text, "0.50");
    EXPECT_EQ(d.apply->style, kvbuttondisabled);

    d.KeyDown(9, 0, 0, 0);  // to the fold change
    EXPECT_EQ(d.Focus(), 2);
    type(d, "-1");
    EXPECT_EQ(d.fields[2]->textcolour, red);
    EXPECT_EQ(d.apply->style, kvbuttondisabled);
    // Enter is ignored while a field is in error.
    d.KeyDown(13, 0, 0, 0);
    EXPECT_TRUE(ui.closes.empty());
    // Two backspaces remove "-1" completely, which shows that Tab had selected the old "1.00" and
    // typing replaced it.
    d.KeyDown(8, 0, 0, 0);
    d.KeyDown(8, 0, 0, 0);
    type(d, "3");
    d.KeyDown('x', 0, 0, 0);  // not an editing key
    EXPECT_STREQ(d.fields[2]->text, "3");
    d.KeyDown(13, 0, 0, 0);
    EXPECT_EQ(ui.closes, std::vector<int32_t>{1});
    EXPECT_EQ(d.results[0], 2.0f);
    EXPECT_EQ(d.results[1], 0.5f);
    EXPECT_EQ(d.results[2], 3.0f);
    EXPECT_EQ(d.results[3], 0.0f);
}

TEST_F(FilterDialog, TabWrapsRoundTheFourFields) {
    ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, initial, 3);
    d.KeyDown(9, 0, 0, 0);
    EXPECT_EQ(d.Focus(), 0);
    // The value 2 in the second argument is the Shift state; going back from field 0 wraps to
    // field 3.
    d.KeyDown(9, 2, 0, 0);  // with Shift: back
    EXPECT_EQ(d.Focus(), 3);
    d.KeyDown(9, 2, 0, 0);
    EXPECT_EQ(d.Focus(), 2);
    // A starting focus of -1 falls back to the first field.
    ChooseFilterParam first("Filtering parameters", 260, 140, nullptr, initial, -1);
    EXPECT_EQ(first.Focus(), 0);
    // A click on another field moves the focus there.
    first.FormCreate();
    ui.click(200, 36);
    first.MouseDown(200, 36, 1, 0);
    EXPECT_EQ(first.Focus(), 1);
    ui.click(120, 123);  // Cancel (w - 160, h - 24)
    first.MouseDown(120, 123, 1, 0);
    EXPECT_EQ(ui.closes, std::vector<int32_t>{0});
}

}  // namespace
