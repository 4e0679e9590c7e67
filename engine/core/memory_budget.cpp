#include "engine/core/memory_budget.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The number of kB a line "<key>: <n> kB" of a /proc file gives; false when
// the key is not there.
bool kilobytesof(const char* path, const char* key, uint64_t& bytes) {
    std::ifstream in(path);
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, n, key) != 0 || line.size() <= n || line[n] != ':') continue;
        char* end = nullptr;
        const unsigned long long kb = std::strtoull(line.c_str() + n + 1, &end, 10);
        if (end == line.c_str() + n + 1) return false;
        bytes = uint64_t(kb) * 1024u;
        return true;
    }
    return false;
}

}  // namespace

uint64_t memorybudget() {
    if (const char* forced = std::getenv("ZELMARINTH_MEMORY_BUDGET")) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(forced, &end, 10);
        if (end != forced && *end == '\0') return uint64_t(v);
    }
    uint64_t budget = UINT64_MAX;
    uint64_t available = 0;
    // A quarter is left to the rest of the program and the machine's other
    // work; the estimate does not count the allocator's own overhead either.
    if (kilobytesof("/proc/meminfo", "MemAvailable", available)) budget = available / 4 * 3;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        uint64_t used = 0;
        kilobytesof("/proc/self/status", "VmSize", used);
        const uint64_t cap = uint64_t(limit.rlim_cur);
        const uint64_t left = cap > used ? (cap - used) / 8 * 7 : 0;
        if (left < budget) budget = left;
    }
    return budget;
}

std::string memorytext(uint64_t bytes) {
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int u = 0;
    while (v >= 1024.0 && u < 4) {
        v /= 1024.0;
        ++u;
    }
    char text[32];
    if (u == 0 || v >= 10.0)
        std::snprintf(text, sizeof text, "%.0f %s", v, units[u]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
    return text;
}
