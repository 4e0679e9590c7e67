// Exports that save results.
//
// A solution file is written into a temporary file beside the target and
// renamed over it only when every write succeeded: a failed save leaves the
// old file as it was, says so, and leaves no partial file behind.
#include <cerrno>
#include <cstring>

#include "engine/core/engine_flags.h"
#include "engine/core/export_guard.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/replacing_file.h"

#define EM "\xE6"

namespace {

// Writes `indi`'s solution to `path`; true when the file is complete.  A
// failure says which file and why (the system's reason: a full disk, a
// folder in the file's place, no right to write).
bool writesolution(individual* indi, const char* path) {
    if (!path || !*path) {
        showmsg(-1, "Can't open \"%s\" for writing.", path ? path : "");
        return false;
    }
    replacingfile file;
    if (!file.open(path)) {
        showmsg(-1, "Can't open \"%s\" for writing: %s.", path, std::strerror(errno));
        return false;
    }
    errno = 0;
    const bool written = indi->savesolution(file.file());
    int why = errno;
    if (!written || !file.commit()) {
        if (written) why = errno;
        file.abandon();
        showmsg(-1, EM "Can't write" EM " the solution to\n%s:\n%s.", path,
                why ? std::strerror(why) : "the result could not be written");
        return false;
    }
    return true;
}

// The member at rank n - 1 of the last ranking (n > 0), the master
// individual for n = 0; null when there is none.
individual* rankedindividual(int32_t n) {
    if (n == 0) return masterindi;
    const population* pop = curpopulation;
    if (!pop || n < 0 || static_cast<uint32_t>(n) > pop->nbrindis) return nullptr;
    uint32_t k = pop->rankorder[static_cast<uint32_t>(n) - 1];
    return k < pop->nbrindis ? pop->indi[k] : nullptr;
}

// A save export's body with the saving mark set, cleared on every way out.
template <class F>
int32_t whilesaving(F&& body) {
    struct mark {
        mark() { saving = 1; }
        ~mark() { saving = 0; }
    } on;
    return kvguard<int32_t>(0, body);
}

}  // namespace

extern "C" {

KV_API int32_t beforesavesolution(void) {
    abortflag = 0;
    return whilesaving([] { return masterindi ? masterindi->beforesavesolution() : 0; });
}

KV_API int32_t beforesavesolutionGUIthread(void) {
    abortflag = 0;
    return kvguard<int32_t>(0, [] { return masterindi ? masterindi->beforesavesolutionGUIthread() : 0; });
}

KV_API int32_t savesolutiondirect(void) {
    abortflag = 0;
    return whilesaving([] { return masterindi ? masterindi->savesolutiondirect() : 0; });
}

KV_API int32_t savesolution(const char* path) {
    abortflag = 0;
    return whilesaving([&]() -> int32_t {
        individual* master = masterindi;
        if (!master) return 0;
        const int32_t own = master->savesolutionas(path);
        if (own == 0 || (own < 0 && !writesolution(master, path))) return 0;
        if (curpopulation) curpopulation->marksaved();
        master->aftersavesolution(path);
        return 1;
    });
}

KV_API const char* resultproblem(void) {
    return kvguard<const char*>(nullptr, []() -> const char* {
        if (!masterindi) return "No data were analysed.";
        return masterindi->resultproblem();
    });
}

KV_API const char* savepathproblem(const char* path) {
    return kvguard<const char*>(nullptr, [&]() -> const char* {
        return masterindi ? masterindi->savepathproblem(path) : nullptr;
    });
}

KV_API int32_t savesolindi(int32_t n, const char* path) {
    abortflag = 0;
    return whilesaving([&]() -> int32_t {
        individual* indi = rankedindividual(n);
        if (!indi || !writesolution(indi, path)) return 0;
        if (n == 0 && curpopulation) curpopulation->marksaved();
        return 1;
    });
}

KV_API int32_t saveinstance(const char* path) {
    abortflag = 0;
    return kvguard<int32_t>(0, [&]() -> int32_t {
        if (!curinstance) return 0;
        return curinstance->saveinstance(reinterpret_cast<intptr_t>(path), curpopulation) ? 1 : 0;
    });
}

KV_API int32_t savepopulation(const char* path) {
    abortflag = 0;
    kvguard([&] { showmsg(-1, "Tried to save population\nto %s", path ? path : ""); });
    return 0;
}

// Nothing is loaded, so the displays stay as they were.
KV_API int32_t loadpopulation(const char* path) {
    abortflag = 0;
    kvguard([&] { showmsg(-1, "Tried to load population\nfrom %s", path ? path : ""); });
    return 0;
}

KV_API const char* getsavefilefilter(void) {
    return kvguard<const char*>(nullptr, [] { return masterindi ? masterindi->getsavefilefilter() : nullptr; });
}

}  // extern "C"
