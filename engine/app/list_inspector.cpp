/*
 * Builds, paints and runs a modal dialog around one table, in which a row number is directly a
 * position in the borrowed `genes` and `fit` arrays. The table holds no gene data: while painting
 * it reads the list back through its `owner` pointer. Painting happens inside a BeginDraw/EndDraw
 * bracket opened by the event methods, and DrawContents relies on that bracket. The size travels
 * through the preferences: the opener and constructor read it, the destructor writes it back for
 * the next opening.
 */
#include "engine/app/list_inspector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/app/chip_application.h"
#include "engine/app/curves_inspector.h"
#include "engine/app/gene_texts.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/graphics/table_cells.h"

namespace {

void filledrect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(l, t, r, b);
}

// Horizontal shift that centres a text of `chars` characters in a cell of
// `width` pixels, as the number and fit columns place their texts.
int32_t centred(int32_t width, size_t chars) { return (width - 8 - 3 * static_cast<int32_t>(chars)) / 2; }

}  // namespace

// ---- the table ---------------------------------------------------------------------

KvGeneListTable::KvGeneListTable(ListInspector* owner_, int32_t columns, int32_t x, int32_t y, int32_t width,
                                 int32_t height)
    : KvTable(columns, x, y, width, height), owner(owner_) {
    selectionmode = 0;  // single selection
    SetVeilWhenEmpty(false);
}

void KvGeneListTable::ColumnHint(int32_t column, char* text) { KvTable::ColumnHint(column, text); }

void KvGeneListTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The row is checked against the list as well, because it indexes `genes` and `fit` directly
    // below.
    if (!owner || row < 0 || row >= owner->count) return;
    const uint32_t gene = owner->genes[row];
    const tablerowstyle style = tablerowstyleof(row, selectedrow, rowflags);
    const uint32_t ink = style.text;
    const float span = static_cast<float>(x1 - x0 - 1);
    // The position is kept as a float and truncated per column, so rounding losses do not add up.
    // With x0 = 10, a span of 479 and widths 0.1 and 0.3, the columns start at 10, 57 (57.9) and
    // 201 (201.6).
    float pos = static_cast<float>(x0);
    char text[64];
    for (int32_t c = 0; c < columncount; ++c) {
        const float w = span * columnwidths[static_cast<size_t>(c)];
        const int32_t x = static_cast<int32_t>(pos);
        const int32_t width = static_cast<int32_t>(w);
        tablecellbackground(style, x, y0, x + width, y1);
        grsetcolor(ink);
        switch (c) {
            case 0:
                // This fill covers the cell background just drawn, so the number column keeps its
                // own colour whatever the row's style.
                filledrect(x, y0, x + width - 1, y1 - 1, owner->numbercolour);
                std::snprintf(text, sizeof text, "%3d", row + 1);
                grhalotext(x + centred(width, std::strlen(text)), y0 + 3, text, false);
                break;
            case 1:
            case 2: {
                const char* t = c == 1 ? genename(gene) : genedescription(gene);
                grsetcolor(ink);
                // The text is drawn twice, one pixel apart, to look bolder.
                grouttext(x + 2, y0, t);
                grouttext(x + 3, y0, t);
                break;
            }
            case 3: {
                // Without fit values, or for a gene marked missing, the cell keeps just its
                // background.
                const float v = owner->fit ? owner->fit[row] : kv_missing;
                if (ismissing(v)) break;
                std::snprintf(text, sizeof text, "%.2f %%", static_cast<double>(v) * 100.0);
                // For "75.00 %" (7 characters) in a cell 100 pixels wide the shift is (100 - 8 -
                // 21) / 2 = 35.
                const int32_t shift = centred(width, std::strlen(text));
                // Fractions colour the cell from red (0) to green (1).
                if (v >= 0.0f && v <= 1.0f) {
                    // 255 * (c8 + 1) equals 256 * c8 + (255 - c8), which puts c8 into the green
                    // byte and the rest into the red one. For v = 0.5, c8 is 127 and the colour
                    // 0x7F80; v = 0 gives 0x00FF and v = 1 gives 0xFF00.
                    const uint32_t c8 = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(v * 255.0f), 0, 255));
                    filledrect(x + 1, y0 + 1, x + width - 1, y1 - 1, 255u * (c8 + 1));
                    grhalotext(x + shift, y0 + 3, text, false);
                } else {
                    // A value outside 0..1 has no place on the colour scale, so 1.2 appears as
                    // plain black "120.00 %".
                    grsetcolor(0x000000);
                    grouttext(x + shift, y0, text);
                }
                break;
            }
            default:
                break;
        }
        pos += w;
    }
}

// ---- the dialog ----------------------------------------------------------------------

ListInspector::ListInspector(const char* title_, int32_t width, int32_t height, const uint32_t* genes_, int32_t count_,
                             const char* label_, uint32_t numbercolour_, const float* fit_)
    : KvDialog(title_, width, height, nullptr),
      genes(genes_),
      count(genes_ ? std::max(count_, 0) : 0),
      label(label_),
      numbercolour(numbercolour_),
      fit(fit_) {
    // The remembered size replaces the width and height passed in; those count only when there are
    // no preferences. This has to come before the buttons and the table, which are placed from it.
    if (const ZMPreferences* prefs = currentpreferences()) {
        clientwidth = prefs->listinspx;
        clientheight = prefs->listinspy;
    }
    const int32_t w = clientwidth, h = clientheight;
    copy = newbutton(w - 150, h - 24, 140, "Copy data into clipboard", "Copy data into clipboard");
    close = newbutton(w - 210, h - 24, 50, "Close the dialog (ESC)", " Close");
    curves = newbutton(10, h - 24, 80, "Show all curves", "Show curves");
    const bool withfit = fit != nullptr;
    // The fourth column exists only with fit values, and the titles and widths set below must stay
    // within the number of columns chosen here.
    table = std::make_unique<KvGeneListTable>(this, withfit ? 4 : 3, 10, 30, w - 20, 198);
    forwardtable = table.get();
    forward.ondrop = childredraw::none;
    table->SetColumnTitle(0, "Num");
    table->SetColumnTitle(1, "Orf");
    table->SetColumnTitle(2, "Description");
    table->columnwidths[0] = 0.1f;
    table->columnwidths[1] = 0.3f;
    if (withfit) {
        table->SetColumnTitle(3, "Fit");
        table->columnwidths[2] = 0.4f;
        table->columnwidths[3] = 0.205f;
    } else {
        table->columnwidths[2] = 0.605f;
    }
    table->SetRowCount(count);
    SetCanResize(true);
    // These are borrowed pointers, so the buttons must exist by now and must not be replaced while
    // the dialog lives.
    hintbuttons = {copy.get(), close.get(), curves.get()};
}

ListInspector::~ListInspector() {
    if (ZMPreferences* prefs = currentpreferences()) {
        prefs->listinspx = clientwidth;
        prefs->listinspy = clientheight;
    }
}

// Keeps the buttons in a strip at the bottom and gives the table the remaining height. At 500 x
// 260 the table spans y = 30 to 226 and the buttons start at y = 237; copy covers x = 280 to 420
// and close 430 to 480.
void ListInspector::layout() {
    const int32_t w = clientwidth, h = clientheight;
    copy->SetBounds(w - 220, h - 23, 140, 16);
    close->SetBounds(w - 70, h - 23, 50, 16);
    curves->SetBounds(10, h - 23, 80, 16);
    table->SetBounds(10, 30, w - 20, h - 64);
}

void ListInspector::DrawContents() {
    const int32_t w = clientwidth, h = clientheight;
    // The panel covers the whole client area, so it has to be painted before the texts and
    // controls.
    grgradientpanel(0, 0, w, h);
    grhalotext(20, 10, label ? label : "Gene list inspector.", true);
    char size[32];
    std::snprintf(size, sizeof size, "Size %d", count);
    grsetcolor(0x000000);
    grouttext(w - 60, 7, size);
    grouttext(w - 59, 7, size);
    copy->Draw();
    close->Draw();
    curves->Draw();
    table->Draw();
}

// The arguments are ignored: layout() and DrawContents() read `clientwidth` and `clientheight`,
// which must already hold the new size.
void ListInspector::Resize(int32_t, int32_t, uint8_t) {
    layout();
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

// Paints without calling layout(), so the controls stand where the constructor or an earlier
// Resize put them.
void ListInspector::FormCreate() {
    BeginDraw();
    DrawContents();
    EndDraw();
}

void ListInspector::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13) Close(0);
}

std::string ListInspector::CopyText() const {
    std::string text;
    // Large enough for any finite float: a tab, a sign, 41 digits, the point, two decimals and the
    // terminator take 47 bytes.
    char value[48];
    for (int32_t i = 0; i < count; ++i) {
        text += flatcell(genename(genes[i]));
        text += '\t';
        text += flatcell(genedescription(genes[i]));
        if (fit) {
            // The fraction becomes a percentage without a sign, so 0.873 is written as "87.30".
            std::snprintf(value, sizeof value, "\t%.2f", static_cast<double>(fit[i]) * 100.0);
            text += value;
        }
        text += '\n';
    }
    return text;
}

void ListInspector::copydata() {
    // With a handler set, the copy is left entirely to it: neither CopyText() nor the message
    // below is used.
    if (copyhandler) {
        copyhandler->copytoclipboard();
        return;
    }
    KvString text;
    text.Append(CopyText().c_str());
    hostcb.txt2clipboard(text.text());
    showmsg(0, "Clipboard filled.");
}

// Opens one drawing bracket for the whole click and tries the buttons before the table. The button
// branches return without EndDraw, counting on a successful press having closed the bracket as
// `buttonclicked` does. A new branch must likewise leave the bracket closed exactly once.
void ListInspector::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*copy, x, y)) {
        copydata();
        // Only the dialog's own copy ends it, with result 1; after a handler's copy the list stays
        // open.
        if (!copyhandler) Close(1);
        return;
    }
    if (PressedClose(*close, x, y, 0)) return;
    if (Pressed(*curves, x, y)) {
        int32_t w = 600, h = 400;
        if (const ZMPreferences* prefs = currentpreferences()) {
            w = prefs->profinspx;
            h = prefs->profinspy;
        }
        // The nested inspector borrows this dialog's list and label, which is sound because Show()
        // is modal and the inspector is destroyed at the end of this block.
        CurvesInspector inspector("View cluster profiles", w, h, genes, count, label);
        inspector.Show();
        return;
    }
    int32_t row = -1;
    const int32_t result = table->MouseDown(x, y, &row);
    if (result != kvtablemissed) {
        // A header click redraws the whole table here before the bracket closes.
        if (result == kvtableheader) table->Draw();
        EndDraw();
        Repaint();
        return;
    }
    // The click hit nothing, so the bracket is closed without a repaint.
    EndDraw();
}

void openlistinspector(const uint32_t* genes, int32_t count, const char* label, uint32_t numbercolour,
                       const float* fit, chipinfo* copyhandler) {
    // The host's form takes the remembered size at once, as the dialog lays
    // itself out at it; the user may still make it as small as the usual
    // 500 x 260.
    int32_t w = 500, h = 260;
    if (const ZMPreferences* prefs = currentpreferences()) {
        w = prefs->listinspx;
        h = prefs->listinspy;
    }
    ListInspector inspector("Inspect Gene List", w, h, genes, count, label, numbercolour, fit);
    // The minimum never exceeds the starting size: a remembered width of 420 gives a minimum of
    // 420, while 900 gives 500.
    inspector.SetMinSize(std::min(w, 500), std::min(h, 260));
    // Must be set before Show(), which runs the dialog until it closes; MouseDown reads the
    // handler on each copy.
    inspector.copyhandler = copyhandler;
    inspector.Show();
}
