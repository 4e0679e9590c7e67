// ZMClPreferenceWindow: the modal "Zelmarinth Preferences" dialog (240 x
// 350).  Page "Colors" edits the 15 cluster colours (the live `grpalette`
// entries 0..14) and the 15-step heat-map scale (the live `heatpalette`),
// the scale through three anchor colours (lowest values, centre, highest
// values) from which the steps are interpolated.  Page "Others", offered
// only with a clustering instance, edits a few display options kept in the
// preferences.  "Ok" (or Enter) applies the working copies and closes with
// 1; "Cancel" closes with 0 and changes nothing.
//
// Colours are COLORREF 0x00BBGGRR; they are chosen through the host's
// colour prompt (`Ask4Color`).  Nothing is written to disk here: the
// preferences reach their file when the application saves them.
//
// `KvPrefControl` is the tab strip (a `KvTabControl` that adds nothing);
// the dialog draws and handles the pages itself.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/graphics/tab_control.h"

class chipinstance;

class KvPrefControl : public KvTabControl {
public:
    using KvTabControl::KvTabControl;
};

// The instance's flag that shows the cluster sizes in the 2D and 3D views,
// or null when the instance has none.  Installed by the layer that owns the
// flag; the default answers null.
extern int32_t* (*preferencesizeflag)(chipinstance* inst);

// The heat-map scale from its three anchors: entries 0..6 step from low to
// centre, 7..14 from centre to high, each channel truncated; entries 0, 7
// and 14 are the anchors themselves.
void interpolatepalette(uint32_t low, uint32_t centre, uint32_t high, uint32_t out[15]);
// The same, into the live heat scale or another engine palette.
void interpolatepalette(uint32_t low, uint32_t centre, uint32_t high, kvpalettecolour out[15]);
// The cluster colours of "Reset Colors".
extern const uint32_t defaultclustercolours[15];

class ZMClPreferenceWindow : public KvDialog {
public:
    // highlighted: the cluster colour drawn with a red frame, -1 for none;
    // inst: the clustering instance (null: page "Colors" only).
    ZMClPreferenceWindow(const char* title, int32_t width, int32_t height, int32_t highlighted,
                         chipinstance* inst);
    ~ZMClPreferenceWindow() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    // Takes the working copies from the live palettes and draws.
    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    const char* MouseHint(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Drags go to the width sliders while page "Sizes" shows them; the
    // wheel does not turn them.
    const std::vector<KvSlider*>& ForwardSliders() override;
    void SlidersMoved(slidermove what, KvSlider& slider) override;

    // The working copies reach the live palettes and the preferences.
    void Apply();
    // The whole client area (inside the caller's bracket).
    void DrawContents();
    int32_t CurrentPage() const { return tabs->current; }

    // ---- state ------------------------------------------------------------------------
    uint32_t newcolours[15] = {};
    uint32_t anchors[3] = {};
    uint32_t newpalette[15] = {};
    int32_t highlighted;
    chipinstance* inst;
    std::unique_ptr<KvButton> ok, cancel, resetpalette, resetcolours, help;
    std::unique_ptr<KvCheckBox> sizebox, namebox, descbox;      // null without an instance
    std::unique_ptr<KvSlider> nameslider, descslider;           // null without an instance
    std::unique_ptr<KvPrefControl> tabs;

private:
    void drawcolours();
    void drawpalettes();
    void drawanchors();
    void drawpage0();
    void drawpage1();
    void askwidth(KvSlider* slider);
};

// Opens the window (modal) and frees it; its close code (1 after Ok).
int32_t openpreferencewindow(int32_t highlighted, chipinstance* inst);
