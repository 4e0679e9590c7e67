/*
 * Paints panels, bevels, button faces, halo text, arrows and hatching by setting the device's pen
 * and fill and then issuing lines, rectangles and text. The painters leave pen and fill as last
 * set; only the clip rectangle is put back, by grbuttonface. A button press runs from the hit test
 * through pressface to grbuttonface, then polls through grpollsleep and repaints when the pointer
 * crosses the button's edge. The replaceable wait function is the one piece of changeable state
 * kept here between calls.
 */
#include "engine/graphics/painting_helpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"

namespace {

// Null selects the real wait in grpollsleep.
std::atomic<grpollsleep_fn> pollsleep{nullptr};

// Pen and fill share one colour, so the band shows no outline.
void solidband(uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(left, top, right, bottom);
}

// Band edges are kept as floats and truncated, and each band starts where the last ended, so
// rounding leaves no gaps: a height of 40 gives edges 0, 2, 5, 7, 10. The last band is 0x1E1E1E
// darker than first, so every channel of first must be at least 0x1E or the subtraction borrows
// from its neighbour.
void gradient(uint32_t first, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const float h = static_cast<float>(y2 - y1) / 16.0f;
    float t = static_cast<float>(y1);
    for (uint32_t i = 0; i < 16; ++i) {
        const float next = t + h;
        solidband(first - i * 0x020202u, x1, static_cast<int32_t>(t), x2, static_cast<int32_t>(next));
        t = next;
    }
    grsetcolor(0xADA095);
    grsetfill(grfillhollow, 0xADA095);
    grrectangle(x1, y1, x2, y2);
}

// The second colour is drawn last and so wins the shared corner pixel (a, b).
void bevel(uint32_t dark, uint32_t light, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (y2 - y1 < 4) return;
    const int32_t a = x1 + 1, b = y1 + 1, r = x2 - 2;
    grsetcolor(dark);
    grline(a, b, a, y2 - 1);
    grline(a, y2 - 2, r, y2 - 2);
    grsetcolor(light);
    grline(a, b, r, b);
    grline(r, b, r, y2 - 2);
}

// The lines x - y = c (c congruent to residue mod 8) across the inside
// x0..x1, y0..y1 (inclusive), each from where it enters to where it leaves.
void diagonals(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t residue, bool useline2) {
    const int64_t cmin = int64_t{x0} - y1, cmax = int64_t{x1} - y0;
    // Finds the smallest c from cmin up with the wanted remainder; adding 8 keeps the remainder
    // from going negative. For cmin = -29 and residue 6, 35 % 8 = 3 gives c = -26.
    int64_t c = cmin + (((residue - cmin) % 8) + 8) % 8;
    for (; c <= cmax; c += 8) {
        const int64_t sx = std::max<int64_t>(x0, y0 + c), ex = std::min<int64_t>(x1, y1 + c);
        const auto xs = static_cast<int32_t>(sx), ys = static_cast<int32_t>(sx - c);
        // The end lies one step past the last pixel, because a line stops short of its end point.
        const auto xe = static_cast<int32_t>(ex + 1), ye = static_cast<int32_t>(ex - c + 1);
        if (useline2) {
            grline2(xs, ys, xe, ye);
        } else {
            grline(xs, ys, xe, ye);
        }
    }
}

struct facestyle {
    uint32_t outline, fill, border, text;
    bool owntext;  // text in the style's colour instead of the argument
};

// Indexed by the grbutton style values, so the order must match that enum.
constexpr facestyle facestyles[4] = {
    {0x309BDD, 0x63E7FF, 0x000000, 0, false},
    {0xDDCEC6, 0xC4B6AA, 0x000000, 0, false},
    {0xC1B5A9, 0xCBBFB7, 0xA59082, 0xAC9B8E, true},
    {0xDDCEC6, 0xA4968A, 0x000000, 0, false},
};

bool isarrowlabel(const char* label) { return label && label[0] >= 1 && label[0] <= 4; }

// The face of a pressed or released button, with its arrow.
void pressface(int32_t a, int32_t y, int32_t w, const char* label, int32_t style, int32_t d, int32_t e) {
    if (!isarrowlabel(label)) {
        grbuttonface(a, y, w, label, style, d, 0, e);
        return;
    }
    grarrowlabel arrow;
    // Copied because a char pointer need not be aligned for the record. A label starting with 1 to
    // 4 must therefore point to a whole grarrowlabel.
    std::memcpy(&arrow, label, sizeof arrow);
    grbuttonface(a, y, w, "", style, d, 0, e);
    if (arrow.kind == 1) grfantrianglev(a - 16, y + 2, a - 6, y + 2, 11, arrow.colour);
    if (arrow.kind == 2) grfantrianglev(a - 5, y + 2, a - 15, y + 2, 11, arrow.colour);
}

}  // namespace

void grhalotext(int32_t x, int32_t y, const char* text, bool light) {
    // The text covers x and x + 1, so the halo lies at x - 1 and x + 2 beside it and one pixel
    // above and below both copies.
    const int32_t hx[6] = {x - 1, x + 2, x, x, x + 1, x + 1}, hy[6] = {y - 3, y - 3, y - 2, y - 4, y - 2, y - 4};
    grsetcolor(light ? 0xC0C0C0 : 0x404040);
    grouttextcopies(hx, hy, 6, text);
    const int32_t fx[2] = {x, x + 1}, fy[2] = {y - 3, y - 3};
    grsetcolor(light ? 0x000000 : 0xFFFFFF);
    grouttextcopies(fx, fy, 2, text);
}

void grgradientpanel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t) {
    gradient(0xEBE3DD, x1, y1, x2, y2);
}

void grgradientpaneldark(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { gradient(0xABA39D, x1, y1, x2, y2); }

void grgradientbar(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool bar) {
    if (!bar) {
        grgradientpanel(x1, y1, x2, y2, 0);
        return;
    }
    const float h = static_cast<float>(y2 - y1 - 2) / 6.0f;
    float t = static_cast<float>(y1 + 3);
    for (uint32_t i = 0; i < 4; ++i) {
        const float next = t + h;
        // The extra pixel makes each band overlap the next, which then paints over it: for y1 = 0
        // and y2 = 20 the bands are 3-7, 6-10, 9-13 and 12-16.
        solidband(0xEBE3DD - i * 0x080808u, x1, static_cast<int32_t>(t), x2, static_cast<int32_t>(next + 1.0f));
        t = next;
    }
}

void grgradientbands(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    for (int32_t i = 0; i <= 8; ++i) {
        // At i = 8 the colour is 0x7F0000 + 0x804040 = 0xFF4040; one more step would overflow the
        // blue byte.
        grsetcolor(0x7F0000u + static_cast<uint32_t>(i * i) * 0x020101u);
        grline(x1 + 1, y1 + i + 1, x2 - 1, y1 + i + 1);
        grline(x1 + 1, y2 - i - 1, x2 - 1, y2 - i - 1);
    }
}

void grbevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { bevel(0x808080, 0xE0E0E0, x1, y1, x2, y2); }

void grbevelinverse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { bevel(0xE0E0E0, 0x808080, x1, y1, x2, y2); }

void grbuttonface(int32_t a, int32_t y, int32_t w, const char* text, int32_t style, int32_t d, uint32_t textcolour,
                  int32_t e) {
    int32_t cl = 0, ct = 0, cr = 0, cb = 0;
    hostcb.getgrclipping(&cl, &ct, &cr, &cb);
    if (style >= 0 && style <= 3) {
        const facestyle& s = facestyles[style];
        const int32_t b = a - w;
        grsetcolor(s.outline);
        grsetfill(grfillsolid, s.fill);
        grrectangle(b + 1, y - 4, a - 1, y + d - 6);
        grsetcolor(s.border);
        grline(b, y - 3, b, y + d - 8);
        grline(a - 1, y - 3, a - 1, y + d - 8);
        grline(b + 2, y - 5, a - 3, y - 5);
        grline(b + 2, y + d - 6, a - 2, y + d - 6);
        grline(b, y - 3, b + 2, y - 5);
        grline(a - 3, y - 5, a, y - 2);
        grline(b, y + d - 8, b + 2, y + d - 6);
        grline(a - 1, y + d - 8, a - 3, y + d - 6);
        if (text) {
            if (e <= 0) hostcb.setgrclipping(b + 3, y - 3, a - 3, y + d - 7);
            grsetcolor(s.owntext ? s.text : textcolour);
            const int32_t ty = y + (d >> 1) - 11;
            const int32_t xs[2] = {b + e + 4, b + e + 5}, ys[2] = {ty, ty};
            grouttextcopies(xs, ys, 2, text);
        }
    }
    hostcb.setgrclipping(cl, ct, cr, cb);
}

void setgrpollsleep(grpollsleep_fn f) { pollsleep.store(f); }

void grpollsleep(int32_t milliseconds) {
    // Loaded once, so the pointer tested is the pointer called.
    if (auto f = pollsleep.load()) {
        f(milliseconds);
        return;
    }
    // A press loop runs inside the host's mouse-press handler: the host
    // must go on handling its window messages, or the release that ends
    // the loop would never be seen.
    hostcb.processwinmsgs();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The result is the pointer's state at the last poll, or true if the button was already up on
// entry. After true the face is still drawn pressed, so the caller redraws it if it should look
// released.
bool grbuttonpress(int32_t a, int32_t y, int32_t w, int32_t px, int32_t py, const char* label, int32_t d, int32_t e) {
    auto hit = [&](int32_t x, int32_t yy) { return a - w < x && x < a && y - 5 < yy && yy < y + d - 5; };
    const uint8_t device = hostcb.getgrdevice();
    if (!hit(px, py)) return false;
    pressface(a, y, w, label, grbuttonpressed, d, e);
    hostcb.repaint();
    bool pressed = true;
    while (isleftbuttondown()) {
        grpollsleep(10);
        // Messages handled during the wait may have selected another device; the face must go to
        // the one the press began on.
        if (hostcb.getgrdevice() != device) grselectdevice(device);
        int32_t mx = 0, my = 0;
        hostcb.getmousepos(device, &mx, &my);
        const bool inside = hit(mx, my);
        if (inside != pressed) {
            pressed = inside;
            pressface(a, y, w, label, inside ? grbuttonpressed : grbuttonnormal, d, e);
            hostcb.repaint();
        }
    }
    return pressed;
}

void grfantriangleh(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t width, uint32_t colour) {
    grsetcolor(colour);
    // Widths 10 and 11 both give k = 5 and eleven lines.
    const int32_t k = width >> 1;
    for (int32_t i = -k; i <= k; ++i) grline(ax, ay, bx + i, by);
}

void grfantrianglev(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t width, uint32_t colour) {
    grsetcolor(colour);
    const int32_t k = width >> 1;
    for (int32_t i = -k; i <= k; ++i) grline(ax, ay, bx, by + i);
}

void grhatch(int32_t mode, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool useline2) {
    const int64_t w = int64_t{x2} - x1 - 1, h = int64_t{y2} - y1 - 1;
    if (w <= 1 || h <= 1 || (mode != 0 && mode != 1)) return;
    // A small area can fall between the origin-aligned lines: x 4 to 6, y 0 to 2 has x - y from 2
    // to 6, with no multiple of 8. Mode 0 still draws the line through its corner.
    if (mode == 1 && !useline2 && (int64_t{x2} - x1 < 8 || int64_t{y2} - y1 < 9)) mode = 0;
    // Mode 0: x - y congruent to x1 - y1, so that a line starts in the corner.
    const int32_t residue = mode == 0 ? static_cast<int32_t>(((int64_t{x1} - y1) % 8 + 8) % 8) : 0;
    diagonals(x1, y1, x2 - 1, y2 - 1, residue, useline2);
}
