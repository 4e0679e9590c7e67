// Journey of File > Open with "Start on Load" off: the user opens the demo
// data, takes the analysis and gives eight clusters in the run parameters.
// The main window says where to go on with the button it has (Run), the
// main graphics window shows the loaded data before any solution (its
// header and footer), and Run then clusters the data into the eight
// clusters given without asking for them again.
#include <QFileDialog>
#include <QImage>
#include <QTreeWidget>
#include <QTest>

#include "engine/clusterview/main_window_layout.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/individual.h"
#include "engine/korvexa.h"
#include "engine/clusterview/view_parts.h"
#include "frontend/parameter_forms.h"
#include "frontend/wizard_panel.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using journey::user;

class journey_open_without_run_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void TheLoadedDataAreShownAndRunAsksNothing();
    void cleanupTestCase() { journey::quitprogram(m); }

private:
    TForm1* m = nullptr;
    user u;
};

void journey_open_without_run_engine_test::initTestCase() {
    journey::firststart();
    inputstate::install();
    setheadlessanswers(false);
    m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-a4", "-b"}));
    QVERIFY(runstartup(*m));
    QVERIFY(!m->action("RunafterLoad1")->isChecked());
    u.expect("Zelmarinth Welcome", [](QWidget* w) { user::button(w, "Start")->click(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.WelcomeDone.load(); }), qPrintable(u.log()));
}

void journey_open_without_run_engine_test::TheLoadedDataAreShownAndRunAsksNothing() {
    const QString demo = QString(ZM_DEMO_DATA) + "/demo.csv";
    u.expect("Read Data", [demo](QWidget* w) { journey::choosefile(w, demo); });
    u.expect("Analysis Selection", [](QWidget* w) { user::button(w, "Start")->click(); });
    // "Number of Clusters" (the first row): Enter, 8, Enter; then Ok.
    QPointer<TParamEditForm> editor;
    u.expect("Zelmarinth Run parameters", [&editor](QWidget* w) {
        editor = qobject_cast<TParamEditForm*>(w);
        QVERIFY(editor);
        editor->ListView1->setFocus();
        editor->ListView1->setCurrentItem(editor->ListView1->topLevelItem(0));
        QTest::keyClick(editor->ListView1, Qt::Key_Return);
    });
    u.expect("Number of Clusters", [&editor](QWidget* w) {
        auto* value = qobject_cast<TValueEditForm*>(w);
        QVERIFY(value);
        value->Edit1->setText("8");
        QTest::keyClick(value->Edit1, Qt::Key_Return);
        QTimer::singleShot(0, [&editor] {
            if (editor) editor->OkBut->click();
        });
    });
    u.act([this] { m->action("Open1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.DataLoaded.load() && journey::taskdone(); }), qPrintable(u.log()));
    QApplication::processEvents();
    QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join(" | ")));

    // The text names the button of the window.
    QString text;
    for (int32_t line = 0; line < 6; ++line) text += m->wizardpanel()->text(line) + "\n";
    QVERIFY2(text.contains("the Run button (Ctrl-E)"), qPrintable(text));
    QVERIFY(!text.contains("Optimize button"));
    QCOMPARE(m->wizardpanel()->button("MainWizRunBut")->text(), QString("Run"));

    // The graphics window shows the data, all of them unclassified: the
    // footer with its green "Waiting" box, the heat map's red head band.
    Tgraphwin* w0 = graphwindow(0);
    QVERIFY(w0 && w0->isVisible() && resultparts.footer);
    const QImage shot = w0->shownimage();
    const int32_t top = resultlayout.drawheight - resultparts.footer->Height();
    QCOMPARE(shot.pixel(resultparts.footer->width - 138, top + 10), journey::rgb(0x007F00));
    bool redband = false;
    for (int y = 100; y < 140 && !redband; ++y) redband = shot.pixel(120, y) == journey::rgb(0x0000FF);
    QVERIFY(redband);

    // Run asks nothing and clusters into the eight clusters given.
    u.forget();
    u.act([this] { m->action("Startstop1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    QCOMPARE(u.count("Clustering parameters"), 0);
    QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join(" | ")));
    int32_t generation = -1;
    QVERIFY(getgenandage(&generation, nullptr));
    QVERIFY(generation > 0);
    QCOMPARE(m->statustext(2), demo);
    const auto* best = dynamic_cast<const chipindi*>(masterindi);
    QVERIFY(best);
    QCOMPARE(best->groupcount, 8u);
}

QTEST_MAIN(journey_open_without_run_engine_test)
#include "journey_open_without_run_engine_test.moc"
