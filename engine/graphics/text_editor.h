// KvTextEditComponent: a multi-line plain-text editor on a scrollable view.
//
// The text is a KvString of 8-bit characters with line feeds only (carriage
// returns are turned into line feeds on the way in) that always ends with a
// line feed.  Lines wrap at 60 columns of 8 x 12 pixel cells: a line of n
// characters takes max(1, ceil(n / 60)) display rows, row r of a line holds
// its characters 60 r .. 60 r + 59, and the last row of a line holds the rest
// (60 when n is a non-zero multiple of 60, 0 for an empty line).  Every tenth
// display row is numbered right of the text; a grey margin line marks
// column 60.
//
// Positions are (column, display row) pairs, converted to text offsets
// through the line table.  The caret is also the start of a selection;
// a selection runs forward from the caret to the end position (a selection
// that would end at or before its start is dropped).
//
// Content size for the view: (60 + 1) x 8 = 488 pixels wide, (display rows
// + 2) x 12 high.  Keys, clipboard and mouse arrive from the owner (the
// project-notes window); key codes and modifier bits: key_codes.h.  The
// clipboard goes through the host's `txt2clipboard` and `clipboard2txt`.
//
// Every edit rebuilds the text and re-indexes all lines: meant for notes of
// moderate size.  GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/graphics/scroll_view.h"

class KvTextEditComponent : public KvView {
public:
    static constexpr int32_t pastemax = 999998;  // characters a paste may bring

    // One line of the text (without its line feed).
    struct lineinfo {
        int32_t rows;      // display rows, at least 1
        int32_t count;     // characters
        int32_t start;     // offset of its first character in the text
        int32_t firstrow;  // its first display row
    };

    // The view at (x, y), width x height; the text starts as one empty line
    // (a single line feed), the caret at (0, 0).
    KvTextEditComponent(int32_t x, int32_t y, int32_t width, int32_t height);

    // ---- virtual operations of the view ---------------------------------------------
    // A thumb grab of the view's bars, else a press strictly inside starts a
    // selection drag; true for either.
    bool MouseOk4Drag(int32_t x, int32_t y) override;
    // Extends the selection to the position under the pointer (scrolling to
    // it and redrawing), or moves a held thumb.
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    // Releases a thumb (snapping the vertical offset to whole rows) and ends
    // the selection drag.
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    void DrawContent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t hoffset, int32_t voffset,
                     bool fast) override;
    using KvView::MouseDown;

    // ---- text -------------------------------------------------------------------------
    // Empties the text and appends (nothing for null).
    void SetText(const char* text);
    // Appends with line ends normalised (CR LF and lone CR become LF), adds
    // the final line feed and re-indexes.  Nothing for null.
    void AppendText(const char* text);
    const char* Text() const { return text->text(); }
    int32_t TextLength() const { return text->length(); }
    // Rebuilds the line table and the content size.
    void IndexLines();
    // Characters on a display row; 0 beyond the text.
    int32_t RowLength(int32_t row) const;
    // The text offset of a position; 0 for a row beyond the text.
    int32_t OffsetOf(int32_t column, int32_t row) const;
    // The position of an offset (a line's end maps to its last row's end).
    void PositionOf(int32_t offset, int32_t* column, int32_t* row) const;
    // Keeps a position on the text (see the header comment).
    void ClampPosition(int32_t* column, int32_t* row) const;
    // Clamps caret and selection end, recomputes both offsets and drops a
    // selection that does not run forward.
    void ClampPositions();
    // Inserts at the caret (nothing while a selection exists) and puts the
    // caret after the insertion.
    void InsertText(const char* t);
    // Removes count characters from offset; nothing when that would reach
    // the final line feed.
    void DeleteText(int32_t offset, int32_t count);
    void DeleteSelection();
    // Everything but the final line feed.
    void SelectAll();
    // Start of the word before / position after the next blank.
    int32_t WordLeft(int32_t offset) const;
    int32_t WordRight(int32_t offset) const;
    void ScrollToCaret();
    void ScrollToRow(int32_t row);
    // The editing keys; 1, or 0 when a paste was refused (the text and the
    // selection are then unchanged).
    int32_t KeyDown(uint8_t key, uint8_t modifiers);
    // Outside the view: the bars' arrows and tracks.  Inside: places the
    // caret, or with shift grows the selection to the point; 2.
    int32_t MouseDown(int32_t x, int32_t y, bool shift);
    // Character offsets in their cells: (8 - host width - 1) / 2 rounded
    // down, for codes 32..126.
    void MeasureWidths();
    // Paints one line whose first display row is `firstrow` at (left, top).
    void DrawLine(int32_t line, int32_t firstrow, int32_t left, int32_t top);

    // ---- state ------------------------------------------------------------------------
    std::array<int32_t, 256> charoffsets;  // 8 for every code until measured
    uint8_t measured = 0;
    std::unique_ptr<KvString> text;  // replaced by a new one at every edit
    int32_t linecount = 0;
    std::vector<lineinfo> lines;
    int32_t cellwidth = 8, rowheight = 12, columns = 60;
    uint8_t selactive = 0;
    int32_t caretcol = 0, caretrow = 0;  // the caret, also the selection start
    int32_t endcol = 0, endrow = 0;      // the selection end
    int32_t selstart = 0, selendoffset = 0;
    uint8_t offsetspending = 0;
    uint8_t seldragging = 0;
    int32_t displayrows = 0;

private:
    // The line holding display row `row` (the last line for rows beyond).
    int32_t lineofrow(int32_t row) const;
    // The line holding `offset`.
    int32_t lineofoffset(int32_t offset) const;
    // Replaces the text (and re-indexes); false, keeping the old text, when
    // storage failed.
    bool replacetext(const std::string& s);
    // The position under a window point.
    void pointposition(int32_t px, int32_t py, int32_t* column, int32_t* row) const;
};
