// The tables under a class-marker page's splitter that list its result:
// `KvZMClassMarkerTable` (one row per marker of the page, in the page's
// marker order) and `KvZMExpTable` (one row per sample).  Both paint
// 14-pixel rows cell by cell and copy themselves to the clipboard as
// tab-separated text.  The page (`display`) owns them.  GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/kv_table.h"

class Display3;

class KvZMClassMarkerTable : public KvTable {
public:
    KvZMClassMarkerTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, Display3* page);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void ColumnHint(int32_t column, char* text) override;
    int32_t DoubleClick(int32_t x, int32_t y) override;
    // The copied text (also put on the clipboard, "Clipboard filled.").
    std::string CopyToClipboard();

    Display3* display;
};

class KvZMExpTable : public KvTable {
public:
    KvZMExpTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, Display3* page);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void ColumnHint(int32_t column, char* text) override;
    // The copied text; empty (nothing on the clipboard) after an internal
    // error.
    std::string CopyToClipboard();

    Display3* display;
};
