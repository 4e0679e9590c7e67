/*
 * Ties two scroll bars to a clipped content painter. Mouse events are offered to the bars; when
 * one takes an event, Draw reads both offsets back and hands them to DrawContent, so the bars hold
 * the only copy of the scroll position. The scrolling flag, set while a thumb is dragged, makes
 * Draw ask for quick rendering until the drop.
 */
#include "engine/graphics/scroll_view.h"

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

KvView::KvView(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
    : x(x_), y(y_), width(width_), height(height_),
      vbar(std::make_unique<KvHScrollBar>(x_ + width_ + 1, y_ - 1, x_ + width_ + 17, y_ + height_ + 1, 800)),
      hbar(std::make_unique<KvWScrollBar>(x_ - 1, y_ + height_ + 1, x_ + width_ + 2, y_ + height_ + 17, 1000)) {}

KvView::~KvView() = default;

void KvView::SetBounds(int32_t x_, int32_t y_, int32_t width_, int32_t height_) {
    x = x_;
    y = y_;
    width = width_;
    height = height_;
    // These offsets must match the constructor's. A 200 x 100 view at (10, 20) puts the vertical
    // bar at 211..227, 19..121 and the horizontal one at 9..212, 121..137.
    vbar->SetBounds(x + width + 1, y - 1, x + width + 17, y + height + 1);
    hbar->SetBounds(x - 1, y + height + 1, x + width + 2, y + height + 17);
}

void KvView::SetContentSize(int32_t width_, int32_t height_) {
    hbar->SetTotal(width_);
    vbar->SetTotal(height_);
}

void KvView::SetWScrollBarVisible(bool flag) { hbar->visible = flag ? 1 : 0; }

int32_t KvView::HOffset() const { return hbar->Offset(); }
int32_t KvView::VOffset() const { return vbar->Offset(); }

void KvView::Draw(bool fast) {
    if (!visible) return;
    vbar->Draw();
    hbar->Draw();
    const uint32_t frame = greyframe ? 0xB0B0B0 : 0xFFFFFF;
    grsetcolor(frame);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(x - 1, y - 1, x + width + 1, y + height + 1);
    const int32_t voffset = vbar->Offset();
    const int32_t hoffset = hbar->Offset();
    int32_t cl = 0, ct = 0, cr = 0, cb = 0;
    // The host's clip is saved before it is narrowed; unless it is put back, the corner panel,
    // which lies outside the view, would be cut away.
    hostcb.getgrclipping(&cl, &ct, &cr, &cb);
    hostcb.setgrclipping(x, y, x + width, y + height);
    DrawContent(x, y, width, height, hoffset, voffset, fast || scrolling);
    hostcb.setgrclipping(cl, ct, cr, cb);
    if (cornerpanel) grgradientpanel(x + width, y + height, x + width + 16, y + height + 16);
}

void KvView::DrawContent(int32_t x_, int32_t y_, int32_t, int32_t, int32_t hoffset, int32_t voffset, bool fast) {
    // With x_ = 100 and hoffset = 250 the origin is -150, so content column 250 lands on the
    // view's left edge.
    const int32_t ox = x_ - hoffset, oy = y_ - voffset;
    grsetcolor(fast ? 0x000000 : 0x0000FF);
    grsetfill(grfillsolid, fast ? 0x808080 : 0x00007F);
    grrectangle(ox + 10, oy + 10, ox + 130, oy + 130);
    grcircle(ox + 300, oy + 300, 100);
    grcircle(ox + 800, oy + 800, 200);
}

bool KvView::MouseWheel(int32_t px, int32_t py, int32_t delta) {
    if (!(x < px && px < x + width + 16 && y < py && py < y + height)) return false;
    vbar->MouseWheel(delta);
    Draw(false);
    return true;
}

bool KvView::MouseOk4Drag(int32_t px, int32_t py) {
    if (!visible) return false;
    scrolling = 0;
    return vbar->MouseDown(px, py) || hbar->MouseDown(px, py);
}

bool KvView::MouseDrag(int32_t, int32_t, int32_t px, int32_t py) {
    if (!(hbar->MouseDrag(px, py) || vbar->MouseDrag(px, py))) return false;
    scrolling = 1;
    // scrolling is already set, so the painter gets fast = true despite this false; MouseDrop
    // clears it before its own redraw.
    Draw(false);
    return true;
}

bool KvView::MouseDrop(int32_t, int32_t, int32_t, int32_t) {
    scrolling = 0;
    const bool held = hbar->MouseUp() || vbar->MouseUp();
    if (held) Draw(false);
    return held;
}

bool KvView::MouseDown(int32_t px, int32_t py) {
    if (!visible) return false;
    if (!(hbar->Click(px, py) || vbar->Click(px, py))) return false;
    Draw(false);
    return true;
}
