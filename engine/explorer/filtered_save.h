// The result of a filtering preview: the filtered dataset's text, its save
// through the dataset tools' save options, and the list inspector of the
// genes kept or rejected.
//
// Filtered dataset text (LF line ends; files get CR LF from the save):
// the header line's fields as `copycsvfields` re-emits them; then one line
// per kept gene in file order: the gene name (plain; in double quotes with
// inner quotes doubled when it holds a comma, a quote or a line break, so
// the line keeps its fields), the description field as in the file, and
// every working value as "%.4f" in the C locale, or "NA" when missing.
//
// `FilterListInspector` lists the valid (kept) or rejected genes of the
// owner's matrix: "Num", "Orf" (the gene name) and "Description"; Copy puts
// "name<TAB>description" lines on the clipboard.  Resizable; Return or
// Close end it with 0.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"

class ExtDatasetInterpreter;
class FilterDataset;
class FilterListInspector;

// The filtered dataset text of a matrix after a preview.
std::string filtereddatasettext(const ExtDatasetInterpreter& matrix);

// A gene line's description as the inspector shows it: field 1 as
// `copycsvfields` re-emits it without its comma, without enclosing quotes;
// empty when that copy holds one character or less.
std::string inspecteddescription(const char* line);

class KvFilterListTable : public KvTable {
public:
    KvFilterListTable(FilterListInspector* owner, int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    FilterListInspector* owner;
};

class FilterListInspector : public KvDialog {
public:
    FilterListInspector(const char* title, int32_t width, int32_t height, FilterDataset* owner, bool rejected);
    ~FilterListInspector() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    // The first image and `Redraw` paint `DrawContents`.
    void DrawDialog() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    void DrawContents();
    void CopyList();

    std::unique_ptr<KvButton> copy, close, help;
    std::unique_ptr<KvFilterListTable> table;
    FilterDataset* owner;
    bool rejected;
    uint32_t colour;
    std::vector<int32_t> rows;  // gene indices into the owner's matrix
};
