/*
 * Paints single table cells through the gr drawing calls and keeps no state of its own. The row
 * style picks the fill, the background covers the whole cell, and the colour box, cross or text
 * goes on top, so the background has to be drawn first.
 */
#include "engine/graphics/table_cells.h"

#include <algorithm>
#include <cmath>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

tablerowstyle tablerowstyleof(int32_t row, int32_t selected, const std::vector<uint8_t>& marks) {
    // Selection is tested before the marks, so a row that is both gets the selected colour; row >=
    // 0 keeps row -1 from matching a selected of -1.
    if (row == selected && row >= 0) return {0xA06060, 0xFFFFFF, false};
    // marks may be shorter than the table: rows past its end count as unmarked.
    if (row >= 0 && size_t(row) < marks.size() && marks[size_t(row)]) return {0xA08080, 0xFFFFFF, false};
    return {(row & 1) ? 0xE0E0E0u : 0xF0F0F0u, 0x000000, true};
}

void tablecellbackground(const tablerowstyle& style, int32_t x, int32_t y0, int32_t xe, int32_t y1) {
    grsetcolor(style.fill);
    grsetfill(grfillsolid, style.fill);
    grrectangle(x, y0, xe, y1);
    grsetcolor(0xB0B0B0);
    grline(x, y0, x, y1);
}

void tablecolourcell(uint32_t colour, int32_t x, int32_t y0, int32_t xe, int32_t y1) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(x + 1, y0 + 1, xe - 1, y1 - 1);
}

void tableunclassifiedcell(int32_t x, int32_t y0, int32_t w, int32_t y1, bool light) {
    tablecolourcell(0x0000FF, x, y0, x + w - 1, y1);
    grsetcolor(0x000000);
    grline(x + 1, y0 + 1, x + w - 3, y1 - 2);
    grline(x + 2, y0 + 1, x + w - 3, y1 - 3);
    grline(x, y0 + 2, x + w - 4, y1 - 2);
    grline(x + w - 3, y0 + 1, x + 1, y1 - 2);
    grline(x + w - 4, y0 + 1, x + 1, y1 - 3);
    grline(x + w - 3, y0 + 2, x + 2, y1 - 2);
    grhalotext(x + std::max(0, (w - 21) / 2), y0 + 3, "Unc.", light);
}

void tableclippedtext(int32_t x, int32_t y0, int32_t right, const char* text) {
    int32_t l = 0, t = 0, r = 0, b = 0;
    const bool clipped = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
    hostcb.setgrclipping(x, clipped ? t : y0, right, clipped ? b : y0 + 14);
    grsetcolor(0x000000);
    grouttext(x, y0, text);
    if (clipped)
        hostcb.setgrclipping(l, t, r, b);
    else
        hostcb.setgrclipping(0, 0, 0, 0);
}

uint32_t fitcellcolour(float fit) {
    const double scaled = double(fit) * 255.0;
    // A non-finite fit becomes 0, hence pure red, because converting NaN to an integer is
    // undefined. A fit of 0.5 gives 127.5, u = 127 and the colour 0x007F80.
    const int32_t u = std::isfinite(scaled) ? int32_t(std::clamp(std::trunc(scaled), 0.0, 255.0)) : 0;
    return uint32_t(255 - u) | (uint32_t(u) << 8);
}
