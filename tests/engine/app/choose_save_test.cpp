/*
 * Checks the writers that turn a clustering into text and the save dialog that sends this text to
 * files, the clipboard or a publisher. The writers return text with plain line feeds, and the
 * dialog converts it to CR LF when it writes a file. Writer takes a target code: 2 GeneSpring, 3
 * colouring scheme, 4 clipboard, 5 result table, 6 dataset, 8 HTML. Its result tells a button
 * whether the dialog may close, so a cancelled prompt gives false. The same five-gene fixture
 * serves all tests, which makes the expected texts comparable with each other.
 */
#include "engine/app/choose_save.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/choice_dialogs.h"
#include "engine/app/save_result_writer.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/engine_flags.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/color_scheme.h"
#include "tests/engine/app/engine_dialog_host.h"
#include "tests/support/chipindi_testkit.h"

namespace {

using zm_chip_test::chipworld;
using zm_chip_test::readfile;
using zm_dialog_test::dialoghost;
using zm_dialog_test::preferencesworld;

// Five genes in two experiments: cluster "A" = {G0, G1}, an unnamed
// cluster {Q"x, G3} (a name holding a quote; G3 lacks its second value),
// G4 unassigned with a value "%f" would write as 0.  Member order puts G1
// before G0 and G3 before Q"x.
struct savefixture {
    // Owns the clustering that c points to, so c is valid only as long as this world.
    chipworld w{1};
    chipindi* c = nullptr;
    savefixture() {
        EXPECT_TRUE(w.loadprofiles({{1, 2}, {1.5f, 2.5f}, {5, 6}, {5.5f, NAN}, {9, 1e-7f}}, 2, true,
                                   {"G0", "G1", "\"Q\"\"x\"", "G3", "G4"}));
        c = w.member(0);
        const char* names[2] = {"A", nullptr};
        // A group of -1 leaves the gene unassigned, and a null name leaves the cluster unnamed.
        EXPECT_TRUE(chipworld::setgroups(c, {0, 0, 1, 1, -1}, names));
    }
};

TEST(SaveWriter, GeneSpringLinesNameUnnamedClustersByPositionAndLeaveUnassignedGenesOut) {
    savefixture f;
    // The second cluster has position 1 counted from 0, hence "ZM 01". The quoted input name is
    // written here with its single inner quote.
    EXPECT_EQ(genespringclassificationtext(f.c), "G1\tA\nG0\tA\nG3\tZM 01\nQ\"x\tZM 01\n");
}

TEST(SaveWriter, SchemeLinesNumberTheUnassignedGenesByTheClusterCountAndReadBack) {
    savefixture f;
    const std::string text = schemeclassificationtext(f.c);
    // There are two clusters, numbered 0 and 1, so the unassigned G4 gets 2. The unnamed cluster's
    // lines simply end before the name column.
    EXPECT_EQ(text,
              "G1\t0\t1.0\t0\tA\nG0\t0\t1.0\t0\tA\n"
              "G3\t1\t1.0\t0\nQ\"x\t1\t1.0\t0\n"
              "G4\t2\t1.0\t1\tUnclassified\n");
    ColorScheme cs(nullptr, nullptr);
    // The scheme is built without a clustering here, so the number of genes is set by hand before
    // reading.
    cs.objcount = 5;
    const std::string path = f.w.dir.write("back.zmc", text);
    ASSERT_EQ(cs.ReadSchemeFile(path.c_str()), 1);
    const colorschemetype& s = cs.schemes[0];
    // Listed in gene order G0, G1, Q"x, G3, G4, while the file's lines are in member order.
    EXPECT_EQ(s.groups, (std::vector<int32_t>{0, 0, 1, 1, 2}));
    ASSERT_EQ(s.names.size(), 3u);
    EXPECT_EQ(s.names[0], "A");
    EXPECT_EQ(s.names[2], "Unclassified");
}

TEST(SaveWriter, TheTableFollowsItsBoxesWithoutATrailingSeparator) {
    savefixture f;
    f.c->refreshobjectstats();
    resulttableoptions o;  // the preferences' defaults: tab, cluster columns, raw data
    // Distances by hand: A's mean (1.25, 2.25), the other's (5.25, 6); G1
    // lies 0.3536 from its own and 5.1296 from the other, fit 87.1039 %.
    EXPECT_EQ(resulttabletext(f.c, o),
              "Name\tDescription\tCluster\tInDistance\tOutDistance\tFit(%)\tSelected\tE0(Raw)\tE1(Raw)\n"
              "G1\td1\tA\t0.3536\t5.1296\t87.1039\t1\t1.500000\t2.500000\n"
              "G0\td0\tA\t0.3536\t5.8363\t88.5764\t1\t1.000000\t2.000000\n"
              "G3\td3\t1\t0.2500\t4.2500\t88.8889\t1\t5.500000\tNA\n"
              "Q\"x\td2\t1\t0.2500\t5.3033\t90.9963\t1\t5.000000\t6.000000\n"
              "G4\td4\tUnclassified\t5.2963\t7.0755\t14.3811\t0\t9.000000\t0.000000\n");

    o.comma = true;
    o.used = true;
    const std::string comma = resulttabletext(f.c, o);
    // In comma mode the quotes enclose the experiment name only, with the suffix outside, and the
    // used values come before the raw ones.
    EXPECT_EQ(comma.substr(0, comma.find('\n') + 1),
              "Name,Description,Cluster,InDistance,OutDistance,Fit(%),Selected,\"E0\"(Used),\"E1\"(Used),"
              "\"E0\"(Raw),\"E1\"(Raw)\n");
    // A quote inside a name is doubled and the name enclosed, while cluster labels and numbers
    // stay bare. Used and raw values agree in this data.
    EXPECT_NE(comma.find("\n\"Q\"\"x\",\"d2\",1,0.2500,5.3033,90.9963,1,5.000000,6.000000,5.000000,6.000000\n"),
              std::string::npos)
        << comma;
    EXPECT_NE(comma.find("\n\"G4\",\"d4\",Unclassified,"), std::string::npos);

    o = resulttableoptions{};
    o.clustercolumns = o.raw = false;
    // With both groups of columns off, each line ends right after the description, with no tab
    // left over.
    EXPECT_EQ(resulttabletext(f.c, o), "Name\tDescription\nG1\td1\nG0\td0\nG3\td3\nQ\"x\td2\nG4\td4\n");

    // A cluster hidden in the views is not selected; names with a tab or a
    // line end stay one cell in tab mode.
    f.c->infoat(0)->visible = 0;
    f.c->infoat(0)->setname("A\tB\nC");
    o = resulttableoptions{};
    o.raw = false;
    // The tab and the line end in the name have become blanks, and the last column is 0 because
    // the cluster is hidden.
    EXPECT_NE(resulttabletext(f.c, o).find("\nG1\td1\tA B C\t0.3536\t5.1296\t87.1039\t0\n"), std::string::npos);
}

TEST(SaveWriter, DatasetValuesKeepTheirFloat) {
    const struct {
        float v;
        const char* text;
    } cases[] = {
        {1.5f, "1.500000"},           {-2.25f, "-2.250000"}, {0.1f, "0.100000"},
        {1e-7f, "1.00000001e-07"},    {kv_missing, "NA"},    {123456792.0f, "123456792.000000"},
        {0.0000015f, "1.50000005e-06"},
    };
    // The usual six decimals stay when they read back as the same float, as 0.100000 does. 1e-7
    // would become 0.000000 and 0.0000015 would become 0.000002, so these switch to nine
    // significant digits, enough to restore any float.
    for (const auto& c : cases) EXPECT_EQ(datasetvaluetext(c.v), c.text) << c.v;
}

TEST(SaveWriter, TheDatasetOfSelectedClustersReadsBackWithItsNamesAndValues) {
    savefixture f;
    uint32_t genes = 0;
    // The flag asks for the unassigned genes too, and the last argument receives the number of
    // genes written.
    EXPECT_EQ(selecteddatasettext(f.c, true, &genes),
              "Name,Description,\"E0\",\"E1\"\n"
              "\"G1\",\"d1\",1.500000,2.500000\n"
              "\"G0\",\"d0\",1.000000,2.000000\n"
              "\"G3\",\"d3\",5.500000,NA\n"
              "\"Q\"\"x\",\"d2\",5.000000,6.000000\n"
              "\"G4\",\"d4\",9.000000,1.00000001e-07\n");
    EXPECT_EQ(genes, 5u);
    f.c->infoat(1)->visible = 0;
    const std::string text = selecteddatasettext(f.c, true, &genes);
    // Hiding the second cluster removes G3 and Q"x and leaves G1, G0 and the unassigned G4.
    EXPECT_EQ(genes, 3u);
    // Without the flag the unassigned gene is left out even though nothing hides it.
    EXPECT_EQ(selecteddatasettext(f.c, false, &genes).find("G4"), std::string::npos);

    // Read back as a dataset: the quoted name and the small value survive.
    ASSERT_TRUE(f.w.load(f.w.dir.write("back.csv", text), 2));
    ASSERT_EQ(curmatrix.nbrmeasures, 2u);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < 3; ++i) names.emplace_back(curmatrix.objdata[i]->name);
    EXPECT_EQ(names, (std::vector<std::string>{"G1", "G0", "G4"}));
    // An exact comparison on purpose: the nine digits must give back the identical float, not a
    // near one.
    EXPECT_EQ(curmatrix.objdata[2]->origdata[1], 1e-7f);
}

// ---- the dialog ------------------------------------------------------------------------------

struct SaveDialog : ::testing::Test {
    // Declared before the host and the preferences, so it is built first and destroyed last.
    savefixture f;
    dialoghost ui;
    preferencesworld prefs;
    // Sends the path prompts to the host, which answers from savepaths and records what each
    // prompt proposed.
    SaveDialog() { chipviewhooks.runsavebrowser = hostsavebrowser; }
    ~SaveDialog() override {
        // Both are global: one test below raises the abort flag and another installs a publisher.
        abortflag = 0;
        resetclusterpublish();
    }
    std::string path(const char* name) { return f.w.dir.file(name); }
    std::vector<std::string> console() const { return ui.host.console; }
};

TEST_F(SaveDialog, EachFileTargetAsksForItsPathAndWritesWholeCrLfFiles) {
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    EXPECT_EQ(ui.titles, std::vector<std::string>{"Choose Save Option"});
    // One path per prompt, used in this order; once they run out, a prompt counts as cancelled.
    ui.savepaths = {path("a.gsc"), path("a.zmc"), path("a.txt")};
    EXPECT_TRUE(d.Writer(2));
    EXPECT_TRUE(d.Writer(3));
    EXPECT_TRUE(d.Writer(5));
    EXPECT_EQ(ui.saveprompts, (std::vector<std::string>{"*.gsc gsc", "*.zmc zmc", "*.txt txt"}));
    EXPECT_EQ(readfile(path("a.gsc")), "G1\tA\r\nG0\tA\r\nG3\tZM 01\r\nQ\"x\tZM 01\r\n");
    EXPECT_EQ(readfile(path("a.zmc")).substr(0, 14), "G1\t0\t1.0\t0\tA\r\n");
    EXPECT_EQ(readfile(path("a.txt")).substr(0, 18), "Name\tDescription\tC");
    const std::vector<std::string> log = console();
    // Only the first two targets log their file; the result table leaves no lines, so three files
    // give four entries.
    EXPECT_EQ(log, (std::vector<std::string>{"Data saved as GeneSpring Classification.\n",
                                             "File '" + path("a.gsc") + "'.\n",
                                             "Data saved as Zelmarinth Coloring Scheme.\n",
                                             "File '" + path("a.zmc") + "'.\n"}));
    // The comma delimiter proposes a ".csv" file; a cancelled prompt keeps
    // the dialog open and writes nothing.
    d.comma->checked = 1;
    d.tab->checked = 0;
    // The list of paths is used up, so this prompt and the next are cancelled; the log still has
    // its four lines.
    EXPECT_FALSE(d.Writer(5));
    EXPECT_EQ(ui.saveprompts.back(), "*.csv csv");
    EXPECT_FALSE(d.Writer(2));
    EXPECT_EQ(console().size(), 4u);
}

TEST_F(SaveDialog, TheClipboardGetsTheTableAndTheUserIsTold) {
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    EXPECT_TRUE(d.Writer(4));
    // The first line carries no carriage return, so the clipboard text keeps plain line feeds,
    // unlike the files.
    EXPECT_EQ(ui.host.clipboard.substr(0, ui.host.clipboard.find('\n')),
              "Name\tDescription\tCluster\tInDistance\tOutDistance\tFit(%)\tSelected\tE0(Raw)\tE1(Raw)");
    EXPECT_EQ(ui.host.messages, std::vector<std::string>{"Clipboard filled."});
}

TEST_F(SaveDialog, ADatasetWithoutGenesWarnsAndLeavesTheOldFile) {
    const std::string target = f.w.dir.write("old.csv", "old content");
    f.c->infoat(0)->visible = 0;
    f.c->infoat(1)->visible = 0;
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    d.unclassified->checked = 0;
    ui.savepaths = {target};
    // Both clusters are hidden and the unassigned genes switched off, so no gene remains. The
    // existing file must not be opened for writing before this is known, or its content would be
    // lost.
    EXPECT_FALSE(d.Writer(6));
    EXPECT_EQ(ui.host.messages, std::vector<std::string>{"Warning: No genes present in the file."});
    EXPECT_EQ(readfile(target), "old content");
    EXPECT_TRUE(ui.recent.empty());
    EXPECT_TRUE(console().empty());

    // With the unassigned genes it is written, logged and remembered.
    d.unclassified->checked = 1;
    ui.savepaths = {target};
    EXPECT_TRUE(d.Writer(6));
    EXPECT_EQ(ui.saveprompts.back(), "Mydataset.csv csv");
    EXPECT_EQ(readfile(target), "Name,Description,\"E0\",\"E1\"\r\n\"G4\",\"d4\",9.000000,1.00000001e-07\r\n");
    // A dataset can be opened again as input, and its path goes to the recent files; the refused
    // attempt above added none.
    EXPECT_EQ(ui.recent, std::vector<std::string>{target});
    EXPECT_EQ(console(), (std::vector<std::string>{"Data saved as Zelmarinth input file.\n", "File '" + target + "'.\n"}));
}

TEST_F(SaveDialog, DuringAnAbortNothingIsAskedOrWritten) {
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    abortflag = 1;
    ui.savepaths = {path("x1"), path("x2"), path("x3"), path("x4")};
    // True although nothing was written, so a running abort does not hold the dialog open.
    for (int32_t code : {2, 3, 4, 5, 6}) EXPECT_TRUE(d.Writer(code)) << code;
    EXPECT_TRUE(ui.saveprompts.empty());
    EXPECT_TRUE(ui.host.clipboard.empty());
    EXPECT_TRUE(ui.host.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(path("x1")));
}

TEST_F(SaveDialog, TheBoxesAreStoredAfterEveryCodeAndAtTheCloseBox) {
    ZMPreferences& p = prefs.prefs();
    // The pair is loaded as stored, even though both delimiters are on; only a click on one of the
    // boxes makes them exclusive.
    p.scdusetab = p.scdusecomma = 1;  // both loaded checked
    p.scdcbused = 0;
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    d.FormCreate();
    EXPECT_EQ(d.tab->checked, 1);
    EXPECT_EQ(d.comma->checked, 1);
    // A click on "Tab delimiter" leaves exactly one delimiter: comma.
    ui.click(20, 383);
    // The click turns tab off, and comma is already on, so nothing else has to change.
    d.MouseDown(20, 383, 1, 0);
    EXPECT_EQ(d.tab->checked, 0);
    EXPECT_EQ(d.comma->checked, 1);
    ui.click(185, 383);
    d.MouseDown(185, 383, 1, 0);  // "Comma delimiter": off, so tab comes on
    EXPECT_EQ(d.tab->checked, 1);
    EXPECT_EQ(d.comma->checked, 0);
    EXPECT_EQ(p.scdusecomma, 1) << "nothing stored before a code runs";

    d.used->checked = 1;
    // Closing by the window's box stores the boxes as well, without any target having run.
    d.CloseBoxHit();
    EXPECT_EQ(p.scdusetab, 1);
    EXPECT_EQ(p.scdusecomma, 0);
    EXPECT_EQ(p.scdcbused, 1);
    d.raw->checked = 0;
    ui.savepaths.clear();
    EXPECT_FALSE(d.Writer(2));  // cancelled, still stored
    EXPECT_EQ(p.scdcbraw, 0);
}

TEST_F(SaveDialog, CancelAndTheFileButtonsCloseOnlyWhenTheWriterSaysSo) {
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    d.FormCreate();
    // GeneSpring button (w - 80, 151): cancelled prompt, the dialog stays.
    ui.click(300, 158);
    // Presses 20 pixels right and 7 below the button's corner at (280, 151). No path is waiting,
    // so the prompt is cancelled.
    d.MouseDown(300, 158, 1, 0);
    EXPECT_TRUE(ui.closes.empty());
    ui.savepaths = {path("b.gsc")};
    ui.click(300, 158);
    d.MouseDown(300, 158, 1, 0);
    EXPECT_EQ(ui.closes, std::vector<int32_t>{1});
    // Cancel (w/2 - 25, h - 24) closes with 1 too; Help shows its page.
    ui.click(175, 468);
    d.MouseDown(175, 468, 1, 0);
    // Cancel's 1 is the same code as a finished save, so the caller cannot tell the two apart from
    // it.
    EXPECT_EQ(ui.closes, (std::vector<int32_t>{1, 1}));
    ui.click(25, 468);
    d.MouseDown(25, 468, 1, 0);
    EXPECT_EQ(ui.helps, std::vector<std::string>{"HowTo/HowToSaveSolution.htm"});
}

TEST_F(SaveDialog, TheDatasetButtonNeedsAClusterOrTheUnassignedGenes) {
    // Leaves no cluster at all, so the unassigned genes are the only thing a dataset could hold.
    ASSERT_TRUE(chipworld::setgroups(f.c, {-1, -1, -1, -1, -1}));
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    d.unclassified->checked = 0;
    d.FormCreate();
    EXPECT_EQ(d.dataset->style, kvbuttondisabled);
    ui.click(20, 298);
    d.MouseDown(20, 298, 1, 0);  // "Include Unclassified"
    EXPECT_EQ(d.unclassified->checked, 1);
    // The click updates the button at once, without reopening the dialog.
    EXPECT_EQ(d.dataset->style, kvbuttonnormal);
    // Without a publisher the HTML button is disabled and never acts.
    EXPECT_EQ(d.html->style, kvbuttondisabled);
}

TEST_F(SaveDialog, HtmlRunsThePublicationAgainWhileItAsksAndKeepsTheDialogOpen) {
    // Static because lambdas without captures can use it; it is set to 0 again on the next line so
    // that a repeated run of the test starts afresh.
    static int runs = 0;
    runs = 0;
    // Set before the dialog is built, since the HTML button is checked right after construction
    // and must already be enabled.
    clusterpublish.available = [] { return true; };
    // True asks for another round: calls 1 and 2 return true and call 3 returns false, which ends
    // the loop.
    clusterpublish.publish = [](chipindi*) { return ++runs < 3; };
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    EXPECT_EQ(d.html->style, kvbuttonnormal);
    EXPECT_FALSE(d.Writer(8));
    EXPECT_EQ(runs, 3);
}

TEST_F(SaveDialog, RendersItsSectionsAndFileSaveOpensIt) {
    ChooseSave d("Choose Save Option", 360, 485, f.c);
    d.FormCreate();
    ui.savepng("choose_save", 360, 485);
    // Each section's circle is probed 4 pixels below its top, at x 10.
    for (int32_t y : {10, 67, 123, 180, 245, 330}) EXPECT_EQ(ui.pixel(10, y + 4), 0x000000u) << "circle at " << y;
    EXPECT_EQ(ui.pixel(200, 3), 0xEBE3DDu) << "gradient panel, first band";

    // File > Save reaches the dialog through the clustering individual's
    // hook; a host without dialog windows is left alone.
    installchoicedialogs();
    // Building the dialog above has already recorded its title, so the list is emptied to count
    // only what the hook opens.
    ui.titles.clear();
    chipviewhooks.choosesave(f.c);
    EXPECT_EQ(ui.titles, std::vector<std::string>{"Choose Save Option"});
    // With no function to create a window the hook must return quietly, so the count stays at the
    // one title from before.
    setCreateDialogWindowfunc(nullptr);
    chipviewhooks.choosesave(f.c);
    EXPECT_EQ(ui.titles.size(), 1u);
}

}  // namespace
