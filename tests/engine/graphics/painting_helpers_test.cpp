/*
 * Checks the painting helpers by drawing on a small canvas held in memory and reading single
 * pixels, pixel counts or colour sets back from it. Each fixture test gets its own 200 by 120 host
 * and looks at device 0, which starts out white. The helpers draw on the currently selected
 * device, so a test that needs a second canvas switches devices first. The button press tests also
 * feed in a timed mouse script, or set the input state by hand, and check the result, the repaints
 * and the face left behind.
 */
#include "engine/graphics/painting_helpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

// Usable with or without px, because all three bytes are equal and reversing them changes nothing.
constexpr uint32_t white = 0xFFFFFF;

// Helpers take colours with red in the low byte, while the canvas returns red in the high byte.
// Expected values go through here, so 0x0000FF (red) is compared as 0xFF0000.
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

struct Painting : ::testing::Test {
    zm_test::test_host host{200, 120};
    // Must stay declared after host: members are initialised in declaration order, and this
    // reference is taken from it.
    gdi::device_context& dc = host.dc(0);

    std::set<uint32_t> colours_in(int32_t l, int32_t t, int32_t r, int32_t b) const {
        std::set<uint32_t> s;
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) s.insert(dc.pixel(x, y));
        return s;
    }
    // Takes a canvas pixel, not a helper colour, so callers convert with px first unless the value
    // reads the same both ways, as black and white do.
    int32_t count(uint32_t pixel) const {
        int32_t n = 0;
        for (int32_t y = 0; y < dc.height(); ++y)
            for (int32_t x = 0; x < dc.width(); ++x) n += dc.pixel(x, y) == pixel;
        return n;
    }
};

// Expected pixels of the bevel inside (0, 0, 10, 8): D dark, L light.
const char* const bevelmap[] = {
    "..........", ".LLLLLLLL.", ".D......L.", ".D......L.",
    ".D......L.", ".D......L.", ".DDDDDDD..", "..........",
};

TEST_F(Painting, BevelPixelsAndTheInverse) {
    struct bevel_case {
        void (*draw)(int32_t, int32_t, int32_t, int32_t);
        uint32_t dark, light;
    };
    // Both helpers are held to the same map with the two colours swapped. The map leaves the outer
    // ring untouched, and also the lower right corner (8, 6), where the two edges would meet.
    const bevel_case cases[] = {{grbevel, 0x808080, 0xE0E0E0}, {grbevelinverse, 0xE0E0E0, 0x808080}};
    for (const auto& c : cases) {
        dc.clear(white);
        c.draw(0, 0, 10, 8);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                const char e = bevelmap[y][x];
                const uint32_t want = e == 'D' ? px(c.dark) : e == 'L' ? px(c.light) : white;
                EXPECT_EQ(dc.pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST_F(Painting, BevelLowerThanFourDrawsNothing) {
    grbevel(0, 0, 10, 3);
    grbevelinverse(0, 0, 10, 3);
    EXPECT_EQ(count(white), 200 * 120);
}

TEST_F(Painting, GradientPanelBandsAndFrame) {
    grgradientpanel(0, 0, 100, 32, 7);
    // Bands are two rows high and each is 0x020202 darker than the one above: row 5 lies in band 5
    // / 2 = 2, row 30 in band 15. Rows 0 and 31 and column 99 belong to the frame, so the right
    // edge at 100 is exclusive.
    EXPECT_EQ(dc.pixel(50, 5), px(0xEBE3DD - 2 * 0x020202));
    EXPECT_EQ(dc.pixel(50, 30), px(0xEBE3DD - 15 * 0x020202));
    EXPECT_EQ(dc.pixel(50, 0), px(0xADA095));
    EXPECT_EQ(dc.pixel(50, 31), px(0xADA095));
    EXPECT_EQ(dc.pixel(99, 10), px(0xADA095));
    EXPECT_EQ(dc.pixel(100, 10), white);
    dc.clear(white);
    grgradientpaneldark(0, 0, 100, 32);
    EXPECT_EQ(dc.pixel(50, 5), px(0xABA39D - 2 * 0x020202));
    EXPECT_EQ(dc.pixel(50, 31), px(0xADA095));
}

TEST_F(Painting, GradientBarWithoutTheBarFlagIsThePanel) {
    grgradientbar(3, 4, 150, 90, false);
    // Sends the second drawing to another canvas, so the two results can be compared pixel by
    // pixel. dc still refers to device 0.
    grselectdevice(1);
    grgradientpanel(3, 4, 150, 90, 0);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(host.dc(1).pixel(x, y), dc.pixel(x, y)) << x << "," << y;
}

TEST_F(Painting, GradientBarBands) {
    // h = (62 - 2) / 6 = 10; bands from y = 3: 3..13, 13..23, 23..33, 33..43
    // (each one row longer, overlapped by the next).
    grgradientbar(0, 0, 50, 62, true);
    EXPECT_EQ(dc.pixel(20, 2), white);
    EXPECT_EQ(dc.pixel(20, 8), px(0xEBE3DD));
    // One step of 0x080808 per band: row 18 is in the second band (13..23), row 40 in the fourth
    // (33..43), hence three steps. Row 44 is the first one below the last band.
    EXPECT_EQ(dc.pixel(20, 18), px(0xEBE3DD - 0x080808));
    EXPECT_EQ(dc.pixel(20, 40), px(0xEBE3DD - 3 * 0x080808));
    EXPECT_EQ(dc.pixel(20, 44), white);
}

TEST_F(Painting, GradientBandsFromDarkAtTheEdge) {
    grgradientbands(0, 0, 60, 40);
    EXPECT_EQ(dc.pixel(10, 1), px(0x7F0000));
    EXPECT_EQ(dc.pixel(10, 39), px(0x7F0000));
    // 64 steps of 0x020101 add 0x804040, which gives 0xFF4040. The top byte is then full, and one
    // more step would carry out of it.
    EXPECT_EQ(dc.pixel(10, 9), px(0x7F0000 + 64 * 0x020101));
    EXPECT_EQ(dc.pixel(10, 20), white);
    EXPECT_EQ(dc.pixel(59, 1), white) << "lines end before x2 - 1";
}

TEST_F(Painting, FanTriangleHasElevenLinesAndNoBaseRow) {
    // The lines run from the tip (50, 10) to the base points 45..55 on row 30. Their end pixels
    // are left out, so row 29 is the last one painted and already has the full width of 11.
    grfantriangleh(50, 10, 50, 30, 11, 0x0000FF);
    int32_t row29 = 0, row30 = 0;
    for (int32_t x = 0; x < 200; ++x) {
        row29 += dc.pixel(x, 29) == px(0x0000FF);
        row30 += dc.pixel(x, 30) != white;
    }
    EXPECT_EQ(row29, 11);
    EXPECT_EQ(dc.pixel(45, 29), px(0x0000FF));
    EXPECT_EQ(dc.pixel(55, 29), px(0x0000FF));
    EXPECT_EQ(row30, 0);
    EXPECT_EQ(dc.pixel(50, 10), px(0x0000FF));

    dc.clear(white);
    grfantriangleh(50, 10, 50, 30, 0, 0);
    // The single line covers rows 10..29, again without its end pixel.
    EXPECT_EQ(count(0), 20) << "width 0: one line";
}

TEST_F(Painting, VerticalFanTrianglePointsAlongX) {
    grfantrianglev(10, 50, 30, 50, 11, 0);
    int32_t col29 = 0;
    for (int32_t y = 0; y < 120; ++y) col29 += dc.pixel(29, y) == 0;
    EXPECT_EQ(col29, 11);
    for (int32_t y = 0; y < 120; ++y) EXPECT_EQ(dc.pixel(30, y), white);
}

TEST_F(Painting, HatchOfATwoByTwoInsideOrAnUnknownModeDrawsNothing) {
    // grhatch has no colour parameter and paints in the current pen, so black is set first and can
    // be counted.
    grsetcolor(0);
    grhatch(0, 10, 10, 12, 12, false);
    grhatch(1, 10, 10, 12, 12, true);
    grhatch(2, 10, 10, 60, 60, false);
    EXPECT_EQ(count(0), 0);
    grhatch(0, 10, 10, 13, 13, false);
    EXPECT_GT(count(0), 0);
}

// Every inside pixel on a hatch line is painted and nothing else is.
void expect_hatch(const gdi::device_context& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t residue) {
    for (int32_t y = 0; y < dc.height(); ++y) {
        for (int32_t x = 0; x < dc.width(); ++x) {
            const bool inside = x >= x1 && x < x2 && y >= y1 && y < y2;
            // The remainder of a negative number is negative in C++, so 8 is added before the
            // second modulo: for (3, 5), -2 becomes 6.
            const bool online = (((x - y) % 8) + 8) % 8 == residue;
            EXPECT_EQ(dc.pixel(x, y) == 0, inside && online) << x << "," << y;
        }
    }
}

TEST_F(Painting, HatchModeZeroStartsInTheCorner) {
    grsetcolor(0);
    grhatch(0, 3, 5, 40, 30, false);
    EXPECT_EQ(dc.pixel(3, 5), 0u);
    expect_hatch(dc, 3, 5, 40, 30, 6);  // (3 - 5) mod 8
}

TEST_F(Painting, HatchModeOneContinuesAcrossNeighbours) {
    grsetcolor(0);
    grhatch(1, 0, 0, 45, 60, true);
    grhatch(1, 45, 0, 93, 60, true);
    // Residue 0 in both areas means the lines are tied to the canvas origin and not to the corner.
    // A pattern starting in the corner (45, 0) would have residue 5 and break at the seam.
    expect_hatch(dc, 0, 0, 93, 60, 0);
}

TEST_F(Painting, HatchModeOneTallAndNarrowWithLine2IsHatchedToTheBottom) {
    grsetcolor(0);
    grhatch(1, 17, 3, 24, 100, true);
    // The area is only 7 wide, yet with the last argument true it keeps the origin pattern.
    // Starting in the corner would give (17 - 3) mod 8 = 6.
    expect_hatch(dc, 17, 3, 24, 100, 0);
}

TEST_F(Painting, HatchModeOneOnANarrowAreaWithLineFallsBackToModeZero) {
    grsetcolor(0);
    // Only 6 wide and with the last argument false, so the lines start in the corner and the
    // residue is 6 instead of 0.
    grhatch(1, 3, 5, 9, 60, false);
    expect_hatch(dc, 3, 5, 9, 60, 6);
    dc.clear(white);
    grhatch(1, 3, 5, 60, 13, false);  // y2 - y1 below 9
    expect_hatch(dc, 3, 5, 60, 13, 6);
}

TEST_F(Painting, HaloTextColours) {
    grhalotext(20, 20, "Halo", false);
    const auto dark = colours_in(0, 0, 200, 120);
    // White and px(0xFFFFFF) are the same value, so the set holds just two colours and white
    // letters cannot be told from the canvas. The second run uses a green canvas, where both text
    // colours stand out.
    EXPECT_EQ(dark, (std::set<uint32_t>{white, px(0x404040), px(0xFFFFFF)}));
    EXPECT_GT(count(px(0x404040)), 10);
    dc.clear(0x00FF00);
    grhalotext(20, 20, "Halo", true);
    const auto light = colours_in(0, 0, 200, 120);
    EXPECT_EQ(light, (std::set<uint32_t>{px(0x00FF00), px(0xC0C0C0), 0u}));
    // Nothing left of x - 1 or above the text cell at y - 4.
    for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            if (dc.pixel(x, y) == px(0x00FF00)) continue;
            EXPECT_GE(x, 19);
            EXPECT_GE(y, 16);
        }
    }
}

// Button geometry used below: right edge 100, y 20, width 60, height 24;
// left edge 40, face rows 15..37.
constexpr int32_t ba = 100, by = 20, bw = 60, bd = 24;

TEST_F(Painting, ButtonFaceStyles) {
    struct face_case {
        int32_t style;
        uint32_t fill, border;
    };
    const face_case cases[] = {{0, 0x63E7FF, 0}, {1, 0xC4B6AA, 0}, {2, 0xCBBFB7, 0xA59082}, {3, 0xA4968A, 0}};
    for (const auto& c : cases) {
        dc.clear(white);
        grbuttonface(ba, by, bw, nullptr, c.style, bd, 0, 0);
        // The sample point lies near the lower right corner of the face. The border occupies
        // column 40 and rows 15 and 38, so row 39 and column 39 must stay white.
        EXPECT_EQ(dc.pixel(95, 35), px(c.fill)) << c.style;
        EXPECT_EQ(dc.pixel(40, 22), px(c.border)) << c.style << " left border";
        EXPECT_EQ(dc.pixel(60, 15), px(c.border)) << c.style << " top border";
        EXPECT_EQ(dc.pixel(60, 38), px(c.border)) << c.style << " bottom border";
        EXPECT_EQ(dc.pixel(60, 39), white) << c.style;
        EXPECT_EQ(dc.pixel(39, 22), white) << c.style;
    }
    dc.clear(white);
    grbuttonface(ba, by, bw, "X", 5, bd, 0, 0);
    EXPECT_EQ(count(white), 200 * 120) << "unknown style: nothing";
}

TEST_F(Painting, ButtonTextIsClippedToTheFaceAndTheCallersClipComesBack) {
    hostcb.setgrclipping(1, 2, 190, 110);
    grbuttonface(ba, by, bw, "WWWWWWWWWWWWWWWW", 1, bd, 0x0000FF, 0);
    int32_t inside = 0;
    for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            if (dc.pixel(x, y) != px(0x0000FF)) continue;
            // The text area starts 3 pixels inside the left edge (40 + 3) and ends 3 before the
            // right one (100 - 3). The label is far too long for these 54 columns, so unclipped
            // text would show up outside.
            EXPECT_TRUE(x >= 43 && x < 97 && y >= 17 && y < 37) << x << "," << y;
            ++inside;
        }
    }
    EXPECT_GT(inside, 20);
    int32_t l, t, r, b;
    EXPECT_EQ(hostcb.getgrclipping(&l, &t, &r, &b), 1);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(r, 190);
    EXPECT_EQ(b, 110);

    // Four zeros remove the clip, after which getgrclipping returns 0.
    hostcb.setgrclipping(0, 0, 0, 0);
    grbuttonface(ba, by, bw, "W", 1, bd, 0, 0);
    EXPECT_EQ(hostcb.getgrclipping(&l, &t, &r, &b), 0) << "no clip before, none after";
}

TEST_F(Painting, DisabledButtonUsesItsOwnTextColour) {
    grbuttonface(ba, by, bw, "Off", 2, bd, 0x0000FF, 0);
    // The colour passed in is ignored for style 2; the label appears in 0xAC9B8E instead.
    EXPECT_EQ(count(px(0x0000FF)), 0);
    EXPECT_GT(count(px(0xAC9B8E)), 5);
}

TEST_F(Painting, PressOnTheButtonEdgeIsNoPress) {
    // The button is held down from time 0, so only the position can make the calls fail. The
    // points lie exactly on x = 100, x = 40 and y = 15, and the hit area excludes its edges.
    host.script_mouse({{0, ba, 25, true}});
    EXPECT_FALSE(grbuttonpress(ba, by, bw, ba, 25, "OK", bd, 0));
    EXPECT_FALSE(grbuttonpress(ba, by, bw, ba - bw, 25, "OK", bd, 0));
    EXPECT_FALSE(grbuttonpress(ba, by, bw, 70, by - 5, "OK", bd, 0));
    EXPECT_TRUE(host.repaints.empty());
    EXPECT_EQ(count(white), 200 * 120);
    EXPECT_EQ(host.now_ms(), 0) << "no waiting";
}

struct press_case {
    const char* name;
    std::vector<zm_test::mouse_step> script;
    bool result;
    size_t repaints;
    uint32_t fill;  // face fill when the loop ends
};

TEST(PressLoop, FollowsThePointerUntilRelease) {
    // The face is repainted once for the press and once each time the pointer crosses the edge:
    // in, out and in again gives 3. The release itself adds none; it only decides the result by
    // where the pointer is. The final fill is that of style 3 while over the button and of style 1
    // outside.
    const press_case cases[] = {
        {"released over it", {{0, 70, 25, true}, {30, 72, 26, true}, {50, 72, 26, false}}, true, 1, 0xA4968A},
        {"left and released outside", {{0, 70, 25, true}, {20, 150, 25, true}, {40, 150, 25, false}}, false, 2,
         0xC4B6AA},
        {"left and came back", {{0, 70, 25, true}, {20, 150, 25, true}, {40, 60, 30, true}, {60, 60, 30, false}},
         true, 3, 0xA4968A},
    };
    for (const auto& c : cases) {
        // A new host for each case, so the clock and the list of repaints start empty.
        zm_test::test_host fresh(200, 120);
        fresh.script_mouse(c.script);
        EXPECT_EQ(grbuttonpress(ba, by, bw, 70, 25, "OK", bd, 0), c.result) << c.name;
        EXPECT_EQ(fresh.repaints.size(), c.repaints) << c.name;
        EXPECT_EQ(fresh.dc(0).pixel(95, 35), px(c.fill)) << c.name;
        EXPECT_FALSE(isleftbuttondown()) << c.name;
    }
}

void switching_sleep(int32_t ms) {
    auto* h = zm_test::test_host::active();
    // The clock reads 0 only during the first wait, so the device is switched once. The clock must
    // move on afterwards, or the scripted release would not come.
    if (h->now_ms() == 0) h->select(7);  // the host's dialog took the device
    h->advance(ms);
}

TEST_F(Painting, PressLoopDrawsOnItsOwnDeviceWhenTheHostSwitched) {
    setgrpollsleep(switching_sleep);
    host.script_mouse({{0, 70, 25, true}, {20, 150, 25, true}, {40, 150, 25, false}});
    EXPECT_FALSE(grbuttonpress(ba, by, bw, 70, 25, "OK", bd, 0));
    EXPECT_EQ(host.current_window(), 0);
    EXPECT_EQ(grenv.device, 0);
    EXPECT_EQ(dc.pixel(95, 35), px(0xC4B6AA));
    // Device 7 was selected during the wait, so the repaint on leaving would land here if the loop
    // did not go back to its own device.
    EXPECT_EQ(host.dc(7).pixel(95, 35), white);
}

TEST_F(Painting, ArrowLabelsDrawAnArrowInsteadOfText) {
    grarrowlabel arrow{2, {0, 0, 0}, 0xFF0000};
    host.script_mouse({{0, 70, 25, true}, {10, 70, 25, false}});
    // The label struct travels through the text parameter, so the callee receives the same pointer
    // type as for a string.
    EXPECT_TRUE(grbuttonpress(ba, by, bw, 70, 25, reinterpret_cast<const char*>(&arrow), bd, 0));
    int32_t blue = 0;
    for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            if (dc.pixel(x, y) != px(0xFF0000)) continue;
            EXPECT_TRUE(x >= 85 && x <= 95 && y >= 17 && y <= 27) << x << "," << y;
            ++blue;
        }
    }
    EXPECT_GT(blue, 20);
    EXPECT_GT(count(0x000000), 0) << "the black border";
}

}  // namespace

// The program's press loop runs inside its own mouse-press handler: the
// release reaches it only while the host goes on handling its messages,
// which the engine's own wait between polls asks for.
TEST_F(Painting, TheRealWaitLetsTheHostDeliverTheRelease) {
    setgrpollsleep(nullptr);
    // Static because a lambda without captures cannot use an ordinary local. It is reset on the
    // next line since a static keeps its value if the test is run again in the same process.
    static int32_t handled = 0;
    handled = 0;
    setprocesswinmsgsfunc([] {
        if (++handled == 3) setinputstate(0, 0);  // the release arrives with the third batch
    });
    // The button has to be down before the call, as the loop runs until it sees it released. The
    // pointer stays at (70, 25), over the button, so the release counts as a press.
    setinputstate(0, KV_BUTTON_LEFT);
    int32_t x = 70, y = 25;
    setgetmouseposfunc([](int32_t, int32_t* px, int32_t* py) {
        *px = 70;
        *py = 25;
    });
    EXPECT_TRUE(grbuttonpress(ba, by, bw, x, y, "OK", bd, 0));
    EXPECT_EQ(handled, 3);
}
