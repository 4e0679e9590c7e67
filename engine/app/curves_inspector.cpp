/*
 * Shows the profiles of a gene list as curves over the experiments and lets the user select a gene
 * or an experiment by clicking. The constructor computes the statistics once, for used and for
 * original data; drawing and hit testing share them, together with one x position per experiment.
 * Positions and plotwidth must describe the same width when DrawPlot runs, so resizing and image
 * saving recompute them first. The check boxes decide which layers DrawPlot paints, and their
 * states go to the preferences when the window closes.
 */
#include "engine/app/curves_inspector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/app/application_seams.h"
#include "engine/app/chip_application.h"
#include "engine/app/gene_texts.h"
#include "engine/app/preference_boxes.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/result_window_parts.h"

namespace {

constexpr float floatmax = 3.4028235e38f;
constexpr uint32_t blue = 0xFF0000;
constexpr const char* helptopic = "Interface/InterProfileInsp.htm";
constexpr const char* imagehelp = "HowTo/HowToSaveImagesPC.htm";
// Images are limited to 2000 pixels a side, so they fit into this off-screen square.
constexpr int32_t offscreenside = 2050;

int32_t trunc(float v) { return static_cast<int32_t>(v); }

void accumulate(const uint32_t* genes, int32_t count, uint32_t m, const float* (*pick)(const objdatatype*),
                curvekindstats& s) {
    // One pass gathers the sums, extremes and overall range per experiment, skipping genes without
    // values and single missing entries. Genes (1, missing, 3) and (3, missing, 5) give the
    // averages 2, missing, 4 and the range 1 to 5.
    s = curvekindstats{};
    s.average.assign(m, 0.0f);
    s.minimum.assign(m, floatmax);
    s.maximum.assign(m, -floatmax);
    std::vector<uint32_t> counts(m, 0);
    for (int32_t k = 0; k < count; ++k) {
        const float* v = pick(generecord(genes[k]));
        if (!v) continue;
        for (uint32_t i = 0; i < m; ++i) {
            const float x = v[i];
            if (ismissing(x)) continue;
            ++counts[i];
            s.average[i] += x;
            s.minimum[i] = std::min(s.minimum[i], x);
            s.maximum[i] = std::max(s.maximum[i], x);
            s.rangemin = std::min(s.rangemin, x);
            s.rangemax = std::max(s.rangemax, x);
        }
    }
    for (uint32_t i = 0; i < m; ++i) {
        // An experiment without any value becomes missing in all three curves. This avoids a
        // division by zero and keeps the floatmax start values from being drawn as data.
        if (counts[i] == 0) {
            s.average[i] = s.minimum[i] = s.maximum[i] = kv_missing;
        } else {
            s.average[i] /= static_cast<float>(counts[i]);
        }
    }
}

void filledrect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t outline, uint32_t fill) {
    grsetcolor(outline);
    grsetfill(grfillsolid, fill);
    grrectangle(l, t, r, b);
}

// The vertical mapping of one drawing: max at T, min at B.
struct valuescale {
    float top, bottom, max, min;
    // Maps max to top and min to bottom, so larger values stand higher. With top 30, bottom 340
    // and a range of -2 to 2, the value 0 gives 30 + 2 * 310 / 4 = 185. It divides by max - min,
    // so callers check rangevalid first.
    float y(float v) const { return top + (max - v) * (bottom - top) / (max - min); }
};

// A curve over the positions in the current pen.
void drawcurve(const float* v, const std::vector<float>& xs, const valuescale& sc, bool thick) {
    const size_t n = xs.size();
    // A thick segment is four thin ones, each shifted by one pixel right, left, down or up.
    auto segment = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        if (!thick) {
            grline(x1, y1, x2, y2);
            return;
        }
        grline(x1 + 1, y1, x2 + 1, y2);
        grline(x1 - 1, y1, x2 - 1, y2);
        grline(x1, y1 + 1, x2, y2 + 1);
        grline(x1, y1 - 1, x2, y2 - 1);
    };
    for (size_t i = 0; i < n; ++i) {
        if (ismissing(v[i])) continue;
        const int32_t x = trunc(xs[i]), y = trunc(sc.y(v[i]));
        // Each point draws the segment back to its predecessor. A point after a gap draws nothing
        // itself if its successor is present, since the next round joins them. For 1, missing, 3,
        // 4 the first value becomes a cross and the last two a line.
        if (i > 0 && ispresent(v[i - 1])) {
            segment(trunc(xs[i - 1]), trunc(sc.y(v[i - 1])), x, y);
        } else if (i + 1 == n || ismissing(v[i + 1])) {
            // An isolated value: a cross 10 pixels wide and high.
            if (thick) {
                grsetfill(grfillsolid, grenv.pencolor);
                grrectangle(x - 5, y - 1, x + 5, y + 1);
                grrectangle(x - 1, y - 5, x + 1, y + 5);
            } else {
                grline(x - 5, y, x + 5, y);
                grline(x, y - 5, x, y + 5);
            }
        }
    }
}

// A translucent band between two curves.
void drawband(const float* lower, const float* upper, const std::vector<float>& xs, const valuescale& sc,
              uint32_t colour) {
    grsetfill(grfillhalf, colour);
    // The triangle corners are 16-bit, so coordinates are clamped before the cast; a far outlying
    // value would otherwise wrap round to the other side of the plot.
    int16_t tx[3], ty[3];
    auto put = [&](int k, size_t i, const float* v) {
        tx[k] = static_cast<int16_t>(std::clamp(trunc(xs[i]), -32000, 32000));
        ty[k] = static_cast<int16_t>(std::clamp(trunc(sc.y(v[i])), -32000, 32000));
    };
    // Each interval between two experiments is a quadrilateral split into two triangles, each
    // drawn only if its own three corners are present. An experiment missing in both curves
    // therefore leaves a gap on both of its sides.
    for (size_t i = 1; i < xs.size(); ++i) {
        if (ispresent(lower[i - 1]) && ispresent(lower[i]) && ispresent(upper[i])) {
            put(0, i - 1, lower);
            put(1, i, lower);
            put(2, i, upper);
            grblendtriangle(tx, ty, 3, 1);
        }
        if (ispresent(upper[i - 1]) && ispresent(upper[i]) && ispresent(lower[i - 1])) {
            put(0, i - 1, upper);
            put(1, i, upper);
            put(2, i - 1, lower);
            grblendtriangle(tx, ty, 3, 1);
        }
    }
}

}  // namespace

// False when no value was found and also when all values are equal, for example all 2.0, because
// valuescale would then divide by zero. Callers draw no curves and find no gene in that case.
bool curvekindstats::rangevalid() const {
    return rangemax != rangemin && rangemin != floatmax && rangemin != -floatmax && rangemax != floatmax &&
           rangemax != -floatmax;
}

void computecurvestats(const uint32_t* genes, int32_t count, uint32_t experiments, curvestats* out) {
    if (!out) return;
    // A null list counts as empty: the curves still get one entry per experiment, each of them
    // missing, so code that indexes them by experiment stays in bounds.
    if (!genes) count = 0;
    accumulate(genes, count, experiments, usedvaluesof, out->used);
    accumulate(genes, count, experiments, normalisedvaluesof, out->original);
}

// ---- construction --------------------------------------------------------------------

CurvesInspector::CurvesInspector(const char* title_, int32_t width, int32_t height, const uint32_t* genes_,
                                 int32_t count_, const char* label_)
    : KvDialog(title_, width, height, nullptr),
      genes(genes_),
      count(genes_ ? std::max(count_, 0) : 0),
      label(label_),
      experiments(curmatrix.nbrmeasures) {
    const ZMPreferences* prefs = currentpreferences();
    // The fallback applies only when there are no preferences at all; a stored 0 is respected,
    // even for the profiles box, whose fallback is on.
    auto state = [&](uint8_t ZMPreferences::*field, uint8_t fallback) -> bool {
        return prefs ? (prefs->*field) != 0 : fallback != 0;
    };
    help = newbutton(10, 0, 60, "Help", "Help");
    publish = newbutton(78, 0, 60, "Publish", "Publish");
    keep = newbutton(145, 0, 70, "Keep current cluster average and spread", "Keep");
    close = newbutton(50, "Close the dialog (ESC)", " Close");
    original = std::make_unique<KvCheckBox>(10, 0, 16, 16, state(&ZMPreferences::profinuseorgdatacb, 0),
                                            "Show original data", "Show original data");
    profiles = std::make_unique<KvCheckBox>(145, 0, 16, 16, state(&ZMPreferences::profinshowprofilescb, 1),
                                            "Show gene profiles", "Show profiles");
    average = std::make_unique<KvCheckBox>(275, 0, 16, 16, state(&ZMPreferences::profinshowaveragecb, 0),
                                           "Show average", "Show average");
    minmax = std::make_unique<KvCheckBox>(405, 0, 16, 16, state(&ZMPreferences::profinshowminmaxcb, 0),
                                          "Show min max profiles only", "Show min max");
    kept = std::make_unique<KvCheckBox>(275, 0, 16, 16, state(&ZMPreferences::profinshowkeepcb, 0),
                                        "Show kept cluster", "Show kept");
    // The drawing and the hit test read this flag rather than the box, so the two have to be set
    // together, as MouseDown does on a click.
    useoriginal = original->checked;
    SetCanResize(true);
    SetMinSize(500, 200);
    // Relies on genes, count and experiments from the initialiser list. The statistics are not
    // refreshed later, and the gene list is held by pointer, so the caller's array must outlive
    // the window.
    computecurvestats(genes, count, experiments, &stats);
    layout();
    hintbuttons = {keep.get(), close.get(), help.get()};
    hintboxes = {original.get(), profiles.get(), average.get(), minmax.get(), kept.get()};
}

CurvesInspector::~CurvesInspector() {
    // Remembers the final client size, which opencurvesinspector uses for the next window.
    if (ZMPreferences* prefs = currentpreferences()) {
        prefs->profinspx = clientwidth;
        prefs->profinspy = clientheight;
    }
}

void CurvesInspector::layout() {
    // Keeps the controls below the plot, which ends at h - 55. At height 400 the plot ends at 345,
    // the first row of boxes starts at 354 and the buttons at 379. It only moves the controls; the
    // caller has to redraw.
    const int32_t w = clientwidth, h = clientheight;
    original->x = 10, original->y = h - 47 + 1;
    profiles->x = 145, profiles->y = h - 47 + 1;
    average->x = 275, average->y = h - 47 + 1;
    minmax->x = 405, minmax->y = h - 47 + 1;
    kept->x = 275, kept->y = h - 23 + 1;
    help->SetBounds(10, h - 21, 60, 16);
    publish->SetBounds(78, h - 21, 60, 16);
    keep->SetBounds(145, h - 21, 70, 16);
    close->SetBounds(w - 70, h - 21, 50, 16);
}

void CurvesInspector::ComputePositions() { positionsfor(clientwidth); }

void CurvesInspector::positionsfor(int32_t w) {
    const uint32_t n = experiments;
    // Spreads the experiments evenly between margins of 10 pixels: width 600 with five experiments
    // gives 10, 155, 300, 445 and 590. A single experiment is handled apart because the formula
    // divides by n - 1; with none, the list stays empty.
    positions.assign(n, 0.0f);
    if (n == 1) {
        // One experiment stands in the middle of the plot.
        positions[0] = 10.0f + static_cast<float>(w - 20) / 2.0f;
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        positions[i] = 10.0f + static_cast<float>(i) * static_cast<float>(w - 20) / static_cast<float>(n - 1);
}

const float* CurvesInspector::values(uint32_t gene) const {
    // Picks the same kind of data as the check box shows. Callers test the result for null and
    // skip such a gene.
    const objdatatype* r = generecord(gene);
    return useoriginal ? normalisedvaluesof(r) : usedvaluesof(r);
}

std::string CurvesInspector::Heading() const {
    if (!label) return "Curves viewer.";
    const ZMPreferences* prefs = currentpreferences();
    if (!prefs || !prefs->haskeptlabel) return label;
    return std::string(label) + " (Kept " + prefs->keptlabel + ")";
}

void CurvesInspector::StoreChoices() {
    ZMPreferences* prefs = currentpreferences();
    if (!prefs) return;
    storeboxes(*prefs, {{&ZMPreferences::profinuseorgdatacb, original.get()},
                        {&ZMPreferences::profinshowaveragecb, average.get()},
                        {&ZMPreferences::profinshowkeepcb, kept.get()},
                        {&ZMPreferences::profinshowminmaxcb, minmax.get()},
                        {&ZMPreferences::profinshowprofilescb, profiles.get()}});
}

// ---- drawing -------------------------------------------------------------------------

void CurvesInspector::DrawPlot(int32_t top, int32_t bottom, bool fast) {
    // Paints in layers from back to front: background, group bands, grid, labels, curves, axis and
    // texts, with the average last. The width comes from plotwidth and not from the window, so the
    // same code serves the screen and the saved image.
    const int32_t w = plotwidth;
    const uint32_t n = experiments;
    filledrect(0, top, w, bottom, 0xB0B0B0, 0xFFFFFF);
    const int32_t L = 10, R = w - 10, T = top + 5, B = bottom - 5;

    // A kept band of another dataset shape is dropped here.
    ZMPreferences* prefs = currentpreferences();
    // Kept curves are indexed by experiment, so they are usable only if their length equals the
    // current number of experiments. Besides painting, this step frees unusable ones and updates
    // the box.
    const bool keptfits = prefs && prefs->keptlength > 0 && static_cast<uint32_t>(prefs->keptlength) == n;
    if (keptfits) {
        kept->enabled = 1;
    } else {
        if (prefs) prefs->FreeKeptCurves();
        kept->enabled = 0;
    }
    const bool showkept = kept->checked && keptfits;

    // Attribute group bands of the raw-data pane.
    const rawgroupingview raw = resultwindow.rawgrouping();
    std::vector<uint32_t> starts;
    std::vector<int32_t> bandleft, bandright;
    // A group start is a display position where a new attribute value begins, and position 0
    // always counts as one. With a single group there is nothing to tell apart, so the list is
    // cleared and the later steps skip the bands.
    if (raw.groupstart && n > 1 && raw.groupstart->size() >= n) {
        starts.push_back(0);
        for (uint32_t p = 1; p < n; ++p)
            if ((*raw.groupstart)[p]) starts.push_back(p);
        if (starts.size() < 2) starts.clear();
    }
    static constexpr uint32_t fills[3] = {0xF0F0F0, 0xFFE0E0, 0xE0FFE0};
    static constexpr uint32_t inks[3] = {0x404040, 0x800000, 0x008000};
    for (size_t g = 0; g < starts.size(); ++g) {
        // Neighbouring bands meet halfway between two experiments. With positions 10, 155, 300,
        // 445, 590 and a second group starting at index 2, the border is (300 + 155) / 2 = 227.5,
        // truncated to 227. The outermost bands end at the first and last experiment.
        auto middle = [&](uint32_t p) { return trunc((positions[p] + positions[p - 1]) / 2.0f); };
        const int32_t left = g == 0 ? trunc(positions[0]) : middle(starts[g]);
        const int32_t right = g + 1 == starts.size() ? trunc(positions[n - 1]) : middle(starts[g + 1]);
        filledrect(left, T, right, B, fills[g % 3], fills[g % 3]);
        grsetcolor(0x808080);
        const int32_t edge = g + 1 == starts.size() ? trunc(positions[n - 1]) : right - 1;
        grline(edge, T, edge, B);
        bandleft.push_back(left);
        bandright.push_back(right);
    }

    // Plot box and grid.
    grsetcolor(0xB0B0B0);
    grsetfill(grfillhollow, 0xB0B0B0);
    grrectangle(L, T, R, B);
    {
        // Repeated halving gives seven lines that split the box into eighths: for T = 30 and B =
        // 340 they lie at 68, 107, 146, 185, 223, 262 and 301.
        const int32_t y4 = T + (B - T) / 2;
        const int32_t y2 = T + (y4 - T) / 2, y6 = y4 + (B - y4) / 2;
        const int32_t rows[7] = {T + (y2 - T) / 2, y2, y2 + (y4 - y2) / 2, y4, y4 + (y6 - y4) / 2, y6,
                                 y6 + (B - y6) / 2};
        for (int32_t r : rows) grline(L, r, R, r);
    }
    if (n > 1) {
        // Finds the smallest stride that keeps vertical grid lines at least 10 pixels apart. With
        // 100 experiments over 580 pixels the spacing is about 5.9, so every second one gets a
        // line. The last experiment needs none, as it lies on the box's right edge.
        uint32_t step = 1;
        while (step < n && positions[step] - positions[0] < 10.0f) ++step;
        for (uint32_t i = 0; i < n - 1; i += step) grline(trunc(positions[i]), T, trunc(positions[i]), B);
    }
    // A box without height has no room for curves, and valuescale could no longer map values from
    // top to bottom.
    if (T >= B) return;

    // Band labels: the attribute value of each band's first experiment.
    if (!starts.empty()) {
        const int32_t a = raw.attribute;
        const std::vector<std::string>* attr =
            a >= 0 && static_cast<size_t>(a) < curmatrix.attrvalues.size() ? &curmatrix.attrvalues[size_t(a)] : nullptr;
        savedclip keepclip;
        for (size_t g = 0; g < starts.size() && attr; ++g) {
            const uint32_t p = starts[g];
            // The group starts are display positions while attribute values are stored by
            // experiment, so the position is translated first; without a translation table the two
            // are taken as equal.
            const uint32_t e = raw.experimentat && p < raw.experimentat->size() ? (*raw.experimentat)[p] : p;
            if (e >= attr->size()) continue;
            hostcb.setgrclipping(bandleft[g] + 2, T, bandright[g] - 2, B);
            const int32_t lx = bandleft[g] + (g == 0 ? 8 : 2);
            grsetcolor(inks[g % 3]);
            grouttext(lx, top + 19, (*attr)[e].c_str());
            grouttext(lx + 1, top + 19, (*attr)[e].c_str());
        }
    }

    const curvekindstats& kind = shown();
    const bool scaled = kind.rangevalid();
    const valuescale sc{static_cast<float>(T), static_cast<float>(B), kind.rangemax, kind.rangemin};

    // Zero line.
    if (scaled && kind.rangemax > 0.0f && kind.rangemin < 0.0f) {
        const int32_t y0 = trunc(sc.y(0.0f));
        grsetcolor(blue);
        grline(L, y0, R, y0);
        grline(L, y0 + 1, R, y0 + 1);
    }

    // Selected experiment.
    if (selectedexperiment >= 0 && static_cast<uint32_t>(selectedexperiment) < n) {
        const uint32_t e = static_cast<uint32_t>(selectedexperiment);
        const int32_t x = trunc(positions[e]);
        grsetcolor(0xA08080);
        for (int32_t d = -1; d <= 1; ++d) grline(x + d, T, x + d, B);
        std::string name = e < curmatrix.expnames.size() ? curmatrix.expnames[e] : std::string();
        const int32_t a = raw.attribute;
        // While group bands are shown and no class marker is active, the label is the experiment's
        // attribute value instead of its name. The bounds tests cover an attribute list shorter
        // than the experiments.
        if (!starts.empty() && a >= 0 && static_cast<size_t>(a) < curmatrix.attrvalues.size() &&
            e < curmatrix.attrvalues[size_t(a)].size() && !classmarkerseam.active())
            name = curmatrix.attrvalues[size_t(a)][e];
        savedclip keepclip;
        hostcb.setgrclipping(0, top, w, bottom - 10);
        // The label goes to the side with more room: with five experiments, 0 to 2 are labelled
        // right of the line and 3 and 4 left of it. It starts lower when a gene is selected, to
        // clear that gene's name and description.
        const int32_t lx = e < (n + 1) / 2 ? x + 4 : x - 14;
        hostcb.outtextxyvert(lx, T + (selectedgene >= 0 ? 45 : 5), name.c_str());
    }

    if (scaled) {
        savedclip keepclip;
        hostcb.setgrclipping(L, T, R, B);
        // The kept curves lie in two groups of three, original data from 0 and used data from 3,
        // each in the order minimum, average, maximum. The size tests below guard the reads over
        // all n positions.
        const size_t base = useoriginal ? 0 : 3;
        // Bands need the original data's range, as the curves need theirs.
        const bool banded = stats.original.rangevalid();
        if (!fast && showkept) {
            const float* kmin = prefs->kept[base].data();
            const float* kavg = prefs->kept[base + 1].data();
            const float* kmax = prefs->kept[base + 2].data();
            if (prefs->kept[base].size() == n && prefs->kept[base + 2].size() == n) {
                if (banded) drawband(kmin, kmax, positions, sc, 0xC0FFC0);
                grsetcolor(0x00FF00);
                drawcurve(kmin, positions, sc, false);
                drawcurve(kmax, positions, sc, false);
            }
            if (average->checked && prefs->kept[base + 1].size() == n) {
                grsetcolor(0x007F00);
                drawcurve(kavg, positions, sc, true);
            }
        }
        if (!fast && minmax->checked) {
            if (banded) drawband(kind.minimum.data(), kind.maximum.data(), positions, sc, 0xFFC0C0);
            grsetcolor(blue);
            drawcurve(kind.minimum.data(), positions, sc, false);
            drawcurve(kind.maximum.data(), positions, sc, false);
        }
        if (!fast && profiles->checked) {
            // Neighbouring genes get different greys, from 0xC0C0C0 down to 0x101010 in steps of
            // 0x101010, which makes twelve shades before it starts again. The shade advances for
            // the selected gene and for genes without values too, so selecting one does not
            // recolour the others.
            uint32_t grey = 0xC0C0C0;
            for (int32_t k = 0; k < count; ++k) {
                if (k != selectedgene) {
                    if (const float* v = values(genes[k])) {
                        grsetcolor(grey);
                        drawcurve(v, positions, sc, false);
                    }
                }
                grey = grey < 2 * 0x101010u ? 0xC0C0C0u : grey - 0x101010u;
            }
        }
        // Drawn after the grey profiles so that they cannot cover it, and even when the profiles
        // are switched off.
        if (!fast && selectedgene >= 0 && selectedgene < count) {
            if (const float* v = values(genes[selectedgene])) {
                grsetcolor(0x0000FF);
                drawcurve(v, positions, sc, true);
            }
        }
    }

    // The y axis.
    grsetcolor(blue);
    grline(L, T, L, B);
    grline(L + 1, T, L + 1, B);
    grfantriangleh(L, T, L, top + 15, 11, blue);

    char text[64];
    if (scaled) {
        grsetcolor(0x7F0000);
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(kind.rangemin));
        grouttext(L + 10, B - 15, text);
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(kind.rangemax));
        grouttext(L + 10, top + 8, text);
    }

    if (selectedgene >= 0 && selectedgene < count) {
        const objdatatype* r = generecord(genes[selectedgene]);
        grsetcolor(0x0000FF);
        if (r && r->name && *r->name) {
            hostcb.fontstyle(1);
            grouttext(L + 10, top + 22, r->name);
            hostcb.fontstyle(0);
        }
        if (r && r->description && *r->description) grouttext(L + 10, top + 36, r->description);
    }

    // Comes after the axis and the selected gene so that it stays on top. It does not depend on
    // fast, so the average remains visible in quick redraws.
    if (scaled && average->checked) {
        savedclip keepclip;
        hostcb.setgrclipping(L, T, R, B);
        grsetcolor(0xFFFF00);
        drawcurve(kind.average.data(), positions, sc, true);
    }
}

void CurvesInspector::DrawContents(bool fast) {
    const int32_t w = clientwidth, h = clientheight;
    // Sets the plot width back to the window's before painting. The positions must already match
    // it, and the caller provides the BeginDraw and EndDraw pair.
    plotwidth = w;
    grgradientpanel(0, 0, w, h);
    grhalotext(20, 10, Heading().c_str(), true);
    char size[32];
    std::snprintf(size, sizeof size, "Size %d", count);
    grsetcolor(0x000000);
    grouttext(w - 60, 7, size);
    grouttext(w - 59, 7, size);
    DrawPlot(25, h - 55, fast);
    help->Draw();
    publish->Draw();
    keep->Draw();
    close->Draw();
    original->Draw();
    profiles->Draw();
    average->Draw();
    minmax->Draw();
    kept->Draw();
}

void CurvesInspector::redrawplot() {
    plotwidth = clientwidth;
    DrawPlot(25, clientheight - 55, false);
}

// ---- events --------------------------------------------------------------------------

void CurvesInspector::Resize(int32_t, int32_t, uint8_t flag) {
    // The positions come first because DrawPlot indexes them and never computes them. A nonzero
    // flag asks for the fast drawing, which leaves out the kept, min/max and gene curves.
    ComputePositions();
    layout();
    BeginDraw();
    DrawContents(flag != 0);
    EndDraw();
    Repaint();
}

bool CurvesInspector::CanAutoClose() {
    StoreChoices();
    return true;
}

void CurvesInspector::FormCreate() {
    ComputePositions();
    BeginDraw();
    DrawContents(false);
    EndDraw();
}

void CurvesInspector::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key != 13) return;
    StoreChoices();
    Close(0);
}

int32_t CurvesInspector::GeneAt(int32_t x, int32_t y, int32_t from) const {
    const curvekindstats& kind = shown();
    if (!kind.rangevalid()) return -1;
    // Must match the scale in DrawPlot: the plot spans 25 to h - 55 with 5 pixels of inner margin,
    // hence 30 and h - 60. If one changes without the other, clicks miss the visible curves.
    const valuescale sc{30.0f, static_cast<float>(clientheight - 60), kind.rangemax, kind.rangemin};
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    const size_t n = positions.size();
    // Returns the first match in list order at or after from, so a caller can go on to further
    // curves under the same point by passing the last result plus one.
    for (int32_t k = std::max(from, 0); k < count; ++k) {
        const float* v = values(genes[k]);
        if (!v) continue;
        for (size_t i = 0; i < n; ++i) {
            if (ismissing(v[i])) continue;
            const bool previous = i > 0 && ispresent(v[i - 1]);
            if (previous) {
                const float x0 = positions[i - 1], x1 = positions[i];
                // Interpolates the curve's height at the pointer and accepts less than 4 pixels of
                // vertical distance. On a segment from (10, 100) to (155, 200), x = 68 gives 100 +
                // 100 * 58 / 145 = 140, so y from 137 to 143 hits. The width test avoids dividing
                // by almost nothing.
                if (x1 - x0 > 0.1f && px >= x0 && px <= x1) {
                    const float y0 = sc.y(v[i - 1]), y1 = sc.y(v[i]);
                    const float yi = y0 + (y1 - y0) * (px - x0) / (x1 - x0);
                    if (std::fabs(yi - py) < 4.0f) return k;
                }
            } else if (i + 1 == n || ismissing(v[i + 1])) {
                // An isolated value has no segment to interpolate, so the pointer must be within 3
                // pixels of it in both directions.
                if (std::fabs(positions[i] - px) <= 3.0f && std::fabs(sc.y(v[i]) - py) <= 3.0f) return k;
            }
        }
    }
    return -1;
}

void CurvesInspector::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    const int32_t w = clientwidth, h = clientheight;
    BeginDraw();
    if (Pressed(*help, x, y)) {
        hostcb.showhelp(helptopic);
        return;
    }
    if (publish->Click(x, y)) {
        publish->Draw();
        // The drawing bracket is closed first because saveimage switches devices and opens a
        // bracket of its own.
        EndDraw();
        saveimage();
        return;
    }
    for (KvCheckBox* c : {profiles.get(), minmax.get(), average.get(), kept.get(), original.get()}) {
        if (!c->Click(x, y)) continue;
        c->Draw();
        if (c == original.get()) useoriginal = original->checked;
        redrawplot();
        EndDraw();
        Repaint();
        return;
    }
    if (keep->Click(x, y)) {
        // Nothing in these methods enables the button again, so a window keeps its curves once.
        // Both kinds of data are handed over, so switching the original-data box later still finds
        // matching kept curves. The full redraw is needed because the heading and the button
        // change as well.
        keep->style = kvbuttondisabled;
        kept->enabled = 1;
        if (ZMPreferences* prefs = currentpreferences()) {
            const curvekindstats &o = stats.original, &u = stats.used;
            prefs->KeepCurves(o.minimum.data(), o.average.data(), o.maximum.data(), u.minimum.data(),
                              u.average.data(), u.maximum.data(), static_cast<int32_t>(experiments), label);
        }
        DrawContents(false);
        EndDraw();
        Repaint();
        return;
    }
    if (Pressed(*close, x, y)) {
        StoreChoices();
        Close(0);
        return;
    }
    // Clicks outside the plot end here, so they neither select nor clear anything.
    if (x < 1 || x >= w || y < 26 || y >= h - 55) {
        EndDraw();
        return;
    }
    bool changed = false;
    bool hit = false;
    if (x > 8 && x < w - 8 && y > 30 && y < h - 60) {
        int32_t g = GeneAt(x, y, 0);
        // Walks through the curves under the pointer until it meets one that is not selected. If
        // genes 1 and 4 overlap there with used data, repeated clicks alternate between them: 1,
        // then 4, then 1 again.
        while (g >= 0) {
            if (g != selectedgene) {
                selectedgene = g;
                hit = changed = true;
                break;
            }
            // The selected curve again: with used data the next curve under
            // the pointer may be meant; with original data the axes are.
            if (useoriginal) break;
            g = GeneAt(x, y, g + 1);
        }
        // Experiments are tried only when no new gene was hit. The one already selected is passed
        // over, so clicking it again falls through to the clearing step below.
        if (!hit) {
            for (size_t i = 0; i < positions.size(); ++i) {
                if (std::fabs(positions[i] - static_cast<float>(x)) < 3.0f &&
                    static_cast<int32_t>(i) != selectedexperiment) {
                    selectedexperiment = static_cast<int32_t>(i);
                    hit = changed = true;
                    break;
                }
            }
        }
    }
    // A click that finds nothing new undoes one selection at a time: first the experiment, and on
    // a further click the gene.
    if (!hit) {
        if (selectedexperiment >= 0) {
            selectedexperiment = -1;
            changed = true;
        } else if (selectedgene >= 0) {
            selectedgene = -1;
            changed = true;
        }
    }
    if (changed) redrawplot();
    EndDraw();
    Repaint();
}

void CurvesInspector::saveimage() {
    if (!HasWindow()) return;
    // The current device is remembered because drawing moves to off-screen device 0; it must be
    // selected again before the window is repainted.
    const uint8_t before = hostcb.getgrdevice();
    hostcb.GrOffScreenAlloc(0, offscreenside, offscreenside);
    grselectdevice(0);
    int32_t width = clientwidth - 20, height = clientheight - 10;
    const bool confirmed =
        hostcb.getsavegrwinareadata(100, 2000, 100, 2000, &width, &height, imagehelp) != 0;
    // The host's answer is checked against the off-screen area.
    if (confirmed && width >= 100 && width <= 2000 && height >= 100 && height <= 2000) {
        // Device 0 is selected again after the prompt, and positions and plotwidth are switched to
        // the image's width, so DrawPlot lays the curves out for the image rather than the window.
        grselectdevice(0);
        positionsfor(width);
        plotwidth = width;
        DrawPlot(0, height, false);
        hostcb.savegrwinarea(0, 0, 0, width, height);
    }
    // This cleanup runs after a refusal as well. Without the restored width and positions, the
    // next plot and hit test would still use the image's layout.
    hostcb.GrOffScreenFree(0);
    plotwidth = clientwidth;
    ComputePositions();
    grselectdevice(before);
    BeginDraw();
    DrawContents(false);
    EndDraw();
    Repaint();
}

void opencurvesinspector(const char* title, const uint32_t* genes, int32_t count, const char* label) {
    int32_t w = 600, h = 400;
    if (const ZMPreferences* prefs = currentpreferences()) {
        w = prefs->profinspx;
        h = prefs->profinspy;
    }
    // The inspector exists only for the duration of this call, so genes and label need to stay
    // valid until Show returns; its destructor then stores the size read above.
    CurvesInspector inspector(title, w, h, genes, count, label);
    inspector.Show();
}
