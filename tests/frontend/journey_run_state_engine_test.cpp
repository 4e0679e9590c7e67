// Journey of what the main window and the result window say about the run:
// the demonstration data load with "Start on Load"; while the run's
// generations are written to the text log the status panel says "Running"
// (not "Initializing" until the end); when the user saves the result, the
// footer's run signal says "Waiting" while the save writes the project,
// since no run goes on.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>
#include <QTextBlock>

#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/view_parts.h"
#include "frontend/text_log.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;

class journey_run_state_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        journey::firststart();
        inputstate::install();
        setheadlessanswers(true);
        m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-a4"}));
        QVERIFY(runstartup(*m));
    }
    void TheStatusFollowsTheRun();
    void TheRunSignalWaitsWhileASaveAsks();
    void cleanupTestCase() { journey::quitprogram(m); }

private:
    TForm1* m = nullptr;
    journey::user u;
};

void journey_run_state_engine_test::TheStatusFollowsTheRun() {
    // What the status panel says whenever the log gets a generation's line.
    QSet<QString> whilerunning;
    QTextDocument* log = m->textlog()->view()->document();
    const auto watch = connect(log, &QTextDocument::contentsChanged, this, [&] {
        for (QTextBlock b = log->lastBlock(); b.isValid() && b.blockNumber() + 3 > log->blockCount(); b = b.previous())
            if (b.text().contains(" age ")) whilerunning.insert(m->statustext(0));
    });
    if (!fs.StartOnLoad.load()) m->action("RunafterLoad1")->trigger();
    m->StartFileTask(1, std::string(ZM_DEMO_DATA) + "/demo.csv");
    journey::waitfortask();
    disconnect(watch);
    QVERIFY(fs.DataLoaded.load());
    QCOMPARE(whilerunning, QSet<QString>({"Running"}));
    QCOMPARE(m->statustext(0), QString("Ready"));
    if (m->endmessage()->isVisible()) m->endmessage()->hide();
    m->action("RunafterLoad1")->trigger();
}

void journey_run_state_engine_test::TheRunSignalWaitsWhileASaveAsks() {
    QVERIFY(resultparts.footer);
    const QString folder = QDir::temp().filePath("zm_run_state_save");
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    setheadlessanswers(false);
    // What the footer says whenever the save, on the run thread, writes to
    // the log: the idle tick draws it as the user sees it then.
    QSet<int32_t> states;
    QSet<QRgb> lamps;
    QTextDocument* log = m->textlog()->view()->document();
    const auto watch = connect(log, &QTextDocument::contentsChanged, this, [&] {
        if (!fs.RunThreadBusy.load() || fs.TaskCode.load() != 11) return;
        m->idletick();
        states.insert(resultparts.footer->RunState());
        const int32_t top = resultlayout.drawheight - resultparts.footer->Height();
        lamps.insert(graphwindow(0)->shownimage().pixel(resultparts.footer->width - 138, top + 10));
    });
    // "Save ZMG" of "Choose Save Option" (client coordinates), its project
    // browser's Save, then the file.
    u.expect("Choose Save Option", [](QWidget* w) { journey::quickclick(w, 315, 46); });
    u.expect("Save Project", [](QWidget* w) { journey::quickclick(w, w->width() - 145, w->height() - 16); });
    u.expect("Save", [folder](QWidget* w) { journey::choosefile(w, folder + "/result.zmg"); });
    u.act([this] { m->action("SaveSolution1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    disconnect(watch);
    setheadlessanswers(true);
    QVERIFY(QFile::exists(folder + "/result.zmg"));
    QCOMPARE(states, QSet<int32_t>({0}));
    QCOMPARE(lamps, QSet<QRgb>({journey::rgb(0x007F00)}));  // the green "Waiting" box
    QDir(folder).removeRecursively();
}

QTEST_MAIN(journey_run_state_engine_test)
#include "journey_run_state_engine_test.moc"
