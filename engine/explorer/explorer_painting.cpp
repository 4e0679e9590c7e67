/*
 * Draws the small parts that table rows are put together from: framed cells, text, row numbers,
 * kind boxes and colour dots. The drawing helpers set the colours they need themselves and leave
 * them changed afterwards. A cell has to be painted before its text or box, since its solid fill
 * covers what lies beneath.
 */
#include "engine/explorer/explorer_painting.h"

#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/explorer/root_explorer.h"
#include "engine/graphics/grenv.h"

void drawcell(int32_t x, int32_t y0, int32_t w, int32_t y1, uint32_t pen, uint32_t fill) {
    grsetcolor(pen);
    grsetfill(grfillsolid, fill);
    grrectangle(x, y0, x + w + 1, y1 + 1);
}

void drawtext(int32_t x, int32_t y, const std::string& text, uint32_t colour, bool bold) {
    if (bold) hostcb.fontstyle(1);
    grsetcolor(colour);
    grouttext(x, y, text.c_str());
    // Bold is a state of the host, so it is turned off again; later plain text would otherwise
    // come out bold.
    if (bold) hostcb.fontstyle(0);
}

void drawrownumber(int32_t x, int32_t y, int32_t row, uint32_t colour) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d", row + 1);
    grsetcolor(colour);
    grouttext(x + 2, y, number);
    grouttext(x + 3, y, number);
}

void drawkindbox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t fill, const char* label) {
    grsetcolor(0x000000);
    grsetfill(grfillsolid, fill);
    grrectangle(x0, y0, x1, y1);
    drawtext(x0 + 2, y0 - 1, label, 0xFFFFFF, true);
}

void drawcolourdot(int32_t x, int32_t y, int32_t colour) {
    if (colour < 0 || colour >= kvnocolour) return;
    const auto c = static_cast<uint32_t>(colour);
    grsetcolor(c);
    grsetfill(grfillsolid, c);
    grcircle(x, y, 5);
}

bool kindlabel(filekind kind, const char** label, uint32_t* fill) {
    switch (kind) {
        case filekind::classification: *label = "Classification", *fill = 16744448; return true;
        case filekind::clustering: *label = "Clustering", *fill = 8323072; return true;
        case filekind::classmarking: *label = "Class-Marking", *fill = 32512; return true;
        case filekind::tree: *label = "Tree File", *fill = 4210880; return true;
        case filekind::dataset: *label = "Dataset", *fill = 33023; return true;
        // The outputs stay unwritten for this kind, so callers must test the result before using
        // them.
        case filekind::unknown: break;
    }
    return false;
}
