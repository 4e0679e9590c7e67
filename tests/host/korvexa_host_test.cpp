// A test host of the engine library: it registers its callbacks, starts the
// engine with a run seed, a link word and a thread configuration, drives it
// through the exports and checks what comes back through its callbacks.
//
// It runs a real optimisation on the expression-data instance's random
// problem and checks the stop code, the status lines and the text-log lines,
// besides start-up, the parameters, the event and saving exports and the
// shutdown.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/korvexa.h"

namespace {

std::vector<std::pair<uint32_t, std::string>> console;
std::vector<std::string> messages, status, worklog;
int failures = 0;

// What the parameter editor was handed, one record per call: the title and
// the rows' labels and help texts (the list ends at the first null label).
struct editorcall {
    std::string title;
    std::vector<std::string> labels, helps;
};
std::vector<editorcall> editors;

int32_t on_paramedit(intptr_t title, intptr_t, intptr_t names, intptr_t, intptr_t helps, intptr_t, intptr_t,
                     intptr_t, intptr_t, intptr_t) {
    editorcall c;
    c.title = title ? reinterpret_cast<const char*>(title) : "(null)";
    const auto* n = reinterpret_cast<const char* const*>(names);
    const auto* h = reinterpret_cast<const char* const*>(helps);
    for (size_t i = 0; n && n[i]; ++i) {
        c.labels.emplace_back(n[i]);
        c.helps.emplace_back(h && h[i] ? h[i] : "(null)");
    }
    editors.push_back(c);
    return 1;
}

void on_txtwrite(uint32_t colour, const char* text) { console.emplace_back(colour, text ? text : "(null)"); }
void on_msg(const char* text, const char*) { messages.emplace_back(text ? text : "(null)"); }
void on_status(const char* text) { status.emplace_back(text ? text : "(null)"); }
void on_work(const char* text) { worklog.emplace_back(text ? text : "(null)"); }
uint8_t on_yn(const char*, const char*) { return 1; }

void check(bool ok, const char* what) {
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAILED: %s\n", what);
    }
}

bool saw(uint32_t colour, const std::string& text) {
    for (const auto& line : console)
        if (line.first == colour && line.second == text) return true;
    return false;
}

int count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l == text;
    return n;
}

// Number of entries of a folder other than "." and "..".
int entries(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
        closedir(d);
    }
    return n;
}

}  // namespace

int main(int, char** argv) {
    settxtwritefunc(on_txtwrite);
    setmsgfunc(on_msg);
    setgrstatusfunc(on_status);
    setworkwritefunc(on_work);
    setynfunc(on_yn);
    setparameditfunc(on_paramedit);
    setmonitoravailable(1);

    // Before start-up every query has its neutral answer.
    check(getmaxage() == 100, "getmaxage before start-up");
    check(getgenstep() == 1000000, "getgenstep before start-up");
    check(grshowwinsatstart() == 1, "grshowwinsatstart before start-up");
    check(ga_optimize() == KV_STOP_NOTHING, "ga_optimize before start-up");

    check(setpopulationsize(6) == 6, "setpopulationsize");
    check(setthreadconfig(21) == 21, "setthreadconfig");
    check(createapplication(argv[0]) == 1, "createapplication");
    setnuberofgaparameters(3);
    setgaparameterstring(argv[0]);
    setgaparameterstring("-r12345");
    setgaparameterstring("GSPRINGC");
    check(ga_startup() == 0, "ga_startup");
    check(saw(0x017F007F, "GeneSpring I/O.\n"), "link word reported in bold magenta");
    check(saw(0, "Run random seed 12345.\n"), "run seed reported");
    SuspendAllThreads();
    check(MMIreset(1) == 1, "MMIreset");
    ResumeAllThreads();
    initmainthread();

    check(getmaxage() == 100, "getmaxage after start-up");
    check(setstep(5) == 1 && getgenstep() == 5, "setstep");
    int32_t generation = 0;
    uint32_t age = 9;
    check(getgenandage(&generation, &age) == 1 && generation == -1 && age == 0, "getgenandage");

    // Before a problem is loaded there is nothing to run.
    console.clear();
    check(ga_optimize() == KV_STOP_NOTHING, "ga_optimize without a problem");
    check(saw(0xFF, "Must load an instance.\n"), "no-problem line in red");
    check(Optimize(nullptr, 0) == KV_STOP_NOTHING, "Optimize without data");
    check(status.empty(), "no status line without a run");

    // A random problem of the expression-data instance, run to its maximum
    // age.
    check(randinstance() != 0, "randinstance");
    // The run parameters editor gets every shown row with its label.
    check(editors.size() == 1, "the parameter editor is shown once");
    if (!editors.empty()) {
        const editorcall& e = editors[0];
        check(e.title == "Zelmarinth Run parameters", "the editor's title");
        check(e.labels == std::vector<std::string>{"Number of Clusters", "Log-transform data values",
                                                   "Clustering Criterion", "Group assignment criterion"},
              "every shown row with its label");
        check(e.helps.size() == 4 && e.helps[1].rfind("When set (Yes), all activity measurements", 0) == 0,
              "the log-transform row with its help text");
    }
    check(setmaxage(3) != 0, "setmaxage");
    console.clear();
    uint8_t code = ga_optimize();
    check(code == KV_STOP_MAXAGE, "ga_optimize runs to the maximum age");
    check(saw(0x7F7F, "Maximum age attained.\n"), "termination line");
    check(!status.empty(), "status lines during the run");
    check(getgenandage(&generation, &age) == 1 && generation > 0, "generations ran");
    check(saw(0x1000000, "Initializing the population...\n") || saw(0x1000000, "Initializing the population..."),
          "initialisation announced");
    check(count(status, "Gen 2. Age 3.     258 evals. 5 groups.") == 1 || status.back().rfind("Gen 2. Age 3.", 0) == 0,
          "last status line is generation 2 at age 3");

    // Displays are off: events are not served.
    check(grmousedn(10, 10, 0) == 0, "grmousedn without displays");
    check(graphdisplayglobal(12345, 0, 0) == 0, "graphdisplayglobal with a foreign word");

    // A save writes the file whole; a save that cannot open its file fails
    // and leaves nothing behind.
    char folder[] = "/tmp/korvexa_host_XXXXXX";
    check(mkdtemp(folder) != nullptr, "temporary folder");
    std::string path = std::string(folder) + "/best.txt";
    check(savesolution(path.c_str()) != 0, "savesolution writes the result");
    check(entries(folder) == 1, "one file, no temporary left behind");
    unlink(path.c_str());
    messages.clear();
    std::string missing = std::string(folder) + "/no_such_folder/best.txt";
    check(savesolution(missing.c_str()) == 0, "savesolution into a missing folder fails");
    check(!messages.empty(), "failed save reported");
    check(entries(folder) == 0, "failed save leaves no file");
    rmdir(folder);

    check(freedata4ext(nullptr) == 0, "freedata4ext of null");
    check(savepopulation("x.pop") == 0, "savepopulation");

    ga_cleanup();
    check(getmaxage() == 100, "getmaxage after cleanup");
    deleteapplication();
    check(softwarename() == nullptr, "no application after deleteapplication");

    if (failures) std::fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
