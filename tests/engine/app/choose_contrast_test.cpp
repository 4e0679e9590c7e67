/*
 * Checks the heat map contrast dialog: the range of its slider, the typed value, applying, and the
 * drawn palette. The dialog works on a display state owned by the test, which holds a scale and
 * the current contrast. Moving the slider or typing a number changes only the slider; Enter or the
 * Apply button then writes the state, calls the contrast service and asks for a redraw. The
 * fixture replaces that service with a recorder and puts the services back afterwards.
 */
#include "engine/app/choose_contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/chipinstance.h"
#include "tests/engine/app/engine_dialog_host.h"

namespace {

using zm_dialog_test::dialoghost;

// Lives at namespace scope because the recording lambda captures nothing; the fixture empties it
// before each test.
std::vector<std::pair<float, float>> applied;  // contrast, factor

struct ContrastDialog : ::testing::Test {
    dialoghost ui;
    ContrastDialog() {
        applied.clear();
        contrastservices.setheatcontrast = [](float c, float k7) { applied.push_back({c, k7}); };
    }
    ~ContrastDialog() override { resetcontrastservices(); }
    // The slider's value box lies right of its 210-pixel track.
    void clickvaluebox(ChooseContrast& d) { d.MouseDown(250, 88, 1, 0); }
};

TEST_F(ContrastDialog, TheSliderRunsToTwiceTheStandardValue) {
    contrastdisplaystate s{1.0f, 20.0f};
    ChooseContrast d("Change contrast value", 300, 150, nullptr, &s);
    // The standard value is 6.5 divided by the scale, so scale 1 gives 6.5 and a maximum of 13,
    // and scale 2 gives 3.25.
    EXPECT_FLOAT_EQ(d.Standard(), 6.5f);
    EXPECT_FLOAT_EQ(d.slider->maximum, 13.0f);
    EXPECT_FLOAT_EQ(d.slider->value, 13.0f) << "a contrast above 2k opens at the maximum";
    EXPECT_FLOAT_EQ(d.slider->minimum, 0.1f);

    contrastdisplaystate half{2.0f, 1.0f};
    EXPECT_FLOAT_EQ(ChooseContrast("c", 300, 150, nullptr, &half).Standard(), 3.25f);
    // Data that are all 0 give no scale: the standard value stays 6.5.
    for (float scale : {0.0f, -1.0f, INFINITY, NAN}) {
        contrastdisplaystate flat{scale, 1.0f};
        EXPECT_FLOAT_EQ(ChooseContrast("c", 300, 150, nullptr, &flat).Standard(), 6.5f) << scale;
    }
}

TEST_F(ContrastDialog, ATypedValueOutsideTheRangeIsRefused) {
    contrastdisplaystate s{1.0f, 2.0f};
    ChooseContrast d("Change contrast value", 300, 150, nullptr, &s);
    d.FormCreate();
    // The first two lie just outside 0.10 to 13.00. A nan compares false with both limits, so a
    // test for "too small or too large" alone would let it through.
    for (const char* answer : {"0.05", "13.5", "nan", "inf", "abc"}) {
        ui.host.answers = {answer};
        clickvaluebox(d);
        EXPECT_FLOAT_EQ(d.slider->value, 2.0f) << answer;
    }
    EXPECT_EQ(ui.host.prompts.front(), "Choose a contrast value between 0.10 and 13.00.");
    // One message for each refused answer, the unreadable one included.
    EXPECT_EQ(ui.host.messages.size(), 5u);
    EXPECT_EQ(ui.host.messages.front(), "Contrast value must be between 0.10 and 13.00.");
    ui.host.answers = {"4.5"};
    clickvaluebox(d);
    EXPECT_FLOAT_EQ(d.slider->value, 4.5f);
    EXPECT_FLOAT_EQ(s.contrast, 2.0f) << "typing does not apply";
}

TEST_F(ContrastDialog, EnterAppliesAndStaysOpenCancelThenStillAnswersZero) {
    contrastdisplaystate s{1.0f, 2.0f};
    chipindi* indi = reinterpret_cast<chipindi*>(0x1234);  // only handed to the graph request
    ChooseContrast d("Change contrast value", 300, 150, indi, &s);
    d.FormCreate();
    d.slider->value = 3.0f;
    d.KeyDown(13, 0, 0, 0);
    EXPECT_FLOAT_EQ(s.contrast, 3.0f);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_FLOAT_EQ(applied[0].first, 3.0f);
    // The second argument is 7 divided by the contrast, here 7 / 3.
    EXPECT_FLOAT_EQ(applied[0].second, 7.0f / 3.0f);
    EXPECT_EQ(ui.graphrequests, std::vector<intptr_t>{0x1234});
    EXPECT_TRUE(ui.closes.empty());
    ui.click(205, 133);  // Cancel (w - 120, h - 24)
    d.MouseDown(205, 133, 1, 0);
    EXPECT_EQ(ui.closes, std::vector<int32_t>{0});
    // Cancel does not take back what Enter has already applied.
    EXPECT_FLOAT_EQ(s.contrast, 3.0f);

    d.slider->value = 5.0f;
    ui.click(265, 133);  // Apply (w - 60, h - 24)
    d.MouseDown(265, 133, 1, 0);
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{0, 1}));
    EXPECT_FLOAT_EQ(s.contrast, 5.0f);
}

TEST_F(ContrastDialog, RendersTheHeatPalette) {
    uint32_t saved[15];
    // The palette is global, so it is copied here and restored at the end; the checks between are
    // EXPECTs, which do not leave the test early.
    std::copy(heatpalette, heatpalette + 15, saved);
    for (uint32_t i = 0; i < 15; ++i) heatpalette[i] = (i * 17) << 8 | (255 - i * 17);  // red to green
    contrastdisplaystate s{1.0f, 2.0f};
    ChooseContrast d("Change contrast value", 300, 150, nullptr, &s);
    d.FormCreate();
    ui.savepng("choose_contrast", 300, 150);
    // Fifteen swatches share 280 pixels from x 10, each 18.67 wide, and the added 9 reaches about
    // the middle: swatch 1 is read at x 37 and must be 0x0011EE.
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ(ui.pixel(static_cast<int32_t>(10 + i * 18.666666 + 9), 20), heatpalette[i]) << i;
    EXPECT_EQ(ui.pixel(9, 18), 0x000000u) << "the frame";
    EXPECT_STREQ(d.MouseHint(100, 88), "Drag to change value");
    std::copy(saved, saved + 15, heatpalette);
}

}  // namespace
