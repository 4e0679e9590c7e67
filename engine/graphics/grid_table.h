// KvFullTable: a KvTable turned into a grid of cells.
//
// Columns have widths in pixels (not fractions; the same `columnwidths`
// array, 100 each at construction), a horizontal scroll bar (KvWScrollBar)
// runs along the bottom, cells are painted one by one through `DrawCell`,
// column borders are dragged in the header to any width of at least 8
// pixels, and a mouse down reports the cell hit (`clickedcolumn`,
// `clickedrow`) instead of selecting rows.  No selection, sorting or double
// click happens in the grid itself.
//
// Geometry: the KvTable rectangle is the area above the horizontal bar (its
// height is the requested height minus 16); the bar spans left ..
// left + width - 16 below it, and the corner square right of it is a plain
// gradient panel.  Column c spans left - o_h + (sum of the widths before c)
// plus its width, o_h being the horizontal content offset.  The horizontal
// content width is the sum of the widths + 10.
//
// `KvTable::SetColumnCount` (inherited) resets the widths to 1/columns; the
// user sets pixel widths after calling it, then `UpdateScrollWidth`.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/kv_table.h"
#include "engine/graphics/scroll_bar.h"

// Results of `KvFullTable::MouseDown` beyond those of KvTable.
enum : int32_t {
    kvgridhscrolled = 5,  // the horizontal bar took the click
    kvgridcell = 6,       // a cell was hit: clickedcolumn, clickedrow
};

class KvFullTable : public KvTable {
public:
    static constexpr int32_t minimumcolumnwidth = 8;

    KvFullTable(int32_t columns, int32_t left, int32_t top, int32_t width, int32_t height);
    ~KvFullTable() override;

    void MouseWheel(int32_t delta) override;
    void Draw() override;
    // The table part gets height - 16, the horizontal bar the rest.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    // Header: grabs a column border (2); below: the bars' thumb grabs.
    bool MouseOk4Drag(int32_t x, int32_t y) override;
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    // 1 order flipped, 3 vertical bar, 5 horizontal bar, 6 cell hit, else 0.
    // `row` is left untouched except set to -1.
    int32_t MouseDown(int32_t x, int32_t y, int32_t* row) override;
    int32_t DoubleClick(int32_t x, int32_t y) override;
    // Paints one cell; the base draws "(row,column)" on light red.
    virtual void DrawCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row, int32_t column);

    // Content width of the horizontal bar = sum of the widths + 10.
    void UpdateScrollWidth();
    // Scrolls a data row into view; false for a row out of range.
    bool ScrollToRow(int32_t row);
    void DrawRows();
    void DrawHeader();
    // Left edge of column c (c == columncount: right edge of the last one),
    // scrolled, as a float.
    float ColumnLeft(int32_t column) const;

    // ---- state -----------------------------------------------------------------------
    std::unique_ptr<KvWScrollBar> hscrollbar;
    uint8_t widthdrag = 0;
    int32_t grabbedcolumn = 0;   // right of the grabbed border, 1 .. columns
    int32_t clickedcolumn = -1;
    // clickedrow: KvTable's field, the data row of the last cell hit.

private:
    void setgrabbedwidth(int32_t x);
};
