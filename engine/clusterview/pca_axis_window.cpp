/*
 * Shows principal axes as curves over the experiments, one at a time or all those above a weight
 * threshold, and can copy their values or save the picture. The check boxes, the slider and the
 * selected axis hold the state; event handlers change it and then have DrawGraph paint again,
 * which takes its curves from ShownAxes and its caption from CaptionText. DrawGraph works in any
 * rectangle, so the dialog and the saved image share it. Mouse handling draws between BeginDraw
 * and EndDraw, and host dialogs open only after that bracket is closed.
 */
#include "engine/clusterview/pca_axis_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/clusterview/profile_curves.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/text_cells.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/pca.h"
#include "engine/clusterview/view_parts.h"

// Carries the two check-box settings from one window to the next: DrawGraph stores them and the
// constructor reads them.
pcawindowprefstype pcawindowprefs;

namespace {

constexpr uint32_t axiscolour = 0x007F00;
constexpr const char* imagehelp = "HowTo/HowToSaveImagesPC.htm";
// The off-screen area an image is drawn into, and the image's size limits.
constexpr int32_t offscreenside = 2050;
constexpr int32_t imageminside = 100;
// Stays below the off-screen side because saving draws 20 rows more than the chosen height: at
// most 1999 + 20 = 2019, which fits in 2050.
constexpr int32_t imagemaxside = 2000;

// Cuts towards zero, so 104.9 gives 104. Grid lines, bands and ticks all use it and therefore land
// on the same pixel for the same position.
int32_t trunc(float v) { return static_cast<int32_t>(v); }

// A filled rectangle whose outline has the fill's colour.
void solidrect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(left, top, right, bottom);
}

}  // namespace

ShowPCAWindow::ShowPCAWindow(const char* title_, int32_t width, int32_t height, chipinstance* inst_, population* pop_)
    : KvDialog(title_, width, height, helptopic), inst(inst_), pop(pop_) {
    // The controls are placed from the bottom edge. Previous and Next end at x = 130, just left of
    // the caption bar that DrawGraph paints.
    const int32_t w = width, h = height;
    previous = newbutton(15, h - 66, 55, "Select previous axis", "Previous");
    next = newbutton(75, h - 66, 55, "Select next axis", " Next");
    close = newbutton(w - 60, h - 22, 50, "Close Dialog", "  Close");
    copy = newbutton(55, h - 22, 140, "Copy Values to Clipboard", "Copy Values to Clipboard");
    help = newbutton(10, h - 22, 40, "Show Help", " Help");
    save = newbutton(205, h - 22, 80, "Save Current PCA Image", "  Save Image");
    drawinverse = std::make_unique<KvCheckBox>(15, h - 45, 16, 16, pcawindowprefs.drawinverse != 0,
                                               "Show PCA axis inverse", "Draw Inverse");
    showall = std::make_unique<KvCheckBox>(120, h - 45, 16, 16, pcawindowprefs.showall != 0,
                                           "Show All axis with a weight > to specified one",
                                           "Show All PCA with weight > to ");
    // Weights are fractions, the slider works in percent. A first weight of 0.4 gives a range of 0
    // to 41 with a start at 20; 0.05 would give only 6, so the maximum is raised to 10 and the
    // start is 2.5. Without axes the table is not read.
    const float w1 = AxisCount() > 0 ? static_cast<float>(pcatable[0].weight) : 0.0f;
    const float maximum = std::max(10.0f, (w1 + 0.01f) * 100.0f);
    threshold = std::make_unique<KvSlider>(310, h - 45, 215, 16, 0.0f, maximum, w1 * 100.0f * 0.5f, sliderhint);
    // The list only borrows the pointer; threshold stays the owner.
    forwardsliders = {threshold.get()};
    threshold->SetUnit("%");
    threshold->step = 0.25f;
    // The slider has a meaning only while all axes are shown, so it follows that check box here
    // and again on every click on it.
    threshold->enabled = showall->checked;
    updatebuttonstates();
}

ShowPCAWindow::~ShowPCAWindow() = default;

// The table has as many axes as there are measures, so this count bounds both its rows and its
// columns. It is 0 without a table, which lets loops up to it read pcatable without a null test of
// their own.
uint32_t ShowPCAWindow::AxisCount() const {
    if (!pcatable) return 0;
    return std::min(curmatrix.nbrmeasures, kv_maxmeasures);
}

float ShowPCAWindow::ProfileScale() const {
    const float s = inst ? inst->profilescale[0] : 0.0f;
    // NaN, infinity, zero and negative scales all become 1, because DrawGraph divides by the
    // result for its Max and Min labels.
    return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

std::vector<uint32_t> ShowPCAWindow::ShownAxes() const {
    std::vector<uint32_t> axes;
    const uint32_t n = AxisCount();
    if (showall->checked) {
        // Stops at the first axis under the threshold, so it relies on weights in descending
        // order. Weights of 50, 30 and 4 percent with a threshold of 5 give axes 0 and 1; a weight
        // equal to the threshold is included.
        for (uint32_t k = 0; k < n && pcatable[k].weight * 100.0 >= threshold->value; ++k) axes.push_back(k);
    } else if (selectedaxis >= 0 && static_cast<uint32_t>(selectedaxis) < n) {
        axes.push_back(static_cast<uint32_t>(selectedaxis));
    }
    return axes;
}

std::string ShowPCAWindow::CaptionText() const {
    char text[96];
    if (showall->checked) {
        std::snprintf(text, sizeof text, "All PCAs with weigth > %.2f %%", static_cast<double>(threshold->value));
    } else {
        // An invalid selection shows a weight of 0 and leaves the table unread. The axis number
        // counts from 0, while the experiment labels in the graph count from 1.
        const bool valid = selectedaxis >= 0 && static_cast<uint32_t>(selectedaxis) < AxisCount();
        const double weight = valid ? pcatable[selectedaxis].weight * 100.0 : 0.0;
        std::snprintf(text, sizeof text, "PCA %d Value %.2f %%", selectedaxis, weight);
    }
    return text;
}

bool ShowPCAWindow::ValuesTable(KvString& text) const {
    const uint32_t n = AxisCount();
    // After the first failed append the && chain skips every later one, so false means that the
    // text is incomplete and should not be used.
    bool ok = text.Append("PCA\tValue") != 0;
    // An experiment without a name still gets its tab, so the columns below stay aligned with the
    // header.
    for (uint32_t j = 0; j < n; ++j)
        ok = ok && text.Printf("\t%s", j < curmatrix.expnames.size() ? flatcell(curmatrix.expnames[j]).c_str() : "") != 0;
    ok = ok && text.Append("\n") != 0;
    for (uint32_t i = 0; i < n; ++i) {
        ok = ok && text.Printf("PCA %u\t%.2f", i, pcatable[i].weight * 100.0) != 0;
        for (uint32_t j = 0; j < n; ++j) {
            // Missing components are written as NA, not as the number that marks them internally.
            const float c = pcatable[i].axis[j];
            ok = ok && (ismissing(c) ? text.Append("\tNA") : text.Printf("\t%f", static_cast<double>(c))) != 0;
        }
        ok = ok && text.Append("\n") != 0;
    }
    return ok;
}

// Stepping makes no sense while all axes are shown. This sets only the style; the buttons change
// on screen when DrawGraph or the caller draws them.
void ShowPCAWindow::updatebuttonstates() {
    const uint8_t style = showall->checked ? kvbuttondisabled : kvbuttonnormal;
    previous->style = style;
    next->style = style;
}

// ---- painting --------------------------------------------------------------------

void ShowPCAWindow::DrawGraph(int32_t x, int32_t y, int32_t W, int32_t H, bool withbuttons) {
    pcawindowprefs.drawinverse = drawinverse->checked;
    pcawindowprefs.showall = showall->checked;

    const uint32_t n = AxisCount();
    // F is the height of the plot frame, which runs from y + 5 to y + H - 25; the caption bar
    // takes the last 20 rows. With H = 430, F is 400 and the zero line lies at y + 205, the middle
    // of the frame.
    const int32_t F = H - 30;
    const int32_t zeroy = y + F / 2 + 5;

    // Background and the plot's frame.
    grsetcolor(0xA0A0A0);
    grsetfill(grfillsolid, 0xF0F0F0);
    grrectangle(x, y, x + W, y + H - 20);
    grsetcolor(0xB0B0B0);
    grsetfill(grfillhollow, 0xB0B0B0);
    grrectangle(x + 10, y + 5, x + W - 10, y + H - 25);

    // Experiment positions (a single experiment stands at the left edge).
    std::vector<float> px(std::max<uint32_t>(n, 1));
    // W = 520 and 11 experiments give 500 / 10 = 50 pixels between neighbours. The test on n
    // avoids a division by zero, and px keeps at least one element even without experiments.
    const float spacing = n > 1 ? static_cast<float>(W - 20) / static_cast<float>(n - 1) : 0.0f;
    for (uint32_t i = 0; i < px.size(); ++i) px[i] = static_cast<float>(x + 10) + spacing * static_cast<float>(i);

    // Bands of the attribute groups of the raw-data pane.
    const KvZMRawTable* raw = resultparts.rawwindow ? &resultparts.rawwindow->table : nullptr;
    // Bands need a group flag for each of the n positions; a shorter list draws none.
    if (raw && n > 1 && raw->groupstart.size() >= n) {
        // Position 0 opens the first group whatever its flag says. If no other position starts a
        // group, no bands are drawn.
        std::vector<uint32_t> starts{0};
        for (uint32_t p = 1; p < n; ++p)
            if (raw->groupstart[p]) starts.push_back(p);
        if (starts.size() > 1) {
            static constexpr uint32_t fills[3] = {0xF0F0F0, 0xFFE0E0, 0xE0FFE0};
            static constexpr uint32_t inks[3] = {0x404040, 0x800000, 0x008000};
            // Halfway between the last experiment of one group and the first of the next:
            // positions 100 and 150 meet at 125. It reads px[p - 1], so p must be at least 1,
            // which holds because only groups after the first ask for it.
            auto boundary = [&](uint32_t p) { return trunc((px[p] + px[p - 1]) / 2.0f); };
            const int32_t a = raw->groupattribute;
            // Null when no valid attribute is chosen; the bands are then drawn without labels.
            const std::vector<std::string>* values =
                a >= 0 && static_cast<size_t>(a) < curmatrix.attrvalues.size() ? &curmatrix.attrvalues[size_t(a)]
                                                                               : nullptr;
            for (size_t g = 0; g < starts.size(); ++g) {
                const int32_t left = g == 0 ? trunc(px[0]) : boundary(starts[g]);
                const int32_t right = g + 1 == starts.size() ? trunc(px[n - 1]) : boundary(starts[g + 1]);
                solidrect(left, y + 6, right, y + H - 26, fills[g % 3]);
                if (g > 0) {
                    grsetcolor(0x808080);
                    grline(left - 1, y + 5, left - 1, y + H - 25);
                }
                const uint32_t p = starts[g];
                // Translates a display position into the experiment's index in the attribute
                // values; without an entry the position itself is used.
                const uint32_t e = p < raw->experimentat.size() ? raw->experimentat[p] : p;
                if (!values || e >= values->size()) continue;
                int32_t cl = 0, ct = 0, cr = 0, cb = 0;
                // The clipping is saved and put back after the label, so a long value is cut at
                // its own band and later drawing is not confined to it.
                hostcb.getgrclipping(&cl, &ct, &cr, &cb);
                hostcb.setgrclipping(left + 2, y + 6, right - 2, y + H - 26);
                const int32_t lx = left + 2 + (g == 0 ? 6 : 0);
                grsetcolor(inks[g % 3]);
                grouttext(lx, y + 19, (*values)[e].c_str());
                // The second copy, one pixel to the right, makes the label look bold.
                grouttext(lx + 1, y + 19, (*values)[e].c_str());
                hostcb.setgrclipping(cl, ct, cr, cb);
            }
        }
    }

    // Grid.
    grsetcolor(0xB0B0B0);
    // Eighths of the plot height without the middle one, which the zero axis takes.
    const int32_t rows[6] = {F / 8, F / 4, 3 * F / 8, 5 * F / 8, 3 * F / 4, 7 * F / 8};
    for (int32_t r : rows) grline(x + 10, y + 5 + r, x + W - 10, y + 5 + r);
    if (n > 1) {
        // Thins the vertical lines to at least 10 pixels apart: at a spacing of 4 the step becomes
        // 3. The bound n - 1 keeps px[step] inside the vector when even the whole width is too
        // narrow.
        uint32_t step = 1;
        while (step < n - 1 && px[step] - px[0] < 10.0f) ++step;
        for (uint32_t i = 0; i < n; i += step) grline(trunc(px[i]), y + 5, trunc(px[i]), y + H - 25);
    }

    auto axes = [&] {
        grsetcolor(axiscolour);
        grline(x + 10, y + 5, x + 10, y + H - 25);
        grfantriangleh(x + 10, y + 5, x + 10, y + 15, 11, axiscolour);
        grsetcolor(axiscolour);
        grline(x + 10, zeroy, x + W - 10, zeroy);
        grfantrianglev(x + W - 10, zeroy, x + W - 20, zeroy, 11, axiscolour);
    };
    axes();

    const float s = ProfileScale();
    char text[64];
    grsetcolor(0x000000);
    // The scale is turned back into a data value: 0.5 gives a maximum of 2.00.
    std::snprintf(text, sizeof text, "Max %.2f", 1.0 / s);
    grouttext(x + 18, y + 7, text);
    std::snprintf(text, sizeof text, "Min -%.2f", 1.0 / s);
    grouttext(x + 18, y + H - 40, text);

    // Curves.  A negated component stays missing when it is missing.
    std::vector<float> inverse(n);
    for (uint32_t k : ShownAxes()) {
        const float* v = pcatable[k].axis;
        // Colours repeat after 15 axes, so axis 15 looks like axis 0.
        const uint32_t colour = grpalette[k % 15];
        // The inverse goes first, so the real curve lies on top where the two cross.
        if (drawinverse->checked) {
            for (uint32_t i = 0; i < n; ++i) inverse[i] = ismissing(v[i]) ? kv_missing : -v[i];
            grdrawprofile(inverse.data(), px.data(), n, colour, false, y + 5, F, s, false);
        }
        grdrawprofile(v, px.data(), n, colour, true, y + 5, F, s, false);
    }

    // The curves may cover the axes.
    axes();
    // Far enough left for the first experiment to pass the distance test. At a spacing of 12,
    // labels 1, 4 and 7 appear, 36 pixels apart. The loop ends before the last experiment, which
    // stays without a label at the right edge.
    float last = -100.0f;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        if (px[i] - last <= 30.0f) continue;
        last = px[i];
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(i + 1));
        grhalotext(trunc(px[i]) + 5, y + H / 2 - 20, text, true);
        grsetcolor(0x000000);
        grline(trunc(px[i]), y + F / 2 + 8, trunc(px[i]), y + F / 2 + 2);
    }

    // Caption bar.
    solidrect(x + 130, y + H - 20, x + W, y + H, 0x804000);
    grbevel(x + 130, y + H - 20, x + W, y + H);
    grhalotext(x + 140, y + H - 14, CaptionText().c_str(), false);

    // The saved image leaves the buttons out; in the dialog they are drawn with the graph so that
    // they show their current style.
    if (withbuttons) {
        updatebuttonstates();
        previous->Draw();
        next->Draw();
    }
}

void ShowPCAWindow::FormCreate() {
    BeginDraw();
    // The background covers the whole client area and must come before the graph and the controls.
    grgradientpanel(0, 0, clientwidth, clientheight);
    DrawGraph(10, 10, clientwidth - 20, clientheight - 60, true);
    drawinverse->Draw();
    showall->Draw();
    threshold->Draw();
    close->Draw();
    help->Draw();
    copy->Draw();
    save->Draw();
    EndDraw();
    Repaint();
}

// Opens no drawing bracket and asks for no repaint; that is up to the caller. The rectangle must
// match the one in FormCreate, or an update would not cover the old graph.
void ShowPCAWindow::redrawgraph() { DrawGraph(10, 10, clientwidth - 20, clientheight - 60, true); }

// ---- events ------------------------------------------------------------------------

void ShowPCAWindow::KeyDown(uint8_t, uint8_t, int32_t, int32_t) {}

const char* ShowPCAWindow::MouseHint(int32_t x, int32_t y) {
    for (const KvButton* b : {previous.get(), next.get(), close.get(), copy.get()})
        if (const char* h = b->HintAt(x, y)) return h;
    if (const char* h = showall->HintAt(x, y)) return h;
    if (const char* h = drawinverse->HintAt(x, y)) return h;
    if (const char* h = save->HintAt(x, y)) return h;
    if (const char* h = help->HintAt(x, y)) return h;
    // The slider's answer serves only as a hit test; the text is the fixed hint.
    if (threshold->HintAt(x, y)) return sliderhint;
    return nullptr;
}

void ShowPCAWindow::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    // The host's help, clipboard, message and prompt run outside the
    // drawing bracket: a modal host dialog may take the drawing device.
    enum { none, openhelp, copytable, asknumber } after = none;
    if (help->Click(x, y)) {
        help->Draw();
        after = openhelp;
    } else if (save->Click(x, y)) {
        save->Draw();
        saveimage();  // closes the bracket and repaints itself
        // Returns here because saveimage has already ended the bracket; going on would end it a
        // second time.
        return;
    } else if (copy->Click(x, y)) {
        copy->Draw();
        after = copytable;
    } else if (close->Click(x, y)) {
        close->Draw();
        Close(1);
    } else if (previous->Click(x, y)) {
        const int32_t n = static_cast<int32_t>(AxisCount());
        // Wraps round and repairs a bad index: with 5 axes, 3 goes to 2, while 0 and an
        // out-of-range 9 go to 4. Without axes the index is left alone.
        if (n > 0) selectedaxis = selectedaxis <= 0 || selectedaxis > n - 1 ? n - 1 : selectedaxis - 1;
        redrawgraph();
    } else if (next->Click(x, y)) {
        const int32_t n = static_cast<int32_t>(AxisCount());
        // The mirror image of Previous: with 5 axes, 4 and any negative index go to 0.
        if (n > 0) selectedaxis = selectedaxis < 0 || selectedaxis >= n - 1 ? 0 : selectedaxis + 1;
        redrawgraph();
    } else if (drawinverse->Click(x, y)) {
        drawinverse->Draw();
        redrawgraph();
    } else if (showall->Click(x, y)) {
        showall->Draw();
        // The slider's state is updated before it is drawn, so it appears enabled or disabled at
        // once.
        threshold->enabled = showall->checked;
        updatebuttonstates();
        threshold->Draw();
        redrawgraph();
    } else if (threshold->HitValueBox(x, y)) {
        after = asknumber;
    }
    EndDraw();
    Repaint();
    switch (after) {
        case openhelp:
            hostcb.showhelp(helptopic);
            break;
        case copytable:
            copyvalues();
            break;
        case asknumber:
            askthreshold();
            break;
        case none:
            break;
    }
}

void ShowPCAWindow::copyvalues() {
    KvString text;
    // The whole text is built before the clipboard is touched, so a failure leaves the old
    // clipboard contents in place.
    if (!ValuesTable(text)) {
        showmsg(0, "Not enough memory to copy the values.");
        return;
    }
    hostcb.txt2clipboard(text.text());
    showmsg(0, "Clipboard filled.");
}

void ShowPCAWindow::askthreshold() {
    const int32_t lo = static_cast<int32_t>(std::lround(threshold->minimum));
    const int32_t hi = static_cast<int32_t>(std::lround(threshold->maximum));
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "Choose a value between %d and %d %%.", lo, hi);
    // The host's prompt holds at most 255 characters and a terminator.
    char answer[256];
    std::snprintf(answer, sizeof answer, "%.2f", static_cast<double>(threshold->value));
    // A refused prompt leaves the threshold and the picture as they were.
    if (!hostcb.gettext(prompt, answer)) return;
    // The host wrote into the buffer, so the terminator is set again before the text is parsed.
    answer[sizeof answer - 1] = '\0';
    // A whole number: "12.7" is 12.
    const long v = std::strtol(answer, nullptr, 10);
    if (static_cast<float>(v) < threshold->minimum || static_cast<float>(v) > threshold->maximum) {
        showmsg(0, "Value must be between %d and %d %%.", lo, hi);
        return;
    }
    threshold->value = static_cast<float>(v);
    // Needs a bracket of its own, because MouseDown closed the earlier one before calling this.
    BeginDraw();
    threshold->Draw();
    redrawgraph();
    EndDraw();
    Repaint();
}

void ShowPCAWindow::saveimage() {
    // Ends the bracket that MouseDown opened, ahead of the host's size dialog and the switch to
    // off-screen drawing.
    EndDraw();
    if (!HasWindow()) return;
    // The current device is kept so that it can be selected again once the image is done.
    const uint8_t before = hostcb.getgrdevice();
    const uint8_t window = static_cast<uint8_t>(windownumber);
    // Released further down on both paths, whether the user confirms or cancels; a return added in
    // between would leak the area.
    hostcb.GrOffScreenAlloc(windownumber, offscreenside, offscreenside);
    // Proposed 600 x 400; confirmed, the host answers the chosen size less 1.
    int32_t width = 600, height = 400;
    const bool confirmed = hostcb.getsavegrwinareadata(imageminside, imagemaxside, imageminside, imagemaxside,
                                                       &width, &height, imagehelp) != 0;
    // The answer is the host's: a size that does not fit the off-screen
    // area is not drawn.
    if (confirmed && width > 0 && width < imagemaxside && height > 0 && height < imagemaxside) {
        grselectdevice(window);
        grenv.pencolor = grnocolor;
        // The extra 20 rows push the caption bar out of the picture: at a height of 400 the bar
        // covers 400 to 420, and only the rows above it are saved.
        DrawGraph(0, 0, width, height + 20, false);
        hostcb.savegrwinarea(windownumber, 0, 0, width, height);
    }
    hostcb.GrOffScreenFree(windownumber);
    // The drawing state may still point at the released area.
    grselectdevice(before);
    // Repaints the whole dialog in its own bracket, as the caller returns without drawing anything
    // more.
    FormCreate();
}

int32_t ShowPCAWindow::MouseOk4Drag(int32_t x, int32_t y, uint8_t modifiers) {
    // Stored before the base class handles the drag, so code that runs from there already sees the
    // current modifiers.
    lastmodifiers = modifiers;
    return KvDialog::MouseOk4Drag(x, y, modifiers);
}

void ShowPCAWindow::SlidersMoved(slidermove what, KvSlider& slider) {
    KvDialog::SlidersMoved(what, slider);
    // The graph is not redrawn during a drag, only on the other kinds of move, and after the base
    // class has handled them.
    if (what != slidermove::drag) redrawgraph();
}
