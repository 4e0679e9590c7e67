/*
 * Tests the colour preferences window against a recording host, from the palette arithmetic up to
 * clicks and saved pictures. The window edits its own copies of the cluster colours and the heat
 * scale; Ok writes them to the global palettes and Cancel drops them. With a chip instance it
 * gains a second page for display preferences. Since the palettes and the size flag hook are
 * global, the fixture saves the heat scale and the hook and puts them back.
 */
#include "engine/app/colour_preferences_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/chipinstance.h"
#include "tests/engine/app/inspector_testhost.h"
#include "tests/support/model_host.h"
#include "tests/support/pinned_palette.h"

namespace {

using zm_app_test::inspectorhost;
using zm_app_test::press;
using zm_app_test::tick;


// Has static storage because the hook below is a lambda without captures and must return a pointer
// that stays valid.
int32_t sizeflag = 0;

struct ColourPreferencesTest : ::testing::Test {
    zm_test::pinned_palette palette;
    inspectorhost host{240, 350};
    zm_model_test::tempfolder prefsfolder;
    chipapplication app{prefsfolder.path()};
    uint32_t savedheat[15];
    // Initialised before the constructor body runs, so it holds the hook as it was before the
    // replacement.
    int32_t* (*savedflag)(chipinstance*) = preferencesizeflag;

    ColourPreferencesTest() {
        std::copy(heatpalette, heatpalette + 15, savedheat);
        sizeflag = 1;
        preferencesizeflag = [](chipinstance*) { return &sizeflag; };
    }
    ~ColourPreferencesTest() override {
        std::copy(savedheat, savedheat + 15, heatpalette);
        preferencesizeflag = savedflag;
    }
    // Creates the form and then resizes it to its own size, as needed before clicking at positions
    // or reading pixels.
    void open(ZMClPreferenceWindow& w) {
        w.FormCreate();
        w.Resize(w.clientwidth, w.clientheight, 0);
    }
};

// The anchors sit at entries 0, 7 and 14, with seven equal steps between neighbours. Entry 1 is 6
// x 224 / 7 = 192, or 0xC0, in the green channel.
TEST(PaletteInterpolation, StepsAreTruncatedPerChannelWithTheAnchorsExact) {
    uint32_t p[15];
    interpolatepalette(0x00E000, 0x000000, 0x0000FF, p);
    EXPECT_EQ(p[0], 0x00E000u);
    EXPECT_EQ(p[1], 0x00C000u);
    EXPECT_EQ(p[6], 0x002000u);
    EXPECT_EQ(p[7], 0x000000u);
    EXPECT_EQ(p[8], 0x000024u);  // 255 / 7 = 36.4
    EXPECT_EQ(p[13], 0x0000DAu); // 6 x 255 / 7 = 218.6
    EXPECT_EQ(p[14], 0x0000FFu);
    interpolatepalette(0x0A0B0C, 0xFFFFFF, 0x010203, p);
    // Four parts of the first anchor and three of the middle one: the top byte is (40 + 765) / 7 =
    // 115, each channel being divided on its own so that nothing carries into its neighbour.
    EXPECT_EQ(p[3], ((4 * 0x0A + 3 * 0xFF) / 7) << 16 | ((4 * 0x0B + 3 * 0xFF) / 7) << 8 | (4 * 0x0C + 3 * 0xFF) / 7);
}

TEST_F(ColourPreferencesTest, ResetPaletteThenOkSetsTheLiveHeatScale) {
    chipinstance inst;  // its constructor sets the default scale
    // Set after the instance is built, because its constructor would overwrite the marker value.
    heatpalette[0] = 0x111111;
    ZMClPreferenceWindow w("Zelmarinth Preferences", 240, 350, -1, &inst);
    open(w);
    press(w, *w.resetpalette);
    EXPECT_EQ(heatpalette[0], 0x111111u) << "nothing reaches the live scale before Ok";
    press(w, *w.ok);
    EXPECT_TRUE(host.called("close 3 1"));
    const std::pair<int, uint32_t> expected[] = {{0, 0x00E000}, {1, 0x00C000}, {7, 0}, {8, 0x000024}, {14, 0x0000FF}};
    for (const auto& [k, c] : expected) EXPECT_EQ(heatpalette[k], c) << k;
}

// The window keeps just three anchors of the scale, so Ok rebuilds the other entries from them.
// Here they are the greys 0, 7 x 17 = 119 and 14 x 17 = 238. Enter acts as Ok.
TEST_F(ColourPreferencesTest, OkWithoutEditsTurnsTheScaleIntoTwoRamps) {
    for (uint32_t k = 0; k < 15; ++k) heatpalette[k] = 0x010101 * (k * 17);
    ZMClPreferenceWindow w("Zelmarinth Preferences", 240, 350, -1, nullptr);
    open(w);
    w.KeyDown(13, 0, 0, 0);
    EXPECT_TRUE(host.called("close 3 1"));
    uint32_t expected[15];
    interpolatepalette(0, 0x010101 * 119, 0x010101 * 238, expected);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(heatpalette[k], expected[k]) << k;
}

TEST_F(ColourPreferencesTest, ColoursComeFromTheHostPromptAndCancelKeepsTheLivePalettes) {
    ZMClPreferenceWindow w("Zelmarinth Preferences", 240, 350, 5, nullptr);
    open(w);
    const uint32_t before = grpalette[5];
    // One answer serves one prompt; with the list used up, the next prompt counts as cancelled.
    host.colouranswers = {0x123456};
    w.MouseDown(170, 104, 1, 0);  // new colour 5: row 1, column 1
    // The prompt must open on the colour being replaced, written as six hex digits.
    EXPECT_EQ(host.calls.back(), "colour " + [&] {
        char t[8];
        std::snprintf(t, sizeof t, "%06X", before);
        return std::string(t);
    }());
    EXPECT_EQ(w.newcolours[5], 0x123456u);
    EXPECT_EQ(host.at(170, 104), 0x123456u);
    w.MouseDown(170, 104, 1, 0);  // the prompt cancelled: unchanged
    EXPECT_EQ(w.newcolours[5], 0x123456u);
    host.colouranswers = {0x00FF00};
    w.MouseDown(180, 263, 1, 0);  // the centre anchor
    EXPECT_EQ(w.anchors[1], 0x00FF00u);
    // Changing an anchor rebuilds the edited scale at once, while the live heatpalette waits for
    // Ok.
    EXPECT_EQ(w.newpalette[7], 0x00FF00u);
    press(w, *w.cancel);
    EXPECT_TRUE(host.called("close 3 0"));
    EXPECT_EQ(grpalette[5], before);
    EXPECT_EQ(heatpalette[7], savedheat[7]);
}

TEST_F(ColourPreferencesTest, ResetColorsAndTheHighlightFrame) {
    // The program's own heat-map scale, as the picture of the help page shows it.
    interpolatepalette(0x00E000, 0x000000, 0x0000FF, heatpalette);
    ZMClPreferenceWindow w("Zelmarinth Preferences", 240, 350, 5, nullptr);
    open(w);
    // Red is in the low byte, so 0x0000FF is pure red. The 5 passed to the constructor selects the
    // colour that gets the frame.
    EXPECT_EQ(host.at(41, 95), 0x0000FFu) << "red frame behind old colour 5";
    EXPECT_EQ(host.at(161, 95), 0x0000FFu) << "and behind new colour 5";
    press(w, *w.resetcolours);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(w.newcolours[i], defaultclustercolours[i]);
    press(w, *w.ok);
    EXPECT_EQ(grpalette[12], 0x0000FFu);
    EXPECT_EQ(grpalette[0], 0x0080FFu);
    ASSERT_TRUE(host.png("colour_preferences_colors"));

    ZMClPreferenceWindow none("Zelmarinth Preferences", 240, 350, -1, nullptr);
    open(none);
    // The second rectangle is the first shrunk by two pixels on each side. Equal counts mean that
    // no red lies in that margin, so -1 draws no frame.
    EXPECT_EQ(host.count(0x0000FF, 20, 74, 120, 154), host.count(0x0000FF, 22, 76, 118, 152))
        << "no red outside the squares";
}

TEST_F(ColourPreferencesTest, WithoutAnInstanceTabStaysOnColors) {
    ZMClPreferenceWindow w("Zelmarinth Preferences", 240, 350, -1, nullptr);
    open(w);
    EXPECT_EQ(w.tabs->tabcount, 1);
    EXPECT_EQ(w.tabs->TabName(0), std::string("Colors"));
    w.KeyDown(9, 0, 0, 0);
    EXPECT_EQ(w.CurrentPage(), 0);
    // The box is not even created without an instance, so code must test the pointer before using
    // it.
    EXPECT_FALSE(w.sizebox);
}

TEST_F(ColourPreferencesTest, OthersPageEditsTheDisplayPreferences) {
    chipinstance inst;
    ZMPreferences& p = app.preferences();
    p.cmprshowcmname = 1;
    p.cmprshowcmdesc = 0;
    p.cmprslidename = 90;
    ZMClPreferenceWindow w("Zelmarinth Preferences", 240, 350, -1, &inst);
    open(w);
    EXPECT_EQ(w.tabs->TabName(1), std::string("Others"));
    // Ticked because the hook's flag was set to 1 by the fixture; the value does not come from the
    // preferences.
    EXPECT_TRUE(w.sizebox->checked);
    EXPECT_FLOAT_EQ(w.nameslider->value, 90.0f);
    w.KeyDown(9, 0, 0, 0);
    EXPECT_EQ(w.CurrentPage(), 1);
    ASSERT_TRUE(host.png("colour_preferences_others"));
    EXPECT_FALSE(w.descslider->enabled) << "follows its box";
    w.MouseDown(w.sizebox->x + 8, w.sizebox->y + 7, 1, 0);
    w.MouseDown(w.descbox->x + 8, w.descbox->y + 7, 1, 0);
    EXPECT_TRUE(w.descslider->enabled);

    // The width prompt refuses 10 and takes 300.
    const int32_t bx = w.nameslider->x + w.nameslider->width + 30, by = w.nameslider->y + 8;
    // 10 is below the lower limit of 20, so the slider must keep its 90. The upper limit is
    // inclusive: 300 is accepted further down without a second message.
    host.answers = {"10"};
    w.MouseDown(bx, by, 1, 0);
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0], "Choose a value between 20 and 300 pixels.");
    EXPECT_EQ(host.presets[0], "90");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Value must be between 20 and 300 pixels.");
    EXPECT_FLOAT_EQ(w.nameslider->value, 90.0f);
    host.answers = {"300"};
    w.MouseDown(bx, by, 1, 0);
    EXPECT_FLOAT_EQ(w.nameslider->value, 300.0f);
    EXPECT_EQ(host.messages.size(), 1u);

    press(w, *w.ok);
    // Ok writes the cleared size box to two places, the flag behind the hook and the stored
    // preference.
    EXPECT_EQ(sizeflag, 0);
    EXPECT_EQ(p.prclshow3dclustersize, 0);
    EXPECT_EQ(p.cmprshowcmdesc, 1);
    EXPECT_EQ(p.cmprslidename, 300);
}

}  // namespace
