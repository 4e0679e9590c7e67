// Cell painters shared by the tables of the result windows (gene table,
// colour table, search results): the row background of a row by its state, a cell filled
// in a group's colour, the red crossed "Unc." cell of an unclassified gene,
// text clipped to its cell, and the fit colour.
//
// Row states and their colours (COLORREF):
//   selected row         0xA06060, white text
//   marked (range) row   0xA08080, white text
//   rows 1, 3, 5 ...     0xE0E0E0, black text
//   rows 0, 2, 4 ...     0xF0F0F0, black text
// Every cell gets a 0xB0B0B0 separator line at its left edge.
//
// Threads: GUI thread (they draw through grenv).
#pragma once

#include <cstdint>
#include <vector>

struct tablerowstyle {
    uint32_t fill;
    uint32_t text;
    bool plain;  // neither selected nor marked
};

// The style of data row `row` with `selected` the table's selected row and
// `marks` its per-row range flags.
tablerowstyle tablerowstyleof(int32_t row, int32_t selected, const std::vector<uint8_t>& marks);
// The cell x..xe, y0..y1 filled in the row's colour, its separator at x.
void tablecellbackground(const tablerowstyle& style, int32_t x, int32_t y0, int32_t xe, int32_t y1);
// The cell's box (x + 1, y0 + 1 .. xe - 1, y1 - 1) outlined and filled in
// `colour`.
void tablecolourcell(uint32_t colour, int32_t x, int32_t y0, int32_t xe, int32_t y1);
// The box of a cell w wide in red 0x0000FF, crossed by a black X of six
// strokes, and "Unc." centred (offset (w - 21) / 2, at least 0); with halo
// the text is embossed in its light form, else in its dark form.
void tableunclassifiedcell(int32_t x, int32_t y0, int32_t w, int32_t y1, bool light);
// Black text at (x, y0) clipped horizontally to x .. right (the host's clip
// rectangle's top and bottom kept, the previous clip restored afterwards).
void tableclippedtext(int32_t x, int32_t y0, int32_t right, const char* text);
// The fit cell's colour: u = trunc(fit x 255) held to 0..255 (fits run from
// -1 to 1); red 255 - u, green u, blue 0.
uint32_t fitcellcolour(float fit);
