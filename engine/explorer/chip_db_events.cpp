// The project explorer's events and its dialog window.
#include <cstring>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/chip_services.h"
#include "engine/explorer/chip_db.h"
#include "engine/explorer/explorer_tables.h"
#include "engine/graphics/key_codes.h"

namespace {

// The colour LogColor is given before the line about a click on an organism row goes into the log.
constexpr uint32_t logclick = 32512;

}  // namespace

// Wraps at both ends, and `reversed` swaps the direction because such a table shows its rows the
// other way round. With 5 rows, down from 4 gives 0 and up from 0 gives 4; with nothing selected
// (-1), down starts at 0 and up at 4. Callers make sure that rows is above 0, since up with no
// rows would give -1.
int32_t ChipDB::steprow(int32_t selected, int32_t rows, bool up, bool reversed) {
    if (reversed) up = !up;
    if (selected < 0) return up ? rows - 1 : 0;
    if (up) return selected == 0 ? rows - 1 : selected - 1;
    return selected + 1 >= rows ? 0 : selected + 1;
}

bool ChipDB::KeyDown(uint8_t key, uint8_t modifiers, int32_t, int32_t) {
    const int32_t page = tabs->current;
    // Key 13 changes the page only from Organisms; on Projects it falls through to the switch
    // below, where it enters the selected folder.
    if (key == 9 || (key == 13 && page == organismspage)) {
        if (page == organismspage) {
            // Without both tabs there is no Projects page to go to, so the key is left unhandled.
            if (tabs->tabcount != 2) return false;
            tabs->current = projectspage;
        } else {
            tabs->current = organismspage;
        }
        SetCurrentTab(tabs->current);
        Draw();
        return true;
    }
    if (page == organismspage) {
        if (key != 30 && key != 31) return false;
        const int32_t n = organismexplorer ? organismexplorer->visibledirectories : 0;
        // An empty or missing explorer leaves the selection alone, yet the key still counts as
        // handled. Scrolling is asked for because the wrap can land on a row out of view.
        if (n > 0) SelectOrganism(steprow(selectedorganism, n, key == 30, organisms->reversed), true);
        Draw();
        return true;
    }
    switch (key) {
        case 8:
        case 28:
            // Tests the button's state so that the key does nothing when the button would not; the
            // key is consumed either way.
            if (back->style != kvbuttondisabled) goback();
            return true;
        case 29:
            if (explore->style != kvbuttondisabled) exploreselected();
            return true;
        // Enters folders only; a selected file is opened by Ctrl+O or the Open Project button,
        // which pass true for both.
        case 13: OpenSelected(true, false); return true;
        case 30:
        case 31:
            if (projects->rowcount > 0) {
                projects->SelectRow(steprow(SelectedRow(), projects->rowcount, key == 30, projects->reversed));
                projects->ScrollToSelection();
                ShowSelectedInfo();
            }
            Draw();
            return true;
        case 'O':
        case 'o':
            if (!kvevhasctrl(modifiers)) return false;
            OpenSelected(true, true);
            return true;
        case 'V':
        case 'v':
            if (viewascii->style != kvbuttondisabled) viewselected();
            // Reported as unhandled even after the text was shown, so the viewer does not repaint
            // for this key.
            return false;
        default: return false;
    }
}

void ChipDB::goback() {
    const std::string up = parentfolder(FolderPath());
    // parentfolder gives an empty path when there is nowhere to go up to; the current folder then
    // stays.
    if (up.empty()) return;
    ExploreProjectDir(up);
    Draw();
}

void ChipDB::exploreselected() {
    if (const DirMember* m = SelectedFolder()) {
        // The closing '/' keeps the rule for folder paths, on which FolderPath() + name relies.
        // The whole path is built before the call, so `m` is not needed once the new explorer
        // replaces the old one.
        ExploreProjectDir(FolderPath() + m->name + "/");
        Draw();
    }
}

void ChipDB::viewselected() {
    if (const DirProjectMember* m = SelectedFile()) ViewAsText(FolderPath() + m->name);
}

bool ChipDB::MouseDown(int32_t x, int32_t y) {
    // Each press starts without a splitter drag; MouseOk4Drag sets the flag again when the drag
    // begins on the splitter.
    splitting = false;
    if (help->Click(x, y)) {
        hostcb.showhelp(tabs->current == projectspage ? "ProjectExplorer/ProjectExplorerProTab.htm"
                                                      : "ProjectExplorer/ProjectExplorer.htm");
        return true;
    }
    if (close->Click(x, y)) {
        if (window) window->Close(0);
        return true;
    }
    if (tabs->MouseDown(x, y) == 2) {
        // False when the page is the one already seen, in which case neither Draw nor the viewer's
        // Repaint is needed.
        if (!SetCurrentTab(tabs->current)) return false;
        Draw();
        return true;
    }
    return tabs->current == organismspage ? organismsmousedown(x, y) : projectsmousedown(x, y);
}

bool ChipDB::organismsmousedown(int32_t x, int32_t y) {
    int32_t row = -1;
    if (organisms->MouseDown(x, y, &row) != kvtablemissed) {
        // row stays -1 when the table took the click without naming a row; the selection and the
        // log are then untouched, but the table is still redrawn.
        if (row >= 0) {
            // No scrolling: the clicked row is on screen already.
            SelectOrganism(row, false);
            LogColor(logclick);
            log.Printf(" Click on %d\n", row);
        }
        Draw();
        return true;
    }
    if (refreshroot->Click(x, y)) {
        RefreshRoot();
        Draw();
        return true;
    }
    if (editcomments->Click(x, y)) {
        if (EditComments()) Draw();
        return true;
    }
    if (revealroot->Click(x, y)) {
        if (organismexplorer) chipservices.openfolder(organismexplorer->path.c_str());
        return true;
    }
    if (selectroot->Click(x, y)) {
        char folder[1024] = {};
        int32_t cancelled = 1;
        // The viewer calls MouseDown inside its drawing bracket, so the folder dialog must run
        // through besidewindow, which closes the bracket meanwhile.
        besidewindow([&] { cancelled = choosefolder(folder, sizeof folder, "Select the organism path"); });
        if (cancelled == 0 && folder[0]) {
            std::string picked = folder;
            // Adds the '/' that folder paths must end with, but not twice: "/data" and "/data/"
            // both become "/data/". The test for an empty folder above also keeps back() valid.
            SetBasePath(picked + (picked.back() == '/' ? "" : "/"));
            Draw();
            // Runs after Draw, so the new root is drawn before the message appears. The "%s" keeps
            // a percent sign in the path from being read as a format.
            besidewindow([&] { showmsg(-1, "%s", folder); });
        }
        return true;
    }
    return false;
}

bool ChipDB::projectsmousedown(int32_t x, int32_t y) {
    // Kept because the table changes its own selection during MouseDown; comparing afterwards
    // tells whether the file information must be rebuilt. A click on the row already selected, or
    // on no row, skips that work.
    const int32_t before = SelectedRow();
    // Pairs a button with the action it runs, so that buttons which need a redraw afterwards share
    // one loop.
    struct tool {
        KvButton* b;
        void (ChipDB::*run)();
    };
    for (const tool& t : {tool{excludeexps.get(), &ChipDB::RemoveExperiments},
                          tool{editattributes.get(), &ChipDB::EditAttributes},
                          tool{importdataset.get(), &ChipDB::ImportData},
                          tool{refresh.get(), &ChipDB::RefreshProjectDir}}) {
        if (t.b->Click(x, y)) {
            (this->*t.run)();
            Draw();
            return true;
        }
    }
    if (reveal->Click(x, y)) {
        RevealSelected();
        return true;
    }
    for (const tool& t : {tool{filterdataset.get(), &ChipDB::FilterDataset},
                          tool{mergedatasets.get(), &ChipDB::MergeDatasets}}) {
        if (t.b->Click(x, y)) {
            (this->*t.run)();
            Draw();
            return true;
        }
    }
    int32_t row = -1;
    if (projects->MouseDown(x, y, &row) != kvtablemissed) {
        if (SelectedRow() != before) ShowSelectedInfo();
        Draw();
        return true;
    }
    if (infotable->MouseDown(x, y, &row) != kvtablemissed) {
        Draw();
        return true;
    }
    if (viewascii->Click(x, y)) {
        viewselected();
        return true;
    }
    if (openproject->Click(x, y)) {
        OpenSelected(true, true);
        return true;
    }
    if (explore->Click(x, y)) {
        exploreselected();
        return true;
    }
    if (back->Click(x, y)) {
        goback();
        return true;
    }
    return false;
}

bool ChipDB::MouseOk4Drag(int32_t x, int32_t y) {
    if (tabs->current == organismspage) return organisms->MouseOk4Drag(x, y);
    // The splitter's band is tested before the tables, so it wins where they meet. Both ends
    // count: with split at 400, y from 400 to 406 starts a splitter drag.
    if (y >= split && y <= split + 6) {
        splitting = true;
        return true;
    }
    return projects->MouseOk4Drag(x, y) || infotable->MouseOk4Drag(x, y);
}

bool ChipDB::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (tabs->current == organismspage) return organisms->MouseDrag(x0, y0, x, y);
    if (splitting) {
        split = y;
        // SetSize with the unchanged size brings split back into its range and lays the tables out
        // again. At height 600 the range is 100 to 420, so dragging to y = 50 gives 100 and to y =
        // 500 gives 420.
        SetSize(width, height);
        Draw();
        return true;
    }
    return projects->MouseDrag(x0, y0, x, y) || infotable->MouseDrag(x0, y0, x, y);
}

bool ChipDB::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (tabs->current == organismspage) return organisms->MouseDrop(x0, y0, x, y);
    // The release is handled as a last drag step, so the splitter ends at the release position.
    if (splitting) return MouseDrag(x0, y0, x, y);
    splitting = false;
    return projects->MouseDrop(x0, y0, x, y) || infotable->MouseDrop(x0, y0, x, y);
}

bool ChipDB::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    // The second entry stays null on the Organisms page, which has one table; the loop skips it.
    // The first table under the pointer takes the wheel.
    KvTable* tables[2] = {organisms.get(), nullptr};
    if (tabs->current == projectspage) tables[0] = projects.get(), tables[1] = infotable.get();
    for (KvTable* t : tables) {
        if (t && t->HitTest(x, y)) {
            t->MouseWheel(delta);
            return true;
        }
    }
    return false;
}

const char* ChipDB::MouseHint(int32_t x, int32_t y) {
    if (const char* h = close->HintAt(x, y)) return h;
    if (const char* h = help->HintAt(x, y)) return h;
    char text[KvTable::titlesize + 16] = {};
    const bool projectspage_ = tabs->current == projectspage;
    KvTable* tables[2] = {organisms.get(), nullptr};
    if (projectspage_) tables[0] = projects.get(), tables[1] = infotable.get();
    for (KvTable* t : tables) {
        if (!t) continue;
        t->HeaderHint(x, y, text);
        if (text[0]) {
            // Copied into the member because `text` dies on return; the returned pointer holds
            // until a later header hint overwrites hint_.
            hint_ = text;
            return hint_.c_str();
        }
    }
    const std::initializer_list<KvButton*> projectbuttons = {
        importdataset.get(), editattributes.get(), excludeexps.get(), viewascii.get(), openproject.get(),
        explore.get(),       back.get(),           mergedatasets.get(), filterdataset.get(), reveal.get(),
        refresh.get()};
    const std::initializer_list<KvButton*> organismbuttons = {selectroot.get(), editcomments.get(), revealroot.get(),
                                                              refreshroot.get()};
    // Only the shown page's buttons are asked, so a button of the other page at the same place
    // gives no hint.
    for (KvButton* b : projectspage_ ? projectbuttons : organismbuttons)
        if (const char* h = b->HintAt(x, y)) return h;
    return nullptr;
}

// ---- ChipDatabaseViewer -----------------------------------------------------------

ChipDatabaseViewer::ChipDatabaseViewer(const char* title_, int32_t width, int32_t height, ChipDB* db_)
    : KvDialog(title_, width, height, nullptr), db(db_) {
    SetCanResize(true);
    SetMinSize(600, 450);
    if (db) {
        // Uses the dialog's client size rather than the width and height passed in, since the
        // explorer works in client pixels.
        db->SetSize(clientwidth, clientheight);
        forwardparts = {db};
    }
}

ChipDatabaseViewer::~ChipDatabaseViewer() {
    // Without current preferences nothing is saved.
    if (ZMPreferences* p = currentpreferences()) p->SaveExpPrefs();
}

void ChipDatabaseViewer::DrawDialog() {
    if (db) db->Draw();
}

void ChipDatabaseViewer::Resize(int32_t width, int32_t height, uint8_t) {
    // The layout must be set before Draw uses it, and Repaint follows once the bracket is closed.
    BeginDraw();
    if (db) {
        db->SetSize(width, height);
        db->Draw();
    }
    EndDraw();
    Repaint();
}

void ChipDatabaseViewer::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (!db) return;
    // Taken before BeginDraw, so the log is shown with no bracket opened here, and the explorer
    // never sees the key.
    if ((key == 'L' || key == 'l') && modifiers > 2) {
        db->ShowLog();
        return;
    }
    BeginDraw();
    const bool handled = db->KeyDown(key, modifiers, x, y);
    EndDraw();
    if (handled) Repaint();
}

const char* ChipDatabaseViewer::MouseHint(int32_t x, int32_t y) { return db ? db->MouseHint(x, y) : nullptr; }

void ChipDatabaseViewer::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    if (!db) return;
    // The explorer's handlers call Draw themselves and so need the bracket open around the whole
    // call.
    BeginDraw();
    const bool handled = db->MouseDown(x, y);
    EndDraw();
    if (handled) Repaint();
}

// The viewer holds a plain pointer to db, so db is declared first and outlives it. The result is
// read from `chosen`, not from Show, and is empty when the window closed without a file being
// opened.
std::string openexplorerwindow(const std::string& root) {
    ChipDB db;
    db.SetBasePath(root);
    {
        ChipDatabaseViewer viewer("Project Explorer", 800, 600, &db);
        db.window = &viewer;
        viewer.Show();
        // Cleared while the viewer still exists, so db never points to a destroyed window.
        db.window = nullptr;
    }
    return db.chosen;
}
