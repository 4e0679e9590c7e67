/*
 * Drives the two-page project explorer by keys, mouse clicks and direct calls over a fixture
 * folder tree, and checks the selection, the folder shown, the log, the stored preferences and the
 * drawn pixels. The fixture owns the host, the data folder and the list of opened folders, and its
 * make() builds a ChipDB ready for use. Table rows are looked up by name, because sorting and
 * rescans move them. The installed hooks capture nothing and reach the running test through static
 * pointers, so they have to be reset before the data they use is gone.
 */
#include "engine/explorer/chip_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/chip_services.h"
#include "engine/explorer/explorer_tables.h"
#include "engine/graphics/key_codes.h"
#include "tests/engine/explorer/explorer_host.h"

namespace gdi = plat::gdi;

namespace {

using zm_explorer_test::dataroot;
using zm_explorer_test::explorerhost;
using zm_model_test::readwhole;

// Converts a COLORREF, which keeps red in its lowest byte, to the order that pixel() returns.
// 32512 is 0x007F00, green alone, and reads the same in both orders.
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// The rows count the visible files first and the folders after them. With nine files and two
// folders, row 8 is the last file and row 9 is folder 0. A row without a member becomes "?", so
// the list keeps one entry for each row and its index stays the row number.
std::vector<std::string> rownames(const ChipDB& db) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < db.projects->rowcount; ++r) {
        const KvDirProjectExplorer& e = *db.folderexplorer;
        const DirMember* m = r < e.visiblefiles ? e.GetFile(r) : e.GetDirectory(r - e.visiblefiles);
        out.push_back(m ? m->name : "?");
    }
    return out;
}

// The first match wins. An absent name gives -1, the value SelectedRow() also has when nothing is
// selected.
int32_t rowof(const ChipDB& db, const std::string& name) {
    const std::vector<std::string> names = rownames(db);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

// An explorer over the fixture root, laid out at 800 x 600.
struct Explorer : ::testing::Test {
    explorerhost eh;
    dataroot data;
    std::vector<std::string> opened;
    // The folder hook captures nothing, so it finds the running test through this pointer. It is
    // returned by reference so that the constructor and destructor can assign it.
    static Explorer*& active() {
        static Explorer* e = nullptr;
        return e;
    }
    // gtest builds a new fixture for each test, so the hook and the pointer are set afresh every
    // time and opened starts empty.
    Explorer() {
        active() = this;
        chipservices.openfolder = [](const char* path) {
            active()->opened.push_back(path);
            return 0;
        };
    }
    // The hook goes first, because it dereferences the pointer that is cleared after it.
    ~Explorer() override {
        resetchipservices();
        active() = nullptr;
    }
    // SetBasePath comes last: it lists the organisms under the root and the stored name is looked
    // up among them, so a name stored later would come too late. Without a name the preferences
    // stay as they were loaded.
    std::unique_ptr<ChipDB> make(const char* stored = nullptr) {
        auto db = std::make_unique<ChipDB>();
        // After the construction, which loads the stored preferences.
        if (stored) eh.prefs().proexpselectedorganism = stored;
        db->SetSize(800, 600);
        db->SetBasePath(data.root);
        return db;
    }
};

TEST_F(Explorer, BasePathListsOrganismsAndChoosesTheStoredOne) {
    auto db = make();
    EXPECT_EQ(db->organisms->rowcount, 2);
    EXPECT_EQ(db->selectedorganism, -1);
    EXPECT_EQ(db->tabs->tabcount, 1);
    EXPECT_EQ(eh.prefs().proexppathname, data.root);
    // The whole file is compared, so it also shows that no organism entry is written while none is
    // chosen.
    EXPECT_EQ(readwhole(eh.settings.path() + "/ZelmarinthExpPrefs.ini"),
              "<ProjectExplorer>\r\nproexppathname=" + data.root + "\r\n</ProjectExplorer>\r\n");
    const std::string log = db->log.text();
    // rfind with position 0 can match at the start only, which makes this a test of the prefix.
    EXPECT_EQ(log.rfind("Log started\n-----------\n#255#Base Path " + data.root + "\nExploring " + data.root, 0), 0u)
        << log;

    auto yeast = make("Yeast");
    // An assertion and not an expectation, since the index is used on the next line and -1 would
    // name no organism.
    ASSERT_GE(yeast->selectedorganism, 0);
    EXPECT_EQ(yeast->Organism(yeast->selectedorganism)->name, "Yeast");
    EXPECT_EQ(yeast->tabs->tabcount, 2);
    EXPECT_EQ(yeast->tabs->current, ChipDB::organismspage) << "the page stays until the user switches";
    EXPECT_EQ(yeast->FolderPath(), data.yeast);
    EXPECT_EQ(yeast->projects->rowcount, 11) << "nine files and two folders; the comments file is hidden";

    // The stored name is compared byte for byte.
    auto lower = make("yeast");
    EXPECT_EQ(lower->selectedorganism, -1);
}

TEST_F(Explorer, KeysOnTheOrganismsPage) {
    auto db = make();
    EXPECT_FALSE(db->KeyDown(kvkeytab, 0, 0, 0)) << "no second page without an organism";
    EXPECT_TRUE(db->KeyDown(kvkeyup, 0, 0, 0));
    EXPECT_EQ(db->selectedorganism, 1) << "up with none chosen takes the last";
    EXPECT_EQ(db->organisms->selectedrow, 1);
    EXPECT_TRUE(db->KeyDown(kvkeydown, 0, 0, 0));
    EXPECT_EQ(db->selectedorganism, 0) << "and wraps";
    EXPECT_TRUE(db->KeyDown(kvkeyenter, 0, 0, 0));
    EXPECT_EQ(db->tabs->current, ChipDB::projectspage);
    EXPECT_TRUE(db->KeyDown(kvkeytab, 0, 0, 0));
    EXPECT_EQ(db->tabs->current, ChipDB::organismspage);

    // A root without organisms drops both the choice and the second tab. The Down key still counts
    // as handled, but with no rows the index stays -1 instead of wrapping to 0.
    zm_model_test::tempfolder empty;
    db->SetBasePath(empty.path() + "/");
    EXPECT_EQ(db->organisms->rowcount, 0);
    EXPECT_TRUE(db->KeyDown(kvkeydown, 0, 0, 0));
    EXPECT_EQ(db->selectedorganism, -1);
    EXPECT_EQ(db->tabs->tabcount, 1);
}

TEST_F(Explorer, KeysAndButtonsOnTheProjectsPage) {
    auto db = make("Yeast");
    db->KeyDown(kvkeytab, 0, 0, 0);
    ASSERT_EQ(db->tabs->current, ChipDB::projectspage);
    // With nothing selected, Up takes the last row, which is row 10 of 11, and Down then wraps
    // from there to row 0.
    EXPECT_TRUE(db->KeyDown(kvkeyup, 0, 0, 0));
    EXPECT_EQ(db->SelectedRow(), db->projects->rowcount - 1);
    EXPECT_TRUE(db->KeyDown(kvkeydown, 0, 0, 0));
    EXPECT_EQ(db->SelectedRow(), 0);
    db->projects->SelectRow(-1);
    // The selection was cleared above, so Up would again give the last row; with the flag set it
    // acts as Down and gives row 0. The flag is put back because the rest of the test relies on
    // the normal order.
    db->projects->reversed = 1;
    db->KeyDown(kvkeyup, 0, 0, 0);
    EXPECT_EQ(db->SelectedRow(), 0) << "inverted order swaps the keys";
    db->projects->reversed = 0;

    // A dataset row: its information and the dataset buttons.
    db->projects->SelectRow(rowof(*db, "genes.csv"));
    // Called after each direct SelectRow, so that the information and button styles checked next
    // belong to the new row.
    db->ShowSelectedInfo();
    EXPECT_STREQ(db->openproject->label, "Open Dataset");
    EXPECT_EQ(db->openproject->style, kvbuttonnormal);
    EXPECT_EQ(db->filterdataset->style, kvbuttonnormal);
    ASSERT_FALSE(db->info.empty());
    EXPECT_EQ(db->info[0].label, "Input File");
    EXPECT_EQ(db->infotable->basecolour, 12648447u);
    // A tree file: Open Project stays off, yet Ctrl+O opens it.
    db->projects->SelectRow(rowof(*db, "tree.zmt"));
    db->ShowSelectedInfo();
    EXPECT_EQ(db->openproject->style, kvbuttondisabled);
    EXPECT_EQ(db->filterdataset->style, kvbuttondisabled);
    // The letter alone is no command and must leave the path empty; the same key with the Ctrl
    // modifier sets chosen to the full path.
    EXPECT_FALSE(db->KeyDown('o', 0, 0, 0));
    EXPECT_TRUE(db->chosen.empty());
    EXPECT_TRUE(db->KeyDown('O', kvevctrl, 0, 0));
    EXPECT_EQ(db->chosen, data.yeast + "tree.zmt");
    EXPECT_NE(std::string(db->log.text()).find("#33023#Opening File " + data.yeast + "tree.zmt\n"), std::string::npos);

    // Enter goes into a folder; Back is on one level down and leads back.
    db->projects->SelectRow(rowof(*db, "sub"));
    EXPECT_TRUE(db->KeyDown(kvkeyenter, 0, 0, 0));
    EXPECT_EQ(db->FolderPath(), data.yeast + "sub/");
    EXPECT_EQ(db->back->style, kvbuttonnormal);
    EXPECT_EQ(db->SelectedRow(), -1);
    EXPECT_TRUE(db->info.empty());
    EXPECT_TRUE(db->KeyDown(kvkeybackspace, 0, 0, 0));
    EXPECT_EQ(db->FolderPath(), data.yeast);
    EXPECT_EQ(db->back->style, kvbuttondisabled);
    // Left goes back like Backspace. It is reported as handled even though the organism's folder
    // is the top and the path stays the same.
    EXPECT_TRUE(db->KeyDown(kvkeyleft, 0, 0, 0));
    EXPECT_EQ(db->FolderPath(), data.yeast) << "never above the organism's folder";

    // Reveal: the folder, or the selected sub-folder.
    db->projects->SelectRow(rowof(*db, "sub"));
    db->RevealSelected();
    db->projects->SelectRow(rowof(*db, "genes.csv"));
    db->RevealSelected();
    // The sub-folder row opened the sub-folder itself, the file row the folder that holds the
    // file, both with a closing slash.
    EXPECT_EQ(opened, (std::vector<std::string>{data.yeast + "sub/", data.yeast}));
}

TEST_F(Explorer, SortingKeepsTheSelectedFileAndRescansReselectIt) {
    auto db = make("Yeast");
    db->projects->SelectRow(rowof(*db, "markers.zmp"));
    // The selection follows the file and not the row number, so the name is looked up again after
    // each sort.
    db->projects->SortByColumn(1, false);
    EXPECT_EQ(rownames(*db)[static_cast<size_t>(db->SelectedRow())], "markers.zmp");
    const std::vector<std::string> names = rownames(*db);
    // The expected order is that of bytes: the capital R of README comes before the small c of
    // classes.zmc.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"README", "classes.zmc", "data.CSV"}));
    db->projects->SortByColumn(5, false);
    EXPECT_EQ(rownames(*db)[static_cast<size_t>(db->SelectedRow())], "markers.zmp");

    data.folder.write("Yeast/added.csv", "a,b\n");
    // The file was added on disk behind the explorer's back. The rescan finds it, so 11 rows
    // become 12, and selects the old file again by its name.
    db->RefreshProjectDir();
    EXPECT_EQ(db->projects->rowcount, 12);
    EXPECT_EQ(rownames(*db)[static_cast<size_t>(db->SelectedRow())], "markers.zmp");
    // With the selected file gone there is no name to find again, and the selection has to end at
    // -1 rather than stay on the row that moved into its place.
    std::filesystem::remove(data.yeast + "markers.zmp");
    db->RefreshProjectDir();
    EXPECT_EQ(db->SelectedRow(), -1);
}

TEST_F(Explorer, SplitterStaysInsideTheWindow) {
    auto db = make();
    // At a height of 600 the splitter is held between 100 and 420: 50 is raised to the lower bound
    // and 500 cut to the upper. SetSize applies the bounds and lays out the tables from the
    // result, with the information table 10 pixels below the splitter.
    db->split = 50;
    db->SetSize(800, 600);
    EXPECT_EQ(db->split, 100);
    db->split = 500;
    db->SetSize(800, 600);
    EXPECT_EQ(db->split, 420);
    EXPECT_EQ(db->infotable->top, 430);
    EXPECT_EQ(db->projects->height, 420 - 65);
    // No organism is chosen, so there is no second tab to switch to and the page is set by hand.
    db->tabs->current = ChipDB::projectspage;
    EXPECT_TRUE(db->MouseOk4Drag(400, 423));
    // The splitter takes the pointer's y, 200. Moving it by the dragged distance of 223 would have
    // given 420 - 223 = 197.
    EXPECT_TRUE(db->MouseDrag(400, 423, 400, 200));
    EXPECT_EQ(db->split, 200);
}

TEST_F(Explorer, EditCommentsWritesTheFileSavedOrNot) {
    auto db = make();
    db->SelectOrganism(0, true);
    const std::string name = db->Organism(0)->name;
    const std::string file = data.root + name + "/ZMComments.txt";
    // File and memory are both cleared, so that neither an old comment nor an old colour can reach
    // the output.
    std::filesystem::remove(file);
    db->Organism(0)->comment.clear();
    db->Organism(0)->hascomment = 0;
    db->Organism(0)->colour = kvnocolour;

    // Cancelled: the file is written all the same, with only the colour.
    EXPECT_TRUE(db->EditComments());
    EXPECT_EQ(eh.shown.back(), "Comments");
    // 16777216 is one above the largest 24-bit colour, 16777215, so it can't be mistaken for a
    // real one.
    EXPECT_EQ(readwhole(file), "<OrganismComments>\r\nColor=16777216\r\n</OrganismComments>\r\n");

    // Saved: the proposed text and blue.
    eh.showanswers = {1};
    EXPECT_TRUE(db->EditComments());
    EXPECT_EQ(db->Organism(0)->comment, "My comments");
    EXPECT_EQ(db->Organism(0)->colour, 16711680);
    EXPECT_EQ(readwhole(file),
              "<OrganismComments>\r\nComments=My comments\r\nColor=16711680\r\n</OrganismComments>\r\n");
}

TEST_F(Explorer, ViewAsTextAndTheLog) {
    auto db = make("Yeast");
    db->ViewAsText(data.yeast + "genes.csv");
    EXPECT_EQ(eh.shown.back(), "View file as Text");
    db->ViewAsText(data.yeast + "absent");
    EXPECT_EQ(eh.host.messages.back(), "Could not open " + data.yeast + "absent for reading");
    const std::string log = db->log.text();
    EXPECT_NE(log.find("#8355584#View project ASCII " + data.yeast + "genes.csv\n"), std::string::npos);
}

TEST_F(Explorer, DatasetToolsSayTheyAreNotAvailableYet) {
    auto db = make("Yeast");
    db->projects->SelectRow(rowof(*db, "genes.csv"));
    // No tool is installed here, so each call ends in its message. Comparing the whole list also
    // shows that nothing else was posted before or between them.
    db->FilterDataset();
    db->ImportData();
    EXPECT_EQ(eh.host.messages, (std::vector<std::string>{"The tool \"Filter dataset\" is not available yet.",
                                                          "The tool \"Import Dataset\" is not available yet."}));
    EXPECT_EQ(rownames(*db)[static_cast<size_t>(db->SelectedRow())], "genes.csv") << "reselected after the filter";
}

// The window as the user sees it: drawn headless and written as a PNG.
TEST_F(Explorer, WindowDrawsTheSelectedRowAndDisabledButtons) {
    // Declared before the viewer that holds its address, so it is destroyed after it. Unlike in
    // make(), SetSize isn't called here; the size is given to the viewer.
    ChipDB db;
    eh.prefs().proexpselectedorganism = "Yeast";
    db.SetBasePath(data.root);
    ChipDatabaseViewer viewer("Project Explorer", 800, 600, &db);
    db.window = &viewer;
    EXPECT_EQ(viewer.minwidth, 600);
    viewer.FormCreate();
    gdi::device_context& dc = eh.host.dc(zm_explorer_test::dialogwindow);
    // The organisms page: the chosen organism's row in green.
    const int32_t row = db.selectedorganism;
    const int32_t y = db.organisms->top + KvTable::headerheight + row * KvTable::rowheight + 7;
    EXPECT_EQ(dc.pixel(db.organisms->left + 400, y), px(32512));
    ASSERT_TRUE(dc.write_png((std::string(ZM_TEST_OUTPUT) + "/explorer_organisms.png").c_str()));

    // The projects page with a dataset selected.
    viewer.KeyDown(kvkeytab, 0, 0, 0);
    db.projects->SelectRow(rowof(db, "genes.csv"));
    db.ShowSelectedInfo();
    // The row was chosen by direct calls, so a resize to the same size has the page drawn again
    // before its pixels are read.
    viewer.Resize(800, 600, 0);
    const int32_t r = db.SelectedRow();
    const int32_t ry = db.projects->top + KvTable::headerheight + r * KvTable::rowheight + 7;
    EXPECT_EQ(dc.pixel(300, ry), px(32512)) << "the selected file";
    // Explore is off for a file row: its face is the disabled grey.
    EXPECT_EQ(db.explore->style, kvbuttondisabled);
    ASSERT_TRUE(dc.write_png((std::string(ZM_TEST_OUTPUT) + "/explorer_projects.png").c_str()));
    // The explorer outlives the viewer, so the link is cut before the viewer is destroyed.
    db.window = nullptr;
}

}  // namespace

namespace {

using zm_explorer_test::dataroot;

// The window's buttons pressed with the mouse.
TEST_F(Explorer, ButtonsOfTheOrganismsPage) {
    auto db = make();
    // The host is told of the click before the explorer gets it at the same point, five pixels
    // inside the button's corner. The result says whether the explorer took the click.
    auto press = [&](const KvButton& b) {
        eh.click(b.x + 5, b.y + 5);
        return db->MouseDown(b.x + 5, b.y + 5);
    };
    EXPECT_TRUE(press(*db->help));
    EXPECT_EQ(eh.helppages, std::vector<std::string>{"ProjectExplorer/ProjectExplorer.htm"});
    db->Draw();  // sets the page's button states
    EXPECT_FALSE(press(*db->editcomments)) << "off without an organism";
    EXPECT_TRUE(eh.shown.empty());
    EXPECT_TRUE(press(*db->revealroot));
    EXPECT_EQ(opened, std::vector<std::string>{data.root});

    // Select Root: cancelled changes nothing; a picked folder becomes the
    // root and is shown.
    EXPECT_TRUE(press(*db->selectroot));
    EXPECT_EQ(db->root, data.root);
    zm_model_test::tempfolder other;
    std::filesystem::create_directories(other.path() + "/Mouse");
    // The picked path has no closing slash. The root and the stored preference get one, while the
    // message shows the path as it was picked.
    eh.pickedfolder = other.path();
    EXPECT_TRUE(press(*db->selectroot));
    EXPECT_EQ(db->root, other.path() + "/");
    EXPECT_EQ(db->organisms->rowcount, 1);
    EXPECT_EQ(eh.host.messages.back(), other.path());
    EXPECT_EQ(eh.prefs().proexppathname, other.path() + "/");

    // A click on an organism row chooses it and is logged.
    const int32_t y = db->organisms->top + KvTable::headerheight + 3;
    eh.click(100, y);
    EXPECT_TRUE(db->MouseDown(100, y));
    EXPECT_EQ(db->selectedorganism, 0);
    EXPECT_NE(std::string(db->log.text()).find("#32512# Click on 0\n"), std::string::npos);

    EXPECT_TRUE(press(*db->close));
    EXPECT_TRUE(eh.closes.empty()) << "no window: nothing to close";
}

TEST_F(Explorer, TheViewerShowsTheLogOnCtrlL) {
    auto db = make();
    ChipDatabaseViewer viewer("Project Explorer", 800, 600, db.get());
    // With this link the Close button ends the window; the same click without it records no close.
    db->window = &viewer;
    viewer.KeyDown('l', kvevctrl, 0, 0);
    EXPECT_EQ(eh.shown.back(), "Database log");
    viewer.KeyDown('l', kvevshift, 0, 0);
    EXPECT_EQ(eh.shown.back(), "Database log");
    EXPECT_EQ(eh.shown.size(), 2u) << "the explorer and one log; Shift+L is no command";
    // Close ends the window with 0 and leaves no path.
    eh.click(db->close->x + 5, db->close->y + 5);
    viewer.MouseDown(db->close->x + 5, db->close->y + 5, 0, 0);
    EXPECT_EQ(eh.closes, std::vector<int32_t>{0});
    EXPECT_TRUE(db->chosen.empty());
    db->window = nullptr;
}

}  // namespace

// A tool that writes a new dataset into the folder: the rescan lists it and
// the dataset the tool ran on is selected again.
TEST_F(Explorer, ToolsRescanTheFolderAndReselectTheDataset) {
    static dataroot* root = nullptr;
    // Set apart from the declaration, because a static is initialised once: on a repeated run it
    // would otherwise keep the address of a destroyed fixture.
    root = &data;
    datasettools.filterdataset = [](ChipDB*, const std::string&, const std::string&) {
        root->folder.write("Yeast/Filtered.csv", "a,b\r\n");
    };
    datasettools.excludeexperiments = [](ChipDB*, const std::string&, const std::string&) {
        root->folder.write("Yeast/Excluded.csv", "a,b\r\n");
    };
    auto db = make("Yeast");
    // Both tools start from the same selected dataset. The files they write can shift the rows, so
    // the selection is compared by name.
    for (void (ChipDB::*tool)() : {&ChipDB::FilterDataset, &ChipDB::RemoveExperiments}) {
        db->projects->SelectRow(rowof(*db, "genes.csv"));
        (db.get()->*tool)();
        EXPECT_EQ(rownames(*db)[static_cast<size_t>(db->SelectedRow())], "genes.csv");
        EXPECT_NE(db->filterdataset->style, kvbuttondisabled) << "the dataset's information is shown";
    }
    EXPECT_GE(rowof(*db, "Filtered.csv"), 0);
    EXPECT_GE(rowof(*db, "Excluded.csv"), 0);
    // The fixture's destructor makes no call for these hooks, and they write into a folder that
    // goes with this test.
    resetdatasettools();
}
