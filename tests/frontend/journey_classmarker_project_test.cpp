// Journey of a class-marker project: made by a run without a user, opened
// with File > Open, cross-validated, saved with File > Save, opened again
// from the recent files and headless with -l: each time the project comes
// back with its result tab and markers as they were saved, its heat map
// scrolling under the wheel; opened from the
// project explorer it shows the same view as with File > Open.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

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
using zm::journey::waitfortask;

namespace {

// The lines of section "<name>" .. "</name>" of a project file.
QByteArray section(const QByteArray& project, const QByteArray& name) {
    const qsizetype from = project.indexOf("<" + name + ">");
    const qsizetype to = project.indexOf("</" + name + ">");
    return from < 0 || to < from ? QByteArray() : project.mid(from, to - from);
}

int keyvalue(const QByteArray& text, const QByteArray& key) {
    const qsizetype at = text.indexOf("\n" + key + "=");
    if (at < 0) return -1;
    const qsizetype end = text.indexOf('\n', at + 1);
    return text.mid(at + key.size() + 2, end - at - key.size() - 2).trimmed().toInt();
}

bool showsline(TForm1& m, const QString& text) {
    for (int32_t i = 0; i < 6; ++i)
        if (m.wizardpanel()->text(i) == text) return true;
    return false;
}

}  // namespace

class journey_classmarker_project_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        project = dir.filePath("tissues.zmp");
        // The project of the three tissues, as a run without a user saves it.
        const QString params = dir.filePath("marking.txt");
        {
            QFile f(params);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PARanalysistype ClassMarker\n");
        }
        const journey::headlessrun made = journey::runwithoutuser(
            {"-r", "-b", "-q" + project, "-l" + QString(ZM_DEMO_DATA) + "/demo_classes.csv", "@", "-f" + params},
            dir.path());
        QCOMPARE(made.status, 0);
        QVERIFY2(journey::filebytes(project).startsWith("<ProjectNotes>"), qPrintable(made.errors));

        QVERIFY(journey::startpastwelcome(m, {ZM_PROGRAM}));
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void FileOpenShowsTheProjectReady();
    void CrossValidationSavedComesBackFromTheRecentFiles();
    void TheProjectExplorerOpensItAsFileOpenDoes();
    void ARunWithoutAUserGivesTheSameMarkers();

private:
    // Not left at "Your data is being loaded": the class-marker view is up
    // and the program can be left.
    void showsprojectready() {
        QVERIFY(fs.DataLoaded.load());
        Tgraphwin* w = graphwindow(0);
        QVERIFY(w && w->isVisible());
        QVERIFY2(showsline(*m, "Your data are ready."), qPrintable(m->wizardpanel()->text(0)));
        QVERIFY(m->wizardpanel()->button("MainWizExitBut")->isEnabled());
        QCOMPARE(m->statustext(0), QString("Ready"));
    }

    QTemporaryDir dir;
    QString project;
    QByteArray resulttab;  // the result tab as File > Save wrote it
    TForm1* m = nullptr;
};

void journey_classmarker_project_test::FileOpenShowsTheProjectReady() {
    setheadlessanswers(false);
    // The "Read Data" dialog answered with the project; the questions of
    // the load that follows are answered as a run without a user does.
    journey::answerfiledialog(project, true);
    m->action("Open1")->trigger();
    waitfortask();
    showsprojectready();
}

void journey_classmarker_project_test::CrossValidationSavedComesBackFromTheRecentFiles() {
    Tgraphwin* w = graphwindow(0);
    QVERIFY(w);
    // "C" in the class-marker view: the cross-validation, its parameters
    // confirmed with Enter.
    QTest::keyClick(w, Qt::Key_C);
    waitfortask();
    // File > Save writes the opened project again.
    QVERIFY(m->action("SaveDirectOpt")->isEnabled());
    m->action("SaveDirectOpt")->trigger();
    waitfortask();
    const QByteArray saved = journey::filebytes(project);
    QCOMPARE(keyvalue(section(saved, "FileParam"), "curnbroftab"), 2);
    resulttab = section(saved, "Tab1");
    QVERIFY(keyvalue(resulttab, "nbrmarks") > 0);
    QVERIFY(resulttab.contains("<array Tab1marks size="));

    // The newest recent file is the project: opened again, it shows the
    // same result tab, which a save writes unchanged.
    QVERIFY(m->action("LastFileOption1")->isVisible());
    m->action("LastFileOption1")->trigger();
    waitfortask();
    QVERIFY2(showsline(*m, "Your data are ready."), qPrintable(m->wizardpanel()->text(0)));
    // The result tab it shows scrolls: a wheel turn over its heat map
    // moves the markers up.
    QApplication::processEvents();
    const QImage before = w->shownimage();
    const QPointF over(200, 300);
    QWheelEvent wheel(over, w->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    QApplication::processEvents();
    QVERIFY(w->shownimage() != before);
    m->action("SaveDirectOpt")->trigger();
    waitfortask();
    const QByteArray again = journey::filebytes(project);
    QCOMPARE(keyvalue(section(again, "FileParam"), "curnbroftab"), 2);
    QCOMPARE(section(again, "Tab1"), resulttab);
}

void journey_classmarker_project_test::TheProjectExplorerOpensItAsFileOpenDoes() {
    QVERIFY(!resulttab.isEmpty());
    // The saved project in an organism folder of the data root, its only
    // file.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/zelmarinth/Data";
    QDir(data).removeRecursively();
    QVERIFY(QDir().mkpath(data + "/Tissues"));
    const QString copy = data + "/Tissues/tissues.zmp";
    QVERIFY(QFile::copy(project, copy));

    // File > Project Explorer: the organism, its projects, the first row,
    // Ctrl+O; the load's questions answered as a run without a user does.
    bool drove = false;
    journey::whenrunning("Project Explorer", [&](Tgraphwin* w) {
        drove = true;
        dynwinKeyDown(w->dialog, 31, 0, 0, 0);
        dynwinKeyDown(w->dialog, 13, 0, 0, 0);
        dynwinKeyDown(w->dialog, 31, 0, 0, 0);
        setheadlessanswers(true);
        dynwinKeyDown(w->dialog, 'O', 8, 0, 0);
    });
    setheadlessanswers(false);
    m->action("ExploreOpt")->trigger();
    QVERIFY(drove);
    waitfortask();
    QCOMPARE(fs.TaskFile, copy.toStdString());
    showsprojectready();
    // The result tab opened is the one saved: a save writes it unchanged.
    m->action("SaveDirectOpt")->trigger();
    waitfortask();
    const QByteArray again = journey::filebytes(copy);
    QCOMPARE(keyvalue(section(again, "FileParam"), "curnbroftab"), 2);
    QCOMPARE(section(again, "Tab1"), resulttab);
}

void journey_classmarker_project_test::ARunWithoutAUserGivesTheSameMarkers() {
    QVERIFY(!resulttab.isEmpty());
    const QString copy = dir.filePath("again.zmp");
    const journey::headlessrun r = journey::runwithoutuser({"-r", "-b", "-q" + copy, "-l" + project}, dir.path());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.errors.contains("Save and quit: the result was saved to " + copy + "."), qPrintable(r.errors));
    const QByteArray saved = journey::filebytes(copy);
    QCOMPARE(keyvalue(section(saved, "FileParam"), "curnbroftab"), 2);
    QCOMPARE(section(saved, "Tab1"), resulttab);
}

QTEST_MAIN(journey_classmarker_project_test)
#include "journey_classmarker_project_test.moc"
