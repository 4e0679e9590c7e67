/*
 * Paints push buttons, arrow buttons and check boxes, and tests whether a press or a hovering
 * pointer hits them. Text is measured lazily in Draw, because its width comes from the host for
 * the current device, and the result is cached until SetBounds drops it. Both button classes share
 * one press loop, which takes the painting as a callable, so the arrow variant can put its arrow
 * back over each repainted face. Check boxes have no such loop and flip at the press.
 */
#include "engine/graphics/buttons.h"

#include <algorithm>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// Bounded copy that always terminates; null copies as empty.
void copytext(char* dest, size_t size, const char* src) {
    if (!src) src = "";
    // The size must be at least 1, since size - 1 is unsigned; a 200-character label is cut to 127
    // bytes in a 128-byte array.
    const size_t n = std::min(std::strlen(src), size - 1);
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}

const char* skipblanks(const char* s) {
    while (s && *s == ' ') ++s;
    return s;
}

// The host's width of `text` in the normal font on the current device.
int32_t measure(const char* text) {
    // The style is set before the width is asked for, and stays at 0 afterwards.
    hostcb.fontstyle(0);
    return hostcb.getstringwidth(grenv.device, text);
}

}  // namespace

// ---- KvButton -------------------------------------------------------------------

KvButton::KvButton(int32_t x_, int32_t y_, int32_t width_, int32_t height_, uint8_t style_, const char* hint_,
                   const char* label_)
    : x(x_), y(y_ + 1), width(width_), height(height_), style(style_) {
    copytext(hint, sizeof hint, hint_);
    if (label_) {
        haslabel = 1;
        // The arrow button's " " becomes an empty label here, so haslabel is 1 but CaptionWidth
        // still answers 0.
        copytext(label, sizeof label, skipblanks(label_));
    } else {
        measured = 1;
    }
}

void KvButton::SetBounds(int32_t x_, int32_t y_, int32_t width_, int32_t height_) {
    x = x_;
    y = y_ + 1;
    width = width_;
    height = height_;
    // The centring depends on the width, so the next Draw has to compute it again.
    measured = 0;
    textoffset = 0;
}

// The 8 is the 4 pixels before the text, 1 for its second stroke and 3 for the clipped margin: a
// 40-pixel caption needs 48.
int32_t KvButton::CaptionWidth() const { return haslabel && label[0] ? measure(label) + 8 : 0; }

void KvButton::drawface(uint8_t facestyle) {
    grbuttonface(x + width, y + 4, width, label, facestyle, height, textcolour, textoffset);
}

void KvButton::Draw() {
    if (!measured) {
        // Centred, nudged 5 pixels left; a caption far wider than the face
        // starts at the face's left edge instead (and is clipped there).
        textoffset = (width - measure(label)) / 2 - 5;
        // For a width of 80, a caption of 40 gives 15 and one of 78 gives -4, which is kept; one
        // of 79 gives -5 and becomes 0.
        if (width == 0 || textoffset < -4) textoffset = 0;
        measured = 1;
    }
    // Tested only after measuring, so a hidden button already has its offset when it is shown.
    if (visible) drawface(style);
}

template <typename Paint>
bool KvButton::pressloop(int32_t px, int32_t py, Paint paint) {
    if (!visible || style == kvbuttondisabled) return false;
    if (!(x < px && px < x + width && y < py && py < y + height)) return false;
    // Remembered because the device may change during the waits below; paint draws on the current
    // one and would otherwise hit another window.
    const uint8_t device = hostcb.getgrdevice();
    // Painted before the first poll, so that even a very short click shows the pressed face.
    paint(true, true);
    hostcb.repaint();
    bool inside = true;
    while (isleftbuttondown()) {
        grpollsleep(10);
        if (hostcb.getgrdevice() != device) grselectdevice(device);
        int32_t mx = 0, my = 0;
        hostcb.getmousepos(device, &mx, &my);
        // With the stored top one below the given y, this accepts the rows strictly inside the
        // rectangle as given: for a given y of 5 and a height of 20, rows 6 to 24.
        const bool now = x < mx && mx < x + width && y - 1 < my && my < y + height - 1;
        // Painting only on a change spares a redraw at every 10 ms poll.
        if (now != inside) {
            inside = now;
            paint(inside, false);
            hostcb.repaint();
        }
    }
    // The state at the last poll decides, so sliding off before the release cancels the click.
    // After a release inside, the pressed look stays until the owner draws again.
    return inside;
}

// Reuses the caption offset of the last Draw, so the button should have been drawn since its
// bounds were set.
bool KvButton::Click(int32_t px, int32_t py) {
    return pressloop(px, py, [this](bool inside, bool) {
        drawface(inside ? static_cast<uint8_t>(kvbuttonpressed) : style);
    });
}

const char* KvButton::HintAt(int32_t px, int32_t py) const {
    if (!visible) return nullptr;
    // Adding one cancels the one added to the stored top.
    const int32_t qy = py + 1;
    if (x < px && px < x + width && y < qy && qy < y + height) return hint;
    return nullptr;
}

// ---- KvButtonArrow ----------------------------------------------------------------

KvButtonArrow::KvButtonArrow(int32_t x_, int32_t y_, int32_t width_, int32_t height_, uint8_t style_,
                             const char* hint_, uint8_t direction_, uint32_t arrowcolour_)
    : KvButton(x_, y_, width_, height_, style_, hint_, " "), direction(direction_), arrowcolour(arrowcolour_) {}

void KvButtonArrow::drawarrow(uint32_t colour) {
    const int32_t ly = y + height / 2 - 2;
    const int32_t c = x + width / 2;
    // The two ends are given in opposite order to turn the arrow round: with c = 120 it runs from
    // 114 to 123, or from 125 to 116. A direction other than pointleft points right.
    if (direction == pointleft) {
        grfantrianglev(c - 6, ly, c + 3, ly, 11, colour);
    } else {
        grfantrianglev(c + 5, ly, c - 4, ly, 11, colour);
    }
}

void KvButtonArrow::Draw() {
    // The face comes first because it would cover the arrow.
    KvButton::Draw();
    if (visible) drawarrow(style == kvbuttonnormal ? arrowcolour : 0xB0B0B0);
}

bool KvButtonArrow::Click(int32_t px, int32_t py) {
    return pressloop(px, py, [this](bool inside, bool first) {
        drawface(inside ? static_cast<uint8_t>(kvbuttonpressed) : style);
        // `first` wins over `inside`, so 0x404040 appears only once the pointer has left and come
        // back.
        drawarrow(first ? 0x707070 : inside ? 0x404040 : arrowcolour);
    });
}

// ---- KvCheckBox -------------------------------------------------------------------

KvCheckBox::KvCheckBox(int32_t x_, int32_t y_, int32_t width_, int32_t height_, bool checked_, const char* hint_,
                       const char* label_)
    : x(x_), y(y_ + 1), width(width_), height(height_), checked(checked_ ? 1 : 0) {
    copytext(hint, sizeof hint, hint_);
    if (label_) {
        haslabel = 1;
        copytext(label, sizeof label, label_);
    }
}

bool KvCheckBox::inarea(int32_t px, int32_t py) const {
    const int32_t qy = py + 1;
    return x < px && px < x + width + labelwidth && y < qy && qy < y + height;
}

void KvCheckBox::Draw() {
    if (!visible) return;
    if (haslabel) {
        // A hidden box returns before this, so its label joins the clickable area only after a
        // visible Draw.
        if (!measured) {
            labelwidth = measure(label);
            measured = 1;
        }
        grsetcolor(enabled ? 0x000000 : 0x707070);
        grouttext(x + 20, y + 1, label);
        grouttext(x + 21, y + 1, label);
    }
    const uint32_t outline = enabled ? 0x000000 : 0xA19589;
    const uint32_t mark = enabled ? 0x000000 : 0xA19589;
    // The round look has fixed radii and ignores width and height, which still bound the hit area.
    // Circles go from the largest to the smallest, as each filled one covers the middle of the
    // last.
    if (round) {
        grsetcolor(outline);
        grsetfill(grfillsolid, enabled ? 0xD6CEAD : 0xCBBFB7);
        grcircle(x + 8, y + 8, 7);
        if (enabled) {
            grsetcolor(0xD6CEAD);
            grsetfill(grfillsolid, 0xFFFFFF);
            grcircle(x + 8, y + 8, 6);
            grcircle(x + 8, y + 8, 5);
        }
        if (checked) {
            grsetcolor(mark);
            grsetfill(grfillsolid, mark);
            grcircle(x + 8, y + 8, 2);
        }
        return;
    }
    grsetcolor(outline);
    grsetfill(grfillsolid, enabled ? 0xFFFFFF : 0xCBBFB7);
    grrectangle(x + 1, y + 1, x + width, y + height);
    if (enabled) {
        grsetcolor(0xD6CEAD);
        grsetfill(grfillhollow, 0xD6CEAD);
        grrectangle(x + 2, y + 2, x + width - 1, y + height - 1);
    }
    if (checked) {
        // Each stroke of the cross is two diagonals one pixel apart: an
        // outer one in the mark colour and the centre one a shade lighter.
        const int32_t r = x + width, b = y + height;
        grsetcolor(mark);
        grline(x + 2, y + 3, r - 2, b - 1);
        grline(x + 2, b - 3, r - 2, y + 1);
        // Drawn last, so the lighter centre lies over the outer strokes.
        grsetcolor(enabled ? 0x555555 : 0xA19589);
        grline(x + 2, y + 2, r - 1, b - 1);
        grline(x + 2, b - 2, r - 1, y + 1);
    }
}

// Nothing is redrawn here; the owner calls Draw to show the new state. Round boxes toggle too, so
// keeping one choice per group is up to the owner.
bool KvCheckBox::Click(int32_t px, int32_t py) {
    if (!visible || !enabled || !inarea(px, py)) return false;
    checked = checked ? 0 : 1;
    return true;
}

// Unlike Click, this also answers for a disabled box.
const char* KvCheckBox::HintAt(int32_t px, int32_t py) const {
    if (!visible || !inarea(px, py)) return nullptr;
    return hint;
}
