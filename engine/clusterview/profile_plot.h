// The plot that the profile panel and the closest-clusters columns share: a
// pane at (x0, top), pw wide and ph high, whose plot spans x0 + 10 .. x0 +
// pw - 10 and top + 5 .. top + ph - 25 (height H = ph - 30, middle line at
// top + 5 + H div 2), experiment i at x0 + 10 + i x (pw - 20) / (n - 1) (the
// middle with one experiment).  Its experiment segments are bands in three
// colours, labelled with the current attribute's values.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct panelgeometry {
    int32_t W, x0, pw, ph, top, H;  // W = x0 - 5: the plot starts at W + 15
    std::vector<float> xs;          // per experiment its x
};
panelgeometry panelgeometryat(int32_t x0, int32_t top, int32_t pw, int32_t ph);

void solidrect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t pen, uint32_t brush);
// The text drawn twice, one pixel apart.
void twice(int32_t x, int32_t y, const char* text, uint32_t colour);
// The up arrow and vertical axis at the plot's left, the right arrow and
// middle line.
void drawplotaxes(const panelgeometry& g, uint32_t colour);
// Segment bands; each band's start and end.
std::vector<std::pair<int32_t, int32_t>> drawbands(const panelgeometry& g);
void drawbandlabels(const panelgeometry& g, const std::vector<std::pair<int32_t, int32_t>>& bands);
// Grey grid: horizontal lines at the eighths, vertical lines every d
// experiments (d the first index at least 10 pixels right of the first).
void drawplotgrid(const panelgeometry& g);
// "%d" experiment numbers at least 30 pixels apart with black ticks on the
// middle line.
void drawexperimentnumbers(const panelgeometry& g);
