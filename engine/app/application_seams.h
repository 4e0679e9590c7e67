// What the application object asks of the subsystems built around it: the
// project explorer and data import, the add-on registry and launcher, and
// the class-marker layer.  Those subsystems install their functions here
// when they exist; the defaults say "not available": no explorer, no import
// wizard, no add-on registry, no class-marker task.
//
// Every entry is a plain function pointer, never null; `resetapplicationseams`
// restores the defaults.
//
// Threads: the GUI thread (explorer, import, add-ons) and the run thread
// (class-marker tasks).
#pragma once

#include <cstdint>
#include <string>

// ---- project explorer and data import ----
struct explorerseamtable {
    // Whether the project explorer exists ("Project Explorer" is offered).
    // Default: false.
    bool (*available)();
    // Runs the project explorer rooted at `root` ("Project Explorer",
    // 800 x 600, modal); true with `chosen` set when the user opened a
    // project.  Default: false.
    bool (*run)(const std::string& root, std::string* chosen);
    // Runs the data import wizard ("Import data", 750 x 544); true with the
    // saved dataset's path when it closed with "Save CSV and Run".
    // Default: false.
    bool (*importdata)(std::string* path);
};
extern explorerseamtable explorerseam;

// ---- add-on registry ----
// What the launcher needs of the selected add-on's description.
struct addonchoice {
    std::string name;
    std::string inputpath;       // the add-on's input file
    bool takesinput = false;     // its input file goes to standard input
    bool returnsresults = false;
    int32_t resultkind = 0;      // 0 dataset, 1 clustering project, 2 class-marker project, 3 text, 4 notes
};

struct addonseamtable {
    // Whether a registry exists.  Default: false.
    bool (*registry)();
    // Opens the launcher; true with the selected add-on.  Default: false.
    bool (*showlauncher)(addonchoice* chosen);
    // The selected add-on, if any (for the output intake).  Default: false.
    bool (*selected)(addonchoice* chosen);
    // Builds the command line of the selected add-on; 0 on success.
    // Default: 1.
    int32_t (*commandline)(std::string* line);
    // The output file of the selected add-on.  Default: empty.
    std::string (*outputpath)();
    // Starts the program: 0 started, 1 task table full, 2 results
    // abandoned, other values failure.  Default: 3.
    int32_t (*spawn)(const std::string& commandline, const std::string& stdinpath, const std::string& outputpath);
    // Reads the output into `text`; 0 on success.  Default: 1.
    int32_t (*readoutput)(std::string* text);
};
extern addonseamtable addonseam;

// ---- class-marker layer ----
struct classmarkerseamtable {
    // Runs a class-marker task of the bound instance on the calling thread;
    // its result.  Default: 0.
    intptr_t (*runtask)(int32_t job, intptr_t argument);
    // Shows a task's result in the given view.  Default: nothing.
    void (*showcmresult)(int32_t job, intptr_t view);
    // The analysis in window 0 is a class-marker analysis.  Default: false.
    bool (*active)();
    // State of the class-marker main control read for the help pages.
    // Defaults: false.
    bool (*resulttabselected)();
    bool (*reordermode)();
    bool (*filterview)();
};
extern classmarkerseamtable classmarkerseam;

void resetapplicationseams();
