/*
 * Tests the dialog that drops chosen experiments from a dataset. One keep flag per experiment
 * decides which value columns Build() writes, and the same flags enable or disable Save and
 * Clipboard. The tests flip flags with clicks in the Keep column or the space bar, then compare
 * the text built, the clipboard and the saved file. Clicks run on a fake clock, since the time
 * between two of them decides whether they form a double click.
 */
#include "engine/explorer/exclude_exp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/timerclock.h"
#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "engine/explorer/merger_save_dialog.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/app/engine_dialog_host.h"

using namespace zm_dialog_test;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

namespace {

// The clock is installed as a plain function, so its time has to live outside the fixture. It
// carries over between tests and only moves forward.
int64_t clockms = 100000;
int64_t testclock() { return clockms; }

// Holds the awkward cases: doubled quotes, a comma within quotes, an empty description, a line
// without separators, and a last gene with only two of its three values.
const std::string threeexps =
    "\"Name\",\"Description\",\"E \"\"1\"\"\",E2,\"E3|x\"\r\n"
    "g1,\"d, one\",1,NA,3\r\n"
    "\"g,2\",,4,5,6\r\n"
    "no first field line\r\n"
    "g3,d3,7,8\r\n";

struct Exclusion : ::testing::Test {
    dialoghost ui{500, 400};
    tempfolder dir;
    // Members are built in the order declared, and e opens this path in its constructor, so dir
    // and path must stay above it.
    std::string path = dir.write("d.csv", threeexps);
    ExcludeExp e{"Remove experiments", 500, 400, path, "d.csv", nullptr};
    Exclusion() {
        timerclock::setclock(testclock);
        // Static, so a click left by an earlier test could otherwise pair with the first one here.
        KvTable::lastclicktick = -1000;
    }
    ~Exclusion() override {
        timerclock::setclock(nullptr);
        resetchipviewhooks();
    }
    // A click in the Keep column of row r; `later` ms after the last one.
    void keep(int32_t r, int64_t later = 5000) {
        clockms += later;
        // Rows are 14 pixels apart: row 1 is clicked at y = 45 + 16 + 14 + 6 = 81.
        const int32_t x = 430, y = 45 + 16 + 14 * r + 6;
        ui.click(x, y);
        e.MouseDown(x, y, 1, 0);
    }
    bool enabled() const {
        // Both buttons must share one state, so every call checks that before answering for the
        // pair.
        EXPECT_EQ(e.save->style, e.clipboard->style);
        return e.save->style != kvbuttondisabled;
    }
};

}  // namespace

TEST_F(Exclusion, ButtonsNeedTwoKeptAndOneDiscarded) {
    ASSERT_EQ(e.experiments(), 3);
    EXPECT_EQ(e.names, (std::vector<std::string>{"\"E \"\"1\"\"\"", "E2", "\"E3|x\""}));
    EXPECT_EQ(e.table->GetSelectedRow(), 0);
    // All three are still kept, so there is nothing to remove.
    EXPECT_FALSE(enabled());
    keep(1);
    EXPECT_EQ(e.keep, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_TRUE(enabled());
    keep(0);
    EXPECT_FALSE(enabled()) << "one kept";
    e.KeyDown(32, 0, 0, 0);  // Space flips the selected row back
    EXPECT_EQ(e.keep, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_TRUE(enabled());
    // A double click flips twice: the flag stays.
    keep(2);
    // 100 ms after the last click makes this a double click: the flag goes from 1 to 0 and back to
    // 1.
    keep(2, 100);
    EXPECT_EQ(e.keep, (std::vector<uint8_t>{1, 0, 1}));
    // A click outside the Keep column only selects.
    clockms += 5000;
    ui.click(100, 45 + 16 + 14 * 1 + 6);
    e.MouseDown(100, 45 + 16 + 14 * 1 + 6, 1, 0);
    EXPECT_EQ(e.table->GetSelectedRow(), 1);
    EXPECT_EQ(e.keep, (std::vector<uint8_t>{1, 0, 1}));
}

TEST_F(Exclusion, TheReducedTextKeepsQuotesAndOrder) {
    keep(1);
    std::string text;
    e.Build(text, ',');
    // Fields are copied with their quotes as they stood. The line without separators is dropped,
    // and g3, which has no third value, ends in an empty field. The last line gets no line end.
    EXPECT_EQ(text,
              "\"Name\",\"Description\",\"E \"\"1\"\"\",\"E3|x\"\n"
              "g1,\"d, one\",1,3\n"
              "\"g,2\",,4,6\n"
              "g3,d3,7,");
    ui.click(e.clipboard->x + 5, e.clipboard->y + 5);
    e.MouseDown(e.clipboard->x + 5, e.clipboard->y + 5, 1, 0);
    // Only the separators turn into tabs; the comma inside "d, one" stays.
    EXPECT_EQ(ui.host.clipboard,
              "\"Name\"\t\"Description\"\t\"E \"\"1\"\"\"\t\"E3|x\"\n"
              "g1\t\"d, one\"\t1\t3\n"
              "\"g,2\"\t\t4\t6\n"
              "g3\td3\t7\t");
    EXPECT_EQ(ui.host.messages.back(), "Clipboard filled");
    EXPECT_EQ(readwhole(path), threeexps) << "the dataset itself never changes";
}

TEST_F(Exclusion, SaveWritesAReducedDatasetThatLoads) {
    chipviewhooks.runsavebrowser = hostsavebrowser;
    keep(0);
    const std::string target = dir.path() + "/Excluded.csv";
    ui.onshow = [&](GADialogWindow* d) {
        // The callback acts only on the save dialog, and closes it with 1 only if the file was
        // written.
        if (auto* options = dynamic_cast<ExpFilteredSaveDialog*>(d)) {
            ui.savepaths.push_back(target);
            if (options->ToCsvFile()) options->Close(1);
        }
    };
    e.KeyDown(13, 0, 0, 0);
    EXPECT_EQ(ui.titles.back(), "Save modified dataset options");
    EXPECT_EQ(ui.closes.back(), 1);
    EXPECT_EQ(readwhole(target),
              "\"Name\",\"Description\",E2,\"E3|x\"\r\ng1,\"d, one\",NA,3\r\n\"g,2\",,5,6\r\ng3,d3,8,");
    genematrix m;
    datareadresult result;
    datareadsettings settings;
    settings.zeromean = settings.unitnorm = false;
    ASSERT_TRUE(readexprdata(target.c_str(), datasetfile, settings, m, result));
    EXPECT_EQ(m.nbrmeasures, 2u);
    m.release();
    // Cancelled: nothing written, the text stays on the clipboard.
    ui.onshow = nullptr;
    ui.closes.clear();
    EXPECT_EQ(e.SaveDataset(1), 0);
    EXPECT_EQ(ui.host.clipboard.substr(0, 7), "\"Name\",");
    EXPECT_EQ(e.SaveDataset(0), 0);
}

TEST(ExclusionEdges, ShortAndUnreadableDatasets) {
    dialoghost ui{500, 400};
    tempfolder dir;
    const std::string two = dir.write("two.csv", "Name,Description\r\ng,d\r\n");
    ExcludeExp a("Remove experiments", 500, 400, two, "two.csv", nullptr);
    EXPECT_EQ(a.experiments(), 0);
    EXPECT_EQ(a.save->style, kvbuttondisabled);
    a.FormCreate();
    EXPECT_FALSE(runexcludeexp(nullptr, dir.path() + "/missing.csv", "missing.csv"));
    EXPECT_EQ(ui.host.messages.back(), "Could not open " + dir.path() + "/missing.csv for reading");
    EXPECT_TRUE(ui.titles.size() >= 1);
    std::string garbage;
    // 53 and 250 share no factor, so the bytes run through every value from 2 to 251, quotes,
    // commas and line ends among them, but never a zero byte. The sequence is the same on each
    // run.
    for (int i = 1; i < 3000; ++i) garbage += static_cast<char>((i * 53) % 250 + 2);
    const std::string bad = dir.write("bad.csv", garbage);
    ExcludeExp b("Remove experiments", 500, 400, bad, "bad.csv", nullptr);
    for (auto& k : b.keep) k = 0;
    std::string text;
    b.Build(text, ',');  // garbage in, some text out, under the sanitizers
}

TEST(EmittedFields, QuotedFieldsKeepTheirQuotes) {
    // Five fields are asked for and the text has four, so the last is filled in as empty. Quotes
    // and doubled quotes are left as written.
    EXPECT_EQ(emittedfields("a,\"b,\"\"c\"\"\",,d", 5), (std::vector<std::string>{"a", "\"b,\"\"c\"\"\"", "", "d", ""}));
    // A quoted empty field keeps its two quotes, unlike the bare empty one above.
    EXPECT_EQ(emittedfields("\"\",x", 2), (std::vector<std::string>{"\"\"", "x"}));
}
