// The command line of zelmarinth, read in two passes around the engine's
// start-up.
//
//   zelmarinth [program options and files] [@ engine parameters...]
//
// Arguments before the first argument that is exactly "@" are the program's;
// the arguments after it go to the engine unread, preceded by argument 0 (the
// program path).  A program option is an argument whose first character is
// '-': its letter is the second character and its value the rest of the
// argument (a path value is part of its argument: "-l/data/x.csv").  Values
// are kept whole, whatever their length.  A numeric value that is not a
// whole number reads as 0.
//
// Options (pass 1 runs before the engine starts, pass 2 after it):
//   -b        pass 1: no splash; the welcome step follows at once
//   -p n      pass 1: population size
//   -t n      pass 1: thread configuration of the engine
//   -q[path]  pass 1: save-and-quit, saving to path when given
//   -l[path]  pass 2: read the dataset at path (task 1); alone: a random
//             instance (task 3)
//   -P path   pass 2: load a population (task 9)
//   -s n      pass 2: generational step (n >= 0)
//   -a n      pass 2: maximum age (n > 0)
//   -r        pass 2: toggles "Start on Load"
//   -L n      pass 2: loop limit, then toggles "Loop"
//   -g        pass 2: the main graphics window is not switched on by itself
//   -c n      pass 2: population save step
//   -y n      pass 2: run-thread priority, -2 to 1
//   -w[dir]   at main-window creation: working folder (none: the program's)
//   -i        at main-window creation: external-data mode
// Every other argument of the program's range is a data file to open.
//
// Pure functions over the argument list: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zm {

// The engine-parameter separator.
inline constexpr const char* kEngineSeparator = "@";

struct cmdoption {
    char letter = 0;    // second character of the argument
    std::string value;  // from the third character on
};

// The option an argument holds, or none when it does not begin with '-'.
std::optional<cmdoption> optionof(const std::string& arg);

// The integer of a whole-number text ("12", "-2", "+3"); 0 for anything else.
int32_t numericvalue(const std::string& text);

// One step of a pass, in command-line order.
struct startstep {
    enum kind {
        hidesplash,         // -b
        populationsize,     // -p: `PopulationSize` = n; n > 0 also tells the engine
        threadconfig,       // -t
        saveandquit,        // -q: text = save path (empty: none given)
        readdataset,        // -l with a path (text)
        randominstance,     // -l alone
        loadpopulation,     // -P (text)
        setstep,            // -s, n >= 0
        setmaxage,          // -a, n > 0
        togglestartonload,  // -r
        loop,               // -L: `LoopLimit` = n, then toggle "Loop"
        nograph,            // -g
        popsavestep,        // -c
        priority,           // -y within -2..1
        badpriority,        // -y out of range: a text-log line, nothing else
    };
    startstep(kind w, int32_t n = 0, std::string t = {}) : what(w), number(n), text(std::move(t)) {}
    kind what;
    int32_t number = 0;
    std::string text;
    bool operator==(const startstep&) const = default;
};

struct commandline {
    std::vector<std::string> args;  // argument 0 is the program path
    int32_t separator = -1;         // index of the first "@", -1 when none

    // The engine's start-up table: the announced size (one more than the
    // texts passed, so that its last entry stays empty) and the texts.
    int32_t engineslots = 1;
    std::vector<std::string> engineparams;

    std::vector<startstep> pass1;
    std::vector<startstep> pass2;
    // Arguments of the program's range that are no option of the table, in
    // order: each is opened as a dropped file when it exists.
    std::vector<std::string> files;

    // Read by the main window's creation.
    bool externaldata = false;                // -i
    std::optional<std::string> workfolder;    // -w: empty text = the program's folder
};

commandline parsecommandline(const std::vector<std::string>& args);

}  // namespace zm
