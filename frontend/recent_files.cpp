/*
 * Keeps a newest-first list by shifting strings inside a fixed array, and splits a stored entry
 * into its path and the settings of the task that opens it.
 */
#include "frontend/recent_files.h"

namespace zm {

void recentfiles::add(const std::string& entry) {
    int32_t at = -1;
    for (int32_t i = 0; i < inuse_; ++i)
        if (entries_[static_cast<size_t>(i)] == entry) at = i;
    if (at == 0) return;
    if (at < 0) {
        if (inuse_ < kRecentCount) ++inuse_;
        at = inuse_ - 1;
    }
    // The shift overwrites only the entry's old copy or the last slot: adding C to A, B, C gives
    // at = 2 and then C, A, B.
    for (int32_t i = at; i > 0; --i) entries_[static_cast<size_t>(i)] = entries_[static_cast<size_t>(i - 1)];
    entries_[0] = entry;
}

const std::string& recentfiles::entry(int32_t n) const {
    static const std::string none;
    if (n < 1 || n > inuse_) return none;
    return entries_[static_cast<size_t>(n - 1)];
}

recentopen recentopenfor(const std::string& entry) {
    recentopen r;
    if (entry.rfind(".POP ", 0) == 0) {
        r.file = entry.substr(5);
        r.task = 9;
        r.reason = 9;
        r.loadingstate = false;
    } else if (entry.rfind(".DTA ", 0) == 0) {
        r.file = entry.substr(5);
        r.loadingstate = false;
    } else {
        r.file = entry;
    }
    return r;
}

}  // namespace zm
