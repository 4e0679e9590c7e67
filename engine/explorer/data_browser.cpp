/*
 * Keeps three things in step: the chosen organism, the open folder and the two tables that show
 * them. SetRoot scans the data root and restores the stored organism; SelectOrganism then opens
 * that organism's folder through OpenFolder, which replaces the folder explorer and refills the
 * right table. Clicks, keys and double clicks change the selection or call these methods, and
 * DrawContents paints the result. Folder rows are numbered files first, then sub-folders, and the
 * row tests depend on that split. The button styles follow from the selection and the folder
 * depth, so UpdateButtons has to run after either changes.
 */
#include "engine/explorer/data_browser.h"

#include <sys/stat.h>

#include <cstring>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/explorer_painting.h"
#include "engine/explorer/explorer_services.h"
#include "engine/explorer/explorer_tables.h"
#include "engine/explorer/make_dir_path.h"
#include "engine/explorer/member_compare.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t white = 0xFFFFFF, black = 0x000000, green = 0x007F00, grey = 0xB0B0B0;

// Characters a new folder's name may not hold.
bool validfoldername(const std::string& name) {
    // The loop takes unsigned chars so that bytes above 127, as in UTF-8 names, compare as large
    // values and pass the c < 32 test; as signed chars they would be negative and refused.
    // Refusing '.' also rules out "..", and refusing '/' keeps the name to one level.
    for (unsigned char c : name)
        if (std::strchr(".%\"'/\\", c) || c < 32 || c == 127) return false;
    return true;
}

}  // namespace

// ---- OrganismTableBrowser ---------------------------------------------------------

OrganismTableBrowser::OrganismTableBrowser(int32_t left_, int32_t top_, int32_t width_, int32_t height_,
                                           DataBrowser* browser_)
    : KvTable(2, left_, top_, width_, height_), browser(browser_) {
    SetColumns({{"Organism", 0.305f}, {"Description", 0.7f}});
    selectionmode = 0;
}

// Reports the double click as handled only when an organism is chosen. The folder itself is opened
// by SelectOrganism, not here.
int32_t OrganismTableBrowser::DoubleClick(int32_t, int32_t) { return browser && browser->chosenorganism >= 0; }

void OrganismTableBrowser::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const DirRootMember* m = browser && browser->organismexplorer ? browser->organismexplorer->GetOrganism(row) : nullptr;
    const bool chosen = browser && row == browser->chosenorganism;
    const uint32_t pen = chosen ? green : grey, fill = chosen ? green : row % 2 == 1 ? white : 0xE0E0E0;
    draworganismcells(*this, 0, m, x0, y0, x1, y1, pen, fill, chosen ? white : black);
}

// ---- ProjectsTableBrowser ---------------------------------------------------------

ProjectsTableBrowser::ProjectsTableBrowser(int32_t left_, int32_t top_, int32_t width_, int32_t height_,
                                           DataBrowser* browser_)
    : KvTable(2, left_, top_, width_, height_), browser(browser_) {
    SetColumns({{"File", 0.7f}, {"Project Type", 0.305f}});
    // The data rows run files first, then folders. With the order inverted on screen the last data
    // row comes out on top, so folders appear above files without a second numbering.
    SetSortable(true);
    selectionmode = 0;
    reversed = 1;
    resort = 1;
}

int32_t ProjectsTableBrowser::DoubleClick(int32_t, int32_t) {
    if (!browser) return 0;
    // A row is either a file or a folder, so at most one of the two branches runs. With no row
    // selected both lookups return null and the double click is reported as not handled.
    if (const DirProjectMember* m = browser->SelectedFile()) {
        browser->FileChosen(m->name);
        return 1;
    }
    if (const DirMember* d = browser->SelectedFolder()) {
        // The new path is complete before OpenFolder replaces the explorer that d was taken from,
        // so d must not be used after this call.
        browser->OpenFolder(browser->FolderPath() + d->name + "/");
        browser->DrawContents();
        return 1;
    }
    return 0;
}

void ProjectsTableBrowser::SortByColumn(int32_t column, bool) {
    KvDirProjectExplorer* e = browser ? browser->folderexplorer.get() : nullptr;
    if (!e) return;
    // Sorts the explorer's members, not the table, since DrawRow fetches its entries from the
    // explorer by row. Column 0 compares names, column 1 extensions; other columns pass no
    // comparison.
    sortmemberskeepingselection(*e, *this, column == 0 ? comparemembername : column == 1 ? comparememberext : nullptr);
}

void ProjectsTableBrowser::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    KvDirProjectExplorer* e = browser ? browser->folderexplorer.get() : nullptr;
    if (!e) return;
    const bool selected = row == selectedrow;
    const bool odd = row % 2 == 1;
    const columnspan name = columnat(*this, 0, x0, x1), kind = columnat(*this, 1, x0, x1);
    // Rows below visiblefiles are files and the rest folders, whose own index starts again at 0:
    // with 3 files, row 4 is folder 1.
    if (row < e->visiblefiles) {
        const DirProjectMember* m = e->GetProjectFile(row);
        if (!m) return;
        const uint32_t pen = selected ? green : grey, fill = selected ? green : odd ? white : 0xE0E0E0;
        uint32_t text = selected ? white : black;
        const std::string extension = m->GetExtension();
        // Files with another extension than the wanted one are only drawn paler; they stay
        // selectable. A file without an extension keeps the normal colour, and an empty
        // wantedextension turns the dimming off.
        if (!browser->wantedextension.empty() && !extension.empty() && extension != browser->wantedextension)
            text = selected ? 0x202020 : 0x707070;
        drawcell(name.x, y0, name.w, y1, pen, fill);
        drawtext(name.x + 2, y0, m->name, text);
        drawcell(kind.x, y0, kind.w, y1, pen, fill);
        const char* label;
        uint32_t kindfill;
        if (kindlabel(m->kind, &label, &kindfill)) {
            if (m->kind == filekind::dataset) label = "Input File";
            drawkindbox(kind.x, y0 + 1, kind.x + kind.w, y1 - 1, kindfill, label);
        }
        return;
    }
    const DirMember* d = e->GetDirectory(row - e->visiblefiles);
    if (!d) return;
    const uint32_t pen = selected ? green : 0xFF8080, fill = selected ? green : odd ? 0xFFD0D0 : 0xE0C0C0;
    drawcell(name.x, y0, name.w, y1, pen, fill);
    drawtext(name.x + 2, y0, d->name, selected ? white : black, true);
    drawcell(kind.x, y0, kind.w, y1, pen, fill);
    drawkindbox(kind.x, y0 + 1, kind.x + kind.w, y1 - 1, 0xFF0000, "Directory");
}

// ---- DataBrowser ------------------------------------------------------------------

DataBrowser::DataBrowser(const char* title_, int32_t width, int32_t height)
    : KvDialog(title_, width, height, nullptr),
      organisms(std::make_unique<OrganismTableBrowser>(10, 50, width / 2 - 15, 100, this)),
      folder(std::make_unique<ProjectsTableBrowser>(width / 2 + 5, 50, width / 2 - 15, 100, this)),
      explore(newbutton(60, "Explore directory", "Explore")),
      back(newbutton(60, "Go back to the directory previous level", "Back", kvbuttondisabled)),
      newfolder(newbutton(60, "New directory", "New")) {
    SetCanResize(true);
    SetMinSize(440, 200);
    ZMPreferences* p = currentpreferences();
    if (p) p->LoadExpPrefs();
    // Both tables must exist by now, because SetRoot fills them and may open a folder. The
    // preferences are loaded first so that the stored root and organism are at hand.
    SetRoot(p && !p->proexppathname.empty() ? p->proexppathname : defaultdataroot());
    hintbuttons = {back.get(), explore.get(), newfolder.get()};
    forwardtables = {organisms.get(), folder.get()};
    forward.ondrop = childredraw::dialog;
}

DataBrowser::~DataBrowser() = default;

bool DataBrowser::SetRoot(const std::string& path) {
    if (path.empty()) return true;
    // The closing '/' is needed because folder paths are made by plain joining: root "/data"
    // becomes "/data/", and organism "yeast" gives "/data/yeast/".
    root = path.back() == '/' ? path : path + "/";
    organismexplorer.reset();
    // Clears the old choice before the new scan. Without this, a stored organism with the same
    // index as the old one would hit the early return in SelectOrganism and its folder under the
    // new root would not be opened.
    SelectOrganism(-1, false);
    organismexplorer = std::make_unique<KvDirRootExplorer>(root, nullptr);
    organismexplorer->Explore();
    organisms->SetRowCount(organismexplorer->visibledirectories);
    ZMPreferences* p = currentpreferences();
    if (!p) return false;
    p->proexppathname = root;
    p->SaveExpPrefs();
    const int32_t stored = findorganism(*organismexplorer, p->proexpselectedorganism);
    if (stored >= 0) SelectOrganism(stored, true);
    return false;
}

// An index without an organism counts as -1, and choosing the current organism again does nothing,
// so the open sub-folder is kept. Pass updatetable when the choice did not come from a click in
// the organism table, so its row gets selected and scrolled into view.
void DataBrowser::SelectOrganism(int32_t index, bool updatetable) {
    const DirRootMember* m = organismexplorer ? organismexplorer->GetOrganism(index) : nullptr;
    if (!m) index = -1;
    if (index == chosenorganism) return;
    chosenorganism = index;
    if (!m) {
        folder->SelectRow(-1);
    } else {
        // Changes the preference in memory only; this method does not save it.
        if (ZMPreferences* p = currentpreferences()) p->proexpselectedorganism = m->name;
        OpenFolder(root + m->name + "/");
    }
    if (updatetable) {
        organisms->SelectRow(index);
        organisms->ScrollToSelection();
    }
    UpdateButtons(false);
}

void DataBrowser::OpenFolder(const std::string& path) {
    folderexplorer = std::make_unique<KvDirProjectExplorer>(path, nullptr);
    folderexplorer->Explore();
    const int32_t rows = folderexplorer->visiblefiles + folderexplorer->visibledirectories;
    folder->SetRowCount(rows);
    // Selects the last data row, which the inverted order shows on top: 3 files and 2 folders
    // select row 4, the second folder. An empty folder gives -1, no selection. The sort comes
    // afterwards and works on this selection.
    folder->SelectRow(rows - 1);
    folder->SortByColumn(folder->sortcolumn, false);
}

const DirProjectMember* DataBrowser::SelectedFile() const {
    const int32_t row = folder->selectedrow;
    if (!folderexplorer || row < 0 || row >= folderexplorer->visiblefiles) return nullptr;
    return folderexplorer->GetProjectFile(row);
}

const DirMember* DataBrowser::SelectedFolder() const {
    const int32_t row = folder->selectedrow;
    // Also covers "no selection": -1 is below visiblefiles even when there are no files.
    if (!folderexplorer || row < folderexplorer->visiblefiles) return nullptr;
    return folderexplorer->GetDirectory(row - folderexplorer->visiblefiles);
}

void DataBrowser::ExploreSelected() {
    if (const DirMember* d = SelectedFolder()) OpenFolder(FolderPath() + d->name + "/");
    DrawContents();
}

// Checks only for an empty parent. The limit at the organism's folder lies in the style of the
// Back button, so callers must test that first, as KeyDown does.
void DataBrowser::GoBack() {
    const std::string up = parentfolder(FolderPath());
    if (!up.empty()) OpenFolder(up);
    DrawContents();
}

void DataBrowser::NewDirectory() {
    if (!folderexplorer) return;
    char name[256] = "Directory";
    if (!hostcb.gettext("Directory name", name)) return;
    name[255] = '\0';
    std::string text = name;
    if (text.empty()) return;
    if (!validfoldername(text)) {
        showmsg(-1, "Directory name contains invalid character(s).");
        return;
    }
    // Cut to 20 bytes before the path is built, so the check for an existing path sees the name
    // that will really be created.
    text = text.substr(0, 20);
    std::string path = FolderPath() + text;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        showmsg(-1, "Path already exist");
        return;
    }
    if (makedirpath(path.data()) != 0) showmsg(-1, "Can't create %s", path.c_str());
    // Reads the folder again after a failed creation too; the table then shows what is on disk.
    Refresh();
}

void DataBrowser::Refresh() {
    // Passes a copy of the path, because OpenFolder destroys the explorer that holds the original.
    if (folderexplorer) OpenFolder(std::string(folderexplorer->path));
}

void DataBrowser::UpdateButtons(bool draw) {
    explore->style = SelectedFolder() ? kvbuttonnormal : kvbuttondisabled;
    // With the root at depth 3 an organism's folder has depth 4: 3 + 1 < 4 fails and Back is
    // disabled. One level further down, 4 < 5 enables it.
    back->style = organismexplorer && folderexplorer && organismexplorer->depth + 1 < folderexplorer->depth
                      ? kvbuttonnormal
                      : kvbuttondisabled;
    newfolder->style = folderexplorer ? kvbuttonnormal : kvbuttondisabled;
    if (!draw) return;
    explore->Draw();
    back->Draw();
    newfolder->Draw();
}

void DataBrowser::FileChosen(const std::string&) {}

// Leaves 50 above the tables and 50 below. A client height of 400 gives tables from 50 to 350,
// buttons from 355 to 371 and a panel ending at 375.
void DataBrowser::LayoutTables() { tableheight = clientheight - 100; }

void DataBrowser::DrawContents() {
    const int32_t w = clientwidth;
    grgradientpanel(0, tabletop - 20, w, tabletop + tableheight + 25);
    // Drawn twice, one pixel apart, which makes the caption look bold.
    for (int32_t dx : {0, 1}) drawtext(10 + dx, tabletop - 16, "Choose organism", black);
    organisms->Draw();
    for (int32_t dx : {0, 1}) drawtext(w / 2 + 5 + dx, tabletop - 16, "Double click a file or choose a subfolder", black);
    folder->Draw();
    if (focus == organismfocus) organisms->DrawFocusFrame(true);
    if (focus == folderfocus) folder->DrawFocusFrame(true);
    UpdateButtons(true);
}

void DataBrowser::Resize(int32_t width, int32_t, uint8_t) {
    LayoutTables();
    organisms->ScrollToSelection();
    organisms->SetBounds(10, tabletop, width / 2 - 15, tableheight);
    folder->SetBounds(width / 2 + 5, tabletop, width / 2 - 15, tableheight);
    const int32_t y = tabletop + tableheight + 5;
    explore->SetBounds(width / 2 + 5, y, 60, 16);
    back->SetBounds(width / 2 + 65, y, 60, 16);
    // The right edge, width - 70 + 60, meets that of the folder table at width - 10.
    newfolder->SetBounds(width - 70, y, 60, 16);
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void DataBrowser::FormCreate() {
    organisms->ScrollToSelection();
    Redraw();
}

void DataBrowser::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    BeginDraw();
    if (focus == folderfocus) {
        // The button styles stand in for the rules here: a key does only what the matching button
        // would allow at this moment.
        if ((key == 8 || key == 28) && back->style != kvbuttondisabled) GoBack();
        if ((key == 13 || key == 29) && explore->style != kvbuttondisabled) ExploreSelected();
        if ((key == 30 || key == 31) && folder->rowcount > 0) {
            const int32_t rows = folder->rowcount;
            // On screen: the display row moves; the order may be inverted.
            const int32_t shown = folder->selectedrow < 0 ? -1
                                  : folder->reversed     ? rows - 1 - folder->selectedrow
                                                         : folder->selectedrow;
            // Moves one row on screen and wraps at both ends; DataRow turns the result back into a
            // data row. With 5 inverted rows and data row 4 selected, shown is 0: key 31 gives 1,
            // data row 3, while key 30 wraps to 4, data row 0.
            int32_t next = key == 30 ? (shown < 0 ? rows - 1 : shown == 0 ? rows - 1 : shown - 1)
                                     : (shown < 0 ? 0 : shown + 1 >= rows ? 0 : shown + 1);
            folder->SelectRow(folder->DataRow(next));
            folder->ScrollToSelection();
        }
        folder->Draw();
        UpdateButtons(true);
    } else if (focus == organismfocus && (key == 30 || key == 31)) {
        const int32_t n = organismexplorer ? organismexplorer->visibledirectories : 0;
        if (n > 0) {
            const int32_t c = chosenorganism;
            // Wraps like the folder list, but the organism table is not inverted, so index and
            // display order agree. With 4 organisms, key 30 goes from 0 to 3 and key 31 from 3 to
            // 0; with none chosen they start at 3 and 0.
            const int32_t next = key == 30 ? (c <= 0 ? n - 1 : c - 1) : (c < 0 || c + 1 >= n ? 0 : c + 1);
            SelectOrganism(next, true);
        }
        DrawContents();
    }
    EndDraw();
    Repaint();
}

void DataBrowser::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    int32_t row = -1;
    if (organisms->MouseDown(x, y, &row) != kvtablemissed) {
        // A hit that names no row leaves row at -1: the table takes the focus but the chosen
        // organism stays.
        if (row >= 0) SelectOrganism(row, false);
        focus = organismfocus;
    } else if (folder->MouseDown(x, y, &row) != kvtablemissed) {
        focus = folderfocus;
    } else if (newfolder->Click(x, y)) {
        NewDirectory();
    } else if (back->Click(x, y)) {
        GoBack();
    } else if (explore->Click(x, y)) {
        ExploreSelected();
    } else {
        // Nothing was hit, so the drawing bracket is closed without painting or Repaint.
        EndDraw();
        return;
    }
    DrawContents();
    EndDraw();
    Repaint();
}

void DataBrowser::DrawDialog() { DrawContents(); }

void DataBrowser::TableGrabbed(KvTable& table) { focus = &table == organisms.get() ? organismfocus : folderfocus; }
