// The drawing state, its exports and the opaque primitives.  The translucent
// software path is in translucent_fill.cpp.
#include "engine/graphics/grenv.h"

#include <algorithm>
#include <climits>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/translucent_fill.h"

// Holds the one shared drawing state and the opaque primitives that work on it. The host supplies
// the device context through `pushgrenv`, usually while `grselectdevice` is switching windows;
// colour and fill are then set, and the primitives draw with whatever pen and brush are selected.
// Without a context the opaque primitives do nothing. Rectangles with a translucent fill style
// leave this path for `grtranslucentrect`.
grenvtype grenv;

namespace {

// The default string-width service measures on the current device context,
// through the same text path that draws.
int32_t measurestring(const char* text) {
    // Gives 0 while no context is set. Otherwise the width depends on the font selected in the
    // context at the time of the call.
    if (!text || !grenv.hdc) return 0;
    return grenv.hdc->text_width(text);
}

// Installed when the drawing layer is loaded.
struct grinstaller {
    grinstaller() {
        kv::setstringwidthmeasure(measurestring);
        setreselectdevicehook(grselectdevice);
    }
} const installer;

int32_t clampint(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void grselectdevice(uint8_t window) {
    // The host goes first because it may replace `grenv.hdc` during this call; the cached pen
    // colour is dropped afterwards so that it cannot be taken for the new context's pen.
    hostcb.selectgrdevice(window);
    grenv.pencolor = grnocolor;
    grenv.device = window;
}

void grsetcolor(uint32_t colour) {
    // Without a context the cached colour is left as it was, so the same request takes effect once
    // a context exists. Pen and text colour are set together below, which lets one cached value
    // stand for both.
    if (colour == grenv.pencolor || !grenv.hdc) return;
    const plat::gdi::pen pen = plat::gdi::create_pen(colour);
    grenv.hdc->select_pen(pen);
    grenv.pen = pen;
    grenv.pencolor = colour;
    grenv.hdc->set_text_colour(colour);
}

void grsetfill(int32_t style, uint32_t colour) {
    using plat::gdi::hatch_style;
    // Stored before the context test, because `grrectangle` chooses its path from `fillstyle` and
    // the translucent styles select no brush.
    grenv.fillcolor = colour;
    grenv.fillstyle = style;
    if (!grenv.hdc) return;
    plat::gdi::brush brush;
    switch (style) {
        case grfillsolid: brush = plat::gdi::create_solid_brush(colour); break;
        case grfillhollow: brush = plat::gdi::create_null_brush(colour); break;
        case grfillhalf:
        case grfillquarter:
        case grfilleighth: return;  // translucent: the brush stays as it was
        default: {
            // Transparent mode leaves the gaps between hatch lines unpainted. It stays set after
            // this call, unlike in `grouttext`, which puts the previous mode back.
            grenv.hdc->set_bk_mode(plat::gdi::bk_mode::transparent);
            hatch_style hatch = hatch_style::cross;
            switch (style) {
                case grfillhorizontal: hatch = hatch_style::horizontal; break;
                case grfillvertical: hatch = hatch_style::vertical; break;
                case grfillfdiagonal: hatch = hatch_style::fdiagonal; break;
                case grfillbdiagonal: hatch = hatch_style::bdiagonal; break;
                case grfilldiagcross: hatch = hatch_style::diagcross; break;
                default: break;  // grfillcross and every unknown code
            }
            brush = plat::gdi::create_hatch_brush(hatch, colour);
            break;
        }
    }
    grenv.hdc->select_brush(brush);
    grenv.brush = brush;
}

void grouttext(int32_t x, int32_t y, const char* text) {
    if (!text || !grenv.hdc) return;
    const auto previous = grenv.hdc->set_bk_mode(plat::gdi::bk_mode::transparent);
    grenv.hdc->text_out(x, y, text);
    grenv.hdc->set_bk_mode(previous);
}

void grouttextcopies(const int32_t* x, const int32_t* y, int32_t count, const char* text) {
    if (!text || !x || !y || count <= 0 || !grenv.hdc) return;
    constexpr int32_t most = 16;
    plat::gdi::point corners[most];
    const int32_t n = std::min(count, most);
    for (int32_t k = 0; k < n; ++k) corners[k] = plat::gdi::point{x[k], y[k]};
    const auto previous = grenv.hdc->set_bk_mode(plat::gdi::bk_mode::transparent);
    grenv.hdc->text_out_copies(corners, n, text);
    grenv.hdc->set_bk_mode(previous);
    // Copies beyond the fixed array are written singly: with count = 20, corners 0..15 go out in
    // one call and 16..19 through `grouttext`.
    for (int32_t k = n; k < count; ++k) grouttext(x[k], y[k], text);
}

void grline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!grenv.hdc) return;
    grenv.hdc->move_to(x1, y1);
    grenv.hdc->line_to(x2, y2);
}

void grline2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { grline(x1, y1, x2, y2); }

void grrectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Relies on the three translucent codes being consecutive, 15 to 17.
    if (grenv.fillstyle >= grfillhalf && grenv.fillstyle <= grfilleighth) {
        grtranslucentrect(left, top, right, bottom);
        return;
    }
    if (grenv.hdc) grenv.hdc->rectangle(left, top, right, bottom);
}

void grcircle(int32_t x, int32_t y, int32_t r) {
    if (!grenv.hdc) return;
    // The box is computed in 64 bits and then clamped, since x + r can overflow 32 bits. With x =
    // 2147483000 and r = 1000 the sum 2147484000 becomes 2147483647 instead of wrapping to a
    // negative edge.
    grenv.hdc->ellipse(clampint(int64_t{x} - r), clampint(int64_t{y} - r), clampint(int64_t{x} + r),
                       clampint(int64_t{y} + r));
}

void grpolygon(const int16_t* x, const int16_t* y, int32_t count) {
    if (!grenv.hdc || !x || !y || count <= 0) return;
    // Bounds the copy into the fixed array: with count = 12 only the first 10 points are used, and
    // the shape closes from the tenth back to the first.
    const int32_t n = std::min(count, grmaxpolygon);
    plat::gdi::point points[grmaxpolygon];
    for (int32_t i = 0; i < n; ++i) points[i] = plat::gdi::point{x[i], y[i]};
    grenv.hdc->polygon(points, n);
}

extern "C" {

KV_API void setgrdepth16(uint8_t depth) { grchangedepth(depth); }

KV_API intptr_t pushgrenv(intptr_t hdc) {
    auto* dc = reinterpret_cast<plat::gdi::device_context*>(hdc);
    // A pen cached for another context is not selected in this one.
    if (dc != grenv.hdc) grenv.pencolor = grnocolor;
    // Only the pointer is kept, so the context must stay valid for as long as anything draws
    // through it. Pushing the same context again keeps the cached pen colour.
    grenv.hdc = dc;
    return hdc;
}

KV_API void refreshgrenv(void) {}

}  // extern "C"
