// ExcludeExp: removes experiments from a product csv dataset.
//
// The dataset's experiments (the first line's fields 2 .. N - 1) are listed
// with a Keep check box each; the user unticks the ones to discard and then
// copies the reduced dataset to the clipboard as tab-separated text
// (Clipboard) or saves it as a new comma-separated dataset through the save
// options of the dataset tools (Save, Enter; default name "Excluded.csv",
// the comma-separated text also goes to the clipboard).  Save and Clipboard
// are enabled while at least two experiments are kept and one is discarded.
//
// Reduced text: every line that has a first field, in file order, as field
// 0, field 1 and the kept experiments' fields, each as `copycsvfields`
// re-emits it (a quoted field keeps its quotes), joined by the delimiter;
// lines joined by LF, none after the last.  The dataset file itself is
// never changed.
//
// Layout (client pixels, width W, height H): panels over (0, 0)-(W, 45) and
// (0, H - 35)-(W, H); the table at (0, 45), W x (H - 80); Save at (W - 80,
// H - 23), Clipboard at (W - 150, H - 23), Close at (W - 230, H - 23), Help
// at (10, H - 23).  Resizable, at least 400 x 200.  Show returns 1 after a
// save, 0 after Close.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/dataset_interpreter.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/progress_window.h"

class ChipDB;
class ExcludeExp;

// "Num", "Name", "Keep": one row per experiment; a click (or each click of
// a double click) in the Keep column flips the selected row's flag.
class KvExcludeTable : public KvTable {
public:
    KvExcludeTable(ExcludeExp* owner, int32_t left, int32_t top, int32_t width, int32_t height);
    int32_t MouseDown(int32_t x, int32_t y, int32_t* row) override;
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    ExcludeExp* owner;
    KvCheckBox check;
};

class ExcProgressWin : public StdProgressWin {
public:
    explicit ExcProgressWin(ExcludeExp* owner);
    void Run() override;
    bool ran = false;

private:
    ExcludeExp* owner_;
};

class ExcludeExp : public KvDialog {
public:
    ExcludeExp(const char* title, int32_t width, int32_t height, const std::string& path, const std::string& name,
               ChipDB* controller);
    ~ExcludeExp() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    void UpdateButtons(bool draw);
    // The reduced dataset text with `delimiter` (through the progress
    // window when one can be shown).
    void Build(std::string& output, char delimiter);
    void CopyToClipboard();
    // 1 when the save options wrote a file; 0 otherwise and for a flag
    // other than 1.
    int32_t SaveDataset(int32_t flag);
    void DrawContents();
    int32_t experiments() const { return static_cast<int32_t>(keep.size()); }

    ChipDB* controller;
    std::string path, name;
    std::vector<uint8_t> keep;
    std::unique_ptr<KvButton> save, close, help, clipboard;
    std::unique_ptr<KvExcludeTable> table;
    DatasetInterpreter data;
    std::vector<std::string> names;  // the experiments' header fields as re-emitted

    // While a build runs.
    ExcProgressWin* progress = nullptr;
    std::string* output = nullptr;
    char delimiter = ',';

private:
    void buildjob();
    void layout();
};

// The explorer's "Exclude exps" on the dataset at `path` ("Remove
// experiments", 500 x 400); true when a reduced dataset was saved.  A
// dataset that cannot be read is not offered (its reader said why).
bool runexcludeexp(ChipDB* controller, const std::string& path, const std::string& name);

// The fields 0 .. n - 1 of the line at `line` as `copycsvfields` re-emits
// them, without their commas.
std::vector<std::string> emittedfields(const char* line, int32_t n);
