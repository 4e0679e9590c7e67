// The line and rectangle rasterisers against pixel-by-pixel statements of
// their rules, over every shape with corners in a small grid around a
// small surface, under clips inside, across and outside the surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/device_context.h"

namespace gdi = plat::gdi;

namespace {

// Pixel (x, y) of the square surface sits at y * side + x in the image vectors, row by row. The
// corner grids below are derived from this size too, so a larger value makes the exhaustive loops
// grow with its fourth power.
constexpr int32_t side = 10;
constexpr uint32_t white = 0xFFFFFF;

// The clip is half-open: left and top are inside, right and bottom are not. With clipped false the
// tests skip set_clip and ignore the rectangle, so the four zeros of the first case do not mean an
// empty clip.
struct clip_case {
    const char* name;
    bool clipped;
    gdi::rect clip;
};

const clip_case clips[] = {
    {"no clip", false, {0, 0, 0, 0}},
    {"inside", true, {2, 3, 7, 8}},
    {"across the surface's corner", true, {-5, 4, 6, 20}},
    {"one column", true, {4, 0, 5, 10}},
    {"empty", true, {6, 6, 6, 9}},
    {"outside the surface", true, {12, 0, 20, 10}},
};

// Takes 64-bit coordinates because far lines hand in points well off the surface. A true result
// also means that y * side + x is a valid index. The clip {-5, 4, 6, 20} leaves columns 0..5 and
// rows 4..9.
bool visible(const clip_case& c, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= side || y >= side) return false;
    return !c.clipped || (x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom);
}

using image = std::vector<uint32_t>;

image pixels_of(const gdi::device_context& dc) {
    image p;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) p.push_back(dc.pixel(x, y));
    return p;
}

// Step i (0 <= i < major) of the line from (x0, y0) paints the pixel at i
// along the major axis and floor((2 i minor + major) / (2 major)) along the
// minor one, each in the line's direction; the end point is not painted.
void reference_line(image& p, const clip_case& c, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t rgb) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xmajor = adx >= ady;
    const int64_t major = xmajor ? adx : ady, minor = xmajor ? ady : adx;
    // A zero-length line has major 0, so the body does not run and the division by 2 * major is
    // not reached.
    for (int64_t i = 0; i < major; ++i) {
        // Adding major before dividing rounds to the nearest pixel, ties away from the start. From
        // (0, 0) to (4, 2) the offsets for i = 0..3 are 0, 1, 1, 2. The sign is applied
        // afterwards, so drawing back from (4, 2) passes (1, 0) where the forward line has (1, 1):
        // direction matters.
        const int64_t off = (2 * i * minor + major) / (2 * major);
        const int64_t along = (xmajor ? dx : dy) > 0 ? i : -i;
        const int64_t across = (xmajor ? dy : dx) >= 0 ? off : -off;
        const int64_t x = x0 + (xmajor ? along : across), y = y0 + (xmajor ? across : along);
        if (visible(c, x, y)) p[size_t(y * side + x)] = rgb;
    }
}

TEST(GdiLineRaster, EveryLineOfTheGridMatchesTheStepRule) {
    constexpr int32_t lo = -4, hi = side + 4;
    for (const clip_case& c : clips) {
        SCOPED_TRACE(c.name);
        gdi::device_context dc(side, side);
        if (c.clipped) dc.set_clip(c.clip);
        int32_t failures = 0;
        // Each coordinate takes 19 values, which makes 130321 lines per clip. The failure limit is
        // tested in this outer loop, so the current x0 is still finished after the fifth mismatch;
        // the condition at the comparison keeps the messages to five.
        for (int32_t x0 = lo; x0 <= hi && failures < 5; ++x0)
            for (int32_t y0 = lo; y0 <= hi; ++y0)
                for (int32_t x1 = lo; x1 <= hi; ++x1)
                    for (int32_t y1 = lo; y1 <= hi; ++y1) {
                        dc.clear(white);
                        dc.move_to(x0, y0);
                        dc.line_to(x1, y1);
                        image want(size_t(side * side), white);
                        // No pen was selected, and the default one draws in black, hence the 0.
                        reference_line(want, c, x0, y0, x1, y1, 0);
                        if (pixels_of(dc) != want && ++failures <= 5)
                            ADD_FAILURE() << "line " << x0 << "," << y0 << " -> " << x1 << "," << y1;
                    }
    }
}

// Long lines reach the surface from far away: steep, flat and shallow ones
// in both directions, entering through each side.
TEST(GdiLineRaster, FarEndpointsGiveTheSameVisiblePixelsAsTheRule) {
    // The endpoints fit in 32 bits but their differences may not: -2000000000 to 2000000000 spans
    // 4000000000. The wide fields let the deltas be taken without overflow.
    struct line {
        int64_t x0, y0, x1, y1;
    };
    const line lines[] = {
        {-1000, -3, 1000, 12},    {1000, 12, -1000, -3},   {-3, -1000, 12, 1000},    {12, 1000, -3, -1000},
        {-50, 60, 60, -50},       {5, -100000, 6, 100000}, {-100000, 5, 100000, 4},  {-7, 2, 3000, 9},
        {-2000000000, 3, 2000000000, 8}, {4, -2000000000, 5, 2000000000}, {-37, -41, 23, 19}, {19, 23, -41, -37},
    };
    for (const clip_case& c : clips) {
        SCOPED_TRACE(c.name);
        gdi::device_context dc(side, side);
        if (c.clipped) dc.set_clip(c.clip);
        for (const line& l : lines) {
            dc.clear(white);
            dc.move_to(int32_t(l.x0), int32_t(l.y0));
            dc.line_to(int32_t(l.x1), int32_t(l.y1));
            image want(size_t(side * side), white);
            // Only the steps near the surface can paint; walk those.
            const int64_t dx = l.x1 - l.x0, dy = l.y1 - l.y0;
            const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
            const bool xmajor = adx >= ady;
            const int64_t major = xmajor ? adx : ady, minor = xmajor ? ady : adx;
            const int64_t m0 = xmajor ? l.x0 : l.y0;
            const int64_t dir = (xmajor ? dx : dy) > 0 ? 1 : -1;
            for (int64_t m = -1; m <= side; ++m) {
                // Inverts the step rule: given a position on the major axis, finds the step that
                // lands there. For (-1000, -3) to (1000, 12), column 0 is step 1000, its offset is
                // (2 * 1000 * 15 + 2000) / 4000 = 8, and the pixel is (0, 5).
                const int64_t i = (m - m0) * dir;
                if (i < 0 || i >= major) continue;
                // For 32-bit endpoints the product can pass 64 bits, so the numerator is 128 bits
                // wide. The quotient is at most minor and fits again.
                const __int128 num = __int128(2) * i * minor + major;
                const int64_t off = int64_t(num / (2 * major));
                const int64_t across = (xmajor ? dy : dx) >= 0 ? off : -off;
                const int64_t x = xmajor ? m : l.x0 + across, y = xmajor ? l.y0 + across : m;
                if (visible(c, x, y)) want[size_t(y * side + x)] = 0;
            }
            EXPECT_EQ(pixels_of(dc), want) << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1;
        }
    }
}

struct brush_case {
    const char* name;
    gdi::brush brush;
    gdi::bk_mode mode;
};

// Columns left..right-1, rows top..bottom-1 of the box with its corners in
// any order: the outer ring in the pen, the inside in the brush (a hatch
// bit in the brush colour, a gap in the background colour when opaque).
void reference_rectangle(image& p, const clip_case& c, const brush_case& b, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1, uint32_t pen_rgb, uint32_t bk_rgb) {
    // Equal corners in either direction leave the loops nothing to visit, so such a box expects no
    // paint, not even an outline.
    const int32_t l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), bo = std::max(y0, y1);
    for (int32_t y = t; y < bo; ++y)
        for (int32_t x = l; x < r; ++x) {
            if (!visible(c, x, y)) continue;
            uint32_t& px = p[size_t(y * side + x)];
            // The ring belongs to the whole box, not to its visible part: where a clip cuts
            // through, no outline runs along the cut. A box one or two pixels wide or high is all
            // ring.
            if (x == l || x == r - 1 || y == t || y == bo - 1) {
                px = pen_rgb;
            } else if (b.brush.type == gdi::brush::kind::solid) {
                px = gdi::rgb_from_colorref(b.brush.colour);
            } else if (b.brush.type == gdi::brush::kind::hatched) {
                // The hatch is looked up by surface coordinates, not by the distance from the
                // box's corner. A null brush matches neither kind and leaves the pixel as it was.
                if (gdi::hatch_bit(b.brush.hatch, x, y))
                    px = gdi::rgb_from_colorref(b.brush.colour);
                else if (b.mode == gdi::bk_mode::opaque)
                    px = bk_rgb;
            }
        }
}

TEST(GdiRectangleRaster, EveryBoxOfTheGridMatchesTheRingAndFillRule) {
    const brush_case brushes[] = {
        {"solid", gdi::create_solid_brush(0x00FF00), gdi::bk_mode::opaque},
        {"null", gdi::create_null_brush(0x00FF00), gdi::bk_mode::opaque},
        {"hatched, transparent", gdi::create_hatch_brush(gdi::hatch_style::diagcross, 0xFF0000),
         gdi::bk_mode::transparent},
        {"hatched, opaque", gdi::create_hatch_brush(gdi::hatch_style::cross, 0xFF0000), gdi::bk_mode::opaque},
    };
    constexpr int32_t lo = -3, hi = side + 3;
    // Both are pixel values and differ from the pen and brush colours, so a mismatch tells an
    // untouched pixel from a painted gap. The context takes COLORREFs, hence the conversions.
    constexpr uint32_t background = 0xEEEEEE, gap = 0x123456;
    for (const clip_case& c : clips) {
        for (const brush_case& b : brushes) {
            SCOPED_TRACE(std::string(c.name) + ", " + b.name);
            gdi::device_context dc(side, side);
            if (c.clipped) dc.set_clip(c.clip);
            dc.select_pen(gdi::create_pen(0x0000FF));
            dc.select_brush(b.brush);
            dc.set_bk_mode(b.mode);
            dc.set_bk_colour(gdi::colorref_from_rgb(gap));
            int32_t failures = 0;
            for (int32_t x0 = lo; x0 <= hi; ++x0)
                for (int32_t y0 = lo; y0 <= hi; ++y0)
                    for (int32_t x1 = lo; x1 <= hi; ++x1)
                        for (int32_t y1 = lo; y1 <= hi; ++y1) {
                            dc.clear(gdi::colorref_from_rgb(background));
                            dc.rectangle(x0, y0, x1, y1);
                            image want(size_t(side * side), background);
                            reference_rectangle(want, c, b, x0, y0, x1, y1, 0xFF0000, gap);
                            if (pixels_of(dc) != want && ++failures <= 5)
                                ADD_FAILURE() << "box " << x0 << "," << y0 << " " << x1 << "," << y1;
                        }
        }
    }
}

// Wide fills go in blocks: every start and length around the block sizes
// paints exactly its pixels, through rectangles, horizontal lines and the
// whole-surface clear.
TEST(GdiFill, EverySpanPaintsExactlyItsPixels) {
    constexpr int32_t width = 48;
    gdi::device_context dc(width, 4);
    for (int32_t start = 0; start < 5; ++start)
        for (int32_t length = 0; start + length <= width; ++length) {
            dc.clear(white);
            dc.select_pen(gdi::create_pen(0x0000FF));
            dc.select_brush(gdi::create_solid_brush(0x00FF00));
            // Row 1 is the one row with an inside. At length 0 the box is two columns wide and all
            // ring, and at start 0 or start + length 48 a ring column falls off the surface.
            dc.rectangle(start - 1, 0, start + length + 1, 3);  // inside of row 1: start..start+length-1
            dc.move_to(start, 3);
            dc.line_to(start + length, 3);
            for (int32_t x = 0; x < width; ++x) {
                const bool in = x >= start && x < start + length;
                const bool ring = x == start - 1 || x == start + length;
                ASSERT_EQ(dc.pixel(x, 1), in ? 0x00FF00u : ring ? 0xFF0000u : white) << start << " " << length << " " << x;
                ASSERT_EQ(dc.pixel(x, 3), in ? 0xFF0000u : white) << start << " " << length << " " << x;
            }
        }
    // clear takes a COLORREF, so the pixels read back with red and blue swapped.
    dc.clear(0x123456);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < width; ++x) ASSERT_EQ(dc.pixel(x, y), 0x563412u);
}

}  // namespace
