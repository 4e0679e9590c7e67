// The engine's save-file dialog over the data folder.
//
// `runsavebrowser` is the entry every writer that asks where to save calls:
// the proposed file name, the extension (without its dot, such as "zmg";
// empty for none), a window title and an optional field label.  It shows a
// `SaveBrowser`, a `DataBrowser` with a file-name field (at most 26
// characters), the open folder's path and the buttons Save, Regular (the
// host's own save dialog instead), Cancel and Help, and hands back the full
// path of the file to write.
//
// A name is accepted when it holds no ':', '/', '\', '%' or control
// character and does not begin with '.'; the extension is appended unless
// the name already ends with it (case-sensitive: "a.CSV" becomes
// "a.CSV.csv").  An existing file is overwritten only after "File already
// exists. Overwrite ?".  The window's size is kept in the preferences
// (siosizex, siosizey).
//
// GUI thread; modal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/explorer/data_browser.h"
#include "engine/graphics/edit_field.h"

class SaveBrowser : public DataBrowser {
public:
    static constexpr int32_t namefocus = 2;
    static constexpr int32_t namelimit = 26;

    // `label` null: "File to save"; `initialtext` the proposed name (shown
    // selected), null: none; `extension` null or empty: none.
    SaveBrowser(const char* title, int32_t width, int32_t height, const char* label, const char* initialtext,
                const char* extension);
    ~SaveBrowser() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    void DrawContents() override;
    // The chosen file's name without its last extension goes into the field;
    // a name without one disables Save.
    void FileChosen(const std::string& name) override;
    void LayoutTables() override;

    // True with the full path in `result` when the file may be written.
    bool ValidateName();
    // True with the host dialog's path in `result`.
    bool RunRegularDialog();
    // Writes the explorer preferences and closes with 1.
    void Finish();
    // The folder table's selected file's name into the field; false when no
    // file row is selected.
    bool UseSelectedFile();
    // Save is enabled while a folder is open and the field is not empty.
    void UpdateSave();

    std::unique_ptr<KvEditFieldJust> name;
    std::string label;
    std::string initialpath;
    int32_t labelwidth = -1;
    std::string result;
    std::unique_ptr<KvButton> save, regular, cancel, help;

protected:
    // The name field takes the drags while it has the focus (its caret
    // always blinks).
    std::vector<KvEditField*> ForwardFields() override;

private:
    // After an event of the base: a newly selected file row names the file.
    void followselection(int32_t before);
};

// Runs the save browser; its close code (low byte non-zero: a path was
// chosen, now in `path`).
int32_t runsavebrowser(std::string* path, const char* extension, const char* title, const char* label);
