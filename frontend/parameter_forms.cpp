/*
 * Lets the user change a list of parameters one row at a time, with the engine checking each value
 * before the list shows it as changed. The editor reaches the engine and its message boxes through
 * a set of function objects, and editing a row opens a text form or a choice list, or just flips a
 * yes/no value. Original values stay untouched in the editor's own copy of the input, so undoing a
 * row means sending the original back to the engine by force. prepare must run before exec(); Ok
 * closes the editor only after a check of the whole set, and Cancel merely ends with its code and
 * restores nothing itself.
 */
#include "frontend/parameter_forms.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/korvexa.h"
#include "frontend/engine_text.h"
#include "frontend/host_dialogs.h"
#include "frontend/message_forms.h"

namespace zm {
namespace {

// The system menu and close box are included here, so these forms can also be closed without a
// button; QDialog sends that to reject().
constexpr Qt::WindowFlags toolframe = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Modifiers are not looked at, so Shift+Enter counts as Enter too.
bool enterkey(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// F1 (the main window's context help) and F10 (wizard buttons) of the value
// forms; true when the key was one of them.
bool commonkeys(const QKeyEvent* k) {
    if (isplainkey(k, Qt::Key_F1)) {
        openhelppage(std::string());
        return true;
    }
    if (isplainkey(k, Qt::Key_F10)) {
        togglewizardbuttons();
        return true;
    }
    return false;
}

// A null pointer means the value was accepted; any other pointer is an error, even to an empty
// text. The text is copied at once, so the message does not depend on the engine's memory
// afterwards.
std::optional<std::string> engineerror(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

}  // namespace

// Binds each function object to the engine call or message box behind it. The editor calls only
// these objects, so another set can take their place without a change to the form.
paramengine paramengine::engine() {
    paramengine e;
    e.entrytype = [](int32_t entry, std::vector<std::string>* choices, std::vector<std::string>* helps) {
        const char* const* c = nullptr;
        const char* const* h = nullptr;
        const int32_t kind = paramentrytype(entry, &c, &h);
        // The vectors are emptied first because the editor may ask about the same entry again
        // after a refused value.
        choices->clear();
        helps->clear();
        // The engine's list ends at the first null pointer, or after 33 entries if none comes; a
        // null list gives no choices.
        for (int32_t k = 0; c && k < 33 && c[k]; ++k) choices->emplace_back(c[k]);
        // The help list may end before the choices do.
        for (int32_t k = 0; h && k < 33 && h[k]; ++k) helps->emplace_back(h[k]);
        return kind;
    };
    e.entryinput = [](int32_t entry, const std::string& text, bool force) {
        // Force is used to put an original value back, and the editor ignores the answer then;
        // without it, the answer decides whether the new value is taken.
        return engineerror(paramentryinput(entry, text.c_str(), force ? 1 : 0));
    };
    e.fullcheck = [](int32_t context) { return engineerror(paramfullcheck(context)); };
    e.invalidvalue = [](const QString& text) {
        QMessageBox box(QMessageBox::Critical, "Error: Invalid Value", breaklines(text), QMessageBox::Ok,
                        askerwindow());
        raiseprompt(&box);
        // Plain text keeps a "<" in a value or message from being read as markup.
        box.setTextFormat(Qt::PlainText);
        fitcaption(box);
        box.exec();
    };
    e.seterror = [](const QString& text) {
        QMessageBox box(QMessageBox::Critical, "Error", breaklines(text), QMessageBox::Ok, askerwindow());
        raiseprompt(&box);
        box.setTextFormat(Qt::PlainText);
        fitcaption(box);
        box.exec();
    };
    e.confirmreset = [] {
        QMessageBox box(QMessageBox::Warning, "Warning", "O.k. to discard the modifications?",
                        QMessageBox::Yes | QMessageBox::No, askerwindow());
        raiseprompt(&box);
        // Enter on the untouched box answers No, so modifications are not lost by accident. Any
        // result but Yes keeps them.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    e.run = [](QDialog& form) {
        raiseprompt(&form);
        return form.exec();
    };
    return e;
}

// ---- value form ----------------------------------------------------------------------------

TValueEditForm::TValueEditForm(QWidget* parent) : QDialog(parent, toolframe) {
    setWindowTitle("Parameter Value Modification");
    setModal(true);
    auto* caption1 = new QLabel("Current value:", this);
    caption1->setGeometry(12, 12, 90, 18);
    currentlabel = new QLabel(this);
    currentlabel->setTextFormat(Qt::PlainText);
    currentlabel->setGeometry(106, 12, 250, 18);
    auto* caption2 = new QLabel("New value:", this);
    caption2->setGeometry(12, 42, 90, 18);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setToolTip("New value (Ctrl-F for file browser)");
    Edit1->setGeometry(106, 40, 250, 22);
    // The filter sees a key before the edit field does, so Enter, Escape and the Ctrl keys end the
    // form whatever the field would do with them.
    Edit1->installEventFilter(this);
    okbutton = new QPushButton("Ok", this);
    okbutton->setToolTip("Accept");
    okbutton->setGeometry(100, 76, 75, 25);
    cancelbutton = new QPushButton("Cancel", this);
    cancelbutton->setToolTip("Keep current value (ESC)");
    cancelbutton->setGeometry(192, 76, 75, 25);
    setFixedSize(368, 112);
    connect(okbutton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancelbutton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The two values differ once a row has been changed: the label keeps the value the editor began
// with, while the field starts from the latest one. Selecting it all lets typing replace it.
void TValueEditForm::prepare(const QString& name, const QString& current, const QString& start) {
    setWindowTitle(name);
    currentlabel->setText(current);
    Edit1->setText(start);
    Edit1->selectAll();
    Edit1->setFocus();
}

bool TValueEditForm::eventFilter(QObject* o, QEvent* e) {
    if (o == Edit1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isctrlkey(k, Qt::Key_F)) {
            const QString f = askopenfile(QString(), Edit1->text(), QString(), this);
            // An empty answer, as from a file dialog that was cancelled, leaves the typed text
            // alone. The key is used up either way.
            if (!f.isEmpty()) {
                Edit1->setText(f);
                Edit1->selectAll();
            }
            return true;
        }
        if (enterkey(k)) {
            done(mrOk);
            return true;
        }
        if (isctrlkey(k, Qt::Key_Q)) {
            done(mrAbort);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            done(mrCancel);
            return true;
        }
        if (commonkeys(k)) return true;
    }
    return QDialog::eventFilter(o, e);
}

// Serves the keys while a button has the focus, which the edit field's filter does not see. Escape
// is handled here because QDialog would end with 0 instead of mrCancel; Enter is left to QDialog
// and the buttons.
void TValueEditForm::keyPressEvent(QKeyEvent* e) {
    if (commonkeys(e)) return;
    if (isctrlkey(e, Qt::Key_Q)) return done(mrAbort);
    if (e->key() == Qt::Key_Escape) return done(mrCancel);
    QDialog::keyPressEvent(e);
}

// ---- choice form -------------------------------------------------------------------------------

TChoiceListForm::TChoiceListForm(QWidget* parent) : QDialog(parent, toolframe) {
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ChoiceListBox = new QListWidget(this);
    ChoiceListBox->setObjectName("ChoiceListBox");
    ChoiceListBox->installEventFilter(this);
    layout->addWidget(ChoiceListBox, 1);
    helppanel = new QWidget(this);
    auto* hl = new QVBoxLayout(helppanel);
    HelpTextLabel = new QLabel(helppanel);
    HelpTextLabel->setTextFormat(Qt::PlainText);
    HelpTextLabel->setWordWrap(true);
    HelpTextLabel->setMinimumHeight(40);
    hl->addWidget(HelpTextLabel);
    layout->addWidget(helppanel);
    resize(300, 240);
    // Keeps the help text in step with the current row, whether it moves by arrow key or mouse.
    connect(ChoiceListBox, &QListWidget::currentRowChanged, this, [this] { showchoicehelp(); });
    connect(ChoiceListBox, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
}

void TChoiceListForm::prepare(const QString& name, const std::vector<std::string>& choices,
                              const std::vector<std::string>& helps, const std::string& current) {
    setWindowTitle(name);
    // Has to be set before the list is filled and a row made current, because the row-change
    // signal reads it to show the help.
    helps_ = helps;
    ChoiceListBox->clear();
    int32_t at = -1;
    for (size_t k = 0; k < choices.size(); ++k) {
        ChoiceListBox->addItem(fromengine(choices[k]));
        // The first match wins, and the engine's own bytes are compared, not the converted text on
        // display.
        if (at < 0 && choices[k] == current) at = static_cast<int32_t>(k);
    }
    ChoiceListBox->setCurrentRow(at);
    // With no match there must be no selected row, so that Enter cannot accept a value the user
    // never picked.
    if (at < 0) ChoiceListBox->clearSelection();
    // The panel takes room only when at least one choice has a help text.
    helppanel->setVisible(std::any_of(helps.begin(), helps.end(), [](const std::string& h) { return !h.empty(); }));
    // Called directly because no signal comes when the current row stays at -1, and an earlier
    // text would remain.
    showchoicehelp();
    ChoiceListBox->setFocus();
}

// Goes by the selection, not the current row, since a row can be current without being selected.
// Gives -1 when nothing is selected.
int TChoiceListForm::selectedrow() const {
    const QList<QListWidgetItem*> chosen = ChoiceListBox->selectedItems();
    return chosen.isEmpty() ? -1 : ChoiceListBox->row(chosen.first());
}

void TChoiceListForm::showchoicehelp() {
    const int row = ChoiceListBox->currentRow();
    // There may be fewer help texts than choices; a row past the last one shows an empty text.
    HelpTextLabel->setText(row >= 0 && static_cast<size_t>(row) < helps_.size()
                               ? breaklines(fromengine(helps_[static_cast<size_t>(row)]))
                               : QString());
}

bool TChoiceListForm::eventFilter(QObject* o, QEvent* e) {
    if (o == ChoiceListBox && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (enterkey(k)) {
            // Without a selection Enter does nothing, but the key is still used up and the form
            // stays open.
            if (selectedrow() >= 0) done(mrOk);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            done(mrCancel);
            return true;
        }
        if (isctrlkey(k, Qt::Key_Q)) {
            done(mrAbort);
            return true;
        }
        if (commonkeys(k)) return true;
    }
    return QDialog::eventFilter(o, e);
}

void TChoiceListForm::keyPressEvent(QKeyEvent* e) {
    if (commonkeys(e)) return;
    if (isctrlkey(e, Qt::Key_Q)) return done(mrAbort);
    if (e->key() == Qt::Key_Escape) return done(mrCancel);
    QDialog::keyPressEvent(e);
}

// ---- editor ----------------------------------------------------------------------------------------

TParamEditForm::TParamEditForm(paraminput input, paramengine engine, QWidget* parent)
    : QDialog(parent, toolframe), in_(std::move(input)), engine_(std::move(engine)) {
    setWindowTitle("Parameters");
    setModal(true);
    setSizeGripEnabled(true);
    setMinimumSize(562, 200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    contextpanel = new QWidget(this);
    contextpanel->setFixedHeight(32);
    ContextNameLabel = new QLabel(contextpanel);
    ContextNameLabel->setTextFormat(Qt::PlainText);
    ContextNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ComboBox1 = new QComboBox(contextpanel);
    ComboBox1->setFixedWidth(180);
    layout->addWidget(contextpanel);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({"Item", "Current value", "New value"});
    ListView1->setColumnWidth(0, 250);
    ListView1->setColumnWidth(1, 150);
    ListView1->setColumnWidth(2, 150);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Typing in the cells is turned off, so a new value can only come in through editrow, where
    // the engine checks it.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->installEventFilter(this);
    layout->addWidget(ListView1, 1);
    OnlineHelpLabel = new QLabel(this);
    OnlineHelpLabel->setTextFormat(Qt::PlainText);
    OnlineHelpLabel->setWordWrap(true);
    OnlineHelpLabel->setMinimumHeight(36);
    OnlineHelpLabel->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(OnlineHelpLabel);
    auto* row = new QHBoxLayout;
    buttonpanel = new QWidget(this);
    buttonpanel->setFixedHeight(41);
    row->addStretch(1);
    row->addWidget(buttonpanel);
    row->addStretch(1);
    layout->addLayout(row);
    // The filter on each button lets F5, Ctrl-Q and the other keys of handlekey work wherever the
    // focus is, and turning off auto-default leaves Ok as the button for Enter.
    auto button = [this](const char* text, const char* hint, int x) {
        auto* b = new QPushButton(text, buttonpanel);
        b->setToolTip(hint);
        b->setGeometry(x, 8, 81, 25);
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    OkBut = button("Ok", "Accept the parameters (F5)", 8);
    ResetBut = button("Reset", "Restore current values (discard all modifications, Ctrl-BckSpace)", 98);
    CancelBut = button("Cancel", "Cancel this task (ESC)", 188);
    // Shares its place with Cancel at 188; prepare shows one of the two, depending on whether
    // cancelling is allowed.
    AbortBut = button("Abort", "Abort the program (Ctrl-Q)", 188);
    HelpBut = button("Help", "Get more information (F1)", 275);
    OkBut->setDefault(true);
    connect(OkBut, &QPushButton::clicked, this, [this] { okclick(); });
    connect(ResetBut, &QPushButton::clicked, this, [this] { resetrows(true); });
    connect(CancelBut, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(AbortBut, &QPushButton::clicked, this, [this] { done(mrAbort); });
    connect(HelpBut, &QPushButton::clicked, this, [this] { openhelppage(helppage_); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { editrow(); });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this] { showrowhelp(); });
    // This signal comes only from the user's choice, so setting the index in prepare does not
    // rebuild the rows a second time.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { setcontext(index); });
    resize(600, 360);
}

// Rows and entries differ when contexts hide some entries. If entries 0 to 3 have contexts 0, 1,
// 0, 1 and context 1 is selected, the map holds 1 and 3, so row 1 is entry 3. A row outside the
// list, such as -1 for no current row, gives -1.
int32_t TParamEditForm::entryofrow(int32_t row) const {
    return row >= 0 && static_cast<size_t>(row) < rowentries_.size() ? rowentries_[static_cast<size_t>(row)] : -1;
}

QString TParamEditForm::newvalue(int32_t row) const {
    QTreeWidgetItem* item = ListView1->topLevelItem(row);
    return item ? item->text(2) : QString();
}

bool TParamEditForm::marked(int32_t row) const {
    QTreeWidgetItem* item = ListView1->topLevelItem(row);
    // The mark is stored in the item of the new-value column, next to the text it describes, so it
    // goes when the item is deleted.
    return item && item->data(2, Qt::UserRole).toBool();
}

// Sets the stored flag and the visible icon together. The count of modifications is left to the
// caller.
void TParamEditForm::setmark(int32_t row, bool on) {
    QTreeWidgetItem* item = ListView1->topLevelItem(row);
    if (!item) return;
    item->setData(2, Qt::UserRole, on);
    item->setIcon(2, on ? style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
}

void TParamEditForm::prepare() {
    CancelBut->setVisible(in_.cancelallowed);
    // Splits at the first bar: "Fit|fit.htm" gives caption "Fit" and page "fit.htm". Without a bar
    // the search gives npos, and substr then returns the whole title.
    const size_t bar = in_.title.find('|');
    const std::string caption = in_.title.substr(0, bar);
    helppage_ = bar == std::string::npos ? std::string() : in_.title.substr(bar + 1);
    setWindowTitle(caption.empty() ? QString("Parameters") : fromengine(caption));
    HelpBut->setVisible(!helppage_.empty());
    AbortBut->setVisible(!in_.cancelallowed);
    AbortBut->move(188, AbortBut->y());
    // The width follows the last button shown, so that the row stays centred: Cancel or Abort ends
    // at 188 + 81 = 269, Help at 275 + 81 = 356.
    buttonpanel->setFixedWidth(helppage_.empty() ? 281 : 369);
    modifications_ = 0;
    ResetBut->setEnabled(false);
    contextpanel->setVisible(in_.usecontexts);
    selected_ = 0;
    if (in_.usecontexts) {
        ContextNameLabel->setText(fromengine(in_.contextlabel));
        // The limit must be set before adjustSize, which would otherwise let a long label take any
        // width it asks for.
        ContextNameLabel->setMaximumWidth(177);
        ContextNameLabel->adjustSize();
        ComboBox1->clear();
        for (const std::string& n : in_.contextnames) ComboBox1->addItem(fromengine(n));
        // The number doubles as the position in the combo box, and 255 stands for the first one.
        selected_ = in_.selectedcontext == 255 ? 0 : in_.selectedcontext;
        ComboBox1->setCurrentIndex(selected_);
        placecontextpair();
    }
    // Needs selected_ to pick its rows, and comes before the centring because it may widen the
    // form.
    rebuildrows();
    OkBut->setFocus();
    // Centred on the screen like the other first-run windows, not over the
    // short main window at the screen's top, which would lift its title bar
    // off the screen.
    centreonscreen(this);
}

// Centres label and box as a pair with a gap of 10. In a form 600 wide, a label of 100 and a box
// of 180 give left = 155: the label ends at 255 and the box starts at 600 - 155 - 180 = 265.
void TParamEditForm::placecontextpair() {
    const int32_t cw = width(), lw = ContextNameLabel->width(), bw = ComboBox1->width();
    const int32_t left = (cw - lw - bw - 10) / 2;
    ContextNameLabel->move(left, 6);
    ComboBox1->move(cw - left - bw, 4);
}

void TParamEditForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (in_.usecontexts) placecontextpair();
}

void TParamEditForm::rebuildrows() {
    ListView1->clear();
    rowentries_.clear();
    for (size_t i = 0; i < in_.entries.size(); ++i) {
        const paraminput::entry& e = in_.entries[i];
        if (in_.usecontexts && e.context != selected_) continue;
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, fromengine(e.name));
        item->setText(1, fromengine(e.value));
        item->setText(2, fromengine(e.value));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Pushed once for each item added, in the same order, so that the position in this vector
        // is the row number.
        rowentries_.push_back(static_cast<int32_t>(i));
    }
    // Values such as "Closest (minimal total variance)" are shown whole:
    // the value columns grow to their longest text and the form with them,
    // within the screen.
    int total = ListView1->columnWidth(0);
    for (int c = 1; c <= 2; ++c) {
        ListView1->resizeColumnToContents(c);
        // A column that needs 200 gets 212, and one that needs 100 stays at the least width of
        // 150.
        ListView1->setColumnWidth(c, std::max(150, ListView1->columnWidth(c) + 12));
        total += ListView1->columnWidth(c);
    }
    // Room for the scroll bar is counted even when none shows, so that one appearing later does
    // not cover the last column.
    const int wanted = total + ListView1->frameWidth() * 2 + ListView1->verticalScrollBar()->sizeHint().width();
    if (wanted > width()) {
        const QScreen* screen = this->screen();
        const int limit = screen ? screen->availableGeometry().width() - 40 : wanted;
        // The form only grows here. On a screen with 800 free, a wanted width of 900 is cut to
        // 760; a form already wider than that keeps its width.
        resize(std::min(wanted, std::max(limit, width())), height());
    }
    ListView1->setEnabled(true);
    // The F5 key asks the same enabled state, so a read-only list cannot be accepted by either
    // way.
    OkBut->setEnabled(!in_.readonly);
    if (ListView1->topLevelItemCount() > 0) ListView1->setCurrentItem(ListView1->topLevelItem(0));
    // An empty list makes no row current and sends no signal, so the help text is refreshed
    // directly.
    showrowhelp();
}

void TParamEditForm::setcontext(int32_t context) {
    selected_ = context;
    rebuildrows();
}

void TParamEditForm::showrowhelp() {
    const int32_t entry = entryofrow(ListView1->indexOfTopLevelItem(ListView1->currentItem()));
    OnlineHelpLabel->setText(entry >= 0 ? breaklines(fromengine(in_.entries[static_cast<size_t>(entry)].help))
                                        : QString());
}

void TParamEditForm::editrow() {
    const int32_t row = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    const int32_t entry = entryofrow(row);
    // Stops when there is no current row; the index -1 must not reach the entries below.
    if (in_.readonly || entry < 0) return;
    const paraminput::entry& e = in_.entries[static_cast<size_t>(entry)];
    const QString current = fromengine(e.value);
    // Once a row is edited the framed default button has the focus again,
    // so that the next Enter accepts the parameters instead of reopening
    // the row's editor.
    struct okfocus {
        QPushButton* ok;
        // A destructor does this so that each return below, after a change, a cancel or an abort,
        // hands the focus over. A disabled Ok is passed by.
        ~okfocus() {
            if (ok->isEnabled()) ok->setFocus();
        }
    } refocus{OkBut};
    // Goes round again only when the engine refuses a value. The list still holds the last
    // accepted text then, and the value form starts from that, not from the refused one.
    for (;;) {
        std::vector<std::string> choices, helps;
        const int32_t kind = engine_.entrytype(entry, &choices, &helps);
        QString text;
        int result = mrCancel;
        if (kind == 1) {
            TChoiceListForm f(this);
            f.prepare(fromengine(e.name), choices, helps, toengine(ListView1->topLevelItem(row)->text(1)));
            result = engine_.run(f);
            const int chosen = f.selectedrow();
            // Ok without a selected row counts as Cancel, which also keeps the index below within
            // the choices.
            if (result == mrOk && (chosen < 0 || static_cast<size_t>(chosen) >= choices.size())) result = mrCancel;
            if (result == mrOk) text = fromengine(choices[static_cast<size_t>(chosen)]);
        } else if (kind == 2) {
            // A yes/no entry needs no form: a text starting with capital "Y" becomes "No", and
            // anything else, including an empty text, becomes "Yes".
            text = newvalue(row).startsWith('Y') ? "No" : "Yes";
            result = mrOk;
        } else {
            TValueEditForm f(this);
            const QString now = newvalue(row);
            // The field starts from the latest value of the row, or from the original one if that
            // is empty.
            f.prepare(fromengine(e.name), current, now.isEmpty() ? current : now);
            result = engine_.run(f);
            text = f.Edit1->text();
        }
        // Every result but Ok leaves the row as it was, including the 0 from a close box. Abort in
        // the small form also ends the whole editor.
        if (result != mrOk) {
            if (result == mrAbort) done(mrAbort);
            return;
        }
        QTreeWidgetItem* item = ListView1->topLevelItem(row);
        // Typing the original text again is an undo, not a change: after 5 to 7 and back to 5, the
        // mark goes and the count falls from 1 to 0. The comparison is by text, so "5.0" in place
        // of "5" is still a change.
        if (text == current) {
            if (marked(row)) {
                setmark(row, false);
                if (--modifications_ == 0) ResetBut->setEnabled(false);
            }
            item->setText(2, text);
            engine_.entryinput(entry, toengine(text), true);
            return;
        }
        // The engine is asked before the list is touched, so a refused value never appears in the
        // row.
        if (const auto error = engine_.entryinput(entry, toengine(text), false)) {
            engine_.invalidvalue(fromengine(*error));
            continue;
        }
        item->setText(2, text);
        // One count per changed row, so that the count reaches 0 exactly
        // when no row is marked.
        if (!marked(row)) {
            setmark(row, true);
            ++modifications_;
        }
        ResetBut->setEnabled(true);
        return;
    }
}

void TParamEditForm::backspacerow() {
    const int32_t row = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    const int32_t entry = entryofrow(row);
    // The test for the mark keeps the count right: an unchanged row was never counted and must not
    // lower it.
    if (in_.readonly || entry < 0 || !marked(row)) return;
    const std::string& current = in_.entries[static_cast<size_t>(entry)].value;
    ListView1->topLevelItem(row)->setText(2, fromengine(current));
    setmark(row, false);
    engine_.entryinput(entry, current, true);
    if (--modifications_ == 0) ResetBut->setEnabled(false);
}

void TParamEditForm::resetrows(bool ask) {
    if (!ask || engine_.confirmreset()) {
        for (int32_t row = 0; row < ListView1->topLevelItemCount(); ++row) {
            const int32_t entry = entryofrow(row);
            // The original comes from the editor's own copy of the input, which no edit alters.
            const std::string& current = in_.entries[static_cast<size_t>(entry)].value;
            ListView1->topLevelItem(row)->setText(2, fromengine(current));
            setmark(row, false);
            engine_.entryinput(entry, current, true);
        }
        modifications_ = 0;
        ResetBut->setEnabled(false);
    }
    // The focus returns to the list even when the user declines, so that the keys for moving
    // through the rows work at once.
    ListView1->setFocus();
}

void TParamEditForm::okclick() {
    // The engine already holds each accepted value, so Ok has no values to hand over and only asks
    // whether they agree with one another. An error is shown and the editor stays open for
    // corrections; without contexts the check gets 0.
    if (const auto error = engine_.fullcheck(in_.usecontexts ? selected_ : 0)) {
        engine_.seterror(fromengine(*error));
        return;
    }
    done(mrOk);
}

bool TParamEditForm::handlekey(QKeyEvent* k) {
    if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
        if (ResetBut->isEnabled()) resetrows(true);
        // Used up even when there is nothing to reset, so that the key does not go on to the
        // focused widget.
        return true;
    }
    if (isplainkey(k, Qt::Key_Backspace)) {
        backspacerow();
        return true;
    }
    if (isplainkey(k, Qt::Key_F5)) {
        // The shortcut obeys the button's state; calling okclick directly would pass over a
        // disabled Ok.
        if (OkBut->isEnabled()) okclick();
        return true;
    }
    if (isctrlkey(k, Qt::Key_Q)) {
        done(mrAbort);
        return true;
    }
    if (isplainkey(k, Qt::Key_F1)) {
        // Opens the page named in the title, where the two small forms open the general help.
        openhelppage(helppage_);
        return true;
    }
    if (isplainkey(k, Qt::Key_F10)) {
        togglewizardbuttons();
        return true;
    }
    return false;
}

bool TParamEditForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Only the list turns Enter into editing. On a button the key goes on, so that Enter there
        // still presses a button.
        if (o == ListView1 && enterkey(k)) {
            editrow();
            return true;
        }
        if (handlekey(k)) return true;
    }
    return QDialog::eventFilter(o, e);
}

// Catches the same keys from widgets without the filter, such as the context box, when they leave
// the key unused.
void TParamEditForm::keyPressEvent(QKeyEvent* e) {
    if (handlekey(e)) return;
    QDialog::keyPressEvent(e);
}

// With Cancel hidden nothing happens and the form stays open, so the user cannot slip past the
// choice that was offered. isVisibleTo looks at the button's own state within the form, whether or
// not the form itself is on screen.
void TParamEditForm::reject() {
    // Escape and the close box cancel only where Cancel is offered.
    if (CancelBut->isVisibleTo(this)) done(mrCancel);
}

}  // namespace zm
