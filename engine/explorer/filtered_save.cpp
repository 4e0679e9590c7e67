/*
 * Writes the filtered matrix as csv text, offers it for saving, and shows the valid or rejected
 * genes in a list that can be copied. The inspector does not copy gene data: its rows hold indexes
 * into the owner's matrix, which the table and the clipboard export look up each time. The matrix
 * must therefore stay unchanged while an inspector is open. Both the table and the export pass
 * descriptions through inspecteddescription, so they show the same text.
 */
#include "engine/explorer/filtered_save.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/explorer/chip_db.h"
#include "engine/explorer/csv_field_copier.h"
#include "engine/explorer/filter_dataset.h"
#include "engine/explorer/filter_matrix.h"
#include "engine/explorer/merger_save_dialog.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

std::string filtereddatasettext(const ExtDatasetInterpreter& m) {
    std::string out;
    // Without genes there may be no lines at all, so this also guards lines[0].
    if (m.genecount <= 0) return out;
    copycsvfields(m.lines[0].start, 0, std::min(m.columncount, m.experiments + 2), out, nullptr);
    // copycsvfields ends each field with a comma; the last one would add an empty column to the
    // header.
    if (!out.empty()) out.pop_back();
    out += '\n';
    // Large enough for any float: the largest has 39 digits before the point, plus a sign, the
    // point and four decimals.
    char number[64];
    for (const filtergene& g : m.genes) {
        if (!g.kept) continue;
        const char* name = g.line->key ? g.line->key : "";
        // Quoting is needed only where the name would break the row: a comma, a quote or a line
        // end.
        out += std::strpbrk(name, ",\"\r\n") ? csvcell(name) : std::string(name);
        out += ',';
        // The copied description brings its own comma, so the first value must not add another. A
        // row looks like "G1,text,1.5000,NA".
        copycsvfields(g.line->start, 1, 2, out, nullptr);
        for (int32_t j = 0; j < m.experiments; ++j) {
            if (j > 0) out += ',';
            const float v = g.work[static_cast<size_t>(j)];
            if (v == kv_missing) {
                // parsefiltervalues finds no number in NA, so the value is missing again when the
                // file is loaded.
                out += "NA";
            } else {
                // Four decimals are kept, so smaller differences are lost: 0.00004 is written as
                // 0.0000.
                std::snprintf(number, sizeof number, "%.4f", static_cast<double>(v));
                out += number;
            }
        }
        out += '\n';
    }
    return out;
}

void FilterDataset::SaveFilteredDataset(int32_t flag) {
    // Does nothing for any flag but 1, or while there is no valid result.
    if (flag != 1 || !HasResult()) return;
    const std::string text = filtereddatasettext(*matrix);
    const std::string folder = controller ? controller->FolderPath() : std::string();
    ExpFilteredSaveDialog dialog("Save Filtered Dataset Option", 360, 220, text, folder, "Filtered.csv");
    dialog.Show();
}

std::string inspecteddescription(const char* line) {
    std::string d;
    if (line) copycsvfields(line, 1, 2, d, nullptr);
    if (!d.empty()) d.pop_back();
    // Stripping quotes needs two separate characters. For a lone quote, front and back would be
    // the same one and size() - 2 would wrap round. A description of one character is therefore
    // shown as empty.
    if (d.size() <= 1) return std::string();
    if (d.front() == '"' && d.back() == '"') d = d.substr(1, d.size() - 2);
    return d;
}

// ---- table ------------------------------------------------------------------------------

KvFilterListTable::KvFilterListTable(FilterListInspector* owner_, int32_t left_, int32_t top_, int32_t width_,
                                     int32_t height_)
    : KvTable(3, left_, top_, width_, height_), owner(owner_) {
    SetColumns({{"Num", 0.1f}, {"Orf", 0.3f}, {"Description", 0.605f}});
}

void KvFilterListTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const uint32_t ink = paintfilterrow(*this, row, x0, y0, x1, y1, 0xA06060);
    // The row background is painted before this test, so rows past the end of the list still get
    // one.
    if (row < 0 || row >= static_cast<int32_t>(owner->rows.size()) || !owner->owner->matrix) return;
    // Two lookups: the table row gives a gene index in rows, and that index gives the record.
    const filtergene& g = owner->owner->matrix->genes[static_cast<size_t>(owner->rows[static_cast<size_t>(row)])];
    const float cell = static_cast<float>(x1 - x0 - 1);
    // Column widths are fractions of the row: for a cell of 100 pixels, 0.1 and 0.3 give 10 and
    // 30, and the description starts 40 in.
    const int32_t w0 = static_cast<int32_t>(cell * columnwidths[0]), w1 = static_cast<int32_t>(cell * columnwidths[1]);
    char number[32];
    std::snprintf(number, sizeof number, "%3d", row + 1);
    grsetcolor(owner->colour);
    grsetfill(grfillsolid, owner->colour);
    grrectangle(x0 + 3, y0 + 1, x0 + w0 - 2, y1 - 1);
    grsetcolor(0xFFFFFF);
    grouttext(x0 + w0 / 2 - 9, y0, number);
    grsetcolor(ink);
    if (g.line->key) {
        // Drawn twice, one pixel apart, to thicken the name.
        grouttext(x0 + w0 + 2, y0, g.line->key);
        grouttext(x0 + w0 + 3, y0, g.line->key);
    }
    grouttext(x0 + w0 + w1 + 2, y0, inspecteddescription(g.line->start).c_str());
}

// ---- inspector ----------------------------------------------------------------------------

FilterListInspector::FilterListInspector(const char* title_, int32_t width, int32_t height, FilterDataset* owner_,
                                         bool rejected_)
    : KvDialog(title_, width, height, nullptr),
      copy(newbutton(width - 240, height - 21, 160, "Copy data into clipboard", "Copy list into clipboard")),
      close(newbutton(width - 70, height - 21, 50, "Close the dialog (ESC)", "Close")),
      help(newbutton(10, height - 21, 50, "Display help about thi window", "Help")),
      owner(owner_),
      rejected(rejected_),
      colour(rejected_ ? 0x00007F : 0x007F00) {
    const ExtDatasetInterpreter* m = owner->matrix.get();
    // Needs a valid result, since the count comes from rejectedtotal and not from the kept flags.
    const int32_t count = !m ? 0 : rejected ? m->rejectedtotal : m->genecount - m->rejectedtotal;
    table = std::make_unique<KvFilterListTable>(this, 10, 30, width - 20, 198);
    forwardtable = table.get();
    forward.bracketok4drag = true;
    forward.ondrag = childredraw::whole;
    table->SetRowCount(std::max(0, count));
    if (m) {
        for (int32_t i = 0; i < m->genecount; ++i) {
            // Keeps the genes whose state matches the list: with rejected true, only those with
            // kept at 0 pass.
            if ((m->genes[static_cast<size_t>(i)].kept == 0) != rejected) continue;
            // The total and the flags are kept separately. If more genes match than the total
            // says, the list stops at count, so rows never outgrows the table.
            if (static_cast<int32_t>(rows.size()) >= count) {
                showmsg(-1, rejected ? "Internal Error FLI-FLI(1)" : "Internal Error FLI-FLI(2)");
                break;
            }
            rows.push_back(i);
        }
    }
    SetCanResize(true);
    hintbuttons = {copy.get(), close.get(), help.get()};
}

FilterListInspector::~FilterListInspector() = default;

void FilterListInspector::Resize(int32_t w, int32_t h, uint8_t) {
    table->SetBounds(10, 30, w - 20, h - 64);
    // The button positions repeat those in the constructor; change both together.
    copy->SetBounds(w - 240, h - 21, 160, 16);
    close->SetBounds(w - 70, h - 21, 50, 16);
    help->SetBounds(10, h - 21, 50, 16);
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void FilterListInspector::DrawContents() {
    grgradientpanel(0, 0, clientwidth, clientheight);
    char size[32];
    std::snprintf(size, sizeof size, "Size %d", table->rowcount);
    grsetcolor(0);
    grouttext(clientwidth - 60, 7, size);
    grouttext(clientwidth - 59, 7, size);
    grhalotext(20, 10, rejected ? "List of rejected genes." : "List of valid genes.", true);
    copy->Draw();
    close->Draw();
    help->Draw();
    table->Draw();
}

void FilterListInspector::DrawDialog() { DrawContents(); }

void FilterListInspector::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    // Key 13 is Enter and closes with the same result as the Close button.
    if (key == 13) Close(0);
}

// Writes one line per gene in list order, name and description split by a tab, with no line end
// after the last. A gene without a name leaves the first column empty, so the tab still lines up.
void FilterListInspector::CopyList() {
    std::string text;
    const ExtDatasetInterpreter* m = owner->matrix.get();
    for (size_t r = 0; m && r < rows.size(); ++r) {
        const filtergene& g = m->genes[static_cast<size_t>(rows[r])];
        if (r > 0) text += '\n';
        if (g.line->key) text += g.line->key;
        text += '\t';
        text += inspecteddescription(g.line->start);
    }
    hostcb.txt2clipboard(text.c_str());
    showmsg(-1, "Clipboard filled");
}

void FilterListInspector::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (copy->Click(x, y)) {
        copy->Draw();
        // Each branch ends drawing before it goes on to a message, the help or closing, and
        // returns, so EndDraw runs once per click.
        EndDraw();
        CopyList();
        return;
    }
    if (close->Click(x, y)) {
        EndDraw();
        Close(0);
        return;
    }
    if (help->Click(x, y)) {
        help->Draw();
        EndDraw();
        hostcb.showhelp("HowTo/HowToLoadDataFromClip.htm");
        return;
    }
    int32_t row = -1;
    const int32_t r = table->MouseDown(x, y, &row);
    if (r == kvtablerow || r == kvtabledouble) table->Draw();
    EndDraw();
    // A click outside the table changes nothing on it and needs no repaint.
    if (r != kvtablemissed) Repaint();
}
