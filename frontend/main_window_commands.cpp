// The main window's commands: opening and loading data, Go, Stop, Hold,
// saving, tools, the population view, graphics-window commands, dropped
// files, the status-bar popup and the four timers.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QToolButton>

#include "engine/korvexa.h"
#include "frontend/about_forms.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_pref_forms.h"
#include "frontend/run_thread.h"
#include "frontend/text_log.h"
#include "frontend/update_check_form.h"
#include "frontend/wizard_panel.h"

namespace zm {
namespace {

// The result points into the string's own buffer, so the string must outlive the engine call and
// stay unchanged during it. That is why the callers hold a path in a named local before they pass
// it on.
intptr_t word(const std::string& s) { return reinterpret_cast<intptr_t>(s.c_str()); }

}  // namespace

// Actions are looked up by name and answer `triggered`, which a user's choice emits and
// `setChecked` does not. The two run options use `toggled` instead, because code changes them too.
// Several wizard buttons test the busy or viewing flag in their handler, so a click at the wrong
// moment has no effect.
void TForm1::connectcommands() {
    auto on = [this](const char* name, auto f) { connect(action(name), &QAction::triggered, this, f); };
    WizardPanel* p = wizardpanel_;
    auto button = [p](const char* name) { return p->button(name); };

    on("Open1", [this] { openfilecommand(); });
    connect(button("MainWizOpenBut"), &QToolButton::clicked, this, [this] {
        if (!fs.RunThreadBusy.load()) openfilecommand();
    });
    connect(button("MainWizOpenBut"), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        WizardPopup->popup(wizardpanel_->button("MainWizOpenBut")->mapToGlobal(at));
    });
    button("MainWizOpenBut")->setContextMenuPolicy(Qt::CustomContextMenu);
    on("ImportOpt", [this] { importcommand(); });
    on("ExploreOpt", [this] { explorercommand(); });
    connect(button("MainWizProjBut"), &QToolButton::clicked, this, [this] { explorercommand(); });
    on("Getdatafromclipboard1", [this] { clipboardcommand(); });
    on("Getdatafromclipboard2", [this] { clipboardcommand(); });
    on("NewParamsOpt", [this] { changeparameterscommand(); });
    on("SaveDirectOpt", [this] { savedirectcommand(); });
    on("SaveSolution1", [this] { saveascommand(); });
    on("SaveFileOpt", [this] { saveascommand(); });
    // A press with Ctrl held saves at once; its release then does nothing.
    connect(button("MainWizSaveBut"), &QToolButton::pressed, this, [this] {
        savepressedwithctrl_ = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
        if (savepressedwithctrl_) saveascommand();
    });
    connect(button("MainWizSaveBut"), &QToolButton::clicked, this, [this] {
        if (savepressedwithctrl_) {
            savepressedwithctrl_ = false;
            return;
        }
        saveascommand();
    });
    button("MainWizSaveBut")->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button("MainWizSaveBut"), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        SavePopup->popup(wizardpanel_->button("MainWizSaveBut")->mapToGlobal(at));
    });
    on("PutCipboardOpt", [this] { putclipboardcommand(); });
    on("Exit1", [this] { quitcommand(); });
    connect(button("MainWizExitBut"), &QToolButton::clicked, this, [this] { requestclose(); });
    for (int32_t i = 1; i <= kRecentCount; ++i) {
        for (const char* kind : {"LastFileOption", "WizPopupOpt"}) {
            const QByteArray name = QString("%1%2").arg(kind).arg(i).toLatin1();
            // The handler runs long after this loop has ended, so it takes copies of the number
            // and the name. Both menus lead to the same list: "LastFileOption2" and "WizPopupOpt2"
            // each open entry 2.
            on(name.constData(), [this, i, name] {
                // F4 with an empty list does nothing.
                if (!action(name.constData())->isVisible()) return;
                HandleLastFile(recent_.entry(i));
            });
        }
    }

    on("Startstop1", [this] {
        if (wizardpanel_->button("MainWizRunBut")->isEnabled()) GoButtClick();
    });
    connect(button("MainWizRunBut"), &QToolButton::clicked, this, [this] {
        if (!fs.RunThreadBusy.load()) GoButtClick();
    });
    // During the population view Stop only leaves a request to end the view; `BitBtn1Click` would
    // ask the engine to abort and switch the panel to the stopping state. The menu entry and the
    // button share this handler so that they cannot differ.
    auto stop = [this] {
        if (fs.PopulationViewing.load()) {
            fs.ViewingExitRequest = 1;
        } else {
            BitBtn1Click();
        }
    };
    on("StopAlgoOpt", stop);
    connect(button("MainWizStopBut"), &QToolButton::clicked, this, stop);
    on("Hold1", [this] {
        if (HoldButt->isEnabled()) HoldButtClick();
    });
    connect(button("MainWizHoldBut"), &QToolButton::clicked, this, [this] {
        if (!fs.PopulationViewing.load()) HoldButtClick();
    });
    // Panel 1 is shared with the loop option. While the loop is checked its text has priority, so
    // this handler records the choice but leaves the panel alone.
    connect(action("RunafterLoad1"), &QAction::toggled, this, [this](bool checked) {
        fs.StartOnLoad = checked;
        if (!fs.LoopChecked.load()) setstatustext(1, checked ? "R" : "");
    });
    // Answering `toggled` keeps `fs.LoopChecked` in step when code changes the check.
    // `BitBtn1Click`, for example, unchecks the option, and this handler then clears the flag and
    // refreshes the panel.
    connect(action("Loop1"), &QAction::toggled, this, [this](bool checked) {
        fs.LoopChecked = checked;
        refreshRLpanel();
    });
    connect(button("MainWizViewBut"), &QToolButton::clicked, this, [this] {
        if (!fs.PopulationViewing.load()) PopButtClick();
    });
    on("ShowPopulation1", [this] {
        if (PopButt->isEnabled()) PopButtClick();
    });
    // The step is relative to the member on view, with 0 standing for the best one.
    // `keyPressEvent` uses the same three values for B, Backspace and Space.
    for (auto [name, step] : {std::pair{"MainWizViewBestBut", 0}, {"MainWizViewPrevBut", -1}, {"MainWizViewNextBut", 1}}) {
        connect(button(name), &QToolButton::clicked, this, [step] {
            if (Tgraphwin* w = graphwindow(0)) w->populationstep(step);
        });
    }
    connect(button("MainWizInfoBut"), &QToolButton::clicked, this, [] {
        for (int32_t i = 1; i <= kSlotCount; ++i)
            if (Tgraphwin* w = graphwindow(i); w && w->infowindow) {
                w->show();
                w->raise();
            }
    });
    connect(button("SpeedButton1"), &QToolButton::clicked, this, [this] { ToggleWizardPanel(); });
    connect(button("MainWizHelpBut"), &QToolButton::clicked, this, [this] {
        // The panel is set from the button first, and the menu check is then read back from the
        // panel, so the menu shows what the panel really does. The height is fitted last because
        // it depends on whether the explanation is shown.
        wizardpanel_->setexplanationshown(wizardpanel_->button("MainWizHelpBut")->isChecked());
        action("ContextHelpOpt")->setChecked(wizardpanel_->explanationshown());
        fitheight();
    });
    on("ContextHelpOpt", [this] { ContextHelpOptClick(); });
    on("MainHelpOption", [this] { ContextHelpOptClick(); });
    on("MainWizDownOption", [this] { ToggleWizardPanel(); });

    on("GraphOnOff2", [this] {
        // The check has to be flipped before the call, since `GrOnOffClick` does not toggle
        // anything itself: it reads the check as the wanted state.
        GrOnOff->setChecked(!GrOnOff->isChecked());
        GrOnOffClick();
    });
    on("N2ndarygraphOnOff1", [this] { SecondaryOnOff(); });
    on("OpenAll2ndrygraphs1", [this] { OpenAllSecondary(); });
    on("Application1", [this] { MinimizeApplication(); });
    on("RunPrefsOption", [this] { ShowRunPreferences(); });
    on("MagnifierOnOff1", [this] { ToggleMagnifier(); });
    on("RunParameters1", [this] {
        auto* d = new TRunParamsForm(this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
    });
    on("AboutOption", [this] { ShowAboutForm(); });
    on("NetVerOption", [this] { ShowUpdateCheck(); });
    on("Contexthelp1", [this] { Contexthelp1Click(); });
    on("NewRandom1", [this] { newrandomcommand(); });
    on("Generate1", [this] { newrandomcommand(); });
    on("ReloadCurrent1", [this] { reloadcommand(); });
    on("CallUserFunction1", [this] { userfunctioncommand(); });
    connect(UserButt, &QAction::triggered, this, [this] { userfunctioncommand(); });
    on("UpdateInstance1", [this] { updateinstancecommand(); });
    on("LoadPopulation1", [this] { loadpopulationcommand(); });
    on("SavePopulation1", [this] { savepopulationcommand(); });
    on("ShowWelcomeOpt", [this] { welcomeoption(); });
    on("GrDepth15Opt", [this] { setgrimagedepth(15); });
    on("GrDepth16Opt", [this] { setgrimagedepth(16); });
    on("GrDepth24Opt", [this] { setgrimagedepth(24); });
    on("GrDepth32Opt", [this] { setgrimagedepth(32); });
    on("Maintextwindow1", [this] {
        txtlog_->show();
        txtlog_->raise();
    });
    on("Maingraph1", [this] { ShowGrWindow(0); });
    for (int32_t i = 1; i <= 8; ++i)
        on(QString("SecWin%1Front").arg(i).toLatin1().constData(), [this, i] { ShowGrWindow(i); });
    for (int32_t i = 0; i < 16; ++i) {
        on(QString("Tool%1Opt").arg(i).toLatin1().constData(), [this, i] {
            QAction* a = action(QString("Tool%1Opt").arg(i).toLatin1().constData());
            // `RunTool` returns only when the tool has ended. Until then the entry stays disabled,
            // so the same tool cannot be started from it a second time.
            a->setEnabled(false);
            RunTool(i);
            a->setEnabled(true);
        });
    }
    // The menu entries count from 1 and the engine's help entries from 0, so "HelpOpt1" calls
    // `runhelp(0)` and "HelpOpt5" calls `runhelp(4)`.
    for (int32_t i = 1; i <= 5; ++i)
        on(QString("HelpOpt%1").arg(i).toLatin1().constData(), [i] { runhelp(i - 1); });
    on("WebBrowserOption", [this] {
        const QString f = askopenfile("Specify your Web Browser", QString(), "Programs (*)", this);
        if (f.isEmpty()) return;
        webbrowser = pathtoengine(f);
        setwebbrowserexe(webbrowser.c_str());
    });
    on("RequestInterrupt1", [] { interruptrequest(); });
    on("PathCopyOpt", [this] {
        QString f = statustext(2);
        // While a file loads, the panel shows its path behind an eight-character prefix, which
        // must not reach the clipboard. "Loading /data/a.zm" becomes "/data/a.zm", and the cut at
        // the last separator of either kind leaves "/data". A text without a separator is copied
        // whole.
        if (f.startsWith("Loading ")) f = f.mid(8);
        const qsizetype cut = std::max(f.lastIndexOf('/'), f.lastIndexOf('\\'));
        QGuiApplication::clipboard()->setText(cut >= 0 ? f.left(cut) : f);
    });
    on("FileCopyOpt", [this] {
        QString f = statustext(2);
        if (f.startsWith("Loading ")) f = f.mid(8);
        QGuiApplication::clipboard()->setText(f);
    });
    on("DataFolderOpt", [this] {
        QString f = statustext(2);
        if (f.startsWith("Loading ")) f = f.mid(8);
        const qsizetype cut = std::max(f.lastIndexOf('/'), f.lastIndexOf('\\'));
        if (!QProcess::startDetached("xdg-open", {cut >= 0 ? f.left(cut) : f})) showerrorbox("Cannot run Explorer.");
    });
}

// ---- tasks -------------------------------------------------------------------------------

void TForm1::callgathread() {
    // `fs.TaskCode` must be set before this call, as it decides how the windows are treated. The
    // listed codes, which include loading (1), a new random instance (3) and a population load
    // (9), take the graphics windows and their menu entries out of use first. Other tasks, such as
    // Go (7) or saving (11 and 15), leave them as they are.
    const uint8_t code = fs.TaskCode.load();
    if (code == 1 || code == 2 || code == 3 || code == 4 || code == 6 || code == 9) {
        IdlerTimer.stop();
        action("GraphOnOff2")->setEnabled(false);
        action("N2ndarygraphOnOff1")->setEnabled(false);
        GrOnOff->setChecked(false);
        GrOnOffClick();
        GrOnOff->setEnabled(false);
        action("Maingraph1")->setEnabled(false);
        for (int32_t i = 1; i <= kSlotCount; ++i) {
            Tgraphwin* w = graphwindow(i);
            if (!w || w->dialog) continue;
            if (w->menuitem) w->menuitem->setEnabled(false);
            if (w->isVisible()) {
                // The mark is set before `hide()`, so that whatever reacts to the hiding can
                // already tell it from a window the user closed.
                w->hiddenbyprogram = true;
                w->hide();
            }
        }
    }
    startrunthread();
}

// The file enters the recent list before its task starts, so it is listed even when the load fails
// later. Imported and clipboard data have no lasting file entry and call `startdatatask` directly.
void TForm1::StartFileTask(uint8_t task, const std::string& file) {
    AddRecentFile(file);
    startdatatask(task, file, true);
}

// The caller must have the engine's consent from `ga_canclose` already, since nothing is asked
// here. The task code is set only after the environment reset has succeeded, so a failed reset
// never reaches the run thread.
void TForm1::startdatatask(uint8_t task, const std::string& file, bool loading) {
    endmsg_->hide();
    fs.WindowSizesSet = false;
    if (loading) ShowWizardState(3);
    fs.TaskFile = file;
    if (!MMIreset(0)) {
        showerrorbox("Environment initialization failed.");
        // `fs.QuitNow` must be set before `requestclose`: it makes the closing decision skip its
        // questions and end with exit code 3. Without it the engine could still refuse to close.
        fs.QuitNow = true;
        requestclose();
        return;
    }
    fs.TaskCode = task;
    callgathread();
}

// Brings the panel back after a cancelled or refused choice. A toolbar owned by the engine comes
// first (state 16), then loaded data (5), then the empty start (0).
void TForm1::fallbackstate() {
    ShowWizardState(fs.EngineOwnsToolbar.load() ? 16 : fs.DataLoaded.load() ? 5 : 0);
}

void TForm1::openfilecommand() {
    if (fs.RunThreadBusy.load()) return;
    ++fs.DialogsShown;
    const QString filter =
        "Zelmarinth data files (*.zm* *.csv);;Text (*.txt);;Sound vectors (*.vec);;Data Files (*.dta *.dat);;All files (*)";
    // Without a user to answer, the dialog is not opened and the empty name takes the same path as
    // Cancel. The dialog is still counted in `fs.DialogsShown`.
    const QString f = headlessanswers() ? QString() : askopenfile("Read Data", QString(), filter, this);
    if (f.isEmpty()) {
        fallbackstate();
        return;
    }
    const std::string path = pathtoengine(f);
    if (!ga_canclose(1, word(path))) {
        fallbackstate();
        return;
    }
    StartFileTask(1, path);
}

// A null pointer cannot build a `std::string`, so it is turned into an empty one, and both count
// as a cancelled import. The engine is asked only when there is something to load.
void TForm1::importcommand() {
    if (fs.RunThreadBusy.load()) return;
    const char* f = importdata();
    const std::string path = f ? f : "";
    if (path.empty() || !ga_canclose(1, word(path))) {
        fallbackstate();
        return;
    }
    startdatatask(1, path, true);
}

void TForm1::explorercommand() {
    if (fs.RunThreadBusy.load()) return;
    // The project button stays pressed while the explorer runs.
    QToolButton* project = wizardpanel_->button("MainWizProjBut");
    if (project) project->setDown(true);
    const char* f = RunProjectExplorer();
    if (project) project->setDown(false);
    const std::string path = f ? f : "";
    if (path.empty() || !ga_canclose(1, word(path))) {
        fallbackstate();
        return;
    }
    StartFileTask(1, path);
}

// Only a null result ends the command here. The text is copied at once, so the later engine calls
// work on the copy and not on the returned buffer. Nothing on the panel has changed before the
// engine is asked, so a refusal needs no `fallbackstate`.
void TForm1::clipboardcommand() {
    if (fs.RunThreadBusy.load()) return;
    const char* source = getdatafromclipboard();
    if (!source) return;
    const std::string s(source);
    if (!ga_canclose(6, word(s))) return;
    startdatatask(1, s, false);
}

// Runs the load task again on the file already held in `fs.TaskFile`. Unlike `startdatatask` it
// does not reset the engine's environment and leaves the file name as it is.
void TForm1::changeparameterscommand() {
    if (fs.RunThreadBusy.load()) return;
    if (!ga_canclose(2, word(fs.TaskFile))) return;
    endmsg_->hide();
    fs.WindowSizesSet = false;
    ShowWizardState(3);
    fs.TaskCode = 1;
    callgathread();
}

void TForm1::savedirectcommand() {
    if (fs.RunThreadBusy.load()) return;
    fs.TaskCode = 15;
    callgathread();
}

// The questions belong to the GUI thread and come first; only the saving itself (task 11) goes to
// the run thread. When the preparation says no, the status text and the panel are put back here,
// because no task will follow to do it.
void TForm1::saveascommand() {
    if (fs.RunThreadBusy.load()) return;
    if (beforesavesolutionGUIthread()) {
        fs.TaskCode = 11;
        callgathread();
    } else {
        setstatustext(0, "Ready");
        ShowWizardState(fs.EngineOwnsToolbar.load() ? 16 : 5);
    }
}

// A positive result is the number of bytes, a negative one an error code, and each gets its own
// box. Zero means that nothing was put there and passes silently.
void TForm1::putclipboardcommand() {
    const intptr_t n = putresultinclipboard();
    if (n > 0) {
        showinfobox(QString("%1 bytes put into the Clipboard.").arg(n));
    } else if (n < 0) {
        showerrorbox(QString("An error (%1) occured.").arg(n));
    }
}

// During the population view the request is 3, where Stop leaves 1. Otherwise Quit acts only once
// the welcome was shown or is switched off; before that it is ignored.
void TForm1::quitcommand() {
    if (fs.PopulationViewing.load()) {
        fs.ViewingExitRequest = 3;
    } else if (fs.WelcomeShown.load() || fs.WelcomeOff.load()) {
        requestclose();
    }
}

void TForm1::welcomeoption() {
    const bool checked = action("ShowWelcomeOpt")->isChecked();
    fs.WelcomeOff = !checked;
    if (checked) showinfobox("The Welcome message will appear\ron the next run of the program.");
    // `quitcommand` needs either this flag or `fs.WelcomeOff`. Switching the welcome on clears the
    // latter, so without this line Quit could stop working for the rest of the session.
    fs.WelcomeShown = true;
}

// The order of the test matters: while a run is busy the engine is not asked at all, so it cannot
// put a question about data that will not be replaced.
void TForm1::newrandomcommand() {
    if (fs.RunThreadBusy.load() || !ga_canclose(3, 0)) return;
    fs.TaskCode = 3;
    callgathread();
}

void TForm1::reloadcommand() {
    if (fs.RunThreadBusy.load() || !ga_canclose(4, 0)) return;
    fs.TaskCode = 4;
    callgathread();
}

void TForm1::userfunctioncommand() {
    if (fs.RunThreadBusy.load()) return;
    fs.TaskCode = 8;
    callgathread();
}

void TForm1::updateinstancecommand() {
    if (fs.RunThreadBusy.load() || !askconfirmation("Sure to update now?")) return;
    fs.TaskCode = 5;
    callgathread();
}

// Cancelling returns before the shared task fields are touched, so the current file name survives.
// Task 9 is among the codes for which `callgathread` takes the graphics windows out of use.
void TForm1::loadpopulationcommand() {
    if (fs.RunThreadBusy.load()) return;
    ++fs.DialogsShown;
    const QString f = headlessanswers() ? QString() : askopenfile("Load Population State", QString(), QString(), this);
    if (f.isEmpty()) return;
    fs.TaskFile = pathtoengine(f);
    fs.TaskCode = 9;
    callgathread();
}

void TForm1::savepopulationcommand() {
    if (fs.RunThreadBusy.load()) return;
    ++fs.DialogsShown;
    const QString f = headlessanswers() ? QString() : asksavefile("Save population", QString(), QString(), QString(), this);
    if (f.isEmpty()) return;
    // The engine keeps no population files: it reports and fails.
    if (!savepopulation(pathtoengine(f).c_str())) showwarningbox("The procedure failed.");
}

void TForm1::MinimizeApplication() {
    // `showMinimized` would also bring a hidden window into view as an icon, so hidden ones have
    // to be skipped.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow()) w->showMinimized();
}

void TForm1::ShowRunPreferences() {
    ++fs.DialogsShown;
    TRunPrefsForm d(runprefsengine::engine(), this);
    d.prepare();
    // `exec()` waits for a user. In a headless run the form is filled by `prepare()` and accepted
    // directly, so the values it was prepared with go through the same `okclick`.
    if (headlessanswers()) {
        reportheadlessanswer("Run preferences - answered Ok.");
        d.okclick();
        return;
    }
    d.exec();
}

void TForm1::ToggleMagnifier() {
    if (TMagnifyForm* g = magnifier()) g->setVisible(!g->isVisible());
}

void TForm1::ShowAboutForm() {
    if (TCopyRightForm* a = aboutform()) a->showabout();
}

void TForm1::ShowUpdateCheck() {
    if (TNetVerForm* f = updatecheckform()) {
        f->show();
        f->raise();
        f->activateWindow();
    }
}

void TForm1::Contexthelp1Click() {
    // Over a graphics window the engine names the page, else the window's
    // own page; anything else shows the contents.
    std::string page;
    if (auto* w = qobject_cast<Tgraphwin*>(QApplication::activeWindow())) {
        const char* p = grwinhelp(w->index(), -1, -1);
        page = p && *p ? p : w->helppage;
    }
    ShowHelpPage(page.empty() ? "index.htm" : page);
}

void TForm1::GoButtClick() {
    if (fs.RunThreadBusy.load()) return;
    action("Startstop1")->setEnabled(false);
    action("StopAlgoOpt")->setEnabled(true);
    // `BitBtn1Click` unchecks the loop when it stops a run and remembers that it was on. The next
    // start asks whether to go on, and the answer becomes the new check before the task begins.
    if (fs.LoopWasOn.load()) action("Loop1")->setChecked(askconfirmation("Continue the loop?"));
    if (Tgraphwin* w = graphwindow(0); w && w->isVisible() && !w->isMinimized()) w->raise();
    fs.TaskCode = 7;
    callgathread();
}

void TForm1::BitBtn1Click() {
    if (fs.ToolRunning.load()) return;
    abortrequest();
    setstatustext(0, "Stopping");
    // The loop check must be read before the next line clears it; the other way round the question
    // in `GoButtClick` would never come up.
    fs.LoopWasOn = action("Loop1")->isChecked();
    action("Loop1")->setChecked(false);
    ShowWizardState(11);
}

// One button both holds and continues. With no task there is nothing to hold. Suspending takes the
// engine's threads first and the run thread second, and continuing releases them in the opposite
// order. The text log and the progress texts can be used only while the run stands still.
void TForm1::HoldButtClick() {
    if (fs.TaskCode.load() == 0) return;
    if (!fs.OnHold.load()) {
        SuspendAllThreads();
        guiinvoker::suspendrunthread();
        fs.OnHold = true;
        // Stop is disabled during a hold, so its state is saved before that, and so is the text of
        // panel 0. Both come back as they were, even if Stop was already disabled when the hold
        // began.
        stopenabledbeforehold_ = BitBtn1->isEnabled();
        txtlog_->view()->setEnabled(true);
        progress_->settextenabled(true);
        BitBtn1->setEnabled(false);
        panel0beforehold_ = statustext(0);
        setstatustext(0, "On Hold");
        ShowWizardState(14);
    } else {
        guiinvoker::resumerunthread();
        ResumeAllThreads();
        fs.OnHold = false;
        txtlog_->view()->setEnabled(false);
        progress_->settextenabled(false);
        BitBtn1->setEnabled(stopenabledbeforehold_);
        setstatustext(0, panel0beforehold_);
        ShowWizardState(wizard.beforehold);
    }
}

// The tool runs on the GUI thread, so the panel state and both status texts are saved around the
// call. While `fs.ToolRunning` is set, `BitBtn1Click` does nothing.
void TForm1::RunTool(int32_t n) {
    savedtoolstate = wizard.current;
    fs.ToolRunning = true;
    ShowWizardState(10);
    const QString p0 = statustext(0), p1 = statustext(1);
    setstatustext(0, "Busy");
    setstatustext(1, "Tool running");
    const bool ok = runtool(n) != 0;
    setstatustext(0, p0);
    setstatustext(1, p1);
    ShowWizardState(savedtoolstate);
    fs.ToolRunning = false;
    if (ok && !file2load.empty()) {
        // The name is taken out and cleared before the load starts, so a later tool that names no
        // file cannot load this one again. A failed tool's file name is dropped unused.
        const std::string f = file2load;
        file2load.clear();
        if (ga_canclose(1, word(f))) StartFileTask(1, f);
    } else {
        file2load.clear();
        if (!ok) ShowWizardState(savedtoolstate);
    }
}

// The save entry of the main graphics window is visible only during the view, and not at all with
// external data. `showpop()` returns when the view is over; the window is looked up again after it
// instead of relying on the earlier pointer.
void TForm1::PopButtClick() {
    if (!fs.ExternalDataMode.load())
        if (Tgraphwin* w = graphwindow(0))
            if (QAction* a = w->findChild<QAction*>("SaveSolOpt")) a->setVisible(true);
    ShowWizardState(12);
    showpop();
    ShowWizardState(5);
    if (!fs.ExternalDataMode.load())
        if (Tgraphwin* w = graphwindow(0))
            if (QAction* a = w->findChild<QAction*>("SaveSolOpt")) a->setVisible(false);
}

// ---- graphics windows --------------------------------------------------------------------

void TForm1::ShowGrWindow(int32_t index) {
    Tgraphwin* w = graphwindow(index);
    if (!w) return;
    w->showNormal();
    // '2' stands for a window at normal size and '1' for a minimized one. `SecondaryOnOff` reads
    // this mark when it brings the windows back.
    w->savedstate = '2';
    w->raise();
    w->activateWindow();
    if (index == 0) GrOnOff->setChecked(true);
}

void TForm1::GrOnOffClick() {
    Tgraphwin* w = graphwindow(0);
    if (!w) return;
    // Switching off a minimized window restores it instead, and the check goes back on to match.
    // The user sees the window again and can hide it with a second click.
    if (!GrOnOff->isChecked() && w->isMinimized()) {
        w->showNormal();
        GrOnOff->setChecked(true);
        return;
    }
    if (!fs.ShutdownUnderway.load()) {
        if (GrOnOff->isChecked())
            showbehindprompt(w);
        else
            w->hide();
    }
    // The resize command follows what is really on screen and not the check, because during a
    // shutdown the check may change while the window is left alone.
    if (w->isVisible() && !w->isMinimized()) {
        GrResizeBut->setEnabled(true);
        raisebehindprompt(w);
    } else {
        GrResizeBut->setEnabled(false);
    }
}

void TForm1::SecondaryOnOff() {
    showhideall = true;
    if (SecondaryWindowsOpen) {
        for (int32_t i = 1; i <= kSlotCount; ++i) {
            Tgraphwin* w = graphwindow(i);
            if (w && !w->dialog && !w->searchwindow && !w->infowindow && w->isVisible()) {
                w->hiddenbyprogram = true;
                w->hide();
            }
        }
        SecondaryWindowsOpen = false;
    } else {
        for (int32_t i = 1; i <= kSlotCount; ++i) {
            Tgraphwin* w = graphwindow(i);
            if (!w || w->dialog || w->searchwindow || w->infowindow || w->notavailable) continue;
            // Each window returns in the state it was last kept in. One whose mark is neither '1'
            // nor '2' stays closed, which is the difference from `OpenAllSecondary`.
            if (w->savedstate == '1') w->showMinimized();
            if (w->savedstate == '2') w->showNormal();
        }
    }
    showhideall = false;
}

void TForm1::OpenAllSecondary() {
    showhideall = true;
    for (int32_t i = 1; i <= kSlotCount; ++i) {
        Tgraphwin* w = graphwindow(i);
        if (!w || w->dialog || w->searchwindow || w->infowindow) continue;
        // A disabled menu entry marks a window that is out of use, for instance after
        // `callgathread` has hidden it for a load. Such a window is not forced open.
        if (w->menuitem && !w->menuitem->isEnabled()) continue;
        w->showNormal();
        w->raise();
    }
    showhideall = false;
}

// ---- drops and keys ------------------------------------------------------------------------

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
    // Qt delivers a drop only after the drag was accepted here, so plain text or images never
    // reach `dropEvent`.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* e) {
    if (fs.RunThreadBusy.load()) {
        showerrorbox("The algorithm is currently running.\rStop it before dropping new data.");
        return;
    }
    const QList<QUrl> urls = e->mimeData()->urls();
    // Only the first item counts. If it is not a local file the whole drop is left unaccepted,
    // even when a local file follows it.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    fs.PendingFile = pathtoengine(urls.first().toLocalFile());
    e->acceptProposedAction();
    filesdropped(false);
}

void TForm1::filesdropped(bool fromcommandline) {
    const auto busy = [] {
        if (!fs.RunThreadBusy.load()) return false;
        showerrorbox("The algorithm is currently running.\rStop it before dropping new data.");
        return true;
    };
    // A file named on the command line is the user's choice as well: it waits
    // for the task the start-up began (a random instance for a bare -l)
    // instead of being refused by it.
    if (!fromcommandline && busy()) return;
    if (fromcommandline) txtlog_->TxtLogWrite(0x00FF00FF, (fs.PendingFile + "\n").c_str());
    if (fs.PendingFile.empty()) return;
    if (!fs.WelcomeOff.load())
        waitwhileserving([] { return fs.WelcomeDone.load() || fs.QuitAfterRun.load(); });
    if (fromcommandline)
        waitwhileserving([] {
            return (!fs.RunThreadBusy.load() && fs.TaskCode.load() == 0) || fs.QuitNow.load() || fs.QuitAfterRun.load();
        });
    // The name is read only after the waits, because the GUI is served during them. If a second
    // file is dropped meanwhile, its own call may take and clear the name; this call then finds it
    // empty and returns. The busy test is repeated for the same reason, and comes last so that no
    // box appears when there is nothing to load.
    const std::string file = fs.PendingFile;
    fs.PendingFile.clear();
    if (file.empty() || fs.QuitNow.load() || busy()) return;
    if (ga_canclose(1, word(file))) StartFileTask(1, file);
}

void TForm1::startafterwelcome(uint8_t task, const std::string& file, const std::string& option) {
    if (fs.RunThreadBusy.load() || waitingtask_ != 0) return taskoptionignored(option);
    waitingtask_ = task;
    waitingfile_ = file;
    waitingoption_ = option;
    if (fs.WelcomeDone.load() || fs.WelcomeOff.load()) endwelcomephase();
}

void TForm1::endwelcomephase() {
    fs.WelcomeDone = true;
    const uint8_t task = waitingtask_;
    // Cleared before any of the returns below, so the waiting task gets a single chance: a second
    // call finds 0 and starts nothing, whether the task ran, was ignored or was given up for a
    // quit.
    waitingtask_ = 0;
    if (task == 0 || fs.QuitNow.load() || fs.QuitAfterRun.load() || fs.WelcomeAborted.load() ||
        fs.ShutdownUnderway.load())
        return;
    // What the user opened meanwhile is not loaded over.
    if (fs.RunThreadBusy.load()) return taskoptionignored(waitingoption_);
    fs.TaskFile = waitingfile_;
    fs.TaskCode = task;
    callgathread();
}

void TForm1::taskoptionignored(const std::string& option) {
    txtlog_->TxtLogWrite(0xFF, ("Task option ignored, a task is already running: \"" + option + "\".\r").c_str());
}

void TForm1::keyPressEvent(QKeyEvent* e) {
    // Escape is taken here only when there is something to end, and the view has priority over a
    // run. In the idle window the key goes on to the base class.
    if (e->key() == Qt::Key_Escape && (fs.RunThreadBusy.load() || fs.PopulationViewing.load())) {
        if (fs.PopulationViewing.load()) {
            fs.ViewingExitRequest = 1;
        } else {
            BitBtn1Click();
        }
        return;
    }
    if (fs.PopulationViewing.load()) {
        Tgraphwin* w = graphwindow(0);
        if (w && e->key() == Qt::Key_Backspace) return w->populationstep(-1);
        if (w && e->key() == Qt::Key_Space) return w->populationstep(1);
        if (w && e->key() == Qt::Key_B) return w->populationstep(0);
    }
    QMainWindow::keyPressEvent(e);
}

void TForm1::statusbarpopup(const QPoint& at) {
    // The text of panel 2 itself tells whether a file is there. If the words "No data" change
    // where they are written, they must change here too, or the three path commands stay enabled
    // without a file.
    const bool data = statustext(2) != "No data";
    for (const char* n : {"PathCopyOpt", "FileCopyOpt", "DataFolderOpt"}) action(n)->setEnabled(data);
    StatusBarPopup->popup(statusBar()->mapToGlobal(at));
}

// ---- timers ----------------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // A window can be shown many times, for example after being minimized or hidden. The two tests
    // keep the start-up phase from beginning again once it is done or already counting.
    if (!fs.StartupTimerDone.load() && !Timer1.isActive()) Timer1.start();
}

void TForm1::startuptimerfired() {
    Timer1.stop();
    if (fs.StartupTimerDone.load()) return;
    // Set before the splash screen goes and the welcome comes, so a further call during those
    // steps returns at once.
    fs.StartupTimerDone = true;
    hidesplash();
    if (isVisible()) activateWindow();
    showwelcome();
}

void TForm1::idletick() {
    // The tick visits the dialogs' own windows as well, so the current window's index is noted
    // first and put back at the end. Commands that rely on the current window then find the one
    // they left.
    const int32_t remembered = currentwindowindex();
    PushCurrentGrEnv();
    spendtime();
    for (int32_t i = 1; i <= kSlotCount; ++i)
        if (Tgraphwin* w = graphwindow(i); w && w->dialog) w->spendtime();
    setcurrentwindowindex(remembered);
    PushCurrentGrEnv();
}

void TForm1::dragtick() {
    Tgraphwin* w = dragwindow.data();
    // The watch ends in two ways: the window is gone or no longer dragging, or the button was
    // released. In the second case the timer is stopped before `senddrop()`, so a drop that serves
    // events is not sent twice. While the button is down the timer simply keeps running.
    if (!w || !w->dragging) {
        DragTimer.stop();
        return;
    }
    if (inputstate::leftbuttondown()) return;
    repeattarget = nullptr;
    DragTimer.stop();
    w->senddrop();
}

void TForm1::repeattick() {
    // Delivering a press may serve events and let this timer fire again. The flag keeps such a
    // tick from sending a press inside a press.
    if (repeatdelivering || !repeattarget) return;
    if (!inputstate::leftbuttondown()) {
        repeattarget = nullptr;
        return;
    }
    ++repeatcounter;
    // The first ten ticks are the delay before repeating starts, and after that a press goes out
    // every `repeatperiod + 1` ticks. With a period of 2 the presses fall on ticks 12, 15 and 18;
    // with 0 on every tick from 10 on.
    if (repeatcounter >= 10 && repeatcounter % (repeatperiod + 1) == 0) {
        repeatdelivering = true;
        repeattarget->repeatpress();
        repeatdelivering = false;
    }
}

}  // namespace zm
