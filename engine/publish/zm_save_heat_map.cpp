/*
 * Runs the heat-map image dialog: it turns slider and check-box settings into a previewed layout
 * and renders that layout into an off-screen picture for the host to save. The constructor fills
 * the widgets from the preferences and then creates the preview, which reads them back through its
 * owner pointer. Input handlers change a widget, have the preview recompute its layout, and then
 * repaint the preview and the statistics, which show counters left by that layout. Contrast lives
 * in the shared clustering window instead of the dialog, so changes to it take effect there at
 * once. Closing stores nothing by itself; the opener calls SavePreferences after Show returns.
 */
#include "engine/publish/zm_save_heat_map.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/app/bary_graph.h"
#include "engine/app/chip_application.h"
#include "engine/app/colour_preferences_window.h"
#include "engine/app/zm_preferences.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/chipinstance.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/publish/choose_color_scheme.h"
#include "engine/stats/data_preparation.h"

namespace {

constexpr uint32_t dialogface = 0xCBC3BD;
// Bounds of the saved picture in pixels. Larger content is clipped at the right and bottom once
// the user agrees, and the statistics panel switches colour for the dimension that is too big.
constexpr int32_t maxwidth = 2000, maxheight = 8000;
// Keeps the divisor in SetContrast away from zero: at the floor the factor is 7 / 0.3, about 23.3.
constexpr float contrastfloor = 0.3f;

// The slider table: label, hint, range, step and the preference it keeps.
struct sliderrow {
    const char* label;
    const char* hint;
    float minimum, maximum, step;
    // A pointer to member lets the constructor read and SavePreferences write the same field from
    // one table row.
    int32_t ZMPreferences::*preference;
    // Used when there is no preferences record at all; a stored number out of range is clamped
    // instead.
    int32_t fallback;
};
// Rows must stay in the order of the enum sizex .. legendwidth, because the same index picks the
// row here and the widget in `sliders`.
constexpr sliderrow sliderrows[ZMSaveHeatMap::slidercount] = {
    {"Size X", "Define heat map cell width in pixels", 1, 50, 1, &ZMPreferences::shmslidex, 12},
    {"Size Y", "Define heat map cell height in pixels", 1, 50, 1, &ZMPreferences::shmslidey, 12},
    {"Separator", "Define heat map class separator width in pixels", 0, 50, 1, &ZMPreferences::shmslidesep, 5},
    {"Name", "Define the width of the gene name in pixels", 20, 300, 10, &ZMPreferences::shmslidename, 80},
    {"Description", "Define the width of the gene description in pixels", 20, 500, 10,
     &ZMPreferences::shmslidedescr, 200},
    {"Legend", "Define the width of each coloring scheme legend in pixels", 50, 900, 10,
     &ZMPreferences::smhslidelegend, 200},
};

// Reads a check-box preference as exactly 0 or 1, whatever nonzero value is stored. The fallback
// applies when no preferences record exists, not when the field is 0.
uint8_t flagof(uint8_t ZMPreferences::*field, uint8_t fallback) {
    const ZMPreferences* p = currentpreferences();
    return p ? (p->*field ? 1 : 0) : fallback;
}

}  // namespace

// Creation order matters: the preview's first UpdateLayout reads the sliders and boxes and sets
// the enabled state of several, so all of them, and schemeflags, must exist before it runs.
ZMSaveHeatMap::ZMSaveHeatMap(const char* title_, int32_t width, int32_t height, chipindi* solution_)
    : KvDialog(title_, width, height, nullptr), solution(solution_) {
    const int32_t W = width, H = height;
    save = newbutton(W - 60, H - 24, 50, "Save Image", "  Save");
    cancel = newbutton(W - 120, H - 24, 50, "Cancel", "Cancel");
    colorprefs = newbutton(585, 37, 100, "Edit color preferences", "Color Preferences");
    edit = newbutton(W - 120, 350, 40, "Edit the coloring schemes to use", "Edit");
    help = newbutton(W - 200, H - 24, 40, "Show Help", " Help");
    const ZMPreferences* prefs = currentpreferences();
    for (int32_t i = 0; i < slidercount; ++i) {
        const sliderrow& r = sliderrows[i];
        // A preferences file edited by hand may hold any number.
        const float value = std::clamp(float(prefs ? prefs->*r.preference : r.fallback), r.minimum, r.maximum);
        // The 24-pixel pitch is repeated for the labels in FormCreate; change both together or the
        // texts drift away from their sliders.
        auto s = std::make_unique<KvSlider>(W - 160, 80 + 24 * i, 80, 16, r.minimum, r.maximum, value, r.hint);
        s->SetUnit("pxls");
        s->integerdisplay = 1;
        s->step = r.step;
        sliders[size_t(i)] = std::move(s);
    }
    auto box = [](int32_t x, int32_t y, uint8_t checked, const char* label, const char* hint) {
        return std::make_unique<KvCheckBox>(x, y, 16, 16, checked != 0, hint, label);
    };
    grid = box(W - 220, 250, flagof(&ZMPreferences::shmusegrid, 1), "Draw grid", "Draw a grid for each heat map cell");
    outliers = box(W - 120, 250, flagof(&ZMPreferences::shmshowoutliers, 1), "Show Outliers",
                   "Show /  Hide unassigned genes");
    names = box(W - 220, 270, flagof(&ZMPreferences::shmshowname, 1), "Draw Names", "Draw Names");
    descriptions = box(W - 120, 270, flagof(&ZMPreferences::shmshowdescription, 1), "Draw Description",
                       "Draw Description");
    schemes = box(W - 220, 310, flagof(&ZMPreferences::shmusecolscheme, 0), "Show coloring schemes",
                  "Show /  Hide coloring schemes");
    legends = box(W - 220, 330, flagof(&ZMPreferences::shmshowcolschemelegend, 1), "Show coloring schemes legends",
                  "Show /  Hide coloring scheme legends");
    // The scheme shown in the clustering view, or every scheme when none is.
    const ColorScheme* cs = Schemes();
    // Without a dataset's schemes the count is 0, which leaves schemeflags empty and disables the
    // scheme box, the legend box and the Edit button.
    const int32_t count = cs ? cs->curnbrofschemes : 0;
    // With three schemes, a current scheme of 1 gives the flags 0, 1, 0, while -1 gives 1, 1, 1.
    schemeflags.assign(size_t(count), 0);
    for (int32_t s = 0; s < count; ++s)
        if (cs->curselscheme == -1 || cs->curselscheme == s) schemeflags[size_t(s)] = 1;
    const group* ph = solution && solution->groups ? solution->phantom() : nullptr;
    // Disabling leaves the box's checked state alone, so a solution without unclassified genes
    // does not overwrite the user's stored choice.
    outliers->enabled = ph && ph->count > 0;
    schemes->enabled = count > 0;
    legends->enabled = count > 0;
    // The same condition is applied again in MouseDown whenever the scheme box is clicked; keep
    // the two in step.
    edit->style = count > 0 && schemes->checked ? kvbuttonnormal : kvbuttondisabled;
    preview = std::make_unique<ZMHeatMapView>(10, 10, W - 250, H - 36, this);
    preview->UpdateLayout();
    // These lists hold borrowed raw pointers to widgets owned by the unique_ptr members, so
    // replacing a widget later would leave them dangling.
    hintbuttons = {save.get(), help.get(), cancel.get(), colorprefs.get(), edit.get()};
    hintboxes = {grid.get(), outliers.get(), descriptions.get(), names.get(), schemes.get(), legends.get()};
    for (const auto& s : sliders) {
        hintsliders.push_back(s.get());
        forwardsliders.push_back(s.get());
    }
    forwardparts = {preview.get()};
}

ZMSaveHeatMap::~ZMSaveHeatMap() = default;

const ColorScheme* ZMSaveHeatMap::Schemes() const { return chipprepared.colorschemes.get(); }

// The negated comparison also sends a NaN to the floor. Contrast and factor are stored as a pair
// and must change together: contrast 2 gives factor 3.5.
void ZMSaveHeatMap::SetContrast(float c) {
    if (!(c > contrastfloor)) c = contrastfloor;
    clusterwindow.contrast = c;
    clusterwindow.contrastfactor = 7.0f / c;
}

void ZMSaveHeatMap::FormCreate() {
    const int32_t W = clientwidth;
    BeginDraw();
    // The background covers the whole client area, so it has to come before the widgets and texts.
    grsetcolor(dialogface);
    grsetfill(grfillsolid, dialogface);
    grrectangle(0, 0, clientwidth, clientheight);
    for (KvButton* b : {save.get(), cancel.get(), colorprefs.get(), edit.get(), help.get()}) b->Draw();
    preview->Draw(false);
    for (KvCheckBox* b : {grid.get(), outliers.get(), descriptions.get(), names.get(), schemes.get(), legends.get()})
        b->Draw();
    for (auto& s : sliders) s->Draw();
    grsetcolor(0x000000);
    for (int32_t i = 0; i < slidercount; ++i) {
        // Drawing the text twice, one pixel apart, makes it look bold.
        grouttext(W - 220, 82 + 24 * i, sliderrows[i].label);
        grouttext(W - 219, 82 + 24 * i, sliderrows[i].label);
    }
    grouttext(W - 220, 350, "Coloring schemes");
    grouttext(W - 219, 350, "Coloring schemes");
    DrawStatistics();
    DrawContrastBox();
    EndDraw();
}

// Reports the counters of the last UpdateLayout, so call it after the layout, never before. The
// white panel is refilled first to wipe the previous numbers.
void ZMSaveHeatMap::DrawStatistics() {
    const int32_t W = clientwidth;
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(W - 215, 450, W - 10, 510);
    grbevelinverse(W - 215, 450, W - 10, 510);
    char line[80];
    grsetcolor(0x000000);
    std::snprintf(line, sizeof line, "Number of shown clusters %d", preview->shownclusters);
    grouttext(W - 210, 452, line);
    std::snprintf(line, sizeof line, "Number of shown genes %d", preview->showngenes);
    grouttext(W - 210, 466, line);
    std::snprintf(line, sizeof line, "Heat map width pixels %d ", preview->contentwidth);
    // The bound itself still fits: a width of 2000 stays black, 2001 changes colour.
    grsetcolor(preview->contentwidth <= maxwidth ? 0x000000 : 0x0000FF);
    grouttext(W - 210, 480, line);
    std::snprintf(line, sizeof line, "Heat map height pixels %d", preview->contentheight);
    grsetcolor(preview->contentheight <= maxheight ? 0x000000 : 0x0000FF);
    grouttext(W - 210, 494, line);
}

void ZMSaveHeatMap::DrawContrastBox() {
    const double c = clusterwindow.contrast;
    grsetcolor(dialogface);
    grsetfill(grfillsolid, dialogface);
    grrectangle(528, 8, 748, 32);
    char text[64];
    grsetcolor(0x000000);
    // The format keeps one significant digit, so a contrast of 2.34 shows as -2 and 2 at the two
    // ends of the strip.
    std::snprintf(text, sizeof text, "Contrast %7.1g", -c);
    grouttext(530, 13, text);
    std::snprintf(text, sizeof text, "%7.1g", c);
    grouttext(705, 13, text);
    for (int32_t i = 0; i < 15; ++i) {
        const uint32_t colour = heatpalette[i];
        grsetcolor(colour);
        grsetfill(grfillsolid, colour);
        // Both edges come from the same formula before truncation, so neighbouring stripes share
        // an edge and leave no gap although 80 / 15 is not whole: the edges run 625, 630, 635,
        // 641.
        grrectangle(int32_t(625 + i * 80.0 / 15), 13, int32_t(625 + (i + 1) * 80.0 / 15), 27);
    }
    grsetcolor(0x000000);
    // A hollow fill, so that the frame does not paint over the stripes.
    grsetfill(grfillhollow, 0x000000);
    grrectangle(624, 12, 706, 28);
    grbevel(625, 13, 705, 27);
}

// The rectangle painted by DrawContrastBox less a one-pixel border; move the two together.
bool ZMSaveHeatMap::HitContrastBox(int32_t x, int32_t y) const { return x >= 529 && x <= 747 && y >= 9 && y <= 31; }

// Does not repaint the preview: callers do that themselves, since SlidersMoved needs the fast mode
// during a drag.
void ZMSaveHeatMap::relayout(bool textcontrols) {
    preview->UpdateLayout();
    if (textcontrols) {
        sliders[namewidth]->Draw();
        sliders[descrwidth]->Draw();
        names->Draw();
        descriptions->Draw();
    }
    DrawStatistics();
}

// Must run inside a drawing bracket. The layout comes first because the preview, the slider's
// enabled look and the statistics all depend on its result.
void ZMSaveHeatMap::relaid(KvSlider* slider) {
    preview->UpdateLayout();
    preview->Draw(false);
    if (slider) slider->Draw();
    DrawStatistics();
}

void ZMSaveHeatMap::boxchanged(KvCheckBox& box, KvSlider* slider) {
    box.Draw();
    relaid(slider);
}

// Controls are tried in a fixed order and the first one hit takes the click. The button branches
// return without EndDraw and Edit opens a bracket of its own, so they rely on a hit in Pressed
// having closed the one opened here.
void ZMSaveHeatMap::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    // 1 - 5: the buttons; their actions run outside the drawing bracket.
    if (Pressed(*help, x, y)) {
        hostcb.showhelp("Dialogs/HeatMapPublisher.htm");
        return;
    }
    if (Pressed(*save, x, y)) {
        // A cancelled or refused save keeps the dialog open with its settings intact.
        if (SaveImage()) Close(1);
        return;
    }
    if (PressedClose(*cancel, x, y, 0)) return;
    if (Pressed(*colorprefs, x, y)) {
        if (openpreferencewindow(-1, nullptr) == 1) colourschanged();
        return;
    }
    if (Pressed(*edit, x, y)) {
        const int32_t count = SchemeTotal();
        // The chooser gets a raw pointer into schemeflags, so the vector must not be resized while
        // it is open. Its height grows by 20 pixels per scheme: three schemes give 118.
        ChooseColorScheme chooser("Choose Coloring Schemes", 300, 20 * count + 58, count, schemeflags.data(), this);
        if (chooser.Show() == 1) {
            BeginDraw();
            relaid(sliders[legendwidth].get());
            EndDraw();
            Repaint();
        }
        return;
    }
    // 6: the preview's scroll bars.
    if (preview->MouseDown(x, y)) {
    } else if (grid->Click(x, y)) {  // 7
        // The grid does not affect the layout, so repainting the preview is enough.
        grid->Draw();
        preview->Draw(false);
    } else if (schemes->Click(x, y)) {  // 8
        edit->style = SchemeTotal() > 0 && schemes->checked ? kvbuttonnormal : kvbuttondisabled;
        edit->Draw();
        boxchanged(*schemes, sliders[legendwidth].get());
        // Drawn after boxchanged, because the layout run in there decides whether the legend box
        // is enabled.
        legends->Draw();
    } else if (legends->Click(x, y)) {  // 9
        boxchanged(*legends, sliders[legendwidth].get());
    } else if (outliers->Click(x, y)) {  // 10
        boxchanged(*outliers, nullptr);
    } else if (names->Click(x, y)) {  // 11
        boxchanged(*names, sliders[namewidth].get());
    } else if (descriptions->Click(x, y)) {  // 12
        boxchanged(*descriptions, sliders[descrwidth].get());
    } else {
        // 13, 14: typed values are asked outside the drawing bracket.
        EndDraw();
        Repaint();
        // The contrast prompt is tried when no slider has handled the click.
        if (!askslidervalue(x, y) && HitContrastBox(x, y)) askcontrast();
        return;
    }
    EndDraw();
    Repaint();
}

// Cancelling the prompt also returns true: the click has been dealt with, and the caller must not
// go on to the contrast box.
bool ZMSaveHeatMap::askslidervalue(int32_t x, int32_t y) {
    for (auto& s : sliders) {
        if (!s->HitValueBox(x, y)) continue;
        const int32_t lo = int32_t(s->minimum), hi = int32_t(s->maximum);
        char prompt[96], value[256];
        std::snprintf(prompt, sizeof prompt, "Choose a value between %d and %d pixels.", lo, hi);
        std::snprintf(value, sizeof value, "%d", int32_t(s->value));
        if (!hostcb.gettext(prompt, value)) return true;
        char* end = nullptr;
        const long v = std::strtol(value, &end, 10);
        // Text without leading digits is refused through `end`, while trailing text is ignored:
        // for Size X, "12px" gives 12 and "51" is out of range. The slider's step is not enforced,
        // so a name width of 85 is accepted.
        if (end == value || v < lo || v > hi) {
            showmsg(-1, "Value must be between %d and %d pixels.", lo, hi);
            continue;
        }
        s->value = float(v);
        BeginDraw();
        s->Draw();
        // Passes true for whichever slider was typed into, as it may have been the cell height,
        // which governs the text controls.
        relayout(true);
        preview->Draw(false);
        EndDraw();
        Repaint();
        return true;
    }
    return false;
}

void ZMSaveHeatMap::askcontrast() {
    char prompt[128], value[256];
    std::snprintf(prompt, sizeof prompt, "Contrast Old value = %.2f  Norm Value = %.2f New value ?",
                  double(clusterwindow.contrast), 6.5 / double(normprofilescale()));
    std::snprintf(value, sizeof value, "%.2f", double(clusterwindow.contrast));
    // An empty answer counts as a cancel and leaves the contrast as it was.
    if (!hostcb.gettext(prompt, value) || value[0] == 0) return;
    const double c = std::strtod(value, nullptr);
    // Text that is not a number parses as 0 and is refused here, as is a NaN. A small positive
    // value such as 0.1 passes and is then raised to 0.3 by SetContrast.
    if (!(c > 0)) {
        txtprintf(0x10000FF, "Invalid value for color.\n");
        return;
    }
    SetContrast(float(c));
    colourschanged();
}

// Opens its own drawing bracket, so call it outside one. No layout is needed, since colours do not
// alter sizes.
void ZMSaveHeatMap::colourschanged() {
    changed = 1;
    BeginDraw();
    DrawContrastBox();
    preview->Draw(false);
    EndDraw();
    Repaint();
}

void ZMSaveHeatMap::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    // The wheel reacts over the colour strip alone, a smaller area than HitContrastBox: at x =
    // 530, over the number, it goes to the base class.
    if (!(x > 625 && x < 705 && y > 13 && y < 27)) return KvDialog::MouseWheel(x, y, delta);
    BeginDraw();
    changed = 1;
    const float c = clusterwindow.contrast;
    // Steps are relative, so up and down do not cancel exactly: 2.0 goes up to 2.2 and back down
    // to 1.98.
    SetContrast(delta > 0 ? c + 0.1f * c : c - 0.1f * c);
    DrawContrastBox();
    preview->Draw(false);
    EndDraw();
    Repaint();
}

void ZMSaveHeatMap::SlidersMoved(slidermove what, KvSlider& slider) {
    // The cell height enables the name and description controls, so each
    // way of moving it (drag, drop, wheel) draws them again.
    const bool height = &slider == sliders[sizey].get();
    if (what != slidermove::drag) slider.Draw();
    relayout(height);
    // Dragging paints the sampled fast version; the other kinds of move paint every row in view.
    preview->Draw(what == slidermove::drag);
}

void ZMSaveHeatMap::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    // Enter acts like the Save button, including staying open when nothing was saved.
    if (key == 13) {
        if (SaveImage()) Close(1);
    } else if (key == '%' && solution) {
        BaryGraph graph("Barycenter graph", 800, 800);
        graph.ComputePoints(solution);
        graph.Show();
    }
}

const char* ZMSaveHeatMap::MouseHint(int32_t x, int32_t y) {
    if (const char* h = KvDialog::MouseHint(x, y)) return h;
    if (HitContrastBox(x, y)) return "Heat Map Contrast\nUse mouse wheel or click to change";
    return nullptr;
}

// Asks every question before allocating the off-screen image, so a refusal has nothing to undo.
// Content of 2500 x 900 is saved as 2000 x 900, covering pixels 0 .. 1999 by 0 .. 899.
bool ZMSaveHeatMap::SaveImage() {
    const int32_t w = preview->contentwidth < maxwidth ? preview->contentwidth : maxwidth;
    const int32_t h = preview->contentheight < maxheight ? preview->contentheight : maxheight;
    if (w < 1 || h < 1) return false;
    int32_t chosenw = w, chosenh = h;
    if (!hostcb.getsavegrwinareadata(w, w, h, h, &chosenw, &chosenh, nullptr)) return false;
    // Only a content beyond the bounds loses anything.
    if ((preview->contentwidth > maxwidth || preview->contentheight > maxheight) &&
        !askyesno(-1, "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?"))
        return false;
    // From here to the end there must be no early return: the off-screen image has to be freed and
    // the previous device selected again, or later drawing would go to the wrong target.
    const uint8_t before = grenv.device;
    hostcb.GrOffScreenAlloc(0, w, h);
    grselectdevice(0);
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(0, 0, w, h);
    // Zero offsets and the full picture size ignore the preview's scroll position, and fast is off
    // so that all rows are drawn instead of a sample.
    preview->DrawContent(0, 0, w, h, 0, 0, false);
    // The host's area is inclusive: exactly the w x h picture announced,
    // without a row and a column from beyond the off-screen image.
    hostcb.savegrwinarea(0, 0, 0, w - 1, h - 1);
    hostcb.GrOffScreenFree(0);
    grselectdevice(before);
    changed = 1;
    return true;
}

// Counterpart of the constructor's reading, for an opener to call after Show. The scheme flags are
// not stored; the next dialog derives them again from the scheme selected in the clustering view.
void ZMSaveHeatMap::SavePreferences() {
    ZMPreferences* p = currentpreferences();
    if (!p) return;
    for (int32_t i = 0; i < slidercount; ++i) p->*sliderrows[i].preference = SliderValue(i);
    p->shmusegrid = grid->checked;
    p->shmshowoutliers = outliers->checked;
    p->shmshowdescription = descriptions->checked;
    p->shmshowname = names->checked;
    p->shmusecolscheme = schemes->checked;
    p->shmshowcolschemelegend = legends->checked;
}

bool runheatmappublisher(chipindi* solution) {
    ZMSaveHeatMap dialog("Save Heat Map As Image", 750, 550, solution);
    dialog.Show();
    // Runs after Cancel too, so slider and check-box changes persist however the dialog was
    // closed.
    dialog.SavePreferences();
    if (dialog.changed) resetclusterhull();
    return dialog.changed != 0;
}
