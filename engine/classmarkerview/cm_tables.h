// The reorder, run-parameter and gene tables of a class-marker page:
// `KvZMReorderTable` (master pane in reorder mode: one row per sample of the
// selected group, with its old and new column), `KvZMTabInfoParamTable`
// (the fourteen run parameters of a result tab, for the information view)
// and `KvZMGeneTable` (every gene of the dataset with its filter verdict).
// Each paints 14-pixel rows cell by cell and allows one selected row.  The
// page (`display`) owns them.  GUI thread only.
#pragma once

#include <cstddef>

#include <cstdint>
#include <string>

#include "engine/graphics/kv_table.h"

class Display3;

// The text of a gene's filter status: empty for 0 (valid), a reason for
// 1 .. 5, "Failed (reason %d)" for any other, written into `buffer` (`size`
// bytes), which any thread may pass.
const char* cmrejectreason(int32_t status, char* buffer, size_t size);
// The same in one shared buffer (GUI thread), valid until the next call.
const char* cmrejectreason(int32_t status);

class KvZMReorderTable : public KvTable {
public:
    KvZMReorderTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, Display3* page);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void ColumnHint(int32_t column, char* text) override;

    Display3* display;
};

class KvZMTabInfoParamTable : public KvTable {
public:
    static constexpr int32_t rows = 14;
    KvZMTabInfoParamTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, Display3* page);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void ColumnHint(int32_t column, char* text) override;
    // The name and value text of row r (0 .. 13).
    static const char* ParameterName(int32_t r);
    std::string ParameterValue(int32_t r) const;

    Display3* display;
};

class KvZMGeneTable : public KvTable {
public:
    KvZMGeneTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, Display3* page);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void ColumnHint(int32_t column, char* text) override;
    // Shows the raw-data window and brings it to the front.
    int32_t DoubleClick(int32_t x, int32_t y) override;
    // The whole table as tab-separated text, put on the clipboard
    // ("Clipboard filled."); returned for the caller.
    std::string CopyToClipboard();

    Display3* display;
};
