/*
 * Takes the program from finished windows to its first visible state, and the order of the steps
 * matters. Window places come first, from the preferences or fixed in safe mode. The command
 * line's steps then go through one dispatcher twice: before the engine starts, for what it must
 * know by then, and after its environment is ready, for tasks and options. A result path that
 * names an input file stops the second pass. Closing and opening files are queued, because the
 * event loop is not running yet.
 */
#include "frontend/startup.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <sys/stat.h>

#include "engine/korvexa.h"
#include "frontend/about_forms.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/text_log.h"
#include "frontend/wizard_panel.h"

namespace zm {
namespace {

// A "caption|hint" text of the engine into a menu entry and a button hint.
void applycaption(QAction* entry, QToolButton* button, const char* text, const QString& keys, bool keysincaption) {
    if (!text) return;
    const QString t = fromengine(text);
    // Splits at the first bar: "Go|Start it" with keys " (ESC)" gives the hint "Start it (ESC)"
    // and the caption "Go", or "Go (ESC)" with `keysincaption`. Without a bar the tool tips stay
    // as they were.
    const qsizetype bar = t.indexOf('|');
    const QString caption = bar >= 0 ? t.left(bar) : t;
    entry->setText(keysincaption ? caption + keys : caption);
    if (bar >= 0) {
        const QString hint = t.mid(bar + 1) + keys;
        entry->setToolTip(plaintooltip(hint));
        if (button) button->setToolTip(plaintooltip(hint));
    }
}

void runstep(TForm1& m, const startstep& s, bool pass2) {
    using k = startstep::kind;
    // Each pass handles its own kinds and silently ignores the others, so a step put into the
    // wrong list does nothing.
    if (!pass2) {
        switch (s.what) {
            case k::hidesplash: m.Timer1.setInterval(1); break;
            case k::populationsize:
                fs.PopulationSize = s.number;
                // Zero or less is remembered in `fs` but not passed to the engine; 1 to 3 is
                // passed on and also disables the button.
                if (s.number > 0) {
                    setpopulationsize(static_cast<uint32_t>(s.number));
                    if (s.number < 4) m.GoButt->setEnabled(false);
                }
                break;
            case k::threadconfig: setthreadconfig(s.number); break;
            case k::saveandquit:
                fs.SaveAndQuit = true;
                // A step without a name keeps the path already in `fs.SavePath`.
                if (!s.text.empty()) fs.SavePath = s.text;
                break;
            default: break;
        }
        return;
    }
    const auto starttask = [&m, &s](uint8_t code, const std::string& file) { m.startafterwelcome(code, file, s.text); };
    switch (s.what) {
        case k::readdataset:
            m.action("NewParamsOpt")->setVisible(true);
            starttask(1, s.text);
            break;
        case k::randominstance: starttask(3, fs.TaskFile); break;
        case k::loadpopulation: starttask(9, s.text); break;
        case k::setstep:
            fs.StepOption = s.number;
            setstep(static_cast<uint32_t>(s.number));
            break;
        case k::setmaxage:
            fs.MaxAgeOption = s.number;
            setmaxage(static_cast<uint32_t>(s.number));
            break;
        // This flips the current state instead of switching it on, so two such steps cancel out.
        case k::togglestartonload: m.action("RunafterLoad1")->toggle(); break;
        case k::loop:
            // Set before the toggle, so that whatever reacts to the toggle already finds the new
            // limit.
            fs.LoopLimit = s.number;
            m.action("Loop1")->toggle();
            break;
        case k::nograph: fs.NoAutoGraph = true; break;
        case k::popsavestep:
            fs.PopSaveStepOption = s.number;
            // The clamp comes before the cast: -5 would otherwise reach the engine as 4294967291.
            // `fs` keeps the number as given.
            setpopsavestep(static_cast<uint32_t>(std::max(0, s.number)));
            break;
        case k::priority: fs.GaPriority = s.number; break;
        case k::badpriority: m.textlog()->TxtLogWrite(0, "GA priority (-y) must be between -2 and 1\r"); break;
        default: break;
    }
}

// The same file by device and inode: a link or another spelling of the
// path names it too.  A path that does not exist is no file yet.
bool samefile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    // Both numbers are needed, since an inode number is unique only within one device.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The input a save-and-quit would write its result over, or empty: the
// result replaces what was there, and measurements would be lost for a
// table.
std::string inputundersavepath(const commandline& cmd) {
    // Relies on the first pass having stored the save-and-quit flag and path; called earlier, it
    // would find no clash.
    if (!fs.SaveAndQuit.load() || fs.SavePath.empty()) return {};
    using k = startstep::kind;
    for (const startstep& s : cmd.pass2)
        if ((s.what == k::readdataset || s.what == k::loadpopulation) && samefile(s.text, fs.SavePath)) return s.text;
    for (const std::string& f : cmd.files)
        if (samefile(f, fs.SavePath)) return f;
    return {};
}

}  // namespace

bool runstartup(TForm1& m) {
    const commandline& cmd = m.cmdline();
    bool environmentok = true;

    // 2.
    m.action("LoadPopulation1")->setVisible(false);
    m.action("SavePopulation1")->setVisible(false);

    // 3: safe mode when Shift is held.
    bool safemode = false;
    // Asks for the keys held right now; the modifiers Qt remembers come from events, and none need
    // have been processed this early.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)
        safemode = askconfirmation("Pressed shift key(s) detected.\rStart up in safe mode?");
    if (safemode) {
        m.setGeometry(8, 8, 428, 216);
        m.textlog()->setGeometry(10, 539, 689, 199);
        m.textlog()->show();
    } else {
        m.readinifile();
    }

    // 4.
    m.action("RecentSeparator")->setVisible(m.action("LastFileOption1")->isVisible());
    if (m.monitorbounds.saved()) {
        m.progressmonitor()->resize(m.monitorbounds.width, m.monitorbounds.height);
        m.progressmonitor()->move(m.monitorbounds.left, m.monitorbounds.top);
    }
    if (Tgraphwin* w = graphwindow(0)) w->RestoreGeometry();

    // With the engine already started, the whole command line is skipped and only the window
    // set-up below runs.
    if (!fs.EngineStarted.load()) {
        // 6: the engine's own parameters.
        setnuberofgaparameters(cmd.engineslots);
        for (const std::string& p : cmd.engineparams) setgaparameterstring(p.c_str());
        // 7.
        for (const startstep& s : cmd.pass1) runstep(m, s, false);
        // 8.
        m.setgrimagedepth(imagedepth());
        // 9.
        ga_startup();
        fs.EngineStarted = true;
        SuspendAllThreads();
        fs.ThreadsSuspended = true;
        if (!MMIreset(1)) {
            showerrorbox("Environment initialization failed.");
            environmentok = false;
            fs.QuitNow = true;
            // Queued, so the close request runs once the event loop does; the rest of this
            // function still completes first.
            QMetaObject::invokeMethod(&m, [&m] { m.requestclose(); }, Qt::QueuedConnection);
        }
        // A save that would replace the input is refused before anything is
        // loaded: the program ends with nothing run and the input as it was.
        if (const std::string input = environmentok ? inputundersavepath(cmd) : std::string(); !input.empty()) {
            ShowMsgDialog("The result of -q" + pathfromengine(fs.SavePath) + " would replace the input file " +
                              pathfromengine(input) + ".\rName another file after -q. Nothing was run.",
                          std::string());
            // The flag now also stands for this refusal: it skips the second pass, drops the
            // pending file and makes the function return false, although the environment itself is
            // fine.
            environmentok = false;
            fs.ExitCode = 1;
            fs.QuitAfterRun = true;
            QMetaObject::invokeMethod(&m, [&m] { m.requestclose(); }, Qt::QueuedConnection);
        }
        // 10.
        if (environmentok)
            for (const startstep& s : cmd.pass2) runstep(m, s, true);
        // 11: files named on the command line, opened as dropped files.
        for (const std::string& f : cmd.files) {
            if (QFileInfo(pathfromengine(f)).isFile()) {
                // One file only is kept: with two existing files a and b, b is the one opened.
                fs.PendingFile = f;
            } else {
                m.textlog()->TxtLogWrite(0, ("Bad param \"" + f + "\".\r").c_str());
            }
        }
        // The loop above runs even after a failure, to report bad names, so a file it stored must
        // be dropped here.
        if (!environmentok) fs.PendingFile.clear();
        // The queued call opens the file after the windows below have been laid out and shown.
        if (!fs.PendingFile.empty() && environmentok)
            QMetaObject::invokeMethod(&m, [&m] { m.filesdropped(true); }, Qt::QueuedConnection);
    }

    // 12-13.
    m.layoutwizardbar();
    m.show();
    m.activateWindow();
    showsplash();

    // 14.
    if (QAction* a = m.action("PopSaveStep1")) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    // Either flag alone gives state 0; state 2 needs both unset.
    m.ShowWizardState(fs.WelcomeOff.load() || fs.WelcomeDone.load() ? 0 : 2);
    fs.DisplayReady = true;
    // The main window was activated above and may cover the graph, so a visible graph is brought
    // back to the front.
    if (Tgraphwin* w = graphwindow(0); w && w->isVisible()) w->raise();

    // 15.
    fs.MaxAgeBase = static_cast<int32_t>(getmaxage());

    // 16.
    if (netversionavailable()) {
        m.action("ToolsMenu")->setVisible(true);
        m.action("NetVerSeparator")->setVisible(m.action("Tool0Opt")->isVisible());
        m.action("NetVerOption")->setVisible(true);
    }

    // 17.
    applycaption(m.action("Startstop1"), m.wizardpanel()->button("MainWizRunBut"), runoptionname(), " (Ctrl-E)", false);
    applycaption(m.action("StopAlgoOpt"), m.wizardpanel()->button("MainWizStopBut"), stopoptionname(), " (ESC)", true);

    // 18.
    for (const char* n : {"GraphOnOff2", "N2ndarygraphOnOff1", "Maingraph1"}) m.action(n)->setEnabled(false);
    m.GrOnOff->setChecked(false);
    m.GrOnOff->setEnabled(false);
    // Starts at 1, leaving slot 0 out; a slot may have no window, and a window no menu entry.
    for (int32_t i = 1; i <= kSlotCount; ++i)
        if (Tgraphwin* w = graphwindow(i); w && w->menuitem) w->menuitem->setEnabled(false);
    m.action("ParallelExecution1")->setVisible(false);
    return environmentok;
}

}  // namespace zm
