// Journey: the welcome window's "Demo ClassMarker" opens the class-marker
// demonstration project shipped with the program: the project's data load,
// the class-marker view comes up in the main graphics window and the
// wizard says the data are ready.
#include <QFileInfo>
#include <QTest>

#include "frontend/about_forms.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/wizard_panel.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;

namespace {
constexpr int kWait = 120000;
}

class journey_demo_classmarker_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8"}));
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void DemoClassmarkerOpensTheClassMarkerView();

private:
    TForm1* m = nullptr;
};

void journey_demo_classmarker_test::DemoClassmarkerOpensTheClassMarkerView() {
    TWelcomeForm w(m);
    w.open();
    QVERIFY(w.CMDemoBut->isEnabled());
    QTest::mouseClick(w.CMDemoBut, Qt::LeftButton);
    QCOMPARE(w.result(), int(mrYes));
    QVERIFY(QString::fromStdString(w.demoproject()).endsWith("/demo_classes.zmp"));
    const int32_t dialogs = fs.DialogsShown.load();
    // The project loads on the run thread; the wizard then says so.
    QTRY_VERIFY_WITH_TIMEOUT(m->wizardpanel()->text(0) == "Your data are ready.", kWait);
    waitwhileserving([] { return fs.TaskCode.load() == 0 && runthreadfinished(); });
    QVERIFY(m->windowTitle().endsWith("demo_classes.zmp]"));
    Tgraphwin* g = graphwindow(0);
    QVERIFY(g);
    QTRY_VERIFY_WITH_TIMEOUT(g->isVisible(), kWait);
    QVERIFY(g->windowTitle().contains("demo_classes.zmp"));
    // No error box on the way ("Error while decoding project").
    QCOMPARE(fs.DialogsShown.load(), dialogs);
}

QTEST_MAIN(journey_demo_classmarker_test)
#include "journey_demo_classmarker_test.moc"
