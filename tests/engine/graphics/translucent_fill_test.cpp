/*
 * Tests translucent drawing from the bottom up: mixing single pixels, scan-filling a polygon in a
 * plain buffer, then rectangles and triangles on a window. On a window the affected box is copied
 * into a pixel buffer, mixed there and written back, and the host records those copies, so tests
 * can check both the pixels and the area touched. A batch keeps one copied area open across
 * several shapes and writes it back once at the end. The buffer and the open batch live in the
 * global grenv.
 */
#include "engine/graphics/translucent_fill.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/grenv.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

constexpr uint32_t white = 0xFFFFFF;

// Both old and colour are already pixels in the format of the given depth, not COLORREFs.
struct mix_case {
    uint8_t depth;
    int32_t level;
    uint32_t old, colour, expected;
};

// Each channel becomes (old x (2^level - 1) + colour) >> level, rounded down, with the level held
// to 1..3. For 0x00FF00 mixed with 0xFF0000 at level 2, red is 255 >> 2 = 63 and green 765 >> 2 =
// 191, giving 0x3FBF00.
TEST(PixelMixing, BlendTableChannelByChannel) {
    const mix_case cases[] = {
        // 32-bit: black over white at 1/2, 1/4, 1/8.
        {0, 1, 0xFFFFFF, 0x000000, 0x7F7F7F},
        {0, 2, 0xFFFFFF, 0x000000, 0xBFBFBF},  // (3 x 255 + 0) >> 2 = 191
        {0, 3, 0xFFFFFF, 0x000000, 0xDFDFDF},  // (7 x 255) >> 3 = 223
        {0, 0, 0xFFFFFF, 0x000000, 0x7F7F7F},  // a level below 1 counts as 1
        {0, -4, 0xFFFFFF, 0x000000, 0x7F7F7F},
        {0, 9, 0xFFFFFF, 0x000000, 0xDFDFDF},  // above 3 counts as 3
        {0, 1, 0x102030, 0x302010, 0x202020},
        {0, 2, 0x00FF00, 0xFF0000, 0x3FBF00},
        // 5-5-5: white is 0x7FFF.
        {15, 1, 0x7FFF, 0x0000, 0x3DEF},
        {15, 2, 0x7FFF, 0x0000, 0x5EF7},
        {15, 3, 0x7FFF, 0x0000, 0x6F7B},
        // 5-6-5 with a 6-bit green field: white from a COLORREF is 0xFFDF.
        {16, 1, 0xFFDF, 0x0000, 0x7BEF},
        {16, 2, 0xFFDF, 0x0000, 0xBDD7},
        {16, 3, 0xFFDF, 0x0000, 0xDEDB},
        // Blue at the top of its field never carries into green.
        {16, 1, 0x001F, 0x001F, 0x001F},
        {16, 3, 0x001F, 0x001F, 0x001F},
        {16, 1, 0x0000, 0x001F, 0x000F},
        {15, 1, 0x001F, 0x001F, 0x001F},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grmixpixel(c.old, c.colour, c.level, c.depth), c.expected)
            << "depth " << int(c.depth) << " level " << c.level << std::hex << " old " << c.old;
    }
}

// A COLORREF has red in its lowest byte, while the pixel formats have red at the top, so red and
// blue change places at every depth.
TEST(PixelMixing, ColourToPixelFormats) {
    EXPECT_EQ(grpixelfromcolor(0x0000FF, 0), 0xFF0000u);
    EXPECT_EQ(grpixelfromcolor(0x0000FF, 15), 0x7C00u);
    EXPECT_EQ(grpixelfromcolor(0x00FF00, 15), 0x03E0u);
    EXPECT_EQ(grpixelfromcolor(0xFF0000, 15), 0x001Fu);
    EXPECT_EQ(grpixelfromcolor(0x0000FF, 16), 0xF800u);
    // Green 31 is shifted up by one to 62, leaving the lowest green bit clear. This is why white
    // comes out as 0xFFDF and not 0xFFFF.
    EXPECT_EQ(grpixelfromcolor(0x00FF00, 16), 0x07C0u) << "5 green bits in the upper 5 of 6";
    EXPECT_EQ(grpixelfromcolor(0xFF0000, 16), 0x001Fu);
    EXPECT_EQ(grpixelfromcolor(0xFFFFFF, 24), 0xFFDFu) << "any other depth is 5-6-5";
}

// Few bits per channel must not make two levels look alike: red 31 goes to 15, 23 and 27.
TEST(PixelMixing, ThreeLevelsGiveThreeResultsAt565) {
    const uint32_t white565 = grpixelfromcolor(0xFFFFFF, 16);
    const uint32_t a = grmixpixel(white565, 0, 1, 16);
    const uint32_t b = grmixpixel(white565, 0, 2, 16);
    const uint32_t c = grmixpixel(white565, 0, 3, 16);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
}

struct ScanFill : ::testing::Test {
    static constexpr int32_t w = 20, h = 10;
    // The buffer, then a guard band that must stay untouched.
    std::vector<uint32_t> buf = std::vector<uint32_t>(w * h + 64, 0xFFFFFF);

    int32_t mixed(int32_t x, int32_t y) const { return buf[static_cast<size_t>(y * w + x)] != 0xFFFFFFu; }
    void expect_guard_intact() const {
        for (size_t i = w * h; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xFFFFFFu) << "guard " << i;
    }
};

TEST_F(ScanFill, EachPixelOnceInsideTheBuffer) {
    // The slanted side runs from (19, 0) to (0, 9). In row 3 it is at about x 12, so (5, 3) is
    // inside; in row 8 it is at about x 2, so (18, 8) is outside.
    const grblendpolygon tri{3, 0x000000, {{0, 0}, {19, 0}, {0, 9}}};
    grscanfill(buf.data(), w, h, 0, tri, 1);
    for (size_t i = 0; i < static_cast<size_t>(w * h); ++i) {
        // Repeated mixing is visible in the value: white goes to 127 after one pass at level 1 and
        // to 63 after a second.
        EXPECT_TRUE(buf[i] == 0xFFFFFFu || buf[i] == 0x7F7F7Fu) << "pixel " << i << " mixed twice";
    }
    EXPECT_TRUE(mixed(0, 0));
    EXPECT_TRUE(mixed(5, 3));
    EXPECT_FALSE(mixed(19, 9));
    EXPECT_FALSE(mixed(18, 8));
    expect_guard_intact();
}

TEST_F(ScanFill, VerticesBeyondTheBufferWriteNothingOutsideIt) {
    // The vertices lie left of, right of and below the 20 x 10 buffer, so the fill has to cut both
    // rows and columns. Row 5 is covered across its full width.
    const grblendpolygon tri{3, 0x000000, {{-30, -5}, {60, 4}, {10, 40}}};
    grscanfill(buf.data(), w, h, 0, tri, 2);
    expect_guard_intact();
    EXPECT_TRUE(mixed(10, 5));
}

TEST_F(ScanFill, DegenerateAndFlatTrianglesMixNothing) {
    // All three vertices share row 4, so the triangle has no height to scan.
    const grblendpolygon flat{3, 0x000000, {{0, 4}, {19, 4}, {10, 4}}};
    grscanfill(buf.data(), w, h, 0, flat, 1);
    // The vertex count decides, not the array: with a count of 2 the third point is ignored and
    // nothing is filled.
    const grblendpolygon two{2, 0x000000, {{0, 0}, {19, 9}, {0, 9}}};
    grscanfill(buf.data(), w, h, 0, two, 1);
    for (size_t i = 0; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xFFFFFFu);
}

struct Translucent : ::testing::Test {
    zm_test::test_host host{120, 100};
    gdi::device_context& dc = host.dc(0);

    // Fill styles 15, 16 and 17 mix the colour in at 1/2, 1/4 and 1/8. The green pen differs from
    // the fill colours used, so an outline drawn with it would show up in the pixel checks.
    void fill(int32_t style, uint32_t colour) {
        grsetcolor(0x00FF00);
        grsetfill(style, colour);
    }
    // Pixels that changed from white, by bounding box and count.
    struct change {
        // The starting values lose to the first changed pixel in every min and max. Right and
        // bottom are exclusive. If nothing changed the box keeps these values, so look at count
        // first.
        int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    };
    change changed() const {
        change c;
        for (int32_t y = 0; y < dc.height(); ++y) {
            for (int32_t x = 0; x < dc.width(); ++x) {
                if (dc.pixel(x, y) == white) continue;
                c.left = std::min(c.left, x);
                c.top = std::min(c.top, y);
                c.right = std::max(c.right, x + 1);
                c.bottom = std::max(c.bottom, y + 1);
                ++c.count;
            }
        }
        return c;
    }
};

TEST_F(Translucent, QuarterBlackOverWhiteGives191) {
    dc.set_clip(gdi::rect{0, 0, 120, 100});
    fill(16, 0x000000);
    grrectangle(10, 20, 30, 25);
    const change c = changed();
    EXPECT_EQ(c.left, 10);
    EXPECT_EQ(c.top, 20);
    EXPECT_EQ(c.right, 30);
    EXPECT_EQ(c.bottom, 25);
    EXPECT_EQ(c.count, 20 * 5);
    EXPECT_EQ(dc.pixel(10, 20), 0xBFBFBFu);
    EXPECT_EQ(dc.pixel(29, 24), 0xBFBFBFu);
    // One copy of exactly the rectangle is taken from the window, not the whole clip area.
    ASSERT_EQ(host.getrect_calls.size(), 1u);
    EXPECT_EQ(host.getrect_calls[0].left, 10);
    EXPECT_EQ(host.getrect_calls[0].bottom, 25);
}

TEST_F(Translucent, OnlyInsideTheClipRectangle) {
    dc.set_clip(gdi::rect{20, 20, 40, 40});
    fill(15, 0x0000FF);
    grrectangle(10, 30, 30, 50);
    const change c = changed();
    // The rectangle 10..30 by 30..50 meets the clip in 20..30 by 30..40.
    EXPECT_EQ(c.left, 20);
    EXPECT_EQ(c.top, 30);
    EXPECT_EQ(c.right, 30);
    EXPECT_EQ(c.bottom, 40);
    // COLORREF red over white at 1/2 leaves red at 255 and halves the other two channels to 127.
    EXPECT_EQ(dc.pixel(25, 35), 0xFF7F7Fu);

    host.getrect_calls.clear();
    grrectangle(50, 50, 60, 60);  // wholly outside
    grrectangle(30, 30, 20, 35);  // reversed: empty
    EXPECT_EQ(changed().count, 10 * 10);
    // Empty intersections are dropped before any pixels are copied from the window.
    EXPECT_TRUE(host.getrect_calls.empty());
}

// Without a clip rectangle these two functions draw nothing at all, so callers must set one first.
TEST_F(Translucent, NothingWithoutAClipRectangle) {
    fill(15, 0);
    grrectangle(0, 0, 50, 50);
    const int16_t x[3] = {0, 50, 0}, y[3] = {0, 0, 50};
    grblendtriangle(x, y, 3, 1);
    EXPECT_EQ(changed().count, 0);
}

TEST_F(Translucent, SixteenBitWindowsMixInTheirOwnFormat) {
    host.set_depth(16);
    dc.set_clip(gdi::rect{0, 0, 120, 100});
    fill(15, 0x000000);
    // Widening shifts each channel back up: 15 << 3 is 0x78 and 31 << 2 is 0x7C.
    grrectangle(0, 0, 4, 4);
    // White in the window is 31/63/31; half of it 15/31/15, widened again.
    EXPECT_EQ(dc.pixel(1, 1), 0x787C78u);
    host.set_depth(15);
    fill(16, 0x000000);
    // Placed at x 10, clear of the first rectangle, so it mixes over untouched white. Widened, 23
    // << 3 is 0xB8.
    grrectangle(10, 0, 14, 4);
    // 31 -> (3 x 31) >> 2 = 23 on each 5-bit channel.
    EXPECT_EQ(dc.pixel(11, 1), 0xB8B8B8u);
}

TEST_F(Translucent, ADepthChangeReallocatesTheBufferForTheNewPixelSize) {
    host.set_depth(16);
    // The capacity counts pixels, not bytes: 400 pixels take 800 bytes at 16 bits but 1600 at 4
    // bytes each. The depth change must therefore reallocate although the number stays 400, or the
    // 20 x 20 copy below would overrun the buffer.
    ASSERT_TRUE(grsetpixbufsize(400));
    host.set_depth(0);  // 4 bytes a pixel from now on
    EXPECT_EQ(grenv.pixbufsize, 400u);
    dc.set_clip(gdi::rect{0, 0, 120, 100});
    fill(15, 0x000000);
    grrectangle(0, 0, 20, 20);  // exactly the capacity, copied at 4 bytes
    EXPECT_EQ(grenv.pixbufsize, 400u) << "no growth was needed";
    EXPECT_EQ(dc.pixel(19, 19), 0x7F7F7Fu);
}

TEST_F(Translucent, BufferGrowsOnDemandAndKeepsItsCapacityOtherwise) {
    // Starts with room for one pixel, so the 10 x 10 rectangle forces growth to 100, and the 5 x 5
    // one then fits without shrinking it.
    ASSERT_TRUE(grsetpixbufsize(1));
    dc.set_clip(gdi::rect{0, 0, 120, 100});
    fill(17, 0x000000);
    grrectangle(0, 0, 10, 10);
    EXPECT_EQ(grenv.pixbufsize, 100u);
    grrectangle(0, 0, 5, 5);
    EXPECT_EQ(grenv.pixbufsize, 100u);
    // (7 x 255) >> 3 = 223, then (7 x 223) >> 3 = 195, which is 0xC3.
    EXPECT_EQ(dc.pixel(2, 2), 0xC3C3C3u) << "1/8 of black twice over white: 223, then 195";
}

TEST_F(Translucent, BatchWorksOnTheBufferUntilClosed) {
    dc.set_clip(gdi::rect{10, 10, 60, 50});
    grbatcharea area{};
    // The batch takes the clip rectangle as its area and grenv keeps a pointer to the caller's
    // struct, so that struct must live until grendbatch.
    ASSERT_TRUE(grbeginbatch(&area));
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.right, 60);
    EXPECT_EQ(area.top, 10);
    EXPECT_EQ(area.bottom, 50);
    EXPECT_EQ(grenv.batcharea, &area);
    grbatcharea second{};
    EXPECT_FALSE(grbeginbatch(&second)) << "batches do not nest";

    fill(15, 0x000000);
    grrectangle(0, 0, 20, 20);     // cut to the area
    grrectangle(100, 100, 110, 110);  // misses the area
    const int16_t x[3] = {30, 55, 30}, y[3] = {20, 20, 45};
    grblendtrianglenoclip(x, y, 1);
    EXPECT_EQ(changed().count, 0) << "the window is untouched while the batch is open";
    // Growing would swap out the memory that holds the shapes drawn so far.
    EXPECT_FALSE(grgrowpixbuf(100000)) << "the buffer is not replaced inside a batch";

    grendbatch();
    EXPECT_EQ(grenv.batcharea, nullptr);
    const change c = changed();
    EXPECT_EQ(c.left, 10);
    EXPECT_EQ(c.top, 10);
    EXPECT_EQ(dc.pixel(10, 10), 0x7F7F7Fu);
    EXPECT_EQ(dc.pixel(19, 19), 0x7F7F7Fu);
    EXPECT_EQ(dc.pixel(20, 20), white);
    EXPECT_EQ(dc.pixel(35, 25), 0x7F7F7Fu);
    // One copy out at the start and one back at the end, however many shapes were drawn between.
    EXPECT_EQ(host.getrect_calls.size(), 1u);
    EXPECT_EQ(host.putrect_calls.size(), 1u);
    grendbatch();  // nothing open: nothing happens
    EXPECT_EQ(host.putrect_calls.size(), 1u);
}

TEST_F(Translucent, BatchTriangleReachingPastTheAreaStaysInside) {
    dc.set_clip(gdi::rect{10, 10, 30, 30});
    grbatcharea area{};
    ASSERT_TRUE(grbeginbatch(&area));
    fill(15, 0x000000);
    // All three vertices lie outside the 20 x 20 area. The function does no clipping to the clip
    // rectangle, so the batch area is what must hold the fill in.
    const int16_t x[3] = {5, 60, 20}, y[3] = {5, 20, 70};
    grblendtrianglenoclip(x, y, 1);
    grendbatch();
    const change c = changed();
    EXPECT_GE(c.left, 10);
    EXPECT_GE(c.top, 10);
    EXPECT_LE(c.right, 30);
    EXPECT_LE(c.bottom, 30);
}

// The triangle's box is copied out of the window with rows (largest x -
// smallest x) long; a fill that ran onto the box's right column would land
// on the next row's first pixel.
TEST_F(Translucent, TriangleStaysInsideItsCopiedBox) {
    // No clip rectangle is set here: this variant draws without one, unlike grblendtriangle.
    fill(15, 0x000000);
    const int16_t x[3] = {30, 30, 10}, y[3] = {10, 20, 20};
    grblendtrianglenoclip(x, y, 1);
    ASSERT_EQ(host.getrect_calls.size(), 1u);
    const auto box = host.getrect_calls[0];
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 20);
    const change c = changed();
    EXPECT_GT(c.count, 50);
    EXPECT_GE(c.left, 10);
    EXPECT_GE(c.top, 10);
    EXPECT_LE(c.right, 30);
    EXPECT_LE(c.bottom, 20);
    EXPECT_EQ(dc.pixel(10, 11), white) << "far corner of the next row";
    // In row 12 the slanted side is at x 26, so this pixel is in the copied box but outside the
    // triangle and must come back unchanged.
    EXPECT_EQ(dc.pixel(12, 12), white);
    EXPECT_EQ(dc.pixel(28, 18), 0x7F7F7Fu);
    for (int32_t py = 0; py < dc.height(); ++py) {
        for (int32_t px = 0; px < dc.width(); ++px) {
            const uint32_t p = dc.pixel(px, py);
            EXPECT_TRUE(p == white || p == 0x7F7F7Fu) << "mixed more than once at " << px << "," << py;
        }
    }
}

TEST_F(Translucent, ClippedTriangleWithOneVertexOutsideIsDrawnAsTwo) {
    dc.set_clip(gdi::rect{20, 5, 110, 95});
    fill(15, 0x000000);
    // Only (10, 50) lies left of the clip. Cutting that corner off leaves four corners, which are
    // drawn as two triangles, hence two copied boxes.
    const int16_t x[3] = {10, 100, 100}, y[3] = {50, 30, 80};
    grblendtriangle(x, y, 3, 1);
    ASSERT_EQ(host.getrect_calls.size(), 2u);
    EXPECT_EQ(host.getrect_calls[0].left, 22);
    EXPECT_EQ(host.getrect_calls[1].left, 22);
    const change c = changed();
    EXPECT_EQ(c.left, 22);
    // A value of 127 also shows that this pixel was mixed by just one of the two triangles.
    EXPECT_EQ(dc.pixel(60, 55), 0x7F7F7Fu);
}

TEST_F(Translucent, ClippedTriangleWithTwoVerticesOutsideIsDrawnAsOne) {
    dc.set_clip(gdi::rect{20, 5, 110, 95});
    fill(15, 0x000000);
    // With two vertices left of the clip only the tip at (100, 50) remains, and that is a single
    // triangle.
    const int16_t x[3] = {10, 10, 100}, y[3] = {30, 70, 50};
    grblendtriangle(x, y, 3, 1);
    ASSERT_EQ(host.getrect_calls.size(), 1u);
    EXPECT_EQ(host.getrect_calls[0].left, 22);
    EXPECT_EQ(changed().left, 22);
}

TEST_F(Translucent, ClippedTriangleInsideOrWhollyOutside) {
    dc.set_clip(gdi::rect{20, 5, 110, 95});
    fill(15, 0x000000);
    // Wholly inside, so the copied box is the triangle's own 30..90, with no cut.
    const int16_t x[3] = {30, 90, 30}, y[3] = {10, 10, 90};
    grblendtriangle(x, y, 3, 2);
    ASSERT_EQ(host.getrect_calls.size(), 1u);
    EXPECT_EQ(host.getrect_calls[0].left, 30);
    EXPECT_EQ(host.getrect_calls[0].right, 90);
    host.getrect_calls.clear();
    // Every x is at most 10, left of the clip edge at 20, so nothing is copied.
    const int16_t ox[3] = {0, 10, 5}, oy[3] = {10, 10, 90};
    grblendtriangle(ox, oy, 3, 2);
    EXPECT_TRUE(host.getrect_calls.empty());
    grblendtriangle(x, y, 2, 1);  // fewer than three vertices
    EXPECT_TRUE(host.getrect_calls.empty());
}

TEST_F(Translucent, ClippedTriangleOutsideSeveralEdgesEndsInsideTheClip) {
    dc.set_clip(gdi::rect{20, 20, 80, 80});
    fill(15, 0x000000);
    // Each vertex is outside the clip, yet the triangle covers part of it. Having no vertex inside
    // must not be taken as having nothing to draw.
    const int16_t x[3] = {-100, 200, 50}, y[3] = {-50, 40, 300};
    grblendtriangle(x, y, 3, 1);
    const change c = changed();
    EXPECT_GT(c.count, 0);
    EXPECT_GE(c.left, 20);
    EXPECT_GE(c.top, 20);
    EXPECT_LE(c.right, 81);
    EXPECT_LE(c.bottom, 80);
}

}  // namespace
