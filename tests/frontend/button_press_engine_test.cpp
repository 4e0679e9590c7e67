// A press on an engine button inside a dialog window: the engine's press
// loop waits on the GUI thread for the release, which reaches it only when
// the loop lets the front end take its pending events.
#include <QCursor>
#include <QTest>
#include <QTimer>

#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_window.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"

using namespace zm;

namespace {

// A dialog with one button at (20, 20), 80 x 16, that closes with 5 when
// clicked.
class buttondialog : public GADialogWindow {
public:
    buttondialog() : GADialogWindow("Press", 200, 120, nullptr), ok(20, 20, 80, 16, kvbuttonnormal, "", "OK") {}
    void FormCreate() override {
        BeginDraw();
        ok.Draw();
        EndDraw();
    }
    void MouseDown(int32_t x, int32_t y, int32_t, uint8_t) override {
        BeginDraw();
        const bool clicked = ok.Click(x, y);
        EndDraw();
        ++presses;
        if (clicked) Close(5);
    }
    KvButton ok;
    int presses = 0;
};

}  // namespace

class button_press_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        guiinvoker::install();
        inputstate::install();
        registerhostcallbacks(0);
        setgraphwindow(0, new Tgraphwin(0, false));
        setheadlessanswers(false);
    }
    void ThePressLoopSeesTheRelease();
};

void button_press_engine_test::ThePressLoopSeesTheRelease() {
    buttondialog d;
    Tgraphwin* w = graphwindow(d.windownumber);
    QVERIFY(w);
    const QPoint at(50, 28);
    QTimer::singleShot(50, [w, at] {
        QCursor::setPos(w->mapToGlobal(at));
        // The release comes while the press is still being handled.
        QTimer::singleShot(30, [w, at] { QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at); });
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    });
    QTimer::singleShot(5000, [w] {
        if (w->modalrunning()) w->endmodal(1);
    });
    QCOMPARE(d.Show(), 5);
    QCOMPARE(d.presses, 1);
}

QTEST_MAIN(button_press_engine_test)
#include "button_press_engine_test.moc"
