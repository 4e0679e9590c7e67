// The main graphics window at the start of a run: without saved window
// states, window 0 and the first sixteen slots count as shown, so the
// engine's request to show the graphics windows makes window 0 visible; a
// state of hidden for window 0 keeps it hidden.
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

    void default_states_show_window_0_and_sixteen_slots() {
        for (int32_t i = 0; i <= 16; ++i) QCOMPARE(windowstatechar(i), '2');
        for (int32_t i = 17; i <= 24; ++i) QCOMPARE(windowstatechar(i), '0');
    }

    void show_request_follows_the_state_of_window_0_data() {
        QTest::addColumn<char>("state");
        QTest::addColumn<bool>("visible");
        QTest::newRow("shown") << '2' << true;
        QTest::newRow("hidden") << '0' << false;
    }
    void show_request_follows_the_state_of_window_0() {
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
