// The heat-map colour of one value, shared by the tree panes and the
// heat-map publisher: x = 6 v against the shared contrast L (the result
// window's `clusterwindow.contrast`, steps S = 7 / L) picks one of the 15
// palette colours `heatpalette` indexed -7 .. 7 (0 for the value 0); beyond
// +-L the end colours; the missing value 1e30 gives `heatmissingcolour`.
#pragma once

#include <cstdint>

extern uint32_t heatmissingcolour;  // white unless the preferences say otherwise

// The palette index -7 .. 7 of a present value.
int32_t heatindex(float value);
// COLORREF of the value.
uint32_t heatcellcolour(float value);
