/*
 * Turns a state number and the front end's current values into a view of what to change, without
 * touching a widget. A call first decides whether the state must wait for the engine, then records
 * it in the fields, then picks the button looks and last the texts, so a deferred state leaves the
 * current one as it was. The flag functions turn the engine's six bytes into a string, and that
 * into a state to present. The view merely asks for a file-command lock or unlock; the count
 * itself moves in the two functions at the end.
 */
#include "frontend/wizard_state.h"

namespace zm {
namespace {

using bl = buttonlook;

// False marks the states that are shown even while the engine holds the toolbar. Any other number
// waits: 7 is stored for later, while 3 goes through.
bool deferrable(uint8_t state) {
    switch (state) {
        case 3:
        case 8:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17: return false;
        default: return true;
    }
}

explaintexts textsfor(uint8_t state, const wizardinputs& in) {
    const std::string& name = in.name;
    explaintexts t;
    // The same test as in `presentwizardstate`; change both together, or the text may offer a Run
    // button that is disabled.
    const bool viewonly = in.PopulationSize <= 1;
    switch (state) {
        case 0:
        case 1:
        case 2:
            t[0] = name + " is waiting for data to optimize.";
            t[3] = "Choose a data file, or exit " + name + ".";
            break;
        case 3:
            t[0] = "Your data is being loaded and the algorithm is being";
            t[1] = "initialized.";
            if (!in.parametersshown) {
                t[3] = "You must wait for the initialization to complete.";
                t[4] = "You can also abort and exit " + name + ".";
            } else {
                t[3] = "You must first specify parameters that " + name;
                t[4] = "needs to load your data.";
                t[5] = "You can also abort and exit " + name + ".";
            }
            break;
        case 5:
        case 6:
            // Tested before the state number, so with a population of 1 the states 5 and 6 give
            // the same text.
            if (viewonly) {
                t[0] = name + " has loaded your data. They can be";
                t[1] = "viewed in the graphic windows (do try right-clicks).";
                t[3] = "When you are finished viewing the data, you can";
                t[4] = "exit " + name + ".";
            } else if (state == 6) {
                t[0] = "Your data have been loaded, and are shown in the";
                t[1] = "graphic windows, where you can click for more detail (do try right-clicks).";
                t[2] = "Note: No solution to your problem is available at this stage.";
                t[3] = "You should run the optimization process by clicking";
                t[4] = "the Run button (Ctrl-E), to obtain a solution to your problem.";
                t[5] = in.ExternalDataMode ? "You can also exit " + name + "."
                                           : "You can also load another data set, or exit " + name + ".";
            } else if (in.OptimisedOnce) {
                // Only state 5 gets this far; `OptimisedOnce` tells a stopped run from the first
                // solution after initialization.
                t[0] = "The optimization process is now stopped. A solution";
                t[1] = "to your problem is available, it is being shown in the graphic windows, where";
                t[2] = "you can click for more detail (do try right-clicks).";
                t[3] = "You can continue the optimization process to try to";
                if (in.ExternalDataMode) {
                    t[4] = "obtain even better solutions. You can save the current solution.";
                    t[5] = "You can also exit " + name + ".";
                } else {
                    t[4] = "obtain even better solutions. You can save the current solution. You can";
                    t[5] = "also load another data set, or exit " + name + ".";
                }
            } else {
                t[0] = "The algorithm has been initialized. A first solution to";
                t[1] = "your problem is available, it is being shown in the graphic windows, where";
                t[2] = "you can click for more detail (do try right-clicks).";
                t[3] = "You should run the optimization process by clicking";
                t[4] = "the Run button (Ctrl-E), to improve this first solution. You can save the current";
                t[5] = in.ExternalDataMode ? "solution. You can also exit " + name + "."
                                           : "solution. You can also load another data set, or exit " + name + ".";
            }
            break;
        case 7:
            t[0] = name + " is now searching for better solutions";
            t[1] = "to your problem. The current best solution is shown in the graphic windows.";
            t[3] = "You can stop the optimization process, or abort";
            t[4] = "and exit " + name + ".";
            break;
        case 8:
        case 9:
        case 10:
            t[0] = name + " is executing a task for you.";
            t[3] = "Please wait for the completion of the task.";
            t[4] = "You can also abort and exit " + name + ".";
            break;
        case 11:
            t[0] = "Your request to stop has been detected.";
            t[1] = "The optimization process is finishing the current step.";
            t[3] = "You must wait for the end of the current iteration.";
            t[4] = "You can also abort and exit " + name + ".";
            break;
        case 12:
            t[0] = name + " is in the population viewing mode.";
            t[1] = "The navigation buttons beside the view button allow to cycle through all";
            t[2] = "current solutions.";
            t[3] = "Use the Window menu to open more windows,";
            t[4] = "click in the graphics for more detail (do try right-clicks). Press STOP";
            t[5] = "or hit ESC to quit the viewing mode and return to normal operation.";
            break;
        case 14:
            t[0] = name + " is on hold, all operation is suspended.";
            t[3] = "Click the Hold (red hand) button again to resume";
            t[4] = "operation. You can also abort and exit " + name + ".";
            break;
        case 15:
        // The engine's six lines replace the array as they are, empty ones included.
        case 16:
        case 17: t = in.enginetexts; break;
        default: break;
    }
    return t;
}

}  // namespace

wizardview presentwizardstate(wizardfields& f, uint8_t state, const wizardinputs& in) {
    wizardview v;
    // While the engine holds the toolbar, only its own states and the ones
    // that must show at once are presented; the rest wait for its release.
    if (in.EngineOwnsToolbar && !in.ToolRunning && deferrable(state)) {
        // Only the latest waiting state is kept: 5 followed by 7 leaves 7. `current` is not
        // touched, so it still names the state last presented.
        f.deferred = state;
        v.deferred = true;
        return v;
    }
    // Until the welcome phase is off or has been shown, states that would enable Exit leave it as
    // it is.
    const bool allowed = in.WelcomeOff || in.WelcomeShown;
    const bl exiton = allowed ? bl::on : bl::unchanged;

    // Must run before `current` is overwritten. Going from 7 to 14 stores 7; a second 14 finds 14
    // as the current state and keeps the 7, so the state to resume is not lost.
    if (state == 14 && f.current != 13 && f.current != 14) f.beforehold = f.current;
    if (state == 13) f.beforeclose = f.current;
    f.current = state;

    // Unlike the optional fields, this one has no value for unchanged, so each state that is not
    // deferred decides it anew. State 7 shows the bar only while the population is still being
    // initialised.
    v.progressbar = state == 3 || state == 6 || state == 15 || (state == 7 && in.popinitunfinished);
    // These numbers have no looks or texts. They are still recorded as current above, and the view
    // carries just the progress bar decision.
    if (state > 17 || state == 4) return v;


    const bool viewonly = in.PopulationSize <= 1;
    // Open, Project, Exit, Run, Stop, Save, Hold; the View button is off
    // in every state but 5, 6 and 12.
    const auto set = [&v](bl open, bl project, bl exit, bl run, bl stop, bl save, bl hold) {
        v.open = open;
        v.project = project;
        v.exit = exit;
        v.run = run;
        v.stop = stop;
        v.save = save;
        v.hold = hold;
        // Written on each call, so a case that wants another look for View must assign it after
        // calling `set`.
        v.view = bl::off;
    };
    const bl u = bl::unchanged;
    switch (state) {
        case 0:
            set(bl::on, bl::on, exiton, bl::off, bl::off, bl::off, bl::off);
            v.openpopup = true;
            v.searchentry = false;
            v.dataloaded = false;
            // Asks for the unlock that answers the +1 of states 1 and 2. `f.lockcount` does not
            // change here; the caller has to act on the request.
            v.filecommands = -1;
            break;
        // The two waiting states differ in Exit alone: 2 disables it, 1 leaves it as it was.
        case 1:
        case 2:
            set(bl::off, u, state == 2 ? bl::off : u, bl::off, bl::off, bl::off, bl::off);
            v.openpopup = false;
            v.searchentry = false;
            v.dataloaded = false;
            v.filecommands = 1;
            break;
        // `dataloaded` stays unset, so the caller's flag keeps its value while loading goes on.
        case 3:
            set(bl::pressed, u, exiton, bl::off, bl::off, bl::off, bl::on);
            v.openpopup = false;
            v.searchentry = false;
            break;
        // Both states give the same buttons; they differ in the texts and in the progress bar,
        // which 6 shows and 5 does not.
        case 5:
        case 6:
            set(bl::on, bl::on, exiton, viewonly ? bl::off : bl::on, bl::off, bl::on, bl::off);
            v.view = viewonly ? bl::off : bl::on;
            v.openpopup = true;
            v.searchentry = true;
            v.dataloaded = true;
            break;
        case 7:
            set(bl::off, u, exiton, bl::pressed, bl::on, bl::off, bl::on);
            v.searchentry = true;
            break;
        case 8:
            set(bl::off, u, exiton, bl::off, bl::off, bl::held, bl::on);
            v.searchentry = false;
            break;
        // Same as state 10 except for Hold, which can be used here and is disabled there.
        case 9:
            set(bl::off, bl::off, exiton, bl::pressed, bl::off, bl::off, bl::on);
            v.searchentry = true;
            break;
        case 10:
            set(bl::off, bl::off, exiton, bl::pressed, bl::off, bl::off, bl::off);
            v.searchentry = true;
            break;
        case 11:
            set(bl::off, bl::off, exiton, bl::off, bl::held, bl::off, bl::on);
            v.searchentry = true;
            break;
        // Stop is the one big button left enabled besides the pressed View, because it ends the
        // viewing mode. No other state sets `viewnavigation`, so presenting the next one clears
        // it.
        case 12:
            set(bl::off, bl::off, bl::off, bl::off, bl::on, bl::off, bl::off);
            v.view = bl::pressed;
            v.viewnavigation = true;
            v.searchentry = true;
            break;
        case 13:
            set(bl::off, bl::off, allowed ? bl::held : u, bl::off, bl::off, bl::off, bl::off);
            v.searchentry = false;
            break;
        case 14:
            set(bl::off, bl::off, exiton, bl::off, bl::off, bl::off, bl::pressed);
            v.searchentry = true;
            break;
        // Same button looks as state 3, but the search entry is left alone and the texts come from
        // the engine.
        case 15:
            set(bl::pressed, u, exiton, bl::off, bl::off, bl::off, bl::on);
            v.openpopup = false;
            break;
        case 16:
            set(bl::on, bl::on, exiton, bl::off, bl::off, bl::on, bl::off);
            v.openpopup = true;
            v.searchentry = true;
            v.dataloaded = true;
            break;
        case 17: set(bl::off, bl::off, exiton, bl::off, bl::off, bl::off, bl::on); break;
        default: break;
    }
    // While closing, the optional stays empty, so the texts of the previous state remain on
    // screen.
    if (state != 13) v.texts = textsfor(state, in);
    return v;
}

// A null pointer gives "000000"; otherwise six bytes must be readable. Any nonzero byte counts as
// set: 0,0,0,0,1,2 gives "000011", which `toolbarstatefor` turns into 17.
std::string toolbarflagstring(const uint8_t* flags) {
    std::string s(6, '0');
    if (!flags) return s;
    for (size_t i = 0; i < 6; ++i) s[i] = flags[i] ? '1' : '0';
    return s;
}

// The whole string must match. The 0 for no match is also the number of the state waiting for
// data, so the result alone does not tell them apart.
uint8_t toolbarstatefor(const std::string& flags) {
    if (flags == "000001") return 15;
    if (flags == "100111") return 16;
    if (flags == "000011") return 17;
    return 0;
}

void lockfilecommands(wizardfields& f) { ++f.lockcount; }

// With a count of 2 the first call leaves 1 and already answers true. At 0 the count stays put, so
// a surplus unlock cannot cancel a later lock.
bool unlockfilecommands(wizardfields& f) {
    if (f.lockcount <= 0) return false;
    --f.lockcount;
    return true;
}

}  // namespace zm
