// Drawing operations of Render3D: the filled disc, object markers, 3D lines
// and wire globes.  None of them clips: the device context does.
#include <cmath>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"

namespace {

// The size scale focal x markersize / depth of an object, or 0 when there is none to draw: an
// object on the eye plane or behind the viewer has no size.
float markerscale(const Render3D& r, float x, float y, float z) {
    float depth = r.Depth(x, y, z);
    // The negated test also turns a NaN depth into 0.
    if (!(depth > 0.0f)) return 0.0f;
    float s = r.focal * r.markersize / depth;
    // A tiny positive depth can overflow the quotient to infinity; that and a negative scale both
    // become 0, which DrawMarker takes as nothing to draw.
    return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

}  // namespace

// Below radius 30 the disc consists of pen lines, from 30 on it is left to grcircle, so the caller
// sets pen and fill to the same colour first, as Sphere does. Radius 1 draws nothing, because the
// column loop needs at least 2.
void Render3D::FillDisc(int32_t x, int32_t y, int32_t radius) const {
    if (radius < 1) return;
    if (radius >= 30) {
        grcircle(x, y, radius);
        return;
    }
    // Columns x - 1 - k and x + k share the half height of table column k + 2,
    // so the disc is 2 (r - 1) pixels wide and its centre reaches
    // sqrt(r^2 - 4) up and down.
    for (int32_t k = 0; k <= radius - 2; ++k) {
        // The table column runs from 2 to radius. For radius 5, k goes from 0 to 3 and the lines
        // cover x - 4 to x + 3, eight columns.
        int32_t h = discspans[radius][k + 2];
        grline(x + k, y + h, x + k, y - h);
        grline(x - 1 - k, y + h, x - 1 - k, y - h);
    }
}

void Render3D::Segment(float x1, float y1, float z1, float x2, float y2, float z2,
                       int32_t voffset) const {
    int32_t ax, ay, bx, by;
    Project(x1, y1, z1, voffset, &ax, &ay);
    Project(x2, y2, z2, voffset, &bx, &by);
    grline(ax, ay, bx, by);
}

// Paints a base disc of radius 7 s, then up to four smaller discs over it. colour must not exceed
// 47, the limit DrawMarker clamps to, because it indexes the tables directly: 0 to 15 in shades,
// 16 to 47 in rampshades, counted from 0.
void Render3D::Sphere(int32_t colour, float sx, float sy, float s, int32_t voffset) const {
    static constexpr float factor[4] = {6.5f, 5.5f, 4.5f, 2.5f};
    static constexpr float offset[4] = {0.125f, 0.375f, 0.625f, 1.125f};
    const float v = static_cast<float>(voffset);
    const bool palette = colour < 16;
    uint32_t base = render3dcolour(*this, colour);
    grsetcolor(base);
    grsetfill(grfillsolid, base);
    int32_t cx = topixel(sx), cy = topixel(sy + v), radius = topixel(7.0f * s);
    if (palette) {
        FillDisc(cx, cy, radius);
    } else {
        grcircle(cx, cy, radius);
    }
    // Highlights shrink and move down to the right; each needs the one before.
    const float threshold = palette ? 3.0f : 2.0f;
    // factor falls with n, so the first highlight below the threshold ends the loop. With s = 1 a
    // palette colour (threshold 3) gets 6.5, 5.5 and 4.5 but not 2.5; a ramp colour (threshold 2)
    // gets all four.
    for (int n = 0; n < 4; ++n) {
        if (!(factor[n] * s >= threshold)) break;
        uint32_t c = palette ? shades[colour][n] : rampshades[colour - 16][n];
        if (palette && colour == 15 && n == 3) c = 0x000000;
        float o = offset[n] * s;
        grsetcolor(c);
        grsetfill(grfillsolid, c);
        int32_t hx = topixel(sx + o), hy = topixel(sy + o + v), hr = topixel(factor[n] * s);
        if (palette) {
            FillDisc(hx, hy, hr);
        } else {
            grcircle(hx, hy, hr);
        }
    }
}

// Returns true only when a marker of kind 1 to 6 was drawn and px received its position. Kind 0,
// an unknown kind and a marker without size return false and leave px and py untouched; py is
// ignored when px is null.
bool Render3D::DrawMarker(int32_t colour, int32_t voffset, float x, float y, float z,
                          int32_t kind, int16_t* px, int16_t* py, int32_t filllevel) const {
    if (kind < 0 || kind > 6) return false;
    if (kind == 0) {
        // Wire octahedron: the six points 10 units out along the axes.
        const float e = 10.0f;
        // Both x points join the four points on the other axes (8 edges), then both y points join
        // the two z points (4 edges): 12 edges, none drawn twice, in the caller's pen.
        for (float dx : {-e, e}) {
            Segment(x + dx, y, z, x, y - e, z, voffset);
            Segment(x + dx, y, z, x, y + e, z, voffset);
            Segment(x + dx, y, z, x, y, z - e, voffset);
            Segment(x + dx, y, z, x, y, z + e, voffset);
        }
        for (float dy : {-e, e}) {
            Segment(x, y + dy, z, x, y, z - e, voffset);
            Segment(x, y + dy, z, x, y, z + e, voffset);
        }
        return false;
    }
    const float s = markerscale(*this, x, y, z);
    if (s == 0.0f) return false;
    colour = colour < 0 ? 0 : (colour > 47 ? 47 : colour);
    float sx, sy;
    ProjectScreen(x, y, z, &sx, &sy);
    const float v = static_cast<float>(voffset);
    if (px) {
        *px = static_cast<int16_t>(topixel(sx));
        if (py) *py = static_cast<int16_t>(topixel(sy + v));
    }
    switch (kind) {
    case 1:
        Sphere(colour, sx, sy, s, voffset);
        break;
    case 2:
        grsetcolor(0x555555);
        grsetfill(grfillsolid, render3dcolour(*this, colour));
        grcircle(topixel(sx), topixel(sy + v), topixel(5.0f * s));
        break;
    case 3:
    case 4:
        // The cross spans 5 units each way in space and uses the current pen; here s served only
        // as the visibility test.
        Segment(x - 5.0f, y, z, x + 5.0f, y, z, voffset);
        Segment(x, y - 5.0f, z, x, y + 5.0f, z, voffset);
        Segment(x, y, z - 5.0f, x, y, z + 5.0f, voffset);
        break;
    default: {  // 5 and 6: squares
        uint32_t c = kind == 5 ? 0x000000 : render3dcolour(*this, colour);
        // The half side becomes a whole pixel count first, so the corners lie whole pixels away
        // from sx and sy + v.
        float h = static_cast<float>(topixel(5.0f * s));
        grsetcolor(c);
        grsetfill(filllevel + 15, c);
        grrectangle(topixel(sx - h), topixel(sy - h + v), topixel(sx + h), topixel(sy + h + v));
        break;
    }
    }
    return px != nullptr;
}

// colour takes effect only with halo; without it the line keeps the current pen. The grey copies
// go first so that the coloured line ends on top.
void Render3D::DrawLine(int32_t voffset, bool halo, float x1, float y1, float z1, float x2,
                        float y2, float z2, uint32_t colour) const {
    int32_t ax, ay, bx, by;
    Project(x1, y1, z1, voffset, &ax, &ay);
    Project(x2, y2, z2, voffset, &bx, &by);
    if (halo) {
        grsetcolor(0xB0B0B0);
        grline(ax + 1, ay, bx + 1, by);
        grline(ax - 1, ay, bx - 1, by);
        grline(ax, ay + 1, bx, by + 1);
        grline(ax, ay - 1, bx, by - 1);
        grsetcolor(colour);
    }
    grline(ax, ay, bx, by);
}

// Draws three axis lines and nine ellipses in the current pen.
void Render3D::WireFigure(float x, float y, float z, float rx, float ry, float rz,
                          int32_t voffset) const {
    Segment(x - rx, y, z, x + rx, y, z, voffset);
    Segment(x, y - ry, z, x, y + ry, z, voffset);
    Segment(x, y, z - rz, x, y, z + rz, voffset);

    // A circle as a polyline: the segment to each new angle is drawn before
    // the angle advances (so the first one has length 0), then the last point
    // is joined to the start.
    auto circle = [&](int steps, float dt, auto point) {
        float t = 0.0f;
        float px, py, pz;
        point(t, &px, &py, &pz);
        int32_t sx0, sy0;
        Project(px, py, pz, voffset, &sx0, &sy0);
        int32_t lx = sx0, ly = sy0;
        for (int i = 0; i < steps; ++i) {
            point(t, &px, &py, &pz);
            int32_t nx, ny;
            Project(px, py, pz, voffset, &nx, &ny);
            grline(lx, ly, nx, ny);
            lx = nx;
            ly = ny;
            t += dt;
        }
        grline(lx, ly, sx0, sy0);
    };

    // 40 steps of 0.157 make 6.28, just under a full turn. The last point lies at 39 x 0.157 =
    // 6.123, and the closing line covers the rest.
    const float big = 0.157f;
    circle(40, big, [&](float t, float* px, float* py, float* pz) {
        *px = x + rx * std::cos(t), *py = y - ry * std::sin(t), *pz = z;
    });
    circle(40, big, [&](float t, float* px, float* py, float* pz) {
        *px = x, *py = y + ry * std::cos(t), *pz = z - rz * std::sin(t);
    });
    circle(40, big, [&](float t, float* px, float* py, float* pz) {
        *px = x + rx * std::cos(t), *py = y, *pz = z - rz * std::sin(t);
    });

    const float small = 0.314f;
    // 0.7071 is the cosine of 45 degrees. A section at 0.7071 of one radius has 0.7071 of the
    // other two (0.5 + 0.5 = 1), so these ellipses lie on the surface.
    const float qx = 0.7071f * rx, qy = 0.7071f * ry, qz = 0.7071f * rz;
    for (float side : {1.0f, -1.0f}) {
        circle(20, small, [&](float t, float* px, float* py, float* pz) {
            *px = x + qx * std::cos(t), *py = y - qy * std::sin(t), *pz = z + side * qz;
        });
        circle(20, small, [&](float t, float* px, float* py, float* pz) {
            *px = x + side * qx, *py = y + qy * std::cos(t), *pz = z - qz * std::sin(t);
        });
        circle(20, small, [&](float t, float* px, float* py, float* pz) {
            *px = x + qx * std::cos(t), *py = y + side * qy, *pz = z - qz * std::sin(t);
        });
    }
}

void Render3D::DrawGlobe(float x, float y, float z, float r, int32_t voffset) const {
    WireFigure(x, y, z, r, r, r, voffset);
}

void Render3D::DrawEllipsoid(float x, float y, float z, float rx, float ry, float rz,
                             int32_t voffset) const {
    WireFigure(x, y, z, rx, ry, rz, voffset);
}
