/*
 * Drives a chipinstance through its public methods while a chiphost stands in for the program
 * around it and records window titles, console lines, questions and messages. Much of what is
 * checked lies in globals shared with the instance, such as runsettings, curmatrix,
 * paramvaluetexts and gslinkmode, so a test sets these first and reads them back after the call.
 * Questions are answered from host.answers, which a test fills before the call that asks. Where a
 * test needs a dialog, a folder opener or a painter, it puts a lambda into chipservices and looks
 * at the arguments that arrive there.
 */
#include "engine/data/chipinstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/chip_host.h"
#include "engine/core/population.h"
#include "engine/data/chip_services.h"

namespace {

using zm_model_test::chiphost;

struct ChipInstance : ::testing::Test {
    // The host must stay declared before the instance. Members are built in this order and
    // destroyed in reverse, so the host is already recording when the chipinstance constructor
    // runs and is still there when the instance goes.
    chiphost host;
    chipinstance inst;
};

// Shows every row of the chip table for the test's duration, so that the
// n-th shown row is the row of identifier n.
struct allrowsshown {
    allrowsshown() {
        // The table has no stored length; a row with a null key ends it.
        for (paramrow* r = chipparamtable; r->key; ++r) r->shown = 1;
    }
    ~allrowsshown() {
        // Writes a fixed state, with only identifiers 1 and 2 shown, and does not restore what was
        // there before. A change to the rows shown by default has to be repeated here.
        for (paramrow* r = chipparamtable; r->key; ++r) r->shown = r->id == 1 || r->id == 2;
    }
};

// Copies a null-terminated array of C strings so that it can be compared as a whole. A null array
// and an array without entries both give an empty vector, so a test that must tell them apart
// looks at the pointer itself.
std::vector<std::string> list(const char* const* l) {
    std::vector<std::string> r;
    for (; l && *l; ++l) r.emplace_back(*l);
    return r;
}

// ---- construction ---------------------------------------------------------------

TEST_F(ChipInstance, ConstructionSetsUpTheWindowsTheMenusAndTheSettings) {
    EXPECT_EQ(host.titles[0], "Main graphic window");
    EXPECT_EQ(host.titles[4], "Classification Compare");
    EXPECT_EQ(host.titles[6], "Project Notes");
    // Each entry is window, width, height. The comparison depends on the order too: window 3 is
    // sized before 2, and 8 before 7.
    EXPECT_EQ(host.sizes, (std::vector<std::vector<int32_t>>{{0, 800, 600},
                                                             {1, 800, 600},
                                                             {3, 300, 420},
                                                             {2, 800, 400},
                                                             {4, 800, 600},
                                                             {5, 800, 600},
                                                             {6, 800, 600},
                                                             {8, 600, 600},
                                                             {7, 400, 280}}));
    EXPECT_EQ(host.attaches, (std::vector<std::pair<int32_t, int32_t>>{{0, 7}}));
    // Stops the test on a wrong count, because entries 0 and 5 are indexed below.
    ASSERT_EQ(host.props.size(), 7u);
    EXPECT_EQ(host.props[0].first, (std::vector<int32_t>{0, 599, 399, 799, 1199, 0, 24}));
    EXPECT_EQ(host.props[0].second, "Interface/InterMainWinGeneral.htm");
    EXPECT_EQ(host.props[5].first, (std::vector<int32_t>{8, 599, 299, 599, 599, 0, 4}));
    EXPECT_EQ(host.helps, (std::vector<std::string>{"Documentation"}));
    EXPECT_TRUE(host.tools.empty());
    EXPECT_TRUE(host.printed("Zelmarinth version 5.3.4 (build 163).\n", 0x1FF0000));

    // The texts are indexed by parameter identifier, not by position among the shown rows, so they
    // are filled for hidden rows as well.
    EXPECT_STREQ(paramvaluetexts[10], "200000");
    EXPECT_STREQ(paramvaluetexts[12], "10000");
    EXPECT_STREQ(paramvaluetexts[8], "No");
    EXPECT_STREQ(paramvaluetexts[4], "Yes");
    EXPECT_STREQ(paramvaluetexts[13], "256");
    EXPECT_EQ(runsettings.nbrclusters, 0u);
    EXPECT_EQ(indisperline, 1u);
    EXPECT_EQ(heatpalette[0], 0x00E000u);
    EXPECT_EQ(heatpalette[14], 0x0000E0u);
    // The two ends fit a ramp that darkens by 0x10 per entry: 0xEF at entry 1 less 13 times 0x10
    // gives 0x1F at entry 14. Entry 15 is white and stands outside that ramp.
    EXPECT_EQ(greypalette[1], 0xEFEFEFu);
    EXPECT_EQ(greypalette[14], 0x1F1F1Fu);
    EXPECT_EQ(greypalette[15], 0xFFFFFFu);
    EXPECT_EQ(inst.groupcount(), 0u);
    // The object table has its full size from the start, before any data is read, and is not sized
    // by the number of objects.
    EXPECT_EQ(curmatrix.objdata.size(), kv_maxgenes);
    for (char* t : inst.comparenames) ASSERT_NE(t, nullptr);
}

TEST_F(ChipInstance, AGeneSpringLinkAddsTheColumnOrderTool) {
    // Has to be set before the second instance is built, since the tool is added during
    // construction. Both instances report to the same host, so the single entry also shows that
    // the fixture's own instance added none.
    gslinkmode = 2;
    chipinstance linked;
    EXPECT_EQ(host.tools, (std::vector<std::string>{"Get GeneSpring data order from Clipboard"}));
}

// ---- parameter editor ---------------------------------------------------------------------

TEST_F(ChipInstance, EntryTypesOfTheShownRows) {
    const char* const* choices = nullptr;
    const char* const* helps = nullptr;
    // The editor interface passes pointers as integers. The method gets the addresses of the two
    // local pointers and sets them to the choice and help lists of the row.
    auto type = [&](intptr_t n) {
        return inst.paramentrytype(n, reinterpret_cast<intptr_t>(&choices), reinterpret_cast<intptr_t>(&helps));
    };
    // The argument counts shown rows only. With identifiers 1 and 2 shown, row 0 is identifier 1
    // and row 1 is identifier 2, while row 2 lies past the end. The result is 2 for a Yes/No row,
    // 1 for a row with a list of choices and 0 for a row with neither.
    EXPECT_EQ(type(0), 2);  // PARlogfirst
    EXPECT_EQ(list(choices), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(type(1), 1);  // PARdisttype
    EXPECT_EQ(list(choices),
              (std::vector<std::string>{"Pearson Coefficient", "Correlation (standard)", "Euclidean distance"}));
    ASSERT_EQ(list(helps).size(), 3u);
    EXPECT_EQ(list(helps)[2],
              "Standard Euclidean distance (i.e., square root of the sum of squares of differences in each "
              "dimension).");
    EXPECT_EQ(type(2), 0);  // none
    // Past the last row the help list is still a real array whose first entry is null, so a caller
    // may read helps[0] without testing the pointer first.
    ASSERT_NE(helps, nullptr);
    EXPECT_EQ(helps[0], nullptr);

    // From here to the end of the test the row number equals the identifier, which makes rows such
    // as 10, 15 and 17 reachable.
    allrowsshown all;
    EXPECT_EQ(type(17), 1);
    EXPECT_EQ(list(choices), (std::vector<std::string>{"Closest (minimal total variance)", "Gaussian mixture"}));
    EXPECT_EQ(helps[0], nullptr);
    EXPECT_EQ(type(10), 0);
    EXPECT_EQ(type(15), 0);
    for (intptr_t id : {1, 3, 4, 5, 6, 7, 8, 9, 16}) EXPECT_EQ(type(id), 2) << id;
}

// Runs a table of inputs through paramentryinput, which returns null when it takes the text and
// otherwise an error text. Rejected input must leave the setting at its default, and accepted
// input must appear in runsettings.
TEST_F(ChipInstance, EditorInputIsValidatedAndStored) {
    allrowsshown all;
    struct inputcase {
        intptr_t id;
        std::string text;
        // Nonzero skips the range refusals and the questions: 10 is then stored for row 10
        // although the lower limit is 500. The upper limit of that row still holds, as 300000
        // leaves 200000.
        int32_t unchecked;
        int answer;  // -1: no question expected, else the yes/no answer
        const char* error;
        std::function<bool()> stored;
    };
    // One character more than the 255 that the file name row accepts.
    const std::string longname(256, 'k');
    // Limits are tried from just outside: 1 and 256 for the cluster count, 499 and 200001 for row
    // 10. Rows 11 and 12 differ, as a value out of range raises a question there; No gives the
    // error "Out of bounds." and Yes stores the value as typed. For row 17 only the returned error
    // is checked, so its stored test is simply true.
    const std::vector<inputcase> cases = {
        {0, "1", 0, -1, "Minimum is 2.", [] { return runsettings.nbrclusters == 0; }},
        {0, "256", 0, -1, "Maximum is 255.", [] { return runsettings.nbrclusters == 0; }},
        {0, "7", 0, -1, nullptr, [] { return runsettings.nbrclusters == 7; }},  // the editor's answer is the run's
        {1, "maybe", 0, -1, "Must start with Y,y,N or n.", [] { return runsettings.logfirst == 0; }},
        {1, "yes", 0, -1, nullptr, [] { return runsettings.logfirst == 1; }},
        {8, "Y", 0, -1, nullptr, [] { return runsettings.acceptmissing == 0; }},
        {4, "No", 0, -1, nullptr, [] { return runsettings.zeromean == 1; }},
        {2, "Euclidean distance", 0, -1, nullptr,
         [] { return runsettings.disttype == 2 && runsettings.forceeuclid == 1 && runsettings.unitnorm == 0; }},
        {2, "Cosine", 0, -1, "Unknown distance measure 'Cosine'.", [] { return runsettings.disttype == 0; }},
        {10, "499", 0, -1, "Must be between 500 and 200000.", [] { return runsettings.maxprof == 200000; }},
        {10, "200001", 0, -1, "Must be between 500 and 200000.", [] { return runsettings.maxprof == 200000; }},
        {10, "5000", 0, -1, nullptr, [] { return runsettings.maxprof == 5000; }},
        {10, "10", 1, -1, nullptr, [] { return runsettings.maxprof == 10; }},
        {10, "300000", 1, -1, nullptr, [] { return runsettings.maxprof == 200000; }},
        {11, "0.7", 0, 0, "Out of bounds.", [] { return runsettings.mindiff == 0.0f; }},
        {11, "0.7", 0, 1, nullptr, [] { return runsettings.mindiff == 0.7f; }},
        {11, "0.7", 1, -1, nullptr, [] { return runsettings.mindiff == 0.7f; }},
        {12, "2", 0, 0, "Out of bounds.", [] { return runsettings.maxsimil == 10000.0f; }},
        {12, "0.5", 0, -1, nullptr, [] { return runsettings.maxsimil == 0.5f; }},
        {13, "99", 0, -1, "Minimum is 100.", [] { return runsettings.g2obuffsize == 256; }},
        {13, "300", 0, -1, nullptr, [] { return runsettings.g2obuffsize == 300; }},
        {14, "1", 0, -1, "Maximum is 0 trials.", [] { return runsettings.kmeantrials == 0; }},
        {14, "3", 1, -1, nullptr, [] { return runsettings.kmeantrials == 3; }},
        {15, longname, 0, -1, "Length is limited to 255 chars.", [] { return runsettings.kmeanfile.empty(); }},
        {15, "km.txt", 0, -1, nullptr, [] { return runsettings.kmeanfile == "km.txt"; }},
        {17, "Gaussian mixture", 0, -1, nullptr, [] { return true; }},
        {17, "Random", 0, -1, "Unknown group assignment type 'Random'.", [] { return true; }},
    };
    for (const inputcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " '" + c.text.substr(0, 20) + "'");
        // Every case starts from default settings. Without this, a value accepted by an earlier
        // case could pass for the default that a rejected input should leave behind.
        runsettings = chiprunsettings{};
        host.questions.clear();
        if (c.answer >= 0) host.answers = {c.answer == 1};
        // The result is a C string pointer carried in an integer; zero means the input was
        // accepted.
        const auto* error = reinterpret_cast<const char*>(
            inst.paramentryinput(c.id, reinterpret_cast<intptr_t>(c.text.c_str()), c.unchecked));
        if (c.error)
            EXPECT_STREQ(error, c.error);
        else
            EXPECT_EQ(error, nullptr);
        // Catches both a question that was left out and one that was asked without need.
        EXPECT_EQ(host.questions.size(), c.answer >= 0 ? 1u : 0u);
        EXPECT_TRUE(c.stored());
    }
}

TEST_F(ChipInstance, TheOutOfBoundsQuestionsNameTheirRange) {
    allrowsshown all;
    // One Yes for each of the two calls. The confirmed values are then stored without clamping, -1
    // and 3, although both lie outside the range named in their question.
    host.answers = {true, true};
    inst.paramentryinput(11, reinterpret_cast<intptr_t>("-1"), 0);
    inst.paramentryinput(12, reinterpret_cast<intptr_t>("3"), 0);
    EXPECT_EQ(host.questions, (std::vector<std::string>{"Should be within [0.0,0.5]. Proceed anyway?",
                                                        "Should be within [0.0,1.0]. Proceed anyway?"}));
    EXPECT_EQ(runsettings.mindiff, -1.0f);
    EXPECT_EQ(runsettings.maxsimil, 3.0f);
}

// ---- distance types -----------------------------------------------------------------------

TEST_F(ChipInstance, DistanceTypesSetTheNormalisationAndTheRunCode) {
    struct typecase {
        uint32_t t;
        uint8_t zeromean, unitnorm, euclid, arccos;
        const char* code;
    };
    // Types 0 and 3 set identical flags and differ only in the run code, "Pa" against "2Pa", so
    // the flags alone cannot tell which type is in force. Type 1 differs from 0 only in leaving
    // the mean alone. In each row the arccos flag is the opposite of the Euclidean one.
    const typecase cases[] = {
        {0, 1, 1, 0, 1, "Pa"},
        {1, 0, 1, 0, 1, "Ca"},
        {2, 0, 0, 1, 0, "E"},
        {3, 1, 1, 0, 1, "2Pa"},
    };
    for (const typecase& c : cases) {
        SCOPED_TRACE(c.t);
        inst.setdisttype(c.t);
        EXPECT_EQ(runsettings.zeromean, c.zeromean);
        EXPECT_EQ(runsettings.unitnorm, c.unitnorm);
        EXPECT_EQ(runsettings.forceeuclid, c.euclid);
        EXPECT_EQ(arccosmode, c.arccos);
        EXPECT_STREQ(inst.runtitle(), c.code);
    }
    EXPECT_TRUE(host.messages.empty());

    // The bad number is put into the settings as well, so that the test sees it replaced: the
    // fallback must write 2 to disttype, not just switch the flags to Euclidean.
    runsettings.disttype = 9;
    inst.setdisttype(9);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Unknown distance type 9,\nEuclidean assumed."}));
    EXPECT_EQ(runsettings.forceeuclid, 1);
    EXPECT_EQ(runsettings.zeromean, 0);
    EXPECT_EQ(runsettings.disttype, 2);
    EXPECT_STREQ(inst.runtitle(), "E");
}

// ---- checks before a run ---------------------------------------------------------------------

TEST_F(ChipInstance, TheFullCheckComparesTheImportedClassification) {
    // A null result lets the run go ahead; a text is the reason it may not.
    EXPECT_EQ(inst.paramfullcheck(0), nullptr);
    gslinkmode = 3;
    curmatrix.nbrgsclasses = 4;
    runsettings.nbrclusters = 5;
    // The mismatch of 5 against 4 is asked about at every check, with no memory of the previous
    // answer: No returns the advice to adjust the count, Yes returns null. Once both counts are 4
    // nothing is asked, so the total stays at two.
    host.answers = {false, true};
    EXPECT_STREQ(inst.paramfullcheck(0), "Please adjust the number of clusters.");
    EXPECT_EQ(host.questions[0],
              "Requested number of clusters (5) is\ndifferent in imported classification (4).\nContinue anyway?");
    EXPECT_EQ(inst.paramfullcheck(0), nullptr);
    runsettings.nbrclusters = 4;
    EXPECT_EQ(inst.paramfullcheck(0), nullptr);
    EXPECT_EQ(host.questions.size(), 2u);
    curmatrix.nbrgsclasses = 0;

    // Leaves link mode so that the class comparison no longer takes part. Random data alone passes
    // the check; it is refused only together with gmixasin.
    gslinkmode = 0;
    inst.randominstance = 1;
    EXPECT_EQ(inst.paramfullcheck(0), nullptr);
    gmixasin = 1;
    EXPECT_STREQ(inst.paramfullcheck(0), "Can't normalize on Kv random data.");
}

TEST_F(ChipInstance, PrintParamsListsTheSettingsInTheirColours) {
    // Construction has already printed the version line, which would otherwise head the list.
    host.console.clear();
    runsettings.logfirst = 1;
    runsettings.disttype = 1;
    runsettings.zeromean = 0;
    gmixcorrelated = 1;
    inst.printparams();
    std::vector<std::pair<uint32_t, std::string>> lines;
    for (const auto& l : host.console) lines.emplace_back(l.colour, l.text);
    // Label and value are separate prints with their own colours. The colour does not follow from
    // the word: the Yes for the log transform has 0x100007F and the Yes for the length
    // normalization 0x1007F00.
    EXPECT_EQ(lines, (std::vector<std::pair<uint32_t, std::string>>{
                         {0x1FF0000, "Log-transform data first          "},
                         {0x100007F, "Yes\n"},
                         {0x1FF0000, "Distance Measure                  "},
                         {0x1FF0000, "Correlation (standard)\n"},
                         {0x1FF0000, "Gaussian modeling                 "},
                         {0x100007F, "Correlated.\n"},
                         {0x1FF0000, "Zero Mean Normalization           "},
                         {0x100007F, "No\n"},
                         {0x1FF0000, "Length 1  Normalization           "},
                         {0x1007F00, "Yes\n"},
                     }));
    host.console.clear();
    classmarkermode = 1;
    inst.printparams();
    EXPECT_TRUE(host.console.empty());
}

TEST_F(ChipInstance, GroupCountsFollowTheRequestAndTheObjects) {
    runsettings.nbrclusters = 6;
    EXPECT_EQ(inst.groupcount(), 6u);
    // A request on the instance takes precedence over the cluster count in the settings, 9 over 6
    // here.
    inst.requestedgroups = 9;
    EXPECT_EQ(inst.groupcount(), 9u);
    inst.requestedgroups = -1;
    // The maximum is the number of objects, capped at 255: 40 objects allow 40 groups, 3000 allow
    // 255.
    inst.nbrobj = 40;
    EXPECT_EQ(inst.maxgroupcount(), 40u);
    inst.nbrobj = 3000;
    EXPECT_EQ(inst.maxgroupcount(), 255u);
    // No objects were created behind the count, so it goes back to zero before the instance is
    // destroyed.
    inst.nbrobj = 0;
}

TEST_F(ChipInstance, ReadyToOptimizeTakesTheDialogsCount) {
    // Static, because the lambda below captures nothing and can still use it. Changing it changes
    // what the dialog returns on the next call.
    static std::string answer;
    chipservices.chooseparameters = [](chipinstance*, int32_t w, int32_t h, const char* help, uint8_t, uint8_t rows,
                                       std::string* clusters, uint8_t*) {
        EXPECT_EQ(w, 250);
        // The dialog grows by 16 for each parameter row; with the two rows reported below it is
        // 120 + 32 = 152 high.
        EXPECT_EQ(h, 120 + 16 * rows);
        EXPECT_STREQ(help, "Dialogs/ChooseNumberClust.htm");
        *clusters = answer;
        return true;
    };
    chipservices.parameterrows = [] { return uint8_t(2); };
    answer = "7";
    EXPECT_TRUE(inst.readytooptimize(nullptr));
    EXPECT_EQ(runsettings.nbrclusters, 7u);
    // Empty, too small, too large and not a number: each is refused, and the 7 accepted before
    // must survive.
    for (const char* bad : {"", "1", "256", "x"}) {
        answer = bad;
        EXPECT_FALSE(inst.readytooptimize(nullptr)) << bad;
        EXPECT_EQ(runsettings.nbrclusters, 7u);
    }
    // Returning false stands for a cancelled dialog, which makes the instance not ready whatever
    // the settings hold.
    chipservices.chooseparameters = [](chipinstance*, int32_t, int32_t, const char*, uint8_t, uint8_t, std::string*,
                                       uint8_t*) { return false; };
    EXPECT_FALSE(inst.readytooptimize(nullptr));
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(ChipInstance, NamedClustersAreAskedAboutOnce) {
    runsettings.nbrclusters = 5;
    chipservices.bestgroupsnamed = [](population*) { return true; };
    // No stops the first call and is not remembered, so the second call asks again. Its Yes is
    // kept in namesasked, and the third call goes through without a question.
    host.answers = {false, true};
    EXPECT_FALSE(inst.readytooptimize(nullptr));
    EXPECT_TRUE(inst.readytooptimize(nullptr));
    EXPECT_TRUE(inst.readytooptimize(nullptr));
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[0],
              "One or more clusters in the current solution\nhave been given a name. These names\nmay be lost if a "
              "new solution is found.\n\nProceed with the optimization?");
    EXPECT_EQ(host.questionhelps[0], "HowTo/HowToNameClusters.htm");
    EXPECT_EQ(inst.namesasked, 1);
}

// ---- re-run ------------------------------------------------------------------------------------

// ---- release, help, reset ----------------------------------------------------------------------------

TEST_F(ChipInstance, FreeDataReleasesEverythingInOrderAndTwiceIsHarmless) {
    static std::vector<int32_t> stages;
    // The vector is static so that the lambda can reach it, and so it outlives the test; clearing
    // it keeps a repeated run from seeing old entries.
    stages.clear();
    chipservices.releaseprepared = [](chipinstance*, int32_t stage) { stages.push_back(stage); };
    ASSERT_TRUE(inst.randinstance(0, nullptr));
    // Gives the instance a malloc block to own. The test does not free it; freedata has to release
    // it and null the pointer.
    inst.objwork = static_cast<int32_t*>(std::malloc(16));
    // Drops the attachment recorded at construction, so that the one expected below can only come
    // from freedata.
    host.attaches.clear();
    inst.freedata();
    EXPECT_EQ(inst.nbrobj, 0u);
    EXPECT_EQ(inst.randominstance, 0);
    EXPECT_EQ(inst.objwork, nullptr);
    EXPECT_EQ(paramvaluetexts[1], nullptr);
    for (objdatatype* g : curmatrix.objdata) ASSERT_EQ(g, nullptr);
    EXPECT_EQ(curmatrix.nbrmeasures, 0u);
    EXPECT_EQ(stages, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(host.attaches, (std::vector<std::pair<int32_t, int32_t>>{{0, 7}}));
    // The second call meets null pointers and a count of zero and must cope with both.
    inst.freedata();
    EXPECT_EQ(inst.nbrobj, 0u);
}

TEST_F(ChipInstance, TheHelpEntryOpensTheShippedDocumentationFolderWhenConfirmed) {
    static std::vector<std::string> opened;
    static int32_t status = 0;
    opened.clear();
    chipservices.openfolder = [](const char* p) {
        opened.emplace_back(p);
        return status;
    };
    // A program in <tree>/bin whose tree holds no documentation: said at
    // once, nothing asked or opened.
    zm_model_test::tempfolder t;
    const std::string tree = t.path() + "/tree";
    std::filesystem::create_directories(tree + "/bin");
    // Holds the path of the program, not of its folder. The last component is dropped and
    // ../share/zelmarinth/Doc/ is added to the rest, and the resulting path is compared below with
    // its .. still in place.
    startdirectory = tree + "/bin/zelmarinth";
    inst.runhelp(0);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(host.messages, (std::vector<std::string>{
                                 "The Zelmarinth Documentation folder (share/zelmarinth/Doc) was not installed with "
                                 "the program."}));
    // Shipped: No opens nothing, Yes the folder; a file manager that does
    // not start is said.
    std::filesystem::create_directories(tree + "/share/zelmarinth/Doc");
    // One answer for each of the next three calls with argument 0: No, Yes, and Yes again for the
    // call whose opener fails.
    host.answers = {false, true, true};
    inst.runhelp(0);
    EXPECT_TRUE(opened.empty());
    inst.runhelp(0);
    const std::string doc = tree + "/bin/../share/zelmarinth/Doc/";
    EXPECT_EQ(opened, (std::vector<std::string>{doc}));
    status = -1;
    inst.runhelp(0);
    EXPECT_EQ(host.messages.back(), "Can't open " + doc);
    status = 0;
    // A nonzero argument does nothing visible here: the count stays at the three questions asked
    // by the calls before.
    inst.runhelp(1);
    EXPECT_EQ(host.questions.size(), 3u);
}

TEST_F(ChipInstance, MMIresetPaintsTheFiveBackgroundsOnlyWithItsFlag) {
    static std::vector<std::vector<int32_t>> painted;
    painted.clear();
    chipservices.drawbackground = [](int32_t w, int32_t x, int32_t y) { painted.push_back({w, x, y}); };
    EXPECT_TRUE(inst.MMIreset(0, nullptr));
    EXPECT_TRUE(painted.empty());
    EXPECT_TRUE(inst.MMIreset(1, nullptr));
    // Windows 0 to 4 in this order, each with 2000 by 2000. The result is true with and without
    // the flag, so it does not tell whether anything was painted.
    EXPECT_EQ(painted, (std::vector<std::vector<int32_t>>{
                           {0, 2000, 2000}, {1, 2000, 2000}, {2, 2000, 2000}, {3, 2000, 2000}, {4, 2000, 2000}}));
}

}  // namespace
