// ExpMerger: the "Dataset Merger" window of the project explorer.  It lists
// the dataset files (".csv") of the current organism folder, lets the user
// choose two or more (click: one; Shift-click: add or remove) and merges
// them (dataset_merge.h) into one dataset handed to the save options
// (merger_save_dialog.h).
//
// Show returns 1 after a merge, 0 after Cancel; `saved` tells whether the
// merged dataset was written (the explorer then rescans the folder).
// `log` (the explorer's log, may be null) receives the merge's trace.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"

class ExpMerger;

// One dataset file of the folder.
struct mergerfile {
    std::string name;
    std::string datetext;  // "5 Mar 2003"
    std::string sizetext;  // "999 B", "1.0 KB", "1.0 MB"
    bool chosen = false;
};

// The dataset files of `folder` (regular files whose extension is exactly
// "csv"), by name.
std::vector<mergerfile> listdatasetfiles(const std::string& folder);

class DatasetsTable : public KvTable {
public:
    DatasetsTable(ExpMerger* merger, int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

private:
    ExpMerger* merger_;
};

class ExpMerger : public KvDialog {
public:
    ExpMerger(const char* title, int32_t width, int32_t height, const std::string& folder, std::string* log);
    ~ExpMerger() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // Merges the chosen datasets and offers the result for saving; nothing
    // with fewer than two chosen.
    void Merge();
    int32_t ChosenCount() const;

    std::vector<mergerfile> files;
    bool saved = false;
    std::string folder;
    std::unique_ptr<KvButton> merge, cancel, help;
    std::unique_ptr<DatasetsTable> table;

private:
    std::string* log_;
    void layout();
    void draw();
    void updatemerge();
};

// The explorer's "Merge datasets" on `folder`: true when a merged dataset
// was saved.
bool runexpmerger(const std::string& folder, std::string* log);
