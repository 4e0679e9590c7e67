/*
 * Exercises the three application layers and the services they offer the engine: names, paths,
 * math substitutes, background version checks, help pages, add-ons, the project explorer and
 * preferences. Collaborators are replaced through global callbacks and seams, mostly plain
 * function pointers that can't carry state, so the fakes reach the running test through global
 * pointers. The fixture installs the host callbacks and resets the seams at the end. Other globals
 * a test changes, such as the start folder or the view mode, are saved and restored by that test
 * itself.
 */
#include "engine/app/chip_application.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/app/application_seams.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/startup_settings.h"
#include "engine/core/user_paths.h"
#include "engine/data/chip_services.h"
#include "engine/korvexa.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/result_window_parts.h"
#include "tests/support/model_host.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::recordinghost;
using zm_model_test::tempfolder;

// What the host saw beyond the recording host: cursors, files to load,
// questions.
struct hostlog {
    std::vector<int32_t> cursors;
    std::vector<std::string> toload;
    std::vector<std::string> questions;
    // The reply to the next yes-or-no question; a test changes it between calls.
    uint8_t answer = 1;
};
// Lambdas without captures can become function pointers but can't see the fixture, so they find
// the current test's log here. It is set before the callbacks are installed.
hostlog* activelog = nullptr;

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        activelog = &log;
        setsetcursorfunc([](int32_t c) { activelog->cursors.push_back(c); });
        // A null path is logged as an empty string, since building a std::string from null is
        // undefined.
        setsetfile2loadfunc([](const char* p) { activelog->toload.emplace_back(p ? p : ""); });
        setynfunc([](const char* t, const char*) -> uint8_t {
            activelog->questions.emplace_back(t ? t : "");
            return activelog->answer;
        });
    }
    void TearDown() override {
        // Seams may still lead to objects local to the test body, which are gone by now, so none
        // may survive into the next test.
        resetapplicationseams();
        activelog = nullptr;
    }
    recordinghost host;
    tempfolder prefs;
    hostlog log;
};

TEST_F(ApplicationTest, EachLayerNamesItsProduct) {
    struct identity {
        const char* layer;
        Kvapplication* app;
        const char* software;
        const char* release;
    };
    chipapplication chip(prefs.path());
    zm2application zm2(prefs.path());
    zm3application zm3(prefs.path());
    // A deeper layer puts its own number in front of the release it inherits: "1.9", then
    // "2.13/1.9", then "4.1/2.13/1.9".
    for (const identity& c : std::vector<identity>{{"chip", &chip, "Zelmarinth", "1.9"},
                                                   {"zm2", &zm2, "Zelmarinth2", "2.13/1.9"},
                                                   {"zm3", &zm3, "Zelmarinth", "4.1/2.13/1.9"}}) {
        SCOPED_TRACE(c.layer);
        EXPECT_STREQ(c.app->softwarename(), c.software);
        EXPECT_STREQ(c.app->releasename(), c.release);
        EXPECT_STREQ(c.app->globalreleasename(), "5.3.4");
        EXPECT_STREQ(c.app->buildnumber(), "163");
        EXPECT_STREQ(c.app->runoptionname(), "Run clust&ering|Start or resume the clustering process");
        EXPECT_STREQ(c.app->stopoptionname(), "Stop clus&tering|Stop the clustering process");
        // No update service is configured in this build.
        EXPECT_FALSE(c.app->netversionavailable());
        // Called through the base pointer, the copy must still be of the same layer, which its
        // name shows. The caller owns it and has to destroy it.
        Kvapplication* copy = c.app->newobject();
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->softwarename(), c.software);
        copy->destroy();
    }
}

// getapppath replaces the program's file name in startdirectory with the given name. A separator
// of '/' also turns the backslashes round, 0 leaves them: "C:\\P\\zm.exe" gives
// "C:/P/Tmpaddon.csv" or "C:\\P\\Tmpaddon.csv". A start path without a folder gives the bare name.
TEST_F(ApplicationTest, AppPathIsTheProgramFolderAndTheName) {
    struct pathcase {
        const char* start;
        const char* name;
        char separator;
        const char* expected;
    };
    zm2application app(prefs.path());
    const std::string saved = startdirectory;
    for (const pathcase& c : std::vector<pathcase>{{"C:\\P\\zm.exe", "Tmpaddon.csv", '/', "C:/P/Tmpaddon.csv"},
                                                   {"C:\\P\\zm.exe", "Tmpaddon.csv", 0, "C:\\P\\Tmpaddon.csv"},
                                                   {"/opt/zm/zelmarinth", "help/index.htm", 0, "/opt/zm/help/index.htm"},
                                                   {"zelmarinth", "a.txt", '/', "a.txt"}}) {
        SCOPED_TRACE(c.start);
        startdirectory = c.start;
        EXPECT_STREQ(app.getapppath(c.name, c.separator), c.expected);
    }
    EXPECT_EQ(app.getapppath(nullptr, '/'), nullptr);
    // Only EXPECT checks stand above, which don't leave the test early, so the global is restored
    // even when one of them fails.
    startdirectory = saved;
}

TEST_F(ApplicationTest, MathErrorsGetTheirSubstitutes) {
    zm2application app(prefs.path());
    // A recognisable start value, so the refused type 1 can be seen to leave the result alone.
    double result = 7.0;
    EXPECT_FALSE(app.matherr(1, "log", -1.0, 0.0, &result));
    EXPECT_EQ(result, 7.0);
    // Both types get the same large finite number, so that later arithmetic goes on without an
    // infinity.
    for (int32_t type : {2, 3}) {
        result = 7.0;
        EXPECT_TRUE(app.matherr(type, "exp", 1000.0, 0.0, &result));
        uint64_t bits;
        // Copying the bytes is the defined way to see a double's bits; reading it through an
        // integer pointer would break the aliasing rules.
        std::memcpy(&bits, &result, sizeof bits);
        // The exact bits are checked because the value is a float widened to double: its low 29
        // bits are zero, which is why it reads 5.000000075e29 and not 5e29.
        EXPECT_EQ(bits, 0x46193e5940000000ull);
        EXPECT_NEAR(result, 5.000000075e29, 1e22);
    }
    EXPECT_TRUE(app.matherr(4, "exp", -1000.0, 0.0, &result));
    EXPECT_EQ(result, 0.0);
    EXPECT_FALSE(app.matherr(5, "exp", 0.0, 0.0, &result));
}

// A layer whose version check waits until the test lets it go.
class waitingapp : public chipapplication {
public:
    using chipapplication::chipapplication;
    // Runs on the worker threads. It counts itself in, then sleeps until release(); waiting gives
    // up the mutex, so the other workers can enter as well. The answer flag + 1 shows later which
    // check a slot has run.
    intptr_t checkversion(int32_t flag, int32_t) override {
        std::unique_lock<std::mutex> lock(m);
        ++started;
        cv.notify_all();
        // The predicate covers spurious wake-ups and a release that came before the wait.
        cv.wait(lock, [this] { return released; });
        return flag + 1;
    }
    void release() {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        cv.notify_all();
    }
    // Waits for exactly n, and the count never goes down. Call it before more workers are started,
    // or the count may pass n and the wait would not end.
    void waitstarted(int32_t n) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return started == n; });
    }
    std::mutex m;
    // Workers and test wait on the same variable for different conditions, so it needs notify_all;
    // waking one thread could pick the wrong one.
    std::condition_variable cv;
    // Stays true once set, so a check started after the release passes straight through.
    bool released = false;
    int32_t started = 0;
};

TEST_F(ApplicationTest, TheWorkerTableHoldsTwoHundredFiftySixChecks) {
    waitingapp app(prefs.path());
    // No check can finish before the release, so every slot stays taken and the next start has to
    // be refused.
    for (int32_t i = 0; i < Kvapplication::workerslots; ++i) ASSERT_TRUE(app.startworker(i)) << i;
    EXPECT_FALSE(app.startworker(999));
    // All the workers are inside the check at once before any is let go.
    app.waitstarted(Kvapplication::workerslots);
    app.release();
    // Results are read after the workers have ended; before that a slot may not hold its answer.
    app.waitforworkers();
    // Slot 0 ran flag 0 and slot 255 ran flag 255, so the answers are 1 and 256.
    EXPECT_EQ(app.workers[0].result.load(), 1);
    EXPECT_EQ(app.workers[255].result.load(), 256);
    // Freed slots are taken again.
    EXPECT_TRUE(app.startworker(5));
    app.waitforworkers();
    // Flag 5 gives 6 in slot 0: the first free slot is used, and its old result is overwritten.
    EXPECT_EQ(app.workers[0].result.load(), 6);
}

TEST_F(ApplicationTest, HelpPagesFollowTheWindowAndItsState) {
    zm3application app(prefs.path());
    individual* master = reinterpret_cast<individual*>(&app);  // only its presence counts
    // The view mode is global, so it is kept here and put back on the last line.
    const int32_t savedmode = chipview.mode2d;
    const char* const views[3] = {"Interface/InterMainWinxD.htm", "Interface/InterMainWin2D.htm",
                                  "Interface/InterMainWin3D.htm"};
    for (int32_t mode = 0; mode < 3; ++mode) {
        chipview.mode2d = mode;
        EXPECT_STREQ(app.grwinhelp(0, 0, 0, master), views[mode]);
    }
    EXPECT_EQ(app.grwinhelp(0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(app.grwinhelp(7, 0, 0, master), nullptr);  // no information tabs yet
    EXPECT_EQ(app.grwinhelp(3, 0, 0, master), nullptr);

    // Static, because lambdas without captures can use these but not ordinary locals. Changing one
    // takes effect at the next call.
    static bool result = false, reorder = false, filter = false;
    classmarkerseam.active = [] { return true; };
    classmarkerseam.resulttabselected = [] { return result; };
    classmarkerseam.reordermode = [] { return reorder; };
    classmarkerseam.filterview = [] { return filter; };
    EXPECT_STREQ(app.grwinhelp(0, 0, 0, master), "Interface/CMInterMainWinMaster.htm");
    // The flags are switched on one after another and stay on, so each step also proves the
    // precedence: the result tab wins over reordering, and reordering over the filter view.
    filter = true;
    EXPECT_STREQ(app.grwinhelp(0, 0, 0, master), "Interface/CMFilter.htm");
    reorder = true;
    EXPECT_STREQ(app.grwinhelp(0, 0, 0, master), "Interface/CMReorder.htm");
    result = true;
    EXPECT_STREQ(app.grwinhelp(0, 0, 0, master), "Interface/CMInterMainWinResult.htm");
    // The clustering layer alone gives window 0 no page in class-marker mode.
    zm2application zm2(prefs.path());
    // Asked with the class-marker flags still on, so the missing page comes from the layer and not
    // from the state.
    EXPECT_EQ(zm2.grwinhelp(0, 0, 0, master), nullptr);
    chipview.mode2d = savedmode;
}

// ---- add-ons ----

struct fakeaddon {
    addonchoice choice;
    bool registry = true;
    // 0 stands for success, both here and in readresult.
    int32_t spawnresult = 0;
    int32_t readresult = 0;
    std::string output;
    std::vector<std::string> spawned;  // command line, stdin, output
};
fakeaddon* addon = nullptr;

// The seams read through the pointer at each call. The fake must therefore outlive its use, its
// fields can be changed after installation, and installing another fake redirects them all.
void installfake(fakeaddon& f) {
    addon = &f;
    addonseam.registry = [] { return addon->registry; };
    addonseam.showlauncher = [](addonchoice* c) {
        *c = addon->choice;
        return true;
    };
    addonseam.selected = [](addonchoice* c) {
        *c = addon->choice;
        return true;
    };
    addonseam.commandline = [](std::string* line) {
        *line = "tool --run";
        return 0;
    };
    addonseam.outputpath = [] { return std::string("/tmp/out.txt"); };
    // Records the command line, input and output in that order, then gives the answer the test has
    // chosen.
    addonseam.spawn = [](const std::string& c, const std::string& in, const std::string& out) {
        addon->spawned = {c, in, out};
        return addon->spawnresult;
    };
    addonseam.readoutput = [](std::string* text) {
        *text = addon->output;
        return addon->readresult;
    };
}

TEST_F(ApplicationTest, AddOnOutputGoesWhereItsKindSays) {
    chipapplication app(prefs.path());
    fakeaddon f;
    installfake(f);
    f.choice.returnsresults = true;

    // Kind 0 is a table: the text goes to Tmpaddon.csv in the private temporary folder, and that
    // path is handed to the host for loading.
    f.choice.resultkind = 0;
    EXPECT_EQ(app.addonoutput("Name,Desc,e1\nG1,d,1\n"), 1);
    ASSERT_EQ(log.toload.size(), 1u);
    EXPECT_EQ(log.toload[0], privatetempfolder() + "/Tmpaddon.csv");
    EXPECT_EQ(readwhole(log.toload[0]), "Name,Desc,e1\nG1,d,1\n");

    // A project of either analysis without its raw data is no project: one
    // message, nothing to load.
    struct projectcase {
        int32_t kind;
        const char* text;
        const char* loaded;  // null: refused
    };
    // A project needs a line that is exactly "<RawData>", whether lines end in \n, \r\n or a lone
    // \r. "<RawData >" with a space doesn't count. Kind 1 is saved as .zmg, kind 2 as .zmp.
    const std::vector<projectcase> projects{
        {1, "<Header>\nx=1\n</Header>\n", nullptr},
        {1, "<RawData>\r\n1\r\n</RawData>\r\n", "/Tmpaddon.zmg"},
        {2, "<KvGGAParam>\nx=1\n</KvGGAParam>\n<RawData >\n", nullptr},
        {2, "<Header>\n</Header>\n<RawData>\nName,Desc,e1\n", "/Tmpaddon.zmp"},
        {2, "<RawData>\rName,Desc,e1\r", "/Tmpaddon.zmp"},
    };
    for (const projectcase& c : projects) {
        SCOPED_TRACE(c.text);
        f.choice.resultkind = c.kind;
        host.messages.clear();
        // The log grows across the cases, so a load shows as one entry more than before.
        const size_t before = log.toload.size();
        EXPECT_EQ(app.addonoutput(c.text), c.loaded ? 1 : 0);
        if (c.loaded) {
            ASSERT_EQ(log.toload.size(), before + 1);
            EXPECT_EQ(log.toload.back(), privatetempfolder() + c.loaded);
            // The file holds the add-on's text byte for byte, line ends included.
            EXPECT_EQ(readwhole(log.toload.back()), c.text);
            EXPECT_TRUE(host.messages.empty());
        } else {
            EXPECT_EQ(log.toload.size(), before);
            EXPECT_EQ(host.messages, std::vector<std::string>{
                                         "The add-on's output is no project: it holds no line \"<RawData>\".\n"
                                         "Nothing is loaded."});
        }
    }

    // The notes kind replaces the notes window's text, when there is one.
    static std::vector<std::string> notes;
    static bool noteswindow = false;
    notes.clear();
    // The view's hooks are copied whole and put back after the notes checks, so the fakes don't
    // leak into other tests.
    const chipviewhookstable hooks = chipviewhooks;
    chipviewhooks.noteswindowexists = [] { return noteswindow; };
    chipviewhooks.setnotestext = [](const std::string& text) { notes.push_back(text); };
    f.choice.resultkind = 4;
    // Notes load nothing, so the answer is 0 with or without a window; whether the text arrived is
    // seen in the list.
    EXPECT_EQ(app.addonoutput("no window yet"), 0);
    EXPECT_TRUE(notes.empty());
    noteswindow = true;
    EXPECT_EQ(app.addonoutput("Notes\r\nof the add-on"), 0);
    EXPECT_EQ(notes, std::vector<std::string>{"Notes\r\nof the add-on"});
    chipviewhooks = hooks;
    const size_t loads = log.toload.size();

    f.choice.resultkind = 3;
    // Text is printed line by line. The lone \r ends a line and comes out as \n, the 2000
    // characters are replaced by a red message, and the last line is printed although no line end
    // follows.
    EXPECT_EQ(app.addonoutput("first\r" + std::string(2000, 'x') + "\nlast"), 0);
    EXPECT_TRUE(host.printed("first\n", 0));
    EXPECT_TRUE(host.printed("Line too long.\n", 0x0000FF));
    EXPECT_TRUE(host.printed("last\n", 0));

    // With returnsresults off the kind no longer matters: kind 0, which loaded a file at the
    // start, now loads nothing.
    f.choice.returnsresults = false;
    f.choice.resultkind = 0;
    EXPECT_EQ(app.addonoutput("x"), 0);
    EXPECT_EQ(log.toload.size(), loads);
}

TEST_F(ApplicationTest, ATextAddOnLineOf1024CharactersIsTooLong) {
    chipapplication app(prefs.path());
    fakeaddon f;
    installfake(f);
    f.choice.returnsresults = true;
    f.choice.resultkind = 3;
    struct tc {
        size_t length;
        bool shown;
    };
    // The longest line shown has 1023 characters, one less than 1024, which leaves room for a
    // closing zero in a buffer of that size.
    for (const tc c : {tc{1022, true}, tc{1023, true}, tc{1024, false}, tc{1025, false}}) {
        SCOPED_TRACE(c.length);
        const std::string line(c.length, 'y');
        EXPECT_EQ(app.addonoutput(line + "\n"), 0);
        EXPECT_EQ(host.printed(line + "\n", 0), c.shown);
        EXPECT_EQ(host.printed("Line too long.\n", 0x0000FF), !c.shown);
        // Without this the case of 1025 would pass on the message left by the case of 1024.
        host.console.clear();
    }
}

TEST_F(ApplicationTest, TheLauncherReportsEveryStartFailureAndRestoresTheCursor) {
    struct startcase {
        int32_t spawnresult;
        const char* message;  // null: none
        const char* logline;  // null: none
    };
    const std::vector<startcase> cases{
        {1, "Too many running Add-on tasks.\n\nPlease stop a running Add-on\nbefore starting a new one.", nullptr},
        {2, nullptr, "Add-on results abandoned.\n"},
        {7, "Failed to run the add-on.\n\nIf it is already running,\nplease shut it down first.", nullptr},
    };
    chipapplication app(prefs.path());
    for (const startcase& c : cases) {
        SCOPED_TRACE(c.spawnresult);
        // A fresh fake for each case; installing it redirects the seams before the old one's place
        // is reused.
        fakeaddon f;
        f.choice = {"Normaliser", "", false, true, 0};
        f.spawnresult = c.spawnresult;
        installfake(f);
        host.messages.clear();
        host.console.clear();
        log.cursors.clear();
        EXPECT_FALSE(app.runaddon());
        // The start line is printed before the spawn is tried, so it appears for failures too.
        EXPECT_TRUE(host.printed("Starting tool --run\n", 0x800000));
        if (c.message) {
            EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        }
        if (c.logline) {
            EXPECT_TRUE(host.printed(c.logline, 0x0000FF));
        }
        // The cursor is set to 1 for the start and back to 0 afterwards, on each of the failing
        // paths.
        EXPECT_EQ(log.cursors, (std::vector<int32_t>{1, 0}));
    }
    // Started, with output to read back.
    fakeaddon f;
    f.choice = {"Normaliser", "/tmp/in.csv", true, true, 0};
    f.output = "Name,Desc,e1\n";
    installfake(f);
    // The whole chain succeeds here: the start, reading the output back, and passing it on as a
    // table.
    EXPECT_TRUE(app.runaddon());
    // The second field of the choice arrives as the task's standard input.
    EXPECT_EQ(f.spawned, (std::vector<std::string>{"tool --run", "/tmp/in.csv", "/tmp/out.txt"}));
    // Changed in the installed fake itself. The start still succeeds, so the failure comes from
    // reading the output.
    f.readresult = 1;
    host.messages.clear();
    EXPECT_FALSE(app.runaddon());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Error, unable to get output (2)."});
    // Without a registry.
    f.registry = false;
    host.console.clear();
    EXPECT_FALSE(app.runaddon());
    EXPECT_TRUE(host.printed("Unable to GetAddOns.\n", 0x0000FF));
}

TEST_F(ApplicationTest, TheExplorerAsksBeforeLeavingGeneSpringData) {
    zm3application app(prefs.path());
    explorerseam.run = [](const std::string&, std::string* chosen) {
        *chosen = "/data/yeast/project.zmg";
        return true;
    };
    const uint8_t saved = gslinkmode;
    // Marks the current data as sent from GeneSpring, which is what brings up the question.
    gslinkmode = 1;
    log.answer = 0;
    EXPECT_EQ(RunProjectExplorer(), nullptr);
    ASSERT_EQ(log.questions.size(), 1u);
    EXPECT_EQ(log.questions[0],
              "You are about to load a dataset while running\nZelmarinth on data sent from GeneSpring.\n\n"
              "Your current results will be discarded and will\nNOT be sent back to GeneSpring automatically.\n\n"
              "O.k. to load the selected dataset?");
    // A refusal must leave the link as it was; the agreement further down is what ends it.
    EXPECT_EQ(gslinkmode.load(), 1);
    log.answer = 1;
    EXPECT_STREQ(RunProjectExplorer(), "/data/yeast/project.zmg");
    EXPECT_EQ(gslinkmode.load(), 0);
    EXPECT_STREQ(RunProjectExplorer(), "/data/yeast/project.zmg");
    // The third call asks nothing, because the link mode is already 0, so the count stays at two.
    EXPECT_EQ(log.questions.size(), 2u);
    gslinkmode = saved;
    // Without an explorer there is nothing to open.
    resetapplicationseams();
    EXPECT_EQ(RunProjectExplorer(), nullptr);
}

TEST_F(ApplicationTest, ThePreferencesServeTheDataInstance) {
    // Written before the application is made, which gets this folder as its argument.
    prefs.write("ZelmarinthPrefs.ini",
                "<ClusteringPrefsSection>\r\nprclnbrofkmeans=7\r\nprclnonoiseallowed=1\r\n"
                "prclhorzsep=0.40\r\nprclvertsep=0.25\r\n</ClusteringPrefsSection>\r\n");
    {
        zm3application app(prefs.path());
        // The same object, not a copy: the services look at the preferences of the living
        // application.
        EXPECT_EQ(currentpreferences(), &app.preferences());
        EXPECT_EQ(chipservices.preferredclusters(), 7);
        EXPECT_EQ(chipservices.parameterrows(), 1);
        float genelist = 0, split = 0;
        EXPECT_TRUE(preparationservices.splitfractions(&genelist, &split));
        EXPECT_FLOAT_EQ(genelist, 0.40f);
        EXPECT_FLOAT_EQ(split, 0.25f);
        EXPECT_TRUE(chipservices.loadpreferences(false));
    }
    // Gone with the object: the defaults again.
    EXPECT_EQ(currentpreferences(), nullptr);
    // 5 is the default that replaces the file's 7 once no application is left to supply it.
    EXPECT_EQ(chipservices.preferredclusters(), 5);
    float genelist = 0, split = 0;
    // The false answer tells the caller that there are no fractions to use.
    EXPECT_FALSE(preparationservices.splitfractions(&genelist, &split));
}

}  // namespace

namespace {

// Global because the callback below can't capture; it keeps what the prompt was offered.
std::string proposed;

TEST_F(ApplicationTest, TheSaveBrowserIsTheHostsSavePrompt) {
    // Plays the host's prompt: the buffer arrives with the proposed name and leaves with the
    // chosen one. For extensions other than "zmg" it returns 0 before touching the buffer, like a
    // cancelled prompt.
    setfname2writefunc([](char* path, const char* ext) -> int32_t {
        proposed = std::string(path) + "|" + ext;
        if (std::string(ext) != "zmg") return 0;
        std::strcpy(path, "/home/u/yeast.zmg");
        return 1;
    });
    std::string path = "Project.zmg";
    EXPECT_TRUE(hostsavebrowser(&path, "zmg", "Save Project", "Project Name"));
    EXPECT_EQ(proposed, "Project.zmg|zmg");
    EXPECT_EQ(path, "/home/u/yeast.zmg");
    path = "Data.csv";
    EXPECT_FALSE(hostsavebrowser(&path, "csv", "Save Dataset", nullptr));
    // After a refusal the caller's string must still hold its own proposal.
    EXPECT_EQ(path, "Data.csv");
}

}  // namespace
