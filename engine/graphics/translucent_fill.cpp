// The translucent software path: pixel formulas, the pixel buffer, batches,
// translucent rectangles and the blend triangles with their clipping.
#include "engine/graphics/translucent_fill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"

namespace {

using i128 = __int128;

// Depth 0 means four-byte pixels; any other depth uses two-byte pixels.
size_t bytesperpixel(uint8_t depth) { return depth ? 2 : 4; }

// Ceiling of a / b for b > 0.
int64_t ceildiv(i128 a, i128 b) {
    // Division truncates towards zero, which is already the ceiling for a negative quotient, so
    // only a positive remainder needs the step up: 7 / 2 gives 4 and -7 / 2 gives -3.
    i128 q = a / b;
    if (a % b != 0 && a > 0) ++q;
    return static_cast<int64_t>(q);
}

// Replaces the buffer by one of `pixels` pixels of `depth`; the old one is
// released only once the new one exists.
bool reallocpixbuf(uint32_t pixels, uint8_t depth) {
    // At least one pixel is allocated, so a null result from malloc means failure and not an empty
    // request.
    const uint32_t capacity = std::max<uint32_t>(pixels, 1);
    void* p = std::malloc(static_cast<size_t>(capacity) * bytesperpixel(depth));
    if (!p) return false;
    // The old pixels are not copied over, so callers must fill the new buffer before they read it.
    std::free(grenv.pixbuf);
    grenv.pixbuf = p;
    grenv.pixbufsize = capacity;
    return true;
}

int32_t blendlevel(int32_t level) { return std::clamp(level, 1, 3); }

// The new colour weighs a half, a quarter or an eighth, so a higher level is more transparent. Old
// 100 and new 200 give 150, 125 and 112 for levels 1, 2 and 3, with fractions dropped.
uint32_t mixchannel(uint32_t o, uint32_t n, int32_t level) {
    switch (level) {
        case 1: return (o + n) >> 1;
        case 2: return (3 * o + n) >> 2;
        default: return (7 * o + n) >> 3;
    }
}

// Mixes `count` pixels from `index` on in the buffer.
void mixrun(size_t index, size_t count, uint32_t colour, int32_t level) {
    // The index counts pixels and not bytes, so the buffer must be cast to the depth's pixel type
    // before it is added. Nothing is checked here: the caller guarantees that the run lies inside
    // the buffer.
    const uint8_t depth = grenv.depth;
    if (depth) {
        auto* p = static_cast<uint16_t*>(grenv.pixbuf) + index;
        for (size_t i = 0; i < count; ++i) p[i] = static_cast<uint16_t>(grmixpixel(p[i], colour, level, depth));
    } else {
        auto* p = static_cast<uint32_t*>(grenv.pixbuf) + index;
        for (size_t i = 0; i < count; ++i) p[i] = grmixpixel(p[i], colour, level, depth);
    }
}

// The host's clip rectangle; all zeros when none is set.
struct cliprect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

cliprect hostclip() {
    cliprect c;
    hostcb.getgrclipping(&c.left, &c.top, &c.right, &c.bottom);
    return c;
}

struct vtx {
    int32_t x;
    int32_t y;
};

// Paints in one of two ways. During a batch the triangle is shifted to the batch area's origin and
// mixed into the buffer, and the window is updated later by grendbatch. Otherwise the triangle's
// bounding box is read from the window, filled and written back at once.
void blendtriangle(const vtx v[3], int32_t level) {
    grblendpolygon poly{3, grpixelfromcolor(grenv.fillcolor, grenv.depth), {}};
    if (grbatcharea* a = grenv.batcharea) {
        for (int i = 0; i < 3; ++i) {
            // The difference is taken in 64 bits and then clamped, because subtracting two extreme
            // 32-bit coordinates could overflow.
            poly.vertex[i].x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v[i].x} - a->left, INT32_MIN, INT32_MAX));
            poly.vertex[i].y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v[i].y} - a->top, INT32_MIN, INT32_MAX));
        }
        const int64_t w = int64_t{a->right} - a->left, h = int64_t{a->bottom} - a->top;
        // The area belongs to whoever began the batch and is read afresh here, so its size is
        // compared with the buffer before grscanfill writes by it.
        if (w <= 0 || h <= 0 || w * h > grenv.pixbufsize) return;
        grscanfill(grenv.pixbuf, static_cast<int32_t>(w), static_cast<int32_t>(h), grenv.depth, poly, level);
        return;
    }
    const int32_t minx = std::min({v[0].x, v[1].x, v[2].x}), maxx = std::max({v[0].x, v[1].x, v[2].x});
    const int32_t miny = std::min({v[0].y, v[1].y, v[2].y}), maxy = std::max({v[0].y, v[1].y, v[2].y});
    // The box copied out of the window covers columns minx..maxx-1 and rows
    // miny..maxy-1; the fill stays inside it.
    const int64_t w = int64_t{maxx} - minx, h = int64_t{maxy} - miny;
    // A triangle with no width or no height has an empty box and paints nothing.
    if (w <= 0 || h <= 0 || w * h > UINT32_MAX) return;
    if (!grgrowpixbuf(static_cast<uint32_t>(w * h))) return;
    for (int i = 0; i < 3; ++i) {
        poly.vertex[i].x = v[i].x - minx;
        poly.vertex[i].y = v[i].y - miny;
    }
    hostcb.getgrrect(minx, miny, maxx, maxy, &grenv.pixbuf);
    grscanfill(grenv.pixbuf, static_cast<int32_t>(w), static_cast<int32_t>(h), grenv.depth, poly, level);
    hostcb.putgrrect(minx, miny, maxx, maxy, &grenv.pixbuf);
}

// Cuts are made on lines two pixels inside the clip edges; the cut point's
// other coordinate is interpolated in single precision and truncated.
int32_t interpolate(int32_t from, int32_t to, int32_t fromaxis, int32_t toaxis, int32_t cut) {
    // For example, going from 10 to 30 while the axis runs from 0 to 8, a cut at 2 gives t = 0.25
    // and the value 15.
    const float t = static_cast<float>(cut - fromaxis) / static_cast<float>(toaxis - fromaxis);
    const float value = static_cast<float>(from) + t * static_cast<float>(to - from);
    // Equal axis values divide by zero and give an infinity or NaN, which must not reach the
    // integer conversion. The clamp below likewise keeps large values within the int32_t range.
    if (!std::isfinite(value)) return from;
    return static_cast<int32_t>(std::clamp(value, -1.0e9f, 1.0e9f));
}

// Pieces whose cut points come back outside another edge are cut again; the
// depth bound keeps degenerate pieces from recursing without end.
constexpr int maxclipdepth = 8;

// Paints a triangle that lies wholly inside the clip. Any other is cut at the first edge that
// separates its vertices, and the pieces are handed back to this function, which deals with the
// remaining edges. The vertex array is reordered on the way, so callers must pass one they can
// spare.
void cliptriangle(vtx p[3], int32_t level, const cliprect& c, int depth) {
    if (depth > maxclipdepth) return;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (p[i].x < c.left || p[i].x > c.right || p[i].y < c.top || p[i].y > c.bottom) inside = false;
    }
    if (inside) {
        blendtriangle(p, level);
        return;
    }
    for (int edge = 0; edge < 4; ++edge) {
        auto outside = [&](const vtx& v) {
            switch (edge) {
                case 0: return v.x < c.left;
                case 1: return v.x >= c.right;
                case 2: return v.y < c.top + 2;
                default: return v.y > c.bottom - 2;
            }
        };
        const int n = outside(p[0]) + outside(p[1]) + outside(p[2]);
        // With no vertex or all three outside, this edge offers nothing to cut. If that holds for
        // all four edges the loop runs out and nothing is painted, as for a triangle entirely left
        // of the clip.
        if (n != 1 && n != 2) continue;
        const bool vertical = edge < 2;  // cut line x = const
        const int32_t line = edge == 0 ? c.left + 2 : edge == 1 ? c.right - 2 : edge == 2 ? c.top + 2 : c.bottom - 2;
        // Outside vertices first.
        std::stable_sort(p, p + 3, [&](const vtx& a, const vtx& b) {
            switch (edge) {
                case 0: return a.x < b.x;
                case 1: return a.x > b.x;
                case 2: return a.y < b.y;
                default: return a.y > b.y;
            }
        });
        auto cut = [&](const vtx& a, const vtx& b) {
            if (vertical) return vtx{line, interpolate(a.y, b.y, a.x, b.x, line)};
            return vtx{interpolate(a.x, b.x, a.y, b.y, line), line};
        };
        // Cutting off one corner leaves a four-sided shape, painted as two triangles that share
        // the side from q2 to p[1]. With the left edge at 0 and vertices (-10, 50), (20, 50) and
        // (30, 90), the cut line is x = 2, q1 is (2, 50) and q2 is (2, 62).
        if (n == 1) {
            const vtx q2 = cut(p[0], p[2]);
            const vtx q1 = cut(p[0], p[1]);
            vtx first[3] = {q2, p[1], p[2]};
            cliptriangle(first, level, c, depth + 1);
            vtx second[3] = {q2, p[1], q1};
            cliptriangle(second, level, c, depth + 1);
        } else {
            // With two corners cut off, what remains is a single triangle at the inside vertex
            // p[2].
            vtx piece[3] = {cut(p[0], p[2]), cut(p[1], p[2]), p[2]};
            cliptriangle(piece, level, c, depth + 1);
        }
        return;
    }
}

}  // namespace

// The colour holds red in its lowest byte, while the pixel holds it in the highest field. Pure
// red, 0x0000FF, becomes 0xFF0000 at depth 0, 0x7C00 at depth 15 and 0xF800 at the remaining
// depth.
uint32_t grpixelfromcolor(uint32_t colour, uint8_t depth) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    if (depth == 0) return (r << 16) | (g << 8) | b;
    if (depth == 15) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    return ((r >> 3) << 11) | ((g >> 3) << 6) | (b >> 3);
}

// Mixes each channel on its own so that no carry can spill into a neighbour. A weighted mean never
// exceeds the larger input, so the result fits its field again. Bits outside the three fields come
// out as zero.
uint32_t grmixpixel(uint32_t old, uint32_t colour, int32_t level, uint8_t depth) {
    struct field {
        unsigned shift, mask;
    };
    static constexpr field f32[3] = {{16, 0xFF}, {8, 0xFF}, {0, 0xFF}};
    static constexpr field f555[3] = {{10, 0x1F}, {5, 0x1F}, {0, 0x1F}};
    static constexpr field f565[3] = {{11, 0x1F}, {5, 0x3F}, {0, 0x1F}};
    const field* fields = depth == 0 ? f32 : depth == 15 ? f555 : f565;
    level = level <= 1 ? 1 : level == 2 ? 2 : 3;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t o = (old >> fields[i].shift) & fields[i].mask;
        const uint32_t n = (colour >> fields[i].shift) & fields[i].mask;
        out |= mixchannel(o, n, level) << fields[i].shift;
    }
    return out;
}

bool grgrowpixbuf(uint32_t pixels) {
    // A buffer that is already large enough is kept, even during a batch; growing it replaces it
    // and loses its pixels.
    if (grenv.pixbuf && pixels <= grenv.pixbufsize) return true;
    if (grenv.batcharea) return false;  // the buffer holds the batch's pixels
    return reallocpixbuf(pixels, grenv.depth);
}

// Unlike grgrowpixbuf this reallocates even when the buffer is large enough, so it can also shrink
// it. During a batch it refuses, because the batch's pixels would be lost.
bool grsetpixbufsize(uint32_t pixels) {
    if (grenv.batcharea) return false;
    return reallocpixbuf(pixels, grenv.depth);
}

void grfreepixbuf() {
    std::free(grenv.pixbuf);
    grenv.pixbuf = nullptr;
    grenv.pixbufsize = 0;
    // A batch cannot go on without its buffer, so it is dropped and its pixels are not written to
    // the window.
    grenv.batcharea = nullptr;
}

void grchangedepth(uint8_t depth) {
    if (depth == grenv.depth) return;
    const uint8_t old = grenv.depth;
    grenv.depth = depth;
    // Pixels gathered in the old format mean nothing in the new one, so a running batch is
    // abandoned before the buffer is replaced.
    grenv.batcharea = nullptr;
    if (!grenv.pixbuf) return;
    // The capacity counts pixels, so the same count may need more bytes: 1000 pixels take 2000
    // bytes at two bytes each and 4000 at four. If the allocation fails when going to smaller
    // pixels, the old buffer is still big enough and is kept.
    if (!reallocpixbuf(grenv.pixbufsize, depth) && bytesperpixel(depth) > bytesperpixel(old)) {
        // The old buffer is too small for its capacity in the new format.
        grfreepixbuf();
    }
}

bool grbeginbatch(grbatcharea* area) {
    if (!area || grenv.batcharea) return false;
    const cliprect c = hostclip();
    *area = grbatcharea{c.left, std::max(c.right, c.left), c.top, std::max(c.bottom, c.top)};
    const int64_t pixels = (int64_t{area->right} - area->left) * (int64_t{area->bottom} - area->top);
    if (pixels > UINT32_MAX || !grgrowpixbuf(static_cast<uint32_t>(pixels))) return false;
    // An empty clip still starts a batch, but there are no pixels to fetch.
    if (pixels > 0) hostcb.getgrrect(area->left, area->top, area->right, area->bottom, &grenv.pixbuf);
    // The pointer itself is kept, so the caller's area must stay alive and unchanged until
    // grendbatch.
    grenv.batcharea = area;
    return true;
}

void grendbatch() {
    grbatcharea* a = grenv.batcharea;
    if (!a) return;
    // The batch ends even when its area is empty and nothing is written back. The buffer stays
    // allocated for the next use.
    grenv.batcharea = nullptr;
    if (a->right > a->left && a->bottom > a->top) hostcb.putgrrect(a->left, a->top, a->right, a->bottom, &grenv.pixbuf);
}

void grtranslucentrect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Fill styles 15, 16 and 17 give levels 1, 2 and 3; grmixpixel limits anything outside that
    // range.
    const int32_t level = grenv.fillstyle - 14;
    const uint32_t colour = grpixelfromcolor(grenv.fillcolor, grenv.depth);
    if (grbatcharea* a = grenv.batcharea) {
        if (right < a->left || bottom < a->top || left > a->right || top > a->bottom) return;
        left = std::max(left, a->left);
        top = std::max(top, a->top);
        right = std::min(right, a->right);
        bottom = std::min(bottom, a->bottom);
        if (right <= left || bottom <= top) return;
        // Buffer rows are as wide as the batch area, not as the rectangle. In an area from (10, 5)
        // and 100 wide, the pixel (12, 7) has index 2 x 100 + 2 = 202.
        const size_t rowlen = static_cast<size_t>(a->right - a->left);
        for (int32_t y = top; y < bottom; ++y) {
            mixrun(static_cast<size_t>(y - a->top) * rowlen + static_cast<size_t>(left - a->left),
                   static_cast<size_t>(right - left), colour, level);
        }
        return;
    }
    const cliprect c = hostclip();
    left = std::max(left, c.left);
    top = std::max(top, c.top);
    right = std::min(right, c.right);
    bottom = std::min(bottom, c.bottom);
    if (right <= left || bottom <= top) return;
    const int64_t pixels = (int64_t{right} - left) * (int64_t{bottom} - top);
    if (pixels > UINT32_MAX || !grgrowpixbuf(static_cast<uint32_t>(pixels))) return;
    hostcb.getgrrect(left, top, right, bottom, &grenv.pixbuf);
    // The buffer holds exactly the clipped rectangle with no gaps between rows, so one run covers
    // it all.
    mixrun(0, static_cast<size_t>(pixels), colour, level);
    hostcb.putgrrect(left, top, right, bottom, &grenv.pixbuf);
}

void grscanfill(void* buffer, int32_t width, int32_t height, uint8_t depth, const grblendpolygon& poly,
                int32_t level) {
    const int32_t n = std::clamp(poly.count, 0, 3);
    if (!buffer || width <= 0 || height <= 0 || n < 3) return;
    level = blendlevel(level);
    int64_t ytop = poly.vertex[0].y, ybottom = poly.vertex[0].y;
    for (int32_t i = 1; i < n; ++i) {
        ytop = std::min<int64_t>(ytop, poly.vertex[i].y);
        ybottom = std::max<int64_t>(ybottom, poly.vertex[i].y);
    }
    // The lowest row is excluded, so a triangle from y = 2 to y = 5 fills rows 2, 3 and 4.
    const int64_t r0 = std::max<int64_t>(ytop, 0), r1 = std::min<int64_t>(ybottom, height);
    if (r0 >= r1) return;

    // Per row, the leftmost and rightmost pixel of any edge.  Each edge is
    // stepped along its major axis with integer rounding: a steep edge has
    // one pixel per row, a shallow one the run of pixels it passes on the
    // row.  Only the rows inside the buffer are visited.
    std::vector<int64_t> lo(static_cast<size_t>(r1 - r0), INT64_MAX), hi(static_cast<size_t>(r1 - r0), INT64_MIN);
    auto note = [&](int64_t y, int64_t x0, int64_t x1) {
        const size_t r = static_cast<size_t>(y - r0);
        lo[r] = std::min(lo[r], std::min(x0, x1));
        hi[r] = std::max(hi[r], std::max(x0, x1));
    };
    for (int32_t i = 0; i < n; ++i) {
        const auto& a = poly.vertex[i];
        const auto& b = poly.vertex[(i + 1) % n];
        const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
        const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const int64_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
        if (ady == 0) {
            // A horizontal edge has no rows to step through; it adds its whole span to its single
            // row.
            if (a.y >= r0 && a.y < r1) note(a.y, a.x, b.x);
            continue;
        }
        // k counts rows from vertex a towards b, and the range is cut to the visible rows first,
        // so a far-off vertex costs no steps. Going down from y = -5 with r0 = 0, k starts at 5.
        int64_t kfirst = sy > 0 ? r0 - a.y : a.y - (r1 - 1);
        int64_t klast = sy > 0 ? r1 - 1 - a.y : a.y - r0;
        kfirst = std::max<int64_t>(kfirst, 0);
        klast = std::min<int64_t>(klast, ady);
        for (int64_t k = kfirst; k <= klast; ++k) {
            const int64_t y = a.y + sy * k;
            if (ady > adx) {
                // Rounds k x adx / ady to the nearest pixel, halves upwards: adx = 3, ady = 10 and
                // k = 5 give 40 / 20 = 2. The product can exceed 64 bits, hence the wider type.
                const int64_t off = static_cast<int64_t>((i128{2} * k * adx + ady) / (i128{2} * ady));
                note(y, a.x + sx * off, a.x + sx * off);
            } else {
                // The steps s whose rounded row offset is k.
                int64_t s0 = ceildiv((i128{2} * k - 1) * adx, i128{2} * ady);
                int64_t s1 = ceildiv((i128{2} * k + 1) * adx, i128{2} * ady) - 1;
                s0 = std::clamp<int64_t>(s0, 0, adx);
                s1 = std::clamp<int64_t>(s1, 0, adx);
                note(y, a.x + sx * s0, a.x + sx * s1);
            }
        }
    }

    for (int64_t y = r0; y < r1; ++y) {
        const size_t r = static_cast<size_t>(y - r0);
        // The right end is exclusive like the bottom row, so a row whose edges meet in one pixel
        // paints nothing.
        const int64_t x0 = std::max<int64_t>(lo[r], 0), x1 = std::min<int64_t>(hi[r], width);
        if (x0 >= x1) continue;
        const size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x0);
        const size_t count = static_cast<size_t>(x1 - x0);
        if (depth) {
            auto* p = static_cast<uint16_t*>(buffer) + index;
            for (size_t k = 0; k < count; ++k) p[k] = static_cast<uint16_t>(grmixpixel(p[k], poly.colour, level, depth));
        } else {
            auto* p = static_cast<uint32_t*>(buffer) + index;
            for (size_t k = 0; k < count; ++k) p[k] = grmixpixel(p[k], poly.colour, level, depth);
        }
    }
}

// Skips the host's clip rectangle, so outside a batch the caller must keep the triangle where the
// window can be read and written. Both arrays need three entries.
void grblendtrianglenoclip(const int16_t* x, const int16_t* y, int32_t level) {
    if (!x || !y) return;
    const vtx v[3] = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}};
    blendtriangle(v, blendlevel(level));
}

void grblendtriangle(const int16_t* x, const int16_t* y, int32_t count, int32_t level) {
    if (!x || !y || count < 3) return;
    cliprect c = hostclip();
    // Without a clip rectangle nothing is drawn.
    if (c.right <= c.left || c.bottom <= c.top) return;
    // This must follow the emptiness test, since widening first would make a clip of zero width
    // look one pixel wide. The cut test treats x = c.right as outside, so the extra pixel admits
    // the original right edge.
    c.right += 1;
    // Just the first three vertices are used, whatever the count. The local copy also lets
    // cliptriangle reorder them without touching the caller's arrays.
    vtx v[3] = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}};
    cliptriangle(v, blendlevel(level), c, 0);
}
