// The list of recent files: nine entries, newest first, each a path or a
// prefixed path (".POP " a population file, ".DTA " a dataset file).  The
// main window shows them as "&1 " .. "&9 " entries in the File menu and,
// identically, in the wizard's Open popup.
//
// Entries keep their whole path: a shortened path would open another file.
// Only the shown caption may be shortened.
//
// Pure: any thread (the main window owns its list on the GUI thread).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zm {

constexpr int32_t kRecentCount = 9;

class recentfiles {
public:
    // Puts `entry` at the head: entry 1 again changes nothing, entry k moves
    // to the head with entries 1..k-1 moving down, a new entry pushes every
    // entry down (the ninth is dropped when all nine are in use).
    void add(const std::string& entry);
    int32_t inuse() const { return inuse_; }
    // Entry n, 1 to 9 (empty when not in use).
    const std::string& entry(int32_t n) const;

private:
    std::array<std::string, kRecentCount> entries_;
    int32_t inuse_ = 0;
};

// How an entry is opened: the file behind its prefix and the task that
// reads it (9 a population, 1 a dataset), the engine's reason for giving up
// its data (9 or 1), and whether the loading state is shown first.
struct recentopen {
    std::string file;
    uint8_t task = 1;
    int32_t reason = 1;
    bool loadingstate = true;
};
recentopen recentopenfor(const std::string& entry);

}  // namespace zm
