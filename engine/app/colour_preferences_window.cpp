/*
 * Lets the user edit the cluster colours, the heat map palette and, when an instance is given,
 * some display settings. FormCreate copies the shared palettes into newcolours, anchors and
 * newpalette; clicks change only these copies and the controls. Apply, reached by Ok or Enter,
 * writes them back to grpalette, heatpalette and the preferences, while Cancel closes without it.
 * Drawing reads the same pending state, so a handler changes the state first and then redraws the
 * part concerned.
 */
#include "engine/app/colour_preferences_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/chipinstance.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

// Replaceable lookup of the instance's cluster-size flag. The default answers null, so both
// callers test the pointer before using it.
int32_t* (*preferencesizeflag)(chipinstance* inst) = [](chipinstance*) -> int32_t* { return nullptr; };

// Reset Colors copies these by index into newcolours, so the order is that of the cluster colours
// in grpalette.
const uint32_t defaultclustercolours[15] = {0x0080FF, 0xC04080, 0x007F00, 0xB0B000, 0x00007F,
                                            0xA00000, 0x007F7F, 0xB0B0B0, 0x555555, 0xFF0000,
                                            0x00D000, 0x12F590, 0x0000FF, 0xF08045, 0xAD0051};

namespace {

constexpr const char* helptopic = "Dialogs/Preferences.htm";
constexpr const char* namehint = "Define the width of the gene name in pixels";
constexpr const char* deschint = "Define the width of the gene description in pixels";

// A step between two colours: ((7 - k) a + k b) / 7 per channel.  The
// quotient is truncated exactly (integer division), so that a step that
// lands on a whole value is that value.
uint32_t blend(uint32_t a, uint32_t b, uint32_t k) {
    // k must lie in 0 to 7, since 7 - k is unsigned and would wrap. For channels 0 and 255 with k
    // = 3 the result is 765 / 7 = 109. The weighted mean never exceeds 255, so no channel spills
    // into the next.
    uint32_t out = 0;
    for (uint32_t shift : {0u, 8u, 16u}) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (((7 - k) * ca + k * cb) / 7) << shift;
    }
    return out;
}

void square(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t outline, uint32_t fill) {
    grsetcolor(outline);
    grsetfill(grfillsolid, fill);
    grrectangle(l, t, r, b);
}

void blacktext(int32_t x, int32_t y, const char* text) {
    grsetcolor(0x000000);
    grouttext(x, y, text);
}

// One palette bar strip of 15 entries from x = left.
template <typename Colour>
void palettebars(const Colour* palette, int32_t left) {
    for (int k = 0; k < 15; ++k) {
        // Both edges come from the same formula, so neighbouring bars meet without gaps although
        // 80 / 15 is not whole: bar 0 spans 0 to 5, bar 1 spans 5 to 10, and bar 14 ends at 80.
        const int32_t l = left + static_cast<int32_t>(static_cast<float>(k) * 80.0f / 15.0f);
        const int32_t r = left + static_cast<int32_t>(static_cast<float>(k + 1) * 80.0f / 15.0f);
        square(l, 225, r, 239, palette[k], palette[k]);
    }
    grsetcolor(0x000000);
    grsetfill(grfillhollow, 0x000000);
    grrectangle(left - 1, 224, left + 81, 240);
    grbevel(left, 225, left + 80, 239);
}

}  // namespace

// The centre sits at index 7, with seven steps on either side. From 0x00E000 to black the first
// half runs 0x00E000, 0x00C000, 0x00A000 and so on, down by 32 each time; from black to 0x0000FF
// entry 8 is 255 / 7 = 36, or 0x000024.
void interpolatepalette(uint32_t low, uint32_t centre, uint32_t high, uint32_t out[15]) {
    for (uint32_t k = 0; k < 7; ++k) out[k] = blend(low, centre, k);
    for (uint32_t k = 0; k <= 7; ++k) out[7 + k] = blend(centre, high, k);
    // blend drops whatever lies above the low 24 bits; these assignments store the three anchors
    // exactly as passed.
    out[0] = low;
    out[7] = centre;
    out[14] = high;
}

// Computes in plain integers first and lets std::copy convert each entry to the palette's own
// element type.
void interpolatepalette(uint32_t low, uint32_t centre, uint32_t high, kvpalettecolour out[15]) {
    uint32_t scale[15];
    interpolatepalette(low, centre, high, scale);
    std::copy(scale, scale + 15, out);
}

ZMClPreferenceWindow::ZMClPreferenceWindow(const char* title_, int32_t width, int32_t height, int32_t highlighted_,
                                           chipinstance* inst_)
    : KvDialog(title_, width, height, nullptr), highlighted(highlighted_), inst(inst_) {
    const int32_t w = width, h = height;
    ok = newbutton(180, h - 25, 50, "Apply changes", "    Ok");
    cancel = newbutton(120, h - 25, 50, "Reset changes", "Cancel");
    help = newbutton(10, h - 25, 40, "Show Help", " Help");
    resetcolours = newbutton(80, 173, 80, "Reset Colors To Default Values", " Reset Colors");
    resetpalette = newbutton(80, 285, 80, "Reset Palette To Default Values", " Reset Palette");
    // Without an instance the boxes and sliders stay null and there is only one tab. The second
    // page's code therefore tests sizebox, which stands for all five controls, as they are created
    // together.
    if (inst) {
        const ZMPreferences* prefs = currentpreferences();
        // A null flag leaves the size box unchecked. Missing preferences instead give checked name
        // and description boxes and widths of 80 and 160.
        const int32_t* flag = preferencesizeflag(inst);
        sizebox = std::make_unique<KvCheckBox>(15, 54, 16, 16, flag && *flag != 0,
                                               "This option will display\nthe cluster size in 2D/3D mode",
                                               "Show cluster size in 2D/3D");
        namebox = std::make_unique<KvCheckBox>(15, 114, 16, 16, prefs ? prefs->cmprshowcmname != 0 : true,
                                               "Show hide orf in heat map mode", "Show hide orf in heat map mode");
        descbox = std::make_unique<KvCheckBox>(15, 159, 16, 16, prefs ? prefs->cmprshowcmdesc != 0 : true,
                                               "Show hide description in heat map mode",
                                               "Show hide description in heat map mode");
        nameslider = std::make_unique<KvSlider>(w - 180, 134, 110, 16, 20.0f, 300.0f,
                                                static_cast<float>(prefs ? prefs->cmprslidename : 80), namehint);
        descslider = std::make_unique<KvSlider>(w - 180, 179, 110, 16, 20.0f, 500.0f,
                                                static_cast<float>(prefs ? prefs->cmprslidedescr : 160), deschint);
        nameslider->SetUnit("Pxls");
        descslider->SetUnit("Pxls");
        forwardsliders = {nameslider.get(), descslider.get()};
    }
    forward.wheel = false;
    // A negative windownumber is raised to 0 before the cast, which would otherwise turn -1 into
    // tab 255.
    tabs = std::make_unique<KvPrefControl>(static_cast<uint8_t>(windownumber < 0 ? 0 : windownumber), inst ? 2 : 1,
                                           0, 0, w, 30);
    tabs->tabwidth = 70;
    tabs->SetTabName(0, "Colors");
    if (inst) tabs->SetTabName(1, "Others");
    tabs->repaintafterdraw = 0;
}

ZMClPreferenceWindow::~ZMClPreferenceWindow() = default;

// ---- drawing -------------------------------------------------------------------------

void ZMClPreferenceWindow::drawcolours() {
    grsetcolor(0x000000);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(10, 64, 110, 164);
    grrectangle(130, 64, 230, 164);
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t dx = side * 120;
        for (int32_t i = 0; i < 15; ++i) {
            // The left grid shows the colours in force, the right one the pending ones. Cells run
            // four to a row, so i = 14 falls in row 3, column 2.
            const uint32_t colour = side == 0 ? uint32_t(grpalette[i]) : newcolours[i];
            const int32_t r = i / 4, c = i % 4;
            // highlighted is only compared, never used as an index, so a value outside 0 to 14
            // marks nothing. The 20-pixel square goes first; the 16-pixel cell over it leaves a
            // 2-pixel frame.
            if (i == highlighted) square(20 + 20 * c + dx, 74 + 20 * r, 40 + 20 * c + dx, 94 + 20 * r, 0x0000FF, 0x0000FF);
            square(22 + 20 * c + dx, 76 + 20 * r, 38 + 20 * c + dx, 92 + 20 * r, 0x000000, colour);
            grbevel(22 + 20 * c + dx, 76 + 20 * r, 38 + 20 * c + dx, 92 + 20 * r);
        }
    }
}

void ZMClPreferenceWindow::drawpalettes() {
    palettebars(heatpalette, 20);
    palettebars(newpalette, 140);
}

void ZMClPreferenceWindow::drawanchors() {
    for (int32_t left : {140, 20}) {
        square(left, 250, left + 81, 276, 0x000000, 0xFFFFFF);
        for (int32_t k = 0; k < 3; ++k) {
            // In the box at 140 the swatches start at x = 148, 172 and 196. MouseDown repeats
            // these positions as numbers, so both places must change together.
            const int32_t x = left + 8 + 24 * k;
            square(x, 254, x + 18, 272, 0x000000, anchors[k]);
            grbevel(x, 254, x + 18, 272);
        }
    }
}

void ZMClPreferenceWindow::drawpage0() {
    resetpalette->Draw();
    resetcolours->Draw();
    grhalotext(5, 36, "Clusters Color Settings", true);
    grhalotext(5, 195, "Heat Map Settings", true);
    blacktext(30, 48, "Old colors");
    blacktext(150, 48, "New colors");
    blacktext(30, 207, "Old Palette");
    blacktext(150, 207, "New Palette");
    drawcolours();
    drawpalettes();
    drawanchors();
}

void ZMClPreferenceWindow::drawpage1() {
    if (!sizebox) return;
    grhalotext(5, 36, "Clusterer display preferences", true);
    sizebox->Draw();
    grhalotext(5, 96, "Class-Marking preferences", true);
    namebox->Draw();
    descbox->Draw();
    // The sliders take their enabled state from the boxes at each drawing, which is why toggling a
    // box has to redraw the page.
    nameslider->enabled = namebox->checked;
    descslider->enabled = descbox->checked;
    nameslider->Draw();
    descslider->Draw();
    grsetcolor(namebox->checked ? 0x000000 : 0x606060);
    // Drawn twice, one pixel apart, to look bold.
    grouttext(25, 135, "Size");
    grouttext(26, 135, "Size");
    grsetcolor(descbox->checked ? 0x000000 : 0x606060);
    grouttext(25, 180, "Size");
    grouttext(26, 180, "Size");
}

// Paints the whole window for the current tab. It opens no drawing bracket, so the handlers here
// call it between BeginDraw and EndDraw.
void ZMClPreferenceWindow::DrawContents() {
    grgradientpanel(0, 0, 500, clientheight);
    // The background panel has just covered the tab strip, so the strip is marked for redrawing.
    tabs->redrawpending = 1;
    tabs->Draw(true);
    help->Draw();
    ok->Draw();
    cancel->Draw();
    if (tabs->current == 0) {
        drawpage0();
    } else {
        drawpage1();
    }
}

// ---- events --------------------------------------------------------------------------

void ZMClPreferenceWindow::Resize(int32_t, int32_t, uint8_t) {
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void ZMClPreferenceWindow::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, 500, clientheight);
    // The pending state must be filled before DrawContents reads it. Only entries 0, 7 and 14 of
    // the heat palette are taken over; the steps between are recalculated, so newpalette can
    // differ from a heatpalette that was not built by interpolation.
    anchors[0] = heatpalette[0];
    anchors[1] = heatpalette[7];
    anchors[2] = heatpalette[14];
    interpolatepalette(anchors[0], anchors[1], anchors[2], newpalette);
    for (int32_t i = 0; i < 15; ++i) newcolours[i] = grpalette[i];
    DrawContents();
    EndDraw();
}

// Commits the pending state. The palettes are written in every case, the settings of the second
// page only with an instance, whose controls exist then. The flag and the preferences are each
// skipped when their pointer is null.
void ZMClPreferenceWindow::Apply() {
    for (int32_t i = 0; i < 15; ++i) {
        grpalette[i] = newcolours[i];
        heatpalette[i] = newpalette[i];
    }
    if (!inst) return;
    if (int32_t* flag = preferencesizeflag(inst)) *flag = sizebox->checked;
    if (ZMPreferences* prefs = currentpreferences()) {
        prefs->prclshow3dclustersize = sizebox->checked;
        prefs->cmprshowcmname = namebox->checked;
        prefs->cmprshowcmdesc = descbox->checked;
        // The fraction of a slider position is cut off, so 119.7 is stored as 119.
        prefs->cmprslidename = static_cast<int32_t>(nameslider->value);
        prefs->cmprslidedescr = static_cast<int32_t>(descslider->value);
    }
}

void ZMClPreferenceWindow::KeyDown(uint8_t key, uint8_t, int32_t x, int32_t y) {
    if (key == 9) {
        // Tab steps through the pages and wraps: with two tabs 1 goes back to 0, and with a single
        // tab the page stays 0.
        tabs->current = static_cast<uint8_t>((tabs->current + 1) % tabs->tabcount);
        BeginDraw();
        DrawContents();
        EndDraw();
        Repaint();
        return;
    }
    if (key == 13) {
        Apply();
        Close(1);
        return;
    }
    // Any other key is echoed where the pointer is.
    BeginDraw();
    square(x - 10, y - 10, x + 10, y + 10, 0x00007F, 0xFFFFFF);
    const char text[2] = {static_cast<char>(key), '\0'};
    grsetcolor(0x00007F);
    grouttext(x - 5, y - 8, text);
    EndDraw();
    Repaint();
}

// Asks the three bottom buttons first, then only the controls of the page on show, so hidden
// controls give no hint.
const char* ZMClPreferenceWindow::MouseHint(int32_t x, int32_t y) {
    for (const KvButton* b : {ok.get(), help.get(), cancel.get()})
        if (const char* h = b->HintAt(x, y)) return h;
    if (tabs->current == 0) {
        if (const char* h = resetpalette->HintAt(x, y)) return h;
        return resetcolours->HintAt(x, y);
    }
    if (!sizebox) return nullptr;
    for (const KvCheckBox* c : {sizebox.get(), namebox.get(), descbox.get()})
        if (const char* h = c->HintAt(x, y)) return h;
    // The slider's own answer serves just as a hit test; the fixed text is returned.
    if (nameslider->HintAt(x, y)) return namehint;
    if (descslider->HintAt(x, y)) return deschint;
    return nullptr;
}

// Lets the user type a slider's value. A cancelled prompt or a number outside the slider's limits
// leaves the value as it was.
void ZMClPreferenceWindow::askwidth(KvSlider* slider) {
    const int32_t lo = static_cast<int32_t>(slider->minimum), hi = static_cast<int32_t>(slider->maximum);
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "Choose a value between %d and %d pixels.", lo, hi);
    char value[256];
    std::snprintf(value, sizeof value, "%d", static_cast<int32_t>(slider->value));
    if (!hostcb.gettext(prompt, value)) return;
    // Guarantees a terminator even if the host filled the whole buffer.
    value[sizeof value - 1] = '\0';
    // Text without a leading number parses as 0, which the range test rejects because both sliders
    // start at 20; "120 px" is accepted as 120. The comparison is done on the long, before any
    // narrowing.
    const long typed = std::strtol(value, nullptr, 10);
    if (typed < lo || typed > hi) {
        showmsg(0, "Value must be between %d and %d pixels.", lo, hi);
        return;
    }
    slider->value = static_cast<float>(typed);
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void ZMClPreferenceWindow::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    // Answer 2 ends the click with a full redraw; with other answers the click goes on to the
    // buttons and the page's controls.
    if (tabs->MouseDown(x, y) == 2) {
        DrawContents();
        EndDraw();
        Repaint();
        return;
    }
    if (Pressed(*help, x, y)) {
        hostcb.showhelp(helptopic);
        return;
    }
    if (Pressed(*ok, x, y)) {
        Apply();
        Close(1);
        return;
    }
    if (PressedClose(*cancel, x, y, 0)) return;
    KvSlider* prompted = nullptr;
    if (tabs->current == 0) {
        if (resetcolours->Click(x, y)) {
            resetcolours->Draw();
            for (int32_t i = 0; i < 15; ++i) newcolours[i] = defaultclustercolours[i];
            drawcolours();
        } else if (resetpalette->Click(x, y)) {
            resetpalette->Draw();
            anchors[0] = 0x00E000;
            anchors[1] = 0x000000;
            anchors[2] = 0x0000FF;
            drawanchors();
            interpolatepalette(anchors[0], anchors[1], anchors[2], newpalette);
            drawpalettes();
        } else {
            // Only the right grid reacts, its offset 140 being the left grid's 20 plus 120. The
            // bounds are strict, so a click exactly on a line between cells hits neither. A click
            // at (165, 100) gives column 1, row 1, hence colour 5.
            for (int32_t i = 0; i < 15; ++i) {
                const int32_t r = i / 4, c = i % 4;
                if (x > 140 + 20 * c && x < 160 + 20 * c && y > 74 + 20 * r && y < 94 + 20 * r) {
                    // The host writes to a separate variable, and newcolours changes only when it
                    // reports a choice. The mask keeps the three colour channels.
                    uint32_t chosen = newcolours[i];
                    if (hostcb.Ask4Color(newcolours[i], &chosen)) {
                        newcolours[i] = chosen & 0xFFFFFF;
                        drawcolours();
                    }
                    break;
                }
            }
            for (int32_t k = 0; k < 3; ++k) {
                if (x > 148 + 24 * k && x < 166 + 24 * k && y > 254 && y < 272) {
                    uint32_t chosen = anchors[k];
                    if (hostcb.Ask4Color(anchors[k], &chosen)) {
                        anchors[k] = chosen & 0xFFFFFF;
                        drawanchors();
                        // One changed anchor means recalculating the whole pending palette before
                        // it is drawn.
                        interpolatepalette(anchors[0], anchors[1], anchors[2], newpalette);
                        drawpalettes();
                    }
                    break;
                }
            }
        }
    } else if (sizebox) {
        // The size box affects nothing else on the page and redraws alone, whereas the other two
        // also change a slider and its label, so everything is redrawn.
        if (sizebox->Click(x, y)) {
            sizebox->Draw();
        } else if (namebox->Click(x, y) || descbox->Click(x, y)) {
            DrawContents();
        } else if (namebox->checked && nameslider->HitValueBox(x, y)) {
            prompted = nameslider.get();
        } else if (descbox->checked && descslider->HitValueBox(x, y)) {
            prompted = descslider.get();
        }
    }
    EndDraw();
    Repaint();
    // The host's prompt runs outside the drawing bracket.
    if (prompted) askwidth(prompted);
}

// Returns a reference, so the empty list is static and outlives the call. The sliders are offered
// only while their page is shown.
const std::vector<KvSlider*>& ZMClPreferenceWindow::ForwardSliders() {
    static const std::vector<KvSlider*> none;
    return tabs->current == 1 ? forwardsliders : none;
}

void ZMClPreferenceWindow::SlidersMoved(slidermove, KvSlider&) { DrawContents(); }

// The answer is the code given to Close: 1 after Ok or Enter, with the changes already applied,
// and 0 for Cancel.
int32_t openpreferencewindow(int32_t highlighted, chipinstance* inst) {
    ZMClPreferenceWindow window("Zelmarinth Preferences", 240, 350, highlighted, inst);
    return window.Show();
}
