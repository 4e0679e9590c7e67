// The child-process spawner of the add-ons: starts a program from an
// argument vector (never through a shell), optionally feeds a file into its
// standard input through a pipe, sends its standard output and standard
// error into files, waits for it behind the waiting window when asked, and
// cleans up after it (closes every descriptor, deletes the input file,
// frees its task slot).
//
// Task slots: a fixed table of 16 (`prgspawnslots`), so at most 16 children
// are followed at a time.  Every started child gets a watcher thread that
// alone reaps it (`waitpid`) and then publishes the slot's `ended` flag; a
// slot is free again only when its watcher has finished, so a new launch
// never ends a running child.  A feeding writer thread sends the input file
// in 4096-byte blocks and stops at the end of the file, when the child
// closes its input (EPIPE; SIGPIPE is ignored in the engine and reset to
// its default in the child) or when its slot asks it to stop.
//
// The child: its own session and process group (it outlives an abandoned
// wait and gets no terminal signals meant for the engine), its current
// folder the add-on's work folder, only descriptors 0, 1 and 2 open (the
// pipe or the engine's own input, the output files or the engine's own).
//
// At unload (`prgspawnshutdown`, also run by the table's destructor) every
// child still running gets SIGTERM, SIGKILL a second later, and is reaped.
//
// Threads: `spawnprogram`, `prgspawnslotfree`, `prgspawnjoin` and
// `prgspawnshutdown` on the caller's (GUI) thread; the watcher and writer
// threads are the spawner's own; `ended` may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Result codes of `spawnprogram`.
enum : int32_t {
    spawnstarted = 0,       // started; when waiting was asked, the child has ended
    spawnnoslot = 1,        // no free task slot
    spawnabandoned = 2,     // waited, and the user abandoned the task
    spawnfailed = 247,      // the process could not be created
    spawnstderrfile = 249,  // the standard-error file could not be created
    spawnstdoutfile = 251,  // the standard-output file could not be created
    spawnnopipe = 254,      // the standard-input pipe could not be created
    spawnnoinput = 255,     // the standard-input file could not be opened
};

struct spawnrequest {
    std::vector<std::string> arguments;  // arguments[0] is the program; a name without '/' is looked up on PATH
    std::string description;             // shown by the waiting window
    std::string inputpath;               // fed through a pipe to standard input; empty: the engine's own input
    bool keepinput = false;              // the input file survives the task
    bool wait = false;                   // wait behind the waiting window
    std::string outputpath;              // standard output into this file (replaced); empty: the engine's
    std::string errorpath;               // standard error likewise
    std::string workfolder;              // the child's current folder; empty: the engine's
    int32_t slot = -1;                   // a slot to use (0..15), -1 for the first free one
    // Removed with everything in it when the task ends, unless the caller
    // waited for the child and was not abandoned (it reads its output there
    // and removes the folder itself); empty: none.
    std::string cleanupfolder;
};

constexpr int32_t prgspawnslots = 16;

// Starts the child; one of the codes above.  Failures before the child
// exists write their text-log line (colour 255) where the code has one and
// start nothing.
int32_t spawnprogram(const spawnrequest& request);

// The waiting window's part: shows it with the description until `ended`
// becomes true (true) or the user abandons the task (false).  Installed by
// the waiting window; tests replace it.
using spawnwaitfn = bool (*)(const std::string& description, const std::atomic<bool>* ended);
extern spawnwaitfn spawnwaiter;

// False while the slot's child (or its watcher) still runs.
bool prgspawnslotfree(int32_t slot);
// The slot's ended flag (true also for a slot never used); null out of range.
const std::atomic<bool>* prgspawnended(int32_t slot);
// The process id of the slot's child while it is not reaped, else 0.
int32_t prgspawnpid(int32_t slot);
// Blocks until the slot's watcher has finished (child reaped, input file
// handled); nothing for a free slot.
void prgspawnjoin(int32_t slot);
// Ends every running child (SIGTERM, SIGKILL after a second) and reaps it.
void prgspawnshutdown();

// The words of a command line as the text log shows them: each between
// double quotes, separated by blanks.
std::string quotedarguments(const std::vector<std::string>& arguments);
