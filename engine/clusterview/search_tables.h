// The result tables of the search tab (window 8):
// - `KvZMSearchTableTab0`: the genes the text search found (page Find):
//   number, name, description and the gene's cluster as a coloured cell;
// - `KvZMSearchTableTab1`: the genes closest to the gene of reference (page
//   Similarity): the same columns and the distance; its first row is the
//   gene of reference ("Org") and keeps its place when the table is sorted.
//
// The cluster cell shows the gene's group in the displayed clustering
// solution, or with the class-marker analysis the gene's class on the
// class-marker page the search was run from.  The search tab fills the rows
// and sets the row counts; the tables sort, paint and copy them.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/kv_table.h"
#include "engine/clusterview/view_parts.h"

class KvZMTabControlSearch;
class Display3;

class KvZMSearchTableTab0 : public KvTable {
public:
    // Titles "Num", "Name", "Description", "Cluster ID"; room for `capacity`
    // genes; one row selected at a time; a click on the current sort column
    // sorts again.
    KvZMSearchTableTab0(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, int32_t capacity,
                        KvZMTabControlSearch* owner);

    void ColumnHint(int32_t column, char* text) override;
    // Name and description byte-wise, Cluster ID by the group (or class) as
    // an unsigned number, so genes of no class come last; equal keys keep
    // gene order.  Column 0 and others leave the order.
    void SortByColumn(int32_t column, bool redraw) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    // "Num\tName\tDescription\tCluster\n" and one line per row.
    std::string ResultsText() const;
    // One gene name per line.
    std::string GeneListText() const;
    void CopyResults() const;
    void CopyGeneList() const;

    std::vector<int32_t> rows;  // gene per row (the row count says how many are valid)
    KvZMTabControlSearch* owner;
};

class KvZMSearchTableTab1 : public KvTable {
public:
    struct entry {
        int32_t gene = 0;
        float distance = 0.0f;
    };

    KvZMSearchTableTab1(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, int32_t capacity,
                        KvZMTabControlSearch* owner);

    void ColumnHint(int32_t column, char* text) override;
    int32_t GetSelectedRow() override;
    // As the Find table's, rows 1 on only; column 4 by distance.
    void SortByColumn(int32_t column, bool redraw) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    // Empty without rows; else the reference line, the header and one line
    // per row.
    std::string ResultsText() const;
    void CopyResults() const;
    // The profile inspector on the result genes, the first one highlighted.
    void ViewProfiles() const;

    std::vector<entry> rows;
    KvZMTabControlSearch* owner;
};

// The name (or description) of gene g; empty for none.
const char* searchgenetext(int32_t g, bool description);
// The key the Cluster ID column shows and sorts by for gene g: its class on
// `source` with the class-marker analysis (-1 none), else its group in the
// displayed clustering solution; `unclassified` tells the solution's
// unclassified group.  False when neither exists.
bool searchclusterkey(Display3* source, int32_t g, int32_t* key, bool* unclassified);
