/*
 * Runs the parameter editor and its value forms against a fake engine made of callbacks. A test
 * fills a paraminput, builds the editor with the fake's callbacks and calls prepare. Editing a row
 * then asks the fake for the entry's kind, gets a new text from a scripted value form or by
 * toggling, and offers it back as input. The checks compare the fake's log of calls and errors
 * with the editor's new values, marks and count of changes, so the order of the calls matters as
 * well as their content.
 */
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <map>

#include "frontend/front_state.h"
#include "frontend/message_forms.h"
#include "frontend/parameter_forms.h"

using namespace zm;

namespace {

// An engine that records every call and refuses the values listed in
// `refused`; `answers` give the value forms' text one use after another.
struct fakeengine {
    // Kind by entry number; an entry not listed is kind 0, edited as free text. Kind 1 picks from
    // the choices and kind 2 toggles between Yes and No.
    std::map<int32_t, int32_t> kinds;
    std::vector<std::string> choices = {"Euclid", "Pearson"};
    std::vector<std::string> choicehelps = {"straight", "correlation"};
    std::vector<std::string> refused;
    std::vector<std::string> answers;
    // The result code the scripted value form ends with; mrAbort plays a user who aborts from
    // inside it.
    int answerresult = mrOk;
    std::vector<std::string> calls;
    std::vector<QString> errors;
    // What the check of the whole set returns on OK; empty means the set is accepted.
    std::optional<std::string> seterror;
    bool confirm = true;

    // The callbacks hold this object's address, so the fake must outlive the editor and must not
    // be moved. In return, a field changed later, such as confirm, takes effect in an editor
    // already built.
    paramengine make() {
        paramengine e;
        e.entrytype = [this](int32_t entry, std::vector<std::string>* c, std::vector<std::string>* h) {
            calls.push_back("type " + std::to_string(entry));
            *c = choices;
            *h = choicehelps;
            // Looked up with count first, since kinds[entry] alone would add the missing entry to
            // the map.
            return kinds.count(entry) ? kinds[entry] : 0;
        };
        e.entryinput = [this](int32_t entry, const std::string& text, bool force) -> std::optional<std::string> {
            // Forced input is logged with its own suffix, so a test can tell a restored value from
            // an edited one. The loop below lets forced text through even when it is listed as
            // refused.
            calls.push_back("input " + std::to_string(entry) + " " + text + (force ? " forced" : ""));
            for (const std::string& r : refused)
                if (!force && r == text) return "Value out of range";
            return std::nullopt;
        };
        e.fullcheck = [this](int32_t context) {
            calls.push_back("check " + std::to_string(context));
            return seterror;
        };
        e.invalidvalue = [this](const QString& t) { errors.push_back(t); };
        e.seterror = [this](const QString& t) { errors.push_back("set: " + t); };
        e.confirmreset = [this] { return confirm; };
        // Takes the place of showing the form modally: it fills in the next answer and returns
        // without waiting for a user.
        e.run = [this](QDialog& form) {
            const std::string a = answers.empty() ? std::string() : answers.front();
            // An answer is used up by each call, so a refused value is followed by the next one.
            // When none are left the text is empty.
            if (!answers.empty()) answers.erase(answers.begin());
            if (auto* v = qobject_cast<TValueEditForm*>(&form)) v->Edit1->setText(QString::fromStdString(a));
            // For a choice list the answer is a row number, "1" being the second choice. An empty
            // answer is read as row 0, because stoi throws on an empty string.
            if (auto* c = qobject_cast<TChoiceListForm*>(&form))
                c->ChoiceListBox->setCurrentRow(static_cast<int>(std::stoi(a.empty() ? "0" : a)));
            return answerresult;
        };
        return e;
    }
};

paraminput contexts() {
    paraminput in;
    in.title = "Clustering parameters|Param/ParamClust.htm";
    // The contexts alternate on purpose: context 0 owns entries 0 and 2, context 1 owns entry 1.
    // Row and entry numbers therefore differ, and a mix-up of the two shows.
    in.entries = {{"A1", "10", "help a1", 0}, {"B1", "20", "help b1", 1}, {"A2", "30", "help a2", 0}};
    in.usecontexts = true;
    in.contextlabel = "Context:";
    in.contextnames = {"A", "B"};
    // With this value the editor starts on context 0, as the two rows in the first test show.
    in.selectedcontext = 255;
    return in;
}

// Makes a row current, which is the row that editrow and Backspace work on. The number counts the
// rows shown, not the entries.
void select(TParamEditForm& f, int row) { f.ListView1->setCurrentItem(f.ListView1->topLevelItem(row)); }

}  // namespace

class parameter_forms_test : public QObject {
    Q_OBJECT
private slots:
    void init() { fs.reset(); }
    void RowsOfAContextAddressTheirEntries();
    void YesNoToggles();
    void RefusedValueIsEditedAgain();
    void TypingBackTheCurrentValueRemovesTheMark();
    void ResetAndBackspaceRestoreForced();
    void ReadOnlyListCannotBeEdited();
    void ButtonsByCancelAndHelp();
    void WholeSetErrorKeepsTheEditorOpen();
    void EnterEditsTheRowThenPressesOk();
    void AbortFromAValueFormAbortsTheEditor();
    void ChoiceFormSelectsCurrentAndShowsHelp();
    void EditorOpensCentredOnTheScreenWhateverItsOwner();
};

void parameter_forms_test::RowsOfAContextAddressTheirEntries() {
    fakeengine e;
    TParamEditForm f(contexts(), e.make());
    f.prepare();
    QCOMPARE(f.ListView1->topLevelItemCount(), 2);
    QCOMPARE(f.ListView1->topLevelItem(1)->text(0), QString("A2"));
    QCOMPARE(f.entryofrow(1), 2);
    select(f, 1);
    QCOMPARE(f.OnlineHelpLabel->text(), QString("help a2"));
    e.answers = {"31"};
    f.editrow();
    // Row 1 of context A is entry 2, and it is the entry number that must reach the engine.
    QCOMPARE(e.calls[0], std::string("type 2"));
    QCOMPARE(e.calls[1], std::string("input 2 31"));
    e.calls.clear();
    f.resetrows(true);
    // The second call belongs to the second row: its original 30 goes back under entry 2, forced,
    // replacing the 31 typed above.
    QCOMPARE(e.calls[1], std::string("input 2 30 forced"));
    // Context B shows B1, and OK checks context 1.
    f.setcontext(1);
    QCOMPARE(f.ListView1->topLevelItemCount(), 1);
    QCOMPARE(f.entryofrow(0), 1);
    e.calls.clear();
    f.okclick();
    QCOMPARE(e.calls.back(), std::string("check 1"));
    QCOMPARE(f.result(), int(mrOk));
    QDir().mkpath("form_shots");
    // Back to the context with two rows for the picture; grab also renders a form that is not on
    // screen.
    f.setcontext(0);
    f.grab().save("form_shots/parameters.png");
}

void parameter_forms_test::YesNoToggles() {
    struct togglecase {
        const char* value;
        const char* next;
    };
    // The comparison is exact: only "Yes" turns into "No", while a lower-case "yes" or an empty
    // value becomes "Yes". No answers are scripted, so a value form opened by mistake would yield
    // an empty text.
    const togglecase cases[] = {{"yes", "Yes"}, {"Yes", "No"}, {"No", "Yes"}, {"", "Yes"}};
    for (const togglecase& c : cases) {
        fakeengine e;
        e.kinds[0] = 2;
        paraminput in;
        in.entries = {{"Noise", c.value, "", 0}};
        TParamEditForm f(in, e.make());
        f.prepare();
        f.editrow();
        QCOMPARE(f.newvalue(0), QString(c.next));
    }
}

void parameter_forms_test::RefusedValueIsEditedAgain() {
    fakeengine e;
    e.refused = {"-5"};
    e.answers = {"-5", "7"};
    paraminput in;
    in.entries = {{"Clusters", "5", "", 0}};
    TParamEditForm f(in, e.make());
    f.prepare();
    // One call uses both answers: "-5" is refused and reported, the value form runs again, and "7"
    // is taken. The refused try does not count as a change.
    f.editrow();
    QCOMPARE(e.errors.size(), size_t(1));
    QCOMPARE(e.errors[0], QString("Value out of range"));
    QCOMPARE(f.newvalue(0), QString("7"));
    QVERIFY(f.marked(0));
    QCOMPARE(f.modifications(), 1);
    QVERIFY(f.ResetBut->isEnabled());
}

void parameter_forms_test::TypingBackTheCurrentValueRemovesTheMark() {
    fakeengine e;
    // From the original 5, the count of changes goes 1, 1, 0: it counts rows that differ from
    // their original, not edits.
    e.answers = {"8", "9", "5"};
    paraminput in;
    in.entries = {{"Clusters", "5", "", 0}};
    TParamEditForm f(in, e.make());
    f.prepare();
    f.editrow();
    f.editrow();  // a second change of the same row is still one change
    QCOMPARE(f.modifications(), 1);
    f.editrow();
    QVERIFY(!f.marked(0));
    QCOMPARE(f.modifications(), 0);
    QVERIFY(!f.ResetBut->isEnabled());
    // The original value is sent forced, so a check by the engine cannot keep the user from
    // returning to it.
    QCOMPARE(e.calls.back(), std::string("input 0 5 forced"));
}

void parameter_forms_test::ResetAndBackspaceRestoreForced() {
    fakeengine e;
    e.answers = {"8", "x"};
    paraminput in;
    in.entries = {{"Clusters", "5", "", 0}, {"Name", "run", "", 0}};
    TParamEditForm f(in, e.make());
    f.prepare();
    f.editrow();
    select(f, 1);
    f.editrow();
    QCOMPARE(f.modifications(), 2);
    // Backspace alone restores the current row, here row 1, without asking; with Ctrl it restores
    // the whole list, once confirmreset agrees.
    QTest::keyClick(f.ListView1, Qt::Key_Backspace);
    QCOMPARE(f.newvalue(1), QString("run"));
    QCOMPARE(e.calls.back(), std::string("input 1 run forced"));
    QCOMPARE(f.modifications(), 1);
    // Reset refused leaves the change; accepted restores every row.
    e.confirm = false;
    QTest::keyClick(f.ListView1, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(f.newvalue(0), QString("8"));
    e.confirm = true;
    QTest::keyClick(f.ListView1, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(f.newvalue(0), QString("5"));
    QVERIFY(!f.marked(0));
    QVERIFY(!f.ResetBut->isEnabled());
}

void parameter_forms_test::ReadOnlyListCannotBeEdited() {
    fakeengine e;
    paraminput in;
    in.entries = {{"Clusters", "5", "", 0}};
    in.readonly = true;
    TParamEditForm f(in, e.make());
    f.prepare();
    QVERIFY(!f.OkBut->isEnabled());
    QTest::keyClick(f.ListView1, Qt::Key_Return);
    // Item views take their mouse events on the viewport, and visualItemRect gives its coordinates
    // there.
    QTest::mouseDClick(f.ListView1->viewport(), Qt::LeftButton, {},
                       f.ListView1->visualItemRect(f.ListView1->topLevelItem(0)).center());
    // Not even the entry's type was asked for, so editing stopped before reaching the engine.
    QVERIFY(e.calls.empty());
}

void parameter_forms_test::ButtonsByCancelAndHelp() {
    fakeengine e;
    paraminput in;
    in.entries = {{"Clusters", "5", "", 0}};
    in.title = "Parameters";
    TParamEditForm f(in, e.make());
    f.prepare();
    // The form is not shown yet, so isVisible would be false for every button; isVisibleTo tells
    // whether the button would appear along with the form.
    QVERIFY(!f.CancelBut->isVisibleTo(&f));
    QVERIFY(!f.HelpBut->isVisibleTo(&f));
    QVERIFY(f.AbortBut->isVisibleTo(&f));
    QCOMPARE(f.AbortBut->x(), 188);
    QCOMPARE(f.buttonpanel->width(), 281);
    // The help page is the part of the title after "|". This title has none, which is also why
    // Help is hidden.
    QVERIFY(f.helppage().empty());
    // Without Cancel, neither Escape nor the close box leaves the editor.
    f.open();
    QTest::keyClick(f.ListView1, Qt::Key_Escape);
    f.reject();
    QVERIFY(f.isVisible());
    // reject has no effect in this mode, so the editor is ended with an explicit result.
    f.done(mrOk);
    paraminput in2 = in;
    in2.cancelallowed = true;
    in2.title = "Parameters|Param/Param.htm";
    TParamEditForm g(in2, e.make());
    g.prepare();
    QVERIFY(g.CancelBut->isVisibleTo(&g));
    QVERIFY(!g.AbortBut->isVisibleTo(&g));
    QCOMPARE(g.buttonpanel->width(), 369);
    QCOMPARE(g.HelpBut->x(), 275);
    QCOMPARE(g.windowTitle(), QString("Parameters"));
    QCOMPARE(g.helppage(), std::string("Param/Param.htm"));
    g.open();
    QTest::keyClick(g.ListView1, Qt::Key_Escape);
    QCOMPARE(g.result(), int(mrCancel));
    // Ctrl+Q aborts even where Cancel is offered.
    g.open();
    QTest::keyClick(g.ListView1, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(g.result(), int(mrAbort));
}

void parameter_forms_test::EnterEditsTheRowThenPressesOk() {
    fakeengine e;
    e.answers = {"7"};
    paraminput in;
    in.entries = {{"Clusters", "5", "", 0}, {"Age", "100", "", 0}};
    TParamEditForm f(in, e.make());
    f.prepare();
    f.show();
    // Keyboard focus exists only in an active window; without this wait the focus checks below
    // could fail and focusWidget could be null.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.ListView1->setFocus();
    QTest::keyClick(f.ListView1, Qt::Key_Return);
    QCOMPARE(f.newvalue(0), QString("7"));
    // The next Enter goes where the focus is, the framed Ok.
    QVERIFY(f.OkBut->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.result(), int(mrOk));
    // The type was asked for once only, so the second Enter pressed Ok and did not open the row
    // again.
    QCOMPARE(std::count(e.calls.begin(), e.calls.end(), std::string("type 0")), 1);
    QCOMPARE(e.calls.back(), std::string("check 0"));
}

void parameter_forms_test::WholeSetErrorKeepsTheEditorOpen() {
    fakeengine e;
    e.seterror = "Too many clusters";
    paraminput in;
    in.entries = {{"Clusters", "5", "", 0}};
    TParamEditForm f(in, e.make());
    f.prepare();
    f.open();
    // F5 acts as Ok. The check of the whole set returns a message, so the editor reports it
    // through seterror, which the fake marks with "set: ", and stays open.
    QTest::keyClick(f.ListView1, Qt::Key_F5);
    QVERIFY(f.isVisible());
    QCOMPARE(e.errors.back(), QString("set: Too many clusters"));
    QCOMPARE(e.calls.back(), std::string("check 0"));
    f.close();
}

void parameter_forms_test::AbortFromAValueFormAbortsTheEditor() {
    fakeengine e;
    e.answerresult = mrAbort;
    paraminput in;
    in.entries = {{"Clusters", "5", "", 0}};
    TParamEditForm f(in, e.make());
    f.prepare();
    f.open();
    f.editrow();
    QCOMPARE(f.result(), int(mrAbort));
    // The aborted form's text is dropped. No answer was scripted, so taking it would have left an
    // empty value instead of 5.
    QCOMPARE(f.newvalue(0), QString("5"));
}

void parameter_forms_test::ChoiceFormSelectsCurrentAndShowsHelp() {
    TChoiceListForm c;
    c.prepare("Distance", {"Euclid", "Pearson"}, {"straight", "correlation"}, "Pearson");
    // The current value is looked up by its text, and the help line is taken from the same
    // position in the list of helps.
    QCOMPARE(c.ChoiceListBox->currentRow(), 1);
    QCOMPARE(c.HelpTextLabel->text(), QString("correlation"));
    QVERIFY(c.helppanel->isVisibleTo(&c));
    QDir().mkpath("form_shots");
    c.grab().save("form_shots/choice_list.png");
    c.prepare("Distance", {"Euclid", "Pearson"}, {}, "Manhattan");
    // A value that is not among the choices selects nothing, rather than falling back to the first
    // row. Without help texts the help panel is hidden too.
    QCOMPARE(c.ChoiceListBox->currentRow(), -1);
    QVERIFY(!c.helppanel->isVisibleTo(&c));
    c.open();
    QTest::keyClick(c.ChoiceListBox, Qt::Key_Return);  // nothing selected: stays open
    QVERIFY(c.isVisible());
    c.ChoiceListBox->setCurrentRow(0);
    QTest::keyClick(c.ChoiceListBox, Qt::Key_Return);
    QCOMPARE(c.result(), int(mrOk));
    // The choice through the editor gives the choice's text.
    fakeengine e;
    e.kinds[0] = 1;
    // Row 1 of the fake's choices; the editor stores that row's text, not its number.
    e.answers = {"1"};
    paraminput in;
    in.entries = {{"Distance", "Euclid", "", 0}};
    TParamEditForm f(in, e.make());
    f.prepare();
    f.editrow();
    QCOMPARE(f.newvalue(0), QString("Pearson"));
    TValueEditForm v;
    v.prepare("Clusters", "5", "5");
    QDir().mkpath("form_shots");
    v.grab().save("form_shots/value_edit.png");
}

// The test defined below still runs: the slots are found through the class declaration and the moc
// file included at the end.
QTEST_MAIN(parameter_forms_test)
// On a first start the editor's owner is the short main window at the
// screen's top; centred over it, the editor's title bar would lie above the
// screen.  It opens centred on the screen's free area instead, wholly on it.
void parameter_forms_test::EditorOpensCentredOnTheScreenWhateverItsOwner() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    // The owner's centre lies 30 pixels below the top of the free area, so a form taller than 60
    // centred over it would stick out above.
    owner.setGeometry(screen.left() + 20, screen.top(), 300, 60);
    owner.show();
    fakeengine e;
    TParamEditForm f(contexts(), e.make(), &owner);
    f.prepare();
    f.show();
    // The window system may add the title bar and borders only when the form is shown, and
    // frameGeometry includes them, so it is read after the wait.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QRect frame = f.frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QString("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                    .arg(frame.width()).arg(frame.height())));
    // One pixel of play, since QRect::center works in whole pixels: at left 0, a width of 100 has
    // its centre at 49 and one of 101 at 50.
    QVERIFY(std::abs(frame.center().x() - screen.center().x()) <= 1);
    QVERIFY(std::abs(frame.center().y() - screen.center().y()) <= 1);
    f.hide();
}

#include "parameter_forms_test.moc"
