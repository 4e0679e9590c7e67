// Engine start-up and shutdown: the argument table, the start-up procedure
// over the grouping layer, the teardown and the application object's life.
#include "engine/core/startup.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/fitness.h"
#include "engine/core/fpu_state.h"
#include "engine/core/groupinfo.h"
#include "engine/core/groupinstance.h"
#include "engine/core/groupoide.h"
#include "engine/core/individual.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "ga_testkit.h"

namespace {

using gatest::host;
using console = std::vector<std::pair<uint32_t, std::string>>;

// Start-up writes these settings to globals that outlive a test, so they are put back to their
// empty state around each test and before each row of the argument table.
void clearsettings() {
    gslinkmode = 0;
    gslinkmodeatstart = 0;
    parameterspath.clear();
    statisticspath.clear();
    kmeanstestpath.clear();
    weightedresultspath.clear();
    runseed = 0;
    runseedgiven = 0;
    startdirectory.clear();
    startupargs = {};
}

// Fixture for tests that may start the engine. Each test begins with cleared settings and no
// application object of its own, and whatever it builds is taken down afterwards, even when it
// stops at a failed ASSERT.
class StartUp : public gatest::enginetest {
protected:
    void SetUp() override {
        enginetest::SetUp();
        clearsettings();
    }
    void TearDown() override {
        // The order matters: ga_cleanup runs while the application object still exists, because it
        // also clears that object's pointers to the population, instance and master. Only then is
        // the object deleted.
        ga_cleanup();
        deleteapplication();
        clearsettings();
        // Start-up changes how SIGINT is handled for the whole process, so the default action is
        // put back for the tests that follow.
        std::signal(SIGINT, SIG_DFL);
        interruptsignalseen = 0;
        enginetest::TearDown();
    }
};

// ---- the argument table ------------------------------------------------------------------

struct argcase {
    const char* name;
    std::vector<std::string> args;
    // Expected in both gslinkmode and gslinkmodeatstart.
    uint8_t linkmode;
    std::string parameters, statistics, kmeans, weighted;
    int32_t seed;
    // Tells an explicit seed 0 from no seed at all: a bare "-r" gives seed 0 with this set to 1,
    // while a table without "-r" gives 0 and 0.
    uint8_t seedgiven;
    // The whole expected console output, colour and text, in order.
    console lines;
};

// 300 characters with the slash, so 45 of them fall beyond the 255 that a path keeps.
const std::string longpath = "/" + std::string(299, 'p');
const uint32_t magenta = 0x017F007F;

// GSPRING gives mode 2, GSPRINGC 3 and GSPRINGV 1. They are looked up in that fixed order and a
// later hit replaces an earlier one, so the position in the table does not count: "GSPRINGC",
// "GSPRING" still ends at 3, with one line printed per word found. The options are likewise
// reported in the fixed order f, s, t, w, r, after the link words.
const std::vector<argcase> argcases = {
    {"nothing but the program", {"/opt/zm/zelmarinth"}, 0, "", "", "", "", 0, 0, {}},
    {"GSPRINGC after GSPRING: the later scan wins",
     {"prog", "GSPRINGC", "GSPRING"}, 3, "", "", "", "", 0, 0,
     {{magenta, "GeneSpring I/O.\n"}, {magenta, "GeneSpring I/O.\n"}}},
    {"GSPRINGV is scanned last",
     {"prog", "GSPRINGV", "GSPRINGC", "GSPRING"}, 1, "", "", "", "", 0, 0,
     {{magenta, "GeneSpring I/O.\n"}, {magenta, "GeneSpring I/O.\n"}, {magenta, "GeneSpring I/O.\n"}}},
    {"a word with a suffix, or in lower case, is no link word",
     {"prog", "GSPRINGX", "GSPRINGCC", "gspring", " GSPRING"}, 0, "", "", "", "", 0, 0, {}},
    {"-f directly followed by a path",
     {"prog", "-f/data/zelprm.txt"}, 0, "/data/zelprm.txt", "", "", "", 0, 0,
     {{0, "Parameters in /data/zelprm.txt.\n"}}},
    {"-r directly followed by digits", {"prog", "-r12345"}, 0, "", "", "", "", 12345, 1,
     {{0, "Run random seed 12345.\n"}}},
    {"a negative seed", {"prog", "-r-7"}, 0, "", "", "", "", -7, 1, {{0, "Run random seed -7.\n"}}},
    {"a seed beyond 32 bits saturates", {"prog", "-r99999999999"}, 0, "", "", "", "", 2147483647, 1,
     {{0, "Run random seed 2147483647.\n"}}},
    {"empty values: empty paths and seed 0, reported in option order",
     {"prog", "-r", "-w", "-t", "-s", "-f"}, 0, "", "", "", "", 0, 1,
     {{0, "Parameters in .\n"},
      {0, "Stat results into .\n"},
      {0, "k-Means test results into .\n"},
      {0, "Weighted results into .\n"},
      {0, "Run random seed 0.\n"}}},
    {"an option given twice: the first counts",
     {"prog", "-sfirst.txt", "-ssecond.txt", "-r1", "-r2"}, 0, "", "first.txt", "", "", 1, 1,
     {{0, "Stat results into first.txt.\n"}, {0, "Run random seed 1.\n"}}},
    {"a path longer than 255 characters is cut",
     {"prog", "-w" + longpath}, 0, "", "", "", longpath.substr(0, 255), 0, 0,
     {{0, "Weighted results into " + longpath.substr(0, 255) + ".\n"}}},
    {"every option and a link word together",
     {"prog", "-ta.txt", "GSPRING", "-wb.txt", "-fc.txt", "-sd.txt", "-r5"}, 2, "c.txt", "d.txt", "a.txt",
     "b.txt", 5, 1,
     {{magenta, "GeneSpring I/O.\n"},
      {0, "Parameters in c.txt.\n"},
      {0, "Stat results into d.txt.\n"},
      {0, "k-Means test results into a.txt.\n"},
      {0, "Weighted results into b.txt.\n"},
      {0, "Run random seed 5.\n"}}},
    {"unknown entries are ignored", {"prog", "-x", "--f", "f-oo", "r12"}, 0, "", "", "", "", 0, 0, {}},
};

TEST_F(StartUp, ArgumentTable) {
    for (const argcase& c : argcases) {
        SCOPED_TRACE(c.name);
        // Options that a row does not give must read as empty or 0, so values from the row before
        // have to go first.
        clearsettings();
        gslinkmode = 9;  // must be replaced whenever there are arguments
        host.clear();
        readstartupargs(c.args);
        EXPECT_EQ(gslinkmode.load(), c.linkmode);
        EXPECT_EQ(gslinkmodeatstart, c.linkmode);
        EXPECT_EQ(parameterspath, c.parameters);
        EXPECT_EQ(statisticspath, c.statistics);
        EXPECT_EQ(kmeanstestpath, c.kmeans);
        EXPECT_EQ(weightedresultspath, c.weighted);
        EXPECT_EQ(runseed, c.seed);
        EXPECT_EQ(runseedgiven, c.seedgiven);
        // Comparing the full list also catches extra lines and a wrong order, not just missing
        // text.
        EXPECT_EQ(host.console, c.lines);
    }
}

// With no entries at all, not even the program name, the link mode stays at 2. A table holding
// just the program name does reset it to 0, as the first row of the argument table shows.
TEST_F(StartUp, AnEmptyTableChangesNothing) {
    gslinkmode = 2;
    readstartupargs({});
    EXPECT_EQ(gslinkmode.load(), 2);
    EXPECT_TRUE(host.console.empty());
}

TEST_F(StartUp, TheTableKeepsCopiesUpToItsAnnouncedCount) {
    // The count comes first: it empties the table and sets how many of the following strings are
    // taken.
    setnuberofgaparameters(2);
    char text[] = "first";
    setgaparameterstring(text);
    text[0] = 'F';  // the caller's buffer changes; the copy does not
    // A null string still uses up a slot, stored as an empty entry, so the two announced places
    // are now full and the next string is dropped.
    setgaparameterstring(nullptr);
    setgaparameterstring("beyond the count");
    EXPECT_EQ(startupargs.entries, (std::vector<std::string>{"first", ""}));

    // A negative count acts like 0: the earlier entries are gone and "x" is not taken.
    setnuberofgaparameters(-3);
    setgaparameterstring("x");
    EXPECT_TRUE(startupargs.entries.empty());
}

// ---- start-up and teardown ------------------------------------------------------------------

TEST_F(StartUp, BuildsTheGroupingLayerFromTheTableAndTearsItDown) {
    setpopulationsize(4);
    // The value 21 comes out below as threadcount 2 and masterworks 1.
    setthreadconfig(21);
    setnuberofgaparameters(3);
    setgaparameterstring("/opt/zm/bin/zelmarinth");
    setgaparameterstring("-r42");
    setgaparameterstring("GSPRING");
    EXPECT_EQ(ga_startup(), 0);

    // No application object existed: start-up made one from entry 0.
    ASSERT_NE(curapplication, nullptr);
    EXPECT_EQ(startdirectory, "/opt/zm/bin/zelmarinth");
    EXPECT_EQ(runseed, 42);
    EXPECT_EQ(gslinkmode.load(), 2);
    EXPECT_TRUE(host.saw("Run random seed 42.\n"));
    // Start-up uses up the table; the program path lives on in startdirectory.
    EXPECT_TRUE(startupargs.entries.empty());

    ASSERT_NE(curpopulation, nullptr);
    EXPECT_EQ(curpopulation->size(), 4u);
    EXPECT_EQ(curpopulation->threadcount, 2u);
    EXPECT_EQ(curpopulation->masterworks, 1);
    EXPECT_EQ(curpopulation->auxindi.size(), 1u);
    // The casts go from the base pointers to the grouping classes, so they fail if start-up built
    // plain engine objects instead. Member 3 is the last of the four.
    EXPECT_NE(dynamic_cast<groupoide*>(masterindi), nullptr);
    EXPECT_NE(dynamic_cast<groupoide*>(curpopulation->member(3)), nullptr);
    EXPECT_NE(dynamic_cast<groupinstance*>(curinstance), nullptr);
    EXPECT_NE(dynamic_cast<zm3fitness*>(fitnessprototype), nullptr);
    EXPECT_NE(infoprototype, nullptr);
    // The population, the application object and the globals must all refer to the same objects,
    // not to equal copies.
    EXPECT_EQ(curpopulation->inst, curinstance);
    EXPECT_EQ(curapplication->inst, curinstance);
    EXPECT_EQ(curapplication->pop, curpopulation);
    EXPECT_EQ(curapplication->master, masterindi);
    EXPECT_EQ(tracememory, kv_starttracememory);
    EXPECT_EQ(progresseverygeneration.load(), 1);
    EXPECT_EQ(threadsbound, 1);

    // Start-up runs once: a second call builds nothing new.
    population* first = curpopulation;
    ga_startup();
    EXPECT_EQ(curpopulation, first);

    // Kept so that the check after the cleanup can tell the same object from a newly made one.
    Kvapplication* app = curapplication;
    ga_cleanup();
    EXPECT_EQ(curpopulation, nullptr);
    EXPECT_EQ(curinstance, nullptr);
    EXPECT_EQ(masterindi, nullptr);
    EXPECT_EQ(fitnessprototype, nullptr);
    EXPECT_EQ(infoprototype, nullptr);
    EXPECT_EQ(displayenabled.load(), 0);
    // The application object outlives the engine without dangling pointers.
    ASSERT_EQ(curapplication, app);
    EXPECT_EQ(app->pop, nullptr);
    EXPECT_EQ(app->inst, nullptr);
    EXPECT_EQ(app->master, nullptr);
    ga_cleanup();  // nothing left to do
    deleteapplication();
    EXPECT_EQ(curapplication, nullptr);
}

TEST_F(StartUp, AnInterruptSignalDoesNotEndTheProcess) {
    setthreadconfig(0);
    setnuberofgaparameters(1);
    setgaparameterstring("prog");
    ga_startup();
    // raise returns after the handler has run, so the flag can be read at once. With the default
    // action the test process would end here.
    std::raise(SIGINT);
    EXPECT_EQ(interruptsignalseen, 1);
}

TEST_F(StartUp, CreateApplicationReplacesTheObjectAndBindsTheInstance) {
    EXPECT_EQ(createapplication("/opt/zm/zelmarinth"), 1);
    ASSERT_NE(curapplication, nullptr);
    EXPECT_EQ(curapplication->inst, nullptr);  // no start-up yet
    EXPECT_EQ(startdirectory, "/opt/zm/zelmarinth");

    setthreadconfig(0);
    setnuberofgaparameters(1);
    setgaparameterstring("/elsewhere/prog");
    ga_startup();
    // The object made by createapplication stays, and so does its directory.
    EXPECT_EQ(startdirectory, "/opt/zm/zelmarinth");

    // A path of 2000 characters is cut to kv_startdirectorymax. This second object is made after
    // start-up, so it is bound at once to the running instance and population, unlike the first
    // one above.
    EXPECT_EQ(createapplication(std::string(2000, 'd').c_str()), 1);
    EXPECT_EQ(startdirectory.size(), kv_startdirectorymax);
    EXPECT_EQ(curapplication->inst, curinstance);
    EXPECT_EQ(curapplication->pop, curpopulation);

    // A null path is accepted and gives an empty start directory.
    EXPECT_EQ(createapplication(nullptr), 1);
    EXPECT_EQ(startdirectory, "");
}

TEST_F(StartUp, InitMainThreadRestoresTheEngineFloatingPointState) {
    // The rounding mode is part of the state that isenginefpustate compares, so changing it is
    // enough to leave the engine's state.
    std::fesetround(FE_UPWARD);
    EXPECT_FALSE(isenginefpustate());
    initmainthread();
    EXPECT_TRUE(isenginefpustate());
}

}  // namespace
