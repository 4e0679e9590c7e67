// Engine-wide values that start-up takes from the host: the program path,
// the GeneSpring link words and the engine options -f, -s, -t, -w and -r.
//
// Start-up (`ga_startup`) fills them once from its argument table; the
// problem layers read them.  Until start-up runs they hold their initial
// values (no link, no paths, no seed).
//
// Link modes: 0 none, 1 "GSPRINGV", 2 "GSPRING", 3 "GSPRINGC".  The mode
// may drop to 0 later (the user loads other data); `gslinkmodeatstart`
// keeps what was given at start.
//
// Paths are kept as given (at most `kv_startpathmax` characters); a path in
// the Windows form (backslashes, a drive letter) is mapped when it is used,
// not here.
//
// Threads: written on the GUI thread before any run thread exists (the link
// mode also on the run thread while no run is active); read anywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Characters kept of each option path.
constexpr size_t kv_startpathmax = 255;
// Characters kept of the program path.
constexpr size_t kv_startdirectorymax = 1024;

// The program path (or start directory) given to `createapplication`, or
// entry 0 of the argument table.
extern std::string startdirectory;

extern std::atomic<uint8_t> gslinkmode;
extern uint8_t gslinkmodeatstart;

extern std::string parameterspath;       // -f: the parameter file; empty: the default
extern std::string statisticspath;       // -s: run statistics (a batch run: no dialogs)
extern std::string kmeanstestpath;       // -t
extern std::string weightedresultspath;  // -w
extern int32_t runseed;                  // -r: applied once at the next data preparation
extern uint8_t runseedgiven;

// The folder of `startdirectory`: the text up to and including its last '/'
// or '\\' (the program's own path cut after its last separator); empty when
// it has none.
std::string programfolder();

// A file name taken in the program folder: a name that is already a path
// (it holds '/' or '\\') is returned with backslashes turned into '/'
// (a leading drive letter is dropped); a bare name gets `programfolder()`
// in front.
std::string inprogramfolder(const std::string& name);

// The shipped, read-only content folder `name` of the installation
// ("<prefix>/share/zelmarinth/<name>/", ending in '/'): found beside the
// engine library itself ("<prefix>/lib/../share/..."), whatever path the
// program was started by, else from `programfolder()`; empty when neither
// holds it.
std::string shippedfolder(const std::string& name);
