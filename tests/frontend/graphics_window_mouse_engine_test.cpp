// The pointer rules of a window the engine draws in, through an engine
// dialog window: a drag starts only after the pointer moved more than 2
// pixels from the press, and a held press the engine asked to repeat is
// repeated from the 10th tick of the main window's repeat timer on, every
// (k + 1)th tick.  The timer is stopped and ticked by hand.
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/dialog_window.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_pref_forms.h"

using namespace zm;

namespace {

// A dialog that lets every press start a drag, records drag steps and
// presses, and asks for repeated presses with period `period` while
// `repeats`.
class pointerdialog : public GADialogWindow {
public:
    pointerdialog() : GADialogWindow("Pointer", 200, 120, "Dialogs/Pointer.htm") {}
    void MouseDown(int32_t, int32_t, int32_t, uint8_t) override {
        ++presses;
        if (repeats) hostcb.maymouserepeat(period);
    }
    int32_t MouseOk4Drag(int32_t, int32_t, uint8_t) override { return 1; }
    void MouseDrag(int32_t, int32_t, int32_t x, int32_t y) override { drags.push_back({x, y}); }

    int presses = 0;
    bool repeats = false;
    int32_t period = 0;
    std::vector<QPoint> drags;
};

void move(Tgraphwin* w, QPoint to, bool left) {
    QMouseEvent e(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, left ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Runs `steps` while the dialog is shown, then closes it.
void whileshown(pointerdialog& d, const std::function<void(Tgraphwin*)>& steps) {
    Tgraphwin* w = graphwindow(d.windownumber);
    QTimer::singleShot(0, [&d, w, steps] {
        steps(w);
        d.Close(0);
    });
    d.Show();
}

}  // namespace

class graphics_window_mouse_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        inputstate::install();
        setheadlessanswers(true);
        m = new TForm1(parsecommandline({"zelmarinth"}));
        m->MouseReTimer.stop();
        // The dialogs stay up until the steps close them.
        setheadlessanswers(false);
    }
    void cleanupTestCase() {
        setheadlessanswers(true);
        fs.QuitNow = true;
        m->requestclose();
        delete m;
    }
    void MagnifierStepsAsideForAPressLabel();
    void DragStartsPastTwoPixels_data();
    void DragStartsPastTwoPixels();
    void RepeatStartsAtTheTenthTick_data();
    void RepeatStartsAtTheTenthTick();

private:
    TForm1* m = nullptr;
};

void graphics_window_mouse_engine_test::MagnifierStepsAsideForAPressLabel() {
    pointerdialog d;
    whileshown(d, [](Tgraphwin* w) {
        TMagnifyForm* g = magnifier(true);
        QVERIFY(g);
        // Shown: it goes while the label shows and comes back after it.
        g->show();
        w->showpresslabel("12.5", 30, 30);
        QVERIFY(w->presslabel()->isVisible());
        QVERIFY(!g->isVisible());
        w->hidepresslabel();
        QVERIFY(!w->presslabel()->isVisible());
        QVERIFY(g->isVisible());
        // Hidden: the label does not bring it up.
        g->hide();
        w->showpresslabel("12.5", 30, 30);
        w->hidepresslabel();
        QVERIFY(!g->isVisible());
    });
}

void graphics_window_mouse_engine_test::DragStartsPastTwoPixels_data() {
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("starts");
    QTest::newRow("2 right") << QPoint(2, 0) << false;
    QTest::newRow("2 up") << QPoint(0, -2) << false;
    QTest::newRow("2 left, 2 down") << QPoint(-2, 2) << false;
    QTest::newRow("3 right") << QPoint(3, 0) << true;
    QTest::newRow("3 left") << QPoint(-3, 0) << true;
    QTest::newRow("3 down, 1 right") << QPoint(1, 3) << true;
}

void graphics_window_mouse_engine_test::DragStartsPastTwoPixels() {
    QFETCH(QPoint, offset);
    QFETCH(bool, starts);
    pointerdialog d;
    bool ran = false;
    bool early = true;  // a drag under way before the offset
    bool dragging = false;
    whileshown(d, [&](Tgraphwin* w) {
        ran = true;
        const QPoint press(60, 50);
        inputstate::set(0, true);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, press);
        // Every point within 2 pixels first, then the offset under test.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (dx || dy) move(w, press + QPoint(dx, dy), true);
        early = w->dragging;
        move(w, press + offset, true);
        dragging = w->dragging;
        // A drag under way sends its steps to the dialog.
        move(w, press + QPoint(20, 20), true);
        inputstate::set(0, false);
        move(w, press + QPoint(21, 21), false);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, press + QPoint(21, 21));
    });
    QVERIFY(ran);
    QVERIFY(!early);
    QCOMPARE(dragging, starts);
    QCOMPARE(d.drags.size(), size_t(starts ? 1 : 0));
    if (starts) QCOMPARE(d.drags[0], QPoint(80, 70));
}

void graphics_window_mouse_engine_test::RepeatStartsAtTheTenthTick_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QList<int>>("ticks");  // ticks that repeat the press
    QTest::newRow("every tick") << 0 << QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    QTest::newRow("every second tick") << 1 << QList<int>{10, 12, 14, 16, 18, 20};
    QTest::newRow("every fifth tick") << 4 << QList<int>{10, 15, 20};
}

void graphics_window_mouse_engine_test::RepeatStartsAtTheTenthTick() {
    QFETCH(int, period);
    QFETCH(QList<int>, ticks);
    pointerdialog d;
    d.repeats = true;
    d.period = period;
    QList<int> repeated;
    int afterstop = -1;
    whileshown(d, [&](Tgraphwin* w) {
        inputstate::set(0, true);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        for (int tick = 1; tick <= 20; ++tick) {
            const int before = d.presses;
            QMetaObject::invokeMethod(&m->MouseReTimer, "timeout", Qt::DirectConnection);
            if (d.presses != before) repeated << tick;
        }
        // A press that no longer asks for repetition ends it.
        d.repeats = false;
        for (int tick = 0; tick < 2 * (period + 1); ++tick)
            QMetaObject::invokeMethod(&m->MouseReTimer, "timeout", Qt::DirectConnection);
        afterstop = d.presses;
        for (int tick = 0; tick < 20; ++tick)
            QMetaObject::invokeMethod(&m->MouseReTimer, "timeout", Qt::DirectConnection);
        afterstop = d.presses - afterstop;
        inputstate::set(0, false);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    });
    QCOMPARE(repeated, ticks);
    QCOMPARE(afterstop, 0);
}

QTEST_MAIN(graphics_window_mouse_engine_test)
#include "graphics_window_mouse_engine_test.moc"
