/*
 * Drives the attribute editor with simulated clicks, keys and queued prompt answers, then inspects
 * its matrix, the clipboard, the messages and the file on disk. Editing concerns the header, whose
 * fields hold several attributes separated by '|'; the data lines must come through a save byte
 * for byte. Each test starts from a newly written file, and a prompt for which no answer is queued
 * counts as declined.
 */
#include "engine/explorer/attribute_editor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "tests/engine/app/engine_dialog_host.h"

using namespace zm_dialog_test;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

namespace {

// Three attributes are named but each experiment has values for two, so the Dose line starts out
// empty.
const std::string header = "\"Name|Time|Dose\",\"Description\",\"s1|0h\",\"s2|1h\",\"s3|2h\"\r\n";
// Doubled quotes, a quoted comma, padding, an empty field and a missing final newline would all
// show up if a save reformatted the data.
const std::string body = "\"G \"\"1\"\"\",\"a,b\",1.50,NA,2\r\nG2,,  3,,4\r\nG3,x,5,6,7";

// The member order matters: the host and the file must exist before the editor, which is given the
// path when constructed.
struct Editor : ::testing::Test {
    dialoghost ui{600, 400};
    tempfolder dir;
    std::string path = dir.write("d.csv", header + body);
    EditAttributes e{"Edit file attributes", 600, 400, path, "d.csv"};

    // Grid cell (column, row) of the spreadsheet; every click a new point
    // in time, so that two clicks never make a double click by accident.
    void cell(int32_t column, int32_t row, uint8_t modifiers = 0) {
        // Column 0 is 100 pixels wide and the others 50; rows are 14 high and start at y = 38.
        // Cell (1, 0) is thus clicked at (125, 44).
        const int32_t x = (column == 0 ? 50 : 100 + 50 * (column - 1) + 25), y = 22 + 16 + 14 * row + 6;
        KvSpreadSheet::clicktick = -1000;
        ui.click(x, y);
        e.MouseDown(x, y, 1, modifiers);
    }
    std::string at(int32_t c, int32_t r) const {
        // A null cell pointer and a cell without a value both read as "N/A".
        const auto* v = e.matrix.cell(c, r);
        return v && *v ? **v : std::string("N/A");
    }
};

}  // namespace

TEST_F(Editor, SaveRewritesTheHeaderAndKeepsDataLines) {
    ASSERT_TRUE(e.loaded());
    EXPECT_EQ(e.matrix.lines(), 3);
    EXPECT_EQ(at(1, 2), "N/A");
    e.FormCreate();
    cell(1, 0);
    // The '|' typed here becomes a blank, because in the file it would start another attribute.
    ui.host.answers = {"new|name"};
    e.KeyDown(13, 0, 0, 0);  // Enter edits, then starts the overwrite: declined
    EXPECT_EQ(at(1, 0), "new name");
    EXPECT_TRUE(ui.closes.empty());
    EXPECT_EQ(readwhole(path), header + body);
    ui.host.answers = {"yes"};
    ui.click(e.save->x + 5, e.save->y + 5);
    e.MouseDown(e.save->x + 5, e.save->y + 5, 1, 0);
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{1}));
    // Fields containing a blank or '|' are quoted and Description loses its quotes. The empty Dose
    // value still gets its separator, which gives "new name|0h|".
    EXPECT_EQ(readwhole(path), "\"Name|Time|Dose\",Description,\"new name|0h|\",\"s2|1h|\",\"s3|2h|\"\r\n" + body);
    // What was written loads with the same genes and values.
    genematrix matrix;
    datareadresult result;
    datareadsettings settings;
    settings.zeromean = settings.unitnorm = false;
    ASSERT_TRUE(readexprdata(path.c_str(), datasetfile, settings, matrix, result));
    EXPECT_STREQ(matrix.objdata[0]->name, "G \"1\"");
    EXPECT_STREQ(matrix.objdata[0]->description, "a,b");
    EXPECT_EQ(matrix.nbrmeasures, 3u);
    matrix.release();
}

TEST_F(Editor, DeletingEveryLineWritesPlainExperimentNames) {
    cell(0, 0);
    cell(0, 2, 2);
    // The first answer confirms the deletion, the second the overwrite by Rewrite(false) further
    // down.
    ui.host.answers = {"yes", "yes"};
    ui.click(e.dellines->x + 5, e.dellines->y + 5);
    e.MouseDown(e.dellines->x + 5, e.dellines->y + 5, 1, 0);
    EXPECT_EQ(ui.host.prompts.front(), "This will delete 3 line(s). Continue ?");
    EXPECT_EQ(e.matrix.lines(), 0);
    // Nothing is selected after the deletion, so this call stops at the message.
    e.DeleteLines();
    EXPECT_EQ(ui.host.messages.back(), "Select a cell first");
    // True sends the table to the clipboard with tabs, false writes the file with commas. With no
    // attribute lines left, the experiments are simply numbered.
    e.Rewrite(true);
    EXPECT_EQ(ui.host.clipboard.substr(0, ui.host.clipboard.find('\n')), "Exp\tDescription\tExp 1\tExp 2\tExp 3");
    EXPECT_EQ(ui.host.messages.back(), "Clipboard filled");
    EXPECT_EQ(e.Rewrite(false), 1);
    EXPECT_EQ(readwhole(path), "Exp,Description,Exp 1,Exp 2,Exp 3\r\n" + body);
}

TEST_F(Editor, SelectionKeysPasteAndCopy) {
    cell(1, 0);
    e.KeyDown(29, 2, 0, 0);
    e.KeyDown(29, 2, 0, 0);  // Shift+Right twice: three cells of the row
    EXPECT_EQ(e.sheet->selection, KvSpreadSheet::cellrange);
    EXPECT_EQ(e.sheet->lastcolumn, 3);
    e.sheet->KeyDown('c', 8);
    EXPECT_EQ(ui.host.clipboard, "s1\ts2\ts3");
    // One value fills the selected range.
    cell(1, 1);
    // The range covers columns 1 to 2 and rows 1 to 2; its opposite corners are checked below.
    cell(2, 2, 2);
    ui.host.clipboard = "x\n";
    e.KeyDown('v', 8, 0, 0);
    EXPECT_EQ(at(1, 1), "x");
    EXPECT_EQ(at(2, 2), "x");
    // A block too big for its place is refused.
    cell(1, 2);
    // Two rows starting at row 2 would need a row 3, but the last one is 2. The whole block is
    // refused and no part of it is pasted.
    ui.host.clipboard = "a\tb\tc\nd\te\tf\n";
    e.KeyDown('v', 16, 0, 0);
    EXPECT_EQ(ui.host.messages.back(), "Could not paste. Selection is too big to fit position.");
    EXPECT_EQ(at(1, 2), "x");
    // A block that fits; a short line repeats its last field.
    cell(1, 1);
    // Three columns and two rows from (1, 1) just fit. The lone "d" fills row 2 up to column 3,
    // and the selection then covers the pasted block.
    ui.host.clipboard = "a|1\tb\tc\r\nd\r\n";
    e.KeyDown('V', 8, 0, 0);
    EXPECT_EQ(at(1, 1), "a 1");
    EXPECT_EQ(at(3, 1), "c");
    EXPECT_EQ(at(3, 2), "d");
    EXPECT_EQ(e.sheet->lastrow, 2);
    ui.host.clipboard.clear();
    e.KeyDown('v', 8, 0, 0);
    EXPECT_EQ(ui.host.messages.back(), "Too many data in clipboard");
}

TEST_F(Editor, DoubleClickOpensTheCellPrompt) {
    // The same point as cell(1, 0), but that helper resets clicktick before each click, and the
    // second click here must follow the first closely to count as a double click.
    const int32_t x = 100 + 25, y = 22 + 16 + 6;
    KvSpreadSheet::clicktick = -1000;
    ui.click(x, y);
    e.MouseDown(x, y, 1, 0);
    ui.host.answers = {"renamed"};
    ui.click(x, y);
    e.MouseDown(x, y, 1, 0);
    EXPECT_EQ(ui.host.prompts.back(), "New string:");
    EXPECT_EQ(at(1, 0), "renamed");
}

TEST_F(Editor, FailedSaveLeavesTheFileAndTheEditor) {
    // A file-size limit makes every write fail (tests run as root, so
    // permissions never would); the child process plays the user.
    auto save = [&] {
        // Exceeding the limit raises a signal that would kill the process; ignored, it lets the
        // write fail with an error that the editor can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        e.matrix.set(0, 0, "changed");
        ui.host.answers = {"yes"};
        const int32_t r = e.Rewrite(false);
        // Expectations failing in the child would not reach the parent, so the outcome is folded
        // into the exit code.
        const bool ok = r == 0 && ui.closes.empty() && readwhole(path) == header + body &&
                        ui.host.messages.back() == "Can't write data to\n" + path + ".";
        _exit(ok ? 0 : 1);
    };
    // The limit is set in the child process alone, so later tests can still write files.
    EXPECT_EXIT(save(), ::testing::ExitedWithCode(0), "");
}

TEST(EditorOpen, UnreadableDatasetDoesNotOpen) {
    dialoghost ui;
    EXPECT_FALSE(runeditattributes("/nonexistent/d.csv", "d.csv"));
    EXPECT_EQ(ui.host.messages.back(), "Could not open /nonexistent/d.csv for reading");
    EXPECT_TRUE(ui.titles.empty() || ui.closes.empty());
}
