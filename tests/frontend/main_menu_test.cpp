// The main window's menus after creation and start-up: every entry with its
// caption, short-cut and visibility, and the commands of entries that need
// no dataset (Save with Ctrl on the wizard's Save button, the status-bar
// popup, the welcome option, Quit before the welcome phase).
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QToolButton>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/wizard_panel.h"

using namespace zm;

namespace {

// Waits until the task code is back at 0 and the run thread has finished. The tests read the
// status bar and the wizard state straight afterwards, so returning earlier would compare the
// results of an unfinished task.
void waitfortask() {
    waitwhileserving([] { return fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
}

}  // namespace

// All tests share one main window and the global state fs, and Qt Test runs them in the order of
// declaration. Entries comes first because it expects the menus as start-up leaves them. Each
// later test puts back what it changed: the wizard state, the status text or the flags in fs.
class main_menu_test : public QObject {
    Q_OBJECT
private slots:
    // Qt Test skips the test functions when a check in here fails, so they can use the window
    // without testing whether start-up succeeded.
    void initTestCase() {
        inputstate::install();
        setheadlessanswers(true);
        m = new TForm1(parsecommandline({"zelmarinth", "-p8"}));
        QVERIFY(runstartup(*m));
    }
    // QuitNow is set before the close is requested. The window belongs to this class and is
    // deleted only after that request.
    void cleanupTestCase() {
        fs.QuitNow = true;
        m->requestclose();
        delete m;
    }

    void Entries_data();
    void Entries();
    void SaveButtonWithCtrlSavesOnce();
    void StatusBarCopiesTheFileWithoutLoading();
    void QuitWaitsForTheWelcomePhase();

private:
    TForm1* m = nullptr;
};

// Hidden entries are listed too: they must exist under their names, with the right caption,
// although the user does not see them.
void main_menu_test::Entries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("visible");
    // The action's name also serves as the name of the data row, so a failure report shows which
    // entry is wrong.
    auto row = [](const char* name, const char* caption, const char* key, bool visible) {
        QTest::newRow(name) << QString(name) << QString(caption) << QString(key) << visible;
    };
    // "&File"
    row("Open1", "&Open...", "Ctrl+O", true);
    row("ImportOpt", "Import data", "", true);
    row("ExploreOpt", "Project Explorer", "Ctrl+Shift+O", true);
    row("Getdatafromclipboard1", "Get data from clipboard", "Ctrl+Alt+G", true);
    row("NewParamsOpt", "Change parameters", "", false);
    row("SaveDirectOpt", "&Save", "Ctrl+S", true);
    row("SaveSolution1", "Save &As...", "Ctrl+Shift+S", true);
    // A recent-file entry is hidden and has only its number as caption while no file is
    // remembered. The row therefore relies on an empty recent-file list at start-up.
    row("LastFileOption1", "&1", "F4", false);
    row("Exit1", "Quit", "Ctrl+Q", true);
    row("FetchNewData1", "Fetch &New Data", "", false);
    row("NewRandom1", "&New Random", "", false);
    row("Generate1", "&Generate", "", false);
    row("ReloadCurrent1", "Reload &current", "", false);
    row("SaveData1", "Save &data", "", false);
    row("PrintText1", "Print &text...", "", false);
    row("LoadPopulation1", "&Load population", "", false);
    row("SavePopulation1", "Save &population...", "", false);
    // "&Execution"
    row("RunPrefsOption", "Run Preferences", "Ctrl+R", true);
    // The engine names the run and stop commands of its analysis.
    row("Startstop1", "Run clust&ering", "Ctrl+E", true);
    // ESC is only part of the caption; the action itself has no short-cut.
    row("StopAlgoOpt", "Stop clus&tering (ESC)", "", true);
    row("Hold1", "&Hold", "F9", true);
    row("RunafterLoad1", "Start on Load", "", true);
    row("Loop1", "&Loop", "", false);
    row("CallUserFunction1", "Call &User Function", "", false);
    row("RunParameters1", "Run &Parameters", "", false);
    row("RequestInterrupt1", "Request &Interrupt", "", false);
    row("UpdateInstance1", "Update Instance", "", false);
    row("ShowPopulation1", "Show &Population", "", false);
    row("PopSaveStep1", "Pop save step", "", false);
    row("ParallelExecution1", "Parallel execution", "", false);
    row("Usage1", "Usage", "", false);
    row("MonitorOnOff1", "Monitor On/Off", "", false);
    row("Statistics1", "S&tatistics", "", false);
    // "Window"
    row("GraphOnOff2", "Graph On/Off", "Ctrl+G", true);
    row("N2ndarygraphOnOff1", "2ndary graph On/Off", "Ctrl+D", true);
    row("OpenAll2ndrygraphs1", "Open All 2ndry graphs", "Ctrl+W", true);
    row("MagnifierOnOff1", "Magnifier On/Off", "F7", true);
    row("MonitorOnOff2", "Monitor On/Off", "", false);
    row("Application1", "Minimi&ze all application", "F11", true);
    row("ShowWelcomeOpt", "Show welcome message", "", true);
    row("GrDepth15Opt", "15 bit", "", true);
    row("GrDepth32Opt", "32 bit", "", true);
    row("Maintextwindow1", "Text Log window", "Ctrl+0", true);
    row("Maingraph1", "Main graph", "Ctrl+1", true);
    // Shown with the engine's title once the engine made the window.
    row("SecWin1Front", "Closest Clusters", "Ctrl+2", true);
    row("WindowWizard1", "Wizard", "", false);
    // "Tools": the engine's first tool is the add-on launcher.
    row("Tool0Opt", "External Program Launcher", "", true);
    row("Tool15Opt", "", "", false);
    row("NetVerOption", "Check for &Update", "", false);
    row("WebBrowserOption", "Specify web browser", "", true);
    // "Help"
    row("Contexthelp1", "Help", "F1", true);
    row("ContextHelpOpt", "Wizard", "Shift+F1", true);
    row("CallUpWizard1", "Call up the Wizard", "", false);
    // Menu bar and popups.
    row("MainWizDownOption", "F10", "F10", false);
    // A second action with the caption of Getdatafromclipboard1. Only that one carries Ctrl+Alt+G,
    // since Qt treats a short-cut shared by two active actions as ambiguous.
    row("Getdatafromclipboard2", "Get data from clipboard", "", true);
    row("SaveFileOpt", "Save result as a regular file", "", true);
    row("PutCipboardOpt", "Put result into the Clipboard", "", true);
    row("PathCopyOpt", "Copy file path to Clipboard", "", true);
    row("FileCopyOpt", "Copy full file name to Clipboard", "", true);
    row("DataFolderOpt", "Open file folder", "", true);
}

void main_menu_test::Entries() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, visible);
    QAction* a = m->action(name.toLatin1().constData());
    // A missing action must end the row here, because the checks below dereference the pointer.
    QVERIFY2(a, qPrintable(name));
    QCOMPARE(a->text(), caption);
    // toString() gives Qt's portable text by default, so the expected short-cuts do not depend on
    // the platform or language.
    QCOMPARE(a->shortcut().toString(), shortcut);
    QCOMPARE(a->isVisible(), visible);
}

void main_menu_test::SaveButtonWithCtrlSavesOnce() {
    // Nothing is loaded: the save task finds nothing to save and ends with
    // "Ready" in state 5.
    QToolButton* save = m->wizardpanel()->button("MainWizSaveBut");
    // A disabled button ignores mouse events, so it is enabled whatever state the wizard has left
    // it in.
    save->setEnabled(true);
    // The marker makes the check meaningful: "Ready" can appear afterwards only if the task has
    // written it, not because it was there before.
    m->setstatustext(0, "x");
    // With Ctrl held the save starts on the press, before the button is released. Press and
    // release are therefore sent separately, with a finished task in between.
    QTest::mousePress(save, Qt::LeftButton, Qt::ControlModifier);
    waitfortask();
    QCOMPARE(m->statustext(0), QString("Ready"));
    QCOMPARE(int(m->wizard.current), 5);
    m->setstatustext(0, "x");
    QTest::mouseRelease(save, Qt::LeftButton, Qt::ControlModifier);
    // No waiting here: a save started by the release would show as a running thread or as a
    // changed marker.
    QVERIFY(runthreadfinished());
    QCOMPARE(m->statustext(0), QString("x"));  // the release saved nothing more
    // Without Ctrl the click saves.
    save->setEnabled(true);
    // The panel still holds "x" from before the release, so the "Ready" checked below comes from
    // this click.
    QTest::mouseClick(save, Qt::LeftButton);
    waitfortask();
    QCOMPARE(m->statustext(0), QString("Ready"));
    m->ShowWizardState(0);
}

// Both commands work from the text of status panel 2. FileCopyOpt drops the leading word and
// copies "/data/sets/a.csv"; PathCopyOpt also drops the file name and copies "/data/sets".
void main_menu_test::StatusBarCopiesTheFileWithoutLoading() {
    m->setstatustext(2, "Loading /data/sets/a.csv");
    m->action("FileCopyOpt")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("/data/sets/a.csv"));
    m->action("PathCopyOpt")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("/data/sets"));
    m->setstatustext(2, "No data");
}

// With the welcome neither switched off nor shown, its phase is still to come, and Quit must
// neither free the window nor run a cleanup.
void main_menu_test::QuitWaitsForTheWelcomePhase() {
    const bool off = fs.WelcomeOff.load(), shown = fs.WelcomeShown.load();
    fs.WelcomeOff = false;
    fs.WelcomeShown = false;
    m->action("Exit1")->trigger();
    QVERIFY(!m->mainwindowfreed());
    QCOMPARE(m->cleanups(), 0);
    // In the viewing mode Quit asks the view to end and the program to quit.
    fs.PopulationViewing = true;
    // The welcome flags are still false here, so the viewing mode is served even while the welcome
    // phase is pending.
    m->action("Exit1")->trigger();
    QCOMPARE(fs.ViewingExitRequest.load(), 3);
    fs.PopulationViewing = false;
    // The request and the flags live in fs and outlast this function, and cleanupTestCase still
    // has to close the window, so they are put back.
    fs.ViewingExitRequest = 0;
    fs.WelcomeOff = off;
    fs.WelcomeShown = shown;
}

QTEST_MAIN(main_menu_test)
#include "main_menu_test.moc"
