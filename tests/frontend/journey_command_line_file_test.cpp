// Journey: the program is started with a bare -l and a dataset as its own
// argument.  The -l starts a random instance; the named dataset waits for
// the welcome phase and for that task, and is then loaded, without the
// "algorithm is currently running" refusal.  While such a file waits, or a
// load runs, the welcome window offers no demo: a demo would be a second
// load on top of it.
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include "frontend/about_forms.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/text_log.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;

namespace {

const std::string dataset = std::string(ZM_TEST_DATA) + "/three_clusters_36x4.csv";

}  // namespace

class journey_command_line_file_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8", "-a4", "-b", "-l", dataset}));
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void TheNamedDatasetIsLoadedAfterTheStartUpTask();
    void AWaitingFileLeavesNoDemoToStart_data();
    void AWaitingFileLeavesNoDemoToStart();

private:
    TForm1* m = nullptr;
};

void journey_command_line_file_test::TheNamedDatasetIsLoadedAfterTheStartUpTask() {
    // The waiting file is taken up inside the event loop, before this wait
    // can see the start-up task's end.
    waitwhileserving([] { return fs.WelcomeDone.load() && fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
    QVERIFY(fs.PendingFile.empty());
    QCOMPARE(fs.TaskFile, dataset);
    QVERIFY(fs.DataLoaded.load());
    QCOMPARE(m->statustext(2), pathfromengine(dataset));
    const QString log = m->textlog()->plaintext();
    QVERIFY2(!log.contains("currently running"), qPrintable(log));
}

void journey_command_line_file_test::AWaitingFileLeavesNoDemoToStart_data() {
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<bool>("loading");  // a load runs (-l joined to its path)
    QTest::newRow("a file waits") << QString::fromStdString(dataset) << false;
    QTest::newRow("a load runs") << QString() << true;
    QTest::newRow("nothing waits") << QString() << false;
}

void journey_command_line_file_test::AWaitingFileLeavesNoDemoToStart() {
    QFETCH(QString, waiting);
    QFETCH(bool, loading);
    fs.PendingFile = waiting.toStdString();
    fs.RunThreadBusy = loading;
    auto* w = new TWelcomeForm(m);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    fs.RunThreadBusy = false;
    const bool offered = waiting.isEmpty() && !loading;
    QCOMPARE(w->DemoBut->isEnabled(), offered);
    QCOMPARE(w->CMDemoBut->isEnabled(), offered);
    if (!offered) {
        // A click on the greyed button changes nothing: the file still waits.
        QTest::mouseClick(w->DemoBut, Qt::LeftButton);
        QVERIFY(w->isVisible());
        QCOMPARE(fs.PendingFile, waiting.toStdString());
    }
    fs.PendingFile.clear();
    delete w;
}

QTEST_MAIN(journey_command_line_file_test)
#include "journey_command_line_file_test.moc"
