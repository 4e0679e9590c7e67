// KvTable: the engine's scrollable table widget.
//
// A rectangle inside a graphics or dialog window: a 16-pixel header row of
// column titles, body rows of `rowpitch` pixels (14 unless the table's
// rows hold more than one line of text), columns whose widths are fractions of
// the table's width, a vertical scroll bar (KvHScrollBar) along the right
// 16 pixels of the body, an order box in the header corner above it, row
// selection (one row, or a contiguous range with a modifier key or by
// dragging), sorting by a click on a column title, column resizing by
// dragging a title border, and double clicks.
//
// Geometry (window pixels): header top..top+16, body top+16..top+height,
// scroll bar and order box at left+width-16..left+width.  Header cells are
// (width - 16) x relative width wide, body cells (width - 17) x relative
// width; positions kept as floats and rounded.  Rows are shown whole: with
// content offset o the first row shown is ceil(o / pitch), its top at top + 16.
// In reversed order display row i shows data row rows - 1 - i.
//
// Row indices in the interface are data rows (0 .. rowcount - 1) unless
// called display rows.  The selected row is the anchor of the selection;
// `rowflags` (one byte per row) hold a range selection of more than one row.
//
// A descendant supplies the row painter (`DrawRow`) and, as it needs,
// sorting, double-click, hint and mouse behaviour through the virtual
// operations.  The owner forwards its events (`MouseDown` from its
// mouse-down, `MouseOk4Drag`/`MouseDrag`/`MouseDrop` from the drag events,
// `MouseWheel` when over the table, `KeyDown`, `HeaderHint`), opens the
// drawing bracket around drawing calls and repaints its window after.
//
// Double clicks: all tables share one memory of the last body click (time in
// ticks of 1/60 s from `timerclock::now`, and its point); a second press
// within 60 ticks and less than 2 pixels away in x and y is a double click.
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/graphics/scroll_bar.h"

// Results of `KvTable::MouseDown`.
enum : int32_t {
    kvtablemissed = 0,     // outside, or nothing happened
    kvtableheader = 1,     // header click: sorted or order flipped
    kvtableborder = 2,     // a column border was grabbed
    kvtablescrolled = 3,   // the scroll bar took the click
    kvtablerow = 4,        // a click on a row
    kvtabledouble = 5,     // a double click (DoubleClick ran)
};

class KvTable {
public:
    static constexpr int32_t rowheight = 14;  // the pitch of a one-line row
    static constexpr int32_t headerheight = 16;
    static constexpr int32_t titlesize = 255;  // bytes per title, terminator included

    // Widths 1/columns, empty titles, the scroll bar (line size one row), then
    // KvTable::SetBounds.  (A descendant that overrides SetBounds calls its
    // own from its constructor.)
    KvTable(int32_t columns, int32_t left, int32_t top, int32_t width, int32_t height);
    virtual ~KvTable();
    KvTable(const KvTable&) = delete;
    KvTable& operator=(const KvTable&) = delete;

    // ---- virtual operations ------------------------------------------------------
    // New column count: widths 1/columns, titles empty.
    virtual void SetColumnCount(int32_t columns);
    // Two lines per wheel notch, then DrawRows.
    virtual void MouseWheel(int32_t delta);
    // DrawHeader, then DrawRows.
    virtual void Draw();
    // Stores the rectangle and moves the scroll bar along.
    virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    // True when MouseDown started a border or range drag, or the scroll bar
    // takes a thumb drag at the point.
    virtual bool MouseOk4Drag(int32_t x, int32_t y);
    // Ends the drag: false when nothing was dragged; else the range flag in
    // selection mode 1, true in the others.
    virtual bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // Moves the thumb, a border or the range end; true while dragging.
    virtual bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // The click rules; `row` receives a newly selected data row or -1.
    // Returns one of the kvtable* results above.
    virtual int32_t MouseDown(int32_t x, int32_t y, int32_t* row);
    // Base: 0.  Descendants open, rename or toggle the row.
    virtual int32_t DoubleClick(int32_t x, int32_t y);
    // The hint of a column title into `text` (at least `titlesize` + 16
    // bytes): "Sort by \"%s\"" when sortable, else the title.
    virtual void ColumnHint(int32_t column, char* text);
    virtual int32_t GetSelectedRow();
    // A row below the row count becomes the single selection; anything else
    // clears the selection.
    virtual void SelectRow(int32_t row);
    // Base: nothing.  Descendants reorder their rows and, with redraw, draw
    // and ask the host to repaint.
    virtual void SortByColumn(int32_t column, bool redraw);
    // Paints data row `row` into x0..x1, y0..y1.
    virtual void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    // ---- plain operations ----------------------------------------------------------
    void ClearColumnTitles();
    // Copies at most 254 characters.  Nothing for a column out of range.
    void SetColumnTitle(int32_t column, const char* title);
    // A column's title and relative width.
    struct column {
        const char* title;
        float width;
    };
    // The titles and widths of the first columns, left to right (entries past
    // the column count are ignored).
    void SetColumns(std::initializer_list<column> columns);
    // New row count: scroll content rows x pitch, range cleared, flags cleared.
    // A selected row at or beyond the new count is cleared.
    void SetRowCount(int32_t rows);
    // New row height in pixels (at least 1): scroll steps and content follow.
    void SetRowPitch(int32_t pitch);
    void SetSortable(bool flag) { sortable = flag ? 1 : 0; }
    void SetVeilWhenEmpty(bool flag) { veilwhenempty = flag ? 1 : 0; }
    // The point lies in the rectangle, edges included.
    bool HitTest(int32_t x, int32_t y) const;
    // The data row under y, -1 for none.
    int32_t RowAt(int32_t y) const;
    // The column under x by body widths (strictly inside), -1 for none.
    int32_t ColumnAt(int32_t x) const;
    // Empties `text`; over the header writes the column's hint or, over the
    // order box, "Invert sort order".  `text` as for ColumnHint.
    void HeaderHint(int32_t x, int32_t y, char* text);
    // 1 when the key was handled (page up/down, up/down with one selected
    // row), else 0.
    int32_t KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    // Scrolls so that a single selected row is visible.
    void ScrollToSelection();
    // Two frames 1 and 2 pixels outside the rectangle: green when active.
    void DrawFocusFrame(bool active);
    void DrawHeader();
    void DrawRows();
    // One header cell; column -1 is the order box.
    void DrawHeaderCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool highlighted, int32_t column);
    // The data row shown at display row i (reversed order respected).
    int32_t DataRow(int32_t displayrow) const;
    // The first display row shown (ceil(offset / pitch)).
    int32_t FirstShownRow() const;

    // Double-click memory shared by all tables.
    static int64_t lastclicktick;
    static int32_t lastclickx;
    static int32_t lastclicky;
    // The tick clock of double clicks: timerclock::now() x 60 / 1000.
    static int64_t Ticks();

    // ---- state -------------------------------------------------------------------------
    int16_t grabbedborder = 0;        // column right of the grabbed border
    std::vector<float> columnwidths;  // relative widths
    std::vector<std::array<char, titlesize>> columntitles;
    uint8_t dragmode = 0;             // 0 none, 1 border, 2 row range
    std::unique_ptr<KvHScrollBar> scrollbar;
    uint8_t reserved = 0;
    uint8_t headershown = 1;
    int32_t left, top, width, height;
    int16_t columncount = 0;
    int16_t sortcolumn = 0;
    int32_t rowcount = 0;
    int32_t rowpitch = rowheight;
    int32_t selectedrow = -1;
    int32_t dragendrow = -1;
    int32_t clickedrow = -1;
    uint8_t reversed = 0;
    std::vector<uint8_t> rowflags;    // one per row, 1 inside a range
    uint8_t range = 0;
    int32_t selectedcount = 0;
    uint8_t sortable = 0;
    uint8_t selectionmode = 1;        // 1 allows ranges
    uint8_t veilwhenempty = 0;
    uint8_t resort = 0;

protected:
    // Marks rows a..b (either order, clamped to the rows) as the range and
    // clears the others; sets range and selectedcount.
    void setrange(int32_t a, int32_t b);
    // The scroll bar's content offset.
    int32_t contentoffset() const;
    // Scrolls data row `row` into view by the rule of ScrollToSelection.
    void scrollrowintoview(int32_t row);
};
