// Painting and events of the "Raw Data" window (RawWindow and its table,
// result_window_parts.h): header, experiment table, splitter, value curves
// and footer on graphics device 2.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/annotation_db.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace {

constexpr const char* imagehelp = "HowTo/HowToSaveImagesPC.htm";

// Gives null for a negative or too large gene number, so -1 can stand for "no gene"; the entry
// itself can be null too, and callers test the result.
const objdatatype* generecord(int32_t g) {
    return g >= 0 && size_t(g) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(g)] : nullptr;
}

uint32_t experimentcount() { return curmatrix.nbrmeasures; }

// The experiment shown at display row `row`.
uint32_t experimentof(const KvZMRawTable& t, int32_t row) {
    // Rows that the display order does not cover stand for the experiment of the same number.
    return size_t(row) < t.experimentat.size() ? t.experimentat[size_t(row)] : uint32_t(row);
}

// Returns a reference, so the empty result must be a static string that outlives the call. An
// unknown attribute or a value list that is too short gives that empty text.
const std::string& attributetext(int32_t a, uint32_t e) {
    static const std::string none;
    if (a < 0 || size_t(a) >= curmatrix.attrvalues.size()) return none;
    const std::vector<std::string>& v = curmatrix.attrvalues[size_t(a)];
    return e < v.size() ? v[e] : none;
}

// A null array and an experiment out of range both read as missing, which lets callers pass a
// gene's arrays on unchecked.
float valueof(const float* v, uint32_t e) { return v && e < experimentcount() ? v[e] : kv_missing; }

// A class-marker gene the filter rejected shows no class-marker values.
bool rejected(const objdatatype* r) { return !r || r->filterstatus != 0; }

void frame(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t pen, uint32_t fill) {
    grsetcolor(pen);
    grsetfill(grfillsolid, fill);
    grrectangle(l, t, r, b);
}

// With w = 420 and five experiments the positions are 10, 110, 210, 310 and 410. The drawing and
// the hit test in MouseDown both use this function, so a click meets the lines that were drawn.
std::vector<float> curvex(int32_t w) {
    const uint32_t n = experimentcount();
    std::vector<float> xs(n);
    for (uint32_t i = 0; i < n; ++i) xs[i] = n > 1 ? 10.0f + float(i) * float(w - 20) / float(n - 1) : float(w / 2);
    return xs;
}

// The shown gene's values of one value column, one per experiment.
std::vector<float> columnvalues(const KvZMRawTable& t, int32_t column) {
    std::vector<float> v(experimentcount());
    for (uint32_t e = 0; e < v.size(); ++e) v[e] = t.CellValue(column, e);
    return v;
}

// One value curve with its axis on the left (`left`) or right.
void valuecurve(const float* v, uint32_t colour, bool left, int32_t w, int32_t top, int32_t bottom) {
    const int32_t L = 10, R = w - 10, T = top + 5, B = bottom - 5;
    const int32_t ax = left ? L : R;
    grsetcolor(colour);
    grline(ax, T, ax, B);
    grline(left ? L + 1 : R - 1, T, left ? L + 1 : R - 1, B);
    grfantriangleh(ax, T, ax, T + 10, 11, colour);
    // The right curve's legend box sits 20 pixels lower, so both legends can be read when both
    // curves are drawn.
    const int32_t dy = left ? 0 : 20;
    grsetcolor(colour);
    grsetfill(grfillhollow, colour);
    grrectangle(L + 100, T + 5 + dy, L + 180, T + 21 + dy);
    grrectangle(L + 101, T + 6 + dy, L + 179, T + 20 + dy);
    grsetcolor(0x000000);
    hostcb.fontstyle(1);
    if (left)
        grouttext(L + 108, T + 6, "Normalized");
    else if (classmarkermode.load())
        grouttext(L + 120, T + 26, "Display");
    else
        grouttext(L + 125, T + 26, "Used");
    hostcb.fontstyle(0);
    const uint32_t n = experimentcount();
    float lo = 0.0f, hi = 0.0f;
    bool any = false;
    for (uint32_t e = 0; v && e < n; ++e) {
        // Missing and non-finite values must not enter the range: one infinity would make the
        // scale useless for every other point.
        if (ismissing(v[e]) || !std::isfinite(v[e])) continue;
        lo = any ? std::min(lo, v[e]) : v[e];
        hi = any ? std::max(hi, v[e]) : v[e];
        any = true;
    }
    // Equal values would divide by a range of zero below. The axis and legend are already drawn at
    // this point, so such a gene still shows them, without a curve.
    if (!any || std::fabs(hi - lo) < 1e-6f || T >= B) return;
    // The range maps onto T..B directly: dividing by the maximum (or the
    // minimum near a zero maximum) breaks down when either is near zero.
    const double y0 = T + double(B - T) * hi / (double(hi) - lo);
    auto yof = [&](float value) {
        return int32_t(std::clamp(T + (double(hi) - value) * double(B - T) / (double(hi) - lo), -32000.0, 32000.0));
    };
    grsetcolor(colour);
    // Zero lies strictly inside the range only when the signs differ; otherwise y0 would fall on
    // or beyond the plot's edge.
    if (hi > 0.0f && lo < 0.0f) {
        grline(L, int32_t(y0), R, int32_t(y0));
        grline(L, int32_t(y0) + 1, R, int32_t(y0) + 1);
    }
    char text[32];
    grsetcolor(0x000000);
    std::snprintf(text, sizeof text, "%.2f", double(lo));
    // Texts at the right axis end 10 pixels before it, so their width has to be measured first;
    // those at the left axis start at a fixed x.
    const int32_t wl = left ? 0 : hostcb.getstringwidth(grenv.device, text);
    grouttext(left ? L + 10 : R - 10 - wl, B - 15, text);
    std::snprintf(text, sizeof text, "%.2f", double(hi));
    const int32_t wh = left ? 0 : hostcb.getstringwidth(grenv.device, text);
    grouttext(left ? L + 10 : R - 10 - wh, T + 3, text);
    const std::vector<float> xs = curvex(w);
    grsetcolor(colour);
    auto present = [&](uint32_t e) { return e < n && !ismissing(v[e]) && std::isfinite(v[e]); };
    // A segment joins two neighbours only when both have a value, so a gap stays open. For the
    // values 1, missing, 2, 3 the last two are joined, and the first, which no segment would show,
    // gets a cross.
    for (uint32_t e = 0; e < n; ++e) {
        if (!present(e)) continue;
        const int32_t x = int32_t(xs[e]), y = yof(v[e]);
        if (e + 1 < n && present(e + 1)) grline(x, y, int32_t(xs[e + 1]), yof(v[e + 1]));
        const bool lonely = (e == 0 || !present(e - 1)) && (e + 1 == n || !present(e + 1));
        if (lonely) {
            grline(x - 5, y - 5, x + 5, y + 5);
            grline(x - 5, y + 5, x + 5, y - 5);
        }
    }
}

}  // namespace

// ---- the table's rows ------------------------------------------------------------

float KvZMRawTable::GeneValue(int32_t gene, int32_t column, uint32_t e) {
    // Works out one table cell from the gene's arrays. In the class-marker mode the used and raw
    // columns switch to the marker arrays, while the normalised and control columns read the same
    // sources in both modes.
    const objdatatype* r = generecord(gene);
    if (!r || e >= experimentcount()) return kv_missing;
    const bool classmarker = classmarkermode.load() != 0;
    // The class-marker values count only for a gene the filter kept, at an
    // experiment the analysis uses.
    const bool markershown = classmarker && !rejected(r) && resultwindow.experimentinuse(e);
    switch (column) {
    case usedcolumn:
        if (classmarker) return markershown ? valueof(r->markerdata, e) : kv_missing;
        return valueof(usedvaluesof(r), e);
    case normalisedcolumn: return valueof(normalisedvaluesof(r), e);
    case rawcolumn: {
        if (classmarker) return markershown ? valueof(r->markerview, e) : kv_missing;
        const float* control = controlvaluesof(r);
        const float used = valueof(usedvaluesof(r), e), norm = valueof(normalisedvaluesof(r), e);
        // The raw value is not read from an array here but rebuilt as normalised times control:
        // 1.5 with a control of 200 gives 300. An experiment whose used value is missing shows
        // none, even if the other two are present.
        if (!control || ismissing(used) || ismissing(norm)) return kv_missing;
        return norm * control[e];
    }
    case controlcolumn: {
        const float* control = controlvaluesof(r);
        // Without control values the column shows the neutral factor 1, whereas the raw column
        // shows missing.
        return control ? control[e] : 1.0f;
    }
    default: return kv_missing;
    }
}

// Paints one experiment's row, cell by cell: the row number, the attribute texts, then the four
// value columns. The clip found on entry is the table's, and each cell narrows it for its text, so
// it must be put back at the end.
void KvZMRawTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t, int32_t y1) {
    const bool selected = row == selectedrow;
    const bool flagged = size_t(row) < rowflags.size() && rowflags[size_t(row)];
    const uint32_t fill = selected ? 0xA06060u : flagged ? 0xA08080u : (row & 1) ? 0xE0E0E0u : 0xF0F0F0u;
    const uint32_t ink = selected || flagged ? 0xFFFFFFu : 0x000000u;
    const uint32_t e = experimentof(*this, row);
    const objdatatype* r = generecord(gene);
    // Five columns are fixed, the row number and four values; what remains are the attributes.
    const int32_t attributes = columncount - 5;
    float pos = float(x0);
    const float w = float(width - 17);
    char text[64];
    int32_t l = 0, t = 0, rr = 0, b = 0;
    const bool clipped = hostcb.getgrclipping(&l, &t, &rr, &b) != 0;
    for (int32_t c = 0; c < columncount; ++c) {
        const float next = pos + w * columnwidths[size_t(c)];
        // The position is summed as a float and rounded per edge, so one cell's right edge equals
        // the next one's left edge and rounding errors cannot pile up into gaps.
        const int32_t cx = roundint(pos), nx = roundint(next);
        // The current attribute's column is green except in the selected row, where the selection
        // colour has to run through unbroken.
        const bool currentattr = c >= 1 && c <= attributes && c - 1 == groupattribute && !selected;
        const uint32_t cell = currentattr ? ((row & 1) ? 0x006F00u : 0x007F00u) : fill;
        // The cell's fill within the table's clip; its text within the cell.
        if (clipped) hostcb.setgrclipping(l, t, rr, b);
        frame(cx, y0, nx, y1, cell, cell);
        grsetcolor(0xB0B0B0);
        grline(cx, y0, cx, y1);
        // Horizontally the text is held inside its cell; vertically the table's clip is kept, so a
        // row that is partly scrolled out does not write over the header.
        hostcb.setgrclipping(cx, clipped ? t : y0, nx - 1, clipped ? b : y1);
        grsetcolor(currentattr ? 0xFFFFFFu : ink);
        if (c == 0) {
            std::snprintf(text, sizeof text, "%2d", row + 1);
            const int32_t off = (int32_t(next - pos) - 15) / 2 + 3;
            grouttext(cx + off, y0, text);
            grouttext(cx + off + 1, y0, text);
        } else if (c <= attributes) {
            hostcb.fontstyle(1);
            grouttext(cx + 3, y0, attributetext(c - 1, e).c_str());
            hostcb.fontstyle(0);
        } else if (r) {
            // The value columns count from 0 after the attributes: with three attributes, column 4
            // is value 0 (used) and column 7 is value 3 (control).
            const float v = CellValue(c - attributes - 1, e);
            if (ismissing(v) || !std::isfinite(v)) {
                grsetcolor(0x0000FF);
                grouttext(cx + 3, y0, "N/A");
                grouttext(cx + 4, y0, "N/A");
            } else {
                std::snprintf(text, sizeof text, "%.3f", double(v));
                grouttext(cx + 3, y0, text);
            }
        }
        pos = next;
    }
    if (clipped)
        hostcb.setgrclipping(l, t, rr, b);
    else
        hostcb.setgrclipping(0, 0, 0, 0);
}

// ---- the window ---------------------------------------------------------------------

void RawWindow::Layout() {
    // The saved settings are taken over at the first layout only. Later layouts, such as those
    // during a splitter drag, must not overwrite what the user has changed since.
    if (!prefsread) {
        prefsread = 1;
        if (ZMPreferences* p = currentpreferences()) {
            normalised->checked = p->rawwincb1 ? 1 : 0;
            used->checked = p->rawwincb2 ? 1 : 0;
            curvesheight = p->rawwincurvesheight;
        }
    }
    // Without experiment attributes no attribute is current.
    if (curmatrix.attrvalues.empty()) table.groupattribute = -1;
    // The lower limit comes first, so in a low window the upper one wins. At height 600 a wish of
    // 30 becomes 100 and one of 500 becomes 450; at height 220 the result is 70.
    if (curvesheight < 100) curvesheight = 100;
    if (curvesheight > height - 150) curvesheight = height - 150;
    const int32_t H = curvesheight;
    table.PlaceExperiments();
    // "Axis", the attributes, then the four value columns.
    const int32_t attributes = table.columncount - 5;
    // An empty first title marks a table that has not been set up. Titles and widths are filled in
    // once, and later layouts leave them as they are.
    if (attributes >= 0 && table.columntitles[0][0] == 0) {
        table.SetColumnTitle(0, "Axis");
        table.columnwidths[0] = 0.055f;
        for (int32_t a = 0; a < attributes; ++a) {
            table.SetColumnTitle(a + 1, size_t(a) < curmatrix.attrnames.size() ? curmatrix.attrnames[size_t(a)].c_str() : "");
            table.columnwidths[size_t(a) + 1] = 0.55f / float(attributes);
        }
        const char* values[4] = {"Used", "Normalized", classmarkermode.load() ? "For display" : "Raw", "Control"};
        for (int32_t k = 0; k < 4; ++k) {
            table.SetColumnTitle(attributes + 1 + k, values[k]);
            // The widths are shares of the row and add up to about 1: 0.055 + 0.55 + 4 x 0.1 with
            // attributes, 0.055 + 4 x 0.236 without.
            table.columnwidths[size_t(attributes + 1 + k)] = attributes > 0 ? 0.1f : 0.236f;
        }
    }
    // At height 600 with H = 200 the table ends at 395, the splitter takes 395..400, the curves
    // 400..580 and the footer the last 20 pixels. Draw and the mouse methods repeat these offsets,
    // so they must change together.
    table.SetBounds(0, headerheight, width, height - headerheight - H - 5);
    normalised->x = 10;
    normalised->y = height - 18 + 1;
    used->x = 150;
    used->y = height - 18 + 1;
    publish->SetBounds(270, height - 16, 80, 16);
    attribute->SetBounds(width - 115, 35, 110, 16);
}

// Only stores the size and places the parts; painting is left to the caller.
void RawWindow::Resize(int32_t w, int32_t h) {
    width = w;
    height = h;
    Layout();
}

// The button gets style 1 only when a gene is shown and at least one curve would be drawn. A tick
// in the second box does not count while that box is disabled.
void RawWindow::UpdatePublish() {
    const bool shown = table.gene >= 0;
    const bool any = normalised->checked || (used->checked && used->enabled);
    publish->style = shown && any && !(!used->enabled && !normalised->checked) ? 1 : 2;
}

// Takes the vertical extent as arguments and the horizontal one from the member width. That lets
// MouseDown paint the same curves into a picture of another size. Without a gene it stops after
// the grid and the selection bar.
void RawWindow::DrawCurves(int32_t top, int32_t bottom) {
    const int32_t w = width;
    frame(0, top, w, bottom, 0xB0B0B0, 0xFFFFFF);
    const int32_t L = 10, R = w - 10, T = top + 5, B = bottom - 5;
    grsetcolor(0xB0B0B0);
    grsetfill(grfillhollow, 0xB0B0B0);
    grrectangle(L, T, R, B);
    for (int32_t i = 1; i < 8; ++i) grline(L, T + (B - T) * i / 8, R, T + (B - T) * i / 8);
    const std::vector<float> xs = curvex(w);
    const uint32_t n = uint32_t(xs.size());
    if (n > 1) {
        uint32_t k = 1;
        while (k < n - 1 && xs[k] - xs[0] < 10.0f) ++k;
        for (uint32_t i = 0; i < n; i += k) grline(int32_t(xs[i]), T, int32_t(xs[i]), B);
    }
    const int32_t sel = table.selectedrow;
    if (sel >= 0 && uint32_t(sel) < n) {
        const int32_t x = int32_t(xs[size_t(sel)]);
        grsetcolor(0xA08080);
        for (int32_t d = -1; d <= 1; ++d) grline(x + d, top, x + d, bottom);
        const uint32_t e = experimentof(table, sel);
        // The bar is labelled with the experiment's name when no attribute is current or in the
        // class-marker mode, and otherwise with the current attribute's value.
        const std::string label = table.groupattribute < 0 || classmarkermode.load()
                                      ? (e < curmatrix.expnames.size() ? curmatrix.expnames[e] : std::string())
                                      : attributetext(table.groupattribute, e);
        int32_t l = 0, t = 0, r = 0, b = 0;
        const bool clipped = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
        hostcb.setgrclipping(0, top, w, bottom - 10);
        // In the left half the label stands to the right of the bar and in the right half to its
        // left, so it does not run out of the pane.
        const int32_t lx = uint32_t(sel) < n / 2 ? x + 4 : x - 14;
        grsetcolor(0x000000);
        // The label runs downwards, one character every 11 pixels; the clip above cuts a long one
        // off 10 pixels before the bottom.
        for (size_t i = 0; i < label.size(); ++i) {
            const char c[2] = {label[i], 0};
            grouttext(lx, top + 10 + 11 * int32_t(i), c);
        }
        if (clipped)
            hostcb.setgrclipping(l, t, r, b);
        else
            hostcb.setgrclipping(0, 0, 0, 0);
    }
    if (!generecord(table.gene)) return;
    if (normalised->checked)
        valuecurve(columnvalues(table, KvZMRawTable::normalisedcolumn).data(), 0x007F00, true, w, top, bottom);
    // The second curve: the used values, in the class-marker analysis the
    // display values.
    const int32_t second = classmarkermode.load() ? KvZMRawTable::rawcolumn : KvZMRawTable::usedcolumn;
    if (used->checked && used->enabled) valuecurve(columnvalues(table, second).data(), 0x0000FF, false, w, top, bottom);
}

// Paints onto whichever device is selected, so callers select the raw-data window first and
// repaint afterwards. The footer's background has to come before the check boxes and the button,
// which lie on it.
void RawWindow::Draw() {
    const int32_t w = width, h = height, H = curvesheight;
    // Header.
    grgradientpanel(0, 0, w, headerheight);
    grhalotext(5, 6 + 3, "Orf", true);
    grhalotext(5, 20 + 3, "Description", true);
    grhalotext(5, 34 + 3, "Genbank Acc. #", true);
    grsetcolor(0x000000);
    const objdatatype* r = generecord(table.gene);
    if (!r) {
        grouttext(105, 2, "Select a gene to display values");
    } else {
        grouttext(105, 2, r->name ? r->name : "");
        grouttext(105, 17, r->description ? r->description : "");
        if (chipprepared.annotdb)
            if (const char* acc = chipprepared.annotdb->Accession(uint32_t(table.gene))) grouttext(105, 31, acc);
    }
    attribute->Draw();
    table.Draw();
    // Splitter, curves, footer.
    frame(0, h - H - 5, w, h - H, 0x808080, 0x808080);
    frame(0, h - H - 4, w, h - H - 1, 0xC4B6AA, 0xC4B6AA);
    DrawCurves(h - H, h - 20);
    grgradientpanel(0, h - 20, w, h);
    normalised->Draw();
    used->Draw();
    UpdatePublish();
    publish->Draw();
}

// Shows gene g, or none when g is negative. It can be called while another window's device is
// selected, so the device is noted first and selected again at the end.
void RawWindow::SetGene(int32_t g, bool force) {
    const uint8_t before = hostcb.getgrdevice();
    if (g < 0) {
        table.gene = -1;
        normalised->enabled = 0;
        used->enabled = 0;
        UpdatePublish();
    } else {
        normalised->enabled = 1;
        // In the class-marker mode a gene the filter rejected has no display values, so its second
        // curve cannot be switched on.
        used->enabled = classmarkermode.load() && rejected(generecord(g)) ? 0 : 1;
        UpdatePublish();
        // The same gene is not painted again unless forced. This return comes before the device is
        // changed, so nothing has to be put back.
        if (!force && table.gene == g) return;
        table.gene = g;
    }
    // The window may have been shown at another size since its last resize.
    int32_t w = 0, h = 0;
    hostcb.getwinhw(kv_winrawdata, &w, &h);
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    }
    grselectdevice(kv_winrawdata);
    Layout();
    Draw();
    hostcb.repaint();
    grselectdevice(before == 255 ? 0 : before);
}

// Offers the press to the parts in turn: save button, attribute button, check boxes, table, then
// the curves. The first one that takes it ends the search, and false means that the press met none
// of them.
bool RawWindow::MouseDown(int32_t x, int32_t y) {
    const int32_t w = width, h = height, H = curvesheight;
    if (publish->Click(x, y)) {
        Draw();
        hostcb.repaint();
        // The picture is painted off screen, in an area larger than the biggest size allowed
        // below, 2000 by 2000. It must be freed before the window itself is drawn again.
        hostcb.GrOffScreenAlloc(kv_winrawdata, 2050, 2200);
        grselectdevice(kv_winrawdata);
        int32_t iw = 300, ih = 300;
        if (hostcb.getsavegrwinareadata(100, 2000, 100, 2000, &iw, &ih, imagehelp) && iw >= 100 && iw <= 2000 &&
            ih >= 100 && ih <= 2000) {
            // DrawCurves reads the member width, so the picture's width is lent to it and the
            // window's put back before the closing Draw.
            const int32_t keep = width;
            width = iw;
            DrawCurves(0, ih);
            hostcb.savegrwinarea(kv_winrawdata, 0, 0, iw, ih);
            width = keep;
        }
        hostcb.GrOffScreenFree(kv_winrawdata);
        grselectdevice(kv_winrawdata);
        Draw();
        hostcb.repaint();
        return true;
    }
    if (attribute->Click(x, y)) {
        Draw();
        hostcb.repaint();
        std::vector<std::string> items(curmatrix.attrnames.begin(), curmatrix.attrnames.end());
        items.push_back("(None)");
        // "(None)" is the last item and stands for attribute -1: with three attributes it is item
        // 3, and choosing 3 stores -1.
        const int32_t none = int32_t(items.size()) - 1;
        int32_t chosen[3] = {table.groupattribute < 0 ? none : table.groupattribute, 0, 0};
        if (resultdialoghooks.chooseaxes("Choose the attribute to display", 300, 200, 1, items, chosen, "Attribute",
                                         "Choose the attribute to show") &&
            chosen[0] >= 0 && chosen[0] <= none) {
            table.groupattribute = chosen[0] == none ? -1 : chosen[0];
            SearchAttribute(false);
            grselectdevice(kv_winrawdata);
            Draw();
            hostcb.repaint();
            // The plots elsewhere take their bands and labels from this table's attribute and
            // segment starts, so the closest clusters and the main panes are painted again too.
            // The raw-data device is selected again at the end.
            resultview.closestrefresh = 1;
            if (chipindi* shown = displayedsolution()) {
                grselectdevice(kv_winclosest);
                clusterwindowhooks.closestclusters(shown, false);
                hostcb.repaint();
                if (chipview.mode2d == 0) drawmainpanes(shown, false);
                hostcb.repaint();
            }
            grselectdevice(kv_winrawdata);
        }
        return true;
    }
    for (KvCheckBox* box : {normalised.get(), used.get()}) {
        if (!box->Click(x, y)) continue;
        // Both ticks are stored whichever box was pressed, so the preferences match the window.
        if (ZMPreferences* p = currentpreferences()) {
            p->rawwincb1 = normalised->checked;
            p->rawwincb2 = used->checked;
        }
        box->Draw();
        UpdatePublish();
        publish->Draw();
        DrawCurves(h - H, h - 20);
        hostcb.repaint();
        return true;
    }
    int32_t row = -1;
    const int32_t before = table.selectedrow;
    if (table.MouseDown(x, y, &row) != kvtablemissed) {
        table.Draw();
        // The curves depend on the table only through the selected row's bar, so a press that
        // leaves the selection alone does not repaint them.
        if (table.selectedrow != before) DrawCurves(h - H, h - 20);
        hostcb.repaint();
        return true;
    }
    if (x <= 0 || x >= w || y <= h - H || y >= h - 20) return false;
    if (8 < x && x < w - 8 && h - H + 5 < y && y < h - 25) {
        const std::vector<float> xs = curvex(w);
        for (size_t i = 0; i < xs.size(); ++i) {
            // The first experiment less than 3 pixels away is taken, not the nearest: with lines
            // at 10, 12 and 14, a press at 14 selects the one at 12.
            if (std::fabs(xs[i] - float(x)) >= 3.0f) continue;
            if (table.selectedrow != int32_t(i)) {
                table.SelectRow(int32_t(i));
                table.Draw();
                DrawCurves(h - H, h - 20);
                hostcb.repaint();
            }
            return true;
        }
        // A press in the plot away from every experiment line clears the selection.
        if (table.selectedrow >= 0) {
            table.SelectRow(-1);
            table.Draw();
            DrawCurves(h - H, h - 20);
            hostcb.repaint();
        }
    }
    // Presses on the pane's margin change nothing but still count as this window's.
    return true;
}

// Decides at the start of a drag who owns it. The flag set here sends the following MouseDrag and
// MouseDrop calls to the splitter; without it they go to the table.
bool RawWindow::MouseOk4Drag(int32_t x, int32_t y) {
    const int32_t h = height, H = curvesheight;
    if (h - H - 5 <= y && y <= h - H) {
        splitterdrag = 1;
        return true;
    }
    return table.MouseOk4Drag(x, y);
}

bool RawWindow::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (!splitterdrag) {
        if (!table.MouseDrag(x0, y0, x, y)) return false;
        hostcb.repaint();
        return true;
    }
    const int32_t before = curvesheight;
    // Layout limits the new height, so the comparison comes after it. At height 600 a drag to y =
    // 580 asks for 20 and gets 100, and dragging further down then paints nothing new.
    curvesheight = height - y;
    Layout();
    if (curvesheight != before) {
        Draw();
        hostcb.repaint();
    }
    return true;
}

bool RawWindow::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (!splitterdrag) {
        if (!table.MouseDrop(x0, y0, x, y)) return false;
        hostcb.repaint();
        return true;
    }
    // The last position is applied while the flag is still set, since MouseDrag would otherwise
    // hand the move to the table. The height stored next is therefore the one Layout accepted, not
    // the raw mouse position.
    MouseDrag(x0, y0, x, y);
    if (ZMPreferences* p = currentpreferences()) p->rawwincurvesheight = curvesheight;
    splitterdrag = 0;
    return true;
}

// The wheel acts only with the pointer over the table; elsewhere false leaves the event to the
// caller.
bool RawWindow::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    if (!table.HitTest(x, y)) return false;
    table.MouseWheel(delta);
    hostcb.repaint();
    return true;
}

// As with a press in the table, the curves are painted again only when the key moved the selection
// bar.
bool RawWindow::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    const int32_t before = table.selectedrow;
    if (!table.KeyDown(key, modifiers, x, y)) return false;
    table.Draw();
    if (table.selectedrow != before) DrawCurves(height - curvesheight, height - 20);
    hostcb.repaint();
    return true;
}

// The text can lie in a static buffer, so it holds only until the next call. The buffer is emptied
// first because an empty text is how a pointer away from the header is recognised; the buttons and
// boxes are asked after that.
const char* RawWindow::MouseHint(int32_t x, int32_t y) {
    static char text[KvTable::titlesize + 32];
    text[0] = 0;
    table.HeaderHint(x, y, text);
    if (text[0]) return text;
    if (const char* h = publish->HintAt(x, y)) return h;
    if (const char* h = attribute->HintAt(x, y)) return h;
    if (const char* h = normalised->HintAt(x, y)) return h;
    if (const char* h = used->HintAt(x, y)) return h;
    return nullptr;
}
