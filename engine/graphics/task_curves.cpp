/*
 * Keeps a bounded history of curve values and paints it as LED columns and a scrolling plot.
 * AddValues stores an update, widens the value bounds that are not fixed and moves the display end
 * to the newest update; dragging and SyncView move only that end. Draw reads the history, the
 * bounds and the layout fields, which SetSize derives from the origin and size, so a SetOrigin
 * needs a SetSize after it before the meters line up with the rest.
 */
#include "engine/graphics/task_curves.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// Colours by curve (curve i uses entry i modulo 3).
struct curvecolours {
    uint32_t unlitfill, unlitframe, lit, litframe;
};
// The low byte is red, so the three entries are green, blue and red, in that order.
constexpr curvecolours colours[3] = {
    {0x6000, 0x5000, 0xF000, 0xE000},
    {0x404000, 0x303000, 0xD0A040, 0xC09030},
    {0x60, 0x50, 0xF0, 0xD0},
};

// A float pixel position as an integer, truncated; values far outside any
// window are held at a harmless distance, NaN at `fallback`.
int32_t topixel(float v, int32_t fallback) {
    // Casting NaN or a float beyond the int32_t range is undefined, so both cases are dealt with
    // before the cast.
    if (std::isnan(v)) return fallback;
    return static_cast<int32_t>(std::clamp(v, -1.0e6f, 1.0e6f));
}

}  // namespace

// A free lower bound starts at FLT_MAX so that the first value replaces it, while a free upper
// bound starts at 0 and stays there as long as no value is positive. The history gets its full
// size here, so AddValues never reallocates it; n_ must stay declared before history_, whose size
// is computed from it.
TaskCurves::TaskCurves(int32_t curves, int32_t width, int32_t height, int32_t window, int32_t x, int32_t y,
                       uint32_t titlecolour, const char* title, bool fixedtop, bool fixedbottom, const char* unit)
    : n_(std::max(curves, 0)),
      x_(x),
      y_(y),
      title_(title ? title : ""),
      titlecolour_(titlecolour),
      window_(window),
      unit_(unit ? unit : ""),
      fixedtop_(fixedtop),
      fixedbottom_(fixedbottom),
      upper_(fixedtop ? 200.0f : 0.0f),
      lower_(fixedbottom ? 0.0f : FLT_MAX),
      history_(static_cast<size_t>(n_) * maxupdates) {
    if (title_.size() > 255) title_.resize(255);
    SetSize(width, height);
}

void TaskCurves::SetSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    meterleft_ = x_ + 24;
    // Both forms meet at height 140, where 140 - 44 = 96; a lower chart gets a narrower meter.
    meterright_ = height > 140 ? x_ + 96 : x_ + height - 44;
    metertop_ = y_ + 39;
    meterbottom_ = y_ + height - 29;
    // An LED row takes 3 pixels: height 200 gives (200 - 68) / 3 = 44 rows.
    ledrows_ = std::max((height - 68) / 3, 0);
    columnwidth_ = n_ > 0 ? static_cast<float>(meterright_ - meterleft_) / static_cast<float>(n_) : 0.0f;
    side_ = std::min(height, 140);
    gridstep_ = static_cast<float>(height - 48) / 7.0f;
    plotheight_ = static_cast<float>(height - 48);
    // The middle curve supplies the number under the meters, the lower one of an even count: curve
    // 1 of 3, and also curve 1 of 4.
    showncurve_ = n_ > 0 ? (n_ - 1) / 2 : 0;
}

void TaskCurves::SetOrigin(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
}

void TaskCurves::AddValues(const float* v) {
    if (!v || n_ <= 0 || stored_ >= n_ * maxupdates) return;
    for (int32_t i = 0; i < n_; ++i) {
        float value = v[i];
        if (fixedtop_ && value > upper_) value = upper_;
        history_[static_cast<size_t>(stored_ + i)] = value;
        // With the bound as first argument, std::max and std::min return the bound when value is
        // NaN, so a NaN is stored but does not spoil the scale.
        if (!fixedtop_) upper_ = std::max(upper_, value);
        if (!fixedbottom_) lower_ = std::min(lower_, value);
    }
    stored_ += n_;
    // A new update brings the plot back to the newest data, even during a drag.
    displayend_ = stored_;
    ticks_ += 2;
}

bool TaskCurves::MouseOk4Drag(int32_t x, int32_t y) {
    if (x > x_ + side_ - 11 && x < x_ + width_ - 9 && y > y_ + 29 && y < y_ + height_ - 9) {
        dragging_ = true;
        dragstartend_ = displayend_;
        return true;
    }
    return false;
}

bool TaskCurves::MouseDrag(int32_t startx, int32_t currentx) {
    if (!dragging_) return false;
    // Counted from the end saved at the start of the drag, so repeated calls do not add up. With 3
    // curves and a saved end of 300, 20 pixels to the right give 300 - 10 * 3 = 270.
    const int64_t end = int64_t{dragstartend_} - int64_t{(currentx - startx) / 2} * n_;
    displayend_ = static_cast<int32_t>(std::clamp<int64_t>(end, 0, stored_));
    if (displayend_ == 0 && stored_ > 0) displayend_ = n_;
    return true;
}

void TaskCurves::MouseDrop() { dragging_ = false; }

void TaskCurves::SyncView(int32_t otherend, int32_t othercount) {
    if (othercount <= 0) return;
    // Both ends are float indices, so the other one is turned into an update count first: end 40
    // of 2 curves is 20 updates, which is index 60 for 3 curves.
    const int64_t end = int64_t{otherend / othercount} * n_;
    displayend_ = static_cast<int32_t>(std::clamp<int64_t>(end, 0, stored_));
}

// LED rows 0..rows-1 (0 at the bottom) of one curve's column: a 2-pixel bar
// in the fill and frame colour, with a second bar in the fill colour over
// it whose length grows with the row.
void TaskCurves::drawleds(int32_t curve, int32_t rows, bool lit) {
    const curvecolours& c = colours[curve % 3];
    const uint32_t fill = lit ? c.lit : c.unlitfill;
    const uint32_t frame = lit ? c.litframe : c.unlitframe;
    const int32_t left = meterleft_ + static_cast<int32_t>(static_cast<float>(curve) * columnwidth_);
    // The - 1 leaves a gap between columns: with a column width of 24, curve 1 covers offsets 24
    // to 47 and curve 2 starts at 48.
    const int32_t right = meterleft_ + static_cast<int32_t>(static_cast<float>(curve + 1) * columnwidth_) - 1;
    for (int32_t j = 0; j < rows && j < ledrows_; ++j) {
        const int32_t top = meterbottom_ - 3 * j - 2, bottom = meterbottom_ - 3 * j;
        grsetcolor(frame);
        grsetfill(grfillsolid, fill);
        grrectangle(left, top, right, bottom);
        // Row 0 gets length 0; with 44 rows and a column width of 24, row 22 gets 23 * 22 / 44 =
        // 11 pixels.
        const auto length = static_cast<int32_t>((columnwidth_ - 1.0f) * static_cast<float>(j) /
                                                 static_cast<float>(ledrows_));
        grsetcolor(fill);
        grrectangle(left, top, left + length, bottom);
    }
}

void TaskCurves::Draw(bool backgroundonly) {
    grselectdevice(static_cast<uint8_t>(window_));
    hostcb.fontstyle(0);
    const int32_t x = x_, y = y_, w = width_, h = height_;

    grsetcolor(titlecolour_);
    grsetfill(grfillsolid, titlecolour_);
    grrectangle(x, y, x + w, y + 20);
    grbevel(x, y, x + w, y + 20);
    grgradientpanel(x, y + 20, x + w, y + h, 0);
    grhalotext(x + 5, y + 6, title_.c_str(), false);

    const int32_t boxes[2][4] = {{x + 3, y + 23, x + side_ - 23, y + h - 3},
                                 {x + side_ - 17, y + 23, x + w - 3, y + h - 3}};
    for (const auto& b : boxes) {
        grsetcolor(0x303030);
        grsetfill(grfillsolid, 0xA0A0A0);
        grrectangle(b[0], b[1], b[2], b[3]);
        grbevel(b[0], b[1], b[2], b[3]);
    }
    grsetcolor(0xC0C0C0);
    grsetfill(grfillsolid, 0x000000);
    grrectangle(x + 9, y + 29, x + side_ - 29, y + h - 9);
    grrectangle(x + side_ - 11, y + 29, x + w - 9, y + h - 9);

    for (int32_t i = 0; i < n_; ++i) drawleds(i, ledrows_, false);
    // The reads below start at displayend_ - n_, so at least one whole update has to be on
    // display.
    if (backgroundonly || n_ <= 0 || displayend_ < n_) return;

    const float* last = &history_[static_cast<size_t>(displayend_ - n_)];

    // The shown curve's latest value, centred under the meters.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(last[showncurve_]));
    const std::string value = text + unit_;
    const int32_t spanleft = meterleft_ - 15, spanright = meterright_ + 15;
    const int32_t textwidth = hostcb.getstringwidth(window_, value.c_str());
    int32_t cl = 0, ct = 0, cr = 0, cb = 0;
    // The number is clipped to the strip under the meters, and the rectangle read here is put back
    // before the plot is drawn.
    hostcb.getgrclipping(&cl, &ct, &cr, &cb);
    hostcb.setgrclipping(spanleft, meterbottom_ + 4, spanright, y + h - 9);
    grsetcolor(colours[showncurve_ % 3].lit);
    grouttext(spanleft + (spanright - spanleft - textwidth) / 2, meterbottom_ + 4, value.c_str());
    hostcb.setgrclipping(cl, ct, cr, cb);

    for (int32_t i = 0; i < n_; ++i) {
        if (upper_ == 0.0f) continue;
        const float rows = static_cast<float>(ledrows_) * last[i] / upper_;
        // Negative and NaN results light nothing, and large ones are capped before the cast. With
        // 44 rows and an upper bound of 200, a value of 50 lights 11 rows.
        const int32_t lit = rows > 0.0f ? (rows >= static_cast<float>(ledrows_) ? ledrows_ : static_cast<int32_t>(rows)) : 0;
        drawleds(i, lit, true);
    }

    // Plot frame and grid; the vertical grid moves 2 pixels left per update.
    const int32_t px0 = x + side_ - 6, px1 = x + w - 14, py0 = y + 34, py1 = y + h - 14;
    grsetcolor(0x606060);
    grsetfill(grfillhollow, 0x606060);
    grrectangle(px0, py0, px1, py1);
    float gy = static_cast<float>(py1);
    for (int32_t k = 0; k < 7; ++k, gy -= gridstep_) {
        grline(px0, topixel(gy, py1), px1, topixel(gy, py1));
    }
    const auto gridpixels = static_cast<int32_t>(std::lround(gridstep_));
    // A step that rounds to 0 would divide by zero in the modulo and could keep the loop below
    // from advancing.
    if (gridpixels > 0) {
        for (float gx = static_cast<float>(px0) + gridstep_ - static_cast<float>(ticks_ % gridpixels) + 2.0f;
             gx < static_cast<float>(x + w - 16); gx += gridstep_) {
            const int32_t lx = topixel(gx, px0);
            grline(lx, py0, lx, py1);
        }
    }

    // Curves, 2 pixels per update, the last displayed one near the right.
    const float range = upper_ - lower_;
    if (!(range != 0.0f) || !std::isfinite(range) || plotheight_ <= 0.0f) return;
    const int32_t firstx = x + side_ - 5 - (ticks_ % 2);
    // m is how many updates fit at 2 pixels apiece: width 400 and side 140 leave 251 pixels, so m
    // = 126.
    const int32_t m = static_cast<int32_t>(std::lround(static_cast<double>(x + w - 14 - firstx) / 2.0));
    // May be negative while the history is short; the curve then starts further right, so that its
    // newest point still ends near the right edge. With m = 126 and 10 updates shown, first is
    // -116 and update 0 lies 232 pixels in.
    const int32_t first = displayend_ / n_ - m;
    const int32_t updates = stored_ / n_;
    const int32_t start = std::max(first, 0);
    auto pointy = [&](float v) {
        // Maps lower_ to the bottom of the frame, y + h - 14, and upper_ to its top, y + 34.
        return topixel(static_cast<float>(y + 34) + plotheight_ - (v - lower_) / range * plotheight_, py1);
    };
    for (int32_t i = 0; i < n_; ++i) {
        if (start >= updates) break;
        grsetcolor(colours[i % 3].lit);
        int32_t lx = firstx + 2 * (start - first);
        int32_t ly = pointy(history_[static_cast<size_t>(start) * n_ + i]);
        for (int32_t u = start + 1; u < updates; ++u) {
            const int32_t nx = firstx + 2 * (u - first);
            // Updates newer than the display end fall at or past this edge. With first = 74 and m
            // = 126, update 199 lies 250 pixels in and is drawn, while update 200 at 252 ends the
            // curve.
            if (nx >= x + w - 14) break;
            const int32_t ny = pointy(history_[static_cast<size_t>(u) * n_ + i]);
            grline(lx, ly, nx, ny);
            lx = nx;
            ly = ny;
        }
    }
}
