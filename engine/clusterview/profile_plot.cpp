/*
 * Lays out the shared plot pane and paints its layers with the current graphics pen and fill.
 * panelgeometryat computes the pane's measures and one x per experiment, and the drawing functions
 * take that result as their coordinate frame. The bands depend on state outside the arguments: the
 * raw-data window's table supplies the segment starts and the current attribute, and without that
 * window no band or label is drawn. drawbands fills solid rectangles, so it has to run before the
 * layers that should stay visible over them. The list it returns is what drawbandlabels needs to
 * place its texts.
 */
#include "engine/clusterview/profile_plot.h"

#include <cstdio>
#include <string>

#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/clusterview/view_parts.h"

// With x0 = 5, pw = 220 and five experiments the positions are 15, 65, 115, 165 and 215. A single
// experiment is handled apart because n - 1 would divide by zero; without experiments xs stays
// empty.
panelgeometry panelgeometryat(int32_t x0, int32_t top, int32_t pw, int32_t ph) {
    panelgeometry g;
    g.W = x0 - 5;
    g.x0 = x0;
    g.pw = pw;
    g.ph = ph;
    g.top = top;
    g.H = g.ph - 30;
    const uint32_t n = curmatrix.nbrmeasures;
    g.xs.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        g.xs[i] = n > 1 ? float(g.x0 + 10) + float(i) * float(g.pw - 20) / float(n - 1) : float(g.x0 + 10 + (g.pw - 20) / 2);
    return g;
}

void solidrect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t pen, uint32_t brush) {
    grsetcolor(pen);
    grsetfill(grfillsolid, brush);
    grrectangle(l, t, r, b);
}

void twice(int32_t x, int32_t y, const char* text, uint32_t colour) {
    grsetcolor(colour);
    const int32_t xs[2] = {x, x + 1}, ys[2] = {y, y};
    grouttextcopies(xs, ys, 2, text);
}

void drawplotaxes(const panelgeometry& g, uint32_t colour) {
    const int32_t mid = g.top + 5 + g.H / 2;
    grfantriangleh(g.W + 15, g.top + 5, g.W + 15, g.top + 15, 11, colour);
    grsetcolor(colour);
    grline(g.W + 15, g.top + 5, g.W + 15, g.top + g.ph - 25);
    grfantrianglev(g.x0 + g.pw - 10, mid, g.x0 + g.pw - 20, mid, 11, colour);
    grsetcolor(colour);
    grline(g.W + 15, mid, g.x0 + g.pw - 10, mid);
}

// Segment bands of the experiments; returns each band's start and end.
std::vector<std::pair<int32_t, int32_t>> drawbands(const panelgeometry& g) {
    static const uint32_t colours[3] = {0xF0F0F0, 0xFFE0E0, 0xE0FFE0};
    std::vector<std::pair<int32_t, int32_t>> bands;
    const uint32_t n = uint32_t(g.xs.size());
    const std::vector<uint8_t>* starts = resultparts.rawwindow ? &resultparts.rawwindow->table.groupstart : nullptr;
    if (!starts || n == 0) return bands;
    // The first band starts at experiment 0 whether or not its start flag is set; the loop looks
    // only at later flags.
    int32_t from = int32_t(g.xs[0]);
    for (uint32_t i = 1; i < n; ++i) {
        if (i >= starts->size() || !(*starts)[i]) continue;
        // A border lies halfway between two experiments: with x at 15, 65, 115, 165, 215 and a
        // start at index 2, the bands are 15..90 and 90..215.
        const int32_t to = int32_t((g.xs[i] + g.xs[i - 1]) / 2.0f);
        const uint32_t c = colours[bands.size() % 3];
        solidrect(from, g.top + 6, to, g.top + g.ph - 26, c, c);
        grsetcolor(0x808080);
        grline(to - 1, g.top + 5, to - 1, g.top + g.ph - 25);
        bands.push_back({from, to});
        from = to;
    }
    // The last band has no following start to close it, so it is closed here. Without any later
    // start the list stays empty and nothing is filled.
    if (!bands.empty()) {
        const uint32_t c = colours[bands.size() % 3];
        solidrect(from, g.top + 6, int32_t(g.xs[n - 1]), g.top + g.ph - 26, c, c);
        bands.push_back({from, int32_t(g.xs[n - 1])});
    }
    return bands;
}

// The current attribute's value at the first experiment of each band.
void drawbandlabels(const panelgeometry& g, const std::vector<std::pair<int32_t, int32_t>>& bands) {
    static const uint32_t colours[3] = {0x404040, 0x800000, 0x008000};
    if (bands.empty() || !resultparts.rawwindow) return;
    const int32_t a = resultparts.rawwindow->table.groupattribute;
    if (a < 0 || size_t(a) >= curmatrix.attrvalues.size()) return;
    const std::vector<std::string>& values = curmatrix.attrvalues[size_t(a)];
    const std::vector<uint8_t>& starts = resultparts.rawwindow->table.groupstart;
    int32_t l = 0, t = 0, r = 0, b = 0;
    const bool clipped = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
    uint32_t e = 0;
    // e walks the start flags in step with the bands, so band k is paired with the k-th start
    // after experiment 0. The clip keeps a long value inside its own band.
    for (size_t k = 0; k < bands.size(); ++k) {
        if (k > 0)
            for (++e; e < starts.size() && !starts[e]; ++e) {
            }
        const char* text = e < values.size() ? values[e].c_str() : "";
        hostcb.setgrclipping(bands[k].first + 2, g.top + 6, bands[k].second - 2, g.top + g.ph - 26);
        twice(bands[k].first + 2 + (k == 0 ? 6 : 0), g.top + g.ph - 51, text, colours[k % 3]);
    }
    if (clipped)
        hostcb.setgrclipping(l, t, r, b);
    else
        hostcb.setgrclipping(0, 0, 0, 0);
}

void drawplotgrid(const panelgeometry& g) {
    grsetcolor(0xB0B0B0);
    const int32_t H = g.H, top = g.top;
    // The half (H / 2) is left out because drawplotaxes draws the middle line there.
    for (int32_t off : {H / 8, H / 4, H / 8 + H / 4, H / 2 + H / 8, H / 2 + H / 4, H / 2 + H / 4 + H / 8})
        grline(g.W + 15, top + 5 + off, g.x0 + g.pw - 10, top + 5 + off);
    const uint32_t n = uint32_t(g.xs.size());
    if (n > 1) {
        // With x positions 2 pixels apart, d becomes 5. The loop below stops before the last
        // experiment.
        uint32_t d = 1;
        while (d < n - 1 && g.xs[d] - g.xs[0] < 10.0f) ++d;
        for (uint32_t i = 0; i < n - 1; i += d) grline(int32_t(g.xs[i]), top + 5, int32_t(g.xs[i]), top + g.ph - 25);
    }
}

void drawexperimentnumbers(const panelgeometry& g) {
    const int32_t mid = g.top + 5 + g.H / 2;
    const uint32_t n = uint32_t(g.xs.size());
    char text[32];
    // The start value far to the left lets the first experiment pass the distance test. At 10
    // pixels per experiment the numbers drawn are 1, 5, 9 and so on, since exactly 30 pixels is
    // still too close.
    float last = -100.0f;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        if (g.xs[i] - last <= 30.0f) continue;
        last = g.xs[i];
        std::snprintf(text, sizeof text, "%u", i + 1);
        grhalotext(int32_t(g.xs[i]) + 5, g.top + g.ph / 2 - 20, text, false);
        grsetcolor(0x000000);
        grline(int32_t(g.xs[i]), mid - 3, int32_t(g.xs[i]), mid + 4);
    }
    grsetcolor(0xB0B0B0);
}
