// The cluster panels of the heat-map mode (`mode2d` 0): the left pane of
// window 0, one block per cluster (a coloured header box "ID %d Size %d",
// then one heat row per member gene, one cell per experiment), scrolled by
// the vertical bar at the pane's right edge; the hit test of a point in the
// pane; the choice of the current cluster when a solution is displayed; and
// the rows of the gene table.
//
// Geometry: W = `resultlayout.splitx`; the pane spans x 0..W-16, the bar
// W-16..W, from the header height down to the window height minus the
// footer.  Blocks are 26 + size x heatcellheight pixels high, the clusters
// in the solution's order, then the unclassified genes when there are any.
// Cell i spans 10 + i x (W - 36) / n .. + (W - 36) div n + 1.
//
// Heat colour of a value v (t = 6v, c the contrast, k7 = 7 / c): +7 for
// t >= c, -7 for t <= -c, else trunc(t x k7 +- 0.5); the index is clamped to
// -7..7 so that a contrast that is not positive and finite never reads
// outside the ramp (such a contrast reads as 1).
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include "engine/clusterview/view_parts.h"

class chipindi;
class KvZMTable;

// Colour of a missing value in the heat rows.
constexpr uint32_t heatmissingcolour = 0x808080;
// Index kv_heatmissing marks a missing value.
constexpr int32_t kv_heatmissing = 100;

// The heat index (-7..7, or kv_heatmissing) of a value under contrast c.
int32_t heatindex(float v, float contrast);
// The colour of that index: `heatpalette`, or `greypalette` with grey.
uint32_t heatcolour(int32_t index, bool grey);

// Draw modes of `drawclusterpanels`.
enum : int32_t { kv_panelsfull = 0, kv_panelsfast = 1, kv_panelsselection = 2 };

// Paints the cluster panels of the displayed solution: x the pane's left
// edge (0), top the header height.  Mode 1 paints only the first 9 and the
// last 8 rows of a block, every tenth row from the end and the selected
// gene's row in full; mode 2 only the selection bands and marks.
void drawclusterpanels(chipindi* indi, int32_t x, int32_t top, int32_t mode);

// The cluster (group number; the phantom's number for the unclassified
// genes) and gene under a window point; false (cluster -1, gene -1) when a
// header, the scroll bar or nothing is hit.
bool clusterpanelhit(chipindi* indi, int32_t x, int32_t y, int32_t* cluster, int32_t* gene);

// Content height of the panels (what the scroll bar scrolls): blocks plus 10.
int32_t clusterpanelsheight(chipindi* indi);

// Makes group `number` the current cluster (-1 none) and remembers its
// members, so that the next solution can find the cluster again.
void setcurrentclusterof(chipindi* indi, int32_t number);

// Keeps the current cluster when a solution is displayed: the cluster that
// holds most of the remembered members becomes current (the first met on
// ties); a changed membership refills the gene table (in the heat-map mode)
// and selects the selected gene's row.  Without remembered members the
// first cluster (or the unclassified group) is taken.
void keepcurrentcluster(chipindi* indi);

// Fills the gene table from the current cluster of `indi` (the mixture
// individual's own filler through `resultwindow.filldistancetable`) and
// selects the selected gene's row.
void refillgenetable(chipindi* indi);
