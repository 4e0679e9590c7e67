// The run thread's rules over a real optimisation of a small dataset: a stop
// at the maximum age doubles it and the run goes on once, a Continue runs to
// the next multiple (doubled until past the current age), and Loop counts
// the load and its reruns up to its limit over the whole program run.
#include <QTest>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"

using namespace zm;

namespace {

constexpr uint32_t kBaseAge = 4;  // option -a below

void waitfortask() {
    waitwhileserving([] { return fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
}

uint32_t currentage() {
    int32_t generation = 0;
    uint32_t age = 0;
    return getgenandage(&generation, &age) ? age : 0;
}

const std::string dataset = std::string(ZM_TEST_DATA) + "/three_clusters_36x4.csv";

}  // namespace

class run_thread_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        inputstate::install();
        setheadlessanswers(true);
        m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-a4"}));
        QVERIFY(runstartup(*m));
        QCOMPARE(fs.MaxAgeBase.load(), int32_t(kBaseAge));
    }
    void cleanupTestCase() {
        fs.QuitNow = true;
        m->requestclose();
        delete m;
    }
    void MaximumAgeDoublesAndTheRunGoesOn();
    void LoopCountsUpToItsLimit();
    void ContinueDoublesUntilPastTheCurrentAge();

private:
    TForm1* m = nullptr;
};

void run_thread_test::MaximumAgeDoublesAndTheRunGoesOn() {
    m->action("RunafterLoad1")->trigger();
    QVERIFY(fs.StartOnLoad.load());
    m->StartFileTask(1, dataset);
    waitfortask();
    // Stopped at age 4 with the end message, went on to 8 and stopped
    // there; the next Continue aims at 16.
    QCOMPARE(int(fs.TaskResult.load()), 2);
    QVERIFY(fs.EndMessageShown.load());
    QVERIFY(m->endmessage()->isVisible());
    QCOMPARE(currentage(), 2 * kBaseAge);
    QCOMPARE(fs.MaxAgeFactor.load(), 4);
    QCOMPARE(getmaxage(), kBaseAge);  // the base stays the user's value

    m->endmessage()->hide();
    m->GoButtClick();
    waitfortask();
    QCOMPARE(int(fs.TaskResult.load()), 2);
    QVERIFY(m->endmessage()->isVisible());
    QCOMPARE(currentage(), 4 * kBaseAge);
    QCOMPARE(fs.MaxAgeFactor.load(), 8);
    m->endmessage()->hide();
    m->action("RunafterLoad1")->trigger();
    QVERIFY(!fs.StartOnLoad.load());
}

void run_thread_test::LoopCountsUpToItsLimit() {
    // The load is repetition 1; two reruns follow.
    QCOMPARE(fs.LoopCount.load(), 0);
    fs.LoopLimit = 3;
    m->action("Loop1")->toggle();
    QVERIFY(fs.LoopChecked.load());
    m->StartFileTask(1, dataset);
    waitfortask();
    QCOMPARE(fs.LoopCount.load(), 3);
    QCOMPARE(m->statustext(1), QString("L 3/3"));
    // Each repetition ran its optimisation to twice the maximum age.
    QCOMPARE(currentage(), 2 * kBaseAge);

    // The count is never reset: with the limit at 4 a second load is
    // repetition 4 and the last one.
    fs.LoopLimit = 4;
    m->StartFileTask(1, dataset);
    waitfortask();
    QCOMPARE(fs.LoopCount.load(), 4);
    m->action("Loop1")->toggle();
    QVERIFY(!fs.LoopChecked.load());
}

void run_thread_test::ContinueDoublesUntilPastTheCurrentAge() {
    // The run stands at age 8; with the base lowered to 1 the limit of a
    // Continue doubles 1, 2, 4, 8 on to 16, the first past the age, and the
    // run goes there before its end message doubles it once more.
    QCOMPARE(currentage(), 2 * kBaseAge);
    fs.MaxAgeBase = 1;
    fs.MaxAgeFactor = 1;
    m->endmessage()->hide();
    m->GoButtClick();
    waitfortask();
    QCOMPARE(int(fs.TaskResult.load()), 2);
    QCOMPARE(currentage(), 4 * kBaseAge);
    QCOMPARE(fs.MaxAgeFactor.load(), 32);
    m->endmessage()->hide();
    fs.MaxAgeBase = int32_t(kBaseAge);
}

QTEST_MAIN(run_thread_test)
#include "run_thread_test.moc"
