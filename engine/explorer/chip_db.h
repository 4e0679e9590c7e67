// The project explorer: an engine dialog window over the data root, a
// folder that holds one sub-folder per organism.
//
// Page "Organisms" lists the organism folders with their comments (Select
// Root, Edit Comments, Reveal Root, Refresh Root); page "Projects" lists the
// files and sub-folders of the chosen organism's folder, shows information
// about the selected file, goes into and out of sub-folders and offers the
// dataset tools on the folder.  The explorer's result is the path of the
// project or dataset the user opened (Open Project, Ctrl+O), which the
// front end then loads.
//
// `ChipDB` is the model and controller: it owns the log, the information
// lines, the tab strip, the three tables, the seventeen buttons and both
// folder explorers, and it draws the window and handles its events.
// `ChipDatabaseViewer` is the dialog window that shows a `ChipDB` and
// forwards the host's events to it.  `openexplorerwindow` (the application's
// explorer command) makes both, runs the window modally and returns the
// chosen path.
//
// Paths are POSIX folder paths ending with '/'.  The data root and the
// chosen organism are kept in the explorer preferences
// ("ZelmarinthExpPrefs.ini"): the root whenever it is set, the organism
// when the window goes.
//
// Coordinates are client pixels; w and h the window's client size.
// Threads: the GUI thread; everything is modal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/explorer/file_information.h"
#include "engine/explorer/project_explorer.h"
#include "engine/explorer/root_explorer.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/tab_control.h"

class ChipDB;
class ChipDatabaseViewer;
class OrganismTable;
class ProjectsTable;

// The strip with the tabs "Organisms" and "Projects"; it draws on whatever
// device is current (the window's, inside the viewer's drawing bracket).
class KvDBTabControl : public KvTabControl {
public:
    explicit KvDBTabControl(int32_t width);
};

// The dataset tools the explorer's Projects page offers.  Each runs on the
// explorer's current folder (`db->FolderPath()`); `path` and `name` are the
// selected dataset's full path and file name.  The tools' own subsystems
// install them; until then each says it is not available yet.
struct datasettoolstable {
    // "Import Dataset": `file` the selected file or empty; true when a
    // dataset was saved into the folder.
    bool (*importdataset)(ChipDB* db, const std::string& file, const std::string& folder);
    // "Merge datasets": true when the merged dataset was saved.
    bool (*mergedatasets)(ChipDB* db);
    void (*filterdataset)(ChipDB* db, const std::string& path, const std::string& name);
    void (*editattributes)(ChipDB* db, const std::string& path, const std::string& name);
    void (*excludeexperiments)(ChipDB* db, const std::string& path, const std::string& name);
};
extern datasettoolstable datasettools;
void resetdatasettools();

class ChipDB : public KvDialogPart {
public:
    static constexpr int32_t organismspage = 0, projectspage = 1;

    // The log's opening lines, empty tables, the buttons, the explorer
    // preferences loaded.
    ChipDB();
    ~ChipDB() override;
    ChipDB(const ChipDB&) = delete;
    ChipDB& operator=(const ChipDB&) = delete;

    // ---- layout and drawing (inside the window's drawing bracket) ----
    // Stores the size, keeps the splitter between 100 and h - 180 and lays
    // the strip, tables and buttons out.
    void SetSize(int32_t w, int32_t h);
    void Draw();
    void DrawSplitter(int32_t y);

    // ---- folders ----
    // Makes `root` the data root (organisms rescanned, preference written,
    // the stored organism chosen again when it is there).  Nothing for "".
    void SetBasePath(const std::string& root);
    void RefreshRoot();
    // -1 for none.  With `scroll` the organism table selects and shows it.
    void SelectOrganism(int32_t index, bool scroll);
    // Stores the page; true when it differs from the page seen before.
    bool SetCurrentTab(int32_t page);
    // A new folder explorer over `folder`; selection and information cleared.
    void ExploreProjectDir(const std::string& folder);
    void RefreshProjectDir();
    void RememberSelected();
    void ReselectRemembered();

    // ---- the selection ----
    // True (nothing done) when no row is selected; else the information of
    // the selected file (none for a folder row) and false.
    bool ShowSelectedInfo();
    // Rebuilds the information lines, the file buttons and the base colour.
    void ShowFileInfo(const DirProjectMember* member);
    // Enters a selected folder / opens a selected file; false when nothing
    // was done.
    bool OpenSelected(bool enterfolders, bool openfiles);
    // The path becomes the result; the window closes with 1.
    void OpenFile(const std::string& path);
    int32_t SelectedRow() const;
    const DirProjectMember* SelectedFile() const;  // null for no row or a folder row
    const DirMember* SelectedFolder() const;       // null for no row or a file row
    // The folder shown on the Projects page ('/' at the end), or empty.
    std::string FolderPath() const;
    DirRootMember* Organism(int32_t index) const;

    // ---- actions ----
    void ViewAsText(const std::string& path);
    void ShowLog();
    void LogColor(uint32_t colour);
    void RevealSelected();
    // Edit Comments: the comment and colour of the chosen organism; true
    // when it ran.
    bool EditComments();
    void WriteComments(int32_t index);
    void ImportData();
    void MergeDatasets();
    void FilterDataset();
    void EditAttributes();
    void RemoveExperiments();

    // ---- events: true when handled ----
    bool KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    bool MouseDown(int32_t x, int32_t y);
    bool MouseOk4Drag(int32_t x, int32_t y) override;
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    bool MouseWheel(int32_t x, int32_t y, int32_t delta) override;
    const char* MouseHint(int32_t x, int32_t y);

    // ---- state ----
    KvString log;
    std::vector<infoline> info;
    std::string root;  // the data root, '/' at the end; empty: none
    std::unique_ptr<KvDBTabControl> tabs;
    int32_t width = 200, height = 200;
    std::unique_ptr<OrganismTable> organisms;
    std::unique_ptr<ProjectsTable> projects;
    std::unique_ptr<ProjectInfoTable> infotable;
    int32_t split = 400;
    bool splitting = false;
    ChipDatabaseViewer* window = nullptr;  // not owned
    std::unique_ptr<KvButton> viewascii, openproject, explore, back, help, reveal, selectroot, editcomments,
        revealroot, close, refreshroot, refresh, importdataset, mergedatasets, filterdataset, editattributes,
        excludeexps;
    std::string remembered;
    std::string chosen;  // the result: the opened file's path, or empty
    std::unique_ptr<KvDirRootExplorer> organismexplorer;
    std::unique_ptr<KvDirProjectExplorer> folderexplorer;
    int32_t selectedorganism = -1;
    int32_t pageseen = organismspage;

private:
    // Closes the window's drawing bracket while another window runs.
    void besidewindow(const std::function<void()>& run);
    void layoutbuttons();
    void drawtitle(int32_t x, const char* label, const std::string& path);
    bool organismsmousedown(int32_t x, int32_t y);
    // The Back, Explore and View ASCII actions.
    void goback();
    void exploreselected();
    void viewselected();
    bool projectsmousedown(int32_t x, int32_t y);
    // Moves a table's selection one row on screen (up 30, down 31).
    static int32_t steprow(int32_t selected, int32_t rows, bool up, bool reversed);
    std::string hint_;
};

class ChipDatabaseViewer : public KvDialog {
public:
    // Resizable, at least 600 x 450; lays the explorer out at the size.
    // The explorer takes the drags, drops and wheel.
    ChipDatabaseViewer(const char* title, int32_t width, int32_t height, ChipDB* db);
    // Saves the explorer preferences (root and organism).
    ~ChipDatabaseViewer() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    // The explorer (inside the caller's bracket).
    void DrawDialog() override;
    // Ctrl or Alt with L shows the log; other keys go to the explorer.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    const char* MouseHint(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    ChipDB* db;  // not owned
};

// Runs the explorer over `root` ("Project Explorer", 800 x 600, modal);
// the opened file's path, or empty.
std::string openexplorerwindow(const std::string& root);
