// KvStringViewer: a dialog window that shows a long text line by line in a
// two-column table (line number, content) with a Close button and an
// optional Copy button.
//
// Lines: a line ends at a line feed, or at a carriage return not followed
// by a line feed; the text has (line breaks + 1) lines, so a text ending
// with a break shows an empty last row.  A CR LF break splits at the LF and
// the CR stays the last character of its line.  A line that begins with "#"
// is colour markup: "#<decimal COLORREF>#text" draws the text in that colour
// (nothing without the second "#").  At most 200 characters of a line are
// drawn.
//
// Layout (client pixels, width W, height H): the table at (0, 0), W x
// (H - 30); the button band below it; Close (70 x 16) at (W - 90, H - 24),
// Copy (70 x 16, hidden until `ShowCopyButton`) at (10, H - 24).  The
// window is resizable, at least 100 x 100.  Enter or Close end it with 1.
//
// The viewed text is borrowed: it stays its owner's and must outlive the
// viewer.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"

class KvStringViewer;

// The viewer's table: columns "#" and "Content", single-row selection,
// rows painted from the viewer's text and never highlighted.
class KvStringViewerTable : public KvTable {
public:
    KvStringViewerTable(KvStringViewer* viewer, int32_t left, int32_t top, int32_t width, int32_t height);

    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    // The base hint.
    void ColumnHint(int32_t column, char* text) override;

    KvStringViewer* viewer;  // not owned
};

class KvStringViewer : public KvDialog {
public:
    static constexpr int32_t maxshown = 200;  // characters drawn of a line

    // text may be null (no lines).
    KvStringViewer(const char* title, int32_t width, int32_t height, const KvString* text);
    ~KvStringViewer() override;

    // Moves the buttons and the table, draws and repaints.
    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    // The first image and `Redraw` paint `DrawContents`.
    void DrawDialog() override;
    // Ctrl+C (modifier exactly Ctrl or command) copies the full text; Enter
    // closes with 1.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    // The hint of Close, else of Copy when shown, else null.
    const char* MouseHint(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Paints the whole client area (inside the caller's drawing bracket).
    virtual void DrawContents();

    // Counts the breaks, records where each line starts, sizes the table
    // and makes the window resizable.
    void SplitLines();
    void ShowCopyButton(bool flag);
    // The whole text to the clipboard, then "Clipboard filled".
    void CopyFullText();
    // Where line `row` lies in the text (without its break); false for a
    // row that does not exist.
    bool LineRange(int32_t row, int32_t* start, int32_t* length) const;

    // ---- state ------------------------------------------------------------------------
    std::unique_ptr<KvButton> close;
    std::unique_ptr<KvButton> copy;
    std::unique_ptr<KvStringViewerTable> table;
    std::vector<int32_t> linestarts;
    const KvString* text;  // borrowed
    int32_t linefeeds = 0;
    int32_t lonereturns = 0;
    int32_t lines = 0;
    uint8_t copyshown = 0;
};
