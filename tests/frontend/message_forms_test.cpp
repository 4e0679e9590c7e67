/*
 * Drives the small modal forms through their real widgets: a test fills a form with prepare or
 * SetMenu, reads back sizes, captions and button places, then sends keys or clicks and compares
 * the result code. Forms shown with open return at once, so input can follow in the same function.
 * The menu's RunModal blocks until it is answered, so its input is queued on a zero timer
 * beforehand and arrives inside the modal loop.
 */
#include <QDir>
#include <QMessageBox>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include "frontend/front_state.h"
#include "frontend/message_forms.h"

using namespace zm;

namespace {

// Pictures of the forms for a look by eye, beside the test's binary.
void shot(QWidget& w, const char* name) {
    // The folder is relative to the working directory, and save does not create it. The result of
    // save is not looked at, so a picture that cannot be written does not fail a test.
    QDir().mkpath("form_shots");
    w.grab().save(QString("form_shots/") + name + ".png");
}

}  // namespace

class message_forms_test : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function, and fs is global: without the reset, the
    // QuitAfterRun set by one test would make the next menu return -1 unanswered.
    void init() { fs.reset(); }
    void MessageFormGrowsWithItsLabel();
    void ErrorBoxesAreAsWideAsTheirCaption();
    void MessageButtonsWithAndWithoutHelp();
    void QuestionPlacesHelpRightOfCentredNo();
    void QuestionClosedOtherwiseIsNo();
    void PromptCutsPromptAndAnswer();
    void MenuCaptionAndHeight();
    void MenuKeysChoose();
    void MenuAbortThenNoShowsItAgain();
    void MenuQuitsAtOnceAfterTheRun();
    void MenuTakesMoreThan32Options();
};

void message_forms_test::ErrorBoxesAreAsWideAsTheirCaption() {
    struct captioncase {
        const char* caption;
        const char* text;
    };
    // The first caption is much longer than its text, so a box sized by its text alone would cut
    // it. The caption is also the failure message, naming the case that broke.
    const captioncase cases[] = {{"Error: Invalid Value", "Too big"}, {"Error", "x"}, {"Warning", "O.k.?"}};
    for (const captioncase& c : cases) {
        QMessageBox box(QMessageBox::Critical, c.caption, c.text, QMessageBox::Ok);
        fitcaption(box);
        box.show();
        QVERIFY2(box.width() >= QFontMetrics(box.font()).horizontalAdvance(c.caption) + 140, c.caption);
        box.hide();
    }
}

void message_forms_test::MessageFormGrowsWithItsLabel() {
    TMsgHelpDialog d;
    d.prepare("short", "");
    QCOMPARE(d.width(), 234);
    QCOMPARE(d.height(), 131);
    // A label 400 pixels wide at 64: 64 + 400 + 20.
    d.label()->setFixedWidth(400);
    // The width is worked out in prepare, so the form has to be prepared again after the label
    // changed.
    d.prepare("short", "");
    QCOMPARE(d.label()->x(), 64);
    QCOMPARE(d.width(), 484);
    // Many lines ("\r" breaks) make it taller: label top + height + 90.
    d.label()->setMinimumWidth(0);
    // setFixedWidth set both the minimum and the maximum; both must be released before the label
    // can follow its text again.
    d.label()->setMaximumWidth(QWIDGETSIZE_MAX);
    d.prepare("1\r2\r3\r4\r5\r6\r7\r8\r9\r10", "");
    QCOMPARE(d.height(), d.label()->y() + d.label()->height() + 90);
    QVERIFY(d.height() > 131);
    // Ten lines are parted by nine "\r", each turned into a "\n".
    QCOMPARE(d.label()->text().count('\n'), 9);
    QCOMPARE(d.windowTitle(), QString(" Please confirm"));
    shot(d, "message");
}

void message_forms_test::MessageButtonsWithAndWithoutHelp() {
    TMsgHelpDialog d;
    d.prepare("Saved.", "");
    QVERIFY(d.helpbutton()->isHidden());
    const int half = d.buttonpanel()->width() / 2;
    QCOMPARE(d.okbutton()->x() + d.okbutton()->width() / 2, half);
    d.prepare("Saved.", "HowTo/HowToSaveSolution.htm");
    QVERIFY(!d.helpbutton()->isHidden());
    // With help the two buttons stand either side of the middle: OK ends at half - 5 and Help
    // starts at half + 5, a gap of 10.
    QCOMPARE(d.okbutton()->x(), half - d.okbutton()->width() - 5);
    QCOMPARE(d.helpbutton()->x(), half + 5);
    d.open();
    QTest::mouseClick(d.okbutton(), Qt::LeftButton);
    QCOMPARE(d.result(), int(mrOk));
}

void message_forms_test::QuestionPlacesHelpRightOfCentredNo() {
    TYnHelpDialog d;
    d.prepare("Save the whole contents of the window?", "HowTo/HowToSaveImages.htm");
    int half = d.buttonpanel()->width() / 2;
    QCOMPARE(d.nobutton()->x() + d.nobutton()->width() / 2, half);
    QCOMPARE(d.yesbutton()->x() + d.yesbutton()->width(), d.nobutton()->x() - 5);
    QCOMPARE(d.helpbutton()->x(), d.nobutton()->x() + d.nobutton()->width() + 5);
    // 249 is the least width. A label of 165 just reaches it (64 + 165 + 20); one of 166 makes the
    // form 250 wide.
    QCOMPARE(d.width(), std::max(249, 64 + d.label()->width() + 20));
    shot(d, "question");
    d.prepare("Continue?", "");
    QVERIFY(d.helpbutton()->isHidden());
    // Read again, because the panel's width may have changed with the shorter text.
    half = d.buttonpanel()->width() / 2;
    QCOMPARE(d.yesbutton()->x(), half - d.nobutton()->width() - 5);
    QCOMPARE(d.nobutton()->x(), half + 5);
    QCOMPARE(d.windowTitle(), QString(" Please choose"));
}

void message_forms_test::QuestionClosedOtherwiseIsNo() {
    TYnHelpDialog d;
    d.prepare("Continue?", "");
    d.open();
    QTest::keyClick(&d, Qt::Key_Escape);
    // Escape must give mrNo, not the plain reject code of QDialog, so that callers see only a yes
    // or a no here.
    QCOMPARE(d.result(), int(mrNo));
    d.open();
    QTest::mouseClick(d.yesbutton(), Qt::LeftButton);
    QCOMPARE(d.result(), int(mrYes));
}

void message_forms_test::PromptCutsPromptAndAnswer() {
    TGetTxtForm d;
    d.prepare(QString(200, 'p'), "start");
    QCOMPARE(d.GetTxtLabel->text().size(), 128);
    // The proposed answer comes up selected, so typing replaces it.
    QCOMPARE(d.GetTxtEdit->selectedText(), QString("start"));
    QCOMPARE(d.windowTitle(), QString("User input"));
    shot(d, "prompt");
    d.GetTxtEdit->setText(QString(300, 'x'));
    QCOMPARE(d.resulttext().size(), 255);
    d.open();
    QTest::keyClick(d.GetTxtEdit, Qt::Key_Return);
    QCOMPARE(d.result(), int(mrOk));
    d.open();
    QTest::keyClick(d.GetTxtEdit, Qt::Key_Escape);
    QCOMPARE(d.result(), int(mrCancel));
}

void message_forms_test::MenuCaptionAndHeight() {
    TUserMenuForm d;
    d.SetMenu("title", "message", {"one", "two", "three"});
    QCOMPARE(d.windowTitle(), QString("title   message"));
    QCOMPARE(d.height(), 45);
    QCOMPARE(d.ListBox1->currentRow(), 0);
    shot(d, "user_menu");
    d.SetMenu("", "", {"a"});
    // An empty title falls back to "User Menu", and an empty message adds no trailing spaces.
    QCOMPARE(d.windowTitle(), QString("User Menu"));
    d.SetMenu("", "only message", {"a"});
    QCOMPARE(d.windowTitle(), QString("User Menu   only message"));
}

void message_forms_test::MenuKeysChoose() {
    struct keycase {
        Qt::Key key;
        int down;  // rows moved before the key
        int expected;
    };
    // Escape chooses the last option, row 2 of three, whatever row is current; Return after one
    // Down gives row 1, and the keypad's Enter takes the preselected row 0.
    const keycase cases[] = {{Qt::Key_Escape, 0, 2}, {Qt::Key_Return, 1, 1}, {Qt::Key_Enter, 0, 0}};
    for (const keycase& c : cases) {
        TUserMenuForm d;
        d.SetMenu("t", "m", {"one", "two", "leave"});
        QTimer::singleShot(0, &d, [&] {
            for (int i = 0; i < c.down; ++i) QTest::keyClick(d.ListBox1, Qt::Key_Down);
            QTest::keyClick(d.ListBox1, c.key);
        });
        QCOMPARE(d.RunModal([] { return true; }), c.expected);
    }
}

void message_forms_test::MenuAbortThenNoShowsItAgain() {
    TUserMenuForm d;
    d.SetMenu("t", "m", {"one", "two", "three"});
    int asked = 0;
    QTimer::singleShot(0, &d, [&] { QTest::keyClick(d.ListBox1, Qt::Key_Q, Qt::ControlModifier); });
    const int r = d.RunModal([&] {
        // The callback is the abort question. The next keys are queued from within it, since the
        // menu comes back only after it has returned false.
        ++asked;
        // No: the same menu again, where Down and Enter choose the second.
        QTimer::singleShot(0, &d, [&] {
            QVERIFY(d.isVisible());
            QCOMPARE(d.ListBox1->count(), 3);
            QTest::keyClick(d.ListBox1, Qt::Key_Down);
            QTest::keyClick(d.ListBox1, Qt::Key_Return);
        });
        return false;
    });
    QCOMPARE(asked, 1);
    QCOMPARE(r, 1);
    // Yes ends with -1.
    QTimer::singleShot(0, &d, [&] { QTest::keyClick(d.ListBox1, Qt::Key_Q, Qt::ControlModifier); });
    QCOMPARE(d.RunModal([] { return true; }), -1);
}

void message_forms_test::MenuQuitsAtOnceAfterTheRun() {
    fs.QuitAfterRun = true;
    TUserMenuForm d;
    d.SetMenu("t", "m", {"one"});
    // The callback says No, so the -1 cannot come from a confirmed abort. No key is queued either:
    // a menu that was shown would wait here for an answer.
    QCOMPARE(d.RunModal([] { return false; }), -1);
    QVERIFY(!d.isVisible());
}

void message_forms_test::MenuTakesMoreThan32Options() {
    std::vector<QString> options;
    for (int i = 0; i < 140; ++i) options.push_back(QString("option %1").arg(i));
    TUserMenuForm d;
    d.SetMenu("many", "", options);
    // 140 options are offered and the surplus is dropped. End then lands on the last one kept, row
    // 129, so the limit is 130.
    QCOMPARE(d.ListBox1->count(), TUserMenuForm::maxoptions);
    QTimer::singleShot(0, &d, [&] {
        QTest::keyClick(d.ListBox1, Qt::Key_End);
        QTest::keyClick(d.ListBox1, Qt::Key_Return);
    });
    QCOMPARE(d.RunModal([] { return true; }), 129);
}

QTEST_MAIN(message_forms_test)
#include "message_forms_test.moc"
