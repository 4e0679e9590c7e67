// Closing the main window: the decision (refuse, orderly shutdown, or
// abort of a running task) and the shutdown itself.
//
// A close request while a decision is still running (the wait for the run
// thread serves the GUI, so Quit can arrive again) is ignored: the engine is
// cleaned up and the preferences written once.
#include <QApplication>
#include <QCloseEvent>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/text_log.h"

namespace zm {

namespace {
// Set by main(): the end of the main window ends the program.
bool endsprogram = false;
}  // namespace

void setmainwindowendsprogram(bool on) { endsprogram = on; }

void TForm1::closeEvent(QCloseEvent* e) {
    if (freed_) {
        e->accept();
        return;
    }
    e->ignore();
    // Decide after the event: the decision may wait for the run thread.
    QMetaObject::invokeMethod(this, [this] { requestclose(); }, Qt::QueuedConnection);
}

void TForm1::requestclose() {
    if (closing_ || freed_) return;
    closing_ = true;
    const bool close = closedecision();
    closing_ = false;
    if (!close) return;
    freed_ = true;
    hide();
    for (int32_t i = 0; i <= kSlotCount; ++i)
        if (Tgraphwin* w = graphwindow(i)) w->hide();
    txtlog_->hide();
    progress_->hide();
    endmsg_->hide();
    taskform_->hide();
    if (endsprogram) QCoreApplication::exit(fs.ExitCode.load());
}

bool TForm1::closedecision() {
    setAcceptDrops(false);
    if (fs.PopulationViewing.load()) {
        ShowWizardState(12);
        setAcceptDrops(true);
        return false;
    }
    ShowWizardState(13);
    fs.CloseRefused = false;
    if (fs.QuitNow.load()) {
        fs.ExitCode = 3;
        orderlyshutdown();
        return true;
    }
    if (fs.HostDialogUp.load() || dialogrunning()) {
        ShowWizardState(wizard.beforeclose);
        setAcceptDrops(true);
        return false;
    }
    if (fs.RunThreadBusy.load()) {
        SuspendAllThreads();
        guiinvoker::suspendrunthread();
        const bool yes = askconfirmation(fs.DataLoaded.load() ? "The algorithm is still running.\rAbort immediately and lose all data?"
                                                              : "Sure to abort and quit now?");
        if (!yes || fs.ShutdownUnderway.load()) {
            guiinvoker::resumerunthread();
            ResumeAllThreads();
            ShowWizardState(wizard.beforeclose);
            setAcceptDrops(true);
            return false;
        }
        fs.ShutdownUnderway = true;
        fs.ExitCode = 3;
        setstatustext(0, "Shutdown1...");
        fs.QuitAfterRun = true;
        fastabortrequest();
        writeinifile();
        ResumeAllThreads();
        if (fs.OnHold.load()) ResumeAllThreads();
        guiinvoker::resumerunthread();
        guiinvoker::resumerunthread();
        fs.OnHold = false;
        waitforrunthread();
        ga_cleanup();
        ++cleanups_;
        ShowWizardState(wizard.beforeclose);
        return true;
    }
    if (!fs.QuitAfterRun.load() && !ga_canclose(0, 0)) {
        ShowWizardState(wizard.beforeclose);
        fs.CloseRefused = true;
        setAcceptDrops(true);
        return false;
    }
    orderlyshutdown();
    return true;
}

void TForm1::orderlyshutdown() {
    if (fs.ToolRunning.load()) fastabortrequest();
    // A task still running (a quit without questions) is stopped at once
    // and let go from any hold before the engine is cleaned up.
    if (!runthreadfinished()) {
        fs.QuitAfterRun = true;
        fastabortrequest();
        if (fs.OnHold.load()) ResumeAllThreads();
        guiinvoker::resumerunthread();
        guiinvoker::resumerunthread();
        fs.OnHold = false;
    }
    if (fs.ThreadsSuspended.load()) {
        ResumeAllThreads();
        fs.ThreadsSuspended = false;
    }
    setstatustext(0, "Shutdown2...");
    writeinifile();
    CloseHelpBrowser();
    fs.ShutdownUnderway = true;
    waitforrunthread();
    ga_cleanup();
    ++cleanups_;
}

}  // namespace zm
