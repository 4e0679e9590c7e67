// The wizard's phases and the engine's toolbar request, as pure decisions.
//
// The main window reports its phase as a state number 0..17 (4 unused):
// 0 waiting for data, 1 waiting in the external-data mode, 2 waiting for the
// welcome phase, 3 loading, 5 a solution is shown, 6 data loaded without a
// solution, 7 optimising, 8 saving, 9 another task, 10 a tool runs, 11 stop
// requested, 12 population viewing, 13 closing, 14 on hold, 15..17 the
// engine's own toolbar states.  `presentwizardstate` says, for one state,
// what every wizard button, the explanation texts and the progress bar
// become and which front-end flags change; the wizard panel applies it to
// its widgets.
//
// Button looks: on = enabled, raised, not pressed; off = disabled and flat;
// pressed = enabled, pressed and held down; held = enabled, pressed but
// releasable.
//
// Pure functions; the fields are the main window's and live on the GUI
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zm {

enum class buttonlook : uint8_t { unchanged, on, off, pressed, held };

using explaintexts = std::array<std::string, 6>;

// What the presenter keeps between calls (fields of the main window).
struct wizardfields {
    uint8_t current = 0;
    uint8_t beforehold = 0;
    uint8_t beforeclose = 0;
    uint8_t deferred = 0;
    int32_t lockcount = 0;
};

// The front-end values a state depends on.
struct wizardinputs {
    bool DataLoaded = false;
    bool EngineOwnsToolbar = false;
    bool ToolRunning = false;
    bool WelcomeOff = false;
    bool WelcomeShown = false;
    bool ExternalDataMode = false;
    bool OptimisedOnce = false;
    int32_t PopulationSize = 16;
    std::string name;          // the product name the engine reports ("" when none)
    explaintexts enginetexts;  // the engine's six texts (states 15..17)
    bool parametersshown = false;   // the parameter editor is on screen (state 3)
    bool popinitunfinished = false; // population initialisation below its maximum (state 7)
};

struct wizardview {
    bool deferred = false;  // only stored as the deferred state; nothing shown
    buttonlook open = buttonlook::unchanged;
    buttonlook project = buttonlook::unchanged;
    buttonlook exit = buttonlook::unchanged;
    buttonlook run = buttonlook::unchanged;
    buttonlook stop = buttonlook::unchanged;
    buttonlook save = buttonlook::unchanged;
    buttonlook hold = buttonlook::unchanged;
    buttonlook view = buttonlook::unchanged;
    std::optional<bool> openpopup;       // the Open button's recent-files popup
    bool viewnavigation = false;         // best, previous and next shown
    std::optional<bool> searchentry;     // enabled / disabled
    std::optional<bool> dataloaded;      // new value of `DataLoaded`
    int32_t filecommands = 0;            // +1 lock, -1 unlock
    std::optional<explaintexts> texts;   // none: unchanged
    bool progressbar = false;
};

// Presents `state`; updates the fields (current, before hold, before
// closing, deferred).
wizardview presentwizardstate(wizardfields& fields, uint8_t state, const wizardinputs& in);

// The engine's six toolbar flags (Open, Run, Stop, Save, Info, Exit) as a
// string of '0' and '1'.
std::string toolbarflagstring(const uint8_t* flags);
// The state a flag string shows: 15 for "000001", 16 for "100111", 17 for
// "000011", 0 for any other string.
uint8_t toolbarstatefor(const std::string& flags);

// The file-command lock: `lock` raises the count; `unlock` lowers it and
// answers true (re-enable the commands) unless it was already 0 or less.
void lockfilecommands(wizardfields& fields);
bool unlockfilecommands(wizardfields& fields);

}  // namespace zm
