/*
 * Turns clicks, drags and keys over a table into one selected rectangle, held as two corners and a
 * state of none, one cell or range. Mouse calls go to KvFullTable first, and the selection changes
 * only when the base reports a grid cell or leaves the drag unhandled. Changes then go through
 * SelectCell or SelectRange, which set corners and state together. The exception is a key with a
 * modifier, which edits the far corner directly and restores the order afterwards.
 */
#include "engine/explorer/spread_sheet.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

int64_t KvSpreadSheet::clicktick = -1000;
int32_t KvSpreadSheet::clickx = -10;
int32_t KvSpreadSheet::clicky = -10;

KvSpreadSheet::KvSpreadSheet(int32_t columns, int32_t left_, int32_t top_, int32_t width_, int32_t height_)
    : KvFullTable(columns, left_, top_, width_, height_) {
    selectionmode = 0;
    SetVeilWhenEmpty(false);
}

// Swapping each axis by itself keeps the same rectangle: corners (4, 2) and (1, 5) become (1, 2)
// and (4, 5). IsCellSelected depends on this order, because it tests only for first <= index <=
// last.
void KvSpreadSheet::order() {
    if (firstcolumn > lastcolumn) std::swap(firstcolumn, lastcolumn);
    if (firstrow > lastrow) std::swap(firstrow, lastrow);
}

void KvSpreadSheet::SelectCell(int32_t column, int32_t row) {
    selection = onecell;
    firstcolumn = lastcolumn = column;
    firstrow = lastrow = row;
}

void KvSpreadSheet::SelectRange(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    firstcolumn = c0;
    firstrow = r0;
    lastcolumn = c1;
    lastrow = r1;
    order();
    selection = (firstcolumn == lastcolumn && firstrow == lastrow) ? onecell : cellrange;
}

bool KvSpreadSheet::IsCellSelected(int32_t column, int32_t row) const {
    if (selection == noselection) return false;
    return column >= firstcolumn && column <= lastcolumn && row >= firstrow && row <= lastrow;
}

// The outputs are written only on a hit, so callers must not read them after false. Column c
// covers x from its left edge up to, but not including, the left edge of column c + 1.
bool KvSpreadSheet::CellAt(int32_t x, int32_t y, int32_t* column, int32_t* row) const {
    if (!HitTest(x, y) || y <= top + headerheight) return false;
    const int32_t r = RowAt(y);
    if (r < 0 || r >= rowcount) return false;
    for (int32_t c = 0; c < columncount; ++c) {
        if (x >= ColumnLeft(c) && x < ColumnLeft(c + 1)) {
            *column = c;
            *row = r;
            return true;
        }
    }
    return false;
}

int32_t KvSpreadSheet::MouseDown(int32_t x, int32_t y, int32_t* row) {
    const int32_t hit = KvFullTable::MouseDown(x, y, row);
    if (hit != kvgridcell) return hit;
    const int32_t c = clickedcolumn, r = clickedrow;
    if (selection != noselection && clickmodifiers == 2) {
        SelectRange(firstcolumn, firstrow, c, r);
        return hit;
    }
    const int64_t now = Ticks();
    if (now - clicktick <= 60 && std::abs(x - clickx) <= 1 && std::abs(y - clicky) <= 1) {
        // Forgetting the click keeps a quick third click from pairing with the second; it starts a
        // new single click instead.
        clicktick = -1000;
        DoubleClick(x, y);
        return kvtabledouble;
    }
    clicktick = now;
    clickx = x;
    clicky = y;
    SelectCell(c, r);
    return hit;
}

int32_t KvSpreadSheet::DoubleClick(int32_t, int32_t) { return 0; }

bool KvSpreadSheet::MouseOk4Drag(int32_t x, int32_t y) {
    if (KvFullTable::MouseOk4Drag(x, y)) return true;
    int32_t c, r;
    return selection != noselection && CellAt(x, y, &c, &r);
}

bool KvSpreadSheet::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (KvFullTable::MouseDrag(x0, y0, x, y)) return true;
    int32_t c, r;
    if (selection == noselection || !CellAt(x, y, &c, &r)) return false;
    SelectRange(firstcolumn, firstrow, c, r);
    Draw();
    return true;
}

bool KvSpreadSheet::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (KvFullTable::MouseDrop(x0, y0, x, y)) return true;
    return MouseDrag(x0, y0, x, y);
}

bool KvSpreadSheet::KeyDown(uint8_t key, uint8_t modifiers) {
    const bool command = modifiers == 8 || modifiers == 16;
    if ((key == 'c' || key == 'C') && command) {
        Copy();
        return false;
    }
    if ((key == 'v' || key == 'V') && command) {
        Paste();
        return true;
    }
    if (selection == noselection) return false;
    const bool arrow = key >= 28 && key <= 31;
    auto move = [&](int32_t& c, int32_t& r) {
        if (key == 28 && c > 0) --c;
        if (key == 29 && c < columncount - 1) ++c;
        if (key == 30 && r > 0) --r;
        if (key == 31 && r < rowcount - 1) ++r;
    };
    if (modifiers) {
        // Widening starts from a single cell, so the far corner is first set to that cell.
        if (selection == onecell) {
            selection = cellrange;
            lastcolumn = firstcolumn;
            lastrow = firstrow;
        }
        if (arrow) move(lastcolumn, lastrow);
        if (key == 13) EditSelection();
        order();
    } else {
        // A plain key other than Return shrinks a range to its first corner before the arrow moves
        // it: with (1, 1) to (3, 4) selected, the right arrow selects (2, 1). Return leaves the
        // range whole for EditSelection.
        if (key != 13) SelectCell(firstcolumn, firstrow);
        if (arrow) {
            move(firstcolumn, firstrow);
            SelectCell(firstcolumn, firstrow);
        }
        if (key == 13) EditSelection();
    }
    return arrow;
}
