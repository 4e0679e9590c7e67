// One-line text input fields of the engine's dialogs.
//
// `KvEditField` is a bevelled white field with a caret that blinks on the
// dialog's idle ticks, a selection made with the mouse (a drag, or a second
// press at the very same point for all) or with Shift and the arrow keys,
// word jumps with Ctrl or Alt and the arrows, and clipboard exchange through
// the host.  Its characters sit in fixed 8-pixel cells, nudged by a
// per-character shift table.
//
// `KvEditFieldJust` lays the characters out by their measured widths, takes
// up to 255 characters, can be disabled, has a text colour, and can take
// part in a dialog's focus handling: with `focusmanaged` set only the
// `focused` field takes keys, drag selections and idle ticks, and a green
// frame marks it.  A field is active when it is enabled and either its focus
// is not managed or it is focused.
//
// Text model: `text` holds at most 511 bytes and a terminator; the caret and
// the selection are character indices.  The selection runs forward from the
// caret to `selend` (exclusive), -1 for none; `ClampSelection` keeps that
// invariant after every change.  The caret and the selection end never pass
// `limit` (width / 8 - 2 cells for a plain field, 255 for the other), though
// the text itself may be longer (set by `SetText` or pasted).  Characters
// 128..255 can be set or pasted but not typed.
//
// Events: the owner forwards mouse, key and idle events; key codes and
// modifier bits are those of key_codes.h.  Handlers return true when the
// field changed and should be redrawn; the owner draws it inside its drawing
// bracket.  Clipboard text goes through the host's `txt2clipboard` and
// `clipboard2txt` services.  GUI thread only.
#pragma once

#include <array>
#include <cstdint>

class KvEditField {
public:
    static constexpr int32_t textsize = 512;  // bytes, terminator included
    static constexpr int32_t hintsize = 512;

    // Empty text, caret 0, no selection, limit width / 8 - 2 (at least 0).
    KvEditField(int32_t x, int32_t y, int32_t width, int32_t height, const char* hint);
    virtual ~KvEditField() = default;
    KvEditField(const KvEditField&) = delete;
    KvEditField& operator=(const KvEditField&) = delete;

    // ---- virtual operations -----------------------------------------------------
    // Paints the field on the current device.
    virtual void Draw();
    // Drag selecting starts when (x, y) lies strictly inside; returns it.
    virtual bool MouseOk4Drag(int32_t x, int32_t y);
    // Ends drag selecting; true when it was on.
    virtual bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // With the pointer inside, the selection end follows it.
    virtual bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // A press at exactly the point of the previous press (however late)
    // selects all; else a press inside places caret and anchor.  True when
    // inside.
    virtual bool MouseDown(int32_t x, int32_t y);
    // The editing keys; true when the field changed.
    virtual bool KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    // Flips the caret's blink phase; without a selection draws the field and
    // returns true.
    virtual bool SpendTime();

    // ---- plain operations ---------------------------------------------------------
    // The new content, taken literally (at most 511 characters); caret and
    // selection are clamped to it.
    void SetText(const char* text);
    // Caret 0, selection to the end of the text (clamped).
    void SelectAll();
    // Removes the selected characters; false when there is no selection.
    bool DeleteSelection();
    // Restores the caret/selection invariant (see the header comment).
    void ClampSelection();
    // The hint when (x, y) lies strictly inside the field; else null.
    const char* HintAt(int32_t x, int32_t y) const;
    // A selection exists (it runs from the caret to selend).
    bool HasSelection() const { return selend >= 0 && selend > caret; }
    int32_t TextLength() const;

    // ---- state ----------------------------------------------------------------------
    int32_t x, y, width, height;
    int32_t caret = 0;     // character index, 0 .. text length
    int32_t selend = -1;   // selection end (exclusive), -1 for none
    int32_t anchor = 0;    // where the last press placed the caret
    int32_t limit;         // the caret and selection end stay at or below it
    int32_t lastclickx = -1, lastclicky = -1;
    char hint[hintsize] = {};
    char text[textsize] = {};
    // Pixel shift of a character inside its cell, by character code.
    std::array<int8_t, 256> shift{};
    uint8_t blink = 0;         // caret phase: black when set, grey when not
    uint8_t dragselecting = 0;

protected:
    // The press rules of both kinds of field, `in` when (px, py) is the
    // field's: a press at exactly the previous press's point selects all;
    // else a press inside puts the caret and the anchor at character `cell`
    // (clamped).  True when inside.
    bool press(int32_t px, int32_t py, bool in, int32_t cell);
    // Inserts `c` at the caret when there is room in the buffer.
    bool insertchar(char c);
    // Removes `count` characters from `at`.
    void removechars(int32_t at, int32_t count);
};

class KvEditFieldJust : public KvEditField {
public:
    KvEditFieldJust(int32_t x, int32_t y, int32_t width, int32_t height, const char* hint);

    void Draw() override;
    bool MouseOk4Drag(int32_t x, int32_t y) override;
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    // While drag selecting the selection end follows the pointer, also
    // outside the field.
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    // Nothing when disabled; focus is not required.
    bool MouseDown(int32_t x, int32_t y) override;
    // Nothing unless active.  Ctrl (or command) with lower-case "v" pastes
    // at the caret, with lower-case "c" copies the selection; every other
    // key goes to the plain field's keys.
    bool KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    bool SpendTime() override;

    // Widths of codes 32..126: the host's width of the one character + 1 in
    // the normal font on the current device.  Run by the first draw.
    void MeasureWidths();
    // The x offset inside the field of character `index` (the sum of the
    // widths before it); -1 when a character before it lies past the
    // visible part.
    int32_t CaretX(int32_t index) const;
    // The index of the character under `offset` (pixels from the field's
    // left); the text length past the end or the visible part.
    int32_t CharAt(int32_t offset) const;
    // True when the field could take the focus at (x, y): enabled, focus
    // managed, not focused, and the point strictly inside.
    bool HitWithoutFocus(int32_t x, int32_t y) const;
    bool IsActive() const { return enabled && (!focusmanaged || focused); }

    // Widths of every character code in pixels; 8 until measured.
    std::array<int32_t, 256> charwidths;
    uint8_t measured = 0;
    uint8_t focusmanaged = 0;
    uint8_t focused = 0;
    uint32_t textcolour = 0;
    uint8_t enabled = 1;

private:
    // Whether (x, y) lies strictly inside the field.
    bool inside(int32_t px, int32_t py) const;
};
