/*
 * Drives the merge dialog and its save dialog through simulated clicks and keys, without a real
 * window. The fixture fills a folder with three datasets and one unrelated file, and the dialog
 * lists the datasets it finds there. Merge() opens the save dialog from inside the call, so a test
 * has to install its onshow callback first, to act as the user while that dialog is up. Results
 * are read back from disk, the host's recorded messages and the list of close codes.
 */
#include "engine/explorer/dataset_merger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "engine/explorer/merger_save_dialog.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/app/engine_dialog_host.h"

using namespace zm_dialog_test;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

namespace {

struct Merger : ::testing::Test {
    dialoghost ui{500, 300};
    tempfolder dir;
    Merger() {
        // The hook table is global: the file browser is replaced by one that the test host
        // answers, and the destructor must put the defaults back for later tests.
        chipviewhooks.runsavebrowser = hostsavebrowser;
        dir.write("a.csv", "\"S\",\"Description\",\"E1\",\"E2\"\r\n\"G2\",\"d2\",3,4\r\n\"G1\",\"d1\",1,2\r\n");
        dir.write("b.csv", "\"S\",\"Description\",\"F1\"\n\"G3\",\"e3\",7\n\"G2\",\"e2\",5\n");
        dir.write("c.csv", "\"S\",\"Description\",\"H1\"\n\"G1\",\"\",9\n");
        dir.write("notes.txt", "not a dataset");
    }
    ~Merger() override { resetchipviewhooks(); }
    // Clicks the middle of list row r. Rows are 14 pixels apart, so row 2 is hit at y = 30 + 16 +
    // 28 + 6 = 80. Modifier 0 chooses that row alone, 2 flips it and leaves the others as they
    // are.
    void row(ExpMerger& m, int32_t r, uint8_t modifiers) {
        const int32_t x = 200, y = 30 + 16 + 14 * r + 6;
        ui.click(x, y);
        m.MouseDown(x, y, 1, modifiers);
    }
};

}  // namespace

TEST_F(Merger, ChoosingEnablesMergeOnlyForTwoOrMore) {
    ExpMerger m("Dataset Merger", 500, 300, dir.path(), nullptr);
    // The folder holds four files; notes.txt is not listed.
    ASSERT_EQ(m.files.size(), 3u);
    EXPECT_EQ(m.files[0].name, "a.csv");
    EXPECT_EQ(m.files[0].sizetext, std::to_string(readwhole(dir.path() + "/a.csv").size()) + " B");
    m.FormCreate();
    EXPECT_EQ(m.merge->style, kvbuttondisabled);
    row(m, 0, 0);
    EXPECT_EQ(m.ChosenCount(), 1);
    // The choice grows from a.csv to a, c and then a, c, b. Flipping row 1 off leaves two and
    // Merge stays enabled; flipping row 2 off leaves one and disables it.
    row(m, 2, 2);
    row(m, 1, 2);
    EXPECT_EQ(m.ChosenCount(), 3);
    EXPECT_NE(m.merge->style, kvbuttondisabled);
    row(m, 1, 2);
    EXPECT_NE(m.merge->style, kvbuttondisabled);
    row(m, 2, 2);
    EXPECT_EQ(m.merge->style, kvbuttondisabled);
    m.KeyDown(13, 0, 0, 0);  // Return does nothing while Merge is disabled
    EXPECT_TRUE(ui.closes.empty());
    row(m, 1, 0);  // a plain click chooses one alone
    EXPECT_EQ(m.ChosenCount(), 1);
    EXPECT_TRUE(m.files[1].chosen);
}

TEST_F(Merger, MergeSavesThroughTheOptionsDialog) {
    std::string log;
    ExpMerger m("Dataset Merger", 500, 300, dir.path(), &log);
    for (auto& f : m.files) f.chosen = true;
    const std::string target = dir.path() + "/out/merged.csv";
    std::filesystem::create_directory(dir.path() + "/out");
    // Runs while Merge() is still waiting on the dialog. The path has to be queued before
    // ToCsvFile, which asks the browser for it. The cast relies on the save dialog being the one
    // that Merge() shows.
    ui.onshow = [&](GADialogWindow* w) {
        auto* options = static_cast<ExpMergerSaveDialog*>(w);
        ui.savepaths.push_back(target);
        options->ToCsvFile();
    };
    m.Merge();
    EXPECT_TRUE(m.saved);
    EXPECT_EQ(ui.titles.back(), "Save Merged Dataset Option");
    // The saved file has CRLF line ends. G1 has no value in b.csv, hence the gap between 2 and 9,
    // and the empty description in c.csv does not displace "d1".
    EXPECT_EQ(readwhole(target),
              "\"S|Experiment\",\"Description\",\"E1|a.csv\",\"E2|a.csv\",\"F1|b.csv\",\"H1|c.csv\"\r\n"
              "G1,\"d1\",1,2,,9\r\n"
              "G2,\"d2\",3,4,5,\r\n"
              "G3,\"e3\",,,7,\r\n");
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "#255# 0 -> " + dir.path() + "/a.csv\n");
}

TEST_F(Merger, UnreadableDatasetEndsWithoutSaving) {
    ExpMerger m("Dataset Merger", 500, 300, dir.path(), nullptr);
    for (auto& f : m.files) f.chosen = true;
    // The list was built by the constructor, so b.csv is still chosen although it is gone from
    // disk. The error therefore appears only when Merge() tries to load it.
    std::filesystem::remove(dir.path() + "/b.csv");
    m.Merge();
    EXPECT_FALSE(m.saved);
    EXPECT_EQ(ui.host.messages.back(), "Error while decoding " + dir.path() + "/b.csv");
}

TEST_F(Merger, SaveOptionsKeepOpenUntilAFileIsWritten) {
    const std::string text = "\"A\",\"Description\",\"x\"\ng,d,1\n";
    ExpMergerSaveDialog s("Save Merged Dataset Option", 360, 220, text, dir.path(), nullptr);
    s.FormCreate();
    // Clipboard twice, then Close: 0.
    for (int i = 0; i < 2; ++i) {
        ui.click(s.clipboard->x + 5, s.clipboard->y + 5);
        s.MouseDown(s.clipboard->x + 5, s.clipboard->y + 5, 1, 0);
    }
    EXPECT_EQ(ui.host.clipboard, text);
    EXPECT_EQ(ui.host.messages, (std::vector<std::string>{"Clipboard filled", "Clipboard filled"}));
    EXPECT_TRUE(ui.closes.empty());
    // Organism onto an existing file, answered no: nothing written.
    dir.write("Merged.csv", "old");
    // Answers are used in order: first the file name, then the reply to the overwrite question.
    ui.host.answers = {"Merged.csv", "no"};
    EXPECT_FALSE(s.ToOrganism());
    EXPECT_EQ(readwhole(dir.path() + "/Merged.csv"), "old");
    EXPECT_EQ(ui.host.prompts.back(), "File already exists. Overwrite ?");
    // A failing save keeps the old file and the dialog.
    dir.write("blocker", "x");
    // "blocker" is a plain file, so no file can be created beneath it and the save has to fail.
    ui.savepaths.push_back(dir.path() + "/blocker/m.csv");
    EXPECT_FALSE(s.ToCsvFile());
    EXPECT_TRUE(ui.closes.empty());
    ui.click(s.close->x + 5, s.close->y + 5);
    s.MouseDown(s.close->x + 5, s.close->y + 5, 1, 0);
    // Exactly one entry: neither the clipboard copies, the refused overwrite nor the failed save
    // closed the dialog.
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{0}));
    ui.host.answers = {"Merged.csv", "yes"};
    EXPECT_TRUE(s.ToOrganism());
    EXPECT_EQ(readwhole(dir.path() + "/Merged.csv"), "\"A\",\"Description\",\"x\"\r\ng,d,1\r\n");
}

TEST_F(Merger, DemonstrationDatasetsMergeIntoOneThatLoads) {
    const std::string demo = readwhole(std::string(ZM_TEST_DATA) + "/../../data/demo.csv");
    ASSERT_FALSE(demo.empty());
    // A second dataset: the first 50 genes with their first three values.
    std::string second = "Time,Description,0h,1h,2h\n";
    size_t at = demo.find('\n') + 1;
    for (int g = 0; g < 50; ++g) {
        const size_t end = demo.find('\n', at);
        const std::string line = demo.substr(at, end - at);
        size_t cut = 0;
        // After five rounds cut is one past the fifth comma, so the substr below keeps name,
        // description and three values. For "g,d,1,2,3,4" cut ends at 10 and the first 9
        // characters, "g,d,1,2,3", remain. Commas inside quotes would be counted too, so these
        // lines must have none among their first fields.
        for (int f = 0; f < 5; ++f) cut = line.find(',', cut) + 1;
        second += line.substr(0, cut - 1) + "\n";
        at = end + 1;
    }
    dir.write("demo.csv", demo);
    dir.write("part.csv", second);
    ExpMerger m("Dataset Merger", 500, 300, dir.path(), nullptr);
    // The fixture's a.csv, b.csv and c.csv are in the same folder and must stay out of the choice.
    for (auto& f : m.files) f.chosen = f.name == "demo.csv" || f.name == "part.csv";
    const std::string target = dir.path() + "/merged.csv";
    ui.onshow = [&](GADialogWindow* w) {
        ui.host.answers = {"merged.csv"};
        static_cast<ExpMergerSaveDialog*>(w)->ToOrganism();
    };
    m.Merge();
    ASSERT_TRUE(m.saved);
    genematrix matrix;
    datareadresult result;
    datareadsettings settings;
    settings.zeromean = settings.unitnorm = false;
    ASSERT_TRUE(readexprdata(target.c_str(), datasetfile, settings, matrix, result));
    // Line ends less one for the header give the number of genes, provided the last line is
    // terminated. The 50 genes of part.csv are all in demo.csv, so the merge adds no rows; rows
    // the reader rejects are added back before comparing.
    const auto demolines = static_cast<uint32_t>(std::count(demo.begin(), demo.end(), '\n') - 1);
    EXPECT_EQ(result.objcount + result.rejected, demolines);
    // Three of these columns come from part.csv, the other 12 from demo.csv.
    EXPECT_EQ(matrix.nbrmeasures, 15u);
    matrix.release();
}
