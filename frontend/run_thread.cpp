/*
 * Runs engine tasks on a worker thread and keeps the main window in step with them.
 * startrunthread() waits for the previous thread and starts a new `GArun`, whose run() takes the
 * task code from `fs`, makes the engine call and, while looping is on, repeats as task 4. Loads
 * can lead straight into optimise(), which changes the code to 7. Window work is handed to the GUI
 * thread in a fixed order: DoRunStarted, the task's own updates, DoRunEnded, an unattended save if
 * asked for, DoRunFinished.
 */
#include "frontend/run_thread.h"

#include <QToolButton>

#include <memory>

#include "engine/korvexa.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/interrupt_signals.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/text_log.h"
#include "frontend/wizard_panel.h"

namespace zm {

// Status texts from before a task, put back or shown again when it is over. DoRunStarted fills
// them for tasks 4, 8 and 13, and the loop in run() renews panel2 before each repeat.
savedpanels taskpanels;

namespace {

// A finished thread object stays here until the next start replaces it, so its state can still be
// asked for.
std::unique_ptr<GArun> current;

TForm1* mainwin() { return TForm1::instance(); }

// Runs a GUI-thread body of the run thread, marked so that the graphics
// windows ignore mouse moves meanwhile.
template <typename F>
void synced(F&& f) {
    // A held run thread stops here too.
    guiinvoker::passgate();
    // The body is captured by reference, which relies on ongui() returning only after the body has
    // run. The flag is raised and lowered on the GUI thread itself, so it covers exactly the body.
    ongui([&] {
        fs.SyncBodyActive = true;
        f();
        fs.SyncBodyActive = false;
    });
}

bool pathholdsseparator(const std::string& p) { return p.find_first_of("/\\") != std::string::npos; }

// The commands a running task locks.
const char* const lockedduringrun[] = {
    "NewRandom1", "Generate1", "Open1", "ImportOpt", "ExploreOpt", "Getdatafromclipboard1", "SaveData1",
    "ReloadCurrent1", "NewParamsOpt", "SaveSolution1", "SaveDirectOpt", "LastFileOption1", "LastFileOption2",
    "LastFileOption3", "LastFileOption4", "LastFileOption5", "LastFileOption6", "LastFileOption7", "LastFileOption8",
    "LastFileOption9", "OptionsMenu", "UpdateInstance1", "CallUserFunction1", "ShowPopulation1"};

void logline(uint32_t colour, const std::string& text) {
    const QByteArray bytes = QByteArray::fromStdString(text);
    // Standard error comes first, so the message is out even when there is no main window or text
    // log. Plain ongui() is used below, so a held run does not stop at the gate here.
    std::fprintf(stderr, "zelmarinth: %s\n", bytes.constData());
    std::fflush(stderr);
    ongui([&] {
        if (TForm1* m = mainwin())
            if (TTxtLogForm* log = m->textlog()) log->TxtLogWrite(colour, (text + "\n").c_str());
    });
}

// A save-and-quit whose path names a kind of file the loaded analysis does
// not write is refused before the run: the run would only end in a file
// that passes for something else.  True when refused (said, exit status 1,
// nothing will be saved).
bool refusesavepath() {
    // A failed load is left alone here, because run() reports it with a message of its own.
    if (!fs.SaveAndQuit.load() || fs.SavePath.empty() || fs.TaskResult.load() == 0) return false;
    const char* why = savepathproblem(fs.SavePath.c_str());
    if (!why) return false;
    fs.ExitCode = 1;
    logline(0xFF, "Save and quit: " + fs.SavePath + ": " + why + " Nothing was run or saved.");
    // With the path empty, the save-and-quit part of run() neither saves nor reports anything
    // more, but it still asks for the program to close. The exit status of 1 stands.
    fs.SavePath.clear();
    return true;
}

}  // namespace

std::string titlefilename(const std::string& path) {
    // Both kinds of slash count: "data/x.dta" gives "x.dta", a name without a separator is
    // returned whole, and a path ending in one gives an empty name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

GArun::GArun() { setObjectName("GArun"); }

void startrunthread() {
    // The old thread must have ended before reset() destroys it: Qt aborts the program when a
    // running QThread is destroyed.
    waitforrunthread();
    current.reset();
    // Set before start(), not just in run(), so that the GUI thread does not see an idle state
    // while the new thread is still coming up.
    fs.RunThreadBusy = true;
    current = std::make_unique<GArun>();
    guiinvoker::setrunthread(current.get());
    current->start();
}

void waitforrunthread() {
    if (!current) return;
    GArun* t = current.get();
    // The thread can finish only if its GUI bodies are carried out. A plain wait on the GUI thread
    // would leave the two waiting for each other.
    waitwhileserving([t] { return t->isFinished(); });
}

bool runthreadfinished() { return !current || current->isFinished(); }

void GArun::run() {
    fs.RunThreadBusy = true;
    const char* title = runtitle();
    // The bracket opened here is closed by the text added later: with the run title "A" and the
    // file x.dta the window reads "Zelmarinth5 [A x.dta]".
    suffix_ = title ? std::string(" [") + title + " " : std::string(" [");
    // A run ends by suspending the engine's threads, so the next one has to resume them before it
    // gives the engine work.
    if (fs.ThreadsSuspended.load()) {
        ResumeAllThreads();
        fs.ThreadsSuspended = false;
    }
    initmainthread();
    // The setting applies twice: to this thread here, and to the engine's threads in the call
    // after the switch. 0 and values outside -2 to 2 give normal priority.
    switch (fs.GaPriority.load()) {
        case -2: setPriority(QThread::LowestPriority); break;
        case -1: setPriority(QThread::LowPriority); break;
        case 1: setPriority(QThread::HighPriority); break;
        case 2: setPriority(QThread::HighestPriority); break;
        default: setPriority(QThread::NormalPriority); break;
    }
    SetPriorityOfAllThreads(fs.GaPriority.load());
    synced([this] { DoRunStarted(); });

    // The code changes on the way, to 7 when optimising and to 4 when looping. The save-and-quit
    // check at the end needs to know what the run began with.
    const uint8_t firstcode = fs.TaskCode.load();
    for (;;) {
        const uint8_t code = fs.TaskCode.load();
        // Fresh data start afresh: the age limit, which continued runs double, returns to its base
        // value, and the end message may appear again.
        if (code == 1 || code == 3 || code == 4 || code == 5 || code == 9) {
            fs.WindowSizesSet = false;
            fs.EndMessageShown = false;
            setmaxage(static_cast<uint32_t>(fs.MaxAgeBase.load()));
            fs.MaxAgeFactor = 1;
        }
        // With neither option on, a load stops after loading and leaves the optimisation to a
        // later task 7.
        const bool runmode = fs.StartOnLoad.load() || fs.LoopChecked.load();
        switch (code) {
            case 1:
            case 3: {
                if (fs.LoopChecked.load()) {
                    ++fs.LoopCount;
                    ongui([] {
                        if (TForm1* m = mainwin()) m->refreshRLpanel();
                    });
                }
                fs.TaskResult = static_cast<int8_t>(code == 1 ? readinstance(fs.TaskFile.c_str()) : randinstance());
                // This break and those after it leave the switch only; the loop test below is
                // still reached.
                if (refusesavepath()) break;
                if (!runmode || fs.QuitAfterRun.load() || fs.TaskResult.load() == 0) break;
                if (fs.ExternalDataMode.load()) {
                    showdata("External data", "External Data]");
                } else if (code == 1) {
                    // A bare file name gives an empty title part, which leaves the title set by
                    // DoRunStarted as it is.
                    showdata(fs.TaskFile, pathholdsseparator(fs.TaskFile) ? titlefilename(fs.TaskFile) + "]" : "");
                } else {
                    showdata("Random instance", "RANDOM]");
                }
                // A load result of 2 skips the optimisation and is passed on as 5, which
                // DoRunEnded treats like any other positive result. Negative results go on to
                // optimise().
                if (fs.TaskResult.load() == 2) {
                    fs.TaskResult = 5;
                    break;
                }
                optimise();
                break;
            }
            case 4: {
                if (fs.LoopChecked.load()) {
                    ++fs.LoopCount;
                    ongui([] {
                        if (TForm1* m = mainwin()) m->refreshRLpanel();
                    });
                }
                fs.TaskResult = static_cast<int8_t>(reruninstance());
                // During a reload the status panel shows a notice, so the name of the data comes
                // from the saved text. The window title is left unchanged.
                if (fs.TaskResult.load() != 0) showdata(taskpanels.panel2, "");
                if (runmode && !fs.QuitAfterRun.load() && fs.TaskResult.load() != 0) {
                    if (fs.TaskResult.load() == 2) {
                        fs.TaskResult = 5;
                    } else {
                        optimise();
                    }
                }
                break;
            }
            case 5:
                updateinstancenow();
                if (fs.TaskResult.load() != 0) showdata(taskpanels.panel2, "");
                if (runmode && !fs.QuitAfterRun.load() && fs.TaskResult.load() != 0) optimise();
                break;
            case 7: {
                // The first run after a load whose editor the user accepted
                // asks nothing again, as when the load runs by itself.
                const bool given = fs.RunSettingsGiven.exchange(false);
                continueoptimisation(!given);
                break;
            }
            case 8: calluserfunc(); break;
            case 9:
                fs.TaskResult = loadpopulation(fs.TaskFile.c_str()) ? 1 : 0;
                if (refusesavepath()) break;
                if (runmode && !fs.QuitAfterRun.load() && fs.TaskResult.load() == 1) {
                    showdata(fs.TaskFile, "");
                    optimise();
                }
                break;
            case 11: {
                fs.TaskResult = static_cast<int8_t>(beforesavesolution());
                if (fs.TaskResult.load() == 0) {
                    // The save ends here without asking for a file. Result 0 would make
                    // DoRunFinished report a failure, hence the 1.
                    fs.TaskResult = 1;
                    break;
                }
                const char* filter = getsavefilefilter();
                const QString qfilter = filter ? fromengine(filter) : QString("Zelmarinth projects (*.zmg);;All files (*)");
                // The dialog must run on the GUI thread while this thread waits for the name. With
                // headlessanswers() it is counted but not opened, and the empty name acts as a
                // cancel.
                const QString chosen = ongui([&]() -> QString {
                    ++fs.DialogsShown;
                    if (headlessanswers()) return QString();
                    // Qt separates file filters with ";;", so the bars in the engine's string are
                    // replaced.
                    return asksavefile("Save Solution", QString(), QString(qfilter).replace('|', ";;"), QString());
                });
                // After a cancel the nonzero result of beforesavesolution() stays, so no failure
                // is reported.
                if (!chosen.isEmpty()) {
                    fs.SavePath = pathtoengine(chosen);
                    fs.TaskResult = static_cast<int8_t>(savesolution(fs.SavePath.c_str()));
                }
                break;
            }
            case 12: savesolindi(fs.MemberIndex.load(), fs.SavePath.c_str()); break;
            case 13: threadcall(fs.TaskJob.load(), fs.TaskArgument.load()); break;
            case 15: fs.TaskResult = static_cast<int8_t>(savesolutiondirect()); break;
            default: break;
        }

        const uint8_t now = fs.TaskCode.load();
        const int32_t limit = fs.LoopLimit.load();
        // A limit of 0 means no limit. Counting from 0 with a limit of 3, the loads raise the
        // count to 1, 2 and 3, and 3 < 3 then ends the loop. callpreloopfunc() stands last so that
        // it is called only when everything else allows another pass.
        if (fs.LoopChecked.load() && (limit == 0 || fs.LoopCount.load() < limit) && !fs.QuitAfterRun.load() &&
            now != 8 && now != 11 && now != 12 && callpreloopfunc()) {
            // DoRunStarted does not run again for a repeat, so the name of the data is saved here
            // for the reload to show.
            taskpanels.panel2 = ongui([]() -> std::string {
                TForm1* m = mainwin();
                return m ? toengine(m->statustext(2)) : std::string();
            });
            fs.TaskCode = 4;
            continue;
        }
        break;
    }

    // What the editor of a load took waits for the first run of those data,
    // across saves; a run, a failed load, a load without its own editor or
    // any other task spends it.
    const uint8_t lasttask = fs.TaskCode.load();
    // A load that went on into optimise() has code 7 by now and counts as a run here, not as a
    // load.
    const bool loaded = (lasttask == 1 || lasttask == 3 || lasttask == 4 || lasttask == 5 || lasttask == 9) &&
                        fs.TaskResult.load() != 0;
    const bool saved = lasttask == 11 || lasttask == 12 || lasttask == 15;
    if (!(loaded && fs.RunSettingsAsked.load()) && !saved) fs.RunSettingsGiven = false;
    fs.RunSettingsAsked = false;
    // The state is settled before DoRunEnded unlocks the window: a run started after that finds
    // the suspended flag set and resumes the threads.
    SuspendAllThreads();
    fs.ThreadsSuspended = true;
    fs.RunThreadBusy = false;
    synced([this] { DoRunEnded(); });

    if (fs.SaveAndQuit.load()) {
        // Only runs that began with 1, 3 or 9 had to load something; for these a result of 0 means
        // there is nothing to save. Other tasks go on to the next checks.
        const bool loaded = !(firstcode == 1 || firstcode == 3 || firstcode == 9) || fs.TaskResult.load() != 0;
        if (!loaded) {
            fs.ExitCode = 1;
            logline(0xFF, "Save and quit: no data were loaded, nothing was saved.");
        } else if (const char* why = fs.SavePath.empty() ? nullptr : resultproblem()) {
            // A table of unassigned genes would pass for a result.
            fs.ExitCode = 1;
            logline(0xFF, std::string("Save and quit: ") + why + " Nothing was saved.");
        } else if (!fs.SavePath.empty()) {
            fs.UnattendedSave = true;
            // The save replaces the run's result, so DoRunFinished sees whether the save worked,
            // not how the optimisation ended.
            fs.TaskResult = static_cast<int8_t>(savesolution(fs.SavePath.c_str()));
            fs.UnattendedSave = false;
            if (fs.TaskResult.load() != 0 && fs.ClassMarkingChosen.load()) {
                // Markers are computed in the class-marker window only: the
                // project holds the data, the classes and the filtered genes.
                logline(0x7F00, "Save and quit: only the class-marker project (data, classes and filtered genes) was "
                                "saved to " + fs.SavePath + "; markers are computed in the class-marker window, not by a save and quit.");
            } else if (fs.TaskResult.load() != 0) {
                const char* how = interruptsignal() == 0 ? "the result" : "the run was interrupted; the best result so far";
                logline(0x7F00, std::string("Save and quit: ") + how + " was saved to " + fs.SavePath + ".");
            } else {
                fs.ExitCode = 1;
                logline(0xFF, "Save and quit: the result could not be saved to " + fs.SavePath + ".");
            }
        }
        // Set whatever the outcome, so the program closes after a failed save too; the exit status
        // tells the two apart.
        fs.QuitAfterRun = true;
    }
    synced([this] { DoRunFinished(); });
}

void GArun::showdata(const std::string& shown, const std::string& titlepart) {
    synced([&] {
        TForm1* m = mainwin();
        if (!m) return;
        m->setstatustext(2, fromengine(shown));
        // `titlepart` brings its own closing bracket; when it is empty the title stays.
        if (!titlepart.empty()) m->SetMainTitle(fromengine("Zelmarinth5" + suffix_ + titlepart));
    });
}

void GArun::optimise() {
    fs.RunStartReported = false;
    synced([this] {
        DoWizardState(7);
        // The load has become a run: the status says so, as for a Continue.
        if (TForm1* m = mainwin()) m->setstatustext(0, "Running");
    });
    // From here on the loop test and the closing bodies treat the task as an optimisation, not as
    // the load it began as.
    fs.TaskCode = 7;
    // The settings the editor of this load took are not asked again.
    const bool given = fs.RunSettingsGiven.exchange(false);
    fs.TaskResult = static_cast<int8_t>(given ? ga_continue() : ga_optimize());
    // Only result 2 leads to the end message and a continued run. A save-and-quit returns at once
    // so that run() can save and close.
    if (fs.SaveAndQuit.load() || fs.TaskResult.load() != 2) return;
    if (!fs.EndMessageShown.load()) ongui([this] { DoShowEndMessage(); });
    // The doubled factor gives the continued run room beyond the old limit: a base of 300 goes
    // from 300 to 600. The base itself is untouched, and the next load returns to it.
    fs.MaxAgeFactor = fs.MaxAgeFactor.load() * 2;
    updatemaxage(static_cast<uint32_t>(fs.MaxAgeFactor.load()) * static_cast<uint32_t>(fs.MaxAgeBase.load()));
    // Changes the engine's step only; `StepOption` keeps the user's value.
    setstep(1000000);
    // The same run goes on: its settings were settled when it started.
    continueoptimisation(false);
}

void GArun::continueoptimisation(bool ask) {
    int32_t generation = 0;
    uint32_t age = 0;
    const auto limit = [] {
        // The product is formed in 64 bits so that it does not wrap at 32. The base counts as at
        // least 1, because doubling a limit of 0 would leave the loop below without an end.
        return static_cast<uint64_t>(fs.MaxAgeFactor.load()) * static_cast<uint64_t>(std::max(1, fs.MaxAgeBase.load()));
    };
    // A run already at its limit gets a higher one first: with base 100, factor 1 and age 350 the
    // limit goes to 200 and then 400. If the engine gives no age, the limit stays.
    if (getgenandage(&generation, &age) && age >= limit()) {
        while (limit() <= age) fs.MaxAgeFactor = fs.MaxAgeFactor.load() * 2;
        updatemaxage(static_cast<uint32_t>(limit()));
        setstep(1000000);
    }
    fs.TaskResult = static_cast<int8_t>(ask ? ga_optimize() : ga_continue());
    // Unlike optimise(), this shows the message at each result 2, whether or not one was shown
    // before. It then returns; the raised limit serves the next continuation.
    if (!fs.SaveAndQuit.load() && fs.TaskResult.load() == 2) {
        ongui([this] { DoShowEndMessage(); });
        fs.MaxAgeFactor = fs.MaxAgeFactor.load() * 2;
        updatemaxage(static_cast<uint32_t>(limit()));
        setstep(1000000);
    }
}

// ---- GUI-thread bodies ---------------------------------------------------------------------

void GArun::DoWizardState(uint8_t state) {
    if (TForm1* m = mainwin()) m->ShowWizardState(state);
}

void GArun::DoShowEndMessage() {
    TForm1* m = mainwin();
    if (!m || !m->endmessage()) return;
    const char* name = softwarename();
    // A null name gives an empty caption.
    m->endmessage()->showmessage(fromengine(name ? name : ""));
}

void GArun::DoRunStarted() {
    TForm1* m = mainwin();
    if (!m) return;
    const uint8_t code = fs.TaskCode.load();
    switch (code) {
        case 1:
        case 3:
        case 4:
        case 9:
            // Cleared before the wizard turns to its loading state, so that it does not start with
            // the counts of the previous load.
            fs.PopInitTotal = 0;
            fs.PopInitDone = 0;
            m->ShowWizardState(3);
            break;
        case 7: m->ShowWizardState(7); break;
        case 11:
        case 15: m->ShowWizardState(8); break;
        case 13:
            if (m->taskform()) m->taskform()->showtask();
            m->ShowWizardState(9);
            break;
        default: m->ShowWizardState(9); break;
    }
    // Names without an action are skipped. DoRunEnded does not give back all of these commands, so
    // a new entry needs a look there too.
    for (const char* name : lockedduringrun)
        if (QAction* a = m->action(name)) a->setEnabled(false);
    for (const char* name : {"ToolsMenu", "UserButt", "PopButt"})
        if (QAction* a = m->action(name)) a->setEnabled(false);
    // These buttons are widgets of their own, and disabling the actions above does not reach them.
    m->UserButt->setEnabled(false);
    m->PopButt->setEnabled(false);
    m->GoButt->setEnabled(false);
    if (TTxtLogForm* log = m->textlog()) log->view()->setEnabled(false);
    if (TProgressWindow* monitor = m->progressmonitor()) monitor->settextenabled(false);
    if (QToolButton* b = m->wizardpanel()->button("MainWizProjBut")) {
        b->setEnabled(false);
        b->setAutoRaise(true);
    }
    m->BitBtn1->setEnabled(true);
    m->HoldButt->setEnabled(true);
    // Must come before the texts below overwrite both panels.
    if (code == 4 || code == 8 || code == 13) {
        taskpanels.panel0 = toengine(m->statustext(0));
        taskpanels.panel2 = toengine(m->statustext(2));
    }
    if (code == 1 || code == 3 || code == 4 || code == 9) {
        // A population load (9) leaves the flag as it is; DoRunEnded sets it for that task.
        if (code != 9) fs.OptimisedOnce = false;
        m->setstatustext(0, "Initializing");
        // One step more than the population, with the first already taken: for 50 members the bar
        // goes from 1 to 51 and is not empty at the start.
        m->initbar()->setMaximum(fs.PopulationSize.load() + 1);
        m->initbar()->setValue(1);
    } else if (code == 7) {
        m->setstatustext(0, "Running");
    } else {
        m->setstatustext(0, "Busy");
    }
    if (code == 1 || code == 9) {
        m->setstatustext(2, "Loading " + pathfromengine(fs.TaskFile));
        m->SetMainTitle(fromengine("Zelmarinth5" + suffix_ + titlefilename(fs.TaskFile) + "]"));
    } else if (code == 3) {
        if (fs.ExternalDataMode.load()) {
            m->setstatustext(2, "Loading external data");
            m->SetMainTitle(fromengine("Zelmarinth5" + suffix_ + "External Data]"));
        } else {
            m->setstatustext(2, "Loading random instance");
            m->SetMainTitle(fromengine("Zelmarinth5" + suffix_ + "RANDOM]"));
        }
    } else if (code == 4) {
        m->setstatustext(2, "Reloading the instance");
    } else if (code == 8) {
        m->setstatustext(2, "Executing user function");
    }
}

// First of two closing steps: it chooses the wizard state and unlocks the window. DoRunFinished
// sets the final texts, after any unattended save.
void GArun::DoRunEnded() {
    TForm1* m = mainwin();
    if (!m) return;
    const uint8_t code = fs.TaskCode.load();
    const int8_t result = fs.TaskResult.load();
    if (code == 7 || code == 9) fs.OptimisedOnce = true;
    switch (code) {
        case 1:
        case 3:
        case 4:
            // The sign decides: negative is data without a solution, positive is data with one,
            // and 0 is a failed load.
            if (result < 0) {
                // Loaded, no solution yet: the engine's display request during
                // the load came while its display was off; the main graphics
                // window now shows the data as they are, every gene in the
                // unclassified block, under the header and above the footer.
                if (!fs.QuitAfterRun.load() && !fs.SaveAndQuit.load()) {
                    graphdisplayindi(0);
                    if (Tgraphwin* w = graphwindow(0)) w->update();
                    PushCurrentGrEnv();
                }
                m->ShowWizardState(6);
            } else if (result > 0) {
                m->ShowWizardState(5);
            } else {
                fs.EngineOwnsToolbar = false;
                m->ShowWizardState(0);
            }
            break;
        case 9: m->ShowWizardState(result != 0 ? 5 : 0); break;
        case 13:
            if (m->taskform()) m->taskform()->hide();
            break;
        default: m->ShowWizardState(5); break;
    }
    m->BitBtn1->setEnabled(false);
    if (QAction* a = m->action("StopAlgoOpt")) a->setEnabled(false);
    m->HoldButt->setEnabled(false);
    if (QAction* a = m->action("Startstop1")) a->setEnabled(true);
    if (QAction* a = m->action("ToolsMenu")) a->setEnabled(true);
    if (QAction* a = m->action("ShowPopulation1")) a->setEnabled(true);
    m->PopButt->setEnabled(true);
    const int32_t size = fs.PopulationSize.load();
    // Start stays off after a failed load and for populations of 1 to 3; a size of 0 is accepted.
    const bool failedload = (code == 1 || code == 3 || code == 9) && result == 0;
    if ((size == 0 || size > 3) && !failedload) m->GoButt->setEnabled(true);
    if (TTxtLogForm* log = m->textlog()) log->view()->setEnabled(true);
    // With external data the file and option commands and the monitor's text stay as DoRunStarted
    // left them.
    if (!fs.ExternalDataMode.load()) {
        if (QToolButton* b = m->wizardpanel()->button("MainWizProjBut")) {
            b->setEnabled(true);
            b->setAutoRaise(false);
        }
        for (const char* name : {"NewRandom1", "Generate1", "Open1", "ImportOpt", "ExploreOpt", "Getdatafromclipboard1",
                                 "LastFileOption1", "LastFileOption2", "LastFileOption3", "LastFileOption4",
                                 "LastFileOption5", "LastFileOption6", "LastFileOption7", "LastFileOption8",
                                 "LastFileOption9", "SavePopulation1"})
            if (QAction* a = m->action(name)) a->setEnabled(true);
        if (fs.DataLoaded.load())
            if (QAction* a = m->action("NewParamsOpt")) a->setEnabled(true);
        if (QAction* a = m->action("OptionsMenu")) a->setEnabled(true);
        if (TProgressWindow* monitor = m->progressmonitor()) monitor->settextenabled(true);
    }
    // The footers' run signal was last drawn while the run went on; the idle
    // tick redraws a changed state now rather than whenever the idle timer
    // next fires (which may be stopped or keep being restarted by repaints).
    m->idletick();
}

void GArun::DoRunFinished() {
    TForm1* m = mainwin();
    if (m) {
        const uint8_t code = fs.TaskCode.load();
        const int8_t result = fs.TaskResult.load();
        const int32_t size = fs.PopulationSize.load();
        const bool gorule = size == 0 || size > 3;
        // Shared by the failed loads of tasks 1, 3 and 9. It switches Start off again in case it
        // was on before.
        auto nodata = [m] {
            m->GoButt->setEnabled(false);
            for (const char* name : {"SaveData1", "SavePopulation1"})
                if (QAction* a = m->action(name)) a->setEnabled(false);
            m->setstatustext(0, "Ready for data");
            m->setstatustext(2, "No data");
        };
        switch (code) {
            case 1:
            case 9:
                if (result != 0) {
                    m->GoButt->setEnabled(gorule);
                    m->setstatustext(0, "Ready");
                    if (fs.ExternalDataMode.load()) {
                        m->setstatustext(2, "External data");
                        m->SetMainTitle(fromengine("Zelmarinth5" + suffix_ + "External Data]"));
                    } else {
                        m->setstatustext(2, pathfromengine(fs.TaskFile));
                        if (pathholdsseparator(fs.TaskFile))
                            m->SetMainTitle(fromengine("Zelmarinth5" + suffix_ + titlefilename(fs.TaskFile) + "]"));
                    }
                } else {
                    nodata();
                }
                break;
            case 3:
                if (result != 0) {
                    m->GoButt->setEnabled(gorule);
                    if (QAction* a = m->action("SavePopulation1")) a->setEnabled(true);
                    m->setstatustext(0, "Ready");
                    if (fs.ExternalDataMode.load()) {
                        m->setstatustext(2, "External data");
                        m->SetMainTitle(fromengine("Zelmarinth5" + suffix_ + "External Data]"));
                    } else {
                        m->setstatustext(2, "Random instance");
                        m->SetMainTitle(fromengine("Zelmarinth5" + suffix_ + "RANDOM]"));
                    }
                } else {
                    nodata();
                    if (fs.ExternalDataMode.load()) {
                        // A failed load of external data closes the program; the flag is raised
                        // before the request so that the close can see it.
                        fs.QuitNow = true;
                        m->requestclose();
                    }
                }
                break;
            case 4:
                m->setstatustext(0, "Ready");
                m->setstatustext(2, fromengine(taskpanels.panel2));
                break;
            case 7:
                if (result > 0) {
                    m->setstatustext(0, "Ready");
                } else {
                    m->ShowWizardState(fs.ExternalDataMode.load() ? 1 : 0);
                    m->setstatustext(0, "Ready for data");
                    m->setstatustext(2, "No data");
                }
                break;
            case 8:
            case 13:
                if (code == 13) {
                    if (m->taskform()) m->taskform()->hide();
                    PushCurrentGrEnv();
                    // Second half of the job, on the GUI thread, with the same job and argument
                    // that threadcall() had on the run thread.
                    threadcallend(fs.TaskJob.load(), fs.TaskArgument.load());
                    m->UnlockFileCommands();
                }
                m->setstatustext(0, fromengine(taskpanels.panel0));
                m->setstatustext(2, fromengine(taskpanels.panel2));
                // For task 8 this replaces the state that DoRunEnded has just shown.
                m->ShowWizardState(m->savedtoolstate);
                break;
            case 11:
            case 15:
                if (result == 0) showwarningbox("The procedure failed.");
                m->setstatustext(0, "Ready");
                DoWizardState(fs.EngineOwnsToolbar.load() ? 16 : 5);
                break;
            default: break;
        }
    }
    // Cleared only now, because the bodies up to here choose their work by the code.
    fs.TaskCode = 0;
    // The close runs once this body has returned and the thread can end.
    if (fs.QuitAfterRun.load() && m) QMetaObject::invokeMethod(m, [m] { m->requestclose(); }, Qt::QueuedConnection);
}

}  // namespace zm
