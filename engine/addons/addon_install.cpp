/*
 * Connects the add-on subsystem to the application by filling its callback slots with functions
 * that fetch the one registry when called. A run passes through them in order: the launcher or the
 * earlier selection names the add-on, the command line is built, the program is spawned, and the
 * output is read back if the add-on returns any. Between these calls the registry carries the
 * state: the selected entry, the command line and the run folder.
 */
#include "engine/addons/addon_install.h"

#include <memory>
#include <new>

#include "engine/addons/addon_registry.h"
#include "engine/addons/addon_wait_window.h"
#include "engine/addons/spawner.h"
#include "engine/app/application_seams.h"
#include "engine/app/chip_application.h"
#include "engine/core/application.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/chip_services.h"

namespace {

// Access to the slot is kept apart from making the registry, so that setaddonregistry can fill or
// empty it without building one first.
std::unique_ptr<ExtAddOns>& registryslot() {
    static std::unique_ptr<ExtAddOns> r;
    return r;
}

void describe(const OneAddOn& a, addonchoice* c) {
    c->name = a.description;
    c->inputpath = a.inputfilepath;
    // A command that names its input file reads it there, not on its
    // standard input.
    c->takesinput = a.hasinput && !a.commandnamesinput;
    c->returnsresults = a.hasoutput;
    c->resultkind = a.outputtype;
}

}  // namespace

ExtAddOns* addonregistry() {
    auto& r = registryslot();
    // A failed allocation leaves the slot empty, so the next call tries again. The same happens
    // after setaddonregistry(nullptr): the next call makes a new registry.
    if (!r) r.reset(new (std::nothrow) ExtAddOns());
    return r.get();
}

// The old registry is destroyed here, so pointers obtained from addonregistry() earlier must not
// be used afterwards.
void setaddonregistry(ExtAddOns* registry) { registryslot().reset(registry); }

void installaddons() {
    spawnwaiter = waitforaddon;
    addonseam.registry = [] { return addonregistry() != nullptr; };
    addonseam.showlauncher = [](addonchoice* c) {
        ExtAddOns* r = addonregistry();
        if (!r) return false;
        r->ShowLauncher();
        // ShowLauncher clears the selection before its window opens, so a choice left from an
        // earlier launch cannot pass this test.
        if (!r->selected) return false;
        describe(*r->selected, c);
        return true;
    };
    addonseam.selected = [](addonchoice* c) {
        ExtAddOns* r = addonregistry();
        if (!r || !r->selected) return false;
        describe(*r->selected, c);
        return true;
    };
    addonseam.commandline = [](std::string* line) -> int32_t {
        ExtAddOns* r = addonregistry();
        // A nonzero result of CommandLine is a failure. The run is ended at once and *line stays
        // untouched.
        if (!r || !r->selected || r->CommandLine(*r->selected)) {
            if (r) r->EndRun();
            return 1;
        }
        *line = quotedarguments(r->commandline);
        return 0;
    };
    addonseam.outputpath = [] {
        ExtAddOns* r = addonregistry();
        return r ? r->OutputPath() : std::string();
    };
    // The command line passed in is ignored: the arguments come from the registry, so the
    // commandline callback must have succeeded first.
    addonseam.spawn = [](const std::string&, const std::string& stdinpath, const std::string& outputpath) -> int32_t {
        ExtAddOns* r = addonregistry();
        if (!r || !r->selected) return spawnfailed;
        const OneAddOn& a = *r->selected;
        spawnrequest q;
        q.arguments = r->commandline;
        q.description = a.description;
        q.inputpath = stdinpath;
        q.keepinput = a.commandnamesinput;
        // Waiting is tied to output: only an add-on with output has something to read back.
        q.wait = a.hasoutput;
        q.outputpath = outputpath;
        q.workfolder = r->WorkFolder(a);
        q.cleanupfolder = r->runfolder;
        const int32_t result = spawnprogram(q);
        if (result == spawnstarted && a.hasoutput) return result;  // the read-back ends the run
        if (result == spawnstarted || result == spawnabandoned)
            r->runfolder.clear();  // the task removes its folder when it ends
        else
            r->EndRun();
        return result;
    };
    addonseam.readoutput = [](std::string* text) -> int32_t {
        ExtAddOns* r = addonregistry();
        if (!r) return 1;
        const int32_t result = r->ReadOutput();
        // The run ends after the read, on failure too. The text is copied only afterwards, so
        // EndRun must leave outputtext alone.
        r->EndRun();
        if (result == 0) *text = r->outputtext;
        return result;
    };
    chipservices.registertools = [] { hostcb.registertool("External Program Launcher"); };
    chipservices.runaddon = []() -> intptr_t {
        // The cast gives null when there is no application or it is of another type; the tool then
        // returns 0.
        auto* app = dynamic_cast<chipapplication*>(curapplication);
        return app && app->runaddon() ? 1 : 0;
    };
}
