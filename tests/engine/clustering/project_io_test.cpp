// Clustering projects: the writer's text, the readers, and damaged files.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/chipindi_testkit.h"
#include "tests/support/project_damage.h"
#include "engine/clustering/project_reader.h"
#include "engine/clustering/project_writer.h"

namespace zm_chip_test {
namespace {

// The expected texts show rounding to at most five decimals with trailing zeros and a bare point
// dropped: 0.123456 gives "0.12346", 2.0 gives "2", and 0.000001 rounds away to "0".
TEST(ProjectWriter, ShortFloatText) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{1.5, "1.5"}, {2.0, "2"}, {0.000001, "0"}, {-3.25, "-3.25"}, {100.0, "100"}, {0.123456, "0.12346"}};
    for (const auto& c : cases) EXPECT_STREQ(shortfloattext(c.v), c.text) << c.v;
}

// Quoting puts ">" before each line and turns CR LF and a lone CR into LF. A final newline shows
// up as one more, unquoted empty line: "a\nb\n" becomes ">a\n>b\n\n", while "x" becomes ">x\n", so
// a reader can tell whether the notes ended in a newline.
TEST(ProjectWriter, NotesAreQuotedLineByLineAndEndBeforeTheClosingTag) {
    const struct {
        const char* notes;
        const char* stored;
    } cases[] = {
        {"a\n\nb", ">a\n> \n>b\n"},  // an empty line holds one blank
        {"a\nb\n", ">a\n>b\n\n"},    // the final newline is kept
        {"x", ">x\n"},               // no final newline: the tag still gets its own line
        {"a\r\nb\rc", ">a\n>b\n>c\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(quotenotes(c.notes), c.stored) << c.notes;
}

// The notes as the writer stores them, read back from files with CR LF, LF
// and CR line ends: every character comes back, whatever the line ends.
TEST(ProjectReader, NotesReadBackWithEveryLineEnd) {
    // One text without a final newline, one with it, a single short line, and one whose own first
    // character is the quote sign, of which just one may be stripped.
    const char* notes[] = {"first line\nlast line without newline", "a\nb\n", "x", ">q\n"};
    // Static storage lets the hook's lambda below write to it without a capture.
    static std::string got;
    // The hooks are global, so the two replaced here are kept and put back at the end for the
    // tests that follow.
    const auto keepexists = chipviewhooks.noteswindowexists;
    const auto keepset = chipviewhooks.setnotestext;
    chipviewhooks.noteswindowexists = [] { return true; };
    chipviewhooks.setnotestext = [](const std::string& t) { got = t; };
    // The end line is found by its place, not by its length: one that an
    // editor left a blank behind ends the notes as well.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        for (const char* n : notes) {
            // The blank goes behind the closing tag, so the tag line is one character longer than
            // the tag itself.
            for (const char* behind : {"", " "}) {
                std::string file = std::string("<ProjectNotes>") + eol;
                // quotenotes yields LF alone, so each LF is swapped for the line end under test:
                // with CR LF, ">a\n" enters the file as ">a\r\n".
                for (char ch : quotenotes(n)) file += ch == '\n' ? std::string(eol) : std::string(1, ch);
                file += std::string("</ProjectNotes>") + behind + eol + "<FileParam>" + eol;
                // tmpfile opens in binary update mode, so the line ends reach the reader as
                // written, and the file goes away at fclose.
                std::FILE* f = std::tmpfile();
                std::fwrite(file.data(), 1, file.size(), f);
                // A stream needs a reposition between writing and reading; this one also takes the
                // reader back to the first tag.
                std::rewind(f);
                // A marker that is none of the notes: if the reader does not call the hook, the
                // comparison fails instead of passing on the text of the round before.
                got = "(not set)";
                readprojectnotes(f);
                std::fclose(f);
                EXPECT_EQ(got, n) << "line end " << (eol[0] == '\n' ? "LF" : eol[1] ? "CR LF" : "CR") << ", \""
                                  << behind << "\" behind the end tag, notes " << n;
            }
        }
    }
    // The loop checks with EXPECT, which carries on after a mismatch, so the hooks are put back in
    // that case too.
    chipviewhooks.noteswindowexists = keepexists;
    chipviewhooks.setnotestext = keepset;
}

// A world of one member over three genes in two experiments: gene 1 lacks
// its second value, gene 2 has a value too small for five decimals.
struct smallproject {
    // The constructor checks with EXPECT because googletest's fatal assertions cannot be used in a
    // constructor. A test that wants other hooks or settings has to set them after constructing
    // this object, or they are overwritten here.
    smallproject() : w(1) {
        EXPECT_TRUE(w.loadprofiles({{1, 2}, {1.5f, NAN}, {1.5e-7f, 3}}, 2));
        c = w.member(0);
        // Genes 0 and 1 share group 0 and gene 2 belongs to none (-1), so a saved project covers
        // both kinds of membership.
        EXPECT_TRUE(chipworld::setgroups(c, {0, 0, -1}));
        // The tests save through the master, so the member's grouping is copied into it first and
        // the group's name is then set on the master.
        w.master->copyasbest(c);
        w.master->infoat(0)->setname("alpha");
        // These numbers end up in the saved text, so they are pinned here instead of depending on
        // what the setup counted: counters[0] = 3 is written as nbrinit=3, the next two as
        // nbrmutate=0 and nbrcross=0, and generation below as generation=12.
        w.inst->counters[0] = 3;
        w.inst->counters[1] = 0;
        w.inst->counters[2] = 0;
        w.inst->rejectedcount = 0;
        w.pop->age = 0;
        w.pop->generation = 12;
        // The view settings are global and are saved with the project. Starting from the defaults
        // keeps values another test left behind, such as a perspec of 7, out of the expected text.
        chipview = chipviewsettings();
        chipviewhooks.notestext = [] { return std::string("a\n\nb"); };
        // The sections of the comparison, the schemes and the tree are
        // their owners' (tested there); none here.
        chipviewhooks.comparisonexists = [] { return false; };
        chipviewhooks.writecolorschemes = [](std::FILE*) { return true; };
        chipviewhooks.writeexperimenttree = [](std::FILE*) { return true; };
        chipviewhooks.readcolorschemes = [](std::FILE*, KvString&) { return true; };
        chipviewhooks.readcomparison = [](std::FILE*, KvString&) {};
        path = w.dir.file("small.zmg");
    }
    // Members are initialized in the order of declaration and destroyed in reverse, so the world
    // exists before c and path are set from it and outlives both.
    chipworld w;
    chipindi* c = nullptr;
    std::string path;
};

// The notes the last reopened project gave its notes window.
std::string readnotes;

// The saved small project's data loaded into a fresh world `w`, with the
// reader's hooks: no scheme section (the small project writes none) and a
// notes window that keeps what it is given in `readnotes`.
::testing::AssertionResult reopen(chipworld& w, const std::string& project) {
    // Emptied first, so that text found here later came from a readproject call made after this
    // one. Loading brings in the data alone; the tests call readproject themselves for the notes,
    // the grouping, the names and the generation.
    readnotes.clear();
    if (!w.load(project, 2)) return ::testing::AssertionFailure() << project << " did not load";
    chipviewhooks.readcolorschemes = [](std::FILE*, KvString&) { return true; };
    chipviewhooks.noteswindowexists = [] { return true; };
    chipviewhooks.setnotestext = [](const std::string& t) { readnotes = t; };
    return ::testing::AssertionSuccess();
}

// Compares the whole file, so a change to the order of sections, a key, a default or a number
// format shows up here and the expected text must change with it.
TEST(ProjectWriter, GoldenTextOfASmallProject) {
    smallproject s;
    // Saving and reading both return true on failure, which is why success is checked with
    // ASSERT_FALSE and EXPECT_FALSE throughout.
    ASSERT_FALSE(saveclusteringproject(s.w.master, s.path.c_str()));
    const std::string expected0 =
        "<ProjectNotes>\n>a\n> \n>b\n</ProjectNotes>\n"
        "<FileParam>\nhasclusteringdata=1\ngeneration=12\nbestcopyage=0\nbiggraphmode=0\nshowpoints=1\n"
        "showhulls=1\ntranslucent3D=1\ndrawhulledges=1\nshowpca=0\nshowunass=1\nshowlines=0\nshowcenters=0\n"
        "showvariances=0\nshowvalactivities=0\nindex1clo=0\nindex2clo=1\ndeltax=0\ndeltay=0\nperspec=1.000\n"
        "nofshownclo=0\nselobjclo=0\nselectx=0\nselecty=1\nselectz=2\nmode2d=0\ndscreen=600.000\nteta1=3.142\n"
        "teta2=0.000\nteta3=0.000\nsimplepoints=0\nstripmovevisible=0\nselectedgene=-1\nmaxvalue=0.00000\n"
        "locmaxvalue=0.00000\nchomaxvalue=0.00000\nlistisup=0\ndrawallgenes=0\nnbrinit=3\nnbrmutate=0\n"
        "nbrcross=0\nNBROBJ=3\nnbrmeasures=2\nrejecttotal=0\n";
    // The values follow from the small project: one member gives POPSIZE=1, the cluster count 2
    // gives nbrofkmeans=2, and in the grouping table each value holds a gene and its group, so
    // "2=2 -1" leaves gene 2 in no group. In the raw data the absent value of gene 1 is an empty
    // field after the comma, and 1.5e-7 is written with nine significant digits, enough to read
    // back the same float where five decimals would give 0.
    const std::string expected = expected0 +
        "POPSIZE=1\n</FileParam>\n"
        "<KvGGAParam>\ninstgmixcorr=0\nmaxitems2read=200000\nclusteringtype=0\nnbrofkmeans=2\ndisttype=2\n"
        "logfirst=0\n</KvGGAParam>\n"
        "<ClustersName>\n  <array ClustersNameArray size=1>\n0=0|alpha\n  </array ClustersNameArray>\n"
        "</ClustersName>\n"
        "<ClustersVisible>\n  <array ClustersVisibleArray size=1>\n0=0|1\n  </array ClustersVisibleArray>\n"
        "</ClustersVisible>\n"
        "<IndiCluster0>\n  <array IndiCluster0table size=3>\n1=1 0\n0=0 0\n2=2 -1\n"
        "  </array IndiCluster0table>\n</IndiCluster0>\n"
        "<RawData>\nName,Description,\"E0\",\"E1\"\n\"G0\",\"d0\",1,2\n\"G1\",\"d1\",1.5,\n"
        "\"G2\",\"d2\",1.50000005e-07,3\n";
    // Every line ends with CR LF, as the files of the original did.
    std::string crlf;
    // The text above is written with LF alone for legibility; a CR is put before each LF, so
    // "</FileParam>\n" is compared as "</FileParam>\r\n".
    for (char ch : expected) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    EXPECT_EQ(readfile(s.path), crlf);
}

TEST(ProjectWriter, AFailedSaveSaysSoAndKeepsThePreviousFile) {
    smallproject s;
    // The folder is not created, so opening the file fails, and the message must name the full
    // path.
    const std::string missing = s.w.dir.file("no/folder/p.zmg");
    EXPECT_TRUE(saveclusteringproject(s.w.master, missing.c_str()));
    ASSERT_FALSE(s.w.host.messages.empty());
    EXPECT_EQ(s.w.host.messages.back(), "Can't open " + missing + " for writing.");
    // Without a path the save browser is asked; cancelling writes nothing.
    EXPECT_TRUE(saveclusteringproject(s.w.master, nullptr));
    // A save over an existing project replaces it whole.
    s.w.dir.write("small.zmg", "old content");
    EXPECT_FALSE(saveclusteringproject(s.w.master, s.path.c_str()));
    // rfind with start position 0 can match at the very beginning alone, so a result of 0 means
    // the file starts with the notes tag and nothing of "old content" stands before it.
    EXPECT_EQ(readfile(s.path).rfind("<ProjectNotes>\r\n", 0), 0u);
    // The data file and the project: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.w.dir.file("")), {}), 2);
}

// A written project holds the result: leaving it afterwards loses nothing;
// a failed write leaves the result unsaved.
TEST(ProjectWriter, OnlyAWrittenProjectMarksTheResultSaved) {
    smallproject s;
    population* pop = s.w.master->pop;
    ASSERT_NE(pop, nullptr);
    pop->state = 3;
    // A value that differs from generation 12, so the result starts out as unsaved. The failed
    // save must leave it so; the good save then sets gensaved to 12.
    pop->gensaved = -1;
    EXPECT_TRUE(saveclusteringproject(s.w.master, s.w.dir.file("no/folder/p.zmg").c_str()));
    EXPECT_TRUE(pop->unsavedresult());
    EXPECT_FALSE(saveclusteringproject(s.w.master, s.path.c_str()));
    EXPECT_FALSE(pop->unsavedresult());
    EXPECT_EQ(pop->gensaved, pop->generation);
}

TEST(ProjectReader, RawValuesAndNotesSurviveARoundTrip) {
    std::string project;
    // Declared outside the block: the project must outlive the first world and its own folder. The
    // block ends before the second world is made, so the two do not use the global matrix at the
    // same time.
    tempdir keep;
    {
        smallproject s;
        // Set after the constructor, which installs its own notes text, and before the save, which
        // asks for it.
        chipviewhooks.notestext = [] { return std::string("first line\nlast line without newline"); };
        project = keep.file("round.zmg");
        ASSERT_FALSE(saveclusteringproject(s.w.master, project.c_str()));
    }
    chipworld w(1);
    ASSERT_TRUE(reopen(w, project));
    // Fatal, because the lines below index the genes and would run past the end if fewer had
    // loaded.
    ASSERT_EQ(w.inst->nbrobj, 3u);
    // Exact equality is intended: the raw values must come back bit for bit, though this one is
    // far below five decimals. They are checked before readproject because the load alone has to
    // supply them.
    EXPECT_EQ(curmatrix.objdata[2]->origdata[0], 1.5e-7f);
    EXPECT_TRUE(ismissing(curmatrix.objdata[1]->origdata[1]));
    EXPECT_FALSE(readproject(w.inst, project.c_str(), w.pop));
    EXPECT_EQ(readnotes, "first line\nlast line without newline");
    EXPECT_TRUE(samepartition(partition(w.master), {0, 0, -1}));
    EXPECT_STREQ(w.master->infoat(0)->name, "alpha");
    EXPECT_EQ(w.pop->generation, 12);
}

// Note lines that read like a quote or like the section's own tags stay
// note lines: every line is written behind one ">".
TEST(ProjectReader, NotesThatLookLikeQuotesOrTagsSurviveARoundTrip) {
    // The second line is the section's closing tag itself. A reader that looked for the tag
    // anywhere in a line would stop there, lose the rest of the notes and take the next line for
    // the start of the view settings.
    static const std::string written = ">quoted\n</ProjectNotes>\n<FileParam>\nlast";
    std::string project;
    tempdir keep;
    {
        smallproject s;
        chipviewhooks.notestext = [] { return written; };
        project = keep.file("tags.zmg");
        ASSERT_FALSE(saveclusteringproject(s.w.master, project.c_str()));
    }
    // Each note line gets one ">" in front, also the one that has its own, so ">quoted" is stored
    // as ">>quoted". The closing tag that counts is the last one, which starts its line without a
    // ">".
    EXPECT_NE(readfile(project).find(">>quoted\r\n></ProjectNotes>\r\n><FileParam>\r\n>last\r\n</ProjectNotes>"),
              std::string::npos);
    chipworld w(1);
    ASSERT_TRUE(reopen(w, project));
    EXPECT_FALSE(readproject(w.inst, project.c_str(), w.pop));
    EXPECT_EQ(readnotes, written);
    EXPECT_EQ(w.pop->generation, 12) << "the sections after the notes are read";
}

TEST(ProjectReader, NamesHoldingQuotesCommasSemicolonsAndTabsSurviveARoundTrip) {
    const std::vector<std::string> names = {"ab\"c", "x,y;z", "tab\there"};
    // The last description is a single quote sign, the shortest text that still has to be quoted
    // and have its content doubled.
    const std::vector<std::string> descs = {"TFIIIC \"tau\" subunit", "\"quoted\", then; more", "\""};
    std::string project;
    tempdir keep;
    {
        smallproject s;
        for (size_t i = 0; i < 3; ++i) {
            // The matrix holds plain C strings, so the old ones are freed before their pointers
            // are replaced; otherwise they would leak.
            std::free(curmatrix.objdata[i]->name);
            std::free(curmatrix.objdata[i]->description);
            curmatrix.objdata[i]->name = copytext(names[i].c_str());
            curmatrix.objdata[i]->description = copytext(descs[i].c_str());
        }
        curmatrix.expnames[0] = "E \"0\", first";
        // A section item has no quoting: its line ends must not end it.
        s.w.master->infoat(0)->setname("alpha\tbeta\r\ngamma");
        project = keep.file("names.zmg");
        ASSERT_FALSE(saveclusteringproject(s.w.master, project.c_str()));
    }
    chipworld w(1);
    ASSERT_TRUE(w.load(project, 2));
    // The project holds no scheme section (the small project writes none).
    chipviewhooks.readcolorschemes = [](std::FILE*, KvString&) { return true; };
    ASSERT_EQ(w.inst->nbrobj, 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(curmatrix.objdata[i]->name), names[i]);
        EXPECT_EQ(std::string(curmatrix.objdata[i]->description), descs[i]);
    }
    EXPECT_EQ(curmatrix.expnames[0], "E \"0\", first");
    EXPECT_FALSE(readproject(w.inst, project.c_str(), w.pop));
    // Tab, CR and LF each became one blank, hence the two blanks before "gamma". The name is
    // checked after readproject because the group names come from there, while gene and experiment
    // names came with the load.
    EXPECT_STREQ(w.master->infoat(0)->name, "alpha beta  gamma");
}

TEST(ProjectReader, DamagedProjectsAreRefusedAndChangeNoGrouping) {
    smallproject s;
    ASSERT_FALSE(saveclusteringproject(s.w.master, s.path.c_str()));
    // The file has CR LF line ends, so the texts to replace below must end in \r\n to match. The
    // limits follow from the three genes: 2 is the highest gene number, so 3 is refused, and "1=0
    // 0" names gene 0 a second time beside "0=0 0". Group -1 is valid, -2 is just below it.
    const std::string good = readfile(s.path);
    // Each refused with one message: the file and the first fault.
    const zm_project_test::damage damages[] = {
        {"object twice", "1=1 0\r\n", "1=0 0\r\n", "IndiCluster0: item 1: gene out of range or twice."},
        {"object out of range", "1=1 0\r\n", "1=3 0\r\n", "IndiCluster0: item 1: gene out of range or twice."},
        {"negative object", "1=1 0\r\n", "1=-1 0\r\n", "IndiCluster0: item 1: gene out of range or twice."},
        {"group out of range", "1=1 0\r\n", "1=1 3\r\n", "IndiCluster0: item 1: group out of range."},
        {"group below -1", "1=1 0\r\n", "1=1 -2\r\n", "IndiCluster0: item 1: group out of range."},
        {"not a number", "1=1 0\r\n", "1=1 zero\r\n", "IndiCluster0: item 1 is damaged."},
        {"trailing text", "1=1 0\r\n", "1=1 0 7\r\n", "IndiCluster0: item 1 is damaged."},
        {"item missing", "2=2 -1\r\n", "", "IndiCluster0: item 0 is damaged."},
        {"array size", "IndiCluster0table size=3", "IndiCluster0table size=4",
         "IndiCluster0: the table does not hold the 3 genes."},
        {"required key", "showpoints=1\r\n", "", "FileParam: a key is missing or out of range."},
        {"required value", "nbrinit=3\r\n", "nbrinit=three\r\n", "FileParam: a key is missing or out of range."},
        {"grouping section", "<IndiCluster0>", "<IndiClusterX>", "IndiCluster0: the section is missing or not closed."},
        {"view section", "<FileParam>", "<FileParamX>", "FileParam: the section is missing or not closed."},
    };
    zm_project_test::expectrefused(
        good, damages,
        [&](const std::string& text, zm_project_test::reading& r) {
            r.path = s.w.dir.write("damaged.zmg", text);
            // This grouping differs from the saved {0, 0, -1}, so a refused read that had already
            // taken over part of the table would be noticed.
            ASSERT_TRUE(chipworld::setgroups(s.c, {0, 1, 1}));
            // Cleared after the setup, so the messages collected below come from the read alone.
            s.w.host.clear();
            r.refused = readproject(s.w.inst, r.path.c_str(), s.w.pop);
            r.messages = s.w.host.messages;
        },
        [&] { EXPECT_TRUE(samepartition(partition(s.c), {0, 1, 1})); });
    // The undamaged file reads.
    s.w.host.clear();
    EXPECT_FALSE(readproject(s.w.inst, s.path.c_str(), s.w.pop));
    // The streamed part is evaluated on failure alone, so indexing the first message is fine when
    // there is none.
    EXPECT_TRUE(s.w.host.messages.empty()) << s.w.host.messages[0];
    // The same member does change here, which shows that the refusals above came from the damage
    // and not from a reader that takes nothing.
    EXPECT_TRUE(samepartition(partition(s.c), {0, 0, -1}));
}

TEST(ProjectReader, APopulationSizeOtherThanTheFilesIsRefused) {
    // The advice to call the program with the file's size is given only
    // when a population of that size fits this machine's memory.
    const struct {
        const char* popsize;
        const char* budget;  // ZELMARINTH_MEMORY_BUDGET, or null: the machine's
        std::string why;
    } cases[] = {
        {"4", nullptr,
         "The file's population size 4\ndiffers from the current 1.\n\nPlease call Zelmarinth with the\n"
         "parameter -p4 to load this file."},
        {"65535", "1000000",
         "The file's population size 65535\ndiffers from the current 1.\n\nA population of 65535 members needs "
         "about "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popsize);
        smallproject s;
        ASSERT_FALSE(saveclusteringproject(s.w.master, s.path.c_str()));
        std::string text = readfile(s.path);
        // The 9 is the length of "POPSIZE=1"; the rest of the file stays valid, so the size is the
        // sole reason for a refusal.
        text.replace(text.find("POPSIZE=1"), 9, std::string("POPSIZE=") + c.popsize);
        const std::string other = s.w.dir.write("other.zmg", text);
        ASSERT_TRUE(chipworld::setgroups(s.c, {0, 1, 1}));
        // The file holds generation 12 and another grouping, so 5 and {0, 1, 1} still being there
        // afterwards proves that nothing was taken over.
        s.w.pop->generation = 5;
        if (c.budget) setenv("ZELMARINTH_MEMORY_BUDGET", c.budget, 1);
        EXPECT_TRUE(readproject(s.w.inst, other.c_str(), s.w.pop));
        // Removed before the first fatal check, since a return from there would leave the small
        // budget set for later tests.
        unsetenv("ZELMARINTH_MEMORY_BUDGET");
        // One message: what, where and why.
        ASSERT_EQ(s.w.host.messages.size(), 1u);
        const std::string& m = s.w.host.messages[0];
        const std::string says = "Unable to open Project\n" + other + "\n" + c.why;
        // Compared as a prefix because in the second case a memory figure follows that depends on
        // the data structures. The available amount is fixed by the budget: 1000000 / 1024 =
        // 976.6, shown as 977 KB.
        EXPECT_EQ(m.substr(0, says.size()), says);
        if (c.budget) {
            EXPECT_NE(m.find(" of memory for this data; 977 KB are available.\nThis file cannot be loaded here."),
                      std::string::npos)
                << m;
        } else {
            EXPECT_EQ(m, says);
        }
        // Nothing was taken from it.
        EXPECT_EQ(s.w.pop->generation, 5);
        EXPECT_TRUE(samepartition(partition(s.c), {0, 1, 1}));
    }
}

TEST(ProjectReader, OptionalPartsTakeTheirDefaults) {
    smallproject s;
    ASSERT_FALSE(saveclusteringproject(s.w.master, s.path.c_str()));
    std::string text = readfile(s.path);
    // Each key is cut out together with its CR LF, leaving no empty line. If the writer stopped
    // writing one of them, find would return npos and erase would throw, so the test cannot pass
    // without having removed it.
    for (const char* key : {"translucent3D=1\r\n", "drawhulledges=1\r\n", "deltax=0\r\n", "deltay=0\r\n",
                            "perspec=1.000\r\n"})
        text.erase(text.find(key), std::strlen(key));
    // Cuts from the opening tag of the names up to the next section, closing tag included, so the
    // section is absent and not damaged.
    text.erase(text.find("<ClustersName>"), text.find("<ClustersVisible>") - text.find("<ClustersName>"));
    const std::string lean = s.w.dir.write("lean.zmg", text);
    // Set away from the defaults, so the values checked after the read must have been put there by
    // the reader and are not left over.
    chipview.translucent3D = 0;
    chipview.drawhulledges = 0;
    chipview.perspec = 7.0f;
    chipview.deltax = 3.0f;
    EXPECT_FALSE(readproject(s.w.inst, lean.c_str(), s.w.pop));
    EXPECT_EQ(chipview.translucent3D, 1);
    EXPECT_EQ(chipview.drawhulledges, 1);
    EXPECT_EQ(chipview.deltax, 0.0f);
    EXPECT_EQ(chipview.deltay, 0.0f);
    EXPECT_EQ(chipview.perspec, 1.0f);
    for (const char* warning : {"*** Warning deltax not found\n", "*** Warning deltay not found\n",
                                "*** Warning perspec not found\n"})
        EXPECT_TRUE(s.w.host.printed(warning, 0x1B0B0B0)) << warning;
    EXPECT_TRUE(s.w.host.printed("Cluster name section not found.\n", 0x100007F));
    // The master's group was called "alpha" before this read, so the old name has to be dropped
    // when the file brings none.
    EXPECT_EQ(s.w.master->infoat(0)->name, nullptr);
    EXPECT_TRUE(samepartition(partition(s.w.master), {0, 0, -1}));
}

// The project is saved with three groups and read with a cluster count of 2, so group 2, holding
// genes 4 and 5, lies beyond the count in both members.
TEST(ProjectReader, GroupsBeyondTheClusterCountBecomeOutliersOnlyWhenAsked) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles({{1, 1}, {1, 2}, {5, 5}, {5, 6}, {9, 9}, {9, 8}}, 3));
    for (uint32_t k = 0; k < 2; ++k) ASSERT_TRUE(chipworld::setgroups(w.member(k), {0, 0, 1, 1, 2, 2}));
    w.master->copyasbest(w.member(0));
    const std::string path = w.dir.file("three.zmg");
    ASSERT_FALSE(saveclusteringproject(w.master, path.c_str()));
    // Each round reads the file anew, so the answer of the first does not affect the second.
    // Answering no is not a failure: the read succeeds and keeps all three groups.
    for (bool yes : {false, true}) {
        runsettings.nbrclusters = 2;
        w.host.clear();
        w.host.yesno = {yes};
        EXPECT_FALSE(readproject(w.inst, path.c_str(), w.pop));
        // Asked once for the whole population.
        ASSERT_EQ(w.host.questions.size(), 1u);
        EXPECT_EQ(w.host.questions[0], "Convert group(s) beyond the 2 into outliers?");
        for (uint32_t k = 0; k < 2; ++k) {
            const std::vector<int32_t> got = partition(w.member(k));
            if (yes) {
                // Genes 4 and 5 are the two that become -1; groups 0 and 1 are within the count.
                EXPECT_EQ(std::count(got.begin(), got.end(), -1), 2) << k;
            } else {
                EXPECT_TRUE(samepartition(got, {0, 0, 1, 1, 2, 2})) << k;
            }
        }
    }
}

TEST(ProjectReader, RunParameters) {
    tempdir dir;
    const std::string base =
        "<KvGGAParam>\ninstgmixcorr=0\nmaxitems2read=5000\nclusteringtype=0\nusenoise=0\nnoisep=0.25\n"
        "singletonp=0.5\nnbrofkmeans=7\ndisttype=1\nlogfirst=1\n</KvGGAParam>\n";
    runhost host;
    chiprunsettings saved = runsettings;
    const uint8_t savednoise = gmixnoisemode;
    // The text has no key for this setting, so finding it at 1 after the read shows that the
    // reader turns it on by itself.
    runsettings.acceptmissing = 0;
    EXPECT_FALSE(readrunparams(nullptr, dir.write("p.zmg", base).c_str()));
    EXPECT_EQ(runsettings.maxprof, 5000u);
    EXPECT_EQ(runsettings.nbrclusters, 7u);
    EXPECT_EQ(runsettings.disttype, 1);
    EXPECT_EQ(runsettings.logfirst, 1);
    EXPECT_EQ(runsettings.acceptmissing, 1);
    EXPECT_EQ(gmixnoisemode, 0);
    // 0.25 and 0.5 are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(projectparams.noisep, 0.25);
    EXPECT_EQ(projectparams.singletonp, 0.5);

    // Each refused with one message: a key missing, or present with a value
    // out of its range (said so, not "missing"), and the file.
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* message;  // after the path
    } failures[] = {
        {"no clustering type", "clusteringtype=0\n", "", "Missing run parameters\n<path>: no clusteringtype."},
        {"unknown clustering type", "clusteringtype=0\n", "clusteringtype=5\n",
         "Run parameter out of range\n<path>: clusteringtype=5 is not from 0 to 2."},
        {"no cluster count", "nbrofkmeans=7\n", "", "Missing run parameters\n<path>: no nbrofkmeans."},
        {"one cluster", "nbrofkmeans=7\n", "nbrofkmeans=1\n",
         "Run parameter out of range\n<path>: nbrofkmeans=1 is not from 2 to 255."},
        {"no cluster", "nbrofkmeans=7\n", "nbrofkmeans=0\n",
         "Run parameter out of range\n<path>: nbrofkmeans=0 is not from 2 to 255."},
        {"2^31 - 1 clusters", "nbrofkmeans=7\n", "nbrofkmeans=2147483647\n",
         "Run parameter out of range\n<path>: nbrofkmeans=2147483647 is not from 2 to 255."},
        {"distance type", "disttype=1\n", "disttype=3\n",
         "Run parameter out of range\n<path>: disttype=3 is not from 0 to 2."},
        {"no log setting", "logfirst=1\n", "", "Missing run parameters\n<path>: no logfirst."},
        {"no section", "<KvGGAParam>", "<Other>", "Missing run parameters\n<path> has no <KvGGAParam> section."},
    };
    for (const auto& f : failures) {
        std::string text = base;
        text.replace(text.find(f.from), std::strlen(f.from), f.to);
        host.clear();
        // Neither the 7 of the base text nor a value from the table, so a refused file that had
        // already changed the cluster count would show.
        runsettings.nbrclusters = 3;
        const std::string path = dir.write("bad.zmg", text);
        EXPECT_TRUE(readrunparams(nullptr, path.c_str())) << f.what;
        std::string message = f.message;
        message.replace(message.find("<path>"), 6, path);
        // Comparing the whole list checks the text and also that there was exactly one message.
        EXPECT_EQ(host.messages, std::vector<std::string>{message}) << f.what;
        EXPECT_EQ(runsettings.nbrclusters, 3u) << f.what;
    }
    // Optional keys take their defaults and say so.
    std::string lean = base;
    for (const char* key : {"noisep=0.25\n", "singletonp=0.5\n", "usenoise=0\n", "instgmixcorr=0\n"})
        lean.erase(lean.find(key), std::strlen(key));
    // Put inside the section, before its closing tag, as it is read from there. The value lies
    // above the maximum, and unlike the out-of-range keys above it is reduced to 16 with a notice
    // instead of refused.
    lean.insert(lean.find("</KvGGAParam>"), "nbrvariants=20\n");
    host.clear();
    EXPECT_FALSE(readrunparams(nullptr, dir.write("lean.zmg", lean).c_str()));
    // The first read left 0.25 here, so an absent key must overwrite the old value; 1e30 stands
    // for "not given".
    EXPECT_EQ(projectparams.noisep, 1e30);
    EXPECT_EQ(gmixnoisemode, 1);
    EXPECT_TRUE(host.printed("No noisep found, recomputing.\n"));
    EXPECT_TRUE(host.printed("No singletonp found, recomputing.\n"));
    EXPECT_TRUE(host.printed("*** Warning instgmixcorr not found\n"));
    EXPECT_TRUE(host.printed("Number of variants 20 reduced to the max 16.\n", 0x10000FF));
    EXPECT_EQ(projectparams.variants, 16u);
    // Back to the defaults, so the variants and noise values read here do not reach later tests;
    // the run settings and the noise mode are put back from their copies below.
    projectparams = projectrunparams();
    EXPECT_TRUE(readrunparams(nullptr, dir.file("none.zmg").c_str()));
    EXPECT_EQ(host.messages.back(), "Can't open " + dir.file("none.zmg") + " for reading.");
    runsettings = saved;
    gmixnoisemode = savednoise;
}

}  // namespace
}  // namespace zm_chip_test
