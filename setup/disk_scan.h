// The search for a GeneSpring installation (`ScanDisk`): a walk of one file
// system for a folder named "GeneSpring" whose "data" folder holds
// "GeneSpring.exe" and a "Programs" folder.
//
// The walk uses absolute paths, follows no symbolic link, stays on the file
// system it starts on and skips names that begin with "."; entries are
// taken in name order.  The stop flag is read before every entry.  Each
// copy found goes to the `found` hook with its program folder
// (".../GeneSpring/data/Programs"); the hooks run on the walking thread,
// and the dialog's hooks pass them on to the GUI thread.
//
// Threads: `run` on one thread at a time; `stop` from any.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pellisto {

// What the scan dialog offers in place of drives: the mounted disk file
// systems (/proc/self/mounts, devices under /dev) and the home folder.
struct scanroot {
    std::string label;
    std::string path;
};
std::vector<scanroot> scanroots();
// The same from a mounts table's text (tests).
std::vector<scanroot> scanrootsof(const std::string& mounts, const std::string& home);

class genespringscan {
public:
    struct hooks {
        std::function<void(const std::string& name)> folder;  // the folder being entered
        std::function<void(int32_t)> deepest;
        std::function<void(int32_t)> folders;
        std::function<void(int32_t)> files;  // every 100 files
        std::function<void(const std::string& programs)> found;
    };

    std::atomic<bool> stop{false};
    int32_t found = 0;
    int32_t deepest = 0;
    int32_t foldercount = 0;
    int32_t filecount = 0;

    // Walks the tree under `root`; false when it cannot be opened.
    bool run(const std::string& root, const hooks& h);

private:
    void walk(const std::string& folder, int32_t depth, unsigned long device, const hooks& h);
};

}  // namespace pellisto
