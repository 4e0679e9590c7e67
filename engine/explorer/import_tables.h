// The three tables through which the data import wizard shows its source:
// the line preview (step 1), the cell grid that colours the user's choices
// (steps 2 to 6) and the experiment table with its Enabled check boxes
// (step 7).  Each overrides only the painting of a row or a cell and reads
// the wizard's decoded model while painting; the wizard is not owned.
//
// Colours are COLORREF values (0x00BBGGRR).  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/grid_table.h"
#include "engine/graphics/kv_table.h"

class DataImport;

class KvDataImporterTable : public KvTable {
public:
    KvDataImporterTable(DataImport* wizard, int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

private:
    DataImport* wizard_;
};

class KvDataImporterFullTable : public KvFullTable {
public:
    KvDataImporterFullTable(DataImport* wizard, int32_t left, int32_t top, int32_t width, int32_t height);
    // Columns "#" and one "Col %d" per cell of the widest line.
    void SetGridColumns(int32_t widest);
    void DrawCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row, int32_t column) override;

private:
    DataImport* wizard_;
};

class KvDataImporterExpTable : public KvFullTable {
public:
    KvDataImporterExpTable(DataImport* wizard, int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row, int32_t column) override;

private:
    DataImport* wizard_;
    std::unique_ptr<KvCheckBox> check_;
};
