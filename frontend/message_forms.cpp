/*
 * Shows messages, questions, a text prompt and an option menu as small modal dialogs, and supplies
 * the key tests, line-break handling and screen placement they share. A constructor creates the
 * widgets, a second call (prepare or SetMenu) fills in the text, and buttons and keys then end the
 * dialog through done() with a modalresult code. The second call belongs before exec(), since
 * sizes and button places can depend on the text. The user menu's position outlives its form: it
 * is kept in a static point and copied to the main window when there is one.
 */
#include "frontend/message_forms.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "frontend/front_state.h"
#include "frontend/main_window.h"

namespace zm {
namespace {

// The label starts at 64 because the picture takes x 16 to 48 and leaves a gap of 16. Buttons of
// 25 in a panel of 41 sit 8 from its top.
constexpr int32_t labelleft = 64, labeltop = 16, panelheight = 41, buttonwidth = 75, buttonheight = 25;
constexpr Qt::WindowFlags toolframe = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

}  // namespace

void centreonscreen(QWidget* w) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Uses the window's present size, so callers fix the size first. In a free area of 1000 x
        // 700 at 0,0 the centre is (499, 349) and a 234 x 131 window goes to (382, 284); one 800
        // high would get y = -51, which the next line raises to 0.
        const QPoint p = r.center() - QPoint(w->width() / 2, w->height() / 2);
        w->move(std::max(p.x(), r.left()), std::max(p.y(), r.top()));
    }
}

bool isplainkey(const QKeyEvent* k, int key) {
    return k->key() == key && (k->modifiers() & ~Qt::KeypadModifier) == 0;
}

// Only Ctrl, Shift and Alt are compared, so Ctrl+Shift+Q fails the test while the keypad flag
// makes no difference.
bool isctrlkey(const QKeyEvent* k, int key) {
    return k->key() == key &&
           (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

QString breaklines(const QString& text) {
    QString t = text;
    // The pair must go first: replacing single "\r" before it would turn "a\r\nb" into two line
    // ends and show an empty line.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

void fitcaption(QMessageBox& box) {
    // The caption's text plus room for the frame's icon and buttons.
    const int wanted = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + 140;
    // QMessageBox arranges its parts in a grid. An item of no height in a new last row, spanning
    // all columns, forces the width without moving anything; with any other layout the box is left
    // as it is.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void openhelppage(const std::string& page) {
    TForm1* m = TForm1::instance();
    if (!m) return;
    if (page.empty())
        m->Contexthelp1Click();
    else
        m->ShowHelpPage(page);
}

void togglewizardbuttons() {
    if (TForm1* m = TForm1::instance()) m->ToggleWizardPanel();
}

// ---- message and question ----------------------------------------------------------

helpmsgform::helpmsgform(const QString& caption, int32_t minwidth, QWidget* parent)
    : QDialog(parent, toolframe), minwidth_(minwidth) {
    setWindowTitle(caption);
    setModal(true);
    picture_ = new QLabel(this);
    picture_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    picture_->setGeometry(16, labeltop, 32, 32);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->move(labelleft, labeltop);
    panel_ = new QWidget(this);
    help_ = new QPushButton("&Help", panel_);
    // Without this, Enter would press Help whenever it has the focus; now Enter stays with the
    // default button.
    help_->setAutoDefault(false);
    help_->resize(buttonwidth, buttonheight);
    connect(help_, &QPushButton::clicked, this, [this] { showhelp(); });
}

// Must run before the buttons are placed, because it gives the panel the width they are centred
// in. A label 300 wide makes the form 64 + 300 + 20 = 384 wide; a label 18 high needs only 16 + 18
// + 90 = 124, so the least height of 131 holds.
void helpmsgform::settext(const QString& text, const std::string& page) {
    page_ = page;
    label_->setText(breaklines(text));
    // The label takes the size of its new text here; the sums below would otherwise use the size
    // of the old one.
    label_->adjustSize();
    const int32_t w = std::max(minwidth_, labelleft + label_->width() + 20);
    const int32_t h = std::max(131, labeltop + label_->height() + 90);
    setFixedSize(w, h);
    panel_->setGeometry(0, h - panelheight, w, panelheight);
    help_->setVisible(!page.empty());
}

void helpmsgform::showhelp() {
    openhelppage(page_);
    // The help window may have taken the activation, so the form claims it back, and a following
    // Enter then reaches the form's main button.
    activateWindow();
    focusbutton()->setFocus();
}

void helpmsgform::keyPressEvent(QKeyEvent* e) {
    if (isplainkey(e, Qt::Key_F1)) {
        showhelp();
        return;
    }
    QDialog::keyPressEvent(e);
}

TMsgHelpDialog::TMsgHelpDialog(QWidget* parent) : helpmsgform(" Please confirm", 234, parent) {
    ok_ = new QPushButton("Ok", panel_);
    ok_->setDefault(true);
    ok_->resize(buttonwidth, buttonheight);
    connect(ok_, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TMsgHelpDialog::prepare(const QString& text, const std::string& page) {
    settext(text, page);
    // At the least width of 234, half is 117: with help, Ok stands at 37 and Help at 122, a gap of
    // 10 between them; without help, Ok alone stands at 80.
    const int32_t half = panel_->width() / 2, top = (panelheight - buttonheight) / 2;
    if (!page.empty()) {
        ok_->move(half - ok_->width() - 5, top);
        help_->move(half + 5, top);
    } else {
        ok_->move(half - ok_->width() / 2, top);
    }
    centreonscreen(this);
    ok_->setFocus();
}

TYnHelpDialog::TYnHelpDialog(QWidget* parent) : helpmsgform(" Please choose", 249, parent) {
    yes_ = new QPushButton("&Yes", panel_);
    no_ = new QPushButton("&No", panel_);
    yes_->setDefault(true);
    for (QPushButton* b : {yes_, no_}) b->resize(buttonwidth, buttonheight);
    connect(yes_, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(no_, &QPushButton::clicked, this, [this] { done(mrNo); });
}

void TYnHelpDialog::prepare(const QString& text, const std::string& page) {
    settext(text, page);
    // At the least width of 249, half is 124: No stands at 87, Yes at 7 and Help at 167, ending at
    // 242, so the three just fit. Without help, Yes stands at 44 and No at 129.
    const int32_t half = panel_->width() / 2, top = (panelheight - buttonheight) / 2;
    if (!page.empty()) {
        no_->move(half - no_->width() / 2, top);
        yes_->move(no_->x() - 5 - yes_->width(), top);
        help_->move(no_->x() + no_->width() + 5, top);
    } else {
        yes_->move(half - no_->width() - 5, top);
        no_->move(half + 5, top);
    }
    centreonscreen(this);
    yes_->setFocus();
}

// QDialog's own reject would end with 0, which is neither mrYes nor mrNo.
void TYnHelpDialog::reject() { done(mrNo); }

// click() takes the same path as the mouse, so the result is set in one place. Other keys pass to
// the base form, which looks for F1 and leaves Enter and Escape to QDialog.
void TYnHelpDialog::keyPressEvent(QKeyEvent* e) {
    if (isplainkey(e, Qt::Key_Y)) {
        yes_->click();
        return;
    }
    if (isplainkey(e, Qt::Key_N)) {
        no_->click();
        return;
    }
    helpmsgform::keyPressEvent(e);
}

// ---- text prompt -------------------------------------------------------------------------

TGetTxtForm::TGetTxtForm(QWidget* parent) : QDialog(parent, toolframe | Qt::WindowSystemMenuHint) {
    setWindowTitle("User input");
    setModal(true);
    GetTxtLabel = new QLabel(this);
    GetTxtLabel->setTextFormat(Qt::PlainText);
    GetTxtLabel->setObjectName("GetTxtLabel");
    GetTxtLabel->setGeometry(12, 10, 330, 18);
    GetTxtEdit = new QLineEdit(this);
    GetTxtEdit->setObjectName("GetTxtEdit");
    GetTxtEdit->setGeometry(12, 32, 330, 22);
    ok_ = new QPushButton("Ok", this);
    ok_->setDefault(true);
    ok_->setGeometry(92, 66, buttonwidth, buttonheight);
    cancel_ = new QPushButton("Cancel", this);
    // Enter then means Ok even while Cancel has the focus.
    cancel_->setAutoDefault(false);
    cancel_->setGeometry(184, 66, buttonwidth, buttonheight);
    setFixedSize(354, 102);
    connect(ok_, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TGetTxtForm::prepare(const QString& prompt, const QString& value) {
    GetTxtLabel->setText(breaklines(prompt.left(128)));
    GetTxtEdit->setText(value.left(255));
    // With everything selected, the first key typed replaces the start value.
    GetTxtEdit->selectAll();
    GetTxtEdit->setFocus();
    centreonscreen(this);
}

// The edit field itself has no length limit, so a longer typed text is cut here.
QString TGetTxtForm::resulttext() const { return GetTxtEdit->text().left(255); }

// ---- user menu -------------------------------------------------------------------------------

QPoint& usermenuplace() {
    // Starts as (0, 0), which counts as not placed. It is returned by reference so that callers
    // can write it.
    static QPoint place;
    return place;
}

namespace {

// The saved place: the main window's (from the preferences file) when there
// is one, which it writes back at the end.
QPoint savedmenuplace() {
    if (TForm1* m = TForm1::instance()) return QPoint(m->usermenuleft, m->usermenutop);
    return usermenuplace();
}

// Both copies are written, so the place is still known when no main window exists to hold it.
void keepmenuplace(QPoint p) {
    usermenuplace() = p;
    if (TForm1* m = TForm1::instance()) {
        m->usermenuleft = p.x();
        m->usermenutop = p.y();
    }
}

}  // namespace

TUserMenuForm::TUserMenuForm(QWidget* parent) : QDialog(parent, toolframe) {
    setWindowTitle("User Menu");
    setModal(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setFrameShape(QFrame::NoFrame);
    QFont f("Liberation Serif");
    f.setPixelSize(13);
    ListBox1->setFont(f);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setBackgroundRole(QPalette::Button);
    // The list would otherwise see these keys first; the filter takes them before the list's own
    // key handling.
    ListBox1->installEventFilter(this);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { choose(ListBox1->row(item)); });
    // The saved place wins over centring when there is one.
    if (const QPoint p = savedmenuplace(); !p.isNull()) move(p);
}

void TUserMenuForm::SetMenu(const QString& title, const QString& message, const std::vector<QString>& options) {
    QString caption = "User Menu";
    if (!title.isEmpty()) caption = title;
    if (!message.isEmpty()) caption = caption + "   " + message;
    // A caption has one line, so each line break becomes one space. An empty title with message
    // "Choose" gives "User Menu   Choose".
    setWindowTitle(breaklines(caption).replace('\n', ' '));
    ListBox1->clear();
    // Options past the limit are dropped, so the last option, which Escape picks, is the last one
    // shown: 140 options give 130 rows and Escape answers 129.
    for (size_t i = 0; i < options.size() && i < static_cast<size_t>(maxoptions); ++i) {
        auto* item = new QListWidgetItem(options[i], ListBox1);
        item->setSizeHint(QSize(0, itemheight));
    }
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    int32_t h = ListBox1->count() * itemheight;
    // Beyond the screen's height the list scrolls.
    if (QScreen* s = QGuiApplication::primaryScreen()) h = std::min(h, s->availableGeometry().height() - 40);
    const int32_t w = std::max(220, ListBox1->sizeHintForColumn(0) + 30);
    setFixedSize(w, std::max(h, 0));
    ListBox1->setGeometry(0, 0, w, std::max(h, 0));
    chosen_ = -1;
}

void TUserMenuForm::choose(int32_t index) {
    // In an empty list Enter asks for row -1 and Escape for 0 - 1 = -1; both are ignored and the
    // menu stays open.
    if (index < 0 || index >= ListBox1->count()) return;
    // Set before done(), because RunModal reads it once exec() returns.
    chosen_ = index;
    done(mrOk);
}

bool TUserMenuForm::eventFilter(QObject* o, QEvent* e) {
    if (o == ListBox1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            choose(ListBox1->currentRow());
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            choose(ListBox1->count() - 1);
            return true;
        }
        if (isctrlkey(k, Qt::Key_Q)) {
            // Only ends this round of exec(); RunModal then asks for confirmation and may show the
            // menu again.
            done(mrAbort);
            return true;
        }
        if (isplainkey(k, Qt::Key_F1)) {
            openhelppage(std::string());
            return true;
        }
        if (isplainkey(k, Qt::Key_F10)) {
            togglewizardbuttons();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TUserMenuForm::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    // The constructor's own move comes before the form is visible and is not recorded; moves made
    // while it is shown are.
    if (isVisible()) keepmenuplace(pos());
}

int32_t TUserMenuForm::RunModal(const std::function<bool()>& confirmabort) {
    if (fs.QuitAfterRun.load()) return -1;
    for (;;) {
        chosen_ = -1;
        ListBox1->setFocus();
        const int r = exec();
        if (r == mrOk) return chosen_;
        if (r == mrAbort) {
            // A refused abort goes round the loop and shows the same options again, with the
            // list's current row untouched.
            if (confirmabort()) return -1;
            continue;
        }
        // Closed by the window system: the last option, as Escape.
        return ListBox1->count() > 0 ? ListBox1->count() - 1 : -1;
    }
}

int32_t TUserMenuForm::Execute(const QString& title, const QString& message, const std::vector<QString>& options) {
    SetMenu(title, message, options);
    return RunModal([this] {
        // No is the default button, so a hasty Enter does not lose the data.
        return QMessageBox::warning(this, "Warning", "Abort immediately and lose all data?",
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    });
}

}  // namespace zm
