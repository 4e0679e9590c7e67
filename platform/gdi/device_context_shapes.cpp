// The integer rasterisers of the device context: lines, rectangles,
// ellipses and polygons, and the brush spans that fill them.
//
// Every routine walks only the visible rows or columns (clip rectangle cut
// to the surface), so a shape far larger than the window costs no more than
// one that fits.  Intermediate products use 128-bit integers, so any 32-bit
// coordinates are safe.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/device_context.h"

namespace plat::gdi {
namespace {

using i128 = __int128;

// Ceiling of a / b for b > 0.
int64_t ceil_div(i128 a, i128 b) {
    i128 q = a / b;
    if (a % b != 0 && a > 0) ++q;
    return static_cast<int64_t>(q);
}

// Largest m >= 0 with m^2 * d^2 <= q (q >= 0, d > 0).
int64_t scaled_isqrt(i128 q, int64_t d) {
    const i128 d2 = i128{d} * d;
    int64_t m = static_cast<int64_t>(std::sqrt(static_cast<double>(q)) / static_cast<double>(d));
    if (m < 0) m = 0;
    while (m > 0 && i128{m} * m * d2 > q) --m;
    while (i128{m + 1} * (m + 1) * d2 <= q) ++m;
    return m;
}

// Largest ellipse box handled; a larger one draws nothing.
constexpr int64_t max_ellipse_size = int64_t{1} << 26;

}  // namespace

void device_context::plot(int64_t x, int64_t y, uint32_t rgb) {
    const rect& v = visible_;
    if (x < v.left || x >= v.right || y < v.top || y >= v.bottom) return;
    row_at(y)[x] = rgb;
}

void device_context::hspan(int64_t x0, int64_t x1, int64_t y, uint32_t rgb) {
    const rect& v = visible_;
    if (y < v.top || y >= v.bottom) return;
    x0 = std::max<int64_t>(x0, v.left);
    x1 = std::min<int64_t>(x1, v.right);
    if (x0 >= x1) return;
    uint32_t* const r = row_at(y);
    fill_pixels(r + x0, r + x1, rgb);
}

void device_context::brush_span(int64_t x0, int64_t x1, int64_t y) {
    switch (brush_.type) {
        case brush::kind::null: return;
        case brush::kind::solid: hspan(x0, x1, y, rgb_from_colorref(brush_.colour)); return;
        case brush::kind::hatched: break;
    }
    const rect& v = visible_;
    if (y < v.top || y >= v.bottom) return;
    x0 = std::max<int64_t>(x0, v.left);
    x1 = std::min<int64_t>(x1, v.right);
    uint32_t* r = row_at(y);
    const uint32_t ink = rgb_from_colorref(brush_.colour);
    const uint32_t gap = rgb_from_colorref(bk_colour_);
    const bool opaque = bk_mode_ == bk_mode::opaque;
    for (int64_t x = x0; x < x1; ++x) {
        if (hatch_bit(brush_.hatch, static_cast<int32_t>(x), static_cast<int32_t>(y))) {
            r[x] = ink;
        } else if (opaque) {
            r[x] = gap;
        }
    }
}

// The line from (x0, y0) towards (x1, y1) without its end pixel.  Along the
// major axis step i (0 <= i < length) the minor offset is i * minor / major
// rounded half up, so axis-parallel and 45-degree lines are exact.
void device_context::draw_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t rgb) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0) return;
    const rect v = visible_;
    if (v.right <= v.left || v.bottom <= v.top) return;

    const bool xmajor = adx >= ady;
    const int64_t major = xmajor ? adx : ady, minor = xmajor ? ady : adx;
    const int64_t m0 = xmajor ? x0 : y0, n0 = xmajor ? y0 : x0;
    const int64_t sm = (xmajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t sn = (xmajor ? dy : dx) >= 0 ? 1 : -1;
    const int64_t lo = xmajor ? v.left : v.top, hi = (xmajor ? v.right : v.bottom) - 1;
    const int64_t nlo = xmajor ? v.top : v.left, nhi = (xmajor ? v.bottom : v.right) - 1;

    // Steps whose major coordinate is visible.
    int64_t ifirst = sm > 0 ? lo - m0 : m0 - hi;
    int64_t ilast = sm > 0 ? hi - m0 : m0 - lo;
    ifirst = std::max<int64_t>(ifirst, 0);
    ilast = std::min<int64_t>(ilast, major - 1);
    if (ifirst > ilast) return;
    // off(i) = floor((2 i minor + major) / (2 major)), carried from step to
    // step: the remainder grows by 2 minor <= 2 major, so at most one carry.
    // The first offset may need 128 bits; the remainder and the step stay below
    // 2 major, which 64 bits hold for any 32-bit coordinates.
    const int64_t den = 2 * major;
    int64_t off, rem;
    if (ifirst < (int64_t{1} << 28) && minor < (int64_t{1} << 33)) {
        // The usual case, on screen: 64 bits hold the product.
        const int64_t first = 2 * ifirst * minor + major;
        off = first / den;
        rem = first % den;
    } else {
        const i128 first = i128{2} * ifirst * minor + major;
        off = static_cast<int64_t>(first / den);
        rem = static_cast<int64_t>(first % den);
    }
    const int64_t step = 2 * minor;
    uint8_t* const base = data_;
    const size_t pitch = pitch_;

    if (minor == 0) {
        // Axis-parallel: one row span or one column walk, the other
        // coordinate fixed.
        if (n0 < nlo || n0 > nhi) return;
        const int64_t a = sm > 0 ? m0 + ifirst : m0 - ilast, b = sm > 0 ? m0 + ilast : m0 - ifirst;
        if (xmajor) {
            uint32_t* const r = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(n0) * pitch);
            fill_pixels(r + a, r + b + 1, rgb);
        } else {
            uint8_t* p = base + static_cast<size_t>(a) * pitch + static_cast<size_t>(n0) * sizeof(uint32_t);
            for (int64_t y = a; y <= b; ++y, p += pitch) *reinterpret_cast<uint32_t*>(p) = rgb;
        }
        return;
    }

    // The minor coordinate moves monotonically, so the steps whose minor
    // coordinate is visible form one run: skip the steps before it and stop
    // after it instead of testing every pixel.
    int64_t i = ifirst;
    int64_t n = n0 + sn * off;
    auto advance = [&] {
        rem += step;
        if (rem >= den) {
            rem -= den;
            n += sn;
        }
    };
    while (i <= ilast && (n < nlo || n > nhi)) {
        // Before the visible run, or already past it (then nothing shows).
        if ((sn > 0 && n > nhi) || (sn < 0 && n < nlo)) return;
        advance();
        ++i;
    }
    if (xmajor) {
        for (; i <= ilast && n >= nlo && n <= nhi; ++i) {
            reinterpret_cast<uint32_t*>(base + static_cast<size_t>(n) * pitch)[m0 + sm * i] = rgb;
            advance();
        }
    } else {
        for (; i <= ilast && n >= nlo && n <= nhi; ++i) {
            reinterpret_cast<uint32_t*>(base + static_cast<size_t>(m0 + sm * i) * pitch)[n] = rgb;
            advance();
        }
    }
}

void device_context::move_to(int32_t x, int32_t y) { position_ = point{x, y}; }

void device_context::line_to(int32_t x, int32_t y) {
    draw_line(position_.x, position_.y, x, y, rgb_from_colorref(pen_.colour));
    position_ = point{x, y};
}

void device_context::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int64_t l = std::min(left, right), r = std::max(left, right);
    int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    if (r <= l || b <= t) return;
    const uint32_t ink = rgb_from_colorref(pen_.colour);
    hspan(l, r, t, ink);
    if (b - 1 > t) hspan(l, r, b - 1, ink);
    const rect& v = visible_;
    const int64_t y0 = std::max<int64_t>(t + 1, v.top), y1 = std::min<int64_t>(b - 1, v.bottom);
    if (y0 >= y1) return;
    // The side columns and the inside span of a row are the same for every
    // row: cut them to the visible columns once.
    const bool leftside = l >= v.left && l < v.right;
    const bool rightside = r - 1 > l && r - 1 >= v.left && r - 1 < v.right;
    if (brush_.type == brush::kind::hatched) {
        for (int64_t y = y0; y < y1; ++y) {
            uint32_t* const row = row_at(y);
            if (leftside) row[l] = ink;
            if (rightside) row[r - 1] = ink;
            brush_span(l + 1, r - 1, y);
        }
        return;
    }
    const int64_t f0 = std::max<int64_t>(l + 1, v.left), f1 = std::min<int64_t>(r - 1, v.right);
    const bool fill = brush_.type == brush::kind::solid && f0 < f1;
    const uint32_t paint = rgb_from_colorref(brush_.colour);
    for (int64_t y = y0; y < y1; ++y) {
        uint32_t* const row = row_at(y);
        if (leftside) row[l] = ink;
        if (rightside) row[r - 1] = ink;
        if (fill) fill_pixels(row + f0, row + f1, paint);
    }
}

// The ellipse inscribed in columns left..right-1, rows top..bottom-1.  A
// pixel row belongs to it over the pixels whose centres lie inside the
// ellipse at the row's point nearest to the centre, so the shape touches
// all four sides of its box.  Region pixels with a vertical neighbour
// outside the region, and the ends of each row, form the outline.
void device_context::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int64_t l = std::min(left, right), r = std::max(left, right);
    const int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    const int64_t w = r - l, h = b - t;
    if (w <= 0 || h <= 0 || w > max_ellipse_size || h > max_ellipse_size) return;

    auto span = [&](int64_t y, int64_t& lo, int64_t& hi) {
        if (y < t || y >= b) return false;
        // Doubled coordinates: centre (l + r, t + b), radii w and h.
        const int64_t cy2 = t + b, band_lo = 2 * y, band_hi = 2 * y + 2;
        const int64_t d = cy2 < band_lo ? band_lo - cy2 : (cy2 > band_hi ? cy2 - band_hi : 0);
        const i128 q = i128{w} * w * (i128{h} * h - i128{d} * d);
        const int64_t xm = scaled_isqrt(q, h);
        const int64_t c2 = l + r - 1;  // doubled x of the centre, in pixel indices
        lo = std::max(l, ceil_div(i128{c2} - xm, 2));
        hi = std::min(r - 1, static_cast<int64_t>((c2 + xm) >> 1));
        if (lo > hi) {  // a row too thin for any pixel centre keeps the middle
            lo = c2 >> 1;
            hi = (c2 + 1) >> 1;
        }
        return true;
    };

    const uint32_t ink = rgb_from_colorref(pen_.colour);
    const rect v = visible();
    const int64_t y0 = std::max<int64_t>(t, v.top), y1 = std::min<int64_t>(b, v.bottom);
    for (int64_t y = y0; y < y1; ++y) {
        int64_t lo, hi, ulo, uhi, dlo, dhi;
        span(y, lo, hi);
        int64_t ilo = lo + 1, ihi = hi - 1;
        if (span(y - 1, ulo, uhi) && span(y + 1, dlo, dhi)) {
            ilo = std::max({ilo, ulo, dlo});
            ihi = std::min({ihi, uhi, dhi});
        } else {
            ihi = ilo - 1;  // top or bottom row: all outline
        }
        if (ilo <= ihi) {
            brush_span(ilo, ihi + 1, y);
            hspan(lo, ilo, y, ink);
            hspan(ihi + 1, hi + 1, y, ink);
        } else {
            hspan(lo, hi + 1, y, ink);
        }
    }
}

// Alternate (even-odd) fill of the pixels whose centres lie inside, then the
// closed outline in the pen.
void device_context::polygon(const point* points, int32_t count) {
    if (!points || count < 2) return;
    const rect v = visible();
    if (brush_.type != brush::kind::null) {
        int64_t miny = points[0].y, maxy = points[0].y;
        for (int32_t i = 1; i < count; ++i) {
            miny = std::min<int64_t>(miny, points[i].y);
            maxy = std::max<int64_t>(maxy, points[i].y);
        }
        const int64_t y0 = std::max<int64_t>(miny, v.top), y1 = std::min<int64_t>(maxy + 1, v.bottom);
        std::vector<int64_t> starts;
        for (int64_t y = y0; y < y1; ++y) {
            starts.clear();
            const int64_t yc2 = 2 * y + 1;  // doubled pixel-centre row
            for (int32_t i = 0; i < count; ++i) {
                const point& a = points[i];
                const point& c = points[(i + 1) % count];
                if (a.y == c.y) continue;
                const int64_t ylo = std::min(a.y, c.y), yhi = std::max(a.y, c.y);
                if (yc2 < 2 * ylo || yc2 >= 2 * yhi) continue;
                // First pixel whose centre is at or right of the crossing:
                // ceil(crossing - 1/2).
                i128 num = (i128{2} * a.x - 1) * (int64_t{c.y} - a.y) +
                           (i128{yc2} - 2 * int64_t{a.y}) * (int64_t{c.x} - a.x);
                i128 den = i128{2} * (int64_t{c.y} - a.y);
                if (den < 0) {
                    num = -num;
                    den = -den;
                }
                starts.push_back(ceil_div(num, den));
            }
            std::sort(starts.begin(), starts.end());
            for (size_t k = 0; k + 1 < starts.size(); k += 2) brush_span(starts[k], starts[k + 1], y);
        }
    }
    const uint32_t ink = rgb_from_colorref(pen_.colour);
    for (int32_t i = 0; i < count; ++i) {
        const point& a = points[i];
        const point& c = points[(i + 1) % count];
        draw_line(a.x, a.y, c.x, c.y, ink);
    }
}

}  // namespace plat::gdi
