// The one profile-curve routine of the engine's curve painters (the profile
// panel, the closest-clusters window, the header's cluster thumbnails, the
// PCA axis window) and its hit test.
//
// A curve of n values v over x positions xs (floats): with mid = top +
// height div 2 and k = (height div 2) x s, value v stands at y = mid - v x k,
// truncated toward zero (clamped to +-32000 first; a value that is not
// finite is drawn as missing).  Missing values (1e30) break the line; a
// present value between missing neighbours is a 5-pixel horizontal tick.
// Bold draws every piece five times, shifted by one pixel each way (ticks
// three times, stacked).  Clipped: only pairs of present values, cut where
// they leave the band top..top + height; no ticks.
//
// Threads: GUI thread only (drawing state).
#pragma once

#include <cstdint>

void grdrawprofile(const float* v, const float* xs, uint32_t n, uint32_t colour, bool bold, int32_t top,
                   int32_t height, float s, bool clipped);

// 1 when (px, py) lies on the curve (within 4 pixels vertically of a segment
// whose ends are more than 0.1 pixel apart, or within 3 pixels of an
// isolated value), else -1.
int32_t grprofilehit(const float* v, const float* xs, uint32_t n, int32_t top, int32_t height, float s, float px,
                     float py);
