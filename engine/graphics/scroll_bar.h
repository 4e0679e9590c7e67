// Scroll bars and the value slider of the engine's windows.
//
// `KvHScrollBar` is the vertical bar (arrows at top and bottom) that tables
// and views carry at their right edge; `KvWScrollBar` the horizontal bar
// (arrows left and right) along the bottom of grid tables and views.  Both
// map a content of some size in pixels onto a thumb moving in a track and
// report the content offset to their owner.  `KvSlider` sets a float value
// between a minimum and a maximum and shows it in a box at its right.
//
// Geometry of a bar (given for the vertical one; the horizontal one swaps x
// and y): rectangle x1..x2, y1..y2; thickness s = x2 - x1; visible length
// v = y2 - y1; arrow squares of side s at both ends; the track between them
// has length L = v - 2s - 16 x corner (with `corner` set the bar ends 16
// pixels early, leaving the corner square to the other bar).  `position` is
// the thumb's start in pixels from the track's start, 0 .. L - thumb; the
// thumb is at least 20 pixels long.
//
// Auto-repeat: a click on an arrow or the track asks the host to repeat the
// press (`maymouserepeat`: 0 every tick for arrows, 4 every fifth tick for
// the track); a press that does not ask again ends the repetition.
//
// Widgets are plain members of their owner: no virtual operations, no
// window of their own; they draw on the current drawing device (the owner
// opens the drawing bracket).  GUI thread only.
#pragma once

#include <cstdint>

// Directions of `DrawArrow`.
enum kvarrowdirection : uint8_t { kvarrowup = 0, kvarrowdown = 1, kvarrowleft = 2, kvarrowright = 3 };

// What both bars share; `vertical` picks the axis.
class KvScrollBarCore {
public:
    KvScrollBarCore(const KvScrollBarCore&) = delete;
    KvScrollBarCore& operator=(const KvScrollBarCore&) = delete;

    // Content size in pixels along the bar, then the thumb is recomputed.
    void SetTotal(int32_t total);
    // Content pixels per line; recomputes the line and page steps.
    void SetLineSize(int32_t pixels);
    // A new rectangle, keeping the thumb's relative position.
    void SetBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // start = the bar's first coordinate along it (y1 or x1), visible = v,
    // offset = the content offset in pixels (>= 0).  Any pointer may be null.
    void GetOffset(int32_t* start, int32_t* offset, int32_t* visible) const;
    // The content offset only.
    int32_t Offset() const;
    // Moves the thumb to show the content from `offset` (no drawing).
    void SetOffset(int32_t offset);
    // Thumb grab: true (dragging starts) when the bar is visible and
    // scrollable and (x, y) lies strictly inside the bar and the thumb.
    bool MouseDown(int32_t x, int32_t y);
    // While dragging, the thumb follows the pointer and the bar is drawn;
    // returns the dragging flag.
    bool MouseDrag(int32_t x, int32_t y);
    // Ends dragging; returns whether it was dragging.
    bool MouseUp();
    // Arrow and track clicks with auto-repeat; true when the click was taken
    // (the bar is then drawn).  False on the thumb, outside, when hidden or
    // when there is nothing to scroll.
    bool Click(int32_t x, int32_t y);
    void Draw();
    void DrawArrow(int32_t x, int32_t y, int32_t size, uint8_t direction, bool pressed);
    void DrawThumb();

    // Recomputes thumb, steps and scrollability from size and content.
    void UpdateThumb();
    // L, the track length.
    int32_t TrackLength() const;

    // ---- state ------------------------------------------------------------------
    int32_t x1, y1, x2, y2;
    int32_t total;             // content size along the bar, pixels
    int32_t reserved = 0;
    uint8_t dragging = 0;
    int32_t grab = 0;          // pointer minus thumb start at the grab
    float position = 0;        // thumb start, 0 .. L - thumb
    float thumb = 30;          // thumb length, pixels
    int32_t linesize = 10;     // content pixels per line
    float linestep = 0;        // thumb pixels per line
    float pagestep = 0;        // thumb pixels per page
    uint8_t nothingtoscroll = 0;
    uint8_t corner = 0;
    uint8_t minthumb = 0;      // thumb raised to 20 pixels
    uint8_t visible = 1;
    const bool vertical;

protected:
    KvScrollBarCore(bool vertical, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t total);
    ~KvScrollBarCore() = default;

    // Coordinates along and across the bar.
    int32_t a1() const { return vertical ? y1 : x1; }
    int32_t a2() const { return vertical ? y2 : x2; }
    int32_t c1() const { return vertical ? x1 : y1; }
    int32_t c2() const { return vertical ? x2 : y2; }
    int32_t thickness() const { return c2() - c1(); }
    int32_t visiblelength() const { return a2() - a1(); }
    float maxposition() const;
    void clampposition();
};

// The vertical bar.
class KvHScrollBar : public KvScrollBarCore {
public:
    KvHScrollBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t total);
    // One page towards the start (up true) or the end; no drawing.
    void PageStep(bool up);
    // Wheel notches (positive towards the start): two lines each; draws the
    // bar.  Nothing when hidden.
    void MouseWheel(int32_t delta);
    // Moves the bar to (x, y) keeping its size.
    void MoveTo(int32_t x, int32_t y);
};

// The horizontal bar.
class KvWScrollBar : public KvScrollBarCore {
public:
    KvWScrollBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t total);
    // SetTotal, then Draw.
    void SetTotalAndDraw(int32_t total);
};

// A value slider: a track panel x..x+width, y..y+height with a 29-pixel
// thumb centred at round(tracklength x (value - minimum) / (maximum -
// minimum) + trackstart), and a value box x+width+11 .. x+width+65.  The
// owner keeps minimum < maximum.
class KvSlider {
public:
    // hint may be null; it is copied.
    KvSlider(int32_t x, int32_t y, int32_t width, int32_t height, float minimum, float maximum, float value,
             const char* hint);
    ~KvSlider();
    KvSlider(const KvSlider&) = delete;
    KvSlider& operator=(const KvSlider&) = delete;

    // After the owner changed x or width.
    void UpdateLayout();
    // The text after the value (at most 63 characters); "%" at first.
    void SetUnit(const char* text);
    void Draw();
    void DrawThumb();
    // Thumb grab (from the owner's may-a-drag-start handler); returns the
    // dragging flag.
    bool MouseDown(int32_t px, int32_t py);
    // While dragging the value follows the pointer and the slider is drawn.
    bool MouseDrag(int32_t x0, int32_t y0, int32_t px, int32_t py);
    bool MouseUp();
    bool HitTest(int32_t px, int32_t py) const;
    // A click in the value box: the owner then asks for a typed value.
    bool HitValueBox(int32_t px, int32_t py) const;
    // The hint over the slider and its box, else null.
    const char* HintAt(int32_t px, int32_t py) const;
    // Left (28) / right (29) step the value while the pointer is over the
    // slider; true when taken.  No drawing.
    bool KeyDown(uint8_t key, uint8_t modifiers, int32_t px, int32_t py);
    // value -= delta x step within the range; true when taken.  No drawing.
    bool MouseWheel(int32_t px, int32_t py, int32_t delta);
    // The thumb's centre c.
    int32_t ThumbCentre() const;

    // ---- state ------------------------------------------------------------------
    int32_t x, y, width, height;
    float minimum, maximum;
    float value;
    int32_t tracklength;       // width - 30
    int32_t trackstart;        // x + 15
    uint8_t dragging = 0;
    float grab = 0;            // thumb centre - pointer x at the grab, + 1
    float step;                // (maximum - minimum) x 0.02
    char unit[64] = "%";
    uint8_t enabled = 1;
    uint8_t visible = 1;
    uint8_t valueboxshown = 1;
    uint8_t integerdisplay = 0;
    char* hint = nullptr;      // owned copy, or null

private:
    void clampvalue();
};
