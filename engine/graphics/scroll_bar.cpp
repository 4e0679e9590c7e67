/*
 * Implements scroll bars and a value slider, both painted with the shared drawing state and driven
 * by mouse calls from their owner. A scroll bar keeps its place as a float position in track
 * pixels, and Offset and SetOffset convert between that and content units. UpdateThumb derives the
 * thumb length, the steps and the nothingtoscroll flag, so it has to follow a change of total or
 * of track length. The slider keeps the value itself and works out the thumb place from it
 * whenever it draws or tests a hit. Pressing the thumb starts a drag in both, with grab holding
 * the pointer's distance so that the thumb does not jump.
 */
#include "engine/graphics/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// Colours (COLORREF).
constexpr uint32_t faceclr = 0xC5BAB1;
constexpr uint32_t outlineclr = 0x505050;
constexpr uint32_t lightclr = 0xF2EBE4;
constexpr uint32_t light2clr = 0xD2CAC3;
constexpr uint32_t darkclr = 0xAD9D8F;
constexpr uint32_t dark2clr = 0xBBAFA4;
constexpr uint32_t trackclr = 0xAAA29B;
constexpr uint32_t trackframeclr = 0x8F847B;
constexpr uint32_t pressedfaceclr = 0x5ED8FB;
constexpr uint32_t gripdarkclr = 0x94806D;
constexpr uint32_t griplightclr = 0xD7DFE6;
constexpr uint32_t pressedbands[6] = {0x1F83D1, 0x4AA3E2, 0x2479CC, 0x1F83D1, 0x2994DB, 0x45B7EB};

// In pixels. A proportional thumb shorter than this is lengthened by UpdateThumb, which then
// switches Offset and SetOffset to another mapping through minthumb.
constexpr float minimumthumb = 20;


// Leaves the pen colour and the hollow fill set, so code drawing afterwards has to choose its own.
void framerect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    grsetcolor(colour);
    grsetfill(grfillhollow, colour);
    grrectangle(l, t, r, b);
}

void solidrect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t outline, uint32_t fill) {
    grsetcolor(outline);
    grsetfill(grfillsolid, fill);
    grrectangle(l, t, r, b);
}

// A line along (vertical bar: horizontal line) or across the bar; `vertical`
// says which bar, so the same code draws both.
void barline(bool vertical, int32_t along, int32_t from, int32_t to, uint32_t colour) {
    grsetcolor(colour);
    if (vertical) {
        grline(from, along, to, along);
    } else {
        grline(along, from, along, to);
    }
}

}  // namespace

// ---- KvScrollBarCore ------------------------------------------------------------

KvScrollBarCore::KvScrollBarCore(bool vertical_, int32_t x1_, int32_t y1_, int32_t x2_, int32_t y2_, int32_t total_)
    : x1(x1_), y1(y1_), x2(x2_), y2(y2_), total(total_), vertical(vertical_) {
    UpdateThumb();
}

// The pixels left for the thumb after an arrow square at each end and, when corner is set, 16 more
// at the far end.
int32_t KvScrollBarCore::TrackLength() const { return visiblelength() - 2 * thickness() - 16 * corner; }

// Never negative, even when the thumb is longer than the track; std::clamp in clampposition needs
// its upper bound to be no less than 0.
float KvScrollBarCore::maxposition() const { return std::max(0.0f, static_cast<float>(TrackLength()) - thumb); }

void KvScrollBarCore::clampposition() { position = std::clamp(position, 0.0f, maxposition()); }

// The thumb takes the share of the track that the visible part takes of the content: 200 visible
// of 800 on a track of 160 gives 40 pixels. Existing position is kept where it still fits.
void KvScrollBarCore::UpdateThumb() {
    // Leaves thumb, steps and position as they were; the flag alone makes the mouse calls refuse
    // and Draw show an empty panel.
    if (total <= 0) {
        nothingtoscroll = 1;
        return;
    }
    const int32_t l = TrackLength();
    thumb = static_cast<float>(visiblelength()) * static_cast<float>(l) / static_cast<float>(total);
    if (position < 0) position = 0;
    // The steps depend on total and track length too, so they are renewed here with the unchanged
    // line size.
    SetLineSize(linesize);
    if (thumb < minimumthumb) {
        thumb = minimumthumb;
        minthumb = 1;
    } else {
        minthumb = 0;
    }
    // With a thumb longer than the track this makes position negative; the last branch below then
    // sets it to 0.
    if (position > static_cast<float>(l) - thumb) position = static_cast<float>(l) - thumb;
    if (static_cast<float>(l) > thumb) {
        nothingtoscroll = 0;
    } else {
        nothingtoscroll = 1;
        position = 0;
    }
}

void KvScrollBarCore::SetTotal(int32_t total_) {
    total = total_;
    UpdateThumb();
}

// Steps are kept in track pixels, not content units. With a track of 160, 200 visible and a total
// of 800, a line of 16 gives a linestep of 3.2 and the pagestep is 40, one screenful.
void KvScrollBarCore::SetLineSize(int32_t pixels) {
    linesize = pixels;
    // Without content there is nothing to step through (and no division).
    if (total <= 0) {
        linestep = pagestep = 0;
        return;
    }
    const float l = static_cast<float>(TrackLength());
    linestep = static_cast<float>(linesize) * l / static_cast<float>(total);
    pagestep = l * static_cast<float>(visiblelength()) / static_cast<float>(total);
}

void KvScrollBarCore::SetBounds(int32_t nx1, int32_t ny1, int32_t nx2, int32_t ny2) {
    // Has to be read before the coordinates change, since TrackLength is computed from them.
    const int32_t before = TrackLength();
    const float r = before > 0 ? position / static_cast<float>(before) : 0.0f;
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    // Keeping the fraction of the track keeps the content in place: position 30 on a track of 160
    // becomes 60 on one of 320, and for a total of 800 both mean offset 150. UpdateThumb then
    // limits it to the new track.
    position = r * static_cast<float>(TrackLength());
    UpdateThumb();
}

// A null pointer skips that result.
void KvScrollBarCore::GetOffset(int32_t* start, int32_t* offset, int32_t* visiblelen) const {
    if (start) *start = a1();
    if (visiblelen) *visiblelen = visiblelength();
    if (offset) *offset = Offset();
}

// Turns the thumb position into the content offset. For a proportional thumb, position 30 on a
// track of 160 with a total of 800 gives 150. The result is never below 0.
int32_t KvScrollBarCore::Offset() const {
    const int32_t l = TrackLength();
    double o = 0;
    if (minthumb) {
        // The thumb is larger than its share: the free track maps onto the
        // content beyond the first screenful, so the end is reachable.
        const double free = static_cast<double>(l) - thumb;
        // With 200 visible of 3200 on a track of 160, the thumb is raised from 10 to 20 and 140
        // pixels stay free. Position 140 gives 3000, the true end, where the plain ratio would
        // stop at 2800.
        if (free > 0) o = static_cast<double>(total - visiblelength()) * position / free;
    } else if (l > 0) {
        o = static_cast<double>(position) * total / l;
    }
    return std::max(0, roundint(o));
}

// The inverse of Offset, choosing the mapping by the same minthumb flag; the two must change
// together. An offset past either end is clamped. Nothing is drawn here.
void KvScrollBarCore::SetOffset(int32_t offset) {
    const int32_t l = TrackLength();
    double p = 0;
    if (minthumb) {
        const int32_t hidden = total - visiblelength();
        if (hidden > 0) p = static_cast<double>(offset) * (l - thumb) / hidden;
    } else if (total > 0) {
        p = static_cast<double>(offset) * l / total;
    }
    position = static_cast<float>(p);
    clampposition();
}

// Takes only a press on the thumb itself. False for the arrows and the track leaves those to
// Click.
bool KvScrollBarCore::MouseDown(int32_t x, int32_t y) {
    if (!visible || nothingtoscroll) return false;
    if (!(x > x1 && x < x2 && y > y1 && y < y2)) return false;
    const int32_t p = vertical ? y : x;
    const float base = static_cast<float>(a1() + thickness());
    // Rounded exactly as in DrawThumb, so the sensitive area matches the painted thumb.
    const int32_t t0 = roundint(base + position);
    const int32_t t1 = roundint(base + position + thumb);
    if (!(p > t0 && p < t1)) return false;
    // Distance from the thumb's start to the pointer. Thumb at 50 and press at 62 give 12, so
    // dragging to 72 puts the start at 60.
    grab = p - t0;
    dragging = 1;
    return true;
}

// No hit test here: once a drag has begun, the pointer may leave the bar and the thumb still
// follows it along the bar's axis.
bool KvScrollBarCore::MouseDrag(int32_t x, int32_t y) {
    if (nothingtoscroll) return false;
    if (dragging) {
        const int32_t p = vertical ? y : x;
        position = static_cast<float>(p - a1() - thickness() - grab);
        clampposition();
        Draw();
    }
    return dragging != 0;
}

bool KvScrollBarCore::MouseUp() {
    const bool was = dragging != 0;
    dragging = 0;
    return was;
}

// Handles the arrows and the track on either side of the thumb. Returns false on the thumb, where
// MouseDown applies, and true after a step has been made and drawn.
bool KvScrollBarCore::Click(int32_t x, int32_t y) {
    if (!visible || nothingtoscroll) return false;
    const int32_t end = a2() - 16 * corner;
    const int32_t p = vertical ? y : x;
    const int32_t q = vertical ? x : y;
    if (!(q > c1() && q < c2() && p > a1() && p < end)) return false;
    // A click ends a drag that is still marked as running.
    dragging = 0;
    const int32_t s = thickness();
    // The largest position, used to tell whether the far arrow still has room to move.
    const float top = static_cast<float>(TrackLength()) - thumb;
    const uint8_t first = vertical ? kvarrowup : kvarrowleft;
    const uint8_t last = vertical ? kvarrowdown : kvarrowright;
    if (p < a1() + s) {
        // Repeat is requested only while there is still something to scroll in this direction.
        if (position > 0) hostcb.maymouserepeat(0);
        position -= linestep;
        // The pressed picture needs its own repaint now, because the Draw at the end paints the
        // arrow unpressed again.
        DrawArrow(x1, y1, s, first, true);
        hostcb.repaint();
    } else if (p > end - s) {
        if (position < top) hostcb.maymouserepeat(0);
        position += linestep;
        if (vertical) {
            DrawArrow(x1, end - s, s, last, true);
        } else {
            DrawArrow(end - s, y1, s, last, true);
        }
        // As for the first arrow, shown before the final Draw replaces it.
        hostcb.repaint();
    } else if (static_cast<float>(p) < static_cast<float>(a1() + s) + position) {
        hostcb.maymouserepeat(4);
        position -= pagestep;
    } else if (static_cast<float>(p) > static_cast<float>(a1() + s) + position + thumb) {
        hostcb.maymouserepeat(4);
        position += pagestep;
    } else {
        return false;  // on the thumb
    }
    // The steps above may overshoot either end; they are brought back here before drawing.
    clampposition();
    Draw();
    return true;
}

// Paints the track first, then the arrows, and the thumb last because it lies on top of the track.
void KvScrollBarCore::Draw() {
    if (!visible) return;
    // The panel covers the whole bar, arrows included, so nothing of an earlier thumb remains.
    if (nothingtoscroll) {
        if (vertical) {
            grgradientpanel(x1, y1, x2, y2 - 15 * corner);
        } else {
            grgradientpanel(x1, y1, x2 - 15 * corner, y2);
        }
        return;
    }
    const int32_t s = thickness();
    const int32_t end = a2() - 16 * corner;
    if (vertical) {
        solidrect(x1, y1 + s, x2, y2 - s - 15 * corner, 0x000000, trackclr);
        framerect(x1 + 1, y1 + s + 1, x2 - 1, y2 - s - 15 * corner - 1, trackframeclr);
        DrawArrow(x1, y1, s, kvarrowup, false);
        DrawArrow(x1, end - s, s, kvarrowdown, false);
    } else {
        solidrect(x1 + s, y1, x2 - s - 15 * corner, y2, 0x000000, trackclr);
        framerect(x1 + s + 1, y1 + 1, x2 - s - 15 * corner - 1, y2 - 1, trackframeclr);
        DrawArrow(x1, y1, s, kvarrowleft, false);
        DrawArrow(end - s, y1, s, kvarrowright, false);
    }
    DrawThumb();
}

// Paints a square button with its top left corner at (x, y) and a filled triangle in it. A
// direction other than up, down or left is drawn as right.
void KvScrollBarCore::DrawArrow(int32_t x, int32_t y, int32_t size, uint8_t direction, bool pressed) {
    if (pressed) {
        solidrect(x, y, x + size, y + size, outlineclr, pressedfaceclr);
        grbevel(x, y, x + size, y + size);
        for (int32_t i = 0; i < 6; ++i) {
            grsetcolor(pressedbands[i]);
            grline(x + 3, y + 3 + i, x + size - 4, y + 3 + i);
        }
    } else {
        solidrect(x, y, x + size, y + size, outlineclr, faceclr);
        framerect(x + 2, y + 2, x + size - 2, y + size - 2, lightclr);
        grsetcolor(darkclr);
        grline(x + 1, y + size - 2, x + size - 1, y + size - 2);
        grsetcolor(dark2clr);
        grline(x + size - 2, y + 1, x + size - 2, y + size - 2);
    }
    // The grey for nothing to scroll takes precedence over the pressed colour.
    const uint32_t colour = nothingtoscroll ? 0x606060u : (pressed ? 0x808080u : 0x101010u);
    int16_t px[3], py[3];
    // The polygon call takes 16-bit coordinates. For an up arrow of size 15 at (0, 0) the corners
    // are (4, 10), (10, 10) and (6, 4).
    auto set = [&](int i, int32_t a, int32_t b) {
        px[i] = static_cast<int16_t>(a);
        py[i] = static_cast<int16_t>(b);
    };
    switch (direction) {
        case kvarrowup:
            set(0, x + 4, y + size - 5), set(1, x + size - 5, y + size - 5), set(2, x + size / 2 - 1, y + 4);
            break;
        case kvarrowdown:
            set(0, x + 4, y + 4), set(1, x + size - 4, y + 4), set(2, x + size / 2, y + size - 4);
            break;
        case kvarrowleft:
            set(0, x + size - 5, y + 4), set(1, x + size - 5, y + size - 5), set(2, x + 4, y + size / 2 - 1);
            break;
        default:
            set(0, x + 4, y + 4), set(1, x + 4, y + size - 4), set(2, x + size - 4, y + size / 2);
            break;
    }
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grpolygon(px, py, 3);
}

void KvScrollBarCore::DrawThumb() {
    const float base = static_cast<float>(a1() + thickness());
    const int32_t t0 = roundint(base + position);
    const int32_t t1 = roundint(base + position + thumb);
    const int32_t k1 = c1(), k2 = c2();
    // In the bar's own axes: along t0..t1, across k1..k2.
    auto rect = [&](int32_t a0, int32_t b0, int32_t a1_, int32_t b1_, uint32_t outline, uint32_t fill,
                    bool hollow) {
        grsetcolor(outline);
        grsetfill(hollow ? grfillhollow : grfillsolid, fill);
        // A vertical bar has its along axis on y, so the pairs are swapped; the calling code need
        // not know the direction.
        if (vertical) {
            grrectangle(b0, a0, b1_, a1_);
        } else {
            grrectangle(a0, b0, a1_, b1_);
        }
    };
    rect(t0, k1, t1, k2, outlineclr, faceclr, false);
    // Light edges at the start side, dark ones at the end side.
    barline(vertical, t0 + 1, k1 + 1, k2 - 1, lightclr);
    barline(vertical, t0 + 2, k1 + 2, k2 - 2, light2clr);
    barline(vertical, t1 - 2, k1 + 1, k2 - 1, darkclr);
    barline(vertical, t1 - 3, k1 + 2, k2 - 2, dark2clr);
    grsetcolor(lightclr);
    if (vertical) {
        grline(k1 + 1, t0 + 1, k1 + 1, t1 - 2);
    } else {
        grline(t0 + 1, k1 + 1, t1 - 2, k1 + 1);
    }
    grsetcolor(darkclr);
    if (vertical) {
        grline(k2 - 2, t0 + 1, k2 - 2, t1 - 1);
    } else {
        grline(t0 + 1, k2 - 2, t1 - 1, k2 - 2);
    }
    // Three grip grooves around the middle, 4 pixels apart, each a dark line with a light one
    // beside it.
    const int32_t m = (t0 + t1) / 2;
    for (int32_t d : {-4, 0, 4}) {
        barline(vertical, m + d, k1 + 4, k2 - 5, gripdarkclr);
        barline(vertical, m + d + 1, k1 + 4, k2 - 5, griplightclr);
    }
}

// ---- the two bars -------------------------------------------------------------------

KvHScrollBar::KvHScrollBar(int32_t x1_, int32_t y1_, int32_t x2_, int32_t y2_, int32_t total_)
    : KvScrollBarCore(true, x1_, y1_, x2_, y2_, total_) {}

// Moves by one screenful but does not draw; the caller has to do that.
void KvHScrollBar::PageStep(bool up) {
    position += up ? -pagestep : pagestep;
    clampposition();
}

void KvHScrollBar::MouseWheel(int32_t delta) {
    if (!visible) return;
    // A positive delta moves toward the start, two lines per unit: with a linestep of 3.2, a delta
    // of 1 takes 6.4 from position.
    position -= static_cast<float>(delta) * 2.0f * linestep;
    clampposition();
    Draw();
}

void KvHScrollBar::MoveTo(int32_t x, int32_t y) {
    // The far corner has to move first, while x1 and y1 still hold the old place. The size stays
    // the same, so thumb and position remain valid without UpdateThumb.
    x2 += x - x1;
    y2 += y - y1;
    x1 = x;
    y1 = y;
}

KvWScrollBar::KvWScrollBar(int32_t x1_, int32_t y1_, int32_t x2_, int32_t y2_, int32_t total_)
    : KvScrollBarCore(false, x1_, y1_, x2_, y2_, total_) {}

void KvWScrollBar::SetTotalAndDraw(int32_t total_) {
    SetTotal(total_);
    Draw();
}

// ---- KvSlider ---------------------------------------------------------------------------

KvSlider::KvSlider(int32_t x_, int32_t y_, int32_t width_, int32_t height_, float minimum_, float maximum_,
                   float value_, const char* hint_)
    : x(x_), y(y_), width(width_), height(height_), minimum(minimum_), maximum(maximum_), value(value_) {
    // Needed before anything asks for the thumb, which is placed from trackstart and tracklength.
    UpdateLayout();
    // One key press or wheel unit moves 2 percent of the range: a range of 0 to 50 gives a step of
    // 1.
    step = (maximum - minimum) * 0.02f;
    if (hint_) {
        const size_t n = std::strlen(hint_);
        // A private copy including the terminator, freed in the destructor, so the caller's string
        // may go away.
        hint = new char[n + 1];
        std::memcpy(hint, hint_, n + 1);
    }
}

KvSlider::~KvSlider() { delete[] hint; }

// The 15 pixels at each end leave room for the thumb, which reaches 14 pixels to each side of its
// centre. Has to be called again after x or width changes.
void KvSlider::UpdateLayout() {
    tracklength = width - 30;
    trackstart = x + 15;
}

void KvSlider::SetUnit(const char* text) {
    if (!text) text = "";
    // Text too long for the buffer is cut, and the terminator is always written.
    std::snprintf(unit, sizeof unit, "%s", text);
}

void KvSlider::clampvalue() {
    // Written so that a NaN value ends at the minimum.
    if (!(value >= minimum)) value = minimum;
    if (value > maximum) value = maximum;
}

// Maps value linearly onto the track. With x = 10 and width = 230 the track starts at 25 and is
// 200 long, so 25 in a range of 0 to 100 lands at 75.
int32_t KvSlider::ThumbCentre() const {
    const float range = maximum - minimum;
    // An empty range would divide by zero, and a value that is not finite has no pixel; both put
    // the thumb at the start.
    if (!(range != 0) || !std::isfinite(value)) return trackstart;
    return roundint(static_cast<double>(tracklength) * (value - minimum) / range + trackstart);
}

bool KvSlider::MouseDown(int32_t px, int32_t py) {
    if (!visible || !enabled) return dragging != 0;
    const int32_t c = ThumbCentre();
    // The same rectangle that DrawThumb fills, so a press beside the thumb starts nothing.
    if (px > c - 14 && px < c + 15 && py > y + 3 && py < y + height - 3) {
        dragging = 1;
        grab = static_cast<float>(c - px + 1);
    }
    return dragging != 0;
}

// Inverts the mapping of ThumbCentre, with grab added to the pointer. Only px matters: the pointer
// may leave the slider vertically, and clampvalue holds the value at the ends.
bool KvSlider::MouseDrag(int32_t, int32_t, int32_t px, int32_t) {
    if (!dragging || !visible) return false;
    // A track of no length has no position to map the pointer onto.
    if (tracklength > 0) {
        value = minimum + (static_cast<float>(px) + grab - static_cast<float>(trackstart)) * (maximum - minimum) /
                              static_cast<float>(tracklength);
        clampvalue();
    }
    Draw();
    return true;
}

bool KvSlider::MouseUp() {
    const bool was = dragging && visible;
    // The drag ends even if the slider was hidden meanwhile, but the call then returns false.
    dragging = 0;
    return was;
}

bool KvSlider::HitTest(int32_t px, int32_t py) const {
    return visible && px > x && px < x + width && py > y && py < y + height;
}

bool KvSlider::HitValueBox(int32_t px, int32_t py) const {
    // The box for the number lies to the right of the slider, outside width, and so outside
    // HitTest.
    return visible && enabled && px > x + width + 11 && px < x + width + 65 && py > y && py < y + height;
}

const char* KvSlider::HintAt(int32_t px, int32_t py) const {
    // The area includes the gap and the number box. The pointer returned belongs to the slider and
    // is valid only as long as it lives.
    if (px > x && px < x + width + 65 && py > y && py < y + height) return hint;
    return nullptr;
}

bool KvSlider::KeyDown(uint8_t key, uint8_t, int32_t px, int32_t py) {
    if (!visible) return false;
    // The pointer has to be over the slider for a key to count; the number box extends that area
    // only when it is shown.
    const int32_t right = x + width + (valueboxshown ? 65 : 0);
    if (px < x || px > right || py < y || py > y + height) return false;
    if (key == 28) {
        value -= step;
    } else if (key == 29) {
        value += step;
    } else {
        return false;
    }
    // Keeps the stepped value in range. The new value is not drawn here, unlike in MouseDrag.
    clampvalue();
    return true;
}

bool KvSlider::MouseWheel(int32_t px, int32_t py, int32_t delta) {
    if (!visible || !enabled) return false;
    if (px < x || px > x + width + 65 || py < y || py > y + height) return false;
    // A positive delta lowers the value. As with KeyDown, drawing is left to the caller.
    value -= static_cast<float>(delta) * step;
    clampvalue();
    return true;
}

void KvSlider::Draw() {
    if (!visible) return;
    const int32_t r = x + width;
    if (enabled) {
        solidrect(x, y + 1, r, y + height, 0xD0D0D0, 0xC0C0C0);
        if (valueboxshown) solidrect(r + 10, y + 1, r + 65, y + height, 0xD0D0D0, 0xC0C0C0);
        framerect(x, y + 1, r, y + height, 0x555555);
        if (valueboxshown) {
            framerect(r + 11, y + 1, r + 65, y + height, 0x555555);
            grbevelinverse(r + 11, y + 1, r + 65, y + height);
        }
        for (int32_t n = 5; n >= 1; --n) {
            // The shadow along the top darkens with the square of n: 0x75 in each channel at y +
            // 3, fading to 0xBD at y + 7.
            grsetcolor(0xC0C0C0u - static_cast<uint32_t>(n * n) * 0x030303u);
            grline(x + 1, y - n + 8, r - 2, y - n + 8);
        }
    } else {
        solidrect(x, y + 1, r, y + height, 0xA19589, 0xCBBFB7);
        if (valueboxshown) solidrect(r + 11, y, r + 65, y + height, 0xA19589, 0xCBBFB7);
    }
    if (valueboxshown) {
        char text[128];
        if (integerdisplay) {
            std::snprintf(text, sizeof text, "%d %s", roundint(value), unit);
        } else {
            std::snprintf(text, sizeof text, "%.2f %s", static_cast<double>(value), unit);
        }
        grsetcolor(enabled ? 0x000000u : 0x606060u);
        // Moving left by 3 pixels per character centres the text around r + 41 for characters 6
        // pixels wide; six characters start at r + 23.
        grouttext(r + 41 - 3 * static_cast<int32_t>(std::strlen(text)), y + 2, text);
    }
    DrawThumb();
}

void KvSlider::DrawThumb() {
    const int32_t c = ThumbCentre();
    const uint32_t shade = enabled ? 0xB3A190u : 0x808080u;
    const int32_t t = y + 3, b = y + height - 3;
    solidrect(c - 14, t, c + 15, b, shade, faceclr);
    // A zigzag grip of three strokes, each a step darker.
    for (int32_t k = 0; k < 3; ++k) {
        // The smallest channel is 0x80 and at most 0x18 is taken off, so no channel borrows from
        // the next.
        grsetcolor(shade - static_cast<uint32_t>(k + 1) * 0x080808u);
        const int32_t gx = c - 5 + 4 * k;
        // Only whole zigzags of 4 pixels are drawn, ending at least 3 above the thumb's bottom: a
        // height of 20 holds two.
        for (int32_t gy = t + 3; gy + 4 <= b - 3; gy += 4) {
            grline(gx, gy, gx + 2, gy + 2);
            grline(gx + 2, gy + 2, gx, gy + 4);
        }
    }
}
