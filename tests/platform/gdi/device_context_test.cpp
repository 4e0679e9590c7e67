/*
 * Draws on small device contexts and reads the surface back pixel by pixel, covering colours,
 * copying, resizing, rectangles, lines, clips, hatches, ellipses, polygons, text and PNG output.
 * Most shape tests follow one path: set pen, brush, mode or clip, draw, then compare single pixels
 * or the bounding box that changed() collects. Drawing state stays in the context until it is set
 * again, so the setters have to come before the drawing they affect. Colours are handed to the
 * pens, brushes and colour setters as COLORREFs but come back from pixel() with red and blue
 * swapped.
 */
#include "platform/gdi/device_context.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace gdi = plat::gdi;

namespace {

constexpr uint32_t white = 0xFFFFFF;  // pixel and COLORREF alike
// The _ref values go into pens, brushes and colour setters, the _px values are what pixel()
// returns. red_ref and blue_px are the same number, so a mix-up compiles and checks for the wrong
// colour.
constexpr uint32_t red_ref = 0x0000FF, red_px = 0xFF0000;
constexpr uint32_t blue_ref = 0xFF0000, blue_px = 0x0000FF;
constexpr uint32_t green = 0x00FF00;

// Starts inside out, so the first pixel replaces all four limits through min and max. As long as
// none has been added, right is below left and empty() holds; after one pixel right is at least
// left + 1.
struct box {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;  // exclusive
    bool empty() const { return right < left; }
};

// Bounding box of the pixels that differ from `background`; every such
// pixel must be one of `allowed`.
box changed(const gdi::device_context& dc, uint32_t background, std::vector<uint32_t> allowed = {}) {
    box b;
    for (int32_t y = 0; y < dc.height(); ++y) {
        for (int32_t x = 0; x < dc.width(); ++x) {
            const uint32_t p = dc.pixel(x, y);
            if (p == background) continue;
            // With no list given, colours are not checked. An unexpected colour is a non-fatal
            // failure, so the box is still completed and the caller's checks still run.
            if (!allowed.empty()) {
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), p), allowed.end())
                    << "unexpected colour " << std::hex << p << " at " << std::dec << x << "," << y;
            }
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            // Stores one past the pixel to keep the limit exclusive: a single changed pixel at (3,
            // 4) gives left 3, top 4, right 4, bottom 5.
            b.right = std::max(b.right, x + 1);
            b.bottom = std::max(b.bottom, y + 1);
        }
    }
    return b;
}

TEST(GdiColours, ColorrefAndPixelSwapRedAndBlue) {
    EXPECT_EQ(gdi::rgb_from_colorref(0x0000FF), 0xFF0000u);
    // Swapping the outer bytes is its own inverse, so 0x123456 and 0x563412 map to each other.
    EXPECT_EQ(gdi::rgb_from_colorref(0x123456), 0x563412u);
    EXPECT_EQ(gdi::colorref_from_rgb(0x563412), 0x123456u);
}

TEST(GdiSurface, StartsWhiteAndCopiesRectanglesWithinItsBounds) {
    gdi::device_context dc(4, 3);
    EXPECT_EQ(dc.pixel(3, 2), white);
    dc.set_pixel(0, 0, 0x010203);
    dc.set_pixel(9, 9, 0x111111);  // outside: ignored
    // Reading outside gives 0, which differs from the white of a fresh surface.
    EXPECT_EQ(dc.pixel(9, 9), 0u);

    // Holds a 3 by 2 rectangle row by row and is left uninitialised, so the 0 expected in out[0]
    // has to be written by copy_out for the outside column.
    uint32_t out[6];
    dc.copy_out(gdi::rect{-1, 0, 2, 2}, out);  // column -1 is outside
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0x010203u);
    EXPECT_EQ(out[2], white);

    const uint32_t in[6] = {1, 2, 3, 4, 5, 6};
    // The source keeps its full row length of 3 although column 4 is dropped: values 3 and 6 go
    // nowhere, and the second row starts with 4 at (2, 2).
    dc.copy_in(gdi::rect{2, 1, 5, 3}, in);  // column 4 is outside
    EXPECT_EQ(dc.pixel(2, 1), 1u);
    EXPECT_EQ(dc.pixel(3, 1), 2u);
    EXPECT_EQ(dc.pixel(2, 2), 4u);
    EXPECT_EQ(dc.pixel(3, 2), 5u);
}

TEST(GdiSurface, ResizeGivesAWhiteSurfaceAndKeepsTheState) {
    gdi::device_context dc(5, 5);
    dc.select_pen(gdi::create_pen(red_ref));
    dc.set_clip(gdi::rect{1, 1, 3, 3});
    dc.set_pixel(0, 0, 0);
    ASSERT_TRUE(dc.resize(8, 6));
    EXPECT_EQ(dc.width(), 8);
    EXPECT_EQ(dc.height(), 6);
    EXPECT_EQ(dc.pixel(0, 0), white);
    EXPECT_EQ(dc.current_pen().colour, red_ref);
    gdi::rect c;
    EXPECT_TRUE(dc.get_clip(&c));
    // The clip is carried over unchanged, not scaled to the new size.
    EXPECT_EQ(c.right, 3);
}

// The rectangle covers columns left..right-1 and rows top..bottom-1: the
// outer ring in the pen, the rest in the brush.  Every pixel is determined.
TEST(GdiRectangle, CoversExactlyItsBoxWithOutlineAndFill) {
    gdi::device_context dc(10, 9);
    dc.select_pen(gdi::create_pen(red_ref));
    dc.select_brush(gdi::create_solid_brush(blue_ref));
    dc.rectangle(2, 3, 7, 7);
    // One string per surface row: R is the pen, B the brush, a dot an untouched pixel. The box (2,
    // 3)-(7, 7) fills columns 2..6 and rows 3..6, so its inside is 3 by 2.
    const char* expected[] = {
        "..........", "..........", "..........", "..RRRRR...", "..RBBBR...",
        "..RBBBR...", "..RRRRR...", "..........", "..........",
    };
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            const char e = expected[y][x];
            const uint32_t want = e == 'R' ? red_px : e == 'B' ? blue_px : white;
            EXPECT_EQ(dc.pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST(GdiRectangle, ReversedCornersDrawTheSameAndEmptyOnesNothing) {
    gdi::device_context a(10, 10), b(10, 10);
    a.rectangle(2, 2, 6, 7);
    b.rectangle(6, 7, 2, 2);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(a.pixel(x, y), b.pixel(x, y));
    gdi::device_context c(10, 10);
    // Zero width with a real height: not even a vertical pen line may appear.
    c.rectangle(3, 3, 3, 8);
    EXPECT_TRUE(changed(c, white).empty());
}

TEST(GdiRectangle, NullBrushLeavesTheInside) {
    gdi::device_context dc(10, 10);
    dc.clear(green);  // the same in both orders
    // The null brush is given a colour that must not show up; the centre has to keep the green of
    // the clear.
    dc.select_brush(gdi::create_null_brush(blue_ref));
    dc.rectangle(1, 1, 8, 8);
    EXPECT_EQ(dc.pixel(1, 1), 0u);  // black default pen
    EXPECT_EQ(dc.pixel(4, 4), green);
}

// The painted list names each pixel the line should blacken, without repeats, which the count in
// the test relies on.
struct line_case {
    const char* name;
    int32_t x0, y0, x1, y1;
    std::vector<std::pair<int32_t, int32_t>> painted;
};

// Axis-parallel and 45-degree lines are exact: every pixel from the start to
// just before the end.
TEST(GdiLine, PaintsEverythingButTheEndPixel) {
    const std::vector<line_case> cases = {
        {"right", 1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"left", 5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        {"down", 3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}}},
        {"up", 0, 6, 0, 3, {{0, 6}, {0, 5}, {0, 4}}},
        {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"antidiagonal", 6, 0, 3, 3, {{6, 0}, {5, 1}, {4, 2}}},
        {"one pixel", 2, 2, 3, 2, {{2, 2}}},
        {"zero length", 2, 2, 2, 2, {}},
    };
    for (const auto& c : cases) {
        gdi::device_context dc(8, 8);
        dc.move_to(c.x0, c.y0);
        dc.line_to(c.x1, c.y1);
        int32_t count = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) count += dc.pixel(x, y) == 0;
        // The total equals the list's length and each listed pixel is black, so together the two
        // checks rule out stray pixels elsewhere on the surface.
        EXPECT_EQ(count, static_cast<int32_t>(c.painted.size())) << c.name;
        for (auto [x, y] : c.painted) EXPECT_EQ(dc.pixel(x, y), 0u) << c.name << " " << x << "," << y;
        // The position moves to the end point although that pixel is not painted, so a following
        // line_to starts there and paints it. This holds for the zero-length line too.
        EXPECT_EQ(dc.current_position().x, c.x1) << c.name;
        EXPECT_EQ(dc.current_position().y, c.y1) << c.name;
    }
}

TEST(GdiLine, SlopedLineRunsFromStartTowardsEnd) {
    gdi::device_context dc(30, 30);
    dc.move_to(2, 3);
    // 20 columns across and 10 rows down: x is the longer axis, so each of columns 2..21 gets one
    // pixel.
    dc.line_to(22, 13);
    const box b = changed(dc, white, {0});
    EXPECT_EQ(b.left, 2);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.right, 22);  // the end column stays empty
    EXPECT_EQ(dc.pixel(2, 3), 0u);
    EXPECT_EQ(dc.pixel(22, 13), white);
    // One pixel per column.
    for (int32_t x = 2; x < 22; ++x) {
        int32_t n = 0;
        for (int32_t y = 0; y < 30; ++y) n += dc.pixel(x, y) == 0;
        EXPECT_EQ(n, 1) << x;
    }
}

TEST(GdiLine, HugeCoordinatesAreClippedNotWalked) {
    gdi::device_context dc(10, 10);
    dc.move_to(-2000000000, 5);
    // The span is 4000000000, more than a 32-bit difference can hold. An overflow in the clipping
    // would leave gaps in row 5 or paint elsewhere.
    dc.line_to(2000000000, 5);
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(dc.pixel(x, 5), 0u);
    EXPECT_EQ(dc.pixel(0, 4), white);
}

TEST(GdiClip, LimitsShapesAndCanBeCleared) {
    gdi::device_context dc(20, 20);
    dc.set_clip(gdi::rect{5, 5, 10, 10});
    // The black brush matches the black default pen, so the large rectangle covers the clip area
    // whole and the box below must equal the clip, neither smaller nor larger.
    dc.select_brush(gdi::create_solid_brush(0));
    dc.rectangle(0, 0, 20, 20);
    dc.move_to(0, 7);
    dc.line_to(20, 7);
    dc.ellipse(0, 0, 20, 20);
    const box b = changed(dc, white);
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.top, 5);
    EXPECT_EQ(b.right, 10);
    EXPECT_EQ(b.bottom, 10);

    gdi::rect c;
    EXPECT_TRUE(dc.get_clip(&c));
    dc.clear_clip();
    EXPECT_FALSE(dc.get_clip(&c));
    // The earlier call had filled c with a right edge of 10, so the 0 shows that get_clip resets
    // its output when there is no clip.
    EXPECT_EQ(c.right, 0);
    // This line lies outside the former clip, so it appears only if clearing really lifted the
    // limit.
    dc.move_to(0, 0);
    dc.line_to(3, 0);
    EXPECT_EQ(dc.pixel(0, 0), 0u);
}

struct hatch_case {
    gdi::hatch_style style;
    const char* name;
};

// The pattern belongs to the surface, not to the shape: the same pixel gets
// the same bit whatever rectangle covers it; the gaps keep what was there.
TEST(GdiHatch, PatternsAreAlignedToTheSurfaceOriginWithTransparentGaps) {
    const hatch_case cases[] = {
        {gdi::hatch_style::horizontal, "horizontal"}, {gdi::hatch_style::vertical, "vertical"},
        {gdi::hatch_style::fdiagonal, "fdiagonal"},   {gdi::hatch_style::bdiagonal, "bdiagonal"},
        {gdi::hatch_style::cross, "cross"},           {gdi::hatch_style::diagcross, "diagcross"},
    };
    for (const auto& c : cases) {
        gdi::device_context dc(40, 40);
        dc.clear(green);
        // Gaps must keep the green here; the default mode is opaque and would paint them.
        dc.set_bk_mode(gdi::bk_mode::transparent);
        dc.select_pen(gdi::create_pen(blue_ref));
        dc.select_brush(gdi::create_hatch_brush(c.style, red_ref));
        dc.rectangle(3, 5, 20, 19);   // odd offsets
        dc.rectangle(21, 21, 38, 38);
        int32_t ink = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                // The insides of the two boxes without their one-pixel outlines: columns 4..18 and
                // rows 6..17, and 22..36 both ways. The outline is in the pen and says nothing
                // about the hatch.
                const bool inside = (x > 3 && x < 19 && y > 5 && y < 18) || (x > 21 && x < 37 && y > 21 && y < 37);
                if (!inside) continue;
                const uint32_t want = gdi::hatch_bit(c.style, x, y) ? red_px : green;
                EXPECT_EQ(dc.pixel(x, y), want) << c.name << " " << x << "," << y;
                // Counts the expected hatch pixels, because a style whose hatch_bit were false
                // everywhere would otherwise pass with plain green boxes.
                ink += want == red_px;
            }
        }
        EXPECT_GT(ink, 0) << c.name;
    }
}

TEST(GdiHatch, PatternBitsOfTheSixStyles) {
    using gdi::hatch_bit;
    using hs = gdi::hatch_style;
    // The points agree with lines eight pixels apart: horizontal where y is a multiple of 8,
    // vertical where x is, fdiagonal where x - y is and bdiagonal where x + y is. For (11, 3) the
    // difference is 8 but the sum 14.
    EXPECT_TRUE(hatch_bit(hs::horizontal, 3, 8));
    EXPECT_FALSE(hatch_bit(hs::horizontal, 3, 9));
    EXPECT_TRUE(hatch_bit(hs::vertical, 16, 5));
    EXPECT_FALSE(hatch_bit(hs::vertical, 15, 5));
    EXPECT_TRUE(hatch_bit(hs::fdiagonal, 11, 3));   // down to the right
    EXPECT_TRUE(hatch_bit(hs::bdiagonal, 5, 3));    // up to the right
    EXPECT_FALSE(hatch_bit(hs::bdiagonal, 11, 3));
    EXPECT_TRUE(hatch_bit(hs::cross, 8, 1));
    EXPECT_TRUE(hatch_bit(hs::cross, 1, 8));
    EXPECT_TRUE(hatch_bit(hs::diagcross, 9, 1));
    EXPECT_TRUE(hatch_bit(hs::diagcross, 7, 1));
    // The difference is 7 and the sum 9, so neither diagonal passes here.
    EXPECT_FALSE(hatch_bit(hs::diagcross, 8, 1));
    // The pattern continues at negative coordinates, where a plain remainder could change sign.
    EXPECT_TRUE(hatch_bit(hs::vertical, -8, 0));
}

TEST(GdiHatch, OpaqueModePaintsTheGapsInTheBackgroundColour) {
    gdi::device_context dc(20, 20);
    dc.clear(green);
    dc.set_bk_colour(blue_ref);
    // No background mode is set, so this also relies on opaque being the default. Row 8 carries a
    // hatch line and row 9 is a gap.
    dc.select_brush(gdi::create_hatch_brush(gdi::hatch_style::horizontal, red_ref));
    dc.rectangle(0, 0, 20, 20);
    EXPECT_EQ(dc.pixel(5, 8), red_px);
    EXPECT_EQ(dc.pixel(5, 9), blue_px);
}

TEST(GdiEllipse, TouchesEveryEdgeOfItsBoxAndNoMore) {
    struct ellipse_case {
        int32_t l, t, r, b;
    };
    // Besides a circle there is a flat box, one two columns wide, a single pixel and a small
    // odd-sized one, where rounding could easily miss an edge or overshoot it.
    const ellipse_case cases[] = {{10, 10, 30, 30}, {5, 20, 45, 26}, {20, 2, 22, 40}, {3, 3, 4, 4}, {7, 7, 12, 10}};
    for (const auto& c : cases) {
        gdi::device_context dc(50, 50);
        dc.select_pen(gdi::create_pen(red_ref));
        dc.select_brush(gdi::create_solid_brush(blue_ref));
        dc.ellipse(c.l, c.t, c.r, c.b);
        const box b = changed(dc, white, {red_px, blue_px});
        EXPECT_EQ(b.left, c.l);
        EXPECT_EQ(b.top, c.t);
        EXPECT_EQ(b.right, c.r);
        EXPECT_EQ(b.bottom, c.b);
    }
}

TEST(GdiEllipse, OutlineInThePenInsideInTheBrushCornersUntouched) {
    gdi::device_context dc(50, 50);
    dc.select_pen(gdi::create_pen(red_ref));
    dc.select_brush(gdi::create_solid_brush(blue_ref));
    // The box covers columns 10..39, so its axis lies between 24 and 25 and column x mirrors to 49
    // - x. The outermost painted column is 39, not 40.
    dc.ellipse(10, 10, 40, 40);
    EXPECT_EQ(dc.pixel(25, 25), blue_px);
    EXPECT_EQ(dc.pixel(10, 25), red_px);
    EXPECT_EQ(dc.pixel(39, 25), red_px);
    EXPECT_EQ(dc.pixel(25, 10), red_px);
    EXPECT_EQ(dc.pixel(25, 39), red_px);
    EXPECT_EQ(dc.pixel(10, 10), white);
    EXPECT_EQ(dc.pixel(39, 39), white);
    // Mirror symmetry of a circle in its box.
    for (int32_t y = 10; y < 40; ++y)
        for (int32_t x = 10; x < 40; ++x) EXPECT_EQ(dc.pixel(x, y), dc.pixel(49 - x, y)) << x << "," << y;
}

TEST(GdiPolygon, TriangleFillsItsBoundingBoxRegion) {
    gdi::device_context dc(50, 50);
    dc.select_pen(gdi::create_pen(red_ref));
    dc.select_brush(gdi::create_solid_brush(blue_ref));
    const gdi::point tri[] = {{10, 5}, {40, 30}, {5, 40}};
    dc.polygon(tri, 3);
    const box b = changed(dc, white, {red_px, blue_px});
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.top, 5);
    // The rightmost vertex is at x = 40. An exclusive limit of 41 means its pixel is painted, 40
    // that it is not, and both are accepted; the bottom limit is treated alike.
    EXPECT_LE(b.right, 41);
    EXPECT_GE(b.right, 40);
    EXPECT_LE(b.bottom, 41);
    EXPECT_GE(b.bottom, 40);
    // Close to the triangle's centroid (18.3, 25), well away from the edges.
    EXPECT_EQ(dc.pixel(18, 25), blue_px);
    EXPECT_EQ(dc.pixel(10, 5), red_px);
    EXPECT_EQ(dc.pixel(40, 5), white);
}

TEST(GdiPolygon, AlternateFillLeavesTheCentreOfAPentagram) {
    gdi::device_context dc(100, 100);
    dc.select_pen(gdi::create_pen(red_ref));
    dc.select_brush(gdi::create_solid_brush(blue_ref));
    // A five-pointed star drawn as one self-crossing outline.
    const gdi::point star[] = {{50, 5}, {78, 90}, {5, 37}, {95, 37}, {22, 90}};
    dc.polygon(star, 5);
    // Going right from (50, 55), the outline is crossed near x = 66 and again near 70: an even
    // count, so alternate fill leaves the pixel. From (50, 25) there is one crossing, near 57, and
    // the pixel is filled.
    EXPECT_EQ(dc.pixel(50, 55), white) << "the centre is crossed twice";
    EXPECT_EQ(dc.pixel(50, 25), blue_px) << "a point of the star";
    dc.polygon(star, 0);  // nothing, no crash
    dc.polygon(nullptr, 3);
}

TEST(GdiText, DrawsOnlyTextColourInsideItsCellAndMeasuresTheSameAdvance) {
    gdi::device_context dc(200, 40);
    dc.set_bk_mode(gdi::bk_mode::transparent);
    dc.set_text_colour(red_ref);
    const int32_t width = dc.text_width("Hello World");
    const int32_t cell = dc.text_height();
    EXPECT_GE(cell, 11);
    EXPECT_LE(cell, 12);
    EXPECT_GT(width, 40);
    EXPECT_LT(width, 90);
    dc.text_out(10, 10, "Hello World");
    // Red is the one colour allowed, so glyph edges blended with the background would fail here.
    const box b = changed(dc, white, {red_px});
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.left, 10);
    EXPECT_LE(b.left, 12);
    EXPECT_GE(b.top, 10);
    EXPECT_LE(b.right, 10 + width);
    // The last letter may leave up to three blank columns at the end of its advance.
    EXPECT_GE(b.right, 10 + width - 3);
    EXPECT_LE(b.bottom, 10 + cell);
    // Whole-pixel advances add up: text drawn after a piece starts where it ends.
    EXPECT_EQ(dc.text_width("ab"), dc.text_width("a") + dc.text_width("b"));
    EXPECT_EQ(dc.text_width(""), 0);
}

TEST(GdiText, StylesChangeTheLookAndLatin1BytesAreDrawn) {
    gdi::device_context dc(300, 40);
    const int32_t plain = dc.text_width("Hello World");
    dc.set_font_style(gdi::font_bold);
    EXPECT_GT(dc.text_width("Hello World"), plain);
    dc.set_font_style(gdi::font_underline);
    dc.set_bk_mode(gdi::bk_mode::transparent);
    dc.text_out(0, 0, "Hello");
    const int32_t w = dc.text_width("Hello");
    int32_t fullrows = 0;
    // Counts rows that are black across the whole text width. Letters leave gaps between them, so
    // the underline is the one row expected to qualify; 14 rows are enough for the cell.
    for (int32_t y = 0; y < 14; ++y) {
        bool full = true;
        for (int32_t x = 0; x < w; ++x) full = full && dc.pixel(x, y) == 0;
        fullrows += full;
    }
    EXPECT_EQ(fullrows, 1) << "one underline row across the text";
    dc.set_font_style(0);
    // The accented letter is one byte, not a UTF-8 pair, and must still have a width.
    EXPECT_GT(dc.text_width("\xE9"), 0) << "e acute";
    // The text ends at the first zero byte.
    EXPECT_EQ(dc.text_width("ab\0cd"), dc.text_width("ab"));
}

// A text drawn again, moved, in another style, after another text, after a
// resize or under another clip looks as it does drawn once on a fresh
// context: nothing of an earlier drawing's layout, clip or colour is carried
// into the next.
TEST(GdiText, EachDrawingMatchesTheSameDrawingOnAFreshContext) {
    // The steps share one context and depend on their order: each starts from what the previous
    // one left behind. A resize lasts, so the steps after the one with 160 stay at that width.
    struct step {
        const char* text;
        int32_t x, y;
        uint32_t style;
        int32_t resize;  // a new width before the drawing, or 0
        int32_t clipright = 0;  // a clip of columns 0..clipright-1, or none
    };
    const step steps[] = {
        {"Max 1.25", 3, 2, 0, 0},
        {"Max 1.25", 4, 3, 0, 0},
        {"Max 1.25", -2, -4, 0, 0},
        {"Max 1.25", 10, 1, gdi::font_bold, 0},
        {"Max 1.2", 10, 1, gdi::font_bold, 0},
        {"Max 1.25", 10, 1, gdi::font_italic | gdi::font_underline, 0},
        {"Cluster \xE9t\xE9", 1, 5, 0, 0},
        {"Cluster \xE9t\xE9", 1, 5, 0, 160},
        {"Cluster \xE9t\xE9", 2, 6, gdi::font_strikeout, 0},
        {"", 0, 0, 0, 0},
        {"W", 150, 3, 0, 0},
        {"Clipped halfway", 2, 4, 0, 0, 30},
        {"Clipped halfway", 3, 4, 0, 0, 30},
        {"Clipped halfway", 3, 4, 0, 0, 0},
        {"Clipped halfway", 3, 4, 0, 0, 41},
        {"Clipped halfway", 3, 4, 0, 0, 0},
    };
    gdi::device_context dc(200, 24);
    dc.set_bk_mode(gdi::bk_mode::transparent);
    for (const step& s : steps) {
        SCOPED_TRACE(std::string(s.text) + " at " + std::to_string(s.x) + "," + std::to_string(s.y));
        if (s.resize) {
            ASSERT_TRUE(dc.resize(s.resize, 24));
        }
        // The previous step's clip is still set here, but that step could paint only inside it, so
        // clearing that area is enough.
        dc.clear(white);
        dc.set_font_style(s.style);
        if (s.clipright)
            dc.set_clip(gdi::rect{0, 0, s.clipright, 24});
        else
            dc.clear_clip();
        dc.text_out(s.x, s.y, s.text);
        // The reference is built new in each step with the current width, and gets style, mode and
        // clip but no history.
        gdi::device_context fresh(dc.width(), 24);
        fresh.set_bk_mode(gdi::bk_mode::transparent);
        fresh.set_font_style(s.style);
        if (s.clipright) fresh.set_clip(gdi::rect{0, 0, s.clipright, 24});
        fresh.text_out(s.x, s.y, s.text);
        EXPECT_EQ(dc.text_width(s.text), fresh.text_width(s.text));
        // Adding up the differences gives one failure with a number instead of one for each pixel.
        int32_t differ = 0;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < dc.width(); ++x) differ += dc.pixel(x, y) != fresh.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

// Copies of a text drawn together paint what the copies drawn one by one
// paint: halos, doubled strokes, far-apart and clipped copies, every style,
// in both background modes.
TEST(GdiText, CopiesDrawnTogetherMatchTheCopiesDrawnOneByOne) {
    const std::vector<gdi::point> halo = {{9, 7}, {12, 7}, {10, 8}, {10, 6}, {11, 8}, {11, 6}};
    const std::vector<gdi::point> doubled = {{30, 2}, {31, 2}};
    // Includes corners off the surface or near its edge, and the same corner twice.
    const std::vector<gdi::point> scattered = {{-20, -3}, {150, 12}, {70, 5}, {70, 5}, {185, 20}};
    struct copies_case {
        const char* name;
        const std::vector<gdi::point>* corners;
        uint32_t style;
        gdi::bk_mode mode;
        bool clipped;
    };
    const copies_case cases[] = {
        {"halo", &halo, 0, gdi::bk_mode::transparent, false},
        {"halo, bold, clipped", &halo, gdi::font_bold, gdi::bk_mode::transparent, true},
        {"doubled, underlined and struck out", &doubled, gdi::font_underline | gdi::font_strikeout,
         gdi::bk_mode::transparent, false},
        {"scattered, italic, clipped", &scattered, gdi::font_italic, gdi::bk_mode::transparent, true},
        {"halo, opaque", &halo, 0, gdi::bk_mode::opaque, false},
        {"scattered, opaque, clipped", &scattered, gdi::font_underline, gdi::bk_mode::opaque, true},
    };
    for (const copies_case& c : cases) {
        SCOPED_TRACE(c.name);
        gdi::device_context together(200, 30), apart(200, 30);
        for (gdi::device_context* dc : {&together, &apart}) {
            dc->set_font_style(c.style);
            dc->set_bk_mode(c.mode);
            dc->set_bk_colour(0x00FFFF);
            dc->set_text_colour(0x804020);
            if (c.clipped) dc->set_clip(gdi::rect{11, 4, 160, 18});
        }
        together.text_out_copies(c.corners->data(), int32_t(c.corners->size()), "Gq 12.5%");
        // In opaque mode a later copy's cell covers the ink of an earlier one it overlaps, so
        // drawing the copies together must give the same result as this order.
        for (const gdi::point& p : *c.corners) apart.text_out(p.x, p.y, "Gq 12.5%");
        int32_t differ = 0, inked = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                differ += together.pixel(x, y) != apart.pixel(x, y);
                inked += apart.pixel(x, y) != white;
            }
        EXPECT_EQ(differ, 0);
        // Two blank surfaces would match as well; this makes sure something was painted.
        EXPECT_GT(inked, 0);
    }
}

TEST(GdiText, OpaqueModeFillsTheCellTransparentModeDoesNot) {
    gdi::device_context dc(100, 30);
    dc.clear(green);
    dc.set_bk_colour(blue_ref);
    dc.text_out(5, 5, "Mm");
    // The letter does not reach this corner, so its colour shows whether the cell was filled. The
    // first drawing uses the default opaque mode.
    EXPECT_EQ(dc.pixel(5, 5), blue_px) << "top-left corner of the cell";
    dc.clear(green);
    dc.set_bk_mode(gdi::bk_mode::transparent);
    dc.text_out(5, 5, "Mm");
    EXPECT_EQ(dc.pixel(5, 5), green);
}

TEST(GdiText, ClipLimitsText) {
    gdi::device_context dc(100, 30);
    dc.set_clip(gdi::rect{0, 0, 12, 30});
    // The letters start at column 5 and run well past the clip's right edge at 12, so some ink
    // must appear and none from column 12 on.
    dc.text_out(5, 5, "WWWWWW");
    const box b = changed(dc, white);
    ASSERT_FALSE(b.empty());
    EXPECT_LE(b.right, 12);
}

TEST(GdiImage, WritesAPngThroughATemporaryFile) {
    // The process id in the folder name keeps runs at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("zm_gdi_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "out.png";
    gdi::device_context dc(16, 16);
    dc.rectangle(2, 2, 14, 14);
    ASSERT_TRUE(dc.write_png(path.c_str()));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png.tmp"));
    // The parent folder does not exist, and the failure has to come back as false.
    EXPECT_FALSE(dc.write_png((dir / "missing" / "x.png").c_str()));
    std::filesystem::remove_all(dir);
}

}  // namespace

// Fontconfig and cairo keep process-wide font caches that are never
// released; the leak checker of the sanitizer builds is told so.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
