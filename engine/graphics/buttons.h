// Push buttons, arrow buttons and check boxes of the engine's windows.
//
// `KvButton` is a chamfered push button drawn by `grbuttonface`;
// `KvButtonArrow` the same face with a filled arrow instead of a caption;
// `KvCheckBox` a square box (or a round, radio-button look) with a label to
// its right.  They are plain members of their owner (a dialog or graphics
// window): the owner draws them inside its drawing bracket, asks them from
// its mouse-down handler whether they were clicked, and from its hint
// handler for their tool tips.
//
// Geometry (window pixels): x is the left edge; the constructors and
// `SetBounds` store the given y plus one as the top (`y`).  A button's face
// covers x .. x + width and about y - 1 .. y + height - 2.  Captions and
// hints are copied literally (a percent sign is shown as it is); a caption
// loses its leading blanks.
//
// Pressing: `KvButton::Click` runs a press loop that polls the left button
// (`isleftbuttondown`) and the pointer until the release, waiting through
// `grpollsleep` between polls, and redraws the face pressed while the
// pointer is over it (the host's `repaint` shows it at once).  It blocks the
// calling (GUI) thread until the release and draws on the device that was
// current at the press, so the owner selects its window first.
//
// Colours are COLORREF 0x00BBGGRR.  GUI thread only.
#pragma once

#include <cstdint>

// Styles of a button face (those of `grbuttonface`).
enum : uint8_t { kvbuttonemphasised = 0, kvbuttonnormal = 1, kvbuttondisabled = 2, kvbuttonpressed = 3 };

class KvButton {
public:
    static constexpr int32_t labelsize = 128;  // bytes, terminator included
    static constexpr int32_t hintsize = 512;

    // label may be null (no caption: has-label false, nothing to measure);
    // hint may be null (empty hint).
    KvButton(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t style, const char* hint,
             const char* label);
    virtual ~KvButton() = default;
    KvButton(const KvButton&) = delete;
    KvButton& operator=(const KvButton&) = delete;

    // Measures the caption on the first draw after construction or
    // SetBounds (normal font style, host text width on the current device)
    // to centre it, then paints the face when visible.
    virtual void Draw();
    // True when the user pressed the left button on the button and released
    // it there (the press loop); false at once when hidden, disabled
    // (style 2) or when (x, y) is not strictly inside.
    virtual bool Click(int32_t x, int32_t y);

    // The hint when visible and (x, y + 1) lies strictly inside; else null.
    const char* HintAt(int32_t x, int32_t y) const;
    // A new rectangle (top stored as y + 1); the caption is measured anew.
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    // The narrowest face that shows the whole caption (host text width on
    // the current device): the face draws it from 4 pixels in, twice one
    // pixel apart, and clips it 3 pixels before its right edge.  0 without
    // a caption.
    int32_t CaptionWidth() const;

    // ---- state ----------------------------------------------------------------
    int32_t x, y;  // left; top (the given y + 1)
    int32_t width, height;
    char label[labelsize] = {};
    char hint[hintsize] = {};
    uint8_t haslabel = 0;
    uint8_t style;          // kvbutton*; the owner sets 2 to disable
    uint8_t visible = 1;    // a hidden button is neither drawn nor hit
    uint8_t measured = 0;   // the caption has been measured
    int32_t textoffset = 0; // caption offset inside the face, pixels
    uint32_t textcolour = 0;

protected:
    // The face in `facestyle` (a button style), with the caption.
    void drawface(uint8_t facestyle);
    // The press loop.  `paint(inside, first)` draws the look of the moment:
    // first at the press (inside true), then at every change of inside.
    template <typename Paint>
    bool pressloop(int32_t px, int32_t py, Paint paint);
};

// A button showing an arrow; its caption is empty.
class KvButtonArrow : public KvButton {
public:
    enum : uint8_t { pointleft = 0, pointright = 1 };

    KvButtonArrow(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t style, const char* hint,
                  uint8_t direction, uint32_t arrowcolour);

    // The face, then the arrow: in the arrow colour for style 1, grey
    // 0xB0B0B0 for every other style.
    void Draw() override;
    // The press loop; the arrow is drawn 0x707070 at the press, 0x404040
    // while the pointer is inside and in the arrow colour while outside.
    bool Click(int32_t x, int32_t y) override;

    uint8_t direction;
    uint32_t arrowcolour;

private:
    void drawarrow(uint32_t colour);
};

// A check box with an optional label right of it.  Its clickable and hint
// area is the box widened by the measured label: strictly between x and
// x + width + labelwidth and strictly between y and y + height, tested with
// the pointer's y + 1.  Before the first draw the label width is 0.
class KvCheckBox {
public:
    static constexpr int32_t labelsize = 128;
    static constexpr int32_t hintsize = 512;

    KvCheckBox(int32_t x, int32_t y, int32_t width, int32_t height, bool checked, const char* hint,
               const char* label);

    // Nothing when hidden.  Enabled: black outline; disabled: grey.
    void Draw();
    // Flips the state and returns true when visible, enabled and (x, y) lies
    // in the clickable area; the new state is in `checked`.
    bool Click(int32_t x, int32_t y);
    // The hint when visible and (x, y) lies in the clickable area; else null.
    const char* HintAt(int32_t x, int32_t y) const;

    // ---- state ----------------------------------------------------------------
    int32_t x, y;  // left; top (the given y + 1)
    int32_t width, height;
    char label[labelsize] = {};
    char hint[hintsize] = {};
    uint8_t haslabel = 0;
    uint8_t checked;
    uint8_t enabled = 1;
    uint8_t measured = 0;
    int32_t labelwidth = 0;  // pixels, 0 until measured
    uint8_t round = 0;       // radio-button look; owners set it
    uint8_t visible = 1;

private:
    bool inarea(int32_t px, int32_t py) const;
};
