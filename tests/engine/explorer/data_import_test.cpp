/*
 * Takes the import wizard from raw text to a saved dataset by pressing its buttons, clicking grid
 * cells and calling its model, while a dialog host supplies the clipboard, prompts, save paths and
 * pixels. Control runs through fixed steps: take in a text, split it into cells, mark the numeric
 * block, choose the gene-name and description columns, mark header lines, pick experiments, save.
 * The field step counts these from 0. Grid columns count from 1 but rows from 0. Later choices
 * have to keep clear of the block, and splitting anew drops them, so code that sets the model by
 * hand has to split first.
 */
#include "engine/explorer/data_import.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/app/engine_dialog_host.h"

using namespace zm_dialog_test;
using zm_model_test::tempfolder;

namespace {

// The size that rundataimport gives the wizard. The grid positions used below are worked out for
// it.
constexpr int32_t W = 750, H = 544;

// A title line, a header line and 6 genes of 3 values, tab-separated.
std::string table() {
    // With the six genes this makes eight lines, the widest of five cells. The last line is G5,
    // gene 5, 5.5, 6, -5, so the numbers fill columns 3 to 5 and rows 2 to 7.
    std::string t = "Imported from somewhere\nName\tDesc\tT0\tT1\tT2\n";
    for (int i = 0; i < 6; ++i)
        t += "G" + std::to_string(i) + "\tgene " + std::to_string(i) + "\t" + std::to_string(i) + ".5\t" +
             std::to_string(i + 1) + "\t-" + std::to_string(i) + "\n";
    return t;
}

struct Wizard : ::testing::Test {
    // Declared before the wizard, so the host is there when the wizard is built and still there
    // when it is destroyed.
    dialoghost ui{W, H};
    DataImport d{"Import data", W, H, nullptr, nullptr};

    // The host's save prompt stands in for the save browser.
    Wizard() { chipviewhooks.runsavebrowser = hostsavebrowser; }
    // The hooks are global and would otherwise carry this host's browser into tests that run
    // later.
    ~Wizard() override { resetchipviewhooks(); }

    void press(KvButton& b) {
        const int32_t x = b.x + 5, y = b.y + 5;
        ui.click(x, y);
        d.MouseDown(x, y, 1, 0);
    }
    // A click on grid cell (column from 1, line from 0) of the visible grid.
    void cell(int32_t column, int32_t row, uint8_t modifiers = 0) {
        // The grid starts at 50, 60 below a 16-pixel heading, with cells of 100 by 14. Column 3,
        // row 1 gives x = 50 + 200 + 40 = 290 and y = 60 + 16 + 14 + 6 = 96.
        const int32_t x = 50 + 100 * (column - 1) + 40, y = 60 + 16 + 14 * row + 6;
        ui.click(x, y);
        d.MouseDown(x, y, 1, modifiers);
    }
    // A hidden button counts as not enabled, as on the last step.
    bool nextenabled() const { return d.next->visible && d.next->style != kvbuttondisabled; }
};

}  // namespace

TEST_F(Wizard, WalksATableIntoADatasetAndRuns) {
    tempfolder dir;
    d.FormCreate();
    EXPECT_FALSE(nextenabled());
    ui.host.clipboard = table();
    press(*d.getclipboard);
    EXPECT_EQ(d.model.LineCount(), 8);
    EXPECT_EQ(d.columndelimiter, '\t');
    EXPECT_TRUE(nextenabled());
    press(*d.next);
    ASSERT_EQ(d.step, 1);
    EXPECT_EQ(d.model.widest, 5);
    EXPECT_TRUE(nextenabled());
    press(*d.next);
    ASSERT_EQ(d.step, 2);
    EXPECT_FALSE(nextenabled());
    press(*d.autoguess);
    // Title and header lines are rows 0 and 1 and hold no numbers, so the guessed block starts at
    // row 2 and ends at row 7, the eighth line.
    EXPECT_EQ(d.model.firstcol, 3);
    EXPECT_EQ(d.model.lastcol, 5);
    EXPECT_EQ(d.model.firstrow, 2);
    EXPECT_EQ(d.model.lastrow, 7);
    EXPECT_TRUE(nextenabled());
    ui.savepng("import_wizard_block_step", W, H);
    EXPECT_EQ(ui.pixel(50 + 200 + 50, 60 + 16 + 14 * 2 + 3), 0x007F00u);  // a block cell
    press(*d.next);
    ASSERT_EQ(d.step, 3);
    EXPECT_FALSE(nextenabled());
    cell(4, 3);  // inside the block
    EXPECT_EQ(ui.host.messages.back(), "The gene name column should not overlap the numerical part of your data.");
    EXPECT_FALSE(nextenabled());
    cell(1, 3);
    EXPECT_EQ(d.model.genecolumn, 1);
    EXPECT_TRUE(nextenabled());
    press(*d.next);
    // The column already serves as the gene name, so the click is refused and the description
    // stays unchosen.
    cell(1, 3);  // the gene-name column again
    EXPECT_EQ(d.model.desccolumn, DataImportModel::notchosen);
    cell(2, 4);
    EXPECT_EQ(d.model.desccolumn, 2);
    press(*d.next);
    ASSERT_EQ(d.step, 5);
    cell(3, 1);
    EXPECT_TRUE(d.model.rows[1].header);
    cell(3, 3);  // inside the block's rows: refused, and the first mark is cleared
    EXPECT_EQ(ui.host.messages.back(), "The experiment header row should not overlap the numerical part of your data.");
    EXPECT_FALSE(d.model.rows[1].header);
    cell(3, 1);
    cell(3, 0, 2);  // Shift adds the title line
    EXPECT_TRUE(d.model.rows[0].header && d.model.rows[1].header);
    cell(3, 0, 2);
    EXPECT_FALSE(d.model.rows[0].header);
    press(*d.next);
    ASSERT_EQ(d.step, 6);
    EXPECT_TRUE(nextenabled());
    // Untick T1 in the Enabled column, then T2: one kept experiment is too few.
    const int32_t enabledx = 50 + 50;
    // Each line of this grid is one experiment, so grid row 1 stands for experiments[1], which is
    // T1.
    ui.click(enabledx, 60 + 16 + 14 * 1 + 6);
    d.MouseDown(enabledx, 60 + 16 + 14 * 1 + 6, 1, 0);
    EXPECT_FALSE(d.model.experiments[1].kept);
    EXPECT_TRUE(nextenabled());
    ui.click(enabledx, 60 + 16 + 14 * 2 + 6);
    d.MouseDown(enabledx, 60 + 16 + 14 * 2 + 6, 1, 0);
    EXPECT_FALSE(nextenabled());
    // Ticking T2 again leaves T0 and T2 kept, and two are enough for the step.
    ui.click(enabledx, 60 + 16 + 14 * 2 + 6);
    d.MouseDown(enabledx, 60 + 16 + 14 * 2 + 6, 1, 0);
    EXPECT_TRUE(nextenabled());
    press(*d.next);
    ASSERT_EQ(d.step, 7);
    EXPECT_FALSE(d.next->visible);
    EXPECT_STREQ(d.saveorganismbutton->label, "Save CSV and Run");

    press(*d.clipboard);
    EXPECT_EQ(ui.host.messages.back(), "Clipboard filled");
    EXPECT_EQ(ui.host.clipboard.substr(0, ui.host.clipboard.find('\n')),
              "\"Name\"\t\"Description\"\t\"T0\"\t\"T2\"");

    // The path is queued before the press, since the save prompt takes it while the button is
    // being handled.
    const std::string target = dir.path() + "/out.csv";
    ui.savepaths.push_back(target);
    press(*d.saveorganismbutton);
    ASSERT_EQ(ui.closes, (std::vector<int32_t>{1})) << ui.host.messages.back() << ui.saveprompts.size();
    EXPECT_EQ(d.resultpath, target);
    const std::string written = zm_model_test::readwhole(target);
    EXPECT_EQ(written.substr(0, written.find('\n') + 1), "\"Name\",\"Description\",\"T0\",\"T2\"\r\n");
    // The middle value of this gene, 6, is missing because T1 was unticked. The numbers are
    // written without quotes.
    EXPECT_NE(written.find("\"G5\",\"gene 5\",5.5,-5\r\n"), std::string::npos);

    genematrix matrix;
    datareadresult result;
    datareadsettings settings;
    // Centring and scaling are off, so the program's own reader takes the saved values as they
    // stand: six genes with two measures.
    settings.zeromean = settings.unitnorm = false;
    ASSERT_TRUE(readexprdata(target.c_str(), datasetfile, settings, matrix, result));
    EXPECT_EQ(result.objcount, 6u);
    EXPECT_EQ(matrix.nbrmeasures, 2u);
    matrix.release();
}

TEST_F(Wizard, StepRulesAndGoingBack) {
    d.FormCreate();
    ui.host.clipboard = "a,b,c\n1,2,3\n";
    press(*d.getclipboard);
    EXPECT_EQ(d.columndelimiter, ',');
    press(*d.next);
    EXPECT_FALSE(nextenabled());  // two lines are too few
    press(*d.previous);
    EXPECT_EQ(d.step, 0);
    EXPECT_EQ(d.previous->style, kvbuttondisabled);
    ui.host.clipboard = "n,1,2\nm,3,4\nk,5,6\n";
    // The V key with modifier 8 pastes as the clipboard button does. The new text has three lines,
    // which is enough for the splitting step.
    d.KeyDown('v', 8, 0, 0);
    press(*d.next);
    EXPECT_TRUE(nextenabled());
    press(*d.next);
    cell(2, 0);
    EXPECT_FALSE(nextenabled());  // a single cell
    // The Shift click keeps the first cell as one corner and makes this cell the opposite one, so
    // the block becomes columns 2 to 3 and rows 0 to 2.
    cell(3, 2, 2);
    EXPECT_EQ(d.model.lastcol, 3);
    EXPECT_TRUE(nextenabled());
    cell(3, 1);  // a plain click starts a new one-cell block
    EXPECT_EQ(d.model.firstcol, 3);
    EXPECT_EQ(d.model.lastrow, 1);
    cell(2, 0, 2);  // Shift towards the top left: corners swapped
    EXPECT_EQ(d.model.firstcol, 2);
    EXPECT_EQ(d.model.lastcol, 3);
    EXPECT_EQ(d.model.firstrow, 0);
    EXPECT_EQ(d.model.lastrow, 1);
    press(*d.next);
    press(*d.none);  // no gene-name column: moves on at once
    EXPECT_EQ(d.step, 4);
    EXPECT_EQ(d.model.genecolumn, DataImportModel::nocolumn);
    // Key 28 goes back and key 29 forward, so the step runs from 4 to 3, to 2 and to 3 again.
    d.KeyDown(28, 0, 0, 0);
    d.KeyDown(28, 0, 0, 0);
    d.KeyDown(29, 0, 0, 0);
    EXPECT_EQ(d.step, 3);
    EXPECT_EQ(d.model.firstcol, 2);  // going back keeps the block
    d.KeyDown(28, 0, 0, 0);
    d.KeyDown(28, 0, 0, 0);
    d.KeyDown(28, 0, 0, 0);
    EXPECT_EQ(d.step, 0);
    d.KeyDown(29, 0, 0, 0);
    EXPECT_FALSE(d.model.BlockChosen());  // leaving step 1 splits anew
    EXPECT_EQ(d.model.genecolumn, DataImportModel::notchosen);
    // Step 2's delimiter boxes re-split at once.
    const KvCheckBox& semicolon = *d.textboxes[0];
    ui.click(semicolon.x + 5, semicolon.y + 5);
    d.MouseDown(semicolon.x + 5, semicolon.y + 5, 1, 0);
    EXPECT_EQ(d.textdelimiter, DataImportModel::notextdelimiter);
    press(*d.close);
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{0}));
}

TEST_F(Wizard, OrganismTargetAsksBeforeOverwriting) {
    tempfolder dir;
    // With a folder as the last argument the wizard asks for a bare file name and writes into that
    // folder.
    DataImport o("Import data", W, H, nullptr, dir.path().c_str());
    o.model.SetIntake("g\t1\t2\n");
    // Splitting comes before the choices, because it resets the block and the columns. The
    // experiment list is built last, once the block it is drawn from is set.
    o.model.SplitCells('\t', '"');
    o.model.firstcol = 2;
    o.model.lastcol = 3;
    o.model.firstrow = o.model.lastrow = 0;
    o.model.genecolumn = 1;
    o.model.BuildExperimentList();
    dir.write("x.csv", "old");
    // The first answer is the file name, the second the reply to the question about overwriting. A
    // "no" must leave the old bytes in place.
    ui.host.answers = {"x.csv", "no"};
    EXPECT_FALSE(o.Save(DataImport::saveorganism));
    EXPECT_EQ(zm_model_test::readwhole(dir.path() + "/x.csv"), "old");
    // The slashes would lead out of the given folder, so the name is refused with a message and
    // nothing is written.
    ui.host.answers = {"../evil.csv"};
    EXPECT_FALSE(o.Save(DataImport::saveorganism));
    EXPECT_EQ(ui.host.messages.back(), "Characters : / \\ % are not allowed");
    ui.host.answers = {"x.csv", "yes"};
    EXPECT_TRUE(o.Save(DataImport::saveorganism));
    EXPECT_EQ(o.resultpath, "x.csv");
    // The first 14 characters are the quoted heading with its comma: 11 letters, two quotes and
    // the comma. No header line was marked, so the heading is a made-up one.
    EXPECT_EQ(zm_model_test::readwhole(dir.path() + "/x.csv").substr(0, 14), "\"Attribute 1\",");
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{1}));
}

TEST_F(Wizard, FailedSaveKeepsTheWizardOpenAndTheOldFile) {
    tempfolder dir;
    d.model.SetIntake("g\t1\t2\n");
    d.model.SplitCells('\t', '"');
    // A plain file where a folder is needed makes the open fail for every user, whatever rights
    // the test runs with.
    dir.write("blocker", "a file, not a folder");
    ui.savepaths.push_back(dir.path() + "/blocker/out.csv");
    EXPECT_FALSE(d.Save(DataImport::saverun));
    EXPECT_TRUE(ui.closes.empty());
    EXPECT_TRUE(d.resultpath.empty());
    EXPECT_EQ(ui.host.messages.back(), "Can't open " + dir.path() + "/blocker/out.csv for writing.");
}

TEST_F(Wizard, MalformedIntakeNeverCrashes) {
    // The length is given because the text holds a zero byte, where a C string would end. It
    // counts ten characters and the closing zero.
    std::string nul("a\tb\0c\n1\t2\n", 11);
    std::string garbage;
    // 7919 is odd, so 256 values of i in a row give each byte value once, and the 4096 bytes go
    // round sixteen times.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
    const std::string longline = std::string(100000, 'x') + "\t1\t2\n" + std::string(100000, '9') + "\n";
    for (const std::string& text : {std::string(), std::string("one line only"), nul, garbage, longline}) {
        ui.host.clipboard = text;
        ASSERT_TRUE(d.ReadClipboard());
        // Next may refuse a text and stay where it is, so the model is called directly whatever
        // the step. The loop below goes back to step 0 for the next text.
        d.Next();
        d.model.AutoGuessBlock(false);
        d.model.BuildExperimentList();
        std::string out;
        d.model.WriteDataset(out, ',', true);
        EXPECT_FALSE(out.empty());
        while (d.step > 0) d.Previous();
    }
    ui.host.clipboard = std::string(11 << 20, '1');
    EXPECT_FALSE(d.ReadClipboard());
    EXPECT_EQ(ui.host.messages.back(), "Data exceeds max size of 10MB.");
    // Two million characters without a line break are taken whole: the bound is on the text, not
    // on a single line.
    ui.host.clipboard = std::string(2000000, '1');
    EXPECT_TRUE(d.ReadClipboard());
    EXPECT_EQ(d.model.Line(0).size(), 2000000u);
}

// "Load From File" takes what the clipboard takes: a text up to two bytes
// short of 10 MB; a longer file, a device or a pipe is refused with one
// message and the wizard keeps what it had.
TEST_F(Wizard, LoadFromFileHasTheClipboardBound) {
    tempfolder dir;
    const size_t most = size_t(DataImport::importlimit) - 2;
    // The first line takes 4 bytes, so this file has exactly the greatest allowed length and the
    // next one a single byte more.
    const std::string fits = dir.write("fits.txt", "g\t1\n" + std::string(most - 4, '7'));
    const std::string over = dir.write("over.txt", "h\t1\n" + std::string(most - 3, '7'));
    const std::string fifo = dir.path() + "/pipe.txt";
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(d.ReadFile(fits.c_str()));
    EXPECT_EQ(d.model.LineCount(), 2);
    EXPECT_EQ(d.model.Line(1).size(), most - 4);
    const struct {
        std::string path, message;
    } refused[] = {
        {over, "Data exceeds max size of 10MB."},
        {"/dev/zero", "Could not open /dev/zero for reading"},
        {"/dev/null", "Could not open /dev/null for reading"},
        {fifo, "Could not open " + fifo + " for reading"},
        {dir.path(), "Could not open " + dir.path() + " for reading"},
    };
    for (const auto& r : refused) {
        ui.host.messages.clear();
        EXPECT_FALSE(d.ReadFile(r.path.c_str())) << r.path;
        EXPECT_EQ(ui.host.messages, std::vector<std::string>{r.message}) << r.path;
        // The text that is too long starts with h, so a g here shows that nothing of a refused
        // file was taken.
        EXPECT_EQ(d.model.Line(0), "g\t1") << r.path;
    }
}

TEST_F(Wizard, RunDataImportHandsBackTheSavedPath) {
    tempfolder dir;
    const std::string target = dir.path() + "/run.csv";
    // Runs while the window is shown, which lets the test work the wizard inside rundataimport
    // until the save closes it.
    ui.onshow = [&](GADialogWindow* w) {
        auto* wizard = static_cast<DataImport*>(w);
        ui.host.clipboard = table();
        wizard->ReadClipboard();
        wizard->Next();
        wizard->Next();
        wizard->model.AutoGuessBlock(false);
        ui.savepaths.push_back(target);
        wizard->Save(DataImport::saverun);
    };
    std::string path;
    EXPECT_TRUE(rundataimport(&path));
    EXPECT_EQ(path, target);
    EXPECT_EQ(ui.titles.back(), "Import data");
    EXPECT_EQ(ui.sizes.back(), (std::pair<int32_t, int32_t>{750, 544}));
    ui.onshow = nullptr;
    // With nothing to work the wizard no file is saved, and the call reports false.
    EXPECT_FALSE(rundataimport(&path));
}

TEST_F(Wizard, TheFilePromptAsksForYourDataFile) {
    static std::string title;
    // The lambda captures nothing, so the title goes through a static. Returning 0 stands for a
    // prompt that was cancelled.
    setfname2readmulfunc([](char*, int32_t, const char* t) -> int32_t {
        title = t ? t : "";
        return 0;
    });
    EXPECT_FALSE(d.ReadFile(nullptr));
    EXPECT_EQ(title, "Load your data file");
}

TEST_F(Wizard, GridColoursFollowTheStep) {
    // Row 1 has an empty middle cell and row 3 a single cell, which gives one example of an empty
    // cell and one of a missing cell.
    d.model.SetIntake("h\tA\tB\nx\t\t2\ng\t1\t2\nshort\n");
    d.columndelimiter = '\t';
    d.Next();  // to step 2: split
    ASSERT_EQ(d.step, 1);
    auto fill = [&](int32_t column, int32_t row) {
        // The probe sits near the right edge of the cell: column 2, row 1 gives x = 50 + 100 + 90
        // = 240 and y = 60 + 16 + 14 + 7 = 97.
        const int32_t x = 50 + 100 * (column - 1) + 90, y = 60 + 16 + 14 * row + 7;
        return ui.pixel(x, y);
    };
    EXPECT_EQ(fill(2, 1), 0xFFFF00u);  // an empty cell between two delimiters
    EXPECT_EQ(fill(2, 3), 0x8080FFu);  // a cell the short line lacks
    EXPECT_EQ(fill(1, 3), 0xFFFFFFu);
    d.model.firstcol = 2;
    d.model.lastcol = 3;
    d.model.firstrow = d.model.lastrow = 2;
    d.model.genecolumn = 1;
    // Step and choices are set directly, without a click that would repaint, so DrawAll has to run
    // before the pixels are read.
    d.step = 3;  // step 4
    d.DrawAll();
    EXPECT_EQ(fill(2, 2), 0x007F00u);
    EXPECT_EQ(fill(1, 2), 0x7F0000u);  // gene-name column beside the block
    EXPECT_EQ(fill(1, 0), 0xFFB0B0u);  // and above it
    d.model.rows[0].header = true;
    d.step = 5;  // step 6
    d.DrawAll();
    EXPECT_EQ(fill(3, 0), 0x00007Fu);  // header row within the block's columns
    EXPECT_EQ(fill(1, 0), 0x00007Fu);  // and in the gene-name column
    EXPECT_EQ(fill(1, 1), 0xFFFFFFu);  // gene-name column outside the block's rows
}
