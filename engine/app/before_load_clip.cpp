/*
 * Shows a dialog with a made-up table that demonstrates the clipboard layout, and reports whether
 * the user wants to go on. beforeloadclipdialog runs the dialog and turns its closing code into a
 * bool. The table's contents are not stored: DrawRow asks CellText for each cell's text while
 * painting, so the sample follows from row and column numbers alone.
 */
#include "engine/app/before_load_clip.h"

#include <cstdio>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/table_cells.h"

namespace {

constexpr uint32_t namecolour = 0x0000FF;
constexpr uint32_t descriptioncolour = 0x00A0FF;
constexpr uint32_t valuecolour = 0x008000;

}  // namespace

KvClipBoardTable::KvClipBoardTable(int32_t columns, int32_t left_, int32_t top_, int32_t width_, int32_t height_)
    : KvTable(columns, left_, top_, width_, height_) {}

void KvClipBoardTable::ColumnHint(int32_t column, char* text) { KvTable::ColumnHint(column, text); }

// Row 0 gives the column titles, where column 2 becomes "Value 1". Below it, column 2 of row 7
// reads "102.7". The text is cut to fit size.
void KvClipBoardTable::CellText(int32_t row, int32_t column, char* text, size_t size) {
    if (row == 0) {
        if (column == 0)
            std::snprintf(text, size, "Orf");
        else if (column == 1)
            std::snprintf(text, size, "Description");
        else
            std::snprintf(text, size, "Value %d", column - 1);
    } else if (column == 0) {
        std::snprintf(text, size, "Name %3d", row);
    } else if (column == 1) {
        std::snprintf(text, size, "Descr %3d", row);
    } else {
        std::snprintf(text, size, "%d.%d", column + 100, row);
    }
}

void KvClipBoardTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const tablerowstyle style = tablerowstyleof(row, selectedrow, rowflags);
    const uint32_t ink = style.text;
    // The column widths are fractions of this pixel width.
    const float cells = static_cast<float>(x1 - x0 - 1);
    float pos = static_cast<float>(x0);
    char text[32];
    // Painting stops after six columns even if the table was built with more.
    for (int32_t c = 0; c < columncount && c < 6; ++c) {
        const float next = pos + cells * columnwidths[static_cast<size_t>(c)];
        // Edges are truncated from a running float position, so rounding errors do not add up.
        // With a width of 100 from 0 and six equal columns, the first edges fall at 16 and 33.
        const int32_t x = static_cast<int32_t>(pos), xn = static_cast<int32_t>(next);
        tablecellbackground(style, x, y0, xn, y1);
        CellText(row, c, text, sizeof text);
        // Names and descriptions are coloured in every row, the value columns only in the title
        // row; the other value cells keep the row style's background.
        if (c < 2 || row == 0) {
            const uint32_t cell = c == 0 ? namecolour : c == 1 ? descriptioncolour : valuecolour;
            grsetcolor(cell);
            grsetfill(grfillsolid, cell);
            grrectangle(x, y0, xn - 1, y1 - 1);
            // Twice, one pixel apart, for weight; the value names stand
            // further right.
            const int32_t tx = x + (c < 2 ? 2 : 17);
            grsetcolor(0xFFFFFF);
            grouttext(tx, y0, text);
            grouttext(tx + 1, y0, text);
        } else {
            const int32_t length = static_cast<int32_t>(std::strlen(text));
            // An 80 pixel cell with "102.7" gives (80 - 8 - 15) / 2 = 28 pixels of indent. The
            // clamp below keeps long text in a narrow cell from starting left of it.
            int32_t d = (xn - x - 8 - 3 * length) / 2;
            if (d < 0) d = 0;
            grsetcolor(ink);
            grouttext(x + d, y0, text);
        }
        pos = next;
    }
}

BeforeLoadClip::BeforeLoadClip(const char* title_, int32_t width, int32_t height)
    : KvDialog(title_, width, height, nullptr) {
    const int32_t w = width, h = height;
    getdata = newbutton(w - 150, h - 24, 140, "Get Data From Clipboard", " Get Data From Clipboard");
    cancel = newbutton(w - 210, h - 24, 50, "Close the dialog (ESC)", " Cancel");
    help = newbutton(10, h - 24, 50, "Show Help", "   Help");
    table = std::make_unique<KvClipBoardTable>(6, 10, 30, w - 20, 198);
    forwardtable = table.get();
    forward.ondrop = childredraw::rows;
    table->SetVeilWhenEmpty(false);
    // Row 0 holds the titles, which leaves 199 sample genes.
    table->SetRowCount(200);
    // DrawRow paints the titles as row 0, so a header band would show them twice.
    table->headershown = 0;
    table->selectionmode = 0;
    hintbuttons = {getdata.get(), cancel.get(), help.get()};
}

BeforeLoadClip::~BeforeLoadClip() = default;

void BeforeLoadClip::FormCreate() {
    BeginDraw();
    // The panel covers the whole client area, so it has to be painted before the texts, buttons
    // and table.
    grgradientpanel(0, 0, clientwidth, clientheight);
    grhalotext(20, 10, "Copy your data into the clipboard formatted as shown in the following table.", true);
    grhalotext(20, 26, "Note that the description colum (Orange) is not required.", true);
    getdata->Draw();
    cancel->Draw();
    help->Draw();
    table->Draw();
    EndDraw();
    Repaint();
}

void BeforeLoadClip::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13) Close(1);
}

void BeforeLoadClip::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (KvButton* b = Pressed({getdata.get(), cancel.get(), help.get()}, x, y)) {
        // Help leaves the dialog open; the other two buttons close it with 1 or 0.
        if (b == help.get())
            hostcb.showhelp(helptopic);
        else
            Close(b == getdata.get() ? 1 : 0);
        return;
    }
    int32_t row = -1;
    const int32_t hit = table->MouseDown(x, y, &row);
    // A click on the table repaints its rows alone; a click that misses both buttons and table
    // changes nothing.
    if (hit != kvtablemissed) table->DrawRows();
    EndDraw();
    if (hit != kvtablemissed) Repaint();
}

bool beforeloadclipdialog() {
    BeforeLoadClip dialog("Get Data From Clipboard", 500, 260);
    // Any closing code other than 1 counts as a refusal.
    return dialog.Show() == 1;
}
