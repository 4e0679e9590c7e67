// Painting pieces shared by the explorer's and the browsers' tables.
// Colours are COLORREF (0x00BBGGRR).  GUI thread, inside a drawing bracket.
#pragma once

#include <cstdint>
#include <string>

#include "engine/explorer/project_explorer.h"

// A cell filled and outlined from (x, y0) to (x + w + 1, y1 + 1).
void drawcell(int32_t x, int32_t y0, int32_t w, int32_t y1, uint32_t pen, uint32_t fill);
// Text at (x, y) in the colour; bold when asked (the host's font style).
void drawtext(int32_t x, int32_t y, const std::string& text, uint32_t colour, bool bold = false);
// "%3d" of the row number + 1, twice one pixel apart, for weight.
void drawrownumber(int32_t x, int32_t y, int32_t row, uint32_t colour);
// A label box from (x0, y0) to (x1, y1), outlined black, filled, with the
// label in white bold at x0 + 2.
void drawkindbox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t fill, const char* label);
// A filled disc of radius 5 centred at (x, y); nothing for "no colour".
void drawcolourdot(int32_t x, int32_t y, int32_t colour);

// The explorer's label and fill of a file kind; false for a file of no kind.
bool kindlabel(filekind kind, const char** label, uint32_t* fill);
