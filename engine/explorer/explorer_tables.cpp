/*
 * Paints the explorer's two lists row by row and passes clicks and sorting on to the explorer. The
 * tables keep no copy of the rows: each DrawRow asks the ChipDB, or its folder explorer, for the
 * entry at that index, so the picture follows the explorer's current state. columnat turns
 * relative column widths into pixels, and the painting helpers then draw each cell, fill first and
 * text after. Both tables accept a null ChipDB.
 */
#include "engine/explorer/explorer_tables.h"

#include "engine/explorer/chip_db.h"
#include "engine/explorer/explorer_painting.h"
#include "engine/explorer/member_compare.h"

namespace {

constexpr uint32_t white = 0xFFFFFF, black = 0x000000, grey = 11579568;

}  // namespace

// Sums the unrounded widths of the columns to the left and truncates only the results, so rounding
// errors do not pile up. With widths 0.1, 0.205 and 0.7 on a row from 0 to 506, w is 505: column 1
// gets x 50 and width 103, ending at 153, while column 2 starts at 154. The extra pixel that
// drawcell adds closes such gaps. column must be an index into columnwidths.
columnspan columnat(const KvTable& table, int32_t column, int32_t x0, int32_t x1) {
    const double w = x1 - x0 - 1;
    double x = x0;
    for (int32_t c = 0; c < column; ++c) x += w * table.columnwidths[static_cast<size_t>(c)];
    return {static_cast<int32_t>(x), static_cast<int32_t>(w * table.columnwidths[static_cast<size_t>(column)])};
}

void draworganismcells(const KvTable& table, int32_t first, const DirRootMember* m, int32_t x0, int32_t y0,
                       int32_t x1, int32_t y1, uint32_t pen, uint32_t fill, uint32_t text) {
    columnspan c = columnat(table, first, x0, x1);
    drawcell(c.x, y0, c.w, y1, pen, fill);
    if (m) drawtext(c.x + 2, y0, m->name, text, true);
    c = columnat(table, first + 1, x0, x1);
    drawcell(c.x, y0, c.w - 1, y1, pen, fill);
    if (m && m->hascomment) {
        drawcolourdot(c.x + 9, y0 + 7, m->colour);
        drawtext(c.x + 18, y0, m->comment, text);
    }
}

// ---- OrganismTable ----------------------------------------------------------------

OrganismTable::OrganismTable(int32_t left_, int32_t top_, int32_t width_, int32_t height_, ChipDB* db_)
    : KvTable(3, left_, top_, width_, height_), db(db_) {
    SetColumns({{"#", 0.1f}, {"Organism", 0.205f}, {"Description", 0.7f}});
    selectionmode = 0;
}

int32_t OrganismTable::DoubleClick(int32_t, int32_t) {
    // The click position is ignored: the explorer's chosen organism decides, and a negative index
    // means none is chosen.
    if (!db || db->selectedorganism < 0) return 0;
    db->tabs->current = ChipDB::projectspage;
    db->SetCurrentTab(ChipDB::projectspage);
    db->Draw();
    return 1;
}

void OrganismTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const DirRootMember* m = db ? db->Organism(row) : nullptr;
    const bool chosen = db && row == db->selectedorganism;
    const bool odd = row % 2 == 1;
    // Shades alternate by row index, and the greens of the chosen row replace both. The number
    // column takes the darker fill0, which sets it apart from the data cells.
    const uint32_t pen0 = chosen ? 24320 : grey, fill0 = chosen ? 24320 : odd ? 14671839 : 12632256;
    const uint32_t pen = chosen ? 32512 : grey, fill = chosen ? 32512 : odd ? white : 14737632;
    const uint32_t text = chosen ? white : black;

    columnspan c = columnat(*this, 0, x0, x1);
    drawcell(c.x, y0, c.w, y1, pen0, fill0);
    drawrownumber(c.x, y0, row, text);
    // With m null the row still gets its number and two empty cells.
    draworganismcells(*this, 1, m, x0, y0, x1, y1, pen, fill, text);
}

// ---- ProjectsTable ----------------------------------------------------------------

ProjectsTable::ProjectsTable(int32_t left_, int32_t top_, int32_t width_, int32_t height_, ChipDB* db_)
    : KvTable(7, left_, top_, width_, height_), db(db_) {
    const char* titles[7] = {"#", "File", "Last modification", "Ext", "Project Type", "Size", "Project Notes"};
    for (int32_t i = 0; i < 7; ++i) SetColumnTitle(i, titles[i]);
    columnwidths = {0.1f, 0.155f, 0.15f, 0.05f, 0.1f, 0.1f, 0.35f};
    SetSortable(true);
    selectionmode = 0;
}

int32_t ProjectsTable::DoubleClick(int32_t, int32_t) {
    if (db) db->OpenSelected(true, false);
    return 1;
}

void ProjectsTable::SortByColumn(int32_t column, bool) {
    KvDirProjectExplorer* e = db ? db->folderexplorer.get() : nullptr;
    if (!e) return;
    // Indexed by column, so this list must keep the order of the titles. A column outside 0 to 6
    // passes a null comparison on.
    static const quicksortcmp keys[7] = {comparemembername, comparemembername, comparememberdate, comparememberext,
                                         comparememberext,  comparemembersize, comparemembernotes};
    sortmemberskeepingselection(*e, *this, column >= 0 && column < 7 ? keys[column] : nullptr);
}

void ProjectsTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    KvDirProjectExplorer* e = db ? db->folderexplorer.get() : nullptr;
    if (!e) return;
    const bool selected = row == selectedrow;
    const bool odd = row % 2 == 1;
    const uint32_t text = selected ? white : black;
    if (row < e->visiblefiles) {
        const DirProjectMember* m = e->GetProjectFile(row);
        if (!m) return;
        const uint32_t pen = selected ? 32512 : grey;
        const uint32_t fill0 = selected ? 24320 : odd ? 14671839 : 12632256;
        const uint32_t fill = selected ? 32512 : odd ? white : 14737632;
        for (int32_t col = 0; col < 7; ++col) {
            const columnspan c = columnat(*this, col, x0, x1);
            drawcell(c.x, y0, c.w, y1, col == 0 && selected ? 24320 : pen, col == 0 ? fill0 : fill);
            switch (col) {
                case 0: drawrownumber(c.x, y0, row, text); break;
                case 1: drawtext(c.x + 2, y0, m->name, text); break;
                case 2: drawtext(c.x + 4, y0, m->GetDateText(), text); break;
                case 3: drawtext(c.x + 2, y0, m->GetExtension(), text); break;
                case 4: {
                    const char* label;
                    uint32_t kindfill;
                    // label and kindfill hold values only when kindlabel returns true; a file of
                    // unknown kind keeps an empty cell. The box is inset by one pixel at top and
                    // bottom, within the cell's frame.
                    if (kindlabel(m->kind, &label, &kindfill)) drawkindbox(c.x, y0 + 1, c.x + c.w, y1 - 1, kindfill, label);
                    break;
                }
                case 5: drawtext(c.x + 4, y0, m->GetSizeText(), text); break;
                case 6:
                    if (m->hasnotes) drawtext(c.x + 4, y0, m->GetNotesLine(), text);
                    break;
            }
        }
        return;
    }
    // Sub-folder rows follow the files: with 5 visible files, row 7 is sub-folder 2, and its
    // number cell still shows 8.
    const DirMember* m = e->GetDirectory(row - e->visiblefiles);
    if (!m) return;
    // Sub-folders take blue shades where files take greys, but a selected row is green for both.
    const uint32_t pen = selected ? 32512 : 16744576;
    const uint32_t fill0 = selected ? 24320 : odd ? 14659760 : 12624032;
    const uint32_t fill = selected ? 32512 : odd ? 16765136 : 14729408;
    for (int32_t col = 0; col < 7; ++col) {
        const columnspan c = columnat(*this, col, x0, x1);
        drawcell(c.x, y0, c.w, y1, col == 0 && selected ? 24320 : pen, col == 0 ? fill0 : fill);
        if (col == 0) drawrownumber(c.x, y0, row, text);
        if (col == 1) drawtext(c.x + 2, y0, m->name, text, true);
        if (col == 4) drawkindbox(c.x, y0 + 1, c.x + c.w, y1 - 1, 16711680, "Directory");
    }
}
