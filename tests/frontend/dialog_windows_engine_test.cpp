// Hosting of engine dialog windows: creation in the first free slot, the
// modal show ended by the dialog's own close code, events reaching the
// dialog's operations, the headless default answer, freeing, and the full
// table.
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "engine/graphics/dialog_window.h"
#include "engine/graphics/edit_field.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"

using namespace zm;

namespace {

// A dialog that records what reached it and closes on Enter with code 7
// when `closesonenter`.
class probedialog : public GADialogWindow {
public:
    // The 200 by 120 size and the help page given here are what the creation, show and
    // size-request tests compare with later.
    probedialog(const char* title, bool closesonenter = true)
        : GADialogWindow(title, 200, 120, "Dialogs/Probe.htm"), enter(closesonenter) {}
    void FormCreate() override { ++created; }
    void Resize(int32_t w, int32_t h, uint8_t flag) override { sizes.push_back({w, h, flag}); }
    // The key is recorded before the dialog closes, so the Enter that ends it is in the list too.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t, int32_t) override {
        keys.push_back({key, modifiers});
        if (key == 13 && enter) Close(7);
    }
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t) override { presses.push_back({x, y, button}); }
    void MouseUp(int32_t x, int32_t y, int32_t, uint8_t) override { releases.push_back({x, y, 0}); }
    void MouseWheel(int32_t, int32_t, int32_t delta) override { wheel.push_back(delta); }
    void CloseBoxHit() override { ++closeboxes; }

    // The meaning of the three numbers depends on the list: width, height and flag in sizes, x, y
    // and button in presses, and x, y and a constant 0 in releases.
    struct triple {
        int32_t a, b, c;
    };
    bool enter;
    int created = 0;
    int closeboxes = 0;
    std::vector<triple> sizes;
    // Key code first, modifier bits second, in order of arrival.
    std::vector<std::pair<int, int>> keys;
    std::vector<triple> presses;
    std::vector<triple> releases;
    std::vector<int32_t> wheel;
};

// A dialog with one of the engine's text fields, which takes every key.
class fielddialog : public GADialogWindow {
public:
    fielddialog() : GADialogWindow("Field", 240, 80, nullptr), field(10, 10, 200, 20, "") {}
    // Everything goes on to the field and nothing here closes the dialog, so a test has to call
    // Close itself.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override { field.KeyDown(key, modifiers, x, y); }
    KvEditFieldJust field;
};

}  // namespace

// Window 0 is set up once and stays for the whole run, while each test makes its own dialogs and
// frees them on leaving its scope. The slot numbers expected below rest on that: a dialog left
// alive would shift them.
class dialog_windows_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        guiinvoker::install();
        inputstate::install();
        registerhostcallbacks(0);
        // Slot 0 is filled here, which is why the first dialog of a test gets number 1.
        setgraphwindow(0, new Tgraphwin(0, false));
    }
    // Runs before each test. The headless tests leave the answers switched on, and a later test
    // would then have its dialog answered instead of waiting for its timer.
    void init() { setheadlessanswers(false); }
    void CreateTakesFirstFreeSlot();
    void ModalShowReturnsTheCloseCode();
    void EventsReachTheDialog();
    void EscapeAndCtrlQEndWithoutACode();
    void CtrlASelectsAllInAnEngineField();
    void HeadlessAnswersWithEnter();
    void HeadlessClosesADialogThatIgnoresEnter();
    void SizeRequestsLeaveDialogWindowsAlone();
    void FullTableRefuses();
};

void dialog_windows_engine_test::CreateTakesFirstFreeSlot() {
    auto a = std::make_unique<probedialog>("First");
    auto b = std::make_unique<probedialog>("Second");
    QCOMPARE(a->windownumber, 1);
    QCOMPARE(b->windownumber, 2);
    Tgraphwin* w = graphwindow(1);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("First"));
    // The window holds its dialog's address as an integer, hence the cast before comparing.
    QCOMPARE(w->dialog, reinterpret_cast<intptr_t>(a.get()));
    QCOMPARE(w->size(), QSize(200, 120));
    // Creation alone shows nothing; that is left to Show.
    QVERIFY(!w->isVisible());
    QCOMPARE(w->helppage, std::string("Dialogs/Probe.htm"));
    a.reset();  // freeing empties the slot
    QVERIFY(!graphwindow(1));
    auto c = std::make_unique<probedialog>("Third");
    // The second dialog still holds slot 2, so a count that only went up would give 3 here; the
    // freed slot 1 is taken instead.
    QCOMPARE(c->windownumber, 1);
}

void dialog_windows_engine_test::ModalShowReturnsTheCloseCode() {
    probedialog d("Modal");
    // Show does not return until the dialog is closed, so the closing step must be queued before
    // the call and runs from the event loop inside it.
    QTimer::singleShot(50, [&d] {
        QVERIFY(graphwindow(d.windownumber)->isVisible());
        d.Close(3);
    });
    QCOMPARE(d.Show(), 3);
    QCOMPARE(d.created, 1);
    QVERIFY(!d.sizes.empty());
    // The first size report carries the size from the constructor, with flag 0.
    QCOMPARE(d.sizes.front().a, 200);
    QCOMPARE(d.sizes.front().b, 120);
    QCOMPARE(d.sizes.front().c, 0);
    // Closing hides the window but keeps it in its slot, since the dialog object is still alive.
    QVERIFY(!graphwindow(d.windownumber)->isVisible());
}

void dialog_windows_engine_test::EventsReachTheDialog() {
    // Enter handling is off, so the only thing that ends this dialog is the Close at the end of
    // the queued steps.
    probedialog d("Events", false);
    Tgraphwin* w = graphwindow(d.windownumber);
    QTimer::singleShot(50, [&d, w] {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
        QTest::keyClick(w, Qt::Key_PageDown);
        QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Tab);
        // Qt counts 120 units per wheel notch, so 240 has to reach the dialog as a delta of 2.
        QWheelEvent wheel(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        d.Close(0);
    });
    QCOMPARE(d.Show(), 0);
    QCOMPARE(int(d.presses.size()), 1);
    QCOMPARE(d.presses[0].a, 30);
    QCOMPARE(d.presses[0].b, 40);
    QCOMPARE(d.presses[0].c, 0);
    QCOMPARE(int(d.releases.size()), 1);
    // Page Down arrives as 12 and Tab as 9, both without modifiers. Shift+Insert arrives as 86,
    // the letter V, with the same modifier 8 that Ctrl+A has, so the dialog sees it as Ctrl+V.
    const std::vector<std::pair<int, int>> keys = {{12, 0}, {86, 8}, {65, 8}, {9, 0}};
    QVERIFY2(d.keys == keys, qPrintable(QString("%1 keys").arg(d.keys.size())));
    QCOMPARE(int(d.wheel.size()), 1);
    QCOMPARE(d.wheel[0], 2);
}

void dialog_windows_engine_test::CtrlASelectsAllInAnEngineField() {
    fielddialog d;
    Tgraphwin* w = graphwindow(d.windownumber);
    QTimer::singleShot(50, [&d, w] {
        QTest::keyClicks(w, "old text");
        // Select all, then typing replaces the whole text.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, "new");
        d.Close(0);
    });
    QCOMPARE(d.Show(), 0);
    // Had Ctrl+A not selected the text, the field would still hold the earlier characters along
    // with the new ones.
    QCOMPARE(QString(d.field.text), QString("new"));
}

void dialog_windows_engine_test::EscapeAndCtrlQEndWithoutACode() {
    probedialog d("Escape");
    Tgraphwin* w = graphwindow(d.windownumber);
    QTimer::singleShot(50, [w] { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(d.Show(), 0);
    QCOMPARE(d.closeboxes, 1);
    // The same dialog is shown a second time, so Show must work again after an earlier close.
    QTimer::singleShot(50, [w] { QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier); });
    QCOMPARE(d.Show(), 0);
    // Escape went through CloseBoxHit and raised the count to 1; Ctrl+Q ends the show without
    // calling it, so the count stays.
    QCOMPARE(d.closeboxes, 1);
}

void dialog_windows_engine_test::HeadlessAnswersWithEnter() {
    setheadlessanswers(true);
    probedialog d("Clustering parameters");
    // No timer is queued: Show itself delivers key 13, the dialog answers with Close(7), and that
    // code comes back.
    QCOMPARE(d.Show(), 7);
    QCOMPARE(int(d.keys.size()), 1);
    QCOMPARE(d.keys[0].first, 13);
}

void dialog_windows_engine_test::HeadlessClosesADialogThatIgnoresEnter() {
    setheadlessanswers(true);
    probedialog d("Stubborn", false);
    // Enter is tried first and recorded, but does not close this dialog, so Show ends by itself
    // with 1 instead of waiting forever.
    QCOMPARE(d.Show(), 1);
    QCOMPARE(d.keys[0].first, 13);
}

void dialog_windows_engine_test::SizeRequestsLeaveDialogWindowsAlone() {
    probedialog d("Fixed");
    Tgraphwin* w = graphwindow(d.windownumber);
    const QSize before = w->size();
    EngineWinSize(d.windownumber, 500, 500);
    EngineWinProp(d.windownumber, 10, 10, 10, 10, 1, 1, "x.htm");
    EngineWinState(d.windownumber, 1, 1);
    // An impossible size as a marker: if the query wrote anything for a dialog window, the -5
    // checked below would be gone.
    int32_t width = -5, height = -5;
    EngineGetWinHW(d.windownumber, &width, &height);
    QCOMPARE(w->size(), before);
    // The property request above carried flag 1, which makes an ordinary window unavailable.
    QVERIFY(!w->notavailable);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->helppage, std::string("Dialogs/Probe.htm"));
    QCOMPARE(width, -5);
}

void dialog_windows_engine_test::FullTableRefuses() {
    std::vector<std::unique_ptr<probedialog>> all;
    // Slot 0 is taken by the main window, so these dialogs fill 1 up to and including kSlotCount.
    for (int i = 0; i < kSlotCount; ++i) all.push_back(std::make_unique<probedialog>("Slot"));
    QCOMPARE(all.back()->windownumber, kSlotCount);
    // With no slot left, creation reports -1 rather than a window number.
    QCOMPARE(EngineCreateDialogWindow(0, "one more", 10, 10, nullptr, ""), -1);
}

QTEST_MAIN(dialog_windows_engine_test)
#include "dialog_windows_engine_test.moc"
