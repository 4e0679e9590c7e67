// The main window with the real engine: start-up, task sequences of the run
// thread and their wizard states, Hold, the closing decision, and a
// hold/question stress run of the GUI invoker.  The engine is started once;
// the last test closes the program.
#include <QMessageBox>
#include <QPushButton>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/text_log.h"
#include "frontend/wizard_panel.h"

using namespace zm;

namespace {

void waitfortask() {
    waitwhileserving([] { return fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
}

// Answers the next modal question box with No.
void answernextwithno() {
    QTimer::singleShot(20, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) box->button(QMessageBox::No)->click();
    });
}

}  // namespace

class main_window_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void StartupWaitsForADataset();
    void ALongPathIsShortenedInTheMiddleOfItsPanel();
    void TheShortPanelsShowTheirWordsWhole_data();
    void TheShortPanelsShowTheirWordsWhole();
    void InfoButtonFollowsTheInformationWindow();
    void FailedLoadLeavesNothingLoaded();
    void ContinueWithNothingLoaded();
    void HoldStopsTheRunThreadAtItsGate();
    void ATaskRestsTheMonitorTextAndTheProjectButton();
    void StartOnLoadAndLoopIndicator();
    void ClosingRefusedInViewingModeAndWithADialog();
    void StressHoldQuestionsAndTexts();
    void TextLogHandsKeysToTheMainWindow();
    void CloseWhileRunningAnsweredNo();
    void CloseWhileRunningAbortsOnce();

private:
    TForm1* m = nullptr;
};

void main_window_test::initTestCase() {
    inputstate::install();
    setheadlessanswers(true);
    m = new TForm1(parsecommandline({"zelmarinth", "-p8"}));
    QVERIFY(runstartup(*m));
    // A first start shows the welcome message (answered Start, headless)
    // when the start-up screen goes; the tests begin after it.
    waitwhileserving([] { return fs.WelcomeDone.load(); });
}

void main_window_test::StartupWaitsForADataset() {
    QCOMPARE(int(m->wizard.current), 0);
    QCOMPARE(m->statustext(0), QString("Ready for data"));
    QCOMPARE(m->statustext(2), QString("No data"));
    QCOMPARE(fs.PopulationSize.load(), 8);
    QCOMPARE(fs.MaxAgeBase.load(), int32_t(getmaxage()));
    QVERIFY(fs.EngineStarted.load());
    QVERIFY(fs.DisplayReady.load());
    QCOMPARE(m->wizardpanel()->look("MainWizRunBut"), buttonlook::off);
    QCOMPARE(m->wizardpanel()->look("MainWizOpenBut"), buttonlook::on);
    QVERIFY(m->wizardpanel()->outline("MainWizRunBut")->isVisible());
    QVERIFY(!m->wizardpanel()->button("MainWizOpenBut")->isHidden());
    QCOMPARE(EngineGetRunState(), 0);
}

// The file panel of the status bar shows a path too long for it shortened
// in the middle, the file's name whole, and the whole path as its tip; what
// the panel holds is still the whole path.
void main_window_test::ALongPathIsShortenedInTheMiddleOfItsPanel() {
    if (!m->isVisible()) m->show();
    QApplication::processEvents();
    const QString path = "/home/someone/a/rather/deep/folder/of/expression/studies/and/more/folders/"
                         "tissue_atlas_2026.csv";
    m->setstatustext(2, path);
    QApplication::processEvents();
    QCOMPARE(m->statustext(2), path);
    QLabel* panel = nullptr;
    for (QLabel* l : m->statusBar()->findChildren<QLabel*>())
        if (l->toolTip() == path) panel = l;
    QVERIFY(panel);
    QVERIFY(panel->text() != path);
    QVERIFY(panel->text().endsWith("tissue_atlas_2026.csv"));
    QVERIFY(panel->text().startsWith("/home/"));
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
    // A text that fits is shown as it is, with no tip.
    m->setstatustext(2, "No data");
    QCOMPARE(panel->text(), QString("No data"));
    QVERIFY(panel->toolTip().isEmpty());
}

// The run-status and run-mode panels are narrow; the words the program
// puts there are shown whole, the panel growing for a longer one and
// coming back to its width after it.
void main_window_test::TheShortPanelsShowTheirWordsWhole_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("word");
    QTest::newRow("run status") << 0 << "Viewing Solutions";
    QTest::newRow("run mode: add-on") << 1 << "Tool running";
    QTest::newRow("run mode: loop") << 1 << "L 1234/10000";
}

void main_window_test::TheShortPanelsShowTheirWordsWhole() {
    QFETCH(int, panel);
    QFETCH(QString, word);
    if (!m->isVisible()) m->show();
    const QString before = m->statustext(panel);
    m->setstatustext(panel, word);
    QApplication::processEvents();
    QLabel* label = nullptr;
    for (QLabel* l : m->statusBar()->findChildren<QLabel*>())
        if (l->text() == word) label = l;
    QVERIFY2(label, qPrintable(word));
    QVERIFY(label->fontMetrics().horizontalAdvance(word) <= label->contentsRect().width());
    m->setstatustext(panel, before);
}

// The engine attaching its information window turns the wizard bar's Info
// button on; detaching turns it off again.
void main_window_test::InfoButtonFollowsTheInformationWindow() {
    const buttonlook before = m->wizardpanel()->look("MainWizInfoBut");
    EngineAttachInfo(1, 7);
    QCOMPARE(m->wizardpanel()->look("MainWizInfoBut"), buttonlook::on);
    QVERIFY(m->wizardpanel()->button("MainWizInfoBut")->isEnabled());
    EngineAttachInfo(0, 7);
    QCOMPARE(m->wizardpanel()->look("MainWizInfoBut"), buttonlook::off);
    QVERIFY(!m->wizardpanel()->button("MainWizInfoBut")->isEnabled());
    m->wizardpanel()->setlook("MainWizInfoBut", before);
}

void main_window_test::FailedLoadLeavesNothingLoaded() {
    // A header without genes: nothing can be loaded.
    const std::string path = std::string(ZM_TEST_DATA) + "/header_only.csv";
    m->StartFileTask(1, path);
    waitfortask();
    QCOMPARE(int(fs.TaskResult.load()), 0);
    QCOMPARE(int(m->wizard.current), 0);
    QCOMPARE(m->statustext(0), QString("Ready for data"));
    QCOMPARE(m->statustext(2), QString("No data"));
    QVERIFY(!m->GoButt->isEnabled());
    QVERIFY(!fs.RunThreadBusy.load());
    QVERIFY(fs.ThreadsSuspended.load());
    // The file went into the recent files; the title names it.
    QVERIFY(m->action("LastFileOption1")->isVisible());
    QVERIFY(m->windowTitle().endsWith("header_only.csv]"));
}

void main_window_test::ContinueWithNothingLoaded() {
    m->GoButt->setEnabled(true);
    m->GoButtClick();
    waitfortask();
    QCOMPARE(m->statustext(0), QString("Ready for data"));
    QCOMPARE(m->statustext(2), QString("No data"));
    QCOMPARE(int(m->wizard.current), 0);
    QVERIFY(!m->BitBtn1->isEnabled());
}

void main_window_test::HoldStopsTheRunThreadAtItsGate() {
    // Hold does nothing without a task.
    m->HoldButtClick();
    QVERIFY(!fs.OnHold.load());

    fs.TaskCode = 7;
    m->HoldButtClick();
    QVERIFY(fs.OnHold.load());
    QCOMPARE(int(m->wizard.current), 14);
    QCOMPARE(m->statustext(0), QString("On Hold"));
    m->callgathread();
    QCOMPARE(EngineGetRunState(), 2);
    // The held thread gets no further than its first step.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QVERIFY(!runthreadfinished());
    QCOMPARE(fs.TaskCode.load(), uint8_t(7));
    m->HoldButtClick();
    QVERIFY(!fs.OnHold.load());
    waitfortask();
    QCOMPARE(EngineGetRunState(), 0);
    QCOMPARE(m->statustext(2), QString("No data"));
}

void main_window_test::ATaskRestsTheMonitorTextAndTheProjectButton() {
    QToolButton* project = m->wizardpanel()->button("MainWizProjBut");
    QVERIFY(m->progressmonitor());
    GArun task;
    fs.TaskCode = 7;
    task.DoRunStarted();
    QVERIFY(!m->progressmonitor()->textenabled());
    QVERIFY(!project->isEnabled());
    QVERIFY(project->autoRaise());
    task.DoRunEnded();
    QVERIFY(m->progressmonitor()->textenabled());
    QVERIFY(project->isEnabled());
    QVERIFY(!project->autoRaise());
    fs.TaskCode = 0;
    m->ShowWizardState(0);
}

void main_window_test::StartOnLoadAndLoopIndicator() {
    m->action("RunafterLoad1")->trigger();
    QVERIFY(fs.StartOnLoad.load());
    QCOMPARE(m->statustext(1), QString("R"));
    fs.LoopLimit = 3;
    m->action("Loop1")->toggle();
    QCOMPARE(m->statustext(1), QString("L 0/3"));
    fs.LoopLimit = 0;
    m->refreshRLpanel();
    QCOMPARE(m->statustext(1), QString("L"));
    m->action("Loop1")->toggle();
    QCOMPARE(m->statustext(1), QString("R"));
    m->action("RunafterLoad1")->trigger();
    QCOMPARE(m->statustext(1), QString());
    // Stop records whether Loop was on and clears it.
    m->action("Loop1")->toggle();
    m->BitBtn1Click();
    QVERIFY(fs.LoopWasOn.load());
    QVERIFY(!m->action("Loop1")->isChecked());
    QCOMPARE(int(m->wizard.current), 11);
    fs.LoopWasOn = false;
    m->ShowWizardState(0);
}

void main_window_test::ClosingRefusedInViewingModeAndWithADialog() {
    fs.PopulationViewing = true;
    m->requestclose();
    QVERIFY(!m->mainwindowfreed());
    QCOMPARE(int(m->wizard.current), 12);
    fs.PopulationViewing = false;

    m->ShowWizardState(5);
    fs.HostDialogUp = true;
    m->requestclose();
    QVERIFY(!m->mainwindowfreed());
    QCOMPARE(int(m->wizard.current), 5);  // back to the state before closing
    fs.HostDialogUp = false;
    QCOMPARE(m->cleanups(), 0);
    QCOMPARE(m->prefswrites(), 0);
    m->ShowWizardState(0);
}

void main_window_test::StressHoldQuestionsAndTexts() {
    // A stand-in run thread and two slave threads call marshalled services
    // while the GUI thread holds and releases the run thread and asks
    // questions of its own.
    constexpr int rounds = 60;
    std::atomic<int> runcalls{0}, slavecalls{0}, slavesdone{0};
    QThread* run = QThread::create([&] {
        for (int i = 0; i < rounds; ++i) {
            EngineTxtWrite(0, "\rrun step");
            if (EngineAskYesNo("run?", nullptr)) ++runcalls;
            EngineGraphRequest(0, 0, 0);
        }
    });
    guiinvoker::setrunthread(run);
    fs.RunThreadBusy = true;
    run->start();
    std::vector<std::thread> slaves;
    for (int s = 0; s < 2; ++s)
        slaves.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                if (EngineAskYesNo("slave?", nullptr)) ++slavecalls;
                EngineShowMessage("slave says", nullptr);
            }
            ++slavesdone;
        });
    int own = 0;
    for (int i = 0; i < rounds; ++i) {
        guiinvoker::suspendrunthread();
        QCoreApplication::processEvents();
        if (EngineAskYesNo("gui?", nullptr)) ++own;
        guiinvoker::resumerunthread();
        QCoreApplication::processEvents();
    }
    // The slaves' last message still needs the GUI thread: serve until both
    // have returned from it, then join (joining earlier would deadlock).
    waitwhileserving([&] { return run->isFinished() && slavesdone.load() == 2; });
    for (auto& t : slaves) t.join();
    delete run;
    guiinvoker::setrunthread(nullptr);
    fs.RunThreadBusy = false;
    QCOMPARE(runcalls.load(), rounds);
    QCOMPARE(slavecalls.load(), 2 * rounds);
    QCOMPARE(own, rounds);
    QVERIFY(!guiinvoker::runthreadsuspended());
}

void main_window_test::TextLogHandsKeysToTheMainWindow() {
    // In the population view Escape asks the view to end; reaching the
    // text log it does the same, but not while an engine tool runs.
    fs.PopulationViewing = true;
    fs.ViewingExitRequest = 0;
    fs.ToolRunning = true;
    QTest::keyClick(m->textlog(), Qt::Key_Escape);
    QCOMPARE(fs.ViewingExitRequest.load(), 0);
    fs.ToolRunning = false;
    QTest::keyClick(m->textlog(), Qt::Key_Escape);
    QCOMPARE(fs.ViewingExitRequest.load(), 1);
    fs.PopulationViewing = false;
    fs.ViewingExitRequest = 0;
    QCOMPARE(m->textlog()->windowTitle(), QString("Zelmarinth5  Text Log"));
}

void main_window_test::CloseWhileRunningAnsweredNo() {
    fs.TaskCode = 7;
    m->HoldButtClick();  // keeps the task at its gate
    m->callgathread();
    QVERIFY(fs.RunThreadBusy.load());
    setheadlessanswers(false);
    answernextwithno();
    m->requestclose();
    setheadlessanswers(true);
    QVERIFY(!m->mainwindowfreed());
    QVERIFY(!fs.ShutdownUnderway.load());
    QCOMPARE(int(m->wizard.current), 14);  // still on hold
    QVERIFY(fs.OnHold.load());
    m->HoldButtClick();
    waitfortask();
    QCOMPARE(m->cleanups(), 0);
}

void main_window_test::CloseWhileRunningAbortsOnce() {
    fs.TaskCode = 7;
    m->HoldButtClick();
    m->callgathread();
    // A second close arrives while the first waits for the run thread.
    int second = 0;
    QTimer::singleShot(0, [&] {
        ++second;
        m->requestclose();
    });
    m->requestclose();
    QCOMPARE(second, 1);
    QVERIFY(m->mainwindowfreed());
    QVERIFY(fs.ShutdownUnderway.load());
    QCOMPARE(fs.ExitCode.load(), 3);
    QCOMPARE(m->cleanups(), 1);
    QCOMPARE(m->prefswrites(), 1);
    QVERIFY(runthreadfinished());
    m->requestclose();  // after the end: nothing
    QCOMPARE(m->cleanups(), 1);
    delete m;
    m = nullptr;
}

QTEST_MAIN(main_window_test)
#include "main_window_test.moc"
