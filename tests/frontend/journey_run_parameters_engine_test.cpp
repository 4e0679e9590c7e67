// Journey: with the demonstration data loaded, "Change parameters" reloads
// the dataset (the unsaved result may go) and the real engine asks for its
// run parameters in the
// editor.  The user selects "Number of Clusters", presses Enter (the value
// editor opens), types a new number and presses Enter, then presses Enter
// once more: the framed Ok accepts the parameters instead of reopening the
// row's editor, and the engine takes the new number of clusters.  The
// editor opens centred on the screen, its title bar on it.
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "engine/data/run_settings.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_choice_form.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/parameter_forms.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::waitfortask;

namespace {

// Plays the user in whatever modal window comes up, one step a poll.
struct user {
    QString value;         // what the user types
    int valueforms = 0;    // value editors that opened
    int editorsshown = 0;  // parameter editors met
    bool okhadfocus = false;
    bool wholeonscreen = false;  // the editor's frame, title bar included
    bool centred = false;        // on the screen's free area
    bool done = false;
};
void play(std::shared_ptr<user> u, int tries = 3000) {
    QTimer::singleShot(10, [u, tries] {
        if (u->done) return;
        // The next poll first: an action below may run a modal window of
        // its own until a later poll closes it.
        if (tries > 0) play(u, tries - 1);
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* question = qobject_cast<TYnHelpDialog*>(modal)) {
            // "Results not saved. Lose them?": the reload may go on.
            question->yesbutton()->click();
        } else if (auto* choice = qobject_cast<TMainChoiceForm*>(modal)) {
            choice->PageControl->setCurrentIndex(0);
            choice->StartBut->click();
        } else if (auto* value = qobject_cast<TValueEditForm*>(modal)) {
            ++u->valueforms;
            value->Edit1->setText(u->value);
            // A second opening is the fault: it is left with the value.
            QTest::keyClick(value->Edit1, Qt::Key_Return);
        } else if (auto* editor = qobject_cast<TParamEditForm*>(modal)) {
            if (u->valueforms > 1) {
                editor->OkBut->click();  // end the journey; the counts tell
            } else if (u->valueforms == 0) {
                ++u->editorsshown;
                const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
                const QRect frame = editor->frameGeometry();
                u->wholeonscreen = screen.contains(frame);
                u->centred = std::abs(frame.center().x() - screen.center().x()) <= 1 &&
                             std::abs(frame.center().y() - screen.center().y()) <= 1;
                editor->ListView1->setFocus();
                editor->ListView1->setCurrentItem(editor->ListView1->topLevelItem(0));
                QTest::keyClick(editor->ListView1, Qt::Key_Return);
            } else if (QWidget* f = editor->focusWidget()) {
                // Enter goes where the editor's focus is.
                u->okhadfocus = f == editor->OkBut;
                QTest::keyClick(f, Qt::Key_Return);
            }
        }
    });
}

}  // namespace

class journey_run_parameters_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8"}));
        m->StartFileTask(1, std::string(ZM_DEMO_DATA) + "/demo.csv");
        waitfortask();
        QVERIFY(fs.DataLoaded.load());
    }
    void cleanupTestCase() {
        setheadlessanswers(true);
        journey::quitprogram(m);
    }
    void EnterAfterAnEditAcceptsTheParameters();

private:
    TForm1* m = nullptr;
};

void journey_run_parameters_engine_test::EnterAfterAnEditAcceptsTheParameters() {
    // A number of clusters other than the one in effect.
    const uint32_t wanted = runsettings.nbrclusters == 4 ? 3 : 4;
    auto u = std::make_shared<user>();
    u->value = QString::number(wanted);
    setheadlessanswers(false);
    play(u);
    m->action("NewParamsOpt")->trigger();
    waitfortask();
    u->done = true;
    setheadlessanswers(true);
    QCOMPARE(u->editorsshown, 1);
    QCOMPARE(u->valueforms, 1);  // the last Enter did not reopen it
    QVERIFY(u->okhadfocus);
    // It opened over the whole screen's middle, not over the short main
    // window at the top, where its title bar would be lifted off the screen.
    QVERIFY(u->wholeonscreen);
    QVERIFY(u->centred);
    QCOMPARE(runsettings.nbrclusters, wanted);
    QVERIFY(fs.DataLoaded.load());
}

QTEST_MAIN(journey_run_parameters_engine_test)
#include "journey_run_parameters_engine_test.moc"
