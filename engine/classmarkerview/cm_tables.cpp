// The reorder, run-parameter and gene tables of a class-marker page
// (cm_tables.h).
#include "engine/classmarkerview/cm_tables.h"

#include <cmath>
#include <cstdio>

#include "engine/classmarkerview/display3.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// One column of a table: the heading, the share of the row width it takes, and the text shown as
// its hint. One array of these per table feeds both the constructor, through setcolumns, and
// ColumnHint, so a heading and its hint cannot drift to different columns.
struct columnspec {
    const char* title;
    float width;
    const char* hint;
};

// The entry order is the column number that DrawRow switches on, so moving an entry means moving
// its case as well. In each of the three arrays the widths add up to 1.005, not 1: in a row 1001
// pixels wide the cells span 1005 pixels, so the last one reaches past the right edge and leaves
// no unpainted gap there.
const columnspec reordercolumns[4] = {
    {"Class Name", 0.4f, "Class Name"},
    {"Old Num", 0.1f, "Old Position"},
    {"New Num", 0.1f, "New Position"},
    {"Experiment", 0.405f, "Experiment Name"},
};
const columnspec paramcolumns[3] = {
    {"Num", 0.05f, "Num"},
    {"Parameter Name", 0.5f, "Parameter Name"},
    {"Parameter Value", 0.455f, "Parameter Value"},
};
const columnspec genecolumns[4] = {
    {"Num", 0.08f, "Num"},
    {"Name", 0.35f, "Name"},
    {"Description", 0.35f, "Description"},
    {"Reject Reason", 0.225f, "Reject Reason"},
};

// Copies headings and widths into the table, stopping at the shorter of the table's column count
// and the array. A table built with more columns than the array has keeps its earlier titles and
// widths for the rest.
void setcolumns(KvTable& t, const columnspec* columns, int32_t n) {
    t.selectionmode = 0;
    for (int32_t c = 0; c < t.columncount && c < n; ++c) {
        t.SetColumnTitle(c, columns[c].title);
        t.columnwidths[size_t(c)] = columns[c].width;
    }
}

// An unknown column leaves `text` as it was. The caller's buffer must hold KvTable::titlesize + 16
// bytes, because that is the limit given to snprintf.
void hint(const columnspec* columns, int32_t n, int32_t column, char* text) {
    if (column >= 0 && column < n) std::snprintf(text, KvTable::titlesize + 16, "%s", columns[column].hint);
}

// Sets the pen as well as the fill, so the rectangle's outline has the colour of its inside. The
// pen stays changed afterwards; code that draws text after a fill must set its own colour again.
void fill(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(l, t, r, b);
}

// One cell as the painter hands it to a table: its left edge and width,
// and the row's text colour (already the pen).
struct cellplace {
    int32_t column;
    float x, w;
    uint32_t text;
};

// The row painting shared by the tables: per column the background (the
// selected row, a range-marked row, odd or even), the shaded strip at the
// left of an ordinary row's first column, the separator, then the cell's
// text through `cell`; at last the row's top line.  `darkstrip` gives the
// darker strip of the reorder table's odd rows.
template <typename F>
void paintrow(const KvTable& t, int32_t row, bool odd, bool darkstrip, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              F cell) {
    // A row that is both selected and marked takes the selected background, since that test comes
    // first below; the text colour is the same for both.
    const bool selected = row == t.selectedrow;
    // The flags may be shorter than the table; rows beyond their end count as unmarked.
    const bool marked = size_t(row) < t.rowflags.size() && t.rowflags[size_t(row)];
    const uint32_t text = selected || marked ? 0xFFFFFF : 0x000000;
    const uint32_t odds[3] = {darkstrip ? 0xC0C0C0u : 0xD0D0D0u, darkstrip ? 0xB0B0B0u : 0xC0C0C0u,
                              darkstrip ? 0xA0A0A0u : 0xB0B0B0u};
    const uint32_t evens[3] = {0xE0E0E0, 0xD0D0D0, 0xC0C0C0};
    const uint32_t* strip = odd ? odds : evens;
    // The position is summed as a float and cut to whole pixels only for drawing. With cells 100.4
    // wide from 0, the edges fall at 0, 100, 200 and 301, and each cell ends where the next
    // begins, so rounding opens no gaps.
    float x = float(x0);
    for (int32_t c = 0; c < t.columncount; ++c) {
        const float w = float(x1 - x0 - 1) * t.columnwidths[size_t(c)];
        const int32_t xi = int32_t(x);
        fill(xi, y0, int32_t(x + w), y1, selected ? 0xA06060 : marked ? 0xA08080 : odd ? 0xE0E0E0 : 0xF0F0F0);
        // Drawn over the background just filled, as three bands across the first 8 pixels: 4
        // pixels of the lightest shade at the right, then 2 and 2 of the darker ones towards the
        // edge.
        if (c == 0 && !selected && !marked) {
            fill(xi + 4, y0, xi + 8, y1, strip[0]);
            fill(xi + 2, y0, xi + 4, y1, strip[1]);
            fill(xi, y0, xi + 2, y1, strip[2]);
        }
        // The separator has to follow the background, which would cover it. The pen is then set
        // back to the text colour, as cellplace promises to the cell painter.
        grsetcolor(0xB0B0B0);
        grline(xi, y0, xi, y1);
        grsetcolor(text);
        cell(cellplace{c, x, w, text});
        x += w;
    }
    // Kept until after the loop because each cell's background starts at y0 and would paint over
    // the line.
    grsetcolor(0xB0B0B0);
    grline(x0, y0, x1, y0);
}

// The x of a number centred in a cell, k its width allowance.
int32_t centred(const cellplace& c, int32_t k) { return int32_t(c.x) + 3 + (int32_t(c.w - 3.0f - float(k)) >> 1); }

// Draws the text a second time one pixel to the right, which thickens the strokes like bold type.
void twice(int32_t x, int32_t y, const char* text) {
    grouttext(x, y, text);
    grouttext(x + 1, y, text);
}

// Null for an index outside the matrix, and also when the matrix holds a null entry there, so
// callers must test the result.
const objdatatype* geneat(int32_t i) {
    return i >= 0 && size_t(i) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(i)] : nullptr;
}

// Any value but 0 gives "Yes", -1 included. Settings that use -1 for "not known" must be tested
// before they come here.
const char* yesno(int32_t v) { return v ? "Yes" : "No"; }

}  // namespace

// Statuses 0 to 5 return a literal and leave `buffer` untouched, so use the returned pointer and
// not the buffer.
const char* cmrejectreason(int32_t status, char* buffer, size_t size) {
    switch (status) {
    case 0: return "";
    case 1: return "Failed to pass threshold";
    case 2: return "Failed to pass Fold Change";
    case 3: return "Failed : Missing value(s)";
    case 4: return "Failed to pass Absolute Change";
    case 5: return "Failed: can't log nonpositive values";
    default: std::snprintf(buffer, size, "Failed (reason %d)", status); return buffer;
    }
}

// Only statuses outside 0 to 5 use the static buffer: a second such call changes the text an
// earlier one returned, while the literals stay as they are.
const char* cmrejectreason(int32_t status) {
    static char buffer[64];
    return cmrejectreason(status, buffer, sizeof buffer);
}

// ---- reorder table -------------------------------------------------------------

KvZMReorderTable::KvZMReorderTable(int32_t columns, int32_t x, int32_t y, int32_t w, int32_t h, Display3* p)
    : KvTable(columns, x, y, w, h), display(p) {
    setcolumns(*this, reordercolumns, 4);
}

void KvZMReorderTable::ColumnHint(int32_t column, char* text) { hint(reordercolumns, 4, column, text); }

// Row r counts from the start of the selected group. It is turned into a position on the page, and
// `sampleorder` then gives the sample now standing there. With a group that begins at 5, row 2 is
// position 7.
void KvZMReorderTable::DrawRow(int32_t r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const Display3& p = *display;
    // With no valid group selected there is no start to count from, so the row is left unpainted.
    if (p.classes.selclass < 0 || p.classes.selclass >= p.classes.nbrclass) return;
    // 1.
    const int32_t pos = r + p.classes.begclass[size_t(p.classes.selclass)];
    // Keeps the lookup in `sampleorder` within the page's sample limit.
    if (pos < 0 || pos >= kv_maxpagesamples) return;
    const int32_t s = p.sampleorder[size_t(pos)];
    // 2.
    const int32_t g = p.GroupOfSample(s);
    if (g < 0) {
        txtprintf(0x10000FF, "Table internal error (0)\n");
        return;
    }
    char text[300];
    // The banding follows the position, not the row: in a group that begins at 5 the first row is
    // painted as odd.
    paintrow(*this, r, pos & 1, true, x0, y0, x1, y1, [&](const cellplace& c) {
        switch (c.column) {
        case 0: {
            const int32_t xi = int32_t(c.x);
            // The palette repeats after 15 groups, so group 16 has the colour of group 1. The
            // one-pixel inset keeps the separator and the top line visible.
            fill(xi + 1, y0 + 1, int32_t(c.x + c.w) - 1, y1 - 1, grpalette[uint32_t(g) % 15u]);
            std::snprintf(text, sizeof text, "%.20s", p.classes.classname[size_t(g)].c_str());
            grhalotext(xi + 3, y0 + 3, text, false);
            break;
        }
        case 1:
            // The sample's old number, then how far it has moved: sample 7 now at position 4 reads
            // "7 [ -3 ]", and one that has not moved shows 0.
            std::snprintf(text, sizeof text, "%d [ %d ]", s, pos - s);
            grsetcolor(c.text);
            grouttext(centred(c, 42), y0, text);
            break;
        case 2:
            std::snprintf(text, sizeof text, "%d", pos);
            grouttext(centred(c, 12), y0, text);
            break;
        case 3:
            grouttext(int32_t(c.x) + 3, y0,
                      size_t(s) < curmatrix.expnames.size() ? curmatrix.expnames[size_t(s)].c_str() : "");
            break;
        default: break;
        }
    });
}

// ---- run-parameter table -----------------------------------------------------

KvZMTabInfoParamTable::KvZMTabInfoParamTable(int32_t columns, int32_t x, int32_t y, int32_t w, int32_t h, Display3* p)
    : KvTable(columns, x, y, w, h), display(p) {
    setcolumns(*this, paramcolumns, 3);
}

void KvZMTabInfoParamTable::ColumnHint(int32_t column, char* text) { hint(paramcolumns, 3, column, text); }

// The names are matched to the values by index alone: entry r here belongs to case r of
// ParameterValue, and a new parameter needs both and a larger `rows`.
const char* KvZMTabInfoParamTable::ParameterName(int32_t r) {
    static const char* const names[rows] = {"Analysis",
                                            "Fitness",
                                            "Markers",
                                            "Multiclass",
                                            "Multiclass Additional Markers",
                                            "Use KNN",
                                            "Apply Logarithm",
                                            "Reject Data with N/A Values",
                                            "Upper Value Threshold",
                                            "Lower Value Threshold",
                                            "Minimum Absolut Variation",
                                            "Minimum Relative Variation",
                                            "Genes Used / Genes Total",
                                            "Version Used for computation"};
    return r >= 0 && r < rows ? names[r] : "";
}

// Formats into a local buffer, which is safe to return because the std::string result copies it.
// An unknown row gives an empty string.
std::string KvZMTabInfoParamTable::ParameterValue(int32_t r) const {
    const Display3& p = *display;
    char text[600];
    // A missing threshold reads "N/A"; otherwise three decimals, so 0.5 becomes "0.500".
    auto threshold = [&](float v) {
        if (ismissing(v)) return std::string("N/A");
        std::snprintf(text, sizeof text, "%.3f", double(v));
        return std::string(text);
    };
    switch (r) {
    case 0:
        if (p.run.tcTask == 2) return "Analysis Cross-val";
        if (p.run.tcTask == 3) return "Analysis Train / Test";
        std::snprintf(text, sizeof text, "Unknown %d", p.run.tcTask);
        return text;
    case 1: std::snprintf(text, sizeof text, "%.3f", p.run.quality); return text;
    case 2: std::snprintf(text, sizeof text, "%d", int32_t(p.run.maxmarks)); return text;
    case 3: return yesno(p.run.allowmultis);
    case 4: std::snprintf(text, sizeof text, "%d", int32_t(p.run.minmarks)); return text;
    case 5: return yesno(p.run.usekNN);
    // -1 has to be caught first, because yesno would turn it into "Yes".
    case 6: return p.run.loghasbeenused == -1 ? "N/A" : yesno(p.run.loghasbeenused);
    case 7: return p.run.rejectNAData == -1 ? "N/A" : yesno(p.run.rejectNAData);
    case 8: return threshold(p.run.uppervalthres);
    case 9: return threshold(p.run.lowervalthres);
    case 10: return threshold(p.run.minabsolutevar);
    case 11: return threshold(p.run.minrelativevar);
    case 12:
        // A count of -1 means the valid genes have no number to show: with 1200 genes the cell
        // reads "N/A / 1200".
        if (p.validgenes == -1) std::snprintf(text, sizeof text, "N/A / %d", p.GetGeneCount());
        else std::snprintf(text, sizeof text, "%d / %d", p.validgenes, p.GetGeneCount());
        return text;
    case 13: return p.algversion;
    default: return "";
    }
}

void KvZMTabInfoParamTable::DrawRow(int32_t r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (r < 0 || r >= rows) return;
    // Fetched once before painting, as the cell painter runs for each column but only the last one
    // uses it.
    const std::string value = ParameterValue(r);
    paintrow(*this, r, r & 1, false, x0, y0, x1, y1, [&](const cellplace& c) {
        char text[16];
        switch (c.column) {
        case 0:
            std::snprintf(text, sizeof text, "%2d", r + 1);
            twice(centred(c, 12), y0, text);
            break;
        case 1: grouttext(int32_t(c.x) + 3, y0, ParameterName(r)); break;
        case 2:
            // The colour depends on the exact words from yesno; rewording them there would lose
            // it. It also replaces the white text of a selected or marked row.
            if (value == "Yes") grsetcolor(0x007F00);
            else if (value == "No") grsetcolor(0x0000FF);
            twice(int32_t(c.x) + 3, y0, value.c_str());
            break;
        default: break;
        }
    });
}

// ---- gene table --------------------------------------------------------------

KvZMGeneTable::KvZMGeneTable(int32_t columns, int32_t x, int32_t y, int32_t w, int32_t h, Display3* p)
    : KvTable(columns, x, y, w, h), display(p) {
    setcolumns(*this, genecolumns, 4);
}

void KvZMGeneTable::ColumnHint(int32_t column, char* text) { hint(genecolumns, 4, column, text); }

// Both arguments are ignored, so the place of the double click makes no difference.
int32_t KvZMGeneTable::DoubleClick(int32_t, int32_t) {
    hostcb.winstate(2, 1, 1);
    return 1;
}

void KvZMGeneTable::DrawRow(int32_t i, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // May be null; the row is still painted with its number, and the other cells stay empty.
    const objdatatype* o = geneat(i);
    paintrow(*this, i, i & 1, false, x0, y0, x1, y1, [&](const cellplace& c) {
        char text[16];
        switch (c.column) {
        case 0:
            // Each further digit moves the number 3 pixels left.
            std::snprintf(text, sizeof text, "%2d", i + 1);
            // Gene 250 has a logarithm of 2.39, cut to 2, and so moves 6 pixels; numbers 1 to 9 do
            // not move. The index must be 0 or more, as the logarithm of 0 is not finite.
            twice(centred(c, 0) - 3 * int32_t(std::log10(double(i + 1))), y0, text);
            break;
        case 1: grouttext(int32_t(c.x) + 3, y0, o && o->name ? o->name : ""); break;
        case 2: grouttext(int32_t(c.x) + 3, y0, o && o->description ? o->description : ""); break;
        case 3:
            // Status 0 is a valid gene, whose cell stays blank.
            if (o && o->filterstatus) {
                hostcb.fontstyle(2);
                grsetcolor(0x0000FF);
                grouttext(int32_t(c.x) + 3, y0, cmrejectreason(o->filterstatus));
                // Back to the normal style, or the rows painted next would inherit this one.
                hostcb.fontstyle(0);
            }
            break;
        default: break;
        }
    });
}

// Walks the whole matrix in index order, whatever is selected or scrolled into view. A null gene
// still gets its numbered line, so line numbers keep matching the table.
std::string KvZMGeneTable::CopyToClipboard() {
    std::string text = "Num\tName\tDescription\tReject Reason\n";
    const int32_t genes = display->GetGeneCount();
    char num[16];
    for (int32_t i = 0; i < genes; ++i) {
        const objdatatype* o = geneat(i);
        // The largest 32-bit number takes 10 digits, so with the tab and the closing zero 12 of
        // the 16 bytes are used.
        std::snprintf(num, sizeof num, "%d\t", i + 1);
        text += num;
        text += flatcell(o ? o->name : nullptr) + "\t";
        text += flatcell(o ? o->description : nullptr) + "\t";
        text += cmrejectreason(o ? o->filterstatus : 0);
        text += "\n";
    }
    hostcb.txt2clipboard(text.c_str());
    showmsg(-1, "Clipboard filled.");
    return text;
}
