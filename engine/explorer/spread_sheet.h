// KvSpreadSheet: a cell grid with a selection of one cell or a rectangle of
// cells, chosen with the mouse (click, Shift-click, drag) and the keyboard
// (arrows; Shift with arrows widens).  Copy, Paste and EditSelection are the
// descendant's (empty here).  AttrSpreadSheet (attribute_editor.h) binds it
// to the attribute matrix.
//
// Corners are (column, row) of the grid; after every range change the first
// corner holds the smaller index on each axis.  The owner sets
// `clickmodifiers` (2 Shift, 4 Alt, 8 Ctrl) before each mouse-down.
//
// GUI thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/grid_table.h"

class KvSpreadSheet : public KvFullTable {
public:
    enum : uint8_t { noselection = 0, onecell = 1, cellrange = 2 };

    KvSpreadSheet(int32_t columns, int32_t left, int32_t top, int32_t width, int32_t height);

    bool MouseOk4Drag(int32_t x, int32_t y) override;
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    int32_t MouseDown(int32_t x, int32_t y, int32_t* row) override;
    int32_t DoubleClick(int32_t x, int32_t y) override;
    virtual void Copy() {}
    virtual void Paste() {}
    virtual void EditSelection() {}

    // True when the key was handled (Ctrl+V, the arrows).
    bool KeyDown(uint8_t key, uint8_t modifiers);
    bool IsCellSelected(int32_t column, int32_t row) const;
    // The cell under the point, the one a click there would hit.
    bool CellAt(int32_t x, int32_t y, int32_t* column, int32_t* row) const;
    void SelectCell(int32_t column, int32_t row);
    void SelectRange(int32_t c0, int32_t r0, int32_t c1, int32_t r1);

    uint8_t selection = noselection;
    int32_t firstcolumn = 0, firstrow = 0, lastcolumn = 0, lastrow = 0;
    uint8_t clickmodifiers = 0;

    // The last click of any spreadsheet, for double clicks.
    static int64_t clicktick;
    static int32_t clickx, clicky;

private:
    void order();
};
