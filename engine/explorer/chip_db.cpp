/*
 * Drives the dataset browser, which has a page of organisms found below a root folder and a page
 * with the files and folders of the selected organism. SetBasePath creates the root explorer,
 * SelectOrganism opens the organism's folder, and ExploreProjectDir replaces the folder explorer
 * and refills the project list. The selected row is then turned into a file or folder, whose
 * details ShowFileInfo puts into `info` for the lower table. Replacing an explorer ends the life
 * of the old one, so names and paths needed afterwards must be copied first. Dataset actions go
 * through the datasettools table and re-read the folder or the details as needed.
 */
#include "engine/explorer/chip_db.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/messages.h"
#include "engine/data/chip_services.h"
#include "engine/explorer/comments_prompt.h"
#include "engine/explorer/explorer_tables.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/text_viewer.h"

namespace {

// Colour numbers for LogColor, which writes them into the log as text.
constexpr uint32_t logred = 255, logopen = 33023, logview = 8355584;

void notavailable(const char* tool) { showmsg(-1, "The tool \"%s\" is not available yet.", tool); }

// Shows a message and reports false, which callers take as "nothing saved", so the folder is not
// read again.
bool noimport(ChipDB*, const std::string&, const std::string&) {
    notavailable("Import Dataset");
    return false;
}
bool nomerge(ChipDB*) {
    notavailable("Merge datasets");
    return false;
}
void nofilter(ChipDB*, const std::string&, const std::string&) { notavailable("Filter dataset"); }
void noattributes(ChipDB*, const std::string&, const std::string&) { notavailable("Edit Attributes"); }
void noexclude(ChipDB*, const std::string&, const std::string&) { notavailable("Exclude exps"); }

// Each entry is filled, so the actions below call through the table without a null test.
constexpr datasettoolstable defaulttools{noimport, nomerge, nofilter, noattributes, noexclude};

std::unique_ptr<KvButton> button(const char* label, const char* hint, int32_t width = 100) {
    return newbutton(width, hint, label);
}

// Changes only the style; the new state shows when the button is drawn next.
void setenabled(KvButton& b, bool enabled) { b.style = enabled ? kvbuttonnormal : kvbuttondisabled; }

}  // namespace

// The actions look up their tool here at the moment of the call, so a replaced entry takes effect
// with the next action.
datasettoolstable datasettools = defaulttools;
void resetdatasettools() { datasettools = defaulttools; }

KvDBTabControl::KvDBTabControl(int32_t width_) : KvTabControl(0, 2, 0, 0, width_, 24) { selectowndevice = 0; }

// ---- construction and layout ------------------------------------------------------

ChipDB::ChipDB()
    : tabs(std::make_unique<KvDBTabControl>(200)),
      organisms(std::make_unique<OrganismTable>(10, 47, 50, 120, this)),
      projects(std::make_unique<ProjectsTable>(0, 65, 200, 335, this)),
      infotable(std::make_unique<ProjectInfoTable>(10, 410, 50, 100, &info)),
      viewascii(button("View ASCII", "View file as text")),
      openproject(button("Open Project", "Open Project (ctrl-O)")),
      explore(button("Explore", "Explore directory")),
      back(button("Back", "Go back to the directory previous level")),
      help(button("Help", "Help", 50)),
      reveal(button("Reveal", "Show file in the file manager")),
      selectroot(button("Select Root", "Select projects\nroot directory")),
      editcomments(button("Edit Comments", "Edit comments")),
      revealroot(button("Reveal Root", "Open the root directory")),
      close(button("Close", "Close dialog (ESC)")),
      refreshroot(button("Refresh Root", "Refresh root directory")),
      refresh(button("Refresh", "Refresh project directory")),
      importdataset(button("Import Dataset", "Import Dataset")),
      mergedatasets(button("Merge datasets", "Merge csv files")),
      filterdataset(button("Filter dataset", "Apply filtering to selected\ndataset")),
      editattributes(button("Edit Attributes", "Edit attributes of\nthe selected dataset")),
      excludeexps(button("Exclude exps", "Exclude experiments from\nthe selected dataset")) {
    log.Append("Log started\n");
    log.Append("-----------\n");
    tabs->SetTabName(0, "Organisms");
    tabs->SetTabName(1, "Projects");
    // The Projects tab has its name already but stays hidden until SelectOrganism has a valid
    // organism and raises the count to 2.
    tabs->tabcount = 1;
    if (ZMPreferences* p = currentpreferences()) p->LoadExpPrefs();
}

ChipDB::~ChipDB() = default;

// Most places count from the right and lower edges, so this has to run again after each size
// change. Some places overlap, such as Open Project at h - 59 and Select Root at h - 69; those
// buttons belong to different pages and Draw paints just one of the sets.
void ChipDB::layoutbuttons() {
    const int32_t w = width, h = height;
    struct place {
        KvButton* b;
        int32_t x, y;
    };
    const place places[] = {
        {viewascii.get(), w - 120, h - 79},   {openproject.get(), w - 120, h - 59},
        {explore.get(), w - 120, h - 99},     {back.get(), w - 120, h - 119},
        {help.get(), 10, h - 24},             {reveal.get(), w - 120, h - 169},
        {selectroot.get(), w - 120, h - 69},  {editcomments.get(), w - 120, h - 159},
        {revealroot.get(), w - 120, h - 89},  {close.get(), w - 120, h - 24},
        {refreshroot.get(), w - 120, h - 109}, {refresh.get(), w - 120, h - 149},
        {importdataset.get(), 5, 46},         {mergedatasets.get(), 115, 46},
        {filterdataset.get(), 225, 46},       {editattributes.get(), 335, 46},
        {excludeexps.get(), 445, 46},
    };
    for (const place& p : places) p.b->SetBounds(p.x, p.y, p.b->width, p.b->height);
}

void ChipDB::SetSize(int32_t w, int32_t h) {
    width = w;
    height = h;
    // The split is first kept at 100 or more, then moved up so that 180 pixels remain below it;
    // the second rule wins. With h = 400 and split = 300 only 100 would remain, so split becomes
    // 220.
    split = std::max(split, 100);
    if (h - split < 180) split = h - 180;
    tabs->Resize(w, 30);
    organisms->SetBounds(10, 47, w - 150, h - 80);
    projects->SetBounds(0, 65, w, split - 65);
    // Starts 10 pixels below the split and ends 33 above the lower edge: for h = 400 and split =
    // 220 it runs from 230 to 367.
    infotable->SetBounds(10, split + 10, w - 150, h - split - 43);
    layoutbuttons();
}

// ---- drawing ----------------------------------------------------------------------

void ChipDB::DrawSplitter(int32_t y) { drawsplitbar(width, y); }

void ChipDB::drawtitle(int32_t x, const char* label, const std::string& path) {
    grhalotext(10, 30, label, true);
    // Without a path the label still appears, but the text and the font change are skipped.
    if (path.empty()) return;
    hostcb.fontstyle(1);
    grsetcolor(0x000000);
    grouttext(x, 27, path.c_str());
    hostcb.fontstyle(0);
}

void ChipDB::Draw() {
    tabs->redrawpending = 1;
    tabs->Draw(false);
    if (tabs->current == organismspage) {
        grgradientpanel(0, 24, width, height);
        organisms->Draw();
        drawtitle(110, "Organism Path", organismexplorer ? organismexplorer->path : std::string());
        // This state is worked out at each drawing, so code that changes the selection only needs
        // to redraw.
        setenabled(*editcomments, selectedorganism >= 0);
        for (KvButton* b : {selectroot.get(), editcomments.get(), revealroot.get(), refreshroot.get()}) b->Draw();
    } else {
        grgradientpanel(0, 24, width, 65);
        // The gradient panels cover the areas above the list and below the split bar, so they are
        // painted before the tables and buttons on them.
        grgradientpanel(0, split + 5, width, height);
        projects->Draw();
        infotable->Draw();
        DrawSplitter(split);
        setenabled(*viewascii, SelectedFile() != nullptr);
        setenabled(*explore, SelectedFolder() != nullptr);
        // Back needs a folder more than one level below the root. With the root at depth 3, a
        // folder at depth 4 gives 1 and disables the button, while depth 5 gives 2 and enables it.
        setenabled(*back, folderexplorer && organismexplorer && folderexplorer->depth - organismexplorer->depth > 1);
        for (KvButton* b : {viewascii.get(), openproject.get(), back.get(), explore.get()}) b->Draw();
        drawtitle(60, "Path", FolderPath());
        for (KvButton* b : {mergedatasets.get(), filterdataset.get(), reveal.get(), refresh.get(), importdataset.get(),
                            editattributes.get(), excludeexps.get()})
            b->Draw();
    }
    close->Draw();
    help->Draw();
}

// ---- folders ----------------------------------------------------------------------

void ChipDB::SetBasePath(const std::string& path) {
    if (path.empty()) return;
    // `root` ends in a slash from here on, and SelectOrganism relies on that when it appends the
    // organism name.
    root = path.back() == '/' ? path : path + "/";
    LogColor(logred);
    log.Printf("Base Path %s\n", root.c_str());
    // RefreshRoot passes the path stored inside this very explorer, so `path` may refer to freed
    // memory after the reset. Only `root` may be used from here on.
    organismexplorer.reset();
    // With no explorer any index counts as invalid, and this call clears the old selection.
    // Without it, choosing the same index again further down would return early and leave the old
    // folder list in place.
    SelectOrganism(-1, false);
    organismexplorer = std::make_unique<KvDirRootExplorer>(root, &log);
    organismexplorer->Explore();
    organisms->SetRowCount(organismexplorer->visibledirectories);
    ZMPreferences* p = currentpreferences();
    if (!p) return;
    p->proexppathname = root;
    p->SaveExpPrefs();
    // The organism is looked up by its stored name, since its index may differ after the folder
    // was read again. Clearing the selection above did not touch that name.
    const int32_t stored = findorganism(*organismexplorer, p->proexpselectedorganism);
    if (stored >= 0) SelectOrganism(stored, false);
}

void ChipDB::RefreshRoot() {
    if (organismexplorer) SetBasePath(organismexplorer->path);
}

void ChipDB::SelectOrganism(int32_t index, bool scroll) {
    // An index without an organism becomes -1, so "none" has a single form and the comparison
    // below works for it too.
    if (!Organism(index)) index = -1;
    if (index == selectedorganism) return;
    selectedorganism = index;
    tabs->namesmeasured = 0;
    // The old file selection and its details are cleared before the new folder is read, as they
    // belong to the previous organism.
    projects->SelectRow(-1);
    info.clear();
    infotable->SplitLines();
    const DirRootMember* m = Organism(index);
    if (!m) {
        tabs->tabcount = 1;
        tabs->current = organismspage;
    } else {
        tabs->tabcount = 2;
        // Notes the name in the preferences object only; SaveExpPrefs is not called here.
        if (ZMPreferences* p = currentpreferences()) p->proexpselectedorganism = m->name;
        ExploreProjectDir(root + m->name + "/");
    }
    if (scroll) {
        organisms->SelectRow(index);
        organisms->ScrollToSelection();
    }
}

// Reports whether the page differs from the one passed last time and remembers it. It does not
// switch the tabs itself.
bool ChipDB::SetCurrentTab(int32_t page) {
    const bool changed = page != pageseen;
    pageseen = page;
    return changed;
}

// Reads the folder anew and leaves no row selected. The row count is set before sorting, and the
// list keeps the sort column it had. The final call empties the details and disables the buttons
// that need a file.
void ChipDB::ExploreProjectDir(const std::string& folder) {
    folderexplorer = std::make_unique<KvDirProjectExplorer>(folder, &log);
    folderexplorer->Explore();
    projects->SetRowCount(folderexplorer->visiblefiles + folderexplorer->visibledirectories);
    projects->SelectRow(-1);
    projects->SortByColumn(projects->sortcolumn, false);
    ShowFileInfo(nullptr);
}

void ChipDB::RefreshProjectDir() {
    RememberSelected();
    // Passes a copy of the path, because the string belongs to the explorer that ExploreProjectDir
    // replaces.
    if (folderexplorer) ExploreProjectDir(std::string(folderexplorer->path));
    ReselectRemembered();
}

void ChipDB::RememberSelected() {
    remembered.clear();
    // Only a file is remembered. With a folder or nothing selected the name stays empty, and
    // ReselectRemembered then does nothing.
    if (const DirProjectMember* m = SelectedFile()) remembered = m->name;
}

void ChipDB::ReselectRemembered() {
    if (remembered.empty() || !folderexplorer) return;
    // Searches by name because the row may have changed; GetFile ends the loop by returning null.
    // If the file is gone, no row is selected.
    for (int32_t i = 0; const DirMember* m = folderexplorer->GetFile(i); ++i) {
        if (m->name == remembered) {
            projects->SelectRow(i);
            return;
        }
    }
}

// ---- the selection ----------------------------------------------------------------

int32_t ChipDB::SelectedRow() const { return projects->selectedrow; }

// Rows below visiblefiles are files and the rows from there on are folders. A selected folder
// therefore gives null here.
const DirProjectMember* ChipDB::SelectedFile() const {
    const int32_t row = SelectedRow();
    if (!folderexplorer || row < 0 || row >= folderexplorer->visiblefiles) return nullptr;
    return folderexplorer->GetProjectFile(row);
}

const DirMember* ChipDB::SelectedFolder() const {
    const int32_t row = SelectedRow();
    if (!folderexplorer || row < folderexplorer->visiblefiles) return nullptr;
    // Folder numbers start again at 0 after the files: with 3 files, row 4 is folder 1.
    return folderexplorer->GetDirectory(row - folderexplorer->visiblefiles);
}

std::string ChipDB::FolderPath() const { return folderexplorer ? folderexplorer->path : std::string(); }

DirRootMember* ChipDB::Organism(int32_t index) const {
    return organismexplorer ? organismexplorer->GetOrganism(index) : nullptr;
}

// Returns true when no row is selected and false once the details were refreshed. For a folder
// SelectedFile is null, which empties the details.
bool ChipDB::ShowSelectedInfo() {
    if (SelectedRow() < 0) return true;
    ShowFileInfo(SelectedFile());
    return false;
}

// Starts from an empty panel with the four file buttons disabled, so each kind below enables only
// what it supports. A null `m` leaves it at that.
void ChipDB::ShowFileInfo(const DirProjectMember* m) {
    info.clear();
    infotable->basecolour = 14737632;
    for (KvButton* b : {openproject.get(), filterdataset.get(), editattributes.get(), excludeexps.get()})
        setenabled(*b, false);
    if (m) {
        const std::string path = FolderPath() + m->name;
        auto enableopen = [&](const char* label) {
            setenabled(*openproject, true);
            std::snprintf(openproject->label, sizeof openproject->label, "%s", label);
            // The label text has changed, so the stored measurement no longer fits and is marked
            // as outdated.
            openproject->measured = 0;
        };
        switch (m->kind) {
            case filekind::clustering:
                enableopen("Open Project");
                clusteringprojectinfo(path, m->notes, m->hasnotes, info);
                infotable->basecolour = 16769248;
                break;
            case filekind::classmarking:
                enableopen("Open Project");
                classmarkingprojectinfo(path, m->notes, m->hasnotes, info);
                infotable->basecolour = 14745568;
                break;
            case filekind::tree:
                // A tree file gets details but no open button, unlike the other kinds named here.
                treefileinfo(path, info);
                infotable->basecolour = 12632319;
                break;
            case filekind::dataset:
                enableopen("Open Dataset");
                for (KvButton* b : {filterdataset.get(), editattributes.get(), excludeexps.get()}) setenabled(*b, true);
                datasetfileinfo(path, info);
                infotable->basecolour = 12648447;
                break;
            default: info.push_back({true, 0, m->name, 0, {}}); break;
        }
    }
    // The table was given the address of `info`, so it has to split its lines again whenever the
    // contents change, also when they were only cleared.
    infotable->SplitLines();
}

// Returns true only if something was opened. The two flags let a caller permit folders and files
// separately; a selected file with openfiles false gives false and does not fall through to the
// folder part.
bool ChipDB::OpenSelected(bool enterfolders, bool openfiles) {
    if (SelectedRow() < 0) return false;
    if (const DirProjectMember* m = SelectedFile()) {
        if (!openfiles) return false;
        OpenFile(FolderPath() + m->name);
        return true;
    }
    const DirMember* folder = SelectedFolder();
    if (!folder || !enterfolders) return false;
    // The new path is put together before the explorer is replaced. `folder` belongs to the old
    // explorer and must not be used after this call.
    ExploreProjectDir(FolderPath() + folder->name + "/");
    Draw();
    return true;
}

void ChipDB::OpenFile(const std::string& path) {
    LogColor(logopen);
    log.Printf("Opening File %s\n", path.c_str());
    // Opens nothing itself: the path, cut to 1023 bytes, is left in `chosen`, and the window
    // closes with 1.
    chosen = path.substr(0, 1023);
    if (window) window->Close(1);
}

// ---- actions ----------------------------------------------------------------------

void ChipDB::besidewindow(const std::function<void()>& run) {
    // Suspends the drawing of this window while `run` shows its own dialogs, then resumes it, so
    // callers must be between BeginDraw and EndDraw. `run` has finished when this returns, which
    // is why the callers' lambdas may capture locals by reference.
    if (window) window->EndDraw();
    run();
    if (window) window->BeginDraw();
}

// Writes the colour as a mark ahead of the entry, for example #255#.
void ChipDB::LogColor(uint32_t colour) { log.Printf("#%u#", colour); }

void ChipDB::ViewAsText(const std::string& path) {
    LogColor(logview);
    log.Printf("View project ASCII %s\n", path.c_str());
    FILE* f = openinputfile(path.c_str());
    if (!f) {
        showmsg(-1, "Could not open %s for reading", path.c_str());
        return;
    }
    KvString text;
    // In pieces of at most 1023 bytes, each appended as a zero-terminated
    // text: a zero byte ends the rest of its piece.
    char piece[1024];
    size_t n;
    // Reads one byte less than the buffer holds, which leaves room for the terminator set below.
    while ((n = std::fread(piece, 1, sizeof piece - 1, f)) > 0) {
        piece[n] = '\0';
        text.Append(piece);
    }
    std::fclose(f);
    text.Append("\n");
    besidewindow([&] {
        // The viewer gets the address of `text`. It is destroyed at the end of the lambda, before
        // `text` goes out of scope.
        KvStringViewer viewer("View file as Text", width - 100, height - 100, &text);
        viewer.ShowCopyButton(true);
        viewer.SetMinSize(200, 200);
        viewer.Show();
    });
}

void ChipDB::ShowLog() {
    KvStringViewer viewer("Database log", 500, 260, &log);
    viewer.Show();
}

// Takes the selected folder, or the current one if a file or nothing is selected. An empty path is
// not passed on.
void ChipDB::RevealSelected() {
    std::string folder = FolderPath();
    if (const DirMember* m = SelectedFolder()) folder += m->name + "/";
    if (!folder.empty()) chipservices.openfolder(folder.c_str());
}

bool ChipDB::EditComments() {
    if (!organismexplorer) return false;
    DirRootMember* m = Organism(selectedorganism);
    if (!m) return false;
    besidewindow([&] {
        KvGetTextAndColor dialog("Comments", 400, 60, "Comments", m->hascomment ? m->comment.c_str() : "My comments",
                                 m->hascomment ? m->colour : 16711680);
        if (dialog.Show() != 0) {
            const std::string text = dialog.Text();
            // Confirming an empty text removes the comment. Its colour stays stored but is not
            // offered again, as the dialog takes its default colour while hascomment is 0.
            if (!text.empty()) {
                m->comment = text;
                m->hascomment = 1;
                m->colour = dialog.colour;
            } else {
                m->comment.clear();
                m->hascomment = 0;
            }
        }
    });
    // Runs after a cancelled dialog too and then writes the unchanged values. The return value
    // true means that an organism was selected, not that its comment changed.
    WriteComments(selectedorganism);
    return true;
}

void ChipDB::WriteComments(int32_t index) {
    if (!organismexplorer) return;
    if (const DirRootMember* m = Organism(index)) writeorganismcomments(organismexplorer->path, *m);
}

// Works without a selected file as well; the tool then gets an empty file path along with the
// current folder. The folder is read again only if the tool reports a save.
void ChipDB::ImportData() {
    const DirProjectMember* m = SelectedFile();
    const std::string file = m ? FolderPath() + m->name : std::string();
    bool saved = false;
    besidewindow([&] { saved = datasettools.importdataset(this, file, FolderPath()); });
    if (saved) RefreshProjectDir();
}

void ChipDB::MergeDatasets() {
    bool saved = false;
    besidewindow([&] { saved = datasettools.mergedatasets(this); });
    // FolderPath returns a copy, so the argument survives the replacement of the explorer. The
    // selection is not restored here.
    if (saved) ExploreProjectDir(FolderPath());
}

// The tool returns no result, so the folder is read again in any case. That clears the selection
// and the details, and the last two calls bring them back.
void ChipDB::FilterDataset() {
    const DirProjectMember* m = SelectedFile();
    if (!m) return;
    RememberSelected();
    // Copies the name before the tool runs. The tool receives this ChipDB and could have the
    // folder read again, after which `m` might no longer be valid.
    const std::string name = m->name, path = FolderPath() + name;
    besidewindow([&] { datasettools.filterdataset(this, path, name); });
    ExploreProjectDir(FolderPath());
    ReselectRemembered();
    ShowSelectedInfo();
}

void ChipDB::EditAttributes() {
    const DirProjectMember* m = SelectedFile();
    if (!m) return;
    const std::string name = m->name, path = FolderPath() + name;
    besidewindow([&] { datasettools.editattributes(this, path, name); });
    // The folder is not read again here and the selection stays, so refreshing the details is
    // enough to show the new attributes.
    ShowSelectedInfo();
}

// Without a selected file the tool is skipped, but the folder is still read again.
// ShowSelectedInfo comes last because reading the folder empties the details.
void ChipDB::RemoveExperiments() {
    RememberSelected();
    if (const DirProjectMember* m = SelectedFile()) {
        const std::string name = m->name, path = FolderPath() + name;
        besidewindow([&] { datasettools.excludeexperiments(this, path, name); });
    }
    RefreshProjectDir();
    ReselectRemembered();
    ShowSelectedInfo();
}
