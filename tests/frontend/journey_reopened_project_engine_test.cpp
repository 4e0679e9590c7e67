// Journey: a clustering saved as a project (".zmg") by one run of the
// program is opened by a new start of the program with -l.  The main
// graphics window shows the saved clusters at once - header, heat map and
// footer - as the closest-clusters window does, without a run or a resize:
// a program that has drawn nothing yet must still draw what it read.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/view_parts.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;

using journey::rgb;

class journey_reopened_project_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { journey::quitprogram(m); }
    void TheMainWindowShowsTheSavedClustersAtOnce();

private:
    QTemporaryDir dir;
    TForm1* m = nullptr;
};

void journey_reopened_project_engine_test::initTestCase() {
    QVERIFY(dir.isValid());
    // The first program: six clusters of the demonstration data, saved as a
    // project when the run ends.
    const QString params = dir.filePath("demo_zelprm.txt");
    QVERIFY(journey::writedemoparameters(params));
    const QString project = dir.filePath("demo.zmg");
    const journey::headlessrun first = journey::runinfolder(
        {"-p8", "-a4", "-r", "-b", "-q" + project, "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@", "-r1", "-f" + params},
        dir.path());
    QVERIFY(first.finished);
    QCOMPARE(first.status, 0);
    QVERIFY(QFile::exists(project));

    // The second program opens it.
    QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8", "-b", "-l" + project.toStdString()}));
    waitwhileserving([] { return fs.WelcomeDone.load() && fs.DataLoaded.load() && journey::taskdone(); });
    waitforrunthread();
}

void journey_reopened_project_engine_test::TheMainWindowShowsTheSavedClustersAtOnce() {
    Tgraphwin* w0 = graphwindow(0);
    QVERIFY(w0 && w0->isVisible());
    QVERIFY(resultparts.footer);
    const QImage shot = w0->shownimage();
    QVERIFY(!shot.isNull());
    // The footer's state box and its green lamp, as after a run.
    const int32_t width = resultparts.footer->width;
    const int32_t top = resultlayout.drawheight - resultparts.footer->Height();
    QVERIFY(width > 140 && top >= 0 && top + 20 <= shot.height() && width <= shot.width());
    QCOMPARE(shot.pixel(width - 52, top + 10), rgb(0x00FF00));
    // The heat map of the clusters left of the vertical separator: many
    // colours, not an empty pane.
    QSet<QRgb> colours;
    for (int y = resultlayout.drawheight / 3; y < top; y += 3)
        for (int x = 0; x < resultlayout.splitx - 16; x += 3) colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
}

QTEST_MAIN(journey_reopened_project_engine_test)
#include "journey_reopened_project_engine_test.moc"
