// File > Project Explorer: the explorer opens over the default data root,
// which is made with the demonstration dataset as the organism "Demo"; the
// window is saved as a PNG and checked at points; opening the dataset with
// Ctrl+O loads it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/wizard_panel.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::rgb;
using zm::journey::waitfortask;

namespace {

// Runs `drive` on the explorer window once it runs.
void whenshown(std::function<void(Tgraphwin*)> drive) { journey::whenrunning("Project Explorer", drive); }

}  // namespace

class project_explorer_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        inputstate::install();
        // The default data root is made afresh: remove one from a former run.
        datafolder = qEnvironmentVariable("XDG_DATA_HOME") + "/zelmarinth";
        QDir(datafolder + "/Data").removeRecursively();
        setheadlessanswers(true);
        m = new TForm1(parsecommandline({ZM_PROGRAM, "-p8"}));
        QVERIFY(runstartup(*m));
        // A first start shows the welcome message when the start-up screen
        // goes (answered Start while headless); the tests begin after it.
        waitwhileserving([] { return fs.WelcomeDone.load(); });
        setheadlessanswers(false);
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void TheMenuEntryIsOffered();
    void OpeningTheDemonstrationDatasetLoadsIt();
    void ClosingTheExplorerLoadsNothing();

private:
    TForm1* m = nullptr;
    QString datafolder;
};

void project_explorer_test::TheMenuEntryIsOffered() {
    QAction* a = m->action("ExploreOpt");
    QVERIFY(a);
    QVERIFY(a->isVisible());
    QVERIFY(a->isEnabled());
    QCOMPARE(a->text(), QString("Project Explorer"));
    QCOMPARE(a->shortcut(), QKeySequence("Ctrl+Shift+O"));
}

void project_explorer_test::OpeningTheDemonstrationDatasetLoadsIt() {
    QImage shot;
    QString shotpath = QCoreApplication::applicationDirPath() + "/project_explorer.png";
    bool drove = false;
    whenshown([&](Tgraphwin* w) {
        drove = true;
        dynwinKeyDown(w->dialog, 31, 0, 0, 0);  // the first organism
        dynwinKeyDown(w->dialog, 13, 0, 0, 0);  // its projects
        dynwinKeyDown(w->dialog, 31, 0, 0, 0);  // the first row
        QCoreApplication::processEvents();
        shot = w->shownimage();
        shot.save(shotpath);
        // The parameter dialog of the loading that follows is answered.
        setheadlessanswers(true);
        dynwinKeyDown(w->dialog, 'O', 8, 0, 0);  // Ctrl+O
    });
    m->action("ExploreOpt")->trigger();
    QVERIFY(drove);
    QVERIFY(QFile::exists(datafolder + "/Data/Demo/demo.csv"));
    QVERIFY(QFile::exists(datafolder + "/Data/Demo/ZMComments.txt"));
    QVERIFY(QFile::exists(shotpath));
    QCOMPARE(shot.size(), QSize(800, 600));
    // The selected row (the dataset, row 0 below the header at y 65 + 16).
    QCOMPARE(shot.pixel(300, 65 + 16 + 7), rgb(0x007F00));
    // Explore is off for a file row: its face has the disabled fill.
    QCOMPARE(shot.pixel(800 - 120 + 4, 600 - 99 + 6), rgb(0xCBBFB7));
    // Open Dataset is on.
    QCOMPARE(shot.pixel(800 - 120 + 4, 600 - 59 + 6), rgb(0xC4B6AA));

    const std::string expected = (datafolder + "/Data/Demo/demo.csv").toStdString();
    waitfortask();
    QCOMPARE(fs.TaskFile, expected);
    QVERIFY(fs.DataLoaded.load());
    QVERIFY(!m->wizardpanel()->button("MainWizProjBut")->isDown());
    setheadlessanswers(false);
}

void project_explorer_test::ClosingTheExplorerLoadsNothing() {
    const std::string before = fs.TaskFile;
    bool drove = false;
    whenshown([&](Tgraphwin* w) {
        drove = true;
        // The explorer opens where it was left: the Demo organism chosen.
        dynwinKeyDown(w->dialog, 9, 0, 0, 0);
        dynwinCloseBoxHit(w->dialog);
        w->close();
    });
    m->action("ExploreOpt")->trigger();
    QVERIFY(drove);
    QCOMPARE(fs.TaskCode.load(), uint8_t(0));
    QCOMPARE(fs.TaskFile, before);
}

QTEST_MAIN(project_explorer_test)
#include "project_explorer_test.moc"
