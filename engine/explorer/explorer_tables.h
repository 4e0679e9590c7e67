// The two lists of the project explorer.
//
// `OrganismTable` ("#", "Organism", "Description"): the organism folders of
// the data root with their comment beside a dot of the comment's colour;
// the highlighted row is the explorer's chosen organism, not the table's own
// selection.  A double click on it opens the Projects page.
//
// `ProjectsTable` ("#", "File", "Last modification", "Ext", "Project Type",
// "Size", "Project Notes"): the visible files of the current folder, then
// its visible sub-folders; sortable by any column (the sort reorders the
// folder explorer's members and keeps the selected file selected).  A double
// click on a folder row enters it.
//
// Both borrow the `ChipDB` they belong to.  GUI thread.
#pragma once

#include <cstdint>

#include "engine/graphics/kv_table.h"

class ChipDB;
class DirRootMember;

class OrganismTable : public KvTable {
public:
    OrganismTable(int32_t left, int32_t top, int32_t width, int32_t height, ChipDB* db);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    ChipDB* db;
};

class ProjectsTable : public KvTable {
public:
    ProjectsTable(int32_t left, int32_t top, int32_t width, int32_t height, ChipDB* db);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    // Columns 0 and 1 by name, 2 by date (newest first), 3 and 4 by
    // extension, 5 by size (largest first), 6 by notes.
    void SortByColumn(int32_t column, bool redraw) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    ChipDB* db;
};

// Column i's left edges and widths of a row rectangle: w_i = (x1 - x0 - 1)
// x the relative width, truncated to whole pixels.
struct columnspan {
    int32_t x, w;
};
columnspan columnat(const KvTable& table, int32_t column, int32_t x0, int32_t x1);

// An organism's cells in columns `first` (its name, bold) and `first + 1`
// (its comment after a dot of the comment's colour) of a row of `table`,
// drawn in `pen` and `fill` with the text in `text`; `m` null: the empty
// cells.
void draworganismcells(const KvTable& table, int32_t first, const DirRootMember* m, int32_t x0, int32_t y0,
                       int32_t x1, int32_t y1, uint32_t pen, uint32_t fill, uint32_t text);
