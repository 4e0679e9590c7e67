/*
 * Checks the tools menu of an instance: the one that takes over GeneSpring's column order from the
 * clipboard, and the line-end converter. The first part calls the parser directly on a matrix of
 * its own. Later tests go through runtool, where the link mode at start decides which tool an
 * entry number means, and where scripted answers and a scripted clipboard stand for the user. A
 * new column order works by reloading the data through the current population, so that test ties
 * population, instance and the global curmatrix together.
 */
#include "engine/data/instance_tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/chip_host.h"
#include "engine/core/engine_flags.h"
#include "engine/data/chipinstance.h"
#include "engine/data/genespring_exchange.h"

namespace {

using zm_model_test::chiphost;
using zm_model_test::fixture;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

// Three GeneSpring columns with the attributes Time (hours) and Strain.
void setupattributes(genematrix& m) {
    m.attrnames = {"Time", "Strain"};
    m.attrunits = {"hours", ""};
    // Indexed by attribute, then by column: column 1 is Time 2 with Strain mut.
    m.attrvalues = {{"0", "2", "4"}, {"wt", "mut", "wt"}};
    m.attrshown.fill(0);
    m.attrshown[0] = m.attrshown[1] = 1;
    // Starts from the identity, so column j sits at place j until a list says otherwise.
    for (uint32_t j = 0; j < kv_maxmeasures; ++j) m.colorder[j] = j;
}

struct ColumnOrder : ::testing::Test {
    chiphost host;
    genematrix m;
    void SetUp() override { setupattributes(m); }
    // The signed cast makes a discarded column read as -1.
    std::vector<int32_t> order() const {
        return {int32_t(m.colorder[0]), int32_t(m.colorder[1]), int32_t(m.colorder[2])};
    }
};

TEST_F(ColumnOrder, GeneSpringsColumnListReordersTheColumns) {
    const char* clip =
        "Gene\t\"Time 4 hours, Strain wt normalized\"\tTime 0 hours, Strain wt normalized\tTime 2 hours, Strain mut  "
        "normalized\r\nG1\t1\t2\t3\r\n";
    // The result is 0 for a new order, 1 for one already in force and -1 for a list that can't be
    // used. Quotes around a label, a double blank and the data rows after the first line don't
    // disturb the match.
    EXPECT_EQ(takecolumnorder(clip, 3, m), 0);
    // Entry j holds the place of source column j in the list. Time 0 stands second, Time 2 third
    // and Time 4 first, which gives 1, 2, 0.
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_TRUE(host.printed("Data assignment:", 0x7F00));
    EXPECT_NE(host.consoletext().find("Data assignment: 1 2 0\n"), std::string::npos);
    // The same list again changes nothing.
    EXPECT_EQ(takecolumnorder(clip, 3, m), 1);
}

TEST_F(ColumnOrder, OnlyTheAttributesNamedInTheFirstColumnMakeTheLabels) {
    EXPECT_EQ(takecolumnorder("G\tTime 2 hours normalized\tTime 0 hours normalized\tTime 4 hours normalized", 3, m), 0);
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(m.attrshown[0], 1);
    // The labels in the list don't mention Strain, so it is switched off and matching goes by Time
    // alone.
    EXPECT_EQ(m.attrshown[1], 0);
    // An attribute without units is followed by " , ".
    m.attrshown[0] = m.attrshown[1] = 1;
    // With Strain first, its empty unit still leaves the blank before the comma, and a label built
    // without that blank would match nothing.
    m.attrnames = {"Strain", "Time"};
    m.attrunits = {"", "hours"};
    m.attrvalues = {{"wt", "mut", "wt"}, {"0", "2", "4"}};
    EXPECT_EQ(takecolumnorder("G\tStrain mut , Time 2 hours normalized\tStrain wt , Time 0 hours normalized", 3, m), 0);
    // The list has two labels. Time 4 is not among them, so its column gets -1 and is reported.
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 0, -1}));
    EXPECT_TRUE(host.printed("No match found for column 'Strain wt , Time 4 hours'. Discarded.\n", 0xFF));
}

TEST_F(ColumnOrder, UnusableListsLeaveTheOrderAndTheShownAttributes) {
    // A starting order of 2, 1, 0 lets the test notice a parser that resets to the identity before
    // it refuses the list.
    m.colorder[0] = 2;
    m.colorder[2] = 0;
    const auto before = order();
    struct badcase {
        const char* clip;
        const char* console;
    };
    const badcase cases[] = {
        {"no tab here\nG1\t1", "Bad clipboard: \"no tab here\"\n"},
        {"G\tTime 0 hours\tTime 2 hours", nullptr},            // no " normalized" suffix
        {"G\tDose 1 normalized\tDose 2 normalized", nullptr},  // no attribute named
        {"G\tTime 0 hours, Strain wt normalized\tTime 9 hours, Strain wt normalized",
         "Fewer than two columns after interpretation.\n"},
        {"", "Bad clipboard: \"\"\n"},
    };
    for (const badcase& c : cases) {
        SCOPED_TRACE(c.clip);
        host.console.clear();
        EXPECT_EQ(takecolumnorder(c.clip, 3, m), -1);
        EXPECT_EQ(order(), before);
        // Both attributes have to be shown still, even where the list named none or one label
        // failed to match.
        EXPECT_EQ(m.attrshown[0] + m.attrshown[1], 2);
        // A null text means that just the refusal is checked, not a console message.
        if (c.console) {
            EXPECT_TRUE(host.printed(c.console, 0xFF));
        }
    }
}

// ---- the tool through the instance ------------------------------------------------------------

struct Tools : ::testing::Test {
    chiphost host;
    chipinstance inst;
    tempfolder dir;
};

TEST_F(Tools, WithoutALinkAtStartTheFirstEntryIsTheAddOnLauncher) {
    chipservices.runaddon = [] { return intptr_t(42); };
    EXPECT_EQ(inst.runtool(0), 42);
    // With a link at start the column-order tool takes entry 0, which moves the add-on launcher to
    // entry 1. A number beyond the entries returns 0.
    gslinkmodeatstart = 2;
    gslinkmode = 2;
    EXPECT_EQ(inst.runtool(1), 42);
    EXPECT_EQ(inst.runtool(5), 0);
}

TEST_F(Tools, TheColumnOrderToolReportsAClipboardItCannotUse) {
    gslinkmodeatstart = 2;
    gslinkmode = 2;
    inst.gscolumncount = 3;
    setupattributes(curmatrix);
    host.clipboard = "G\tTime 0 hours\tTime 2 hours\n";
    // One answer for each of the next three runs: decline, then accept twice.
    host.answers = {false, true, true};
    inst.runtool(0);
    // After a refusal the clipboard must not even be read.
    EXPECT_EQ(host.clipboardreads, 0);
    EXPECT_EQ(host.questionhelps[0], "HowTo/HowToReorderColumnsByGS.htm");
    inst.runtool(0);
    EXPECT_TRUE(host.printed("Getting GeneSpring columns from Clipboard.\n", 0));
    EXPECT_EQ(host.messages.back(), "Couldn't import the column order,\nthe Clipboard probably contains wrong data.");
    EXPECT_EQ(host.messagehelps.back(), "HowTo/HowToReorderColumnsByGS.htm");

    host.clipboard =
        "G\tTime 0 hours, Strain wt normalized\tTime 2 hours, Strain mut normalized\tTime 4 hours, Strain wt "
        "normalized";
    inst.runtool(0);
    EXPECT_EQ(host.messages.back(), "The columns already match those in GeneSpring.");
    EXPECT_EQ(inst.gscolumnorderstate, 0);

    // A link that ended since the start offers nothing.
    gslinkmode = 0;
    // Entry 0 still means the column tool, as the mode at start is unchanged, but it has to return
    // before asking anything.
    const size_t asked = host.questions.size();
    inst.runtool(0);
    EXPECT_EQ(host.questions.size(), asked);
}

TEST_F(Tools, ANewOrderReloadsTheDataThroughThePopulation) {
    zm_model_test::testpopulation p;
    // The reload goes through the global curpopulation, so the test puts its own there and
    // restores the former one after the run.
    population* saved = curpopulation;
    curpopulation = p.pop.get();
    p.pop->inst = &inst;
    gslinkmodeatstart = 2;
    gslinkmode = 2;
    gsparamsread = 1;
    autoinitpop = 0;
    const std::string data = fixture("gs_three_columns.txt");
    ASSERT_EQ(p.pop->readinstance(data.c_str()), 255);
    EXPECT_EQ(inst.gscolumncount, 3u);
    EXPECT_EQ(curmatrix.nbrmeasures, 3u);

    // Two labels for three file columns: Time 2 goes to place 0 and Time 0 to place 1.
    host.clipboard = "Gene\tTime 2 hours, Strain mut normalized\tTime 0 hours, Strain wt normalized\r\n";
    inst.runtool(0);
    curpopulation = saved;
    EXPECT_EQ(host.messages.back(), "Your data will now be reloaded\nwith the new columns (2 of them).");
    EXPECT_EQ(inst.gscolumnorderstate, 2);
    // Reloaded in the new order: GeneSpring columns 0 and 1 are both
    // "Time 0 hours, Strain wt", so engine column 1 averages them.
    EXPECT_EQ(curmatrix.nbrmeasures, 2u);
    // Engine column 0 is now the file's third column. Both Time 0 columns share place 1, which is
    // the line "1 1 0" expected in the translation file below.
    EXPECT_EQ(curmatrix.objdata[0]->origdata[0], 4.0f);
    EXPECT_EQ(curmatrix.objdata[0]->origdata[1], 2.0f);
    // Display has to be enabled again once the reload is over.
    EXPECT_EQ(displayenabled.load(), 1);
    EXPECT_NE(readwhole(host.configfolder() + "/gscolxlt.txt").find("\n1 1 0 \n"), std::string::npos);
}

// ---- the line-end converter ----------------------------------------------------------------------

TEST(LineEnds, EachSequenceIsCountedOnce) {
    // The longest sequence is taken first, so \r\r\n is not also counted as \r and \r\n. The
    // closing \n\r is no pair and adds one to both n and r.
    const lineendcounts c = countlineends("a\r\r\nb\r\nc\rd\ne\n\r");
    EXPECT_EQ(c.rrn, 1u);
    EXPECT_EQ(c.rn, 1u);
    EXPECT_EQ(c.r, 2u);
    EXPECT_EQ(c.n, 2u);
}

TEST_F(Tools, TheConverterDecidesByTheLineEndsItFinds) {
    struct convcase {
        const char* name;
        std::string before;
        std::vector<bool> answers;
        std::string after;
        int32_t result;
        bool ok;
        const char* question;
    };
    // A file with one foreign kind of line end is converted without a question. In a mix the user
    // is asked when that kind outnumbers \n, as with 4 to 1 or 2 to 1; at 2 to 2 or 1 to 1 the
    // file is left alone. `ok` is true just for the file that had \n throughout, so a refused
    // conversion gives 0 and false.
    const std::vector<convcase> cases = {
        {"mac", "a\rb\rc\r", {}, "a\nb\nc\n", 1, false, nullptr},
        {"dos", "a\r\nb\r\n", {}, "a\nb\n", 1, false, nullptr},
        {"doubled", "a\r\r\nb\r\r\n", {}, "a\nb\n", 1, false, nullptr},
        {"unix", "a\nb\n", {}, "a\nb\n", 0, true, nullptr},
        {"mostlydos",
         "a\r\nb\r\nc\r\nd\ne\r\n",
         {true},
         "a\nb\nc\nd\ne\n",
         1,
         false,
         "appears to have \\r\\n endlines.\nConvert all \\r\\n to \\n?"},
        {"mostlydosrefused",
         "a\r\nb\r\nc\r\nd\ne\r\n",
         {false},
         "a\r\nb\r\nc\r\nd\ne\r\n",
         0,
         false,
         "appears to have \\r\\n endlines.\nConvert all \\r\\n to \\n?"},
        {"halfdos", "a\r\nb\nc\r\nd\n", {}, "a\r\nb\nc\r\nd\n", 0, false, nullptr},
        {"macunix",
         "a\rb\nc\r",
         {true},
         "a\nb\nc\n",
         1,
         false,
         "appears to have \\r endlines.\nConvert all \\r to \\n?"},
        {"doubledmixed", "a\r\r\nb\n", {}, "a\r\r\nb\n", 0, false, nullptr},
    };
    for (const convcase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.before);
        host.answers.assign(c.answers.begin(), c.answers.end());
        host.questions.clear();
        bool ok = false;
        EXPECT_EQ(convertlineends(path.c_str(), ok), c.result);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(readwhole(path), c.after);
        if (c.question) {
            ASSERT_EQ(host.questions.size(), 1u);
            EXPECT_EQ(host.questions[0], path + "\n" + c.question);
        } else {
            EXPECT_TRUE(host.questions.empty());
        }
    }
    // The console is not cleared between cases, so messages from earlier files can be checked
    // here.
    EXPECT_TRUE(host.printed(dir.path() + "/halfdos: 0 rrn, 2 rn, 0 r, 2 n  (ambiguous)\n", 0xFF));
    EXPECT_TRUE(host.printed(dir.path() + "/mac: converting 3 r to n\n", 0x1000000));
}

TEST_F(Tools, TheConverterKeepsTheFilesModeAndToolCountsTheResults) {
    const std::string mac = dir.write("mac.txt", "x\ry\r");
    // Set explicitly because a rewritten file could otherwise come back with the default mode for
    // new files.
    chmod(mac.c_str(), 0640);
    const std::string unix = dir.write("unix.txt", "x\ny\n");
    host.pickedfiles = {mac, unix, dir.path() + "/missing.txt"};
    host.answers = {true};
    inst.runtool(1);  // entry 2 without a link at start
    EXPECT_EQ(host.multiprompts, (std::vector<std::string>{"Specify up to 32 files"}));
    EXPECT_EQ(readwhole(mac), "x\ny\n");
    struct stat st {};
    ASSERT_EQ(stat(mac.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(host.messages[0], "Can't open '" + dir.path() + "/missing.txt' on reading.");
    // mac.txt is converted, the missing file fails and unix.txt needed nothing, so the three
    // picked files fall into three separate counts.
    EXPECT_EQ(host.messages.back(), "Done.\n1 files converted, 1 failed.\n1 were found to be ok.");

    host.answers = {false};
    host.multiprompts.clear();
    inst.runtool(1);
    // Declining the first question must end the tool before the file picker opens.
    EXPECT_TRUE(host.multiprompts.empty());
}

}  // namespace
