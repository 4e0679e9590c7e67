// The main graphics window at the start of a run: without saved window
// states, window 0 and the first sixteen slots count as shown, so the
// engine's request to show the graphics windows makes window 0 visible; a
// state of hidden for window 0 keeps it hidden.  Its size: the engine's
// start-up size request is not taken, so the window keeps its saved size,
// or without one the size the engine's result layout is drawn for, whatever
// minimum the engine's window properties set.  A resize event that changes
// nothing (the one of a first show) reports nothing to the engine.
#include <QTest>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/startup.h"

using namespace zm;

class graph_window_start_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        inputstate::install();
        setheadlessanswers(true);
        m = new TForm1(parsecommandline({"zelmarinth", "-p8"}));
        QVERIFY(runstartup(*m));
    }

    void DefaultStatesShowWindow0AndSixteenSlots() {
        for (int32_t i = 0; i <= 16; ++i) QCOMPARE(windowstatechar(i), '2');
        for (int32_t i = 17; i <= 24; ++i) QCOMPARE(windowstatechar(i), '0');
    }

    void Window0KeepsItsDesignedSize() {
        // The engine asked for 800 x 600 and set a minimum of 599 x 399
        // during start-up.
        Tgraphwin* w = graphwindow(0);
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(600, 730));
        QCOMPARE(w->backbitmap()->width(), 600);
        QCOMPARE(w->backbitmap()->height(), 730);
        QCOMPARE(w->minimumSize(), QSize(599, 399));
        int32_t width = 0, height = 0;
        EngineGetWinHW(0, &width, &height);
        QCOMPARE(width, 600);
        QCOMPARE(height, 730);
        // Later size requests are taken.
        EngineWinSize(0, 700, 650);
        QCOMPARE(w->size(), QSize(700, 650));
        QCOMPARE(w->backbitmap()->width(), 700);
        w->resize(600, 730);
    }

    void SavedGeometryWinsOverTheDesign() {
        savedgeometry& g = windowgeometry(0);
        const savedgeometry before = g;
        g = savedgeometry{40, 50, 640, 480, 0, 0};
        Tgraphwin main(0, false);
        QCOMPARE(main.size(), QSize(640, 480));
        // A secondary window starts at the main window's saved size.
        Tgraphwin second(20, false);
        QCOMPARE(second.size(), QSize(640, 480));
        g = before;
        Tgraphwin plain(21, false);
        QCOMPARE(plain.size(), QSize(1, 1));
    }

    void FirstShowReportsNoSize() {
        // A window made at its starting size reports nothing when it is
        // first shown; a real change of size is reported.
        savedgeometry& g = windowgeometry(0);
        const savedgeometry before = g;
        g = savedgeometry{0, 0, 300, 200, 0, 0};
        auto* w = new Tgraphwin(22, false);
        g = before;
        setgraphwindow(22, w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->lastsentwidth, 0);
        w->resize(320, 200);
        QTRY_COMPARE(w->lastsentwidth, 320);
        QCOMPARE(w->lastsentheight, 200);
        setgraphwindow(22, nullptr);
        delete w;
    }

    void ShowRequestFollowsTheStateOfWindow0_data() {
        QTest::addColumn<char>("state");
        QTest::addColumn<bool>("visible");
        QTest::newRow("shown") << '2' << true;
        QTest::newRow("hidden") << '0' << false;
    }
    void ShowRequestFollowsTheStateOfWindow0() {
        QFETCH(char, state);
        QFETCH(bool, visible);
        const char saved = windowstatechar(0);
        Tgraphwin* w = graphwindow(0);
        QVERIFY(w);
        w->hide();
        m->GrOnOff->setChecked(false);
        setwindowstatechar(0, state);
        EngineShowGrWinsNow();
        QCOMPARE(w->isVisible(), visible);
        QCOMPARE(m->GrOnOff->isChecked(), visible);
        setwindowstatechar(0, saved);
        w->hide();
        m->IdlerTimer.stop();
    }

private:
    TForm1* m = nullptr;
};

QTEST_MAIN(graph_window_start_test)
#include "graph_window_start_test.moc"
