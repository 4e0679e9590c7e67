// Engine start-up and shutdown.
//
// The host drives the engine's life through the exports declared in
// korvexa.h, in this order: `createapplication`, `setnuberofgaparameters` and
// `setgaparameterstring` (the start-up argument table), `ga_startup`, and at
// the end `ga_cleanup` and `deleteapplication`.
//
// The argument table: entry 0 the program path, then the engine's own
// parameter words (what follows "@" on the program's command line).  Start-up
// reads the GeneSpring link words "GSPRING", "GSPRINGC", "GSPRINGV" (an
// entry must equal the word) and the options -f, -s, -t, -w, -r (an entry
// beginning with the option; the value is the rest of that entry, no blank
// between) into the values of startup_settings.h.
//
// Prototypes: start-up builds one object of the deepest class of each chain
// that the engine holds (group information, fitness, master individual,
// instance, application); every later object is a clone of them.  Each is
// made by one small factory below, so a new layer moves start-up onto its
// class by changing that one function.
//
// Threads: every operation here runs on the host's GUI thread, before any
// run thread exists (`ga_cleanup`: after the last one ended).
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

class Kvapplication;
class FITTYPE;
class groupinfo;
class individual;
class instance;

// ---- factories of the prototypes -----------------------------------------------------

// The core makes the fitness object.  The application object, the
// information, individual and instance prototypes and the services of the
// analysis layers come from the layers above the core, which the core
// neither includes nor links: engine/analysis_layers.cpp, the one file that
// sees every layer, installs them in `startupservices` when the library is
// loaded.  Each factory returns a new object of the product's deepest
// class, or null when memory ran out.
FITTYPE* newfitnessprototype();

struct startupservicestable {
    // Default: the core's generic application object.
    Kvapplication* (*newapplication)();
    // Default: the core's group information.
    groupinfo* (*newinfo)();
    // Default: the core's grouping individual.
    individual* (*newmaster)();
    // Default: the core's grouping instance.
    instance* (*newinstance)();
    // Installs the analysis layers' thread work, project services and the
    // clustering window's painters; start-up calls it before the prototypes
    // are made.  Default: nothing.
    void (*installlayers)();
};
extern startupservicestable startupservices;
void resetstartupservices();

// Members of the population start-up builds (`setpopulationsize` overrides).
constexpr uint32_t kv_startpopulationsize = 16;
// Duplicate-trace budget start-up sets, in megabytes.
constexpr uint32_t kv_starttracememory = 20;

// ---- the argument table ----------------------------------------------------------------

// Room for `capacity` texts; `entries` holds the texts set so far (copies).
// Entries announced but never set are simply absent.
struct startupargtable {
    uint32_t capacity = 0;
    std::vector<std::string> entries;
};

// The table filled by `setnuberofgaparameters` / `setgaparameterstring`;
// `ga_startup` empties it.
extern startupargtable startupargs;

// Reads the link words and options of `args` into the start-up settings and
// reports each on the console ("GeneSpring I/O.\n" in bold dark magenta,
// the option lines in black).  An empty table changes nothing.
void readstartupargs(const std::vector<std::string>& args);

// The whole start-up over `args`: application object when none exists
// (entry 0 as start directory), the interrupt-signal handler, the arguments,
// progress every generation, `tracememory`, the prototypes, the population
// and the instance, bound together (which starts the slave threads).  Ends
// the process with exit code -1 when a prototype cannot be made.  Does
// nothing when a population exists already.
void gastartupargs(const std::vector<std::string>& args);

// Set (to 1) by the interrupt-signal handler; read by nothing: an interrupt
// signal only keeps the process from ending.
extern volatile std::sig_atomic_t interruptsignalseen;
