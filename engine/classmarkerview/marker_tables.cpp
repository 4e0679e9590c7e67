// The marker and experiment tables of a class-marker page (marker_tables.h).
#include "engine/classmarkerview/marker_tables.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/classmarkerview/display3.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// One column's fixed text and size. The width is a fraction of the row's width, not pixels. A null
// hint means the column has no text of its own here, so it must not reach a %s.
struct columnspec {
    const char* title;
    float width;
    const char* hint;
};

// The order must match the case numbers in KvZMClassMarkerTable::DrawRow. The fractions add up to
// 1.005, so the last cell ends a little past the nominal width: with 1000 usable pixels it ends at
// 1005.
const columnspec markercolumns[7] = {
    {"Num", 0.07f, nullptr},
    {"Name", 0.2f, "Attribute name"},
    {"Description", 0.2f, "Description"},
    {"Class", 0.175f, "Principal class marked"},
    {"Additional Class", 0.175f, "Secondary class marked"},
    {"Signal / Noise", 0.13f, "Signal / Noise ratio"},
    {"Multi-class Separator", 0.055f, "Check if gene is used for multi-class\nseparator"},
};

// The order must match the case numbers in KvZMExpTable::DrawRow. Each entry has a hint, which
// lets that table's ColumnHint print one without a null test.
const columnspec expcolumns[7] = {
    {"Num", 0.05f, "Sample num"},          {"Experiment", 0.25f, "Experiment name"},
    {"Link", 0.05f, "Link Value"},         {"Train", 0.05f, "Train / Test"},
    {"Class", 0.25f, "Class name"},        {"Assigned Class", 0.25f, "Assigned Class"},
    {"Confidence", 0.105f, "Confidence"},
};

// Stops at seven entries, the length of both column arrays, even when the table has more columns.
// The columnwidths array must already have an element for each column, since it is written by
// index.
void setcolumns(KvTable& t, const columnspec* spec) {
    for (int32_t c = 0; c < t.columncount && c < 7; ++c) {
        t.SetColumnTitle(c, spec[c].title);
        t.columnwidths[size_t(c)] = spec[c].width;
    }
}

// Leaves the drawing colour and fill style set to `colour`, so a caller has to choose its own line
// or text colour afterwards.
void fill(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(l, t, r, b);
}

// Answers an empty string for an index past the matrix, a null entry or a missing name, so drawing
// and copying never meet a null. A negative row converted to the unsigned index fails the size
// test as well.
const char* genename(uint32_t g) {
    const objdatatype* o = g < curmatrix.objdata.size() ? curmatrix.objdata[g] : nullptr;
    return o && o->name ? o->name : "";
}
const char* genedescription(uint32_t g) {
    const objdatatype* o = g < curmatrix.objdata.size() ? curmatrix.objdata[g] : nullptr;
    return o && o->description ? o->description : "";
}

// The group of sample s, -1 for none.
int32_t groupof(const Display3& p, int32_t s) {
    // A class holds consecutive samples, from begclass[g] up to but not including begclass[g + 1],
    // so begclass needs nbrclass + 1 entries. With begclass {0, 5, 9}, sample 5 gives class 1 and
    // sample 9 gives -1. An empty class has equal bounds and matches nothing.
    for (int32_t g = 0; g < p.classes.nbrclass; ++g)
        if (p.classes.begclass[g] <= s && s < p.classes.begclass[g + 1]) return g;
    return -1;
}

void putclipboard(const std::string& text) {
    hostcb.txt2clipboard(text.c_str());
    showmsg(-1, "Clipboard filled.");
}

}  // namespace

// ---- marker table ------------------------------------------------------------

KvZMClassMarkerTable::KvZMClassMarkerTable(int32_t columns, int32_t x, int32_t y, int32_t w, int32_t h, Display3* p)
    : KvTable(columns, x, y, w, h), display(p) {
    selectionmode = 0;
    setcolumns(*this, markercolumns);
}

void KvZMClassMarkerTable::ColumnHint(int32_t column, char* text) {
    // Column 0 has a null hint in markercolumns, so the base class answers for it.
    if (column == 0) {
        KvTable::ColumnHint(column, text);
        return;
    }
    // The caller's buffer must hold titlesize + 16 bytes; a longer hint is cut there. For a column
    // outside the table the buffer stays untouched.
    if (column >= 1 && column < 7) std::snprintf(text, titlesize + 16, "%s", markercolumns[column].hint);
}

int32_t KvZMClassMarkerTable::DoubleClick(int32_t, int32_t) {
    hostcb.winstate(2, 1, 1);
    return 1;
}

// Paints in layers, background, vertical rule, then content, because a later fill would cover what
// was drawn before it. With a nonzero page ID row r shows marker r, and rows past the markers get
// no content. With ID 0 row r stands for gene r of the matrix, and just the first three columns
// are filled in.
void KvZMClassMarkerTable::DrawRow(int32_t r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Display3& p = *display;
    const bool selected = r == selectedrow;
    // The flags may be fewer than the rows; a row without one counts as unmarked. Where both
    // apply, selection wins over marking in the background colour.
    const bool marked = size_t(r) < rowflags.size() && rowflags[size_t(r)];
    const uint32_t text = selected || marked ? 0xFFFFFF : 0x000000;
    const bool odd = r & 1;
    float x = float(x0);
    char cell[600];
    for (int32_t c = 0; c < columncount; ++c) {
        // x stays a float so that cut fractions do not add up. With 500 usable pixels the first
        // three columns take 35, 100 and 100, the fourth runs from 235 to 322.5 and the fifth to
        // 410; whole-pixel widths would put that edge at 409. The right edge int32_t(x + w) is the
        // next cell's xi, which leaves no gap.
        const float w = float(x1 - x0 - 1) * columnwidths[size_t(c)];
        const int32_t xi = int32_t(x), wi = int32_t(w);
        fill(xi, y0, int32_t(x + w), y1, selected ? 0xA06060 : marked ? 0xA08080 : odd ? 0xE0E0E0 : 0xF0F0F0);
        // Strips of 2, 2 and 4 pixels shade the left edge, lighter step by step until the row's
        // grey is reached. Selected and marked rows go without them.
        if (c == 0 && !selected && !marked) {
            fill(xi + 4, y0, xi + 8, y1, odd ? 0xD0D0D0 : 0xE0E0E0);
            fill(xi + 2, y0, xi + 4, y1, odd ? 0xC0C0C0 : 0xD0D0D0);
            fill(xi, y0, xi + 2, y1, odd ? 0xB0B0B0 : 0xC0C0C0);
        }
        grsetcolor(0xB0B0B0);
        grline(xi, y0, xi, y1);
        grsetcolor(text);
        // Roughly centres a number about 15 pixels wide: a cell of 35 pixels gives 10, so the text
        // starts at xi + 13.
        const int32_t offset = int32_t(w - 15) >> 1;
        if (p.ID != 0 && r < int32_t(p.markers.marks.size())) {
            const markertype& m = p.markers.marks[size_t(r)];
            // Fills one pixel inside the cell, so the rule at xi stays visible. The 15 palette
            // colours repeat: class 17 looks like class 2. A selected row keeps its selection
            // background and gets just the label.
            auto classbox = [&](int32_t cls) {
                if (!selected) fill(xi + 1, y0 + 1, int32_t(x + w) - 1, y1 - 1, grpalette[uint32_t(cls) % 15u]);
                grhalotext(xi + 3, y0 + 3, p.ClassLabel(cls), false);
            };
            switch (c) {
            case 0:
                std::snprintf(cell, sizeof cell, "%2d", r + 1);
                hostcb.fontstyle(1);
                grouttext(xi + 3 + offset, y0, cell);
                hostcb.fontstyle(0);
                break;
            case 1: grouttext(xi + 3, y0, genename(m.gene)); break;
            case 2: grouttext(xi + 3, y0, genedescription(m.gene)); break;
            case 3: classbox(m.cls); break;
            case 4:
                // -1 stands for no second class.
                if (m.cls2 != -1) classbox(m.cls2);
                break;
            case 5:
                // The flag appears as a trailing minus beside the unchanged score: 2.5 is shown as
                // "2.500 -" for a negative marker.
                std::snprintf(cell, sizeof cell, m.negative ? "%.3f -" : "%.3f", m.score);
                grouttext(xi + 3, y0, cell);
                break;
            case 6:
                if (m.couple) {
                    grsetcolor(0x555555);
                    grsetfill(grfillsolid, 0x555555);
                    grcircle((2 * xi + wi) / 2, (y0 + y1) / 2, 4);
                }
                break;
            }
        } else if (p.ID == 0) {
            if (c == 0) {
                // Drawn twice, one pixel apart, the number looks bold without a change of font
                // style.
                std::snprintf(cell, sizeof cell, "%2d", r + 1);
                grouttext(xi + 3 + offset, y0, cell);
                grouttext(xi + 4 + offset, y0, cell);
            } else if (c == 1) {
                grouttext(xi + 3, y0, genename(uint32_t(r)));
            } else if (c == 2) {
                grouttext(xi + 3, y0, genedescription(uint32_t(r)));
            }
        }
        x += w;
    }
}

// Stops at the smaller of the row and marker counts, so a page without markers copies the header
// line alone. A row must write the header's eight cells in the same order; the minus that the
// painted table adds to the score has a column of its own here.
std::string KvZMClassMarkerTable::CopyToClipboard() {
    Display3& p = *display;
    std::string out =
        "Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\tMulti-class Separator\n";
    char number[64];
    for (int32_t i = 0; i < rowcount && i < int32_t(p.markers.marks.size()); ++i) {
        const markertype& m = p.markers.marks[size_t(i)];
        // ClassLabel answers in one shared buffer: keep the second label.
        // Names come from the data: a tab or line break in one is a blank,
        // as in every tab-separated copy.
        const std::string second = m.cls2 == -1 ? std::string() : flatcell(p.ClassLabel(m.cls2));
        out += std::to_string(i) + "\t" + flatcell(genename(m.gene)) + "\t" + flatcell(genedescription(m.gene)) +
               "\t" + flatcell(p.ClassLabel(m.cls)) + "\t" + second + "\t";
        std::snprintf(number, sizeof number, "%.3f", m.score);
        out += number;
        // The tab is written even when the cell stays empty, which keeps the last column in its
        // place.
        out += m.negative ? "\tYes" : "\t";
        out += m.couple ? "\tYes\n" : "\tNo\n";
    }
    putclipboard(out);
    return out;
}

// ---- experiment table --------------------------------------------------------

KvZMExpTable::KvZMExpTable(int32_t columns, int32_t x, int32_t y, int32_t w, int32_t h, Display3* p)
    : KvTable(columns, x, y, w, h), display(p) {
    selectionmode = 0;
    setcolumns(*this, expcolumns);
}

void KvZMExpTable::ColumnHint(int32_t column, char* text) {
    if (column >= 0 && column < 7) std::snprintf(text, titlesize + 16, "%s", expcolumns[column].hint);
}

// The grey of the background alternates by class rather than by row, so the samples of one class
// form a band.
void KvZMExpTable::DrawRow(int32_t s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Display3& p = *display;
    const int32_t g = groupof(p, s);
    // Without a class there is nothing to index the class arrays with, so the row stays unpainted.
    if (g < 0) {
        txtprintf(0x010000FF, "Table internal error (0)\n");
        return;
    }
    const bool selected = s == selectedrow;
    const bool marked = size_t(s) < rowflags.size() && rowflags[size_t(s)];
    const bool odd = g & 1;
    // Two levels of readiness: a nonzero ID decides how classes are coloured, while the assigned
    // class and the confidence also wait for iscomputed.
    const bool result = p.ID != 0, computed = result && p.iscomputed;
    float x = float(x0);
    char cell[64];
    for (int32_t c = 0; c < columncount; ++c) {
        const float w = float(x1 - x0 - 1) * columnwidths[size_t(c)];
        const int32_t xi = int32_t(x), wi = int32_t(w);
        const uint32_t text = selected || marked ? 0xFFFFFF : 0x000000;
        fill(xi, y0, int32_t(x + w), y1, selected ? 0xA06060 : marked ? 0xA08080 : odd ? 0xD0D0D0 : 0xF0F0F0);
        if (c == 0 && !selected && !marked) {
            fill(xi + 4, y0, xi + 8, y1, odd ? 0xC0C0C0 : 0xE0E0E0);
            fill(xi + 2, y0, xi + 4, y1, odd ? 0xB0B0B0 : 0xD0D0D0);
            fill(xi, y0, xi + 2, y1, odd ? 0xA0A0A0 : 0xC0C0C0);
        }
        // Hatching marks a sample that is hidden or whose class is not used. It goes over the
        // background and under the text.
        if (!p.classes.isused[g] || !p.ispersonvisible[s]) {
            grsetcolor(0x202020);
            grhatch(0, xi, y0, int32_t(x + w), y1, false);
        }
        grsetcolor(0xB0B0B0);
        grline(xi, y0, xi, y1);
        grsetcolor(text);
        const int32_t offset = int32_t(w - 15) >> 1;
        const int32_t cx = (2 * xi + wi) / 2, cy = (y0 + y1) / 2;
        auto box = [&](uint32_t index) { fill(xi + 1, y0 + 1, int32_t(x + w) - 1, y1 - 1, grpalette[index % 15u]); };
        switch (c) {
        case 0:
            std::snprintf(cell, sizeof cell, "%2d", s + 1);
            grouttext(xi + 3 + offset, y0, cell);
            grouttext(xi + 4 + offset, y0, cell);
            break;
        case 1: grouttext(xi + 3, y0, p.tabattribname[size_t(s)].c_str()); break;
        case 2:
            // Link numbers count from 1. With a nonzero ID and a class index other than -1 the dot
            // takes that class's colour. Otherwise the link number picks the palette entry: link 1
            // gives 9, link 7 gives 15 % 15 = 0.
            if (p.classes.islinked[g] >= 1) {
                const uint32_t colour = result && p.classes.classes2c[g] != -1
                                            ? grpalette[uint32_t(p.classes.classes2c[g]) % 15u]
                                            : grpalette[uint32_t(p.classes.islinked[g] + 8) % 15u];
                grsetcolor(colour);
                grsetfill(grfillsolid, colour);
                grcircle(cx + 1, cy, 4);
            }
            break;
        case 3:
            if (p.classes.curstate[g] == 1) fill(cx - 4, cy - 4, cx + 4, cy + 4, 0xCF8080);
            break;
        case 4:
            if (result && !p.sampleused[s]) break;
            box(result ? uint32_t(p.classes.classes2c[g]) : uint32_t(g));
            std::snprintf(cell, sizeof cell, "%.20s", p.classes.classname[size_t(g)].c_str());
            grhalotext(xi + 3, y0 + 3, cell, false);
            break;
        case 5:
            if (computed && p.run.assignedclass[s] != -1) {
                box(uint32_t(p.run.assignedclass[s]));
                grhalotext(xi + 4, y0 + 3, p.ClassLabel(p.run.assignedclass[s]), false);
            }
            break;
        case 6:
            if (computed && p.classes.isused[g] && p.ispersonvisible[s]) {
                const float v = float(p.run.validationval[s]);
                // Zero or less keeps 0x0000FF. Towards 1 the low byte falls from 255 to 0 while
                // the next byte rises to 128: v = 0.5 gives 127 and 64, so 0x407F, beside the text
                // "50.000 %".
                uint32_t colour = 0x0000FF;
                if (selected) colour = 0xFFFFFF;
                else if (v > 0) colour = uint32_t((1 - v) * 255) + 256u * uint32_t(v * 128);
                grsetcolor(colour);
                std::snprintf(cell, sizeof cell, "%.3f %%", double(v * 100));
                grouttext(xi + 3, y0, cell);
                grouttext(xi + 4, y0, cell);
            }
            break;
        }
        x += w;
    }
    // Comes after the cells, whose backgrounds start at y0 and would cover it.
    grsetcolor(0xB0B0B0);
    grline(x0, y0, x1, y0);
}

std::string KvZMExpTable::CopyToClipboard() {
    Display3& p = *display;
    const bool computed = p.ID != 0 && p.iscomputed;
    std::string out = "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n";
    char part[700];
    for (int32_t s = 0; s < p.samplecount(); ++s) {
        const int32_t g = groupof(p, s);
        // Gives up the whole copy; the clipboard keeps its earlier content because putclipboard is
        // reached just at the end.
        if (g < 0) {
            txtprintf(0x010000FF, "ClipBoard internal error (0)\n");
            return std::string();
        }
        // Leaves out the samples that the table hatches. The numbers still come from s + 1, so
        // they agree with the table and may have gaps, such as 1, 2, 4.
        if (!p.classes.isused[g] || !p.ispersonvisible[s]) continue;
        out += std::to_string(s + 1) + "\t" + flatcell(p.tabattribname[size_t(s)]);
        if (p.classes.islinked[g] >= 1) {
            std::snprintf(part, sizeof part, "\t%d", p.classes.islinked[g]);
            out += part;
        } else {
            out += "\t";
        }
        out += p.classes.curstate[g] == 1 ? "\tYes" : "\tNo";
        out += "\t" + flatcell(p.classes.classname[size_t(g)]);
        out += "\t";
        // Without a computed result the last two cells stay empty, but their tabs are written so
        // that the row keeps seven columns.
        if (p.run.assignedclass[s] != -1 && computed) out += flatcell(p.ClassLabel(p.run.assignedclass[s]));
        out += "\t";
        if (computed) {
            std::snprintf(part, sizeof part, "%.3f", p.run.validationval[s] * 100);
            out += part;
        }
        out += "\n";
    }
    putclipboard(out);
    return out;
}
