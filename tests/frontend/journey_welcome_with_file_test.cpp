// Journey: the program is started as run.sh starts it ("Start on Load"),
// with a project the program saved before given to -l, and the welcome
// message on.  The load waits for the welcome phase: the start-up screen
// goes, the welcome comes alone and is the active window, and Enter there
// presses its Start.  Only then is the project loaded and run: "Clustering
// parameters" asks, and the end-of-run message comes after it.  One window
// asks at a time.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "frontend/about_forms.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using journey::user;

namespace {

// What the user sees as a window comes to be answered.
struct moment {
    bool taskidle = false;      // no load or run has started
    int runwindows = -1;        // run questions and messages seen so far
    bool welcomeshown = false;  // the welcome is still on the screen
    bool keyfocusinside = false;
};

// Enter, as the user presses it: to the window that has the keys.
void pressenter() {
    if (QWindow* w = QGuiApplication::focusWindow()) QTest::keyClick(w, Qt::Key_Return);
}

bool focusin(const QWidget* w) { return w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle(); }

}  // namespace

class journey_welcome_with_file_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void TheLoadWaitsForTheWelcomeAndAsksAfterIt();
    void cleanupTestCase();

private:
    TForm1* m = nullptr;
    user u;
    QTemporaryDir scratch;
    QString project;
};

void journey_welcome_with_file_test::initTestCase() {
    QVERIFY(scratch.isValid());
    // The project, as the program writes it: the demonstration data's six
    // clusters, saved by a run without a user.
    const QString params = scratch.filePath("demo_zelprm.txt");
    QVERIFY(journey::writedemoparameters(params));
    project = scratch.filePath("demo.zmg");
    const journey::headlessrun made = journey::runwithoutuser(
        {"-p8", "-a4", "-r", "-b", "-q" + project, "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@", "-f" + params},
        scratch.path());
    QVERIFY2(made.status == 0, qPrintable(made.errors));
    QVERIFY(QFileInfo(project).size() > 0);

    journey::firststart();
    inputstate::install();
    setheadlessanswers(false);
}

void journey_welcome_with_file_test::TheLoadWaitsForTheWelcomeAndAsksAfterIt() {
    m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-a4", "-r", "-l" + project.toStdString()}));
    QVERIFY(runstartup(*m));
    QVERIFY(m->action("RunafterLoad1")->isChecked());
    // The start-up screen is up and nothing runs behind it.
    TCopyRightForm* about = aboutform();
    QVERIFY(about && about->isVisible() && splashshown());
    QCOMPARE(int(fs.TaskCode.load()), 0);
    QVERIFY(!fs.RunThreadBusy.load());

    const auto runwindows = [this] { return u.count("Clustering parameters") + u.count("Zelmarinth"); };
    QPointer<QWidget> welcome;
    moment atwelcome, atquestion, atend;
    bool startpressed = false;
    u.expect("Zelmarinth Welcome", [&](QWidget* w) {
        welcome = w;
        atwelcome = {fs.TaskCode.load() == 0 && !fs.RunThreadBusy.load(), runwindows(), w->isVisible(), focusin(w)};
        QAbstractButton* start = user::button(w, "Start");
        QVERIFY(start);
        QObject::connect(start, &QAbstractButton::clicked, [&startpressed] { startpressed = true; });
        pressenter();
    });
    u.expect("Clustering parameters", [&](QWidget* w) {
        atquestion = {false, runwindows(), welcome && welcome->isVisible(), focusin(w)};
        // Enter: its default button, Run.
        pressenter();
    });
    u.expect("Zelmarinth", [&](QWidget* w) {
        atend = {false, runwindows(), welcome && welcome->isVisible(), focusin(w)};
        QCOMPARE(user::textof(w).section('\n', 0, 0), QString("Optimization finished"));
        pressenter();
    });
    // A key on the start-up screen ends it.
    u.act([about] { QTest::keyClick(about, Qt::Key_Space); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.DataLoaded.load() && journey::taskdone(); }), qPrintable(u.log()));

    // The welcome came alone, active, with the keys: nothing had been
    // loaded, and no question or message of the run had come.
    QVERIFY(atwelcome.taskidle);
    QCOMPARE(atwelcome.runwindows, 0);
    QVERIFY(atwelcome.keyfocusinside);
    const std::vector<journey::seenwindow> w = u.showings("Zelmarinth Welcome");
    QCOMPARE(int(w.size()), 1);
    // Modal: the main window's Open cannot start another load meanwhile.
    QVERIFY(w[0].active && w[0].modal && w[0].newestmodal);
    // Enter pressed Start: the welcome phase ended without a demo or an
    // abort, and the program goes on.
    QVERIFY(startpressed);
    QVERIFY(fs.WelcomeDone.load());
    QVERIFY(!fs.WelcomeAborted.load() && !fs.QuitNow.load());
    QVERIFY(!welcome || !welcome->isVisible());
    QVERIFY(m->action("ShowWelcomeOpt")->isChecked());

    // Then the run's question, once, the only window asking and above the
    // others; the welcome had gone.
    QCOMPARE(atquestion.runwindows, 1);
    QVERIFY(!atquestion.welcomeshown);
    const std::vector<journey::seenwindow> q = u.showings("Clustering parameters");
    QCOMPARE(int(q.size()), 1);
    QVERIFY(q[0].modal && q[0].ontop && q[0].newestmodal && q[0].active);
    QVERIFY(atquestion.keyfocusinside);
    // The end-of-run message after it, with the keys (it comes again when
    // the run, started on load, has gone on to twice its maximum age).
    QCOMPARE(atend.runwindows, 2);
    QVERIFY(!atend.welcomeshown);
    QVERIFY(atend.keyfocusinside);
    // In that order.
    QStringList order;
    for (const journey::seenwindow& s : u.seen())
        if ((s.title == "Zelmarinth Welcome" || s.title == "Clustering parameters" || s.title == "Zelmarinth") &&
            (order.isEmpty() || order.last() != s.title))
            order << s.title;
    QCOMPARE(order, QStringList({"Zelmarinth Welcome", "Clustering parameters", "Zelmarinth"}));
    QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join(" | ")));

    // The project was loaded from the command line and run on.
    QCOMPARE(fs.TaskFile, project.toStdString());
    QCOMPARE(m->statustext(0), QString("Ready"));
    QVERIFY(fs.OptimisedOnce.load());
}

void journey_welcome_with_file_test::cleanupTestCase() {
    if (!m) return;
    journey::quitprogram(m);
}

QTEST_MAIN(journey_welcome_with_file_test)
#include "journey_welcome_with_file_test.moc"
