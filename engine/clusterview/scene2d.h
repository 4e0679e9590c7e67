// The 2D view of a clustering result (`mode2d` 1): a square scatter plot of
// the genes on two axes (experiments, or principal components with
// `showpca`), markers by cluster (circles for even identity numbers, squares
// for odd ones, crosses for singletons), fit colour or colouring scheme, the
// unassigned genes as plus signs, the selected gene's target, variance
// circles or ellipses, translucent 2D hulls, labels and centre crosses.
//
// Geometry (W, Hw the window size, H the header height): side s = W - 50 at
// L = 15, T = H + 15; when the room below the header is smaller, s = Hw - H
// - 50 and the square is centred, L = ((W - (Hw - H - 30) - 30) >> 1) + 15.
// With the axis range [min, max] (max <= min counts as 1 wide): k = s /
// (max - min), R = trunc(-min k), Q = trunc(max k); value (vx, vy) at
// x = L + R + k vx, y = T + Q - k vy, truncated toward zero and held to
// +-32000; a value that is not finite is drawn as missing.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

class chipindi;
struct clusterscene;

struct scene2dgeometry {
    int32_t s, L, T, R, Q;
    double k;
    float minimum, maximum;
};
scene2dgeometry geometry2d(int32_t W, int32_t Hw, int32_t H, float minimum, float maximum);
// The screen point of (vx, vy); false when either is missing or not finite.
bool point2d(const scene2dgeometry& g, float vx, float vy, int32_t* x, int32_t* y);

void drawscene2d(const clusterscene& scene, int32_t sx, int32_t sy, bool fast, bool mixture);
void draw2dview(chipindi* indi, int32_t sx, int32_t sy, bool fast);
