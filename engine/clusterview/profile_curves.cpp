/*
 * Draws a curve as straight pieces between neighbouring present values, and tests whether a point
 * lies on such a curve. Both entry points derive the middle line and the scale factor from the
 * same halved integer height, so they agree only when given the same top, height and s. Drawing
 * truncates to whole pixels, while the hit test stays in floats.
 */
#include "engine/clusterview/profile_curves.h"

#include <cmath>

#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"

namespace {

// The finiteness test also keeps NaN out of toscreen, where it would pass both limit comparisons
// and reach an undefined integer conversion.
bool present(float v) { return ispresent(v) && std::isfinite(v); }

// Screen coordinates from data are held to +-32000 before the integer
// conversion, so a huge value can never wrap around.
int32_t toscreen(double v) {
    if (v > 32000.0) return 32000;
    if (v < -32000.0) return -32000;
    return int32_t(v);
}

void segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool bold) {
    grline(x1, y1, x2, y2);
    if (!bold) return;
    grline(x1 + 1, y1, x2 + 1, y2);
    grline(x1 - 1, y1, x2 - 1, y2);
    grline(x1, y1 + 1, x2, y2 + 1);
    grline(x1, y1 - 1, x2, y2 - 1);
}

void tick(int32_t x, int32_t y, bool bold) {
    // The line's end pixel is not painted: x - 2 .. x + 2 inclusive.
    grline(x - 2, y, x + 3, y);
    if (!bold) return;
    grline(x - 2, y + 1, x + 3, y + 1);
    grline(x - 2, y - 1, x + 3, y - 1);
}

}  // namespace

void grdrawprofile(const float* v, const float* xs, uint32_t n, uint32_t colour, bool bold, int32_t top,
                   int32_t height, float s, bool clipped) {
    // An empty curve must leave here: n - 1 below is unsigned and would wrap.
    if (!v || !xs || n == 0) return;
    // With top 5, height 100 and s 0.5, mid is 55 and k is 25, so value 1 stands at y 30 and value
    // -1 at y 80.
    const double mid = double(top + height / 2);
    const double k = double(height / 2) * double(s);
    auto yof = [&](float value) { return toscreen(mid - double(value) * k); };
    auto xof = [&](uint32_t i) { return toscreen(double(xs[i])); };
    grsetcolor(colour);
    const int32_t bottom = top + height;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const bool a = present(v[i]), b = present(v[i + 1]);
        if (!clipped) {
            if (a && b)
                segment(xof(i), yof(v[i]), xof(i + 1), yof(v[i + 1]), bold);
            else if (a && (i == 0 || !present(v[i - 1])))
                tick(xof(i), yof(v[i]), bold);
            continue;
        }
        if (!a || !b) continue;
        int32_t x1 = xof(i), y1 = yof(v[i]), x2 = xof(i + 1), y2 = yof(v[i + 1]);
        const bool out1 = y1 < top || y1 > bottom, out2 = y2 < top || y2 > bottom;
        if (out1 && out2) continue;
        if (out1 || out2) {
            // A vertical or flat piece has no crossing to cut at.
            if (y2 == y1 || x2 == x1) continue;
            const int32_t yo = out1 ? y1 : y2;
            const int32_t edge = yo < top ? top : bottom;
            // Linear interpolation along the piece: from (10, 50) to (20, 150) with the edge at
            // 100, xb is 10 + 10 x 50 / 100 = 15.
            const int32_t xb = toscreen(double(x1) + double(x2 - x1) * double(edge - y1) / double(y2 - y1));
            if (out1) {
                x1 = xb;
                y1 = edge;
            } else {
                x2 = xb;
                y2 = edge;
            }
        }
        segment(x1, y1, x2, y2, bold);
    }
    // The loop gives ticks only to the left value of a pair, so an isolated last value gets its
    // tick here. n == 1 is tested first because v[n - 2] would not exist then.
    if (!clipped && present(v[n - 1]) && (n == 1 || !present(v[n - 2]))) tick(xof(n - 1), yof(v[n - 1]), bold);
}

int32_t grprofilehit(const float* v, const float* xs, uint32_t n, int32_t top, int32_t height, float s, float px,
                     float py) {
    if (!v || !xs || n == 0) return -1;
    const float mid = float(top + height / 2);
    const float k = float(height / 2) * s;
    auto yof = [&](float value) { return mid - value * k; };
    auto point = [&](uint32_t i) { return std::fabs(px - xs[i]) < 3.0f && std::fabs(py - yof(v[i])) < 3.0f; };
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const bool a = present(v[i]), b = present(v[i + 1]);
        if (a && b) {
            if (xs[i] < px && px < xs[i + 1] && xs[i + 1] - xs[i] > 0.1f) {
                // Height of the segment at px: between (10, 40) and (20, 60), px 15 gives y 50.
                // The width test above also keeps the divisor away from zero.
                const float y = yof(v[i]) + (px - xs[i]) * (yof(v[i + 1]) - yof(v[i])) / (xs[i + 1] - xs[i]);
                if (std::fabs(y - py) < 4.0f) return 1;
            }
        } else if (a && (i == 0 || !present(v[i - 1])) && point(i)) {
            return 1;
        }
    }
    if (present(v[n - 1]) && (n == 1 || !present(v[n - 2])) && point(n - 1)) return 1;
    return -1;
}
