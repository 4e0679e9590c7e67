// DataBrowser: an engine dialog window that walks the data folder: the
// organisms (the folders directly under the data root) on the left, the
// files and sub-folders of the open folder on the right, and the buttons
// Explore (enter the selected sub-folder), Back (up again, never above the
// organism's folder) and New (a new sub-folder).  It is the base of the
// save browser (save_browser.h) and never shown by itself.
//
// The data root is the one of the explorer preferences, else the default
// data root (`defaultdataroot`); the chosen organism is stored there too.
// Paths are POSIX folder paths ending with '/'.
//
// Layout (client W x H): the tables from y = tabletop, tableheight high
// (H - 100 here); organisms at (10, top, W/2 - 15), the folder at
// (W/2 + 5, top, W/2 - 15); the 60 x 16 buttons below them.
//
// GUI thread; modal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/explorer/project_explorer.h"
#include "engine/explorer/root_explorer.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"

class DataBrowser;

// "Organism" and "Description": the organisms with their comments; the
// highlighted row is the browser's chosen organism.
class OrganismTableBrowser : public KvTable {
public:
    OrganismTableBrowser(int32_t left, int32_t top, int32_t width, int32_t height, DataBrowser* browser);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    DataBrowser* browser;
};

// "File" and "Project Type": the files, then the sub-folders, of the open
// folder, shown in inverted order (folders at the top); sortable by name or
// extension, again on a second click of the same column.
class ProjectsTableBrowser : public KvTable {
public:
    ProjectsTableBrowser(int32_t left, int32_t top, int32_t width, int32_t height, DataBrowser* browser);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void SortByColumn(int32_t column, bool redraw) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    DataBrowser* browser;
};

class DataBrowser : public KvDialog {
public:
    static constexpr int32_t organismfocus = 0, folderfocus = 1;

    // Resizable, at least 440 x 200; the explorer preferences loaded; the
    // stored root (else the default data root) set.
    DataBrowser(const char* title, int32_t width, int32_t height);
    ~DataBrowser() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // Paints the whole client area (inside the caller's drawing bracket).
    virtual void DrawContents();
    // A file of the folder table was chosen (double click).  Base: nothing.
    virtual void FileChosen(const std::string& name);
    // Sets the table height from the window height.
    virtual void LayoutTables();

    // True (nothing done) for an empty path.
    bool SetRoot(const std::string& path);
    void SelectOrganism(int32_t index, bool updatetable);
    void OpenFolder(const std::string& path);
    void ExploreSelected();
    void GoBack();
    void NewDirectory();
    void Refresh();
    void SetExtension(const std::string& extension) { wantedextension = extension; }
    void UpdateButtons(bool draw);

    // The selected row's file (null for none or a folder row) / folder.
    const DirProjectMember* SelectedFile() const;
    const DirMember* SelectedFolder() const;
    std::string FolderPath() const { return folderexplorer ? folderexplorer->path : std::string(); }

    // ---- state ----
    std::unique_ptr<KvDirRootExplorer> organismexplorer;
    std::string root;
    std::unique_ptr<KvDirProjectExplorer> folderexplorer;
    std::unique_ptr<OrganismTableBrowser> organisms;
    std::unique_ptr<ProjectsTableBrowser> folder;
    int32_t chosenorganism = -1;
    int32_t tabletop = 50;
    int32_t tableheight = 100;
    int32_t focus = organismfocus;
    std::string wantedextension;  // without its dot; empty: none
    std::unique_ptr<KvButton> explore, back, newfolder;

protected:
    // After a drop on a table everything is drawn again.
    void DrawDialog() override;
    // A drag that starts on a table moves the focus to it.
    void TableGrabbed(KvTable& table) override;
};
