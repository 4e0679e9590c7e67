// Journey: Train-and-Test in the class-marker view, as its help page says.
// The demonstration project is opened; while no two classes are in test
// state the Train/Test button is grey and its hint says what it needs, and
// Cross-val asks with the same rule.  Each of two classes is split (a
// click in its cell of the class bar, "Split Class") and one part of each
// put in test state ("T"); the button is then live and R runs the search:
// a new result tab of a Train/Test analysis with a call for every test
// sample.  File > Save writes it, and the project opened again shows it.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/instance.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/startup.h"
#include "tests/frontend/classmarker_journey.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::pressat;
using zm::journey::classmarkerview;
using zm::journey::waitfortask;

namespace {

const char* const rule =
    "Train-and-Test needs two classes in test state:\nsplit each class (Split Class), then put\none part of each in "
    "test state (T).";

// The question asked while `act` runs, answered No; empty when none came.
QString questionduring(const std::function<void()>& act) {
    auto text = std::make_shared<QString>();
    std::function<void(int)> look = [text, &look](int tries) {
        QTimer::singleShot(10, [text, tries, look] {
            if (auto* box = qobject_cast<TYnHelpDialog*>(QApplication::activeModalWidget())) {
                *text = box->label()->text();
                box->nobutton()->click();
            } else if (tries > 0) {
                look(tries - 1);
            }
        });
    };
    look(300);
    act();
    QTest::qWait(50);
    return *text;
}

}  // namespace

class journey_train_and_test_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(demo.open()); }
    void cleanupTestCase() { demo.quit(); }
    void TwoSplitClassesWithATestPartEachRunTrainAndTest();

private:
    // A click in the class bar's cell of group g of the master pane.
    void selectgroup(Display3& p, int32_t g) {
        const int32_t x = int32_t((p.layout.classx[size_t(g)] + p.layout.classx[size_t(g + 1)]) / 2);
        pressat(graphwindow(0), QPoint(x, 120));
        QCOMPARE(p.classes.selclass, g);
    }
    journey::demoprojectjourney demo;
};

void journey_train_and_test_engine_test::TwoSplitClassesWithATestPartEachRunTrainAndTest() {
    Tgraphwin* w = graphwindow(0);
    QVERIFY(w && w->isVisible());
    KvMainControl& c = *classmarkerview();
    Display3& p = *c.page(0);
    const int32_t tabs = c.curnbroftab;
    const int32_t classes = p.classes.nbrclass;
    QVERIFY(classes >= 2);
    // Grey: the hint says what the button waits for.
    QVERIFY(!p.controls.cantrain);
    QCOMPARE(QString(c.PageMouseHint(0, 90, 74)), QString("Run Train-and-Test\n(press 'R')\n") + rule);

    setheadlessanswers(false);
    // The first class split, its second part put in test state.
    selectgroup(p, 0);
    journey::quickclick(w, 320, 98);
    QCOMPARE(p.classes.nbrclass, classes + 1);
    selectgroup(p, 1);
    journey::quickclick(w, 87, 98);
    QCOMPARE(p.classes.curstate[1], 1);
    // One class in test state: still grey, and Cross-val says why.
    QVERIFY(!p.controls.cantrain);
    const QString asked = questionduring([w] { QTest::keyClick(w, Qt::Key_C); });
    QVERIFY2(asked.contains("Train-and-Test needs two classes in test state"), qPrintable(asked));
    QCOMPARE(c.curnbroftab, tabs);
    // The next class the same way: the button comes alive.
    selectgroup(p, 2);
    journey::quickclick(w, 320, 98);
    QCOMPARE(p.classes.nbrclass, classes + 2);
    selectgroup(p, 3);
    journey::quickclick(w, 87, 98);
    QVERIFY(p.controls.cantrain);
    QCOMPARE(QString(c.PageMouseHint(0, 90, 74)), QString("Run Train-and-Test\n(press 'R')"));

    // R: the search, its questions answered with their defaults.
    setheadlessanswers(true);
    QTest::keyClick(w, Qt::Key_R);
    waitfortask();
    QCOMPARE(c.curnbroftab, tabs + 1);
    QVERIFY(QString(c.TabHint(tabs)).contains("Analysis : Train/Test"));
    const Display3& r = *c.page(tabs);
    // Every sample of a test class got a call.
    int32_t tested = 0;
    for (int32_t g : {1, 3})
        for (int32_t s = p.classes.begclass[size_t(g)]; s < p.classes.begclass[size_t(g + 1)]; ++s) {
            ++tested;
            QVERIFY2(r.run.assignedclass[size_t(s)] >= 0, qPrintable(QString("sample %1").arg(s)));
        }
    QVERIFY(tested > 0);

    // Saved, and opened again: the Train/Test tab comes back.
    demo.m->action("SaveDirectOpt")->trigger();
    waitfortask();
    demo.m->StartFileTask(1, demo.project.toStdString());
    waitfortask();
    KvMainControl* again = classmarkerview();
    QVERIFY(again);
    QCOMPARE(again->curnbroftab, tabs + 1);
    QVERIFY(QString(again->TabHint(tabs)).contains("Analysis : Train/Test"));
}

QTEST_MAIN(journey_train_and_test_engine_test)
#include "journey_train_and_test_engine_test.moc"
