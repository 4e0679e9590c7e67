// DataImport: the eight-step data import wizard.  It turns any text table,
// read from a file or the clipboard, into a product csv dataset: the user
// picks the delimiters, the block of numbers, the gene-name and description
// columns, the header rows that name the experiments and the experiments to
// drop; the wizard then copies the dataset to the clipboard or saves it.
//
// Steps are numbered 0 to 7 here and shown "Step 1" to "Step 8".  The decoded
// source is `model` (import_model.h); the three tables (import_tables.h)
// paint it.
//
// Close codes: 1 after "Save CSV and Run" or "Organism" saved a file, or a
// dataset was picked in the project explorer with Ctrl+D; 0 after Close.
// `resultpath` then holds the saved file's full path (run target), the
// entered file name (organism target) or the picked path.
//
// Saves go through `savedatasettext`: the old file stays whole until the new
// one is written; a failed save keeps the wizard open.
//
// GUI thread only (an engine dialog window).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/explorer/import_model.h"
#include "engine/explorer/import_tables.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class DataImport : public KvDialog {
public:
    enum savetarget : int32_t { savefile = 0, saverun = 1, saveorganism = 2 };

    // `selectedfile` and `organismfolder` may be null; the folder names the
    // organism's directory (a trailing '/' is added when missing).
    DataImport(const char* title, int32_t width, int32_t height, const char* selectedfile, const char* organismfolder);
    ~DataImport() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    const char* MouseHint(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // ---- operations (the events call them; tests too) ----------------------------
    // Reads a file (null: asks for one); false when nothing new was read.
    // Both sources take a text of at most importlimit - 2 bytes; a longer
    // one gives "Data exceeds max size of 10MB." and changes nothing.
    static constexpr int32_t importlimit = 10 << 20;
    bool ReadFile(const char* path);
    bool ReadClipboard();
    void Next();
    void Previous();
    void CopyToClipboard();
    // Saves to the target; true when a file was written.
    bool Save(savetarget target);
    // Redraws everything (step header, page, bottom controls).
    void DrawAll();

    // ---- state ----------------------------------------------------------------------------
    DataImportModel model;
    int32_t step = 0;
    std::string resultpath;
    std::string selectedfile;
    std::string organismfolder;  // empty: none
    char columndelimiter = ',';
    char owncolumndelimiter = '|';
    int32_t textdelimiter = '"';  // DataImportModel::notextdelimiter for none
    char owntextdelimiter = '\'';

    std::unique_ptr<KvButton> next, previous, close, help, autoguess, none, getclipboard, loadfile, loadselected,
        clipboard, savecsv, saveorganismbutton;
    // Column delimiters Comma, Space, Semicolon, Tab, Other; text delimiters
    // None, Double quotes, Other.
    std::unique_ptr<KvCheckBox> columnboxes[5];
    std::unique_ptr<KvCheckBox> textboxes[3];
    std::unique_ptr<KvDataImporterTable> preview;
    std::unique_ptr<KvDataImporterFullTable> grid;
    std::unique_ptr<KvDataImporterExpTable> exptable;

private:
    void intake(std::string text);
    void layout();
    void drawheader();
    void drawpage();
    void drawbottom();
    void split();
    void setnext(bool enabled);
    void setprevious(bool enabled);
    bool enabled(const KvButton& b) const { return b.visible && b.style != kvbuttondisabled; }
    void tickcolumn(int32_t index);
    void ticktext(int32_t index);
    void blockrule();
    void gridclick(int32_t x, int32_t y, uint8_t modifiers);
    void stepnext(bool reached);
    KvTable* visibletable();
    // The drags, drops and wheel go to the visible table.
    KvTable* ForwardTable() override { return visibletable(); }
};

// The application's import command: the wizard "Import data", 750 x 544,
// without a selected file or organism folder.  True with the path to load
// when it closed with 1.
bool rundataimport(std::string* path);

// The project explorer's "Import Dataset" on an organism folder, with the
// selected file (empty for none): true when the wizard closed with 1 (a
// dataset was saved, or one picked), so the explorer rescans the folder.
bool importdatasetinfolder(const std::string& selectedfile, const std::string& folder);
