/*
 * Draws the import wizard's three tables: the raw lines, the cell grid and the experiment list.
 * The tables hold no copy of the data; every drawing reads the wizard's `DataImportModel` afresh,
 * so a change in the model shows at the next repaint. The grid also reads the wizard's step, which
 * decides what gets coloured. Its column count does not follow the model by itself:
 * `SetGridColumns` has to be called when the widest line changes.
 */
#include "engine/explorer/import_tables.h"

#include <cstdio>
#include <string>

#include "engine/core/host_callbacks.h"
#include "engine/explorer/data_import.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/table_cells.h"

namespace {

constexpr uint32_t bold = 1;
// Cells are not cut at their right edge (the next cell covers what runs
// over); a cell of a damaged source may be very long, and more than this
// never shows in a cell.
constexpr size_t shownchars = 255;

// Changes the current drawing colour, so text drawn after it must set its own, as `celltext` does.
void box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t fill, uint32_t outline) {
    grsetcolor(outline);
    grsetfill(grfillsolid, fill);
    grrectangle(x0, y0, x1, y1);
}

// The copy is needed because a view into the intake text has no zero byte at its end, while
// `grouttext` takes a C string.
void celltext(int32_t x, int32_t y, std::string_view text, uint32_t colour) {
    if (text.empty()) return;
    const std::string shown(text.substr(0, shownchars));
    grsetcolor(colour);
    grouttext(x, y, shown.c_str());
}

// The column count has to be set before the widths are stored, and the scroll width is brought up
// to date after them.
void setpixelcolumns(KvFullTable& t, std::initializer_list<float> widths) {
    t.SetColumnCount(static_cast<int32_t>(widths.size()));
    size_t c = 0;
    for (float w : widths) t.columnwidths[c++] = w;
    t.UpdateScrollWidth();
}

}  // namespace

// ---- preview ---------------------------------------------------------------------

KvDataImporterTable::KvDataImporterTable(DataImport* wizard, int32_t left_, int32_t top_, int32_t width_,
                                         int32_t height_)
    : KvTable(2, left_, top_, width_, height_), wizard_(wizard) {
    // These widths are fractions of the row, which `DrawRow` multiplies by the pixel span; the two
    // full tables below use pixels.
    SetColumns({{"#", 0.05f}, {"Content", 0.955f}});
    selectionmode = 0;
    SetVeilWhenEmpty(false);
}

// Each column starts at the very position where the one before ended, so rounding leaves no gap
// between them. A row from 0 to 401 has a span of 400, and its number column ends at 20.
void KvDataImporterTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const tablerowstyle style = tablerowstyleof(row, selectedrow, rowflags);
    const uint32_t ink = style.text;
    const float span = static_cast<float>(x1 - x0 - 1);
    float pos = static_cast<float>(x0);
    for (int32_t c = 0; c < 2; ++c) {
        const float next = pos + span * columnwidths[c];
        const int32_t x = static_cast<int32_t>(pos), xn = static_cast<int32_t>(next);
        tablecellbackground(style, x, y0, xn, y1);
        if (c == 0) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", row + 1);
            // Drawn twice, one pixel apart, which makes the number look bold.
            celltext(x + 2, y0 + 1, number, ink);
            celltext(x + 3, y0 + 1, number, ink);
        } else {
            std::string_view line = wizard_->model.Line(row);
            // Lines of up to 239 characters are shown whole; longer ones are cut to their first
            // 199.
            if (line.size() > 239) line = line.substr(0, 199);
            const std::string shown(line);
            grsetcolor(ink);
            grouttext(x + 3, y0 + 1, shown.c_str());
        }
        pos = next;
    }
}

// ---- cell grid -------------------------------------------------------------------------

KvDataImporterFullTable::KvDataImporterFullTable(DataImport* wizard, int32_t left_, int32_t top_, int32_t width_,
                                                 int32_t height_)
    : KvFullTable(2, left_, top_, width_, height_), wizard_(wizard) {
    setpixelcolumns(*this, {50, 100});
    SetColumnTitle(0, "#");
    SetColumnTitle(1, "Content");
    selectionmode = 0;
    SetVeilWhenEmpty(false);
}

// One column more than the widest line has cells, since column 0 holds the line number. With
// `widest` at 0 only that column remains.
void KvDataImporterFullTable::SetGridColumns(int32_t widest) {
    SetColumnCount(widest + 1);
    columnwidths[0] = 50;
    SetColumnTitle(0, "#");
    for (int32_t c = 1; c <= widest; ++c) {
        columnwidths[c] = 100;
        char title[32];
        std::snprintf(title, sizeof title, "Col %d", c);
        SetColumnTitle(c, title);
    }
    UpdateScrollWidth();
}

// Column 0 looks the same in every step. For the others the step picks between two schemes: up to
// step 2 the colours show how the lines were cut into cells, afterwards what each cell is used
// for.
void KvDataImporterFullTable::DrawCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row, int32_t column) {
    const DataImportModel& m = wizard_->model;
    if (column == 0) {
        box(x0, y0, x1, y1, 0xC0C0C0, 0x808080);
        char number[16];
        std::snprintf(number, sizeof number, "%d", row + 1);
        celltext(x0 + 2, y0 + 1, number, 0);
        return;
    }
    // Both are needed because `Cell` gives empty text for a missing cell too. In a grid four cells
    // wide, the line a,,b has an empty second cell, drawn as a framed box, and no fourth one,
    // drawn as a plain filled box.
    const bool has = m.HasCell(column - 1, row);
    const std::string_view text = m.Cell(column - 1, row);
    const int32_t step = wizard_->step + 1;
    if (step <= 2) {
        if (!has) {
            box(x0, y0, x1, y1, 0x8080FF, 0x8080FF);
        } else if (text.empty()) {
            box(x0, y0, x1, y1, 0xFFFFFF, 0xFFFFFF);
            box(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 0xFFFF00, 0x7F7F00);
        } else {
            box(x0, y0, x1, y1, 0xFFFFFF, 0xB0B0B0);
            celltext(x0 + 2, y0 + 1, text, 0);
        }
        return;
    }
    const bool inrows = m.InBlockRows(row);
    const bool inblock = inrows && m.InBlockColumns(column);
    // The step limits hide a choice the model already holds while the wizard stands at an earlier
    // step. A column not chosen is negative and matches no grid column.
    const bool gene = column == m.genecolumn && step >= 4;
    const bool desc = column == m.desccolumn && step >= 5;
    const bool header = step >= 6 && row < static_cast<int32_t>(m.rows.size()) && m.rows[row].header;
    uint32_t fill = 0xFFFFFF, outline = 0xB0B0B0, ink = 0;
    // The first match wins: the block goes before the gene column, that before the description
    // column, and header rows come after all three.
    if (inblock) {
        fill = outline = 0x007F00;
        ink = 0xFFFFFF;
    } else if (gene && inrows) {
        fill = outline = 0x7F0000;
        ink = 0xFFFFFF;
    } else if (desc && inrows) {
        fill = outline = 0x00A0FF;
        ink = 0xFFFFFF;
    } else if (header && (column == m.genecolumn || column == m.desccolumn || m.InBlockColumns(column))) {
        fill = outline = 0x00007F;
        ink = 0xFFFFFF;
    } else if (header) {
        // A header row's cell in a column that is not used keeps the dark text and gets a paler
        // fill than the used ones.
        fill = outline = 0x8080FF;
    } else if (gene && step == 4) {
        // Marks the rest of the gene column, outside the block's lines, only during the step that
        // chooses it; the description column does the same in step 5.
        fill = outline = 0xFFB0B0;
    } else if (desc && step == 5) {
        fill = outline = 0x80C0FF;
    } else if (step > 3) {
        // The outline takes the colour of the fill, so from step 4 on cells without a role lose
        // their grid lines.
        outline = 0xFFFFFF;
    }
    box(x0, y0, x1, y1, fill, outline);
    if (has) celltext(x0 + 2, y0 + 1, text, ink);
}

// ---- experiment table ------------------------------------------------------------------

KvDataImporterExpTable::KvDataImporterExpTable(DataImport* wizard, int32_t left_, int32_t top_, int32_t width_,
                                               int32_t height_)
    : KvFullTable(5, left_, top_, width_, height_), wizard_(wizard) {
    setpixelcolumns(*this, {50, 100, 250, 100, 200});
    const char* titles[] = {"#", "Enabled", "Name", "Valid values", "Status"};
    for (int32_t c = 0; c < 5; ++c) SetColumnTitle(c, titles[c]);
    selectionmode = 0;
    SetVeilWhenEmpty(false);
    // One check box serves all rows. `DrawCell` moves it and sets its state before each drawing,
    // so its fields describe just the row drawn last.
    check_ = std::make_unique<KvCheckBox>(0, 0, 16, 16, false, "Select Unselect Experiment", nullptr);
}

void KvDataImporterExpTable::DrawCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row, int32_t column) {
    const DataImportModel& m = wizard_->model;
    // The model empties its experiments when the lines are cut again, so the table may still ask
    // for rows that are gone.
    if (row < 0 || row >= static_cast<int32_t>(m.experiments.size())) return;
    const importexperiment& e = m.experiments[row];
    const uint32_t ink = e.hasnumbers ? 0 : 0xB0B0B0;
    char text[64];
    switch (column) {
        case 0:
            box(x0, y0, x1, y1, 0xC0C0C0, 0x808080);
            std::snprintf(text, sizeof text, "%d", row + 1);
            hostcb.fontstyle(bold);
            celltext(x0 + 2, y0 + 1, text, 0);
            hostcb.fontstyle(0);
            break;
        case 1:
            box(x0, y0, x1, y1, 0xFFFFFF, 0xB0B0B0);
            // Centres the box, 16 pixels wide, in the cell: between 50 and 150 it starts at 92.
            check_->x = (x0 + x1) / 2 - 8;
            check_->y = y0;  // one pixel above the top: the box adds one
            check_->checked = e.kept ? 1 : 0;
            check_->enabled = e.hasnumbers ? 1 : 0;
            check_->Draw();
            break;
        case 2: {
            box(x0, y0, x1, y1, 0xFFFFFF, 0xFFFFFF);
            std::string name = e.named ? e.name : std::string();
            // Also covers a name that is marked as given but empty. The number is the position in
            // the list, kept or not.
            if (name.empty()) {
                std::snprintf(text, sizeof text, "Untitled experiment %d", row + 1);
                name = text;
            }
            hostcb.fontstyle(bold);
            celltext(x0 + 2, y0 + 1, name, ink);
            hostcb.fontstyle(0);
            break;
        }
        case 3:
            box(x0, y0, x1, y1, 0xFFFFFF, 0xFFFFFF);
            std::snprintf(text, sizeof text, "%d / %d", e.count, m.lastrow - m.firstrow + 1);
            celltext(x0 + 2, y0 + 1, text, ink);
            break;
        default:
            box(x0, y0, x1, y1, 0xFFFFFF, 0xFFFFFF);
            // Tested first because a column without numbers is unkept as well, and would otherwise
            // be reported as the user's choice.
            if (!e.hasnumbers) celltext(x0 + 2, y0 + 1, "No numerical data", 0x0000FF);
            else if (!e.kept) celltext(x0 + 2, y0 + 1, "Excluded by user", 0);
            break;
    }
}
