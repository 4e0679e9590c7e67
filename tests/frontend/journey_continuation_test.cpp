// Journey of a run to its maximum age with "Start on Load": the user opens
// the demo data, accepts the run parameters, and the run goes to its
// maximum age and on to twice that age without asking anything again.  A
// run the user starts afterwards asks for the number of clusters, and
// Cancel there leaves the result as it was shown.
#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include "engine/korvexa.h"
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

class journey_continuation_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ContinuationAsksNothing();
    void ARunTheUserStartsAsksAndCancelKeepsTheResult();
    void cleanupTestCase();

private:
    TForm1* m = nullptr;
    user u;
};

void journey_continuation_test::initTestCase() {
    journey::firststart();
    inputstate::install();
    setheadlessanswers(false);
    // Eight members, maximum age 20, "Start on Load" on.
    m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-a20", "-r"}));
    QVERIFY(runstartup(*m));
    QVERIFY(m->action("RunafterLoad1")->isChecked());
    u.expect("Zelmarinth Welcome", [](QWidget* w) { user::button(w, "Start")->click(); });
    u.act([] { QTest::keyClick(aboutform(), Qt::Key_Space); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.WelcomeDone.load(); }), qPrintable(u.log()));
}

void journey_continuation_test::ContinuationAsksNothing() {
    const QString demo = QString(ZM_DEMO_DATA) + "/demo.csv";
    u.expect("Read Data", [demo](QWidget* w) {
        QVERIFY(qobject_cast<QFileDialog*>(w));
        journey::choosefile(w, demo);
    });
    u.expect("Analysis Selection", [](QWidget* w) { user::button(w, "Start")->click(); });
    u.expect("Zelmarinth Run parameters", [](QWidget* w) { user::button(w, "Ok")->click(); });
    u.act([this] { m->action("Open1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.DataLoaded.load() && journey::taskdone(); }), qPrintable(u.log()));
    // The run went to age 20, showed its end message, went on to 40 and
    // stopped there; the next Continue would run to 80.
    QCOMPARE(u.count("Clustering parameters"), 0);
    QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join(" | ")));
    uint32_t age = 0;
    QVERIFY(getgenandage(nullptr, &age));
    QVERIFY2(age >= 40, qPrintable(QString::number(age)));
    QCOMPARE(fs.MaxAgeFactor.load(), 4);
    QVERIFY(m->endmessage()->isVisible());
    QCOMPARE(m->statustext(0), QString("Ready"));
}

void journey_continuation_test::ARunTheUserStartsAsksAndCancelKeepsTheResult() {
    u.forget();
    // The end message goes with its Ok.
    user::button(m->endmessage(), "Ok")->click();
    QVERIFY(!m->endmessage()->isVisible());
    Tgraphwin* result = graphwindow(0);
    QVERIFY(result && result->isVisible());
    const QImage before = result->shownimage();
    u.expect("Clustering parameters", [](QWidget* w) {
        // Cancel, left of Run.
        journey::quickclick(w, w->width() - 95, w->height() - 16);
    });
    u.act([this] { m->action("Startstop1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    const std::vector<journey::seenwindow> asked = u.showings("Clustering parameters");
    QCOMPARE(int(asked.size()), 1);
    QVERIFY(asked[0].modal && asked[0].newestmodal && asked[0].active);
    QVERIFY(result->isVisible());
    QCOMPARE(result->shownimage(), before);
    QCOMPARE(m->statustext(0), QString("Ready"));
    QVERIFY(fs.DataLoaded.load());
}

void journey_continuation_test::cleanupTestCase() {
    if (!m) return;
    journey::quitprogram(m);
}

QTEST_MAIN(journey_continuation_test)
#include "journey_continuation_test.moc"
