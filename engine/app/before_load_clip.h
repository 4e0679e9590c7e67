// BeforeLoadClip: the modal dialog "Get Data From Clipboard" (500 x 260)
// shown before a dataset is read from the clipboard.  It explains the
// expected layout with a sample table (`KvClipBoardTable`): one row per
// gene, the gene name first (red), an optional description (orange), then
// one numeric column per experiment (green).  It neither reads nor checks
// the clipboard: "Get Data From Clipboard" (or Enter) closes it with 1 and
// the caller reads; Cancel closes it with 0.
//
// Threads: the host's GUI thread for the events; the opener may be the run
// thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"

// The sample table: 6 columns of equal width, no header band, row 0 the
// column names, rows 1.. invented genes ("Name %3d", "Descr %3d") and
// values "<column + 100>.<row>".
class KvClipBoardTable : public KvTable {
public:
    KvClipBoardTable(int32_t columns, int32_t left, int32_t top, int32_t width, int32_t height);
    void ColumnHint(int32_t column, char* text) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    // The text of a cell as the painter writes it (tests read it).
    static void CellText(int32_t row, int32_t column, char* text, size_t size);
};

class BeforeLoadClip : public KvDialog {
public:
    static constexpr const char* helptopic = "HowTo/HowToLoadDataFromClip.htm";

    BeforeLoadClip(const char* title, int32_t width, int32_t height);
    ~BeforeLoadClip() override;

    void FormCreate() override;
    // Enter closes with 1.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    std::unique_ptr<KvButton> getdata, cancel, help;
    std::unique_ptr<KvClipBoardTable> table;
};

// Shows the dialog; true when the user chose to get the data
// (chipservices.beforeloadclip).
bool beforeloadclipdialog();
