// KvView: a framed rectangle whose larger content is scrolled with a
// vertical bar just right of it and a horizontal bar just below it.
//
// The view clips to its rectangle and asks its subclass, through the one
// painter `DrawContent`, to draw the content shifted by the two scroll
// offsets.  Subclasses: the heat-map and name views, the tree views and the
// multi-line text editor.
//
// Geometry (window pixels): the content rectangle is x .. x + width,
// y .. y + height inside a one-pixel frame; the vertical bar covers
// x + width + 1 .. x + width + 17, y - 1 .. y + height + 1 and the
// horizontal bar x - 1 .. x + width + 2, y + height + 1 .. y + height + 17,
// so an owner reserves 17 pixels right of and below the view.  Content
// sizes are pixels (800 high and 1000 wide at construction).
//
// The view is a plain member of its owner, which forwards its mouse events
// and opens the drawing bracket; the view's own redraws after a scroll (and
// the bars' drawing) happen on the current device.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/dialog_toolkit_part.h"
#include "engine/graphics/scroll_bar.h"

class KvView : public KvDialogPart {
public:
    KvView(int32_t x, int32_t y, int32_t width, int32_t height);
    ~KvView() override;
    KvView(const KvView&) = delete;
    KvView& operator=(const KvView&) = delete;

    // ---- virtual operations -----------------------------------------------------
    // Offers the thumb grab to the vertical, then the horizontal bar (only
    // when visible); true when one took it.
    bool MouseOk4Drag(int32_t x, int32_t y) override;
    // A held thumb follows the pointer and the view is redrawn (fast).
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    // Releases a held thumb and redraws once with the fast flag clear;
    // returns whether one was held.
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    // Draws the content with its origin at (x - hoffset, y - voffset), clip
    // set to the view; `fast` asks for a quick rendering while a thumb is
    // dragged.  Base: a test pattern.
    virtual void DrawContent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t hoffset,
                             int32_t voffset, bool fast);
    // Arrow and track clicks of the bars (with auto-repeat); redraws and
    // returns true when a bar took the click.
    virtual bool MouseDown(int32_t x, int32_t y);

    // ---- plain operations ---------------------------------------------------------
    // Moves the view and both bars (the bars keep their relative thumbs).
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    // Content width for the horizontal bar, height for the vertical one.
    void SetContentSize(int32_t width, int32_t height);
    void SetWScrollBarVisible(bool flag);
    // Bars, frame, then the content clipped to the view (the host's clip is
    // restored), then the corner panel when asked for.  Nothing when hidden.
    void Draw(bool fast);
    // Over the view or its vertical bar: the vertical bar's wheel step and a
    // redraw; true.
    bool MouseWheel(int32_t x, int32_t y, int32_t delta) override;
    // The current content offsets.
    int32_t HOffset() const;
    int32_t VOffset() const;

    // ---- state ------------------------------------------------------------------------
    int32_t x, y, width, height;
    uint8_t visible = 1;
    uint8_t cornerpanel = 0;  // paint the square between the two bars
    uint8_t scrolling = 0;    // a thumb is dragged: drawing goes fast
    uint8_t greyframe = 1;    // frame 0xB0B0B0, else white
    std::unique_ptr<KvHScrollBar> vbar;  // vertical
    std::unique_ptr<KvWScrollBar> hbar;  // horizontal
};
