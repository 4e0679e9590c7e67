/*
 * Runs the principal-axis window without a screen and checks what it draws, says and asks for. A
 * fake host gives each window a bitmap in memory and records the services called; the fixture
 * fills the global matrix and axis table with known values and puts the old matrix data back at
 * the end. Tests then click, turn the wheel or drag, and read pixels, captions, the clipboard or
 * the list of calls. Data and preferences must be set before open(), which builds and draws the
 * window. A test that changes the selected axis or threshold directly must call FormCreate()
 * before it looks at pixels.
 */
#include "engine/clusterview/pca_axis_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/korvexa.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/pca.h"
#include "engine/clusterview/view_parts.h"
#include "platform/gdi/device_context.h"
#include "tests/support/picture_save_answers.h"
#include "tests/support/pinned_palette.h"

namespace gdi = plat::gdi;

namespace {

constexpr float M = kv_missing;
constexpr int32_t dialogwindow = 3;

// A headless host: one white device context per window, an off-screen area
// that replaces a window's context between alloc and free, and recordings of
// the services the window calls.  The left button stays up, so a press on a
// button is a click released over it.
struct pcahost {
    // Indices 0 to 24 are the window numbers that selectgrdevice accepts below, so the size and
    // that range check must change together.
    std::array<std::unique_ptr<gdi::device_context>, 25> dcs;
    std::unique_ptr<gdi::device_context> offscreen;  // kept after its release for inspection
    int32_t offscreenwindow = -1;                    // the window drawing off screen, or -1
    int32_t current = 0;

    std::vector<std::string> calls;  // host services in call order (image save, close, help)
    std::vector<std::string> messages, prompts, presets;
    std::deque<std::string> answers;  // text prompt answers; empty queue: cancelled
    std::string clipboard;
    int32_t dialogrepaints = 0;
    // These two are the scripted reply to the image size question, answered by the shared
    // picture-save helper installed in the constructor.
    bool confirmsize = true;
    int32_t sizeanswer[2] = {299, 199};

    // The host services are plain function pointers, so the lambdas cannot capture this and find
    // the host through one static pointer. Hence only one host may exist at a time.
    static pcahost*& me() {
        static pcahost* h = nullptr;
        return h;
    }

    // While an off-screen area is active, its window resolves to that area and not to its own
    // bitmap. The other windows are unaffected.
    gdi::device_context& dc(int32_t w) {
        if (w == offscreenwindow && offscreen) return *offscreen;
        return *dcs[static_cast<size_t>(w)];
    }

    pcahost() {
        me() = this;
        for (auto& d : dcs) {
            d = std::make_unique<gdi::device_context>(600, 400);
            d->clear(0xFFFFFF);
        }
        // The reset has to come before the setters below, or it would wipe them; it also clears
        // what an earlier test may have left behind.
        kv::resethostcallbacks();
        grfreepixbuf();
        grenv = grenvtype{};
        setinputstate(0, 0);
        // The sleep between input polls does nothing, so waiting for a button release costs no
        // time in the tests.
        setgrpollsleep([](int32_t) {});
        setCreateDialogWindowfunc(
            [](intptr_t, const char*, int32_t, int32_t, intptr_t*, const char*) -> int32_t { return dialogwindow; });
        setCloseDialogWindowfunc([](int32_t w, int32_t code) {
            me()->calls.push_back("close " + std::to_string(w) + " " + std::to_string(code));
        });
        setRepaintDialogWindowfunc([](int32_t) { ++me()->dialogrepaints; });
        // The address of the bitmap serves as the device handle. Selecting is the moment at which
        // dc() is consulted, so drawing moves on or off screen only at the first select after an
        // alloc or free, not at the alloc or free itself.
        setselectgrdevice([](int32_t w) {
            if (w < 0 || w > 24) return;
            me()->current = w;
            pushgrenv(reinterpret_cast<intptr_t>(&me()->dc(w)));
        });
        setgetgrdevicefunc([]() -> uint8_t { return static_cast<uint8_t>(me()->current); });
        setsetgrclippingfunc([](int32_t l, int32_t t, int32_t r, int32_t b) {
            gdi::device_context& d = me()->dc(me()->current);
            // Four zeros mean no clipping, both when setting and when reading back below.
            if (l == 0 && t == 0 && r == 0 && b == 0) {
                d.clear_clip();
            } else {
                d.set_clip(gdi::rect{l, t, r, b});
            }
        });
        setgetgrclippingfunc([](int32_t* l, int32_t* t, int32_t* r, int32_t* b) -> int32_t {
            gdi::rect c{};
            const bool set = me()->dc(me()->current).get_clip(&c);
            *l = set ? c.left : 0;
            *t = set ? c.top : 0;
            *r = set ? c.right : 0;
            *b = set ? c.bottom : 0;
            return set ? 1 : 0;
        });
        settxt2clipboardfunc([](const char* t) { me()->clipboard = t ? t : ""; });
        setmsgfunc([](const char* t, const char*) { me()->messages.emplace_back(t ? t : ""); });
        setshowhelpfunc([](const char* page) { me()->calls.push_back(std::string("help ") + page); });
        // The buffer is used both ways: it arrives with the preset, which must be recorded before
        // the answer overwrites it. An empty queue returns 0 and leaves the buffer alone, like a
        // cancelled prompt.
        setgettextfunc([](const char* prompt, char* value) -> int32_t {
            pcahost* h = me();
            h->prompts.emplace_back(prompt);
            h->presets.emplace_back(value);
            if (h->answers.empty()) return 0;
            std::snprintf(value, 256, "%s", h->answers.front().c_str());
            h->answers.pop_front();
            return 1;
        });
        setGrOffScreenAllocfunc([](int32_t w, int32_t width, int32_t height) {
            pcahost* h = me();
            h->calls.push_back("alloc " + std::to_string(w) + " " + std::to_string(width) + " " +
                               std::to_string(height));
            h->offscreen = std::make_unique<gdi::device_context>(width, height);
            h->offscreen->clear(0xFFFFFF);
            h->offscreenwindow = w;
        });
        // Only the redirection ends here. The bitmap itself stays, so a test can still examine the
        // saved picture through offat().
        setGrOffScreenFreefunc([](int32_t w) {
            me()->calls.push_back("free " + std::to_string(w));
            me()->offscreenwindow = -1;
        });
        zm_test::answerpicturesaves<pcahost>();
        // Window 0 is current at the start, as in the program.
        hostcb.selectgrdevice(0);
    }

    // The callbacks go first because they use the static pointer that is cleared last. The drawing
    // environment is emptied too, since the handle it holds is the address of a bitmap that dies
    // with this object.
    ~pcahost() {
        kv::resethostcallbacks();
        setgrpollsleep(nullptr);
        grfreepixbuf();
        grenv = grenvtype{};
        pushgrenv(0);
        me() = nullptr;
    }
};

// Four experiments e1..e4 and four axes with weights 60, 25, 10 and 5 %:
//   axis 0 (black)    0.25  0.25  0.25  0.25
//   axis 1 (0x7F0000) 0.5   0.5  -0.5  -0.5
//   axis 2 (0x007F00) -0.25 0.25  0     0.25
//   axis 3 (0x7F7F00) M     0.5   M     M
// The 600 x 400 window draws the graph in (10, 10, 580, 340): plot rows
// 15..325 (F = 310), middle line 170; experiments at x 20, 206, 393, 580.
// With the profile scale 1 a value v lies at row trunc(170 - 155 v):
// 0.5 -> 92, 0.25 -> 131, -0.5 -> 247.
struct PcaWindow : ::testing::Test {
    zm_test::pinned_palette palette;  // the axis colours are checked as the engine starts
    pcahost host;
    chipinstance inst;
    // These member initialisers run before the constructor body overwrites the matrix, so they
    // capture the state the destructor puts back.
    uint32_t savedmeasures = curmatrix.nbrmeasures;
    std::vector<std::string> savedexpnames = curmatrix.expnames;
    std::vector<std::vector<std::string>> savedattrvalues = curmatrix.attrvalues;

    PcaWindow() {
        pcawindowprefs = pcawindowprefstype{};
        resultparts.rawwindow.reset();  // no attribute groups unless a test makes them
        freepcatable();
        curmatrix.nbrmeasures = 4;
        curmatrix.expnames = {"e1", "e2", "e3", "e4"};
        curmatrix.attrvalues = {{"A", "A", "B", "B"}};
        // The table starts zeroed, so whatever is not filled in below stays 0, and freepcatable()
        // releases it. The weights are fractions here; the window shows them as percentages.
        pcatable = static_cast<pcarecord*>(std::calloc(4, sizeof(pcarecord)));
        const float axes[4][4] = {
            {0.25f, 0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, -0.5f, -0.5f}, {-0.25f, 0.25f, 0.0f, 0.25f}, {M, 0.5f, M, M}};
        const double weights[4] = {0.6, 0.25, 0.1, 0.05};
        for (int k = 0; k < 4; ++k) {
            std::memcpy(pcatable[k].axis, axes[k], sizeof axes[k]);
            pcatable[k].weight = weights[k];
        }
        for (float& s : inst.profilescale) s = 1.0f;
    }
    ~PcaWindow() override {
        freepcatable();
        resultparts.rawwindow.reset();
        curmatrix.nbrmeasures = savedmeasures;
        curmatrix.expnames = savedexpnames;
        curmatrix.attrvalues = savedattrvalues;
        pcawindowprefs = pcawindowprefstype{};
    }

    // The constructor sets up the controls from the table and the preferences, and FormCreate()
    // draws. Tests that look only at the starting state of controls construct the window directly
    // and skip the drawing.
    std::unique_ptr<ShowPCAWindow> open() {
        auto w = std::make_unique<ShowPCAWindow>("PCA Axis", 600, 400, &inst, nullptr);
        w->FormCreate();
        return w;
    }
    // Raw-data pane whose columns start attribute groups at the marked positions.
    void groups(std::vector<uint8_t> starts) {
        resultparts.rawwindow = std::make_unique<RawWindow>(1);
        resultparts.rawwindow->table.groupstart = std::move(starts);
        resultparts.rawwindow->table.experimentat = {0, 1, 2, 3};
        resultparts.rawwindow->table.groupattribute = 0;
    }

    // The pixel is converted to the colour order used by the engine, with red in the lowest byte.
    // That is why 0x7F0000 is a blue and 0x7F7F00 a teal in the tests below.
    uint32_t at(int32_t x, int32_t y) { return gdi::colorref_from_rgb(host.dc(dialogwindow).pixel(x, y)); }
    uint32_t offat(int32_t x, int32_t y) { return gdi::colorref_from_rgb(host.offscreen->pixel(x, y)); }
    // Pixels of exactly `colour` in columns l..r-1, rows t..b-1 of the window.
    int32_t count(uint32_t colour, int32_t l, int32_t t, int32_t r, int32_t b) {
        int32_t n = 0;
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) n += at(x, y) == colour;
        return n;
    }
};

// Click points of the controls (their rectangles are open on every side).
constexpr int32_t previousxy[2] = {40, 342}, nextxy[2] = {100, 342}, closexy[2] = {560, 386},
                  copyxy[2] = {120, 386}, helpxy[2] = {30, 386}, savexy[2] = {240, 386},
                  inversexy[2] = {23, 363}, showallxy[2] = {128, 363}, valueboxxy[2] = {560, 363};

// Since the host reports the button as up, a single MouseDown acts as a complete click and no
// release has to be sent.
void click(ShowPCAWindow& w, const int32_t* p) { w.MouseDown(p[0], p[1], 1, 0); }

// ---- construction --------------------------------------------------------------

TEST_F(PcaWindow, SliderAndControlsStartFromTheFirstWeightAndThePreferences) {
    auto w = open();
    EXPECT_EQ(w->AxisCount(), 4u);
    EXPECT_EQ(w->selectedaxis, 0);
    EXPECT_FLOAT_EQ(w->threshold->minimum, 0.0f);
    EXPECT_FLOAT_EQ(w->threshold->maximum, 61.0f);  // (0.6 + 0.01) x 100
    EXPECT_FLOAT_EQ(w->threshold->value, 30.0f);    // half of 60
    EXPECT_FLOAT_EQ(w->threshold->step, 0.25f);
    EXPECT_STREQ(w->threshold->unit, "%");
    // The threshold matters only while all axes are shown, so it starts disabled with Show All
    // off. With the preference on, the states are reversed: the slider works and the Previous and
    // Next buttons are disabled.
    EXPECT_FALSE(w->threshold->enabled);
    EXPECT_EQ(w->previous->style, kvbuttonnormal);
    EXPECT_EQ(w->next->style, kvbuttonnormal);
    EXPECT_STREQ(w->next->label, "Next");  // leading blanks dropped
    EXPECT_STREQ(w->save->label, "Save Image");
    EXPECT_STREQ(w->showall->label, "Show All PCA with weight > to ");
    EXPECT_STREQ(w->helppage, "Dialogs/PCAWindow.htm");

    pcawindowprefs = {1, 1};
    ShowPCAWindow checked("PCA Axis", 600, 400, &inst, nullptr);
    EXPECT_TRUE(checked.drawinverse->checked);
    EXPECT_TRUE(checked.showall->checked);
    EXPECT_TRUE(checked.threshold->enabled);
    EXPECT_EQ(checked.previous->style, kvbuttondisabled);
    EXPECT_EQ(checked.next->style, kvbuttondisabled);
}

TEST_F(PcaWindow, SmallFirstWeightKeepsTheSliderRangeAtTen) {
    // (0.04 + 0.01) x 100 would give a range of 5, which is raised to 10. The start value still
    // follows the weight: half of 4 is 2.
    pcatable[0].weight = 0.04;
    ShowPCAWindow w("PCA Axis", 600, 400, &inst, nullptr);
    EXPECT_FLOAT_EQ(w.threshold->maximum, 10.0f);
    EXPECT_FLOAT_EQ(w.threshold->value, 2.0f);
}

// ---- the graph ---------------------------------------------------------------------

TEST_F(PcaWindow, FrameAxesAndCaptionBar) {
    auto w = open();
    EXPECT_EQ(host.dialogrepaints, 1);
    EXPECT_EQ(at(10, 200), 0xA0A0A0u) << "outer frame";
    EXPECT_EQ(at(15, 200), 0xF0F0F0u) << "background";
    EXPECT_EQ(at(300, 15), 0xB0B0B0u) << "plot frame top";
    EXPECT_EQ(at(20, 250), 0x007F00u) << "vertical axis";
    EXPECT_EQ(at(450, 170), 0x007F00u) << "zero line";
    EXPECT_EQ(at(20, 16), 0x007F00u) << "arrow head at the top";
    EXPECT_GE(count(0x007F00u, 14, 23, 27, 24), 9) << "arrow head 11 wide at its base";
    // The grid divides the plot height F = 310 into eighths from row 15: F/8 = 38.75 leads to row
    // 53 and 7F/8 = 271.25 to row 286.
    EXPECT_EQ(at(450, 53), 0xB0B0B0u) << "grid row at F/8";
    EXPECT_EQ(at(450, 286), 0xB0B0B0u) << "grid row at 7F/8";
    EXPECT_EQ(at(393, 300), 0xB0B0B0u) << "grid column at the third experiment";
    EXPECT_EQ(at(585, 340), 0x804000u) << "caption bar";
    EXPECT_EQ(w->CaptionText(), "PCA 0 Value 60.00 %");
    // The window as its help page shows it.
    EXPECT_TRUE(host.dc(dialogwindow).write_png((std::string(ZM_TEST_OUTPUT) + "/pca_axis_window.png").c_str()));
}

TEST_F(PcaWindow, SelectedAxisIsABoldCurveOnTheProfileScale) {
    auto w = open();
    // Setting the field alone leaves the old picture in place, so the window is drawn again before
    // pixels are read.
    w->selectedaxis = 1;
    w->FormCreate();
    const uint32_t blue = 0x7F0000;
    // The value 0.5 gives 170 - 77.5 = 92.5, cut to row 92, and the bold line covers one row on
    // either side. The neighbours 90 and 94 must be free, which fixes the width at three rows.
    for (int32_t y : {91, 92, 93}) EXPECT_EQ(at(100, y), blue) << y;
    EXPECT_NE(at(100, 90), blue);
    EXPECT_NE(at(100, 94), blue);
    for (int32_t y : {246, 247, 248}) EXPECT_EQ(at(480, y), blue) << y;
    EXPECT_NE(at(100, 247), blue) << "no inverse curve";
    EXPECT_EQ(count(0x000000, 30, 125, 190, 138), 0) << "axis 0 is not drawn";
    EXPECT_EQ(w->CaptionText(), "PCA 1 Value 25.00 %");
}

TEST_F(PcaWindow, ProfileScaleSetsTheHeightOfTheCurves) {
    for (float& s : inst.profilescale) s = 0.5f;  // 0.25 -> 170 - 77.5 x 0.25
    auto w = open();
    EXPECT_EQ(at(300, 150), 0x000000u);
    // 3F/8 = 116.25 puts a grid row at 15 + 116 = 131, exactly where 0.25 would lie at scale 1.
    // The check therefore expects the grid colour and not the background.
    EXPECT_EQ(at(300, 131), 0xB0B0B0u) << "only the grid where scale 1 would put the curve";
}

TEST_F(PcaWindow, DrawInverseAddsTheNegatedAxisThin) {
    auto w = open();
    w->selectedaxis = 1;
    // The click toggles the box and redraws in one step, so no FormCreate() is needed although the
    // axis was changed just before.
    click(*w, inversexy);
    EXPECT_TRUE(w->drawinverse->checked);
    EXPECT_EQ(pcawindowprefs.drawinverse, 1) << "stored at the drawing";
    const uint32_t blue = 0x7F0000;
    // The negated 0.5 falls on row 247. The rows above and below it must not be blue, which tells
    // the thin inverse line from the three-row line of the axis itself.
    EXPECT_EQ(at(100, 247), blue) << "-0.5 at the first two experiments";
    EXPECT_NE(at(100, 246), blue);
    EXPECT_NE(at(100, 248), blue);
    EXPECT_EQ(at(100, 92), blue) << "the axis itself stays bold";
    EXPECT_EQ(at(100, 93), blue);
}

TEST_F(PcaWindow, LoneValueIsATickAndMissingComponentsStayMissingWhenInverted) {
    // The preference is read when the window is built, so it is set before open().
    pcawindowprefs.drawinverse = 1;
    auto w = open();
    w->selectedaxis = 3;
    w->FormCreate();
    const uint32_t teal = 0x7F7F00;
    // Only the second experiment, at x 206, has a value, so there is no neighbour to join it to.
    // It is drawn as a tick reaching 2 pixels to either side, three rows high for the axis and one
    // row for its inverse.
    for (int32_t x = 204; x <= 208; ++x)
        for (int32_t y : {91, 92, 93}) EXPECT_EQ(at(x, y), teal) << x << "," << y;
    EXPECT_NE(at(203, 92), teal);
    EXPECT_NE(at(209, 92), teal);
    for (int32_t x = 204; x <= 208; ++x) EXPECT_EQ(at(x, 247), teal) << "thin inverse tick";
    EXPECT_NE(at(206, 246), teal);
    // These three areas surround the ticks above, between and below. A missing component that was
    // negated and plotted like a number would leave teal pixels in one of them.
    EXPECT_EQ(count(teal, 20, 15, 590, 91), 0) << "nothing else of the axis";
    EXPECT_EQ(count(teal, 20, 94, 590, 246), 0);
    EXPECT_EQ(count(teal, 20, 248, 590, 330), 0);
}

TEST_F(PcaWindow, AttributeGroupsGiveBandsAndLabels) {
    groups({1, 0, 1, 0});
    auto w = open();
    EXPECT_EQ(at(100, 300), 0xF0F0F0u) << "first band";
    EXPECT_EQ(at(450, 300), 0xFFE0E0u) << "second band";
    // The second group starts at the third experiment, so the boundary lies halfway between the
    // second and third: (206.7 + 393.3) / 2 = 300. The separator takes column 299 and the new band
    // begins at 300.
    EXPECT_EQ(at(299, 300), 0x808080u) << "separator one pixel left of the boundary";
    EXPECT_EQ(at(300, 300), 0xFFE0E0u);
    // The text itself is not read. Fewer band-coloured pixels than the 28 x 25 area holds means
    // that something was written there.
    EXPECT_LT(count(0xFFE0E0u, 302, 20, 330, 45), 28 * 25) << "label B written in the second band";
    EXPECT_LT(count(0xF0F0F0u, 28, 20, 60, 45), 32 * 25) << "label A, 6 pixels further in";
    EXPECT_EQ(count(0xF0F0F0u, 21, 26, 27, 45), 6 * 19) << "nothing left of label A";
}

TEST_F(PcaWindow, NoBandsWhenNoLaterPositionStartsAGroup) {
    // Position 0 starts a group in both tests. It takes a start at a later position to make a
    // second group, and with one group there is nothing to separate or label.
    groups({1, 0, 0, 0});
    auto w = open();
    EXPECT_EQ(count(0xF0F0F0u, 300, 20, 340, 45), 40 * 25) << "no label";
    EXPECT_EQ(at(450, 300), 0xF0F0F0u);
    EXPECT_EQ(at(299, 300), 0xF0F0F0u) << "no separator";
}

TEST_F(PcaWindow, ShowAllDrawsEveryAxisAtOrAboveTheThreshold) {
    auto w = open();
    click(*w, showallxy);
    EXPECT_TRUE(w->showall->checked);
    EXPECT_TRUE(w->threshold->enabled);
    EXPECT_EQ(w->previous->style, kvbuttondisabled);
    EXPECT_EQ(w->next->style, kvbuttondisabled);
    EXPECT_EQ(pcawindowprefs.showall, 1);

    struct thresholdcase {
        float value;
        std::vector<uint32_t> axes;
        const char* caption;
    };
    // A weight equal to the threshold counts as shown: at 25 the axis of 25.00 % is included. At
    // 61, the top of the slider, even the largest weight of 60 falls out, so the list can become
    // empty.
    const thresholdcase cases[] = {
        {30.0f, {0}, "All PCAs with weigth > 30.00 %"},
        {25.0f, {0, 1}, "All PCAs with weigth > 25.00 %"},
        {0.0f, {0, 1, 2, 3}, "All PCAs with weigth > 0.00 %"},
        {61.0f, {}, "All PCAs with weigth > 61.00 %"},
    };
    for (const auto& c : cases) {
        // ShownAxes() and CaptionText() work from the slider value at the moment of the call, so
        // no redraw is needed in this loop, unlike the pixel checks after it.
        w->threshold->value = c.value;
        EXPECT_EQ(w->ShownAxes(), c.axes) << c.value;
        EXPECT_EQ(w->CaptionText(), c.caption);
    }

    w->threshold->value = 20.0f;
    w->FormCreate();
    EXPECT_EQ(at(300, 131), 0x000000u) << "axis 0";
    EXPECT_EQ(at(100, 92), 0x7F0000u) << "axis 1";
    EXPECT_EQ(count(0x7F7F00u, 20, 15, 590, 330), 0) << "axis 3 is below the threshold";

    w->threshold->value = 61.0f;
    w->FormCreate();
    EXPECT_NE(at(300, 131), 0x000000u);
    EXPECT_NE(at(100, 92), 0x7F0000u);
}

// ---- buttons ------------------------------------------------------------------------

TEST_F(PcaWindow, PreviousAndNextWrapAround) {
    auto w = open();
    struct step {
        const int32_t* button;
        int32_t from, to;
    };
    // The starting axis is set afresh for each step, so the steps do not depend on one another.
    // Axes 0 and 3 are the ends: going back from 0 leads to 3, and going on from 3 leads to 0.
    const step steps[] = {{previousxy, 0, 3}, {previousxy, 3, 2}, {nextxy, 2, 3}, {nextxy, 3, 0}, {nextxy, 0, 1}};
    for (const auto& s : steps) {
        w->selectedaxis = s.from;
        const int32_t repaints = host.dialogrepaints;
        click(*w, s.button);
        EXPECT_EQ(w->selectedaxis, s.to) << s.from;
        EXPECT_EQ(host.dialogrepaints, repaints + 1);
    }
    w->selectedaxis = 2;
    click(*w, showallxy);
    click(*w, nextxy);
    click(*w, previousxy);
    EXPECT_EQ(w->selectedaxis, 2) << "disabled while Show All is checked";
}

TEST_F(PcaWindow, CopyPutsTheValuesTableOnTheClipboard) {
    auto w = open();
    click(*w, copyxy);
    // Columns are split by tabs and rows by line feeds so that the text pastes into a spreadsheet.
    // Weights are percentages with two decimals, components have six, and missing components
    // become NA, not the number that marks them internally.
    EXPECT_EQ(host.clipboard,
              "PCA\tValue\te1\te2\te3\te4\n"
              "PCA 0\t60.00\t0.250000\t0.250000\t0.250000\t0.250000\n"
              "PCA 1\t25.00\t0.500000\t0.500000\t-0.500000\t-0.500000\n"
              "PCA 2\t10.00\t-0.250000\t0.250000\t0.000000\t0.250000\n"
              "PCA 3\t5.00\tNA\t0.500000\tNA\tNA\n");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Clipboard filled."});
}

TEST_F(PcaWindow, ExperimentNamesInTheCopyAreFlattened) {
    // A tab or line feed inside a name would open an extra column or row in the pasted table, so
    // each is replaced by a blank.
    curmatrix.expnames = {"e\t1", "e2", "e\n3", "e4"};
    auto w = open();
    click(*w, copyxy);
    EXPECT_EQ(host.clipboard.substr(0, host.clipboard.find('\n')), "PCA\tValue\te 1\te2\te 3\te4");
}

TEST_F(PcaWindow, HelpAndClose) {
    auto w = open();
    click(*w, helpxy);
    click(*w, closexy);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"help Dialogs/PCAWindow.htm", "close 3 1"}));
}

TEST_F(PcaWindow, ValueBoxAsksForAWholeNumberInRange) {
    auto w = open();
    click(*w, valueboxxy);
    EXPECT_TRUE(host.prompts.empty()) << "the value box is off while Show All is unchecked";

    click(*w, showallxy);
    // The entry is cut to a whole number, 12.7 becoming 12 and not 13. The prompt offers the
    // current value, 30.00, as its preset.
    host.answers = {"12.7"};
    click(*w, valueboxxy);
    EXPECT_EQ(host.prompts, std::vector<std::string>{"Choose a value between 0 and 61 %."});
    EXPECT_EQ(host.presets, std::vector<std::string>{"30.00"});
    EXPECT_FLOAT_EQ(w->threshold->value, 12.0f);
    EXPECT_EQ(w->CaptionText(), "All PCAs with weigth > 12.00 %");

    // 80 lies above the slider maximum of 61, so it is refused with a message and the threshold
    // stays at 12. The empty answer queue in the next step then acts as a cancel, which changes
    // nothing and adds no message.
    host.answers = {"80"};
    click(*w, valueboxxy);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Value must be between 0 and 61 %."});
    EXPECT_FLOAT_EQ(w->threshold->value, 12.0f);

    click(*w, valueboxxy);  // cancelled
    EXPECT_FLOAT_EQ(w->threshold->value, 12.0f);
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(PcaWindow, SaveImageDrawsTheGraphOffScreenAtTheChosenSize) {
    auto w = open();
    click(*w, savexy);
    // The area is allocated before the size is asked, large enough for the maximum of 2000 each
    // way. Only the chosen 299 x 199 corner is saved, and the area is released last.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"alloc 3 2050 2050",
                                                    "size 100..2000 100..2000 proposed 600x400 "
                                                    "HowTo/HowToSaveImagesPC.htm",
                                                    "save 3 0 0 299 199", "free 3"}));
    // Graph (0, 0, 299, 219): plot rows 5..194 (F = 189), middle 99; axis 0
    // at 0.25 lies on row trunc(99 - 94 x 0.25) = 75, bold.
    ASSERT_TRUE(host.offscreen);
    EXPECT_EQ(offat(0, 100), 0xA0A0A0u);
    EXPECT_EQ(offat(5, 100), 0xF0F0F0u);
    for (int32_t y : {74, 75, 76}) EXPECT_EQ(offat(150, y), 0x000000u) << y;
    EXPECT_EQ(offat(150, 99), 0x007F00u) << "zero line";
    // The graph is made 20 rows taller than the 199 that are saved, so the caption bar at row 210
    // exists in the bitmap but stays out of the picture.
    EXPECT_EQ(offat(290, 210), 0x804000u) << "the caption lies below the saved area";
    EXPECT_EQ(offat(150, 330), 0xFFFFFFu) << "nothing drawn at the window's size";
    EXPECT_EQ(grenv.hdc, &host.dc(0)) << "drawing is back on the device current before the click";
    EXPECT_EQ(at(585, 340), 0x804000u) << "the window was redrawn";
}

TEST_F(PcaWindow, CancelledImageSaveStillReleasesTheArea) {
    host.confirmsize = false;
    auto w = open();
    click(*w, savexy);
    // The three calls are the allocation, the size question and the release; no save is among
    // them. The white pixel below, where axis 0 would run, shows that no graph was drawn either.
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0], "alloc 3 2050 2050");
    EXPECT_EQ(host.calls[2], "free 3");
    EXPECT_EQ(offat(150, 75), 0xFFFFFFu);
}

// ---- hints, wheel and drag -------------------------------------------------------

TEST_F(PcaWindow, HintsOfTheControls) {
    auto w = open();
    struct hintcase {
        int32_t x, y;
        const char* hint;  // null: none
    };
    const hintcase cases[] = {
        {previousxy[0], previousxy[1], "Select previous axis"},
        {nextxy[0], nextxy[1], "Select next axis"},
        {closexy[0], closexy[1], "Close Dialog"},
        {copyxy[0], copyxy[1], "Copy Values to Clipboard"},
        {showallxy[0], showallxy[1], "Show All axis with a weight > to specified one"},
        {inversexy[0], inversexy[1], "Show PCA axis inverse"},
        {savexy[0], savexy[1], "Save Current PCA Image"},
        {helpxy[0], helpxy[1], "Show Help"},
        {400, 363, "Mouse wheel, drag or click to change value"},
        {valueboxxy[0], valueboxxy[1], "Mouse wheel, drag or click to change value"},
        {300, 200, nullptr},
    };
    for (const auto& c : cases) {
        const char* h = w->MouseHint(c.x, c.y);
        if (!c.hint) {
            EXPECT_EQ(h, nullptr) << c.x << "," << c.y;
        } else {
            ASSERT_NE(h, nullptr) << c.hint;
            EXPECT_STREQ(h, c.hint);
        }
    }
    click(*w, showallxy);
    // Show All has just disabled this button, but the hint depends on the position alone.
    EXPECT_STREQ(w->MouseHint(previousxy[0], previousxy[1]), "Select previous axis") << "disabled, still hinted";
}

TEST_F(PcaWindow, WheelMovesTheThresholdOnlyWhileShowAllIsChecked) {
    auto w = open();
    const int32_t repaints = host.dialogrepaints;
    w->MouseWheel(400, 363, 2);
    EXPECT_FLOAT_EQ(w->threshold->value, 30.0f);
    EXPECT_EQ(host.dialogrepaints, repaints);

    click(*w, showallxy);
    w->MouseWheel(400, 363, 2);
    // Two wheel steps of 0.25 each lower the value from 30 to 29.5, so positive steps move it
    // downwards.
    EXPECT_FLOAT_EQ(w->threshold->value, 29.5f);
    w->MouseWheel(300, 200, 2);
    EXPECT_FLOAT_EQ(w->threshold->value, 29.5f) << "off the slider";
    EXPECT_EQ(w->CaptionText(), "All PCAs with weigth > 29.50 %");
}

TEST_F(PcaWindow, DraggingTheThumbSetsTheThreshold) {
    auto w = open();
    // Thumb centre 325 + 185 x 30 / 61 = 416.
    EXPECT_EQ(w->MouseOk4Drag(416, 363, 2), 0) << "slider disabled";
    // The modifiers are stored even when the drag is refused, so a caller cannot take a changed
    // lastmodifiers as a sign that a drag has begun.
    EXPECT_EQ(w->lastmodifiers, 2);

    click(*w, showallxy);
    EXPECT_EQ(w->MouseOk4Drag(300, 200, 0), 0) << "off the thumb";
    ASSERT_EQ(w->MouseOk4Drag(416, 363, 8), 1);
    EXPECT_EQ(w->lastmodifiers, 8);
    // The target x of 1000 lies beyond the window, and the value stops at the slider maximum of
    // 61. As the largest weight is 60, no axis is left to show after the drop.
    w->MouseDrag(416, 363, 1000, 363);
    EXPECT_FLOAT_EQ(w->threshold->value, 61.0f);
    const int32_t repaints = host.dialogrepaints;
    w->MouseDrop(416, 363, 1000, 363);
    EXPECT_EQ(host.dialogrepaints, repaints + 1);
    EXPECT_TRUE(w->ShownAxes().empty());
    // The first drop ended the drag, so a second one must find nothing to finish and must not
    // repaint.
    w->MouseDrop(416, 363, 1000, 363);
    EXPECT_EQ(host.dialogrepaints, repaints + 1) << "no drag in progress";
}

TEST_F(PcaWindow, KeysChangeNothing) {
    auto w = open();
    // Show All is switched on so that the slider is enabled, and the pointer position given below
    // lies on it. These are the conditions under which the wheel does change the value, so the
    // keys have no excuse of a disabled control.
    click(*w, showallxy);
    const int32_t repaints = host.dialogrepaints;
    w->KeyDown(29, 0, 400, 363);
    w->KeyDown(28, 0, 400, 363);
    EXPECT_FLOAT_EQ(w->threshold->value, 30.0f);
    EXPECT_EQ(host.dialogrepaints, repaints);
}

// ---- without principal axes -------------------------------------------------------

TEST_F(PcaWindow, WithoutATableTheWindowOffersNoAxis) {
    // The table has to go before open(), since the window sets its slider from it. With no axes
    // the slider range falls back to 10.
    freepcatable();
    auto w = open();
    EXPECT_EQ(w->AxisCount(), 0u);
    EXPECT_FLOAT_EQ(w->threshold->maximum, 10.0f);
    click(*w, nextxy);
    click(*w, previousxy);
    // With a count of 0 there is nothing to wrap around to, so both buttons must leave the
    // selection at 0 and not move it to -1 or 1.
    EXPECT_EQ(w->selectedaxis, 0);
    EXPECT_EQ(w->CaptionText(), "PCA 0 Value 0.00 %");
    click(*w, copyxy);
    // Only the two fixed headings are copied; the experiment names are left out although the
    // matrix still has four.
    EXPECT_EQ(host.clipboard, "PCA\tValue\n");
    EXPECT_EQ(at(450, 170), 0x007F00u) << "the empty plot is drawn";
}

}  // namespace
