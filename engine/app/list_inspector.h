// ListInspector: the modal "Inspect Gene List" dialog.  It lists a set of
// genes of the current dataset (a row per gene: running number, name,
// description and, when the opener gives them, a fit value shown as a
// coloured percentage), copies the list to the clipboard and opens the
// profile inspector on the same genes.
//
// `KvGeneListTable` is its table: single selection, white when empty; its
// only own behaviour is the row painter.
//
// Data: gene indices into `curmatrix.objdata`; fit values are fractions
// (1e30 = none).  The gene list, label and fit values stay the opener's and
// must outlive the dialog; the copy handler (a cluster's statistics object)
// is not owned either.
//
// Size: the dialog lays itself out at the gene-list inspector size kept in
// the preferences (run time only) and stores its size back when destroyed.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"

class ListInspector;
class chipinfo;

class KvGeneListTable : public KvTable {
public:
    KvGeneListTable(ListInspector* owner, int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height);

    void ColumnHint(int32_t column, char* text) override;
    // The row painter (see list_inspector.cpp).
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    ListInspector* owner;
};

class ListInspector : public KvDialog {
public:
    // `genes` (count entries), `label` (null: none) and `fit` (null: no fit
    // column) stay the caller's.  `numbercolour` fills the number column.
    ListInspector(const char* title, int32_t width, int32_t height, const uint32_t* genes, int32_t count,
                  const char* label, uint32_t numbercolour, const float* fit);
    // Stores the current size into the preferences.
    ~ListInspector() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void FormCreate() override;
    // Enter closes with 0.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // The text of the inspector's own copy: per gene "name\tdescription"
    // (and "\t%.2f" of the fit in percent when fit values exist), "\n".
    // Tabs and line ends inside the texts become blanks.
    std::string CopyText() const;
    // The whole client area (inside the caller's drawing bracket).
    void DrawContents();

    // ---- state --------------------------------------------------------------------
    const uint32_t* genes;
    int32_t count;
    const char* label;
    uint32_t numbercolour;
    const float* fit;
    std::unique_ptr<KvButton> copy, close, curves;
    std::unique_ptr<KvGeneListTable> table;
    chipinfo* copyhandler = nullptr;  // set by the opener after construction

private:
    void layout();
    void copydata();
};

// Opens the inspector for the genes (modal) and frees it when it closes;
// the copy handler may be null.  The clustering window's header and the
// classification comparison call it.
void openlistinspector(const uint32_t* genes, int32_t count, const char* label, uint32_t numbercolour,
                       const float* fit, chipinfo* copyhandler);
