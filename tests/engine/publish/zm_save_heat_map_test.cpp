// The heat-map image publisher: its controls from the preferences and
// back, the export's size and clipping question, the contrast by prompt
// and wheel, typed slider values, the name and description controls that
// follow the cell height, and the statistics panel.
#include "engine/publish/zm_save_heat_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/colour_preferences_window.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/publish/choose_publish.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/result_dialogs.h"
#include "tests/engine/publish/heat_map_world.h"

namespace {

using zm_heatmap_test::heatmapworld;

// Adds short names for the host's two queues. Answers are pushed before the action that asks for
// them, and prompts are read after it. The publisher reads its preferences when it is built, so a
// test sets those first.
class SaveHeatMap : public heatmapworld {
protected:
    std::unique_ptr<ZMSaveHeatMap> publisher() {
        return std::make_unique<ZMSaveHeatMap>("Save Heat Map As Image", 750, 550, world.master);
    }
    std::vector<std::string>& prompts() { return dialogs.host.prompts; }
    std::deque<std::string>& answers() { return dialogs.host.answers; }
};

TEST_F(SaveHeatMap, ControlsComeFromThePreferencesAndGoBack) {
    // A reference to the live preferences, so the values SavePreferences stores are seen through
    // it below.
    ZMPreferences& p = prefs.prefs();
    p.shmslidex = 7;
    p.shmslidey = 20;
    p.shmslidesep = 0;
    p.shmslidename = 300;
    p.shmslidedescr = 20;
    p.smhslidelegend = 5000;  // out of range in the file: held to the slider's maximum
    p.shmusegrid = 0;
    p.shmusecolscheme = 1;
    auto d = publisher();
    // Five values pass unchanged; the legend width of 5000 stops at 900.
    const int32_t want[] = {7, 20, 0, 300, 20, 900};
    for (int32_t i = 0; i < ZMSaveHeatMap::slidercount; ++i) EXPECT_EQ(d->SliderValue(i), want[i]) << i;
    EXPECT_EQ(d->grid->checked, 0);
    EXPECT_EQ(d->schemes->checked, 1);
    EXPECT_STREQ(d->sliders[ZMSaveHeatMap::sizex]->unit, "pxls");
    // A slider holds a fraction, but the preference is whole: 33.7 is stored as 33, cut and not
    // rounded.
    d->sliders[ZMSaveHeatMap::sizex]->value = 33.7f;
    d->names->checked = 0;
    d->legends->checked = 0;
    d->SavePreferences();
    EXPECT_EQ(p.shmslidex, 33);
    // The value held to its limit is the one stored, so saving replaces the 5000.
    EXPECT_EQ(p.smhslidelegend, 900);
    EXPECT_EQ(p.shmshowname, 0);
    EXPECT_EQ(p.shmshowcolschemelegend, 0);
    EXPECT_EQ(p.shmusegrid, 0);
}

TEST_F(SaveHeatMap, SchemeControlsFollowTheDatasetsSchemes) {
    // The preference asks for schemes while the dataset has none, so the controls are disabled for
    // want of schemes and not by the user's choice.
    prefs.prefs().shmusecolscheme = 1;
    {
        auto d = publisher();
        EXPECT_FALSE(d->schemes->enabled);
        EXPECT_FALSE(d->legends->enabled);
        EXPECT_EQ(d->edit->style, kvbuttondisabled);
        EXPECT_TRUE(d->schemeflags.empty());
        // The outliers box doesn't depend on schemes and stays usable.
        EXPECT_TRUE(d->outliers->enabled);
    }
    addscheme("Alpha", 1);
    addscheme("Beta", 2);
    addscheme("Gamma", 3);
    {
        // The scheme current in the clustering view is the one drawn.
        auto d = publisher();
        EXPECT_TRUE(d->schemes->enabled);
        EXPECT_EQ(d->edit->style, kvbuttonnormal);
        // Gamma, added last, is the current scheme, so only its flag is set.
        EXPECT_EQ(d->schemeflags, (std::vector<uint8_t>{0, 0, 1}));
    }
    // With no current scheme the publisher starts with all of them chosen.
    chipprepared.colorschemes->Select(-1);
    EXPECT_EQ(publisher()->schemeflags, (std::vector<uint8_t>{1, 1, 1}));
    // Schemes exist, yet the edit button is disabled because their use is switched off.
    prefs.prefs().shmusecolscheme = 0;
    EXPECT_EQ(publisher()->edit->style, kvbuttondisabled);
}

TEST_F(SaveHeatMap, ExportSavesTheWholeContent) {
    auto d = publisher();
    ASSERT_EQ(d->preview->contentwidth, 775);
    ASSERT_EQ(d->preview->contentheight, 497);
    EXPECT_TRUE(d->SaveImage());
    ASSERT_EQ(save.requests.size(), 1u);
    // Minimum and maximum are equal on both sides, so the saver is offered one size and no choice.
    EXPECT_EQ(save.requests[0].minw, 775);
    EXPECT_EQ(save.requests[0].maxw, 775);
    EXPECT_EQ(save.requests[0].minh, 497);
    EXPECT_EQ(save.requests[0].maxh, 497);
    EXPECT_TRUE(prompts().empty());  // no clipping question
    ASSERT_EQ(save.offscreen.size(), 1u);
    // The picture is painted off screen in one piece of the full content size, not in the part the
    // dialog shows.
    EXPECT_EQ(save.offscreen[0], std::make_pair(775, 497));
    ASSERT_EQ(save.saved.size(), 1u);
    // Inclusive corners: the picture is exactly 775 x 497.
    EXPECT_EQ(save.saved[0].right, 774);
    EXPECT_EQ(save.saved[0].bottom, 496);
    // The off-screen surface is released exactly once after the save.
    EXPECT_EQ(save.frees, 1);
    EXPECT_EQ(d->changed, 1);
    // The picture: white where nothing is drawn, the first header's colour.
    EXPECT_EQ(pixel(2, 2), 0xFFFFFFu);
    // Row 15 is the middle of the first band's 30-pixel header, which starts at the top as there
    // are no legends.
    EXPECT_EQ(pixel(400, 15), grpalette[d->preview->Bands()[0].id % 15]);
}

// Widths come from 40 cells plus 15 and the text columns. Cell width 50 gives 2000 + 15 + 80 + 200
// = 2295, over the limit of 2000. Cell width 45 without names gives 1800 + 15 + 185 = 2000, which
// just fits and raises no question.
TEST_F(SaveHeatMap, ExportSizeAndTheClippingQuestion) {
    struct {
        const char* what;
        int32_t cw;
        bool names;
        int32_t dw;
        bool accept;
        std::string answer;  // to the clipping question; empty: not asked
        int32_t width;       // the size asked and saved
        bool saved;
    } cases[] = {
        {"2295 wide is clipped to 2000 after the question", 50, true, 200, true, "y", 2000, true},
        {"No to the question saves nothing", 50, true, 200, true, "n", 2000, false},
        {"exactly 2000 wide loses nothing: no question", 45, false, 185, true, "", 2000, true},
        {"cancelled saver", 12, true, 200, false, "", 775, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the recorded requests and pictures, so the counts below belong to this case
        // alone.
        save = {};
        save.accept = c.accept;
        prompts().clear();
        // An answer left unread by an earlier case would be taken as the reply to this one.
        answers().clear();
        if (!c.answer.empty()) answers().push_back(c.answer);
        auto d = publisher();
        d->sliders[ZMSaveHeatMap::sizex]->value = float(c.cw);
        d->sliders[ZMSaveHeatMap::descrwidth]->value = float(c.dw);
        d->names->checked = c.names;
        d->preview->UpdateLayout();
        EXPECT_EQ(d->SaveImage(), c.saved);
        ASSERT_EQ(save.requests.size(), 1u);
        // The size asked for is already cut to the limit, whether or not the user then agrees.
        EXPECT_EQ(save.requests[0].maxw, c.width);
        if (c.answer.empty()) {
            EXPECT_TRUE(prompts().empty());
        } else {
            ASSERT_EQ(prompts().size(), 1u);
            EXPECT_EQ(prompts()[0], "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?");
        }
        EXPECT_EQ(save.saved.size(), c.saved ? 1u : 0u);
        EXPECT_EQ(save.offscreen.size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_EQ(save.saved[0].right, c.width - 1);
        }
        // A refused or cancelled save leaves the mark clear, so the caller isn't told of a change.
        EXPECT_EQ(d->changed, c.saved ? 1 : 0);
    }
}

TEST_F(SaveHeatMap, StatisticsShowTooWideInRed) {
    auto d = publisher();
    // Scans a strip 13 pixels high, one line of the statistics panel, for pure red; text pixels
    // can fall anywhere in it.
    auto redin = [&](int32_t top) {
        for (int32_t y = top; y < top + 13; ++y)
            for (int32_t x = 540; x < 740; ++x)
                if (dialogs.pixel(x, y) == 0x0000FF) return true;
        return false;
    };
    d->FormCreate();
    EXPECT_FALSE(redin(480));
    d->sliders[ZMSaveHeatMap::sizex]->value = 50;
    d->preview->UpdateLayout();
    // Changing the slider and the layout doesn't repaint the panel, so the form is drawn again
    // before its pixels are read.
    d->FormCreate();
    EXPECT_TRUE(redin(480));
    // Only the width, now 2295, is too large. The line below, 14 pixels further down, must not
    // turn red with it.
    EXPECT_FALSE(redin(494));
}

// The publisher as a user first meets it, with the program's own heat-map
// scale, as the picture of its help page.
TEST_F(SaveHeatMap, OpensWithItsPreviewAndControls) {
    // The palette is global and other tests compare pixels with it, so it is put back at the end.
    // The checks between are EXPECTs, which don't leave the function, so the restore is reached.
    uint32_t kept[15];
    std::copy(heatpalette, heatpalette + 15, kept);
    // Fills the 15 steps from green through black to red; the low byte is red.
    interpolatepalette(0x00E000, 0x000000, 0x0000FF, heatpalette);
    auto d = publisher();
    d->FormCreate();
    dialogs.savepng("heat_map_publisher", 750, 550);
    EXPECT_NE(d->preview->showngenes, 0);
    EXPECT_EQ(d->save->style, kvbuttonnormal);
    std::copy(kept, kept + 15, heatpalette);
}

// Positive answers below 0.3 are raised to 0.3, while zero and negative ones are refused with a
// console line. With no answer queued the prompt counts as cancelled, which changes nothing and
// logs nothing.
TEST_F(SaveHeatMap, TypedContrast) {
    struct {
        std::string answer;  // empty: cancelled
        float contrast;
        bool changed, refused;
    } cases[] = {
        {"2", 2.0f, true, false},  {"0.1", 0.3f, true, false}, {"0.3", 0.3f, true, false},
        {"0", 1.0f, false, true},  {"-4", 1.0f, false, true},  {"", 1.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The contrast is global, so each case puts back the starting pair that the expected
        // prompt quotes as 1.00.
        clusterwindow.contrast = 1.0f;
        clusterwindow.contrastfactor = 7.0f;
        prompts().clear();
        dialogs.host.console.clear();
        if (!c.answer.empty()) answers().push_back(c.answer);
        auto d = publisher();
        d->MouseDown(540, 20, 1, 0);
        ASSERT_EQ(prompts().size(), 1u);
        char want[128];
        std::snprintf(want, sizeof want, "Contrast Old value = 1.00  Norm Value = %.2f New value ?",
                      6.5 / double(normprofilescale()));
        EXPECT_EQ(prompts()[0], want);
        EXPECT_FLOAT_EQ(clusterwindow.contrast, c.contrast);
        // The factor always follows as 7 / contrast: 3.5 for 2, and about 23.3 for an answer
        // raised to 0.3.
        EXPECT_FLOAT_EQ(clusterwindow.contrastfactor, 7.0f / c.contrast);
        EXPECT_EQ(d->changed, c.changed ? 1 : 0);
        // Emptiness is tested first, because back() on an empty console is undefined.
        const bool logged = !dialogs.host.console.empty() && dialogs.host.console.back() == "Invalid value for color.\n";
        EXPECT_EQ(logged, c.refused);
    }
}

TEST_F(SaveHeatMap, AnAcceptedEmptyAnswerLeavesTheContrast) {
    // An accepted prompt with empty text, which the answer queue can't express here because an
    // empty answer in the table above means cancelled.
    setgettextfunc([](const char*, char* value) -> int32_t {
        value[0] = 0;
        return 1;
    });
    auto d = publisher();
    d->MouseDown(540, 20, 1, 0);
    EXPECT_FLOAT_EQ(clusterwindow.contrast, 1.0f);
    EXPECT_EQ(d->changed, 0);
}

TEST_F(SaveHeatMap, WheelOverTheColourCellsStepsTheContrastDownToItsFloor) {
    auto d = publisher();
    d->MouseWheel(650, 20, 1);
    // A notch up multiplies by 1.1 and one down by 0.9, so up and then down ends at 0.99, not back
    // at 1.
    EXPECT_FLOAT_EQ(clusterwindow.contrast, 1.1f);
    EXPECT_FLOAT_EQ(clusterwindow.contrastfactor, 7.0f / 1.1f);
    EXPECT_EQ(d->changed, 1);
    d->MouseWheel(650, 20, -1);
    EXPECT_FLOAT_EQ(clusterwindow.contrast, 0.99f);
    // From 0.99 the twelfth notch would give about 0.28, so the floor is reached there and the
    // other notches must leave it alone.
    for (int i = 0; i < 30; ++i) d->MouseWheel(650, 20, -1);
    EXPECT_FLOAT_EQ(clusterwindow.contrast, 0.3f);
    // Beside the cells (the contrast texts) the wheel does nothing to it.
    d->MouseWheel(560, 20, 1);
    EXPECT_FLOAT_EQ(clusterwindow.contrast, 0.3f);
}

TEST_F(SaveHeatMap, WheelOnASliderRelaysTheContent) {
    auto d = publisher();
    const int32_t before = d->preview->contentheight;
    // Turning the wheel down raises the value: two notches of -1 take 12 to 14.
    d->MouseWheel(620, 110, -2);  // Size Y, step 1
    EXPECT_EQ(d->SliderValue(ZMSaveHeatMap::sizey), 14);
    // Two more pixels for each of the 31 gene rows; headers keep their height.
    EXPECT_EQ(d->preview->contentheight, before + 2 * 31);
}

// Below 12 pixels of cell height the gene names and descriptions are not
// drawn: their check boxes and width sliders are disabled, and look so at
// once, whichever way the user moved Size Y (the thumb dragged and still
// held, dropped, two wheel notches, a typed value); moved back, they look
// enabled again.
TEST_F(SaveHeatMap, NameAndDescriptionControlsLookAsTheCellHeightLeavesThem) {
    constexpr uint32_t disabledface = 0xCBBFB7;  // inside a disabled box or slider
    // One way for the user to change Size Y. Each takes the old and new value, though only the
    // wheel needs the old one to count its notches.
    struct road {
        const char* what;
        std::function<void(ZMSaveHeatMap&, int32_t from, int32_t to)> move;
    };
    // The pointer that puts the held thumb on `to` pixels: pressed on the
    // thumb's centre, the value is the minimum + (x + 1 - track start) x
    // range / track length.
    auto pointerfor = [](const KvSlider& s, int32_t to) {
        // Rounded up because the slider's value is cut to a whole number. On a 100-pixel track
        // from 1 to 50, reaching 10 needs 9 x 100 / 49 = 18.4. Pixel 19 reads back as 10.3, so 10,
        // where pixel 18 would give 9.8, so 9.
        return s.trackstart - 1 + int32_t(std::ceil((float(to) - s.minimum) * float(s.tracklength) / (s.maximum - s.minimum)));
    };
    auto drag = [pointerfor](ZMSaveHeatMap& d, int32_t to, bool drop) {
        KvSlider& s = *d.sliders[ZMSaveHeatMap::sizey];
        const int32_t x = s.ThumbCentre(), y = 112;
        // In the case where the thumb is still held, the second move continues the same drag, so
        // the slider is pressed only when no drag is running.
        if (!s.dragging) {
            ASSERT_EQ(d.MouseOk4Drag(x, y, 0), 1);
        }
        d.MouseDrag(x, y, pointerfor(s, to), y);
        if (drop) d.MouseDrop(x, y, pointerfor(s, to), y);
    };
    const road roads[] = {
        {"thumb dragged, still held", [drag](ZMSaveHeatMap& d, int32_t, int32_t to) { drag(d, to, false); }},
        {"thumb dropped", [drag](ZMSaveHeatMap& d, int32_t, int32_t to) { drag(d, to, true); }},
        {"wheel notches",
         [](ZMSaveHeatMap& d, int32_t from, int32_t to) {
             // Moves one pixel a notch, with the sign turned round because a negative notch raises
             // the value.
             for (int32_t v = from; v != to; v += to > from ? 1 : -1) d.MouseWheel(620, 110, to > from ? -1 : 1);
         }},
        {"typed value",
         [this](ZMSaveHeatMap& d, int32_t, int32_t to) {
             // The answer must be waiting before the click, which opens the prompt and reads it at
             // once.
             answers().push_back(std::to_string(to));
             d.MouseDown(700, 110, 1, 0);
         }},
    };
    for (const road& r : roads) {
        SCOPED_TRACE(r.what);
        auto d = publisher();
        // Paints the whole dialog once. No full paint follows a move, so a control that looks
        // right afterwards was redrawn by the move itself.
        d->FormCreate();
        auto looks = [&](bool enabled) {
            for (const KvCheckBox* b : {d->names.get(), d->descriptions.get()}) {
                // State and pixels are checked together, since a control can be disabled and still
                // show its old face.
                EXPECT_EQ(b->enabled != 0, enabled) << b->label;
                // The top of the box's inside, clear of its cross.
                EXPECT_EQ(dialogs.pixel(b->x + 8, b->y + 3) == disabledface, !enabled) << b->label;
            }
            for (int32_t s : {ZMSaveHeatMap::namewidth, ZMSaveHeatMap::descrwidth}) {
                const KvSlider& k = *d->sliders[size_t(s)];
                EXPECT_EQ(k.enabled != 0, enabled) << s;
                // The value box, left of its text.
                EXPECT_EQ(dialogs.pixel(k.x + k.width + 13, k.y + 8) == disabledface, !enabled) << s;
            }
        };
        looks(true);
        r.move(*d, 12, 10);
        // Makes sure the move landed on 10 before the looks are judged, so a wrong pointer
        // position isn't taken for a drawing fault.
        ASSERT_EQ(d->SliderValue(ZMSaveHeatMap::sizey), 10);
        looks(false);
        r.move(*d, 10, 12);
        ASSERT_EQ(d->SliderValue(ZMSaveHeatMap::sizey), 12);
        looks(true);
    }
}

// Both limits, 1 and 50, are accepted. A number outside them and text that is no number get the
// same message, and the slider keeps its 12.
TEST_F(SaveHeatMap, TypedSliderValues) {
    struct {
        std::string answer;
        int32_t value;
        std::string message;
    } cases[] = {
        {"30", 30, ""},
        {"50", 50, ""},
        {"1", 1, ""},
        {"51", 12, "Value must be between 1 and 50 pixels."},
        {"0", 12, "Value must be between 1 and 50 pixels."},
        {"many", 12, "Value must be between 1 and 50 pixels."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        prompts().clear();
        dialogs.host.messages.clear();
        answers().push_back(c.answer);
        auto d = publisher();
        d->MouseDown(700, 110, 1, 0);  // the value box of Size Y
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_EQ(prompts()[0], "Choose a value between 1 and 50 pixels.");
        EXPECT_EQ(d->SliderValue(ZMSaveHeatMap::sizey), c.value);
        // 31 rows at the cell height, plus four headers of 30 and a margin of 5: 30 gives 1055,
        // and a refused value leaves 497. So the view was laid out again after an accepted value.
        EXPECT_EQ(d->preview->contentheight, c.value * 31 + 125);
        if (c.message.empty())
            EXPECT_TRUE(dialogs.host.messages.empty());
        else
            EXPECT_EQ(dialogs.host.messages, std::vector<std::string>{c.message});
    }
}

TEST_F(SaveHeatMap, CheckBoxesRelayTheContent) {
    auto d = publisher();
    const int32_t height = d->preview->contentheight;
    d->outliers->Draw();  // measures the label
    d->MouseDown(d->outliers->x + 5, d->outliers->y + 5, 1, 0);
    EXPECT_EQ(d->outliers->checked, 0);
    // The two unclassified genes take 24 pixels and their header 30, so 497 falls to 443.
    EXPECT_EQ(d->preview->contentheight, height - 2 * 12 - 30);
    d->MouseDown(d->names->x + 5, d->names->y + 5, 1, 0);
    EXPECT_EQ(d->names->checked, 0);
    // The name column's 80 pixels go. The outliers hidden just before changed the height only.
    EXPECT_EQ(d->preview->contentwidth, 775 - 80);
    EXPECT_FALSE(d->sliders[ZMSaveHeatMap::namewidth]->enabled);
}

TEST_F(SaveHeatMap, KeysAndHelp) {
    auto d = publisher();
    d->KeyDown('%', 0, 0, 0);
    EXPECT_EQ(dialogs.titles.back(), "Barycenter graph");
    EXPECT_EQ(dialogs.sizes.back(), std::make_pair(800, 800));
    d->KeyDown('a', 0, 0, 0);
    // A letter key must not start a save; Enter does, as the next test shows.
    EXPECT_TRUE(save.requests.empty());
    d->help->Draw();
    // Places the pointer in the host before the press is sent to the dialog at the same point, 570
    // by 534, on the help button.
    dialogs.click(750 - 200 + 20, 550 - 24 + 8);
    d->MouseDown(750 - 200 + 20, 550 - 24 + 8, 1, 0);
    EXPECT_EQ(dialogs.helps, std::vector<std::string>{"Dialogs/HeatMapPublisher.htm"});
    // Hints go by position: the first point lies over the colour cells, the second on the cell
    // width slider.
    EXPECT_STREQ(d->MouseHint(660, 20), "Heat Map Contrast\nUse mouse wheel or click to change");
    EXPECT_STREQ(d->MouseHint(620, 88), "Define heat map cell width in pixels");
}

TEST_F(SaveHeatMap, PopupRoadStoresTheSettingsWhateverTheCloseCode) {
    // Puts the publisher behind the result dialogs' hook, so the test goes the way a menu command
    // would and not through the class.
    installheatmappublishing();
    dialogs.onshow = [](GADialogWindow* w) {
        auto* d = dynamic_cast<ZMSaveHeatMap*>(w);
        ASSERT_NE(d, nullptr);
        // Changes a slider and presses nothing, so the dialog ends without a saved picture; the
        // new value has to be stored all the same.
        d->sliders[ZMSaveHeatMap::sizey]->value = 17;
    };
    EXPECT_FALSE(resultdialoghooks.saveheatmap(world.master));
    EXPECT_EQ(prefs.prefs().shmslidey, 17);
    ASSERT_FALSE(dialogs.titles.empty());
    EXPECT_EQ(dialogs.titles.back(), "Save Heat Map As Image");
    EXPECT_EQ(dialogs.sizes.back(), std::make_pair(750, 550));
    // A saved picture asks for the redraw.
    dialogs.onshow = [](GADialogWindow* w) { static_cast<ZMSaveHeatMap*>(w)->KeyDown(13, 0, 0, 0); };
    EXPECT_TRUE(resultdialoghooks.saveheatmap(world.master));
    EXPECT_EQ(dialogs.closes.back(), 1);
    // The hooks are global, so the installed one is taken out before other tests run.
    resetresultdialoghooks();
}

}  // namespace
