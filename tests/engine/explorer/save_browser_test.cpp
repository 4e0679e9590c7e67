/*
 * Drives the save dialog through its methods: tests set fields, select rows or send keys and mouse
 * events to a SaveBrowser, then look at its controls, its result and what the host recorded. The
 * stored preferences choose the data root and organism, and so the folder shown. ValidateName adds
 * the extension, refuses bad characters and asks before overwriting; a good name becomes the full
 * path in result, and Enter then closes the dialog with 1. Two tests read pixels back to check the
 * drawing.
 */
#include "engine/explorer/save_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/application_seams.h"
#include "engine/explorer/explorer_services.h"
#include "engine/graphics/key_codes.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/explorer/explorer_host.h"

namespace {

using zm_explorer_test::dataroot;
using zm_explorer_test::explorerhost;

// Finds the folder table's row for a name. The table holds the files first and the folders after
// them, so with 3 files row 4 is folder 1. The result is -1 when the name is not listed. The
// browser must have a folder explorer, as it is used without a null check.
int32_t rowof(const DataBrowser& b, const std::string& name) {
    const KvDirProjectExplorer& e = *b.folderexplorer;
    for (int32_t r = 0; r < e.visiblefiles + e.visibledirectories; ++r) {
        const DirMember* m = r < e.visiblefiles ? e.GetFile(r) : e.GetDirectory(r - e.visiblefiles);
        if (m && m->name == name) return r;
    }
    return -1;
}

struct Browser : ::testing::Test {
    explorerhost eh;
    dataroot data;
    // The preferences are saved before a browser is made, because it picks its root and organism
    // from them when it opens.
    Browser() {
        eh.prefs().proexppathname = data.root;
        eh.prefs().proexpselectedorganism = "Yeast";
        eh.prefs().SaveExpPrefs();
    }
    std::unique_ptr<SaveBrowser> make(const char* initial, const char* extension) {
        auto b = std::make_unique<SaveBrowser>("Save", 600, 300, nullptr, initial, extension);
        b->Resize(600, 300, 0);
        return b;
    }
    // The text is set directly rather than typed, so UpdateSave is called to bring the Save button
    // in line with it.
    static void type(SaveBrowser& b, const std::string& text) {
        b.name->SetText(text.c_str());
        b.UpdateSave();
    }
};

TEST_F(Browser, OpensOnTheStoredOrganismAndSavesTheProposedName) {
    auto b = make("Project.zmg", "zmg");
    ASSERT_NE(b->folderexplorer, nullptr);
    EXPECT_EQ(b->FolderPath(), data.yeast);
    EXPECT_STREQ(b->name->text, "Project.zmg");
    // 11 is the length of Project.zmg, so the selection reaches past the stem to the end of the
    // extension.
    EXPECT_EQ(b->name->selend, 11) << "shown selected";
    EXPECT_EQ(b->save->style, kvbuttonnormal);
    EXPECT_EQ(b->focus, SaveBrowser::namefocus);
    EXPECT_EQ(b->back->style, kvbuttondisabled);
    b->KeyDown(kvkeyenter, 0, 0, 0);
    EXPECT_EQ(b->result, data.yeast + "Project.zmg");
    EXPECT_EQ(eh.closes, std::vector<int32_t>{1});
}

TEST_F(Browser, NamesGetTheExtensionAndTheirLimit) {
    auto b = make(nullptr, "csv");
    struct namecase {
        const char* typed;
        const char* saved;
    };
    // The extension is matched with its case and its dot: a.CSV and csv both get .csv added, while
    // a.csv stays as it is. A leading dot is refused, which null marks. The 30 characters of the
    // long name come back as the first 26 plus .csv, 30 again.
    for (const namecase& c : std::vector<namecase>{{"a.csv", "a.csv"},
                                                   {"a.CSV", "a.CSV.csv"},
                                                   {"csv", "csv.csv"},
                                                   {".csv-not", nullptr},
                                                   {"abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwxyz.csv"}}) {
        type(*b, c.typed);
        // Cleared so that a path left by the case before cannot pass for this one's.
        b->result.clear();
        EXPECT_EQ(b->ValidateName(), c.saved != nullptr) << c.typed;
        if (c.saved) {
            EXPECT_EQ(b->result, data.yeast + c.saved) << c.typed;
        }
    }
    EXPECT_EQ(eh.host.messages, std::vector<std::string>{"File name must not begin with '.'"});
    eh.host.messages.clear();
    for (const char* bad : {"a:b", "a/b", "a\\b", "50%"}) {
        type(*b, bad);
        EXPECT_FALSE(b->ValidateName()) << bad;
    }
    type(*b, "tab\there");
    EXPECT_FALSE(b->ValidateName());
    EXPECT_EQ(eh.host.messages, (std::vector<std::string>{
                                    "Characters : / \\ % are not allowed", "Characters : / \\ % are not allowed",
                                    "Characters : / \\ % are not allowed", "Characters : / \\ % are not allowed",
                                    "File name must not hold control characters"}));

    // An existing file is overwritten only when the user agrees.
    type(*b, "genes");
    // The typed name has no extension, yet the prompt appears for genes.csv: the extension is
    // added before the check for an existing file.
    eh.host.answers = {"n"};
    EXPECT_FALSE(b->ValidateName());
    EXPECT_EQ(eh.host.prompts.back(), "File already exists. Overwrite ?");
    eh.host.answers = {"y"};
    EXPECT_TRUE(b->ValidateName());
}

TEST_F(Browser, ChoosingAFileFillsTheName) {
    auto b = make(nullptr, "csv");
    EXPECT_EQ(b->save->style, kvbuttondisabled) << "an empty name";
    // A chosen file gives its name without the browser's own extension. README leaves the earlier
    // name in the field and turns Save off.
    b->FileChosen("genes.csv");
    EXPECT_STREQ(b->name->text, "genes");
    EXPECT_EQ(b->save->style, kvbuttonnormal);
    b->FileChosen("README");
    EXPECT_STREQ(b->name->text, "genes");
    EXPECT_EQ(b->save->style, kvbuttondisabled) << "a file without extension";

    // Enter on the folder table takes the selected file's whole name.
    b->focus = DataBrowser::folderfocus;
    b->folder->SelectRow(rowof(*b, "tree.zmt"));
    b->KeyDown(kvkeyenter, 0, 0, 0);
    EXPECT_STREQ(b->name->text, "tree.zmt");
    EXPECT_EQ(b->focus, SaveBrowser::namefocus);
    // Shift+Tab goes back to the folder table.
    b->KeyDown(kvkeytab, kvevshift, 0, 0);
    EXPECT_EQ(b->focus, DataBrowser::folderfocus);
    // From the folder table one Tab reaches the name field, and the second goes round to the
    // organism table.
    b->KeyDown(kvkeytab, 0, 0, 0);
    b->KeyDown(kvkeytab, 0, 0, 0);
    EXPECT_EQ(b->focus, DataBrowser::organismfocus);
}

TEST_F(Browser, WithoutAnOrganismNothingCanBeSaved) {
    eh.prefs().proexpselectedorganism = "Nobody";
    eh.prefs().SaveExpPrefs();
    // Nobody is not a folder under the root, so there is no folder explorer behind the table.
    // Enter must then neither close the dialog nor report anything.
    auto b = make("x", "zmg");
    EXPECT_EQ(b->folderexplorer, nullptr);
    EXPECT_EQ(b->save->style, kvbuttondisabled);
    EXPECT_EQ(b->explore->style, kvbuttondisabled);
    EXPECT_EQ(b->newfolder->style, kvbuttondisabled);
    b->KeyDown(kvkeyenter, 0, 0, 0);
    EXPECT_TRUE(eh.closes.empty());
    EXPECT_TRUE(eh.host.messages.empty());
}

TEST_F(Browser, NewFoldersAndGoingBack) {
    auto b = make(nullptr, "csv");
    // The answer is 25 letters long; the folder made has the first 20, a to t.
    eh.host.answers = {"abcdefghijklmnopqrstuvwxy"};
    b->NewDirectory();
    EXPECT_TRUE(std::filesystem::is_directory(data.yeast + "abcdefghijklmnopqrst"));
    EXPECT_GE(rowof(*b, "abcdefghijklmnopqrst"), 0) << "the folder is listed again";
    // Folder names follow stricter rules than file names: a dot is refused too. Seven names give
    // seven messages, and the count of 8 further down is these plus the one for the existing
    // folder sub.
    for (const char* bad : {"a.b", "50%", "say\"", "it's", "a/b", "a\\b", "tab\tx"}) {
        eh.host.answers = {bad};
        b->NewDirectory();
    }
    EXPECT_EQ(eh.host.messages, std::vector<std::string>(7, "Directory name contains invalid character(s)."));
    eh.host.answers = {"sub"};
    b->NewDirectory();
    EXPECT_EQ(eh.host.messages.back(), "Path already exist");
    eh.host.answers = {};
    b->NewDirectory();  // cancelled
    EXPECT_EQ(eh.host.messages.size(), 8u);

    // One level down Back is on and leads back to the organism's folder.
    b->folder->SelectRow(rowof(*b, "sub"));
    b->UpdateButtons(false);
    EXPECT_EQ(b->explore->style, kvbuttonnormal);
    b->ExploreSelected();
    EXPECT_EQ(b->FolderPath(), data.yeast + "sub/");
    EXPECT_EQ(b->back->style, kvbuttonnormal);
    b->GoBack();
    EXPECT_EQ(b->FolderPath(), data.yeast);
    EXPECT_EQ(b->back->style, kvbuttondisabled);
}

// A drag on either table reaches it while the name field has the focus:
// the thumb of its scroll bar pressed and dragged down scrolls its rows;
// the focus goes to that table (its frame drawn green, the other's not)
// and the arrow keys then move in it.
TEST_F(Browser, ADragOnATableScrollsItAndTakesTheFocus) {
    // Rows enough for both tables to scroll.
    for (int i = 10; i < 40; ++i) {
        std::filesystem::create_directories(data.root + "Organism" + std::to_string(i));
        data.folder.write("Yeast/file" + std::to_string(i) + ".csv", "x");
    }
    struct tablecase {
        const char* what;
        // The table is fetched through a function because a new browser is made for each case, so
        // no pointer to it can be stored up front.
        KvTable& (*table)(SaveBrowser&);
        int32_t focus;
    };
    const tablecase cases[] = {
        {"organisms", [](SaveBrowser& b) -> KvTable& { return *b.organisms; }, DataBrowser::organismfocus},
        {"folder", [](SaveBrowser& b) -> KvTable& { return *b.folder; }, DataBrowser::folderfocus},
    };
    plat::gdi::device_context& dc = eh.host.dc(zm_explorer_test::dialogwindow);
    // Samples the frame two pixels left of the table and 30 below its top. A colorref keeps red in
    // its low byte, so the colour is converted before it is compared with a pixel.
    auto framed = [&](const KvTable& t) { return dc.pixel(t.left - 2, t.top + 30) == plat::gdi::rgb_from_colorref(0x007F00); };
    for (const tablecase& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = make("Project", "zmg");
        ASSERT_EQ(b->focus, SaveBrowser::namefocus);
        KvTable& t = c.table(*b);
        // The cast gives both arms of the conditional the common type KvTable, so that either can
        // bind to the reference.
        KvTable& other = &t == b->organisms.get() ? static_cast<KvTable&>(*b->folder) : *b->organisms;
        t.scrollbar->SetOffset(0);  // from the top, wherever the chosen organism put it
        const int32_t othershown = other.FirstShownRow();
        const KvHScrollBar& bar = *t.scrollbar;
        const int32_t x = (bar.x1 + bar.x2) / 2;
        // The thumb's travel begins one bar width below y1. With y1 = 100, a width of 16, position
        // 0 and a thumb of 40, the press lands at 100 + 16 + 20 = 136, the middle of the thumb.
        const int32_t y = bar.y1 + (bar.x2 - bar.x1) + int32_t(bar.position + bar.thumb / 2);
        b->MouseDown(x, y, 0, 0);
        ASSERT_EQ(b->MouseOk4Drag(x, y, 0), 1);
        b->MouseDrag(x, y, x, y + 30);
        b->MouseDrop(x, y, x, y + 30);
        EXPECT_GT(t.FirstShownRow(), 0) << "scrolled";
        EXPECT_EQ(other.FirstShownRow(), othershown);
        EXPECT_EQ(b->focus, c.focus);
        EXPECT_TRUE(framed(t));
        EXPECT_FALSE(framed(other));
        const int32_t organism = b->chosenorganism, file = b->folder->selectedrow;
        // One arrow key shows where the focus went: the chosen organism must change in the
        // organism case and stay in the folder case, where the selected row moves instead.
        b->KeyDown(kvkeydown, 0, 0, 0);
        EXPECT_EQ(b->chosenorganism != organism, c.focus == DataBrowser::organismfocus);
        if (c.focus == DataBrowser::folderfocus) {
            EXPECT_NE(b->folder->selectedrow, file);
        }
    }
}

TEST_F(Browser, TheWritersHookIsTheSaveBrowser) {
    // Puts the explorer behind the hook. Nothing acts on the dialog while it is shown this first
    // time, so the call must return false and leave path untouched.
    installexplorer();
    std::string path = "Project.zmg";
    EXPECT_FALSE(chipviewhooks.runsavebrowser(&path, "zmg", "Save Project", "Project Name")) << "cancelled";
    EXPECT_EQ(eh.shown.back(), "Save Project");
    EXPECT_EQ(path, "Project.zmg");

    // The user presses Enter on the proposed name.
    eh.onshow = [](intptr_t dialog) { dynwinKeyDown(dialog, kvkeyenter, 0, 0, 0); };
    EXPECT_TRUE(chipviewhooks.runsavebrowser(&path, "zmg", "Save Project", "Project Name"));
    EXPECT_EQ(path, data.yeast + "Project.zmg");
    EXPECT_EQ(eh.prefs().siosizex, 600);
    EXPECT_EQ(eh.prefs().siosizey, 300);
    // The hooks are global, so they are reset here lest later tests run with them.
    resetchipviewhooks();
    resetapplicationseams();

    // The host's own dialog instead.
    eh.savedialogpath = "/elsewhere/p.zmg";
    SaveBrowser b("Save", 600, 300, nullptr, "Project.zmg", "zmg");
    EXPECT_TRUE(b.RunRegularDialog());
    EXPECT_EQ(b.result, "/elsewhere/p.zmg");
}

}  // namespace

namespace {

// Files of other extensions are drawn grey: a row holds text pixels of
// exactly 0x707070 or of black.
TEST_F(Browser, OtherExtensionsAreGrey) {
    auto b = make("genes", "csv");
    // With reversed off and no row selected, the rows show their text in the plain colours counted
    // below.
    b->folder->reversed = 0;
    b->folder->SelectRow(-1);
    b->BeginDraw();
    b->DrawContents();
    b->EndDraw();
    plat::gdi::device_context& dc = eh.host.dc(zm_explorer_test::dialogwindow);
    ASSERT_TRUE(dc.write_png((std::string(ZM_TEST_OUTPUT) + "/save_browser.png").c_str()));
    auto count = [&](const std::string& name, uint32_t colorref) {
        const int32_t row = rowof(*b, name);
        // Rows of a fixed height follow the header, so row 2 starts at top + headerheight + 2 *
        // rowheight. This holds while the table is not scrolled.
        const int32_t y0 = b->folder->top + KvTable::headerheight + row * KvTable::rowheight;
        const uint32_t want = plat::gdi::rgb_from_colorref(colorref);
        int32_t n = 0;
        for (int32_t y = y0 + 1; y < y0 + KvTable::rowheight; ++y)
            for (int32_t x = b->folder->left + 2; x < b->folder->left + 150; ++x) n += dc.pixel(x, y) == want;
        return n;
    };
    EXPECT_GT(count("genes.csv", 0x000000), 0);
    EXPECT_EQ(count("genes.csv", 0x707070), 0);
    EXPECT_GT(count("notes.txt", 0x707070), 0);
    EXPECT_EQ(count("notes.txt", 0x000000), 0);
    EXPECT_GT(count("README", 0x000000), 0) << "no extension: black";
}

}  // namespace
