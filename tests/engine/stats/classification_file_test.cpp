/*
 * Checks how ColorScheme takes in and gives out groupings of genes by four routes: tab-separated
 * .zmc files, GeneSpring XML, clipboard lists and project sections. A grouping is one number per
 * gene, in dataset order, plus a list of group names; genes left without a group are collected in
 * a last group called Unclassified. The round-trip tests write a scheme, read the text back and
 * compare the two, while others feed unusable text and check the message. The scripted host
 * supplies picked files, typed names and clipboard text, which must be queued before the call that
 * asks.
 */
#include "engine/stats/classification_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/stats/color_scheme.h"
#include "tests/support/scheme_testkit.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::tempfolder;
using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

struct ClassificationFiles : ::testing::Test {
    // Genes A to F have the numbers 0 to 5, and objcount is set by hand to agree, because a groups
    // array passed to AddScheme() carries no length of its own.
    ClassificationFiles() : data({"A", "B", "C", "D", "E", "F"}), cs(nullptr, nullptr) {
        cs.objcount = 6;
        setcolschemetoclip(nullptr);
    }
    // The clipboard dialog hook is global, so it is cleared on both sides of a test; otherwise a
    // dialog installed by one would answer in the next.
    ~ClassificationFiles() override { setcolschemetoclip(nullptr); }
    schemehost host;
    genes data;
    tempfolder dir;
    ColorScheme cs;

    // Needs at least one scheme: with a count of 0 the unsigned index would wrap round to a huge
    // number.
    const colorschemetype& last() const { return cs.schemes[static_cast<size_t>(cs.curnbrofschemes) - 1]; }
};

// ---- ".zmc" files -------------------------------------------------------------------------

TEST_F(ClassificationFiles, AZmcFileRoundTripsItsGroupingAndNames) {
    const int32_t groups[6] = {2, 0, 1, 0, -1, 2};
    const std::vector<std::string> names{"first", "second", "third"};
    ASSERT_TRUE(cs.AddScheme(groups, "orig", &names, false));
    const std::string path = dir.path() + "/s.zmc";
    ASSERT_TRUE(cs.WriteSchemeFile(0, path.c_str()));
    // Lines are sorted by group and then by gene, so B and D of group 0 come first. E had -1 and
    // is written last as group 3, one past the highest number, with a 1 in its fourth field.
    EXPECT_EQ(readwhole(path),
              "B\t0\t1.0\t0\tfirst\nD\t0\t1.0\t0\tfirst\n"
              "C\t1\t1.0\t0\tsecond\n"
              "A\t2\t1.0\t0\tthird\nF\t2\t1.0\t0\tthird\n"
              "E\t3\t1.0\t1\tUnclassified\n");

    ASSERT_EQ(cs.ReadSchemeFile(path.c_str()), 1);
    const colorschemetype& s = last();
    EXPECT_TRUE(host.printed("Reading zmc classification in " + path + ".\n", 0x7f007f));
    EXPECT_EQ(s.name, "s.zmc");
    EXPECT_EQ(s.groups, (std::vector<int32_t>{2, 0, 1, 0, 3, 2}));
    EXPECT_EQ(s.names, (std::vector<std::string>{"first", "second", "third", "Unclassified"}));
    EXPECT_EQ(s.binary, 0);
}

TEST_F(ClassificationFiles, GroupsAreNumberedInOrderOfAppearance) {
    const std::string path = dir.write("n.zmc",
                                       "A\t5\t1.0\t0\tfive\n"
                                       "B\t5\t1.0\t0\tfive\n"
                                       "C\t9\t1.0\t0\n"         // four fields: numbered name
                                       "D\t9\t1.0\t0\tnine\n"
                                       "E\t2\n"                 // fewer fields: no name
                                       "; a comment line\n"
                                       "nogene\t7\t1.0\t0\tx\n"  // not a gene of the dataset
                                       "no tab at all\n"
                                       "F\t-3\t1.0\t0\tneg\n");  // opens a group, otherwise ignored
    ASSERT_EQ(cs.ReadSchemeFile(path.c_str()), 1);
    const colorschemetype& s = last();
    // File numbers 5, 9 and 2 become 0, 1 and 2. Group 3 exists without a gene and F, with its
    // negative number, ends up in group 4, which gives the sizes 2, 2, 1, 0 and 1.
    EXPECT_EQ(s.groups, (std::vector<int32_t>{0, 0, 1, 1, 2, 4}));
    // The name comes from the line that opens the group: C has no name field, so the group becomes
    // "Cluster 2" and the name on D's line is not used.
    EXPECT_EQ(s.names, (std::vector<std::string>{"five", "Cluster 2", "Unclassified", "Unclassified", "Unclassified"}));
    EXPECT_EQ(s.sizes, (std::vector<int32_t>{2, 2, 1, 0, 1}));
}

TEST_F(ClassificationFiles, LongLinesAreReadWhole) {
    genes longnames({std::string(250, 'g'), "B"});
    cs.objcount = 2;
    // With the 250-character gene name this makes a line of more than 950 characters, so a reader
    // with a short fixed buffer would split it.
    const std::string group(700, 'n');
    const int32_t groups[2] = {0, 1};
    const std::vector<std::string> names{group, "short"};
    ASSERT_TRUE(cs.AddScheme(groups, "long", &names, false));
    const std::string path = dir.path() + "/long.zmc";
    ASSERT_TRUE(cs.WriteSchemeFile(0, path.c_str()));
    ASSERT_EQ(cs.ReadSchemeFile(path.c_str()), 1);
    EXPECT_EQ(last().groups, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(last().names[0], group);
    EXPECT_EQ(last().names[1], "short");
}

// Gene names are the keys of the file: quotes, commas and semicolons stay
// as they are; the file has no quoting, so a tab, CR or LF in a group name
// becomes a blank instead of ending the cell or the line.
TEST_F(ClassificationFiles, NamesHoldingQuotesCommasSemicolonsAndTabsRoundTrip) {
    genes odd({"ab\"c", "x,y;z", "\"q\""});
    cs.objcount = 3;
    const int32_t groups[3] = {0, 1, 1};
    const std::vector<std::string> names{"TFIIIC \"tau\", a;b", "with\ttab\r\nand line end"};
    ASSERT_TRUE(cs.AddScheme(groups, "odd", &names, false));
    const std::string path = dir.path() + "/odd.zmc";
    ASSERT_TRUE(cs.WriteSchemeFile(0, path.c_str()));
    ASSERT_EQ(cs.ReadSchemeFile(path.c_str()), 1);
    EXPECT_EQ(last().groups, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(last().names[0], names[0]);
    // Carriage return and line feed are replaced one by one, hence the two blanks after "tab".
    EXPECT_EQ(last().names[1], "with tab  and line end");
}

TEST_F(ClassificationFiles, AFileWithoutKnownGenesAddsNothing) {
    const std::string path = dir.write("none.zmc", "X\t1\t1.0\t0\tx\nY\t2\t1.0\t0\ty\n");
    EXPECT_EQ(cs.ReadSchemeFile(path.c_str()), 0);
    EXPECT_TRUE(host.shown("File " + path + " is not a valid classification file."));
    EXPECT_EQ(cs.curnbrofschemes, 0);
    // A file that cannot be opened gives -1, apart from the 0 of a file that was read without
    // finding a known gene.
    EXPECT_EQ(cs.ReadSchemeFile((dir.path() + "/missing.zmc").c_str()), -1);
}

TEST_F(ClassificationFiles, OpeningAsksForTheRoomLeftAndStopsAtAFileThatWillNotOpen) {
    const std::string a = dir.write("a.zmc", "A\t0\t1.0\t0\tg\n");
    const std::string b = dir.write("b.zmc", "B\t0\t1.0\t0\tg\n");
    host.pickedfiles = {a, dir.path() + "/gone.zmc", b};
    // The missing second file ends the loop, so b.zmc is not read although it exists, and the
    // result counts the one scheme added.
    EXPECT_EQ(cs.OpenSchemeFiles(), 1);
    ASSERT_EQ(host.multiprompts.size(), 1u);
    EXPECT_EQ(host.multiprompts[0], "Select up to 6 color scheme files.");
    EXPECT_TRUE(host.shown("Can't open " + dir.path() + "/gone.zmc for reading."));
    EXPECT_EQ(cs.curnbrofschemes, 1);

    const int32_t groups[6] = {0, 0, 0, 0, 0, 0};
    while (cs.curnbrofschemes < kv_maxschemes) cs.AddScheme(groups, "x", nullptr, false);
    host.multiprompts.clear();
    // At the limit it refuses before the file picker opens, which the empty prompt list proves.
    EXPECT_EQ(cs.OpenSchemeFiles(), 0);
    EXPECT_TRUE(host.shown("Delete a previous classification first"));
    EXPECT_TRUE(host.multiprompts.empty());
}

TEST_F(ClassificationFiles, SavingAsksForAPathAndReportsAFileThatCannotBeWritten) {
    const int32_t groups[6] = {0, 1, 0, 1, 0, 1};
    cs.AddScheme(groups, "s", nullptr, false);
    EXPECT_FALSE(cs.SaveSchemeFile(0)) << "cancelled";
    EXPECT_EQ(host.savepresets.back(), "*.zmc|zmc");
    const std::string bad = dir.path() + "/no/such/folder/x.zmc";
    host.savepaths.push_back(bad);
    EXPECT_FALSE(cs.SaveSchemeFile(0));
    EXPECT_TRUE(host.shown("Can't open " + bad + " for writing."));
    host.savepaths.push_back(dir.path() + "/ok.zmc");
    EXPECT_TRUE(cs.SaveSchemeFile(0));
    // The first 23 characters reach into the second line: they show the default name "Cluster 1"
    // and that C follows A, since genes are written group by group.
    EXPECT_EQ(readwhole(dir.path() + "/ok.zmc").substr(0, 23), "A\t0\t1.0\t0\tCluster 1\nC\t0");
}

// ---- GeneSpring classification files -------------------------------------------------

TEST_F(ClassificationFiles, AGeneSpringClassificationGivesItsClasses) {
    const std::string path = dir.write("c.xml",
                                       "<Header>\n<Name>Cell cycle</Name>\n</Header>\n"
                                       "<Classes>\n"
                                       "<class name=\"early\">\n<gene name=\"A\"/>\n<gene name=\"C\"/>\n"
                                       "<gene name=\"unknown\"/>\n</class>\n"
                                       "<class name=\"late\">\n<gene name=\"D\"/>\n</class>\n"
                                       "</Classes>\n");
    ASSERT_EQ(cs.ReadSchemeFile(path.c_str()), 1);
    EXPECT_TRUE(host.printed("Reading xml classification in " + path + ".\n", 0x7f007f));
    EXPECT_EQ(last().name, "Cell cycle");
    // The classes are numbered in file order: A and C get 0 and D gets 1. B, E and F are in no
    // class and share the added group 2.
    EXPECT_EQ(last().groups, (std::vector<int32_t>{0, 2, 0, 1, 2, 2}));
    EXPECT_EQ(last().names, (std::vector<std::string>{"early", "late", "Unclassified"}));

    const std::string empty = dir.write("e.xml", "<Classes>\n<gene name=\"A\"/>\n</Classes>\n");
    // A gene outside a class element does not count, so nothing is left to build a scheme from.
    EXPECT_EQ(cs.ReadSchemeFile(empty.c_str()), 0);
    EXPECT_TRUE(host.printed("Header section not found.\n", 0x7f));
    EXPECT_TRUE(host.shown("File " + empty + " is not a valid classification file."));
}

// ---- clipboard lists -----------------------------------------------------------------------

TEST_F(ClassificationFiles, AListOfGroupsBecomesASchemeWithAnUnclassifiedGroup) {
    host.textanswers.push_back("pasted");
    ASSERT_TRUE(cs.AddFromGeneList(">>up\r\nA\r\nB\r\n>>\nC\t\tA\n>>down\nnot-a-gene\n", nullptr, true));
    EXPECT_EQ(host.prompts.back(), "Name of the coloring scheme :");
    EXPECT_EQ(host.presets.back(), "Clipboard");
    EXPECT_TRUE(host.printed("Valid genes in clipboard : 3\n", 0x1000000));
    const colorschemetype& s = last();
    EXPECT_EQ(s.name, "pasted");
    // Four groups result: C sits under the empty heading, shown as "No Name", and "down" keeps
    // number 2 without a gene, so the genes not listed get 3.
    EXPECT_EQ(s.groups, (std::vector<int32_t>{0, 0, 1, 3, 3, 3})) << "A stays in its first group";
    EXPECT_EQ(s.names, (std::vector<std::string>{"up", "No Name", "down", "Unclassified"}));

    // Without asking the given name is used (the header bar's snapshot).
    ASSERT_TRUE(cs.AddFromGeneList(">>all\nA\nB\nC\nD\nE\nF\n", "Gen 4 Age 2", false));
    EXPECT_EQ(last().name, "Gen 4 Age 2");
    EXPECT_EQ(last().names, (std::vector<std::string>{"all"}));
}

TEST_F(ClassificationFiles, ListsThatCannotBeUsedAreRefused) {
    EXPECT_FALSE(cs.AddFromGeneList("A\n>>group\nB\n", nullptr, false));
    EXPECT_TRUE(host.shown("Error : The first line of the data in clipboard must be '>>NAMEOFTHEGROUP' followed by "
                           "a list genes (One ORF per line)."));
    EXPECT_FALSE(cs.AddFromGeneList(">>group\nX\nY\n", nullptr, false));
    EXPECT_TRUE(host.shown("No valid data in clipboard."));
    EXPECT_FALSE(cs.AddFromGeneList(">>group\nA\n", nullptr, true)) << "naming cancelled";
    EXPECT_EQ(cs.curnbrofschemes, 0);
}

TEST_F(ClassificationFiles, AListOfGroupsRoundTripsThroughTheClipboard) {
    const int32_t groups[6] = {1, 0, 1, -1, 0, 1};
    const std::vector<std::string> names{"x", "y"};
    cs.AddScheme(groups, "s", &names, false);
    cs.CopyToClipboard(0);
    EXPECT_EQ(host.clipboardout, ">>x\nB\nE\n>>y\nA\nC\nF\n>>Unclassified\nD\n");
    ASSERT_TRUE(cs.AddFromGeneList(host.clipboardout.c_str(), "again", false));
    // Unclassified comes back as an ordinary heading, and its number 2 equals the one the first
    // scheme had given to the -1 of gene D.
    EXPECT_EQ(last().groups, cs.schemes[0].groups);
    EXPECT_EQ(last().names, cs.schemes[0].names);
}

TEST_F(ClassificationFiles, PastingAPlainGeneListMarksTheListedGenes) {
    host.clipboard = "C\r\nA\r\nnot-a-gene\r\n";
    host.textanswers.push_back("my list");
    ASSERT_TRUE(cs.PasteFromClipboard());
    EXPECT_TRUE(host.printed("Compatible genes in clipboard : 2\n", 0x1000000));
    // A listed gene gets 1 and the others 0, by dataset position, so the clipboard order of C
    // before A does not matter.
    EXPECT_EQ(last().groups, (std::vector<int32_t>{1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(last().names, (std::vector<std::string>{"Other genes", "Marked genes"}));
    EXPECT_EQ(last().binary, 1);
    EXPECT_EQ(last().name, "my list");

    host.clipboard = "X\nY\n";
    EXPECT_FALSE(cs.PasteFromClipboard());
    EXPECT_TRUE(host.shown("No valid data in clipboard."));
    host.clipboard = "A\nB\nC\nD\nE\nF\n";
    // A list naming each gene would leave nothing for the other group, so it is refused.
    EXPECT_FALSE(cs.PasteFromClipboard());
    EXPECT_TRUE(host.shown("All genes present in clipboard.\nNo work done."));
    host.clipboard = std::string(1000000, 'A');
    EXPECT_FALSE(cs.PasteFromClipboard());
    EXPECT_TRUE(host.shown("Too many or no data in clipboard"));

    // The dialog's second answer reads a list of groups; cancelling reads nothing.
    setcolschemetoclip([]() -> int32_t { return 2; });
    host.clipboard = ">>g\nB\n";
    host.textanswers.push_back("groups");
    ASSERT_TRUE(cs.PasteFromClipboard());
    EXPECT_EQ(last().name, "groups");
    setcolschemetoclip([]() -> int32_t { return 0; });
    // The count is taken before the call to show that a cancelled dialog leaves the clipboard
    // unread.
    const int32_t reads = host.clipboardreads;
    EXPECT_FALSE(cs.PasteFromClipboard());
    EXPECT_EQ(host.clipboardreads, reads);
}

// ---- project sections ---------------------------------------------------------------------------

std::string sectiontext(const ColorScheme& cs) {
    // A temporary file is opened in binary mode, so the CR LF pairs arrive unchanged, and it is
    // removed when closed.
    FILE* f = std::tmpfile();
    EXPECT_EQ(cs.WriteSection(f), 0);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

int32_t readsection(ColorScheme& cs, const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    KvString buffer;
    const int32_t r = cs.ReadSection(f, buffer);
    std::fclose(f);
    return r;
}

TEST_F(ClassificationFiles, ProjectSectionsRoundTrip) {
    const int32_t g0[6] = {0, 1, 0, 1, -1, 0};
    const int32_t g1[6] = {0, 1, 1, 0, 0, 0};
    const std::vector<std::string> n0{"one", "two"};
    const std::vector<std::string> n1{"Other genes", "Marked genes"};
    cs.AddScheme(g0, "first scheme", &n0, false);
    cs.AddScheme(g1, "list", &n1, true);
    // Adding a scheme selects it, so 1 would be selected now; choosing 0 and switching the stripe
    // on makes both values differ from what adding alone would leave.
    cs.Select(0);
    cs.stripenabled = 1;
    const std::string text = sectiontext(cs);
    const std::string head =
        "<ColorScheme>\r\nisenabled=1\r\nstripenabled=1\r\ncurnbrofschemes=2\r\ncurselscheme=0\r\n</ColorScheme>\r\n"
        "<ColorScheme0>\r\ncolschemename=first scheme\r\nnofcluster=3\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);

    ColorScheme back(nullptr, nullptr);
    back.objcount = 6;
    ASSERT_EQ(readsection(back, text), 0);
    EXPECT_EQ(back.curnbrofschemes, 2);
    EXPECT_EQ(back.curselscheme, 0);
    EXPECT_EQ(back.stripenabled, 1);
    EXPECT_EQ(back.redrawonadd, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.schemes[i].name, cs.schemes[i].name);
        EXPECT_EQ(back.schemes[i].groups, cs.schemes[i].groups);
        EXPECT_EQ(back.schemes[i].names, cs.schemes[i].names);
        EXPECT_EQ(back.schemes[i].binary, cs.schemes[i].binary);
    }
    // Three rows for the three groups of scheme 0: the table follows the restored selection, not
    // the scheme read last, which has two.
    EXPECT_EQ(back.table->rowcount, 3);
}

TEST_F(ClassificationFiles, DamagedSectionsAreRefusedWithTheMessage) {
    const int32_t g0[6] = {0, 1, 0, 1, 1, 0};
    cs.AddScheme(g0, "a", nullptr, false);
    cs.AddScheme(g0, "b", nullptr, false);
    const std::string good = sectiontext(cs);
    // Replaces the first match, so the group edits hit the first scheme. A text that is not found
    // fails the test, so a case cannot pass quietly on undamaged input.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    struct damage {
        const char* what;
        std::string text;
        // Schemes expected to remain: reading stops at the first bad one and keeps those before
        // it, so a missing second scheme leaves 1.
        int32_t schemesleft;
        const char* message = "Missing classification parameters";
    };
    // Valid group numbers here are 0 and 1, as nofcluster is 2, and with two schemes a selection
    // may be -1, 0 or 1.
    const damage cases[] = {
        {"no section", "nothing here\r\n", 0},
        {"a key missing", replaced("stripenabled=0\r\n", ""), 0},
        {"too many schemes", replaced("curnbrofschemes=2", "curnbrofschemes=7"), 0,
         "Classification parameters out of range\ncurnbrofschemes=7 is not from 0 to 6."},
        {"99 schemes", replaced("curnbrofschemes=2", "curnbrofschemes=99"), 0,
         "Classification parameters out of range\ncurnbrofschemes=99 is not from 0 to 6."},
        {"selection out of range", replaced("curselscheme=1", "curselscheme=2"), 0,
         "Classification parameters out of range\ncurselscheme=2 is not from -1 to 1."},
        {"count not a number", replaced("curnbrofschemes=2", "curnbrofschemes=two"), 0},
        {"second scheme missing", good.substr(0, good.find("<ColorScheme1>")), 1},
        {"group count zero", replaced("nofcluster=2", "nofcluster=0"), 0},
        {"group number out of range", replaced("4=1\r\n", "4=2\r\n"), 0},
        {"negative group number", replaced("4=1\r\n", "4=-1\r\n"), 0},
        {"gene item missing", replaced("5=0\r\n", ""), 0},
        {"group name missing", replaced("1=Cluster 2\r\n", ""), 0},
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        ColorScheme back(nullptr, nullptr);
        back.objcount = 6;
        // Cleared in each round, or a message from an earlier case would satisfy the check.
        host.messages.clear();
        EXPECT_EQ(readsection(back, d.text), 1);
        EXPECT_TRUE(host.shown(d.message));
        EXPECT_EQ(back.curnbrofschemes, d.schemesleft);
        // The flag must be back at 1 after a refusal as well as after a success.
        EXPECT_EQ(back.redrawonadd, 1);
    }
}

}  // namespace
