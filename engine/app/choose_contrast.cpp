/*
 * Derives a standard contrast from the display record's data scale, offers a slider up to twice
 * that value and passes the chosen number to the record, the heat colours and the views that show
 * them. Enter and the Apply button share one function; the button then closes the dialog as well.
 * A typed value only moves the slider, so it takes effect at the next Enter or Apply click.
 * Effects outside the dialog go through a replaceable table whose defaults do nothing.
 */
#include "engine/app/choose_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/chipinstance.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

void noheatcontrast(float, float) {}
void notree() {}
constexpr contrastservicestable contrastdefaults{noheatcontrast, notree};

// k = 6.5 / scale, unless that is no positive finite number.
float standardcontrast(const contrastdisplaystate* s) {
    // A scale of 2 gives 3.25. A scale of 0 gives infinity and a null record gives 0, and the test
    // below turns both into 6.5.
    const float k = s ? 6.5f / s->datascale : 0.0f;
    return std::isfinite(k) && k > 0.0f ? k : 6.5f;
}

}  // namespace

contrastservicestable contrastservices = contrastdefaults;
void resetcontrastservices() { contrastservices = contrastdefaults; }

ChooseContrast::ChooseContrast(const char* title_, int32_t width, int32_t height, chipindi* indi_,
                               contrastdisplaystate* state_)
    : KvDialog(title_, width, height, nullptr), indi(indi_), state(state_), standard(standardcontrast(state_)) {
    const int32_t w = width, h = height;
    const float top = 2.0f * standard;
    const float current = state ? state->contrast : standard;
    // The clamp keeps the start inside the slider's range: with a data scale of 2 the top is 6.5,
    // so a stored contrast of 9 starts at 6.5. A NaN would pass through the clamp, hence the test
    // before it.
    value = std::isfinite(current) ? std::clamp(current, 0.1f, top) : standard;
    apply = newbutton(w - 60, h - 24, 50, "Apply and close dialog", " Apply");
    cancel = newbutton(w - 120, h - 24, 50, "Discard and close dialog", " Cancel");
    slider = std::make_unique<KvSlider>(10, 80, 210, 16, 0.1f, top, value, nullptr);
    forwardsliders = {slider.get()};
    slider->SetUnit(" ");
}

ChooseContrast::~ChooseContrast() = default;

void ChooseContrast::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    for (int32_t i = 0; i < 15; ++i) {
        // Each right edge uses the formula of the next left edge, so truncation leaves no gaps:
        // the first swatch runs from 10 to 28, the second from 28 to 47.
        const int32_t x0 = static_cast<int32_t>(10 + i * 18.666666), x1 = static_cast<int32_t>(10 + (i + 1) * 18.666666);
        grsetcolor(heatpalette[i]);
        grsetfill(grfillsolid, heatpalette[i]);
        grrectangle(x0, 10, x1, 26);
    }
    grsetcolor(0x000000);
    grsetfill(grfillhollow, 0x000000);
    grrectangle(9, 9, 291, 27);
    grbevel(10, 10, 290, 26);
    apply->Draw();
    cancel->Draw();
    slider->Draw();
    char text[64];
    std::snprintf(text, sizeof text, "Standard contrast value %.2f.", static_cast<double>(standard / 2.0f));
    grhalotext(10, 40, text, true);
    grhalotext(10, 57, "Smaller values mean more contrast.", true);
    EndDraw();
    Repaint();
}

void ChooseContrast::Apply(float c) {
    value = c;
    if (state) state->contrast = c;
    // Contrast and factor multiply to 7, so 3.5 goes with 2. Record and colours are set before the
    // redraws are requested, so a view that paints at once finds the new values.
    contrastservices.setheatcontrast(c, 7.0f / c);
    if (indi) hostcb.graphrequest(reinterpret_cast<intptr_t>(indi), 0, 0);
    contrastservices.redrawtreeheat();
    grselectdevice(0);
}

void ChooseContrast::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13) Apply(slider->value);
}

const char* ChooseContrast::MouseHint(int32_t x, int32_t y) {
    if (const char* hint = apply->HintAt(x, y)) return hint;
    if (const char* hint = cancel->HintAt(x, y)) return hint;
    return slider->HitTest(x, y) || slider->HitValueBox(x, y) ? sliderhint : nullptr;
}

void ChooseContrast::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*apply, x, y)) {
        Apply(slider->value);
        Close(1);
        return;
    }
    if (PressedClose(*cancel, x, y, 0)) return;
    EndDraw();
    // The prompt is a host dialog: outside the drawing bracket.
    if (slider->HitValueBox(x, y)) asktypedvalue();
}

void ChooseContrast::asktypedvalue() {
    const double lo = slider->minimum, hi = slider->maximum;
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "Choose a contrast value between %.2f and %.2f.", lo, hi);
    char answer[256];
    // The buffer carries the current value into the prompt and the reply back out.
    std::snprintf(answer, sizeof answer, "%.2f", static_cast<double>(slider->value));
    if (!hostcb.gettext(prompt, answer)) return;
    answer[sizeof answer - 1] = '\0';
    char* end = nullptr;
    const double v = std::strtod(answer, &end);
    // An unmoved end pointer means that no number was found at the start; text after a number is
    // ignored.
    if (end == answer || !std::isfinite(v) || v < lo || v > hi) {
        showmsg(0, "Contrast value must be between %.2f and %.2f.", lo, hi);
        return;
    }
    slider->value = static_cast<float>(v);
    BeginDraw();
    slider->Draw();
    EndDraw();
    Repaint();
}
