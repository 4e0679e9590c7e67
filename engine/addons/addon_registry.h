// ExtAddOns: the registry of the add-on programs, owned by the application
// for its whole life, and everything a run needs between the launcher and
// the read-back of the output: the argument vector, the run's private
// folder with its input file and "output.txt", and the output text.
//
// The add-on folder is "AddOns/" in the per-user data folder
// (user_paths.h).  A folder, or a description file, that other users can
// write (group or world write bits) or that another user owns is refused
// with a message: what runs is decided by those files.
//
// Commands are argument vectors, never a shell line:
//   native: the expanded Executable ("$ZMEXTHOME" followed by '/' or '\'
//           stands for the add-on folder), then the words of Parameters;
//   Java:   "java", "-Duser.dir=<class path>" with ForceUserDir, "-cp" and
//           the class path (';' read as ':'), the words of Parameters, the
//           class (the expanded Executable), the words of JavaParameters.
// Words are separated by blanks; double quotes group a word and are
// dropped; nothing else escapes.  "$ZMEXTAPPTMP" and "$ZMEXTZMTMP" inside a
// word are replaced there by the run's input file path, the word staying
// one argument.  Unbalanced quotes refuse the command with "Disbalanced
// double-quotes in parameters.".
//
// A run's files live in a folder of its own (mkdtemp, mode 0700) inside the
// process's private temporary folder: the input file "ZM_XXXXXX" (mkstemp)
// and "output.txt" beside it.  The folder goes after the read-back, or with
// the task when nothing is read back.
//
// Threads: GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/addons/addon_record.h"

class ExtAddOns {
public:
    static constexpr int32_t maxaddons = 1024;
    // An output read back holds at most this many bytes (1024 MB: a dataset
    // of 200,000 genes and several hundred experiments as text fits).
    static constexpr uint64_t maxoutputbytes = uint64_t(1) << 30;

    // `folder`: the add-on folder (ending with '/' or not); empty for the
    // per-user one.  Creates it when missing and scans it.
    explicit ExtAddOns(const std::string& folder = std::string());
    ~ExtAddOns();
    ExtAddOns(const ExtAddOns&) = delete;
    ExtAddOns& operator=(const ExtAddOns&) = delete;

    int32_t Count() const { return static_cast<int32_t>(entries.size()); }

    // "$ZMEXTHOME" and the one separator behind it at the very start of a
    // text become the add-on folder; any other text is returned unchanged.
    std::string ExpandHome(const std::string& text) const;
    // The argument vector of the add-on into `commandline`; true (nothing
    // built) when the add-on is not valid or its parameters are unbalanced.
    // Without an input file path, the macros stand for a fresh path in a
    // new run folder.
    bool CommandLine(OneAddOn& addon);
    // The launch step: task counter, run folder, input file; 0, or 3 when
    // the input could not be made ("Error, unable to create input.").
    int32_t PrepareRun(OneAddOn& addon);
    // Creates and fills the input file; 0, 1 when the sections could not be
    // written ("NO INDI"), 2 when no file could be made.
    int32_t WriteInputFile(OneAddOn& addon);
    // Reads the selected add-on's output into `outputtext` and deletes the
    // file; 0 read, 1 no add-on selected, 2 output missing or unreadable.
    int32_t ReadOutput();
    // "output.txt" in the run folder.
    std::string OutputPath() const;
    // The folder the program starts in: the Executable's folder (native) or
    // the first entry of the class path (Java); the add-on folder when
    // neither names one.
    std::string WorkFolder(const OneAddOn& addon) const;
    // Removes the run folder with everything in it.
    void EndRun();
    // Runs the launcher modally (addon_launcher.cpp); 0.
    int32_t ShowLauncher();

    std::string folder;  // ends with '/'
    std::vector<std::unique_ptr<OneAddOn>> entries;
    std::vector<std::string> commandline;
    std::string outputtext;
    OneAddOn* selected = nullptr;  // not owned
    std::string contextword;
    int32_t launcherrow = 0;
    int32_t taskcounter = 0;
    std::string runfolder;  // the current run's folder, or empty

private:
    void scan();
    bool makerunfolder();
};

// Splits parameters into words by the rule above, replacing the temporary
// file macros by `tempfile`; false on unbalanced double quotes.
bool splitaddonparameters(const std::string& parameters, const std::string& tempfile,
                          std::vector<std::string>* words);

// Whether a path may decide what runs: owned by the user (or root) and not
// writable by group or others (a group-writable path is refused even when
// the group is the owner's own).
bool addonpathtrusted(const std::string& path);
// Why it may not, for a message: `what` ("The add-on description") and the
// path, the reason, and the command that fixes it; empty when it may.
std::string addonpathdoubt(const std::string& path, const char* what);
