/*
 * Feeds state numbers and inputs to presentwizardstate and compares the view it returns, and the
 * fields it leaves behind, without opening a window. The wizardfields object carries the current,
 * deferred and remembered states from one call to the next, so tests that reuse one object depend
 * on the order of their calls. The button table starts each row with a fresh object instead. The
 * last two tests cover the mapping from toolbar flags to states and the counted lock on the file
 * commands.
 */
#include <QTest>

#include "frontend/wizard_state.h"

using namespace zm;
using bl = zm::buttonlook;

// Lets QVariant carry buttonlook, which the bl columns and their QFETCH lines rely on. The macro
// has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(zm::buttonlook)

class wizard_state_test : public QObject {
    Q_OBJECT
private slots:
    void Buttons_data();
    void Buttons();
    void DeferralWhileEngineOwnsToolbar();
    void HoldAndCloseRememberTheStateBefore();
    void ViewOnlyPopulation();
    void ExternalDataTexts();
    void TextsOfLoading();
    void ProgressBar();
    void UnusedAndUnknownStates();
    void ToolbarFlags();
    void LockCount();
};

namespace {

// Common inputs, of which a test changes single fields. The six engine texts all differ, so a text
// in the wrong place shows up in a comparison.
wizardinputs standard() {
    wizardinputs in;
    in.name = "Zelmarinth";
    in.WelcomeOff = true;
    in.PopulationSize = 16;
    in.OptimisedOnce = true;
    in.enginetexts = {"e1", "e2", "e3", "e4", "e5", "e6"};
    return in;
}

}  // namespace

// One row per state from 0 to 17 except 4, which has its own test. The values of a row must follow
// the order and types of the columns. Row 7, for example, reads: open off, project unchanged, exit
// on, run pressed, stop on, save off, hold on, view off, search enabled, data unchanged, file
// commands left alone.
void wizard_state_test::Buttons_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bl>("open");
    QTest::addColumn<bl>("project");
    QTest::addColumn<bl>("exit");
    QTest::addColumn<bl>("run");
    QTest::addColumn<bl>("stop");
    QTest::addColumn<bl>("save");
    QTest::addColumn<bl>("hold");
    QTest::addColumn<bl>("view");
    QTest::addColumn<int>("search");  // -1 unchanged, 0 disabled, 1 enabled
    QTest::addColumn<int>("data");    // -1 unchanged, 0 cleared, 1 set
    QTest::addColumn<int>("files");   // -1 unlock, 0 nothing, 1 lock
    const bl u = bl::unchanged, on = bl::on, off = bl::off, pr = bl::pressed, he = bl::held;
    QTest::newRow("0 waiting") << 0 << on << on << on << off << off << off << off << off << 0 << 0 << -1;
    QTest::newRow("1 external") << 1 << off << u << u << off << off << off << off << off << 0 << 0 << 1;
    QTest::newRow("2 welcome") << 2 << off << u << off << off << off << off << off << off << 0 << 0 << 1;
    QTest::newRow("3 loading") << 3 << pr << u << on << off << off << off << on << off << 0 << -1 << 0;
    // States 5 and 6 share all their values under the standard inputs; it is their texts that
    // differ.
    QTest::newRow("5 solution") << 5 << on << on << on << on << off << on << off << on << 1 << 1 << 0;
    QTest::newRow("6 loaded") << 6 << on << on << on << on << off << on << off << on << 1 << 1 << 0;
    QTest::newRow("7 optimising") << 7 << off << u << on << pr << on << off << on << off << 1 << -1 << 0;
    QTest::newRow("8 saving") << 8 << off << u << on << off << off << he << on << off << 0 << -1 << 0;
    QTest::newRow("9 task") << 9 << off << off << on << pr << off << off << on << off << 1 << -1 << 0;
    QTest::newRow("10 tool") << 10 << off << off << on << pr << off << off << off << off << 1 << -1 << 0;
    QTest::newRow("11 stopping") << 11 << off << off << on << off << he << off << on << off << 1 << -1 << 0;
    QTest::newRow("12 viewing") << 12 << off << off << off << off << on << off << off << pr << 1 << -1 << 0;
    QTest::newRow("13 closing") << 13 << off << off << he << off << off << off << off << off << 0 << -1 << 0;
    QTest::newRow("14 hold") << 14 << off << off << on << off << off << off << pr << off << 1 << -1 << 0;
    // States 15 and 17 leave the search entry as it was, whereas 16 enables it and also marks the
    // data as loaded.
    QTest::newRow("15 engine") << 15 << pr << u << on << off << off << off << on << off << -1 << -1 << 0;
    QTest::newRow("16 engine") << 16 << on << on << on << off << off << on << off << off << 1 << 1 << 0;
    QTest::newRow("17 engine") << 17 << off << off << on << off << off << off << on << off << -1 << -1 << 0;
}

void wizard_state_test::Buttons() {
    QFETCH(int, state);
    QFETCH(bl, open);
    QFETCH(bl, project);
    QFETCH(bl, exit);
    QFETCH(bl, run);
    QFETCH(bl, stop);
    QFETCH(bl, save);
    QFETCH(bl, hold);
    QFETCH(bl, view);
    QFETCH(int, search);
    QFETCH(int, data);
    QFETCH(int, files);
    // Fresh fields for each row, so no earlier state can influence the result.
    wizardfields f;
    const wizardview v = presentwizardstate(f, static_cast<uint8_t>(state), standard());
    QVERIFY(!v.deferred);
    QCOMPARE(f.current, state);
    QCOMPARE(v.open, open);
    QCOMPARE(v.project, project);
    QCOMPARE(v.exit, exit);
    QCOMPARE(v.run, run);
    QCOMPARE(v.stop, stop);
    QCOMPARE(v.save, save);
    QCOMPARE(v.hold, hold);
    QCOMPARE(v.view, view);
    // An empty optional becomes -1, false 0 and true 1, to match the table. State 3 leaves
    // dataloaded empty, hence its -1.
    QCOMPARE(v.searchentry ? int(*v.searchentry) : -1, search);
    QCOMPARE(v.dataloaded ? int(*v.dataloaded) : -1, data);
    QCOMPARE(v.filecommands, files);
    QCOMPARE(v.viewnavigation, state == 12);
}

void wizard_state_test::DeferralWhileEngineOwnsToolbar() {
    wizardinputs in = standard();
    in.EngineOwnsToolbar = true;
    wizardfields f;
    f.current = 16;
    // The same fields serve the whole loop: current has to stay 16 each time, while deferred is
    // overwritten by the latest request and ends as 12.
    for (int s : {0, 5, 7, 11, 12}) {
        const wizardview v = presentwizardstate(f, static_cast<uint8_t>(s), in);
        QVERIFY2(v.deferred, qPrintable(QString::number(s)));
        QCOMPARE(f.current, 16);
        QCOMPARE(f.deferred, s);
    }
    // These states are shown at once even though the engine owns the toolbar. Each gets new
    // fields, so current can only come from its own call.
    for (int s : {3, 8, 13, 14, 15, 16, 17}) {
        wizardfields g;
        QVERIFY(!presentwizardstate(g, static_cast<uint8_t>(s), in).deferred);
        QCOMPARE(g.current, s);
    }
    // A tool run lifts the deferral.
    in.ToolRunning = true;
    QVERIFY(!presentwizardstate(f, 10, in).deferred);
    QCOMPARE(f.current, 10);
}

// Follows one object through 7, 14, 14, 13, 14. The first hold stores 7 in beforehold, and neither
// the repeated hold nor the return from closing may replace it with 14 or 13. Closing stores 14 in
// beforeclose.
void wizard_state_test::HoldAndCloseRememberTheStateBefore() {
    wizardfields f;
    const wizardinputs in = standard();
    presentwizardstate(f, 7, in);
    presentwizardstate(f, 14, in);
    QCOMPARE(f.beforehold, 7);
    presentwizardstate(f, 14, in);  // hold twice keeps the first
    QCOMPARE(f.beforehold, 7);
    presentwizardstate(f, 13, in);
    QCOMPARE(f.beforeclose, 14);
    presentwizardstate(f, 14, in);  // back from closing to hold: not a new hold
    QCOMPARE(f.beforehold, 7);
    // Exit before the welcome has been seen stays as it was.
    wizardinputs early = standard();
    early.WelcomeOff = false;
    early.WelcomeShown = false;
    QCOMPARE(presentwizardstate(f, 13, early).exit, bl::unchanged);
    QCOMPARE(presentwizardstate(f, 7, early).exit, bl::unchanged);
    // WelcomeOff is still false here, so having shown the welcome is enough by itself to switch
    // the exit button on.
    early.WelcomeShown = true;
    QCOMPARE(presentwizardstate(f, 7, early).exit, bl::on);
}

// With a population of 1, run and view go off in states 5 and 6, where the table's population of
// 16 has them on. Save stays on.
void wizard_state_test::ViewOnlyPopulation() {
    wizardinputs in = standard();
    in.PopulationSize = 1;
    wizardfields f;
    for (int s : {5, 6}) {
        const wizardview v = presentwizardstate(f, static_cast<uint8_t>(s), in);
        QCOMPARE(v.run, bl::off);
        QCOMPARE(v.view, bl::off);
        QCOMPARE(v.save, bl::on);
        QCOMPARE(QString::fromStdString((*v.texts)[0]), QString("Zelmarinth has loaded your data. They can be"));
        QCOMPARE(QString::fromStdString((*v.texts)[4]), QString("exit Zelmarinth."));
    }
}

void wizard_state_test::ExternalDataTexts() {
    wizardinputs in = standard();
    in.ExternalDataMode = true;
    wizardfields f;
    // The view is a temporary, so auto takes a copy of the texts that outlives it.
    auto t5 = *presentwizardstate(f, 5, in).texts;
    QCOMPARE(QString::fromStdString(t5[4]), QString("obtain even better solutions. You can save the current solution."));
    QCOMPARE(QString::fromStdString(t5[5]), QString("You can also exit Zelmarinth."));
    // Without an earlier optimisation the wording breaks differently over the lines, so the last
    // one now begins with the end of a sentence.
    in.OptimisedOnce = false;
    t5 = *presentwizardstate(f, 5, in).texts;
    QCOMPARE(QString::fromStdString(t5[5]), QString("solution. You can also exit Zelmarinth."));
    auto t6 = *presentwizardstate(f, 6, in).texts;
    QCOMPARE(QString::fromStdString(t6[5]), QString("You can also exit Zelmarinth."));
    in.ExternalDataMode = false;
    t6 = *presentwizardstate(f, 6, in).texts;
    QCOMPARE(QString::fromStdString(t6[5]), QString("You can also load another data set, or exit Zelmarinth."));
}

void wizard_state_test::TextsOfLoading() {
    wizardinputs in = standard();
    wizardfields f;
    auto t = *presentwizardstate(f, 3, in).texts;
    QCOMPARE(QString::fromStdString(t[3]), QString("You must wait for the initialization to complete."));
    QCOMPARE(QString::fromStdString(t[5]), QString());
    in.parametersshown = true;
    t = *presentwizardstate(f, 3, in).texts;
    QCOMPARE(QString::fromStdString(t[3]), QString("You must first specify parameters that Zelmarinth"));
    QCOMPARE(QString::fromStdString(t[5]), QString("You can also abort and exit Zelmarinth."));
    // Closing leaves the texts; the engine states show the engine's.
    QVERIFY(!presentwizardstate(f, 13, in).texts);
    // Index 5 is the sixth line, so the engine's own last text has to arrive there unchanged.
    t = *presentwizardstate(f, 17, in).texts;
    QCOMPARE(QString::fromStdString(t[5]), QString("e6"));
    t = *presentwizardstate(f, 0, in).texts;
    QCOMPARE(QString::fromStdString(t[0]), QString("Zelmarinth is waiting for data to optimize."));
    QCOMPARE(QString::fromStdString(t[3]), QString("Choose a data file, or exit Zelmarinth."));
}

// States 3, 6 and 15 show the bar with the standard inputs. State 7 shows it only while
// popinitunfinished is set, and that flag does not bring it up in state 5.
void wizard_state_test::ProgressBar() {
    wizardinputs in = standard();
    wizardfields f;
    QVERIFY(presentwizardstate(f, 3, in).progressbar);
    QVERIFY(presentwizardstate(f, 6, in).progressbar);
    QVERIFY(presentwizardstate(f, 15, in).progressbar);
    QVERIFY(!presentwizardstate(f, 7, in).progressbar);
    in.popinitunfinished = true;
    QVERIFY(presentwizardstate(f, 7, in).progressbar);
    QVERIFY(!presentwizardstate(f, 5, in).progressbar);
}

// State 4 becomes the current state but changes neither the open button nor the texts. State 40
// lies beyond the table and leaves the run button alone.
void wizard_state_test::UnusedAndUnknownStates() {
    wizardfields f;
    const wizardview v4 = presentwizardstate(f, 4, standard());
    QCOMPARE(f.current, 4);
    QCOMPARE(v4.open, bl::unchanged);
    QVERIFY(!v4.texts);
    const wizardview v40 = presentwizardstate(f, 40, standard());
    QCOMPARE(v40.run, bl::unchanged);
}

// The string has six characters although the arrays hold sixteen bytes. The 7 in c tries a flag
// byte other than 0 and 1, and d is a combination that gives state 0.
void wizard_state_test::ToolbarFlags() {
    const uint8_t a[16] = {0, 0, 0, 0, 0, 1};
    const uint8_t b[16] = {1, 0, 0, 1, 1, 1};
    const uint8_t c[16] = {0, 0, 0, 0, 7, 1};
    const uint8_t d[16] = {1, 1, 0, 0, 0, 0};
    QCOMPARE(QString::fromStdString(toolbarflagstring(a)), QString("000001"));
    QCOMPARE(int(toolbarstatefor(toolbarflagstring(a))), 15);
    QCOMPARE(int(toolbarstatefor(toolbarflagstring(b))), 16);
    QCOMPARE(int(toolbarstatefor(toolbarflagstring(c))), 17);
    QCOMPARE(int(toolbarstatefor(toolbarflagstring(d))), 0);
}

// The result tells whether there was a lock to release, not whether the commands are free again:
// after two locks the unlocks return true at 2 and at 1, then false at 0.
void wizard_state_test::LockCount() {
    wizardfields f;
    QVERIFY(!unlockfilecommands(f));  // more unlocks than locks: stays at 0
    QCOMPARE(f.lockcount, 0);
    lockfilecommands(f);
    lockfilecommands(f);
    QVERIFY(unlockfilecommands(f));
    QCOMPARE(f.lockcount, 1);
    QVERIFY(unlockfilecommands(f));
    QVERIFY(!unlockfilecommands(f));
    QCOMPARE(f.lockcount, 0);
}

// No application object is created, since nothing here touches a widget.
QTEST_APPLESS_MAIN(wizard_state_test)
#include "wizard_state_test.moc"
