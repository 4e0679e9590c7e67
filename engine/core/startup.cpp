// Engine start-up and shutdown: the argument table, the start-up procedure,
// the prototypes and the teardown, and their exports.
#include "engine/core/startup.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/application.h"
#include "engine/core/engine_flags.h"
#include "engine/core/export_guard.h"
#include "engine/core/fatal_exit.h"
#include "engine/core/fitness.h"
#include "engine/core/fpu_state.h"
#include "engine/core/groupinfo.h"
#include "engine/core/groupinstance.h"
#include "engine/core/groupoide.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"

startupargtable startupargs;
volatile std::sig_atomic_t interruptsignalseen = 0;

// ---- factories: the deepest class of each chain the engine holds ----------------------

FITTYPE* newfitnessprototype() { return new (std::nothrow) zm3fitness(); }

namespace {

Kvapplication* newcoreapplication() { return new (std::nothrow) Kvapplication(); }
groupinfo* newcoreinfo() { return new (std::nothrow) groupinfo(); }
individual* newcoremaster() { return new (std::nothrow) groupoide(); }
instance* newcoreinstance() { return new (std::nothrow) groupinstance(); }
void nolayers() {}

constexpr startupservicestable defaultstartup{newcoreapplication, newcoreinfo, newcoremaster, newcoreinstance,
                                              nolayers};

}  // namespace

startupservicestable startupservices = defaultstartup;
void resetstartupservices() { startupservices = defaultstartup; }

namespace {

constexpr uint32_t linkcolour = 0x017F007F;  // bold dark magenta

extern "C" void oninterruptsignal(int) { interruptsignalseen = 1; }

void installinterrupthandler() {
    struct sigaction action {};
    action.sa_handler = oninterruptsignal;
    sigemptyset(&action.sa_mask);
    // The handler stays installed for every later signal.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

std::string cut(const std::string& text, size_t most) { return text.size() > most ? text.substr(0, most) : text; }

// The first entry that equals `word`.
bool hasword(const std::vector<std::string>& args, const char* word) {
    for (const std::string& a : args)
        if (a == word) return true;
    return false;
}

// The value of the first entry that begins with `option`; false when none.
bool optionvalue(const std::vector<std::string>& args, const char* option, std::string& value) {
    for (const std::string& a : args) {
        if (a.compare(0, 2, option) == 0) {
            value = cut(a.substr(2), kv_startpathmax);
            return true;
        }
    }
    return false;
}

// A signed decimal number at the start of `text` (leading blanks skipped);
// 0 when there is none.  Values beyond the 32-bit range saturate.
int32_t seedvalue(const std::string& text) {
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Ends the start-up when a prototype could not be made.
void needed(const void* object) {
    if (object) return;
    txtprintf(0xFF, "Low memory at start-up.\n");
    fatalexit(kv_exitnomemory);
}

}  // namespace

void readstartupargs(const std::vector<std::string>& args) {
    if (args.empty()) return;
    uint8_t mode = 0;
    // A later word overrides an earlier one, whatever their places.
    static const struct {
        const char* word;
        uint8_t mode;
    } links[] = {{"GSPRING", 2}, {"GSPRINGC", 3}, {"GSPRINGV", 1}};
    for (const auto& link : links) {
        if (hasword(args, link.word)) {
            mode = link.mode;
            txtprintf(linkcolour, "GeneSpring I/O.\n");
        }
    }
    gslinkmode = mode;
    gslinkmodeatstart = mode;

    std::string value;
    if (optionvalue(args, "-f", value)) {
        parameterspath = value;
        txtprintf(0, "Parameters in %s.\n", value.c_str());
    }
    if (optionvalue(args, "-s", value)) {
        statisticspath = value;
        txtprintf(0, "Stat results into %s.\n", value.c_str());
    }
    if (optionvalue(args, "-t", value)) {
        kmeanstestpath = value;
        txtprintf(0, "k-Means test results into %s.\n", value.c_str());
    }
    if (optionvalue(args, "-w", value)) {
        weightedresultspath = value;
        txtprintf(0, "Weighted results into %s.\n", value.c_str());
    }
    if (optionvalue(args, "-r", value)) {
        runseed = seedvalue(value);
        runseedgiven = 1;
        txtprintf(0, "Run random seed %ld.\n", static_cast<long>(runseed));
    }
}

void gastartupargs(const std::vector<std::string>& args) {
    if (curpopulation) return;
    // A failed allocation gives null (or bad_alloc) at once, never a loop in
    // a handler.
    std::set_new_handler(nullptr);

    if (!curapplication) {
        if (!args.empty()) startdirectory = cut(args[0], kv_startdirectorymax);
        curapplication = startupservices.newapplication();
        needed(curapplication);
    }
    installinterrupthandler();
    readstartupargs(args);

    progresseverygeneration = 1;
    tracememory = kv_starttracememory;
    startupservices.installlayers();

    infoprototype = startupservices.newinfo();
    needed(infoprototype);
    fitnessprototype = newfitnessprototype();
    needed(fitnessprototype);
    masterindi = startupservices.newmaster();
    needed(masterindi);
    needed(masterindi->fitness);
    curpopulation = new (std::nothrow) population(masterindi, kv_startpopulationsize, false, 1);
    needed(curpopulation);
    curinstance = startupservices.newinstance();
    needed(curinstance);
    if (curapplication) curapplication->inst = curinstance;

    curpopulation->setinstance(curinstance);
}

// ---- exports ----------------------------------------------------------------------------

extern "C" {

KV_API int32_t createapplication(const char* startdir) {
    return kvguard<int32_t>(0, [&] {
        startdirectory = cut(startdir ? startdir : "", kv_startdirectorymax);
        if (curapplication) curapplication->destroy();
        curapplication = startupservices.newapplication();
        if (!curapplication) return 0;
        curapplication->inst = curinstance;
        // The silent update check, when the build names an update service.
        if (curapplication->netversionavailable()) curapplication->startworker(0);
        // A population that exists already stays bound to the new object.
        if (curpopulation) {
            curapplication->pop = curpopulation;
            curapplication->master = curpopulation->master;
        }
        return 1;
    });
}

KV_API void deleteapplication(void) {
    kvguard([] {
        if (curapplication) curapplication->destroy();
        curapplication = nullptr;
    });
}

KV_API void setnuberofgaparameters(int32_t n) {
    kvguard([&] {
        startupargs.entries.clear();
        startupargs.entries.shrink_to_fit();
        startupargs.capacity = n > 0 ? static_cast<uint32_t>(n) : 0;
    });
}

KV_API void setgaparameterstring(const char* text) {
    kvguard([&] {
        if (startupargs.entries.size() >= startupargs.capacity) return;
        startupargs.entries.emplace_back(text ? text : "");
    });
}

KV_API int32_t ga_startup(void) {
    kvguard([] {
        gastartupargs(startupargs.entries);
        startupargs = {};
    });
    return 0;
}

KV_API void ga_cleanup(void) {
    kvguard([] {
        population* pop = curpopulation;
        if (!pop) return;
        if (pop->tracefile) {
            std::fflush(pop->tracefile);
            std::fclose(pop->tracefile);
            pop->tracefile = nullptr;
        }
        displayenabled = 0;
        delete pop;
        curpopulation = nullptr;
        // A grouping instance takes the information prototype with it.
        if (curinstance) curinstance->destroy();
        curinstance = nullptr;
        if (infoprototype) infoprototype->destroy();
        infoprototype = nullptr;
        if (masterindi) masterindi->destroy();
        masterindi = nullptr;
        if (fitnessprototype) fitnessprototype->destroy();
        fitnessprototype = nullptr;
        // The application object outlives the engine's objects; it must not
        // keep pointers to them.
        if (curapplication) {
            curapplication->pop = nullptr;
            curapplication->inst = nullptr;
            curapplication->master = nullptr;
        }
    });
}

KV_API void initmainthread(void) { setenginefpustate(); }

}  // extern "C"
