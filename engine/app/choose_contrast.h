// ChooseContrast: the modal dialog "Change contrast value" (300 x 150) for
// the contrast of the heat-map colour scale, on a slider from 0.1 to 2k,
// k = 6.5 / data scale the standard value (6.5 when the data scale gives
// no positive finite k, as for data that are all 0).
//
// Applying a value c (Apply, which then closes with 1, or Enter, which
// leaves the dialog open): the display state's contrast becomes c, the
// heat colours take c and 7 / c (`contrastservices`), the clustering
// window is redrawn through the host's graph request when the dialog has a
// clustering individual, and the experiment tree's heat view is redrawn.
// Cancel closes with 0 and undoes nothing applied by Enter.  A click on
// the slider's value box asks for a typed value.
//
// Opened by the clustering window's header bar (with the individual) and by
// the class-marker view (its own display record, no individual).
//
// Threads: the host's GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/scroll_bar.h"

class chipindi;

// A view's display state as the dialog sees it.
struct contrastdisplaystate {
    float datascale = 1.0f;  // the view's data scale
    float contrast = 1.0f;   // its current contrast, changed on apply
};

// What applying a contrast reaches beyond the dialog's own record: the heat
// colours of the clustering window and the experiment tree's heat view.
// Installed by the composition root; the defaults do nothing.
struct contrastservicestable {
    // The heat colours' contrast and their derived factor 7 / contrast.
    void (*setheatcontrast)(float contrast, float factor);
    // Redraws the experiment tree's heat view when the tree window exists.
    void (*redrawtreeheat)();
};
extern contrastservicestable contrastservices;
void resetcontrastservices();

class ChooseContrast : public KvDialog {
public:
    static constexpr const char* sliderhint = "Drag to change value";

    ChooseContrast(const char* title, int32_t width, int32_t height, chipindi* indi, contrastdisplaystate* state);
    ~ChooseContrast() override;

    void FormCreate() override;
    // Enter applies the slider's value; the dialog stays open.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    const char* MouseHint(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // Applies contrast c (see above).
    void Apply(float c);
    // The standard value k.
    float Standard() const { return standard; }

    chipindi* indi;                 // not owned, may be null
    contrastdisplaystate* state;    // not owned
    float value;
    float standard;
    std::unique_ptr<KvButton> apply, cancel;
    std::unique_ptr<KvSlider> slider;

private:
    void asktypedvalue();
};
