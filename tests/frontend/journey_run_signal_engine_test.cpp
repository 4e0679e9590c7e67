// Journey: the demonstration dataset is loaded and clustered until the
// termination conditions are met.  When "Optimization finished" shows, the
// footer of the result window shows the stopped state ("Waiting", green
// lamp lit) at once: no idle tick and no other repaint is needed for it.
#include <QImage>
#include <QTest>
#include <QTimer>

#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/view_parts.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;

using journey::rgb;

class journey_run_signal_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8", "-a4"}));
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void TheFooterShowsTheStoppedStateWhenTheRunEnds();

private:
    TForm1* m = nullptr;
};

void journey_run_signal_engine_test::TheFooterShowsTheStoppedStateWhenTheRunEnds() {
    // No idle ticks: only the end of the run itself can bring the footer up
    // to date.
    QObject::disconnect(&m->IdlerTimer, &QTimer::timeout, nullptr, nullptr);
    if (!fs.StartOnLoad.load()) m->action("RunafterLoad1")->trigger();
    m->StartFileTask(1, std::string(ZM_DEMO_DATA) + "/demo.csv");
    waitwhileserving([] { return fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
    QVERIFY(fs.DataLoaded.load());
    QVERIFY(m->endmessage()->isVisible());

    Tgraphwin* w0 = graphwindow(0);
    QVERIFY(w0 && resultparts.footer);
    const QImage shot = w0->shownimage();
    const int32_t width = resultparts.footer->width;
    const int32_t top = resultlayout.drawheight - resultparts.footer->Height();
    QVERIFY(width > 140 && top >= 0 && top + 20 <= shot.height() && width <= shot.width());
    // The state box left of its text, and the inner discs of the green and
    // red lamps.
    QCOMPARE(shot.pixel(width - 137, top + 10), rgb(0x007F00));
    QCOMPARE(shot.pixel(width - 52, top + 10), rgb(0x00FF00));
    QCOMPARE(shot.pixel(width - 12, top + 10), rgb(0x00007F));
}

QTEST_MAIN(journey_run_signal_engine_test)
#include "journey_run_signal_engine_test.moc"
