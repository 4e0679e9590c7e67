/*
 * Drives the run preferences dialog, the progress window, the run parameters list and the
 * magnifier, and checks their visible state together with what they pass to the engine. Most
 * dialog checks swap the engine for a recorder whose callbacks log each call as text, so one
 * comparison covers both the calls and their order. Shared front-end state is reset before each
 * test, and values a form should show are set before its prepare() reads them. Three tests also
 * save pictures under form_shots in the working directory, whose save results are not checked.
 */
#include <QDir>
#include <QTest>

#include <string>
#include <vector>

#include "engine/core/messages.h"
#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/message_forms.h"
#include "frontend/run_forms.h"
#include "frontend/run_pref_forms.h"

using namespace zm;

namespace {

// The callbacks made here capture this recorder by pointer, so it must outlive any form holding
// them; the tests declare it before the form for that reason.
struct recorder {
    std::vector<std::string> calls;
    uint32_t genstep = 1000000;
    runprefsengine make() {
        runprefsengine e;
        e.setmaxage = [this](uint32_t a) { calls.push_back("age " + std::to_string(a)); };
        e.setstep = [this](uint32_t s) { calls.push_back("step " + std::to_string(s)); };
        e.getgenstep = [this] { return genstep; };
        e.setpriority = [this](int32_t p) { calls.push_back("priority " + std::to_string(p)); };
        e.errorbox = [this](const QString& t) { calls.push_back("error " + t.toStdString()); };
        return e;
    }
};

}  // namespace

class run_pref_forms_engine_test : public QObject {
    Q_OBJECT
private slots:
    void init() { fs.reset(); }
    void IntegersInFull();
    void ShowsWhatTheRunUses();
    void AppliesInOrderUpToTheFirstBadNumber();
    void EngineStepWithoutPopulation();
    void MonitorTellsTheEngine();
    void RunParametersRowsAndEscape();
    void MagnifierDoublesThePixelsAroundThePointer();
};

// Blanks around a number are accepted, but the rest must be an integer to its last character.
// 99999999999 is refused because it exceeds the int32_t range, and empty text gives no value
// rather than 0.
void run_pref_forms_engine_test::IntegersInFull() {
    QCOMPARE(integertext(" 250 "), std::optional<int32_t>(250));
    QCOMPARE(integertext("-3"), std::optional<int32_t>(-3));
    QVERIFY(!integertext("12a"));
    QVERIFY(!integertext(""));
    QVERIFY(!integertext("1.5"));
    QVERIFY(!integertext("99999999999"));
}

void run_pref_forms_engine_test::ShowsWhatTheRunUses() {
    recorder r;
    r.genstep = 25;
    fs.MaxAgeBase = 300;
    fs.GaPriority = 1;
    TRunPrefsForm f(r.make());
    f.prepare();
    QCOMPARE(f.MaxAgeEdit->text(), QString("300"));
    QCOMPARE(f.GenStepEdit->text(), QString("25"));
    QCOMPARE(f.PrioTrackBar->value(), 1);
    QCOMPARE(f.PrioTrackBar->minimum(), -2);
    QCOMPARE(f.windowTitle(), QString("Run preferences"));
    QDir().mkpath("form_shots");
    f.grab().save("form_shots/run_preferences.png");
}

// OK handles age, then step, then priority, and stops at the first bad number without undoing what
// came before. With "400" and "x1" the age is already applied when the step is refused, so the log
// holds "age 400" and the error, and the form stays open.
void run_pref_forms_engine_test::AppliesInOrderUpToTheFirstBadNumber() {
    struct prefcase {
        const char* age;
        const char* step;
        std::vector<std::string> calls;
        bool closed;
    };
    const prefcase cases[] = {
        {"abc", "10", {"error 'abc' is not a valid value for Max Age:\rgive a whole number of 0 or more."}, false},
        {"400", "x1",
         {"age 400", "error 'x1' is not a valid value for Generation step:\rgive a whole number of 0 or more."},
         false},
        {"400", "10", {"age 400", "step 10", "priority -1"}, true},
    };
    for (const prefcase& c : cases) {
        // Without this reset the 400 stored by one case would still be there when the next one
        // starts.
        fs.reset();
        recorder r;
        TRunPrefsForm f(r.make());
        f.prepare();
        f.open();
        f.MaxAgeEdit->setText(c.age);
        f.GenStepEdit->setText(c.step);
        f.PrioTrackBar->setValue(-1);
        f.okclick();
        QCOMPARE(r.calls, c.calls);
        QCOMPARE(f.isVisible(), !c.closed);
        // A refused age logs only its error, so more than one call means the age was accepted and
        // stored.
        if (c.calls.size() > 1) {
            QCOMPARE(fs.MaxAgeBase.load(), 400);
            QCOMPARE(fs.MaxAgeOption.load(), 400);
        } else {
            QCOMPARE(fs.MaxAgeBase.load(), 100);
        }
        // The priority is stored only once both numbers pass; otherwise the slider's -1 is dropped
        // and -2 remains.
        QCOMPARE(fs.GaPriority.load(), c.closed ? -1 : -2);
        f.close();
    }
}

// Uses the real engine callbacks instead of a recorder: with no population loaded, the step shown
// is 1000000.
void run_pref_forms_engine_test::EngineStepWithoutPopulation() {
    TRunPrefsForm f(runprefsengine::engine());
    f.prepare();
    QCOMPARE(f.GenStepEdit->text(), QString("1000000"));
}

void run_pref_forms_engine_test::MonitorTellsTheEngine() {
    // The engine writes its work log only while the monitor shows.
    TProgressWindow w;
    w.show();
    QCOMPARE(int(monitorenabled.load()), 1);
    w.hide();
    QCOMPARE(int(monitorenabled.load()), 0);
    // Shown a second time to prove that hiding does not switch the log off for good.
    w.show();
    QCOMPARE(int(monitorenabled.load()), 1);
    w.hide();
}

void run_pref_forms_engine_test::RunParametersRowsAndEscape() {
    TRunParamsForm f;
    QCOMPARE(f.list->topLevelItemCount(), 17);
    QCOMPARE(f.list->topLevelItem(0)->text(0), QString("-p<SIZE>"));
    QCOMPARE(f.list->topLevelItem(4)->text(1), QString("-s<STEP>"));
    QCOMPARE(f.list->topLevelItem(16)->text(1), QString("No I/O options (communications with external program)"));
    QDir().mkpath("form_shots");
    f.grab().save("form_shots/run_parameters.png");
    f.show();
    // The key goes to the list, not the form, so Escape must close the window even while the list
    // has the focus.
    QTest::keyClick(f.list, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
}

void run_pref_forms_engine_test::MagnifierDoublesThePixelsAroundThePointer() {
    QImage src(200, 100, QImage::Format_RGB32);
    // Each pixel stores its own coordinates in red and green, so a copied pixel tells where it
    // came from; both stay below 256.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) src.setPixel(x, y, qRgb(x, y, 7));
    const QImage m = magnify(src, QPoint(100, 50));
    QCOMPARE(m.size(), QSize(128, 128));
    // Image pixel (2x, 2y) and (2x+1, 2y+1) hold source (68 + x, 18 + y).
    bool same = true;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The cross covers column and row 64 of the result, which belong to source offset 32
            // (2 * 32 = 64).
            if (x == 32 || y == 32) continue;  // under the cross
            const QRgb want = qRgb(68 + x, 18 + y, 7);
            same = same && m.pixel(2 * x, 2 * y) == want && m.pixel(2 * x + 1, 2 * y + 1) == want;
        }
    QVERIFY(same);
    for (int i = 0; i < 128; ++i) {
        QCOMPARE(m.pixel(i, 64), qRgb(0, 0, 0));
        QCOMPARE(m.pixel(64, i), qRgb(0, 0, 0));
    }
    // Near the corner the part outside the picture stays white.
    const QImage c = magnify(src, QPoint(0, 0));
    QCOMPARE(c.pixel(10, 10), qRgb(255, 255, 255));
    // With the pointer at 0,0 the source area starts at -32: result pixel 70 is offset 35, hence
    // source 3, while pixel 10 is offset 5, hence -27, outside the picture.
    QCOMPARE(c.pixel(70, 70), qRgb(3, 3, 7));
    TMagnifyForm f;
    f.follow(src, QPoint(100, 50), QPoint(400, 300));
    QDir().mkpath("form_shots");
    f.grab().save("form_shots/magnifier.png");
    // The window sits 150 pixels left of and above the given point: 400 - 150 and 300 - 150.
    QCOMPARE(f.pos(), QPoint(250, 150));
    QCOMPARE(f.image(), m);
}

QTEST_MAIN(run_pref_forms_engine_test)
#include "run_pref_forms_engine_test.moc"
