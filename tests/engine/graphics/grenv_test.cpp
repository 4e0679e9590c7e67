/*
 * Checks the drawing layer that keeps device, device context, pen and fill in the one global
 * grenv. Each test calls the gr functions and then reads the outcome back from grenv and from the
 * test host's device contexts, as pens, brushes or pixels. Colours passed to the gr functions
 * carry red in the low byte, while pixels carry it in the high byte, so a pen of 0x0000FF paints
 * 0xFF0000. Selecting a device or pushing another context drops the remembered pen colour, and
 * several tests depend on that order.
 */
#include "engine/graphics/grenv.h"

#include <gtest/gtest.h>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

constexpr uint32_t white = 0xFFFFFF;

struct DrawingState : ::testing::Test {
    zm_test::test_host host;
    // Window 0's context. It is declared after host because members are initialised in order and
    // this reference is taken from host.
    gdi::device_context& dc = host.dc(0);
};

TEST_F(DrawingState, SelectingADeviceForgetsThePenSoTheSameColourMakesANewPen) {
    grsetcolor(0x0000FF);
    EXPECT_EQ(dc.current_pen().colour, 0x0000FFu);
    grselectdevice(5);
    EXPECT_EQ(host.current_window(), 5);
    EXPECT_EQ(grenv.device, 5);
    // If the old colour were still remembered, the grsetcolor below would take the pen as already
    // made and window 5 would keep the one it had.
    EXPECT_EQ(grenv.pencolor, grnocolor);
    EXPECT_EQ(grenv.hdc, &host.dc(5));
    grsetcolor(0x0000FF);
    EXPECT_EQ(host.dc(5).current_pen().colour, 0x0000FFu) << "a pen was created in the new window";
    EXPECT_EQ(host.dc(5).text_colour(), 0x0000FFu);
}

TEST_F(DrawingState, PensAreCachedByColour) {
    grsetcolor(0x0000FF);
    dc.select_pen(gdi::create_pen(0x00FF00));  // behind the engine's back
    // The comparison is with grenv.pencolor and not with the context, so the green pen put in
    // directly goes unnoticed and stays.
    grsetcolor(0x0000FF);
    EXPECT_EQ(dc.current_pen().colour, 0x00FF00u) << "the same colour creates no pen";
    grsetcolor(0xFF0000);
    EXPECT_EQ(dc.current_pen().colour, 0xFF0000u);
    ASSERT_TRUE(grenv.pen.has_value());
    EXPECT_EQ(grenv.pen->colour, 0xFF0000u);
    EXPECT_EQ(grenv.pencolor, 0xFF0000u);
}

TEST_F(DrawingState, ADifferentDeviceContextFromTheHostDropsThePenCache) {
    grsetcolor(0x0000FF);
    gdi::device_context other(10, 10);
    EXPECT_EQ(pushgrenv(reinterpret_cast<intptr_t>(&other)), reinterpret_cast<intptr_t>(&other));
    grsetcolor(0x0000FF);
    EXPECT_EQ(other.current_pen().colour, 0x0000FFu);
    // Window 0's context is put back before the local one dies; grenv would otherwise keep a
    // pointer to a destroyed object.
    pushgrenv(reinterpret_cast<intptr_t>(&dc));
}

// One fill style and the brush it must give. The hatch is compared just for hatched brushes, so
// its value in the solid and null rows has no effect.
struct fill_case {
    int32_t style;
    gdi::brush::kind kind;
    gdi::hatch_style hatch;
};

TEST_F(DrawingState, FillStylesSelectTheirBrushes) {
    using k = gdi::brush::kind;
    using hs = gdi::hatch_style;
    // Styles 8, 14, 18 and -1 have no pattern of their own and fall back to the cross hatch.
    // Styles 15 to 17 are absent because they select no brush, as the next test shows.
    const fill_case cases[] = {
        {0, k::solid, hs::cross},         {1, k::null, hs::cross},          {2, k::hatched, hs::horizontal},
        {3, k::hatched, hs::vertical},    {4, k::hatched, hs::fdiagonal},   {5, k::hatched, hs::bdiagonal},
        {6, k::hatched, hs::cross},       {7, k::hatched, hs::diagcross},   {8, k::hatched, hs::cross},
        {-1, k::hatched, hs::cross},      {14, k::hatched, hs::cross},      {18, k::hatched, hs::cross},
    };
    for (const auto& c : cases) {
        grsetfill(c.style, 0x123456);
        EXPECT_EQ(grenv.fillstyle, c.style);
        EXPECT_EQ(grenv.fillcolor, 0x123456u);
        EXPECT_EQ(dc.current_brush().type, c.kind) << c.style;
        EXPECT_EQ(dc.current_brush().colour, 0x123456u) << c.style;
        if (c.kind == k::hatched) {
            EXPECT_EQ(dc.current_brush().hatch, c.hatch) << c.style;
            EXPECT_EQ(dc.background_mode(), gdi::bk_mode::transparent) << c.style;
        }
    }
}

TEST_F(DrawingState, TranslucentStylesLeaveTheBrushAndOtherStylesAlwaysMakeOne) {
    grsetfill(0, 0x00FF00);
    for (int32_t style : {15, 16, 17}) {
        // The new colour is recorded in grenv, yet the green brush from before the loop stays
        // selected.
        grsetfill(style, 0x0000FF);
        EXPECT_EQ(dc.current_brush().colour, 0x00FF00u) << style;
        EXPECT_EQ(grenv.fillcolor, 0x0000FFu);
    }
    grsetfill(0, 0x00FF00);
    // Swaps the brush behind the layer's back. Unlike pens, brushes are not cached: the same style
    // and colour below still replace this one.
    dc.select_brush(gdi::create_null_brush(0));
    grsetfill(0, 0x00FF00);
    EXPECT_EQ(dc.current_brush().type, gdi::brush::kind::solid) << "same style and colour, new brush";
}

TEST_F(DrawingState, SolidFillKeepsTheOpaqueBackgroundMode) {
    ASSERT_EQ(dc.background_mode(), gdi::bk_mode::opaque);
    grsetfill(0, 0);
    grsetfill(1, 0);
    EXPECT_EQ(dc.background_mode(), gdi::bk_mode::opaque);
    // The hatched fill switches the mode to transparent, and the solid fill after it does not
    // switch it back.
    grsetfill(3, 0);
    grsetfill(0, 0);
    EXPECT_EQ(dc.background_mode(), gdi::bk_mode::transparent) << "left so by the hatched fill";
}

TEST_F(DrawingState, TextIsTransparentInThePenColourAndRestoresTheMode) {
    // A green ground makes a painted background cell visible, which on white could go unnoticed.
    dc.clear(0x00FF00);
    grsetcolor(0x0000FF);
    grouttext(4, 4, "Mm");
    EXPECT_EQ(dc.background_mode(), gdi::bk_mode::opaque);
    EXPECT_EQ(dc.pixel(4, 4), 0x00FF00u) << "no background cell";
    // Counts red pixels instead of testing fixed positions, so the check does not hang on the
    // exact shape of the letters.
    int32_t red = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 60; ++x) red += dc.pixel(x, y) == 0xFF0000u;
    EXPECT_GT(red, 10);
    // Null text must be accepted; getting past this call is the whole check.
    grouttext(0, 0, nullptr);
}

TEST_F(DrawingState, LinesLeaveTheirEndPixel) {
    grsetcolor(0);
    grline(1, 1, 5, 1);
    grline2(1, 3, 5, 3);
    for (int32_t y : {1, 3}) {
        for (int32_t x = 1; x < 5; ++x) EXPECT_EQ(dc.pixel(x, y), 0u);
        EXPECT_EQ(dc.pixel(5, y), white);
    }
}

TEST_F(DrawingState, CircleFitsItsBox) {
    grsetcolor(0);
    grsetfill(0, 0);
    // Centre (50, 60) and radius 10 give the box 40..60 by 50..70. Its right and bottom edges are
    // exclusive, so the last painted pixels are 59 and 69.
    grcircle(50, 60, 10);
    // The limits start the wrong way round, so that the first painted pixel replaces them all.
    int32_t minx = 999, maxx = -1, miny = 999, maxy = -1;
    for (int32_t y = 0; y < dc.height(); ++y) {
        for (int32_t x = 0; x < dc.width(); ++x) {
            if (dc.pixel(x, y) == white) continue;
            EXPECT_EQ(dc.pixel(x, y), 0u);
            minx = std::min(minx, x);
            maxx = std::max(maxx, x);
            miny = std::min(miny, y);
            maxy = std::max(maxy, y);
        }
    }
    EXPECT_EQ(minx, 40);
    EXPECT_EQ(maxx, 59);
    EXPECT_EQ(miny, 50);
    EXPECT_EQ(maxy, 69);
}

TEST_F(DrawingState, PolygonUsesAtMostTenPoints) {
    grsetcolor(0);
    // The null brush leaves just the outline, so pixel (10, 20) can be black only through an edge.
    grsetfill(1, 0);
    // Ten points along a small zigzag, then two far away that must not count.
    const int16_t x[12] = {10, 20, 30, 40, 50, 50, 40, 30, 20, 10, 200, 250};
    const int16_t y[12] = {10, 12, 10, 12, 10, 30, 32, 30, 32, 30, 200, 100};
    grpolygon(x, y, 12);
    for (int32_t py = 0; py < dc.height(); ++py)
        for (int32_t px = 60; px < dc.width(); ++px) EXPECT_EQ(dc.pixel(px, py), white) << px << "," << py;
    EXPECT_EQ(dc.pixel(10, 20), 0u) << "the closing edge from point 10 back to point 1";
    dc.clear(white);
    // A count of zero or below must draw nothing; the cleared area where the zigzag stood is
    // searched for traces.
    grpolygon(x, y, 0);
    grpolygon(x, y, -3);
    for (int32_t py = 0; py < 40; ++py)
        for (int32_t px = 0; px < 60; ++px) EXPECT_EQ(dc.pixel(px, py), white);
}

TEST_F(DrawingState, TranslucentRectangleHasNoOutline) {
    dc.set_clip(gdi::rect{0, 0, 100, 100});
    grsetcolor(0);
    grsetfill(15, 0);
    grrectangle(10, 10, 20, 20);
    // Black over white at half strength gives 0x7F in each channel. The corner has the same value
    // as the middle, so the black pen drew no edge, and (20, 20) lies outside the exclusive
    // corner.
    EXPECT_EQ(dc.pixel(10, 10), 0x7F7F7Fu);
    EXPECT_EQ(dc.pixel(15, 15), 0x7F7F7Fu);
    EXPECT_EQ(dc.pixel(20, 20), white);
}

TEST_F(DrawingState, NothingIsDrawnWithoutADeviceContext) {
    pushgrenv(0);
    grsetcolor(0x0000FF);
    // The colour is not remembered while there is no context; otherwise the next real context
    // would be refused its pen.
    EXPECT_EQ(grenv.pencolor, grnocolor);
    grsetfill(0, 0);
    grline(0, 0, 10, 10);
    grrectangle(0, 0, 10, 10);
    grcircle(5, 5, 5);
    grouttext(0, 0, "x");
    EXPECT_EQ(hostcb.getstringwidth(0, "x"), 0);
    host.select(0);
    // This pixel lies on the diagonal from (0, 0) to (10, 10) and would be black or red had the
    // line reached window 0.
    EXPECT_EQ(dc.pixel(1, 1), white);
}

TEST_F(DrawingState, DefaultStringWidthMeasuresOnTheCurrentDeviceContext) {
    const int32_t w = hostcb.getstringwidth(0, "Hello");
    EXPECT_GT(w, 0);
    EXPECT_EQ(w, dc.text_width("Hello"));
    EXPECT_EQ(hostcb.getstringwidth(0, nullptr), 0);
    // The width must follow the font that the context has at the time of the call, so it is
    // measured again after the change to bold.
    dc.set_font_style(gdi::font_bold);
    EXPECT_EQ(hostcb.getstringwidth(0, "Hello"), dc.text_width("Hello"));
}

TEST_F(DrawingState, FolderChooserReselectsTheCurrentDeviceThroughTheDrawingLayer) {
    grselectdevice(3);
    grsetcolor(0x0000FF);
    char path[64];
    choosefolder(path, sizeof path, "t");
    EXPECT_EQ(host.current_window(), 3);
    EXPECT_EQ(grenv.device, 3);
    // The forgotten pen shows that the device was selected through the drawing layer; a selection
    // by the host alone would have left the colour in place.
    EXPECT_EQ(grenv.pencolor, grnocolor);
}

TEST_F(DrawingState, RefreshDoesNothing) {
    grsetcolor(0x0000FF);
    refreshgrenv();
    EXPECT_EQ(grenv.pencolor, 0x0000FFu);
}

}  // namespace
