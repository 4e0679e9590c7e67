// Projection, shade tables and disc spans of the software 3D renderer.
#include "engine/graphics/render3d.h"

#include <cmath>

#include "engine/core/host_callbacks.h"

namespace {

// A colour with each of its three 8-bit channels raised by `add`, capped at 255.
uint32_t lighten(uint32_t colour, uint32_t add) {
    // Capping each channel before it is merged keeps an overflow out of its neighbour: 0xF0 + 45
    // is 285 and becomes 255. The top byte of the input is dropped.
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = ((colour >> shift) & 0xFF) + add;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

constexpr uint32_t shadesteps[4] = {15, 45, 60, 90};

}  // namespace

Render3D::Render3D() {
    BuildShades();
    for (auto& row : discspans) {
        for (auto& v : row) v = 0;
    }
    for (int i = 1; i < 30; ++i) {
        for (int j = 0; j < i; ++j) {
            // Pythagoras, truncated: radius 5 at column 3 gives 4.
            discspans[i][j] = static_cast<int16_t>(std::sqrt(static_cast<double>(i * i - j * j)));
        }
        // The outermost column would be 0 by the formula; it gets one less than its neighbour
        // instead, so radius 5 ends with 3, 2. Radius 1 gives 0.
        int edge = discspans[i][i - 1] - 1;
        discspans[i][i] = static_cast<int16_t>(edge < 0 ? 0 : edge);
    }
}

// The tables are copies, so a change to grpalette shows only after another call.
void Render3D::BuildShades() {
    for (int c = 0; c < 16; ++c) {
        for (int n = 0; n < 4; ++n) shades[c][n] = lighten(grpalette[c], shadesteps[n]);
    }
    for (uint32_t i = 0; i < 32; ++i) {
        // Step 16 gives r = 127 and g = 128; the last step stops at r = 247 and g = 8.
        uint32_t r = (255 * i) >> 5;
        ramp[i] = r | ((255 - r) << 8);
        for (int n = 0; n < 4; ++n) rampshades[i][n] = lighten(ramp[i], shadesteps[n]);
    }
}

void Render3D::Rotate(float x, float y, float z, float* rx, float* ry, float* rdepth) const {
    // Turning about depthcentre means subtracting it first and adding it back to the depth at the
    // end.
    float d = z - depthcentre;
    float y1 = y * cosa - d * sina;
    float z1 = d * cosa + y * sina;
    *rx = x * cosb - z1 * sinb;
    *ry = y1;
    *rdepth = z1 * cosb + x * sinb + depthcentre;
}

float Render3D::Depth(float x, float y, float z) const {
    float d = z - depthcentre;
    float z1 = d * cosa + y * sina;
    return z1 * cosb + x * sinb + depthcentre;
}

void Render3D::ProjectScreen(float x, float y, float z, float* sx, float* sy) const {
    float rx, ry, depth;
    Rotate(x, y, z, &rx, &ry, &depth);
    // Depth 800 is the fixed point: with perspective 0.5, a depth of 600 becomes 700.
    if (perspective != 1.0f) depth = (depth - 800.0f) * perspective + 800.0f;
    if (depth == 0.0f) {
        *sx = 0.0f;
        *sy = 0.0f;
        return;
    }
    float s = focal / depth;
    *sx = s * rx + centrex;
    *sy = s * ry + centrey;
}

int32_t Render3D::topixel(float v) {
    // NaN fails both range comparisons and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v <= -32768.0f) return -32768;
    if (v >= 32767.0f) return 32767;
    return static_cast<int32_t>(v);
}

void Render3D::Project(float x, float y, float z, int32_t voffset, int32_t* px,
                       int32_t* py) const {
    float sx, sy;
    ProjectScreen(x, y, z, &sx, &sy);
    *px = topixel(sx);
    *py = topixel(sy + static_cast<float>(voffset));
}

uint32_t render3dcolour(const Render3D& r, int32_t colour) {
    if (colour < 0) colour = 0;
    if (colour > 47) colour = 47;
    return colour < 16 ? grpalette[colour] : r.ramp[colour - 16];
}
