// EditAttributes: the attribute editor over one product csv dataset.  The
// experiment attributes of the dataset's first line show as a spreadsheet
// (AttrSpreadSheet): column "Attribute name", then one column per
// experiment, one row per attribute line.  The user edits cells (Enter or a
// double click), pastes tab-separated blocks, adds and deletes attribute
// lines, then overwrites the dataset with the new first line (Save, Enter)
// or copies the whole dataset with it to the clipboard as tab-separated
// text.
//
// Saving keeps every data line byte for byte (line ends become CR LF) and
// goes through `savedatasettext`: a failed save leaves the old file and the
// editor open.  Show returns 1 after a save, 0 after Close.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/data/dataset_interpreter.h"
#include "engine/explorer/attribute_matrix.h"
#include "engine/explorer/spread_sheet.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/progress_window.h"

class EditAttributes;

class AttrSpreadSheet : public KvSpreadSheet {
public:
    AttrSpreadSheet(EditAttributes* owner, int32_t columns, int32_t left, int32_t top, int32_t width, int32_t height);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row, int32_t column) override;
    void Copy() override;
    void Paste() override;
    void EditSelection() override;

private:
    EditAttributes* owner_;
};

class EditAttributes;

// Runs the rewrite as its job.
class EditAttrProgressWin : public StdProgressWin {
public:
    EditAttrProgressWin(EditAttributes* owner, bool clipboard);
    void Run() override;
    int32_t result = 0;
    bool ran = false;

private:
    EditAttributes* owner_;
    bool clipboard_;
};

class EditAttributes : public KvDialog {
public:
    // Loads the dataset at `path` (`name` is shown); see `loaded`.
    EditAttributes(const char* title, int32_t width, int32_t height, const std::string& path, const std::string& name);
    ~EditAttributes() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    void AddLine();
    void DeleteLines();
    // Overwrites the dataset (false) or fills the clipboard (true), through
    // a progress window.  1 when the file was written.
    int32_t Rewrite(bool clipboard);
    // The rewrite itself (the progress window's job; `progress` may be null).
    int32_t RewriteJob(bool clipboard, StdProgressWin* progress);
    void OnClose(bool saved);
    void DrawContents();
    bool loaded() const { return data.loaded && matrix.columns() > 0; }

    std::string path;
    std::string name;
    DatasetInterpreter data;
    attributematrix matrix;
    std::unique_ptr<AttrSpreadSheet> sheet;
    std::unique_ptr<KvButton> save, addline, dellines, close, clipboard, help;

private:
    void layout();
};

// The explorer's "Edit Attributes" on the dataset at `path` (file name
// `name`); true when it was rewritten.
bool runeditattributes(const std::string& path, const std::string& name);
