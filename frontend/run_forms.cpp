/*
 * Builds three windows that accompany a run and routes their keys and buttons to the main window:
 * the Stop button and Escape of the task window, and Escape of the monitor, all end in
 * `BitBtn1Click`. The end message notes in `fs` that it was shown, and the task window reads `fs`
 * to decide whether it may close or stop a run. The monitor reports its visibility to the engine
 * through `setmonitoravailable`. The constructors lay out the parts once; later calls change only
 * text, visibility, size and position.
 */
#include "frontend/run_forms.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QVBoxLayout>

#include "engine/korvexa.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/help_launcher.h"
#include "frontend/key_translation.h"
#include "frontend/message_forms.h"
#include "frontend/main_window.h"

namespace zm {

// ---- end of run ------------------------------------------------------------------

namespace {
const std::string endhelppage = "Interface/AlgoStop.htm";
}

TEndMsgForm::TEndMsgForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TEndMsgForm");
    setFixedSize(257, 143);
    auto* label1 = new QLabel("Optimization finished", this);
    label1->setObjectName("Label1");
    label1->setStyleSheet("QLabel { color: red; font-weight: bold; }");
    label1->setGeometry(8, 8, 241, 20);
    label1->setAlignment(Qt::AlignCenter);
    auto* label2 = new QLabel(
        "The termination conditions have been met and the optimization was stopped.\n"
        "If necessary, you can resume the optimization process by clicking the Start button again.",
        this);
    label2->setObjectName("Label2");
    label2->setTextFormat(Qt::PlainText);
    label2->setWordWrap(true);
    label2->setAlignment(Qt::AlignCenter);
    label2->setGeometry(8, 30, 241, 70);
    ok_ = new QPushButton("Ok", this);
    ok_->setObjectName("BitBtn1");
    help_ = new QPushButton("Help", this);
    help_->setObjectName("HelpBut");
    help_->setToolTip("Tell me more");
    help_->hide();
    ok_->setGeometry(93, 108, 75, 25);
    help_->setGeometry(135, 108, 75, 25);
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(help_, &QPushButton::clicked, this, [] {
        if (TForm1* m = TForm1::instance()) m->ShowHelpPage(endhelppage);
    });
}

void TEndMsgForm::showmessage(const QString& caption) {
    setWindowTitle(caption);
    // Help and Ok side by side when the page can be shown; Ok alone in the
    // middle otherwise.
    const bool help = helplauncher::instance().offers(endhelppage);
    help_->setVisible(help);
    // With Help shown, Ok spans 47 to 122 and Help 135 to 210, which leaves 47 pixels on both
    // sides of the 257-pixel window. Alone, Ok must be sent back to 93, because an earlier call
    // may have moved it.
    ok_->move(help ? 47 : 93, ok_->y());
    // `GArun::optimise` reads this and skips its own message when one has been shown since the
    // data were loaded.
    fs.EndMessageShown = true;
    // Centred on the screen, not wherever the window manager finds room.
    centreonscreen(this);
    show();
    raise();
    // Shown as the active window, so that Escape and Enter reach it.
    activateWindow();
    ok_->setFocus();
}

void TEndMsgForm::keyPressEvent(QKeyEvent* e) {
    // These keys arrive here while the message is the active window, so they are passed on as a
    // close request to the main window. Only the Control bit is tested; other modifiers may be
    // down as well.
    if ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Q || e->key() == Qt::Key_F2)) {
        hide();
        if (TForm1* m = TForm1::instance()) m->requestclose();
        return;
    }
    // Ok is the window's cancel button: Escape closes it.  Enter presses the
    // button that has the focus (Ok, unless the user moved to Help).
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (help_->isVisible() && help_->hasFocus())
            help_->click();
        else
            ok_->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- task window ----------------------------------------------------------------------

TThTaskForm::TThTaskForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TThTaskForm");
    setFixedWidth(258);
    auto* layout = new QVBoxLayout(this);
    // No margins and no spacing: `FitHeight` gives the window the bare sum of the panel heights,
    // so any extra space would squeeze the panels.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel1_ = new QWidget(this);
    panel1_->setFixedHeight(57);
    auto* p1 = new QVBoxLayout(panel1_);
    name_ = new QLabel("A task", panel1_);
    name_->setObjectName("TaskNameLabel");
    name_->setTextFormat(Qt::PlainText);
    name_->setAlignment(Qt::AlignCenter);
    name_->setStyleSheet("QLabel { color: navy; font-weight: bold; }");
    auto* wait = new QLabel("is in progress, please wait.", panel1_);
    wait->setAlignment(Qt::AlignCenter);
    p1->addWidget(name_);
    p1->addWidget(wait);
    panel3_ = new QWidget(this);
    panel3_->setFixedHeight(24);
    auto* p3 = new QVBoxLayout(panel3_);
    p3->setContentsMargins(4, 2, 4, 2);
    bar_ = new QProgressBar(panel3_);
    bar_->setTextVisible(false);
    p3->addWidget(bar_);
    stoppanel_ = new QWidget(this);
    stoppanel_->setFixedHeight(57);
    auto* p2 = new QVBoxLayout(stoppanel_);
    auto* stop = new QPushButton("Stop", stoppanel_);
    stop->setObjectName("MainWizStopBut");
    stop->setFixedSize(49, 49);
    stop->setToolTip("Stop the task (ESC)");
    p2->addWidget(stop, 0, Qt::AlignCenter);
    connect(stop, &QPushButton::clicked, this, [] {
        if (TForm1* m = TForm1::instance()) m->BitBtn1Click();
    });
    layout->addWidget(panel1_);
    layout->addWidget(panel3_);
    layout->addWidget(stoppanel_);
    // Both optional panels start hidden; `progress` shows them when the task has something to
    // count or can be stopped.
    panel3_->hide();
    stoppanel_->hide();
}

// Asks isHidden(), not isVisible(): `showtask` calls this before show(), when isVisible() is still
// false for a panel that is meant to appear. The results are 57 pixels alone, 81 with the bar, 114
// with Stop and 138 with both.
void TThTaskForm::FitHeight() {
    int h = panel1_->height();
    if (!panel3_->isHidden()) h += panel3_->height();
    if (!stoppanel_->isHidden()) h += stoppanel_->height();
    setFixedHeight(h);
}

void TThTaskForm::showtask() {
    setWindowTitle("Zelmarinth5 Task in Progress");
    FitHeight();
    centreonscreen(this);
    show();
    raise();
}

void TThTaskForm::progress(intptr_t done, intptr_t total, bool stoppable, const std::string& name) {
    // 0 of 0 means that there is nothing to count, and the bar goes. A total of 0 with some work
    // done gives the range 0 to 0, which Qt draws as a busy indicator.
    if (done != 0 || total != 0) {
        // The counts are pointer-sized, the bar takes int. Clamping shows 3000000000 as 2147483647
        // instead of letting it wrap to a negative value.
        bar_->setRange(0, static_cast<int>(std::clamp<intptr_t>(total, 0, INT32_MAX)));
        bar_->setValue(static_cast<int>(std::clamp<intptr_t>(done, 0, INT32_MAX)));
        panel3_->show();
    } else {
        panel3_->hide();
    }
    stoppanel_->setVisible(stoppable);
    // An empty name brings back the neutral text, so the name of an earlier task does not stay on
    // the window.
    name_->setText(name.empty() ? QString("A task") : fromengine(name));
    FitHeight();
}

// The window lasts as long as its task, so a close is refused unless the program is shutting down.
// The run thread's closing bodies take it away with hide(), which does not pass through here.
void TThTaskForm::closeEvent(QCloseEvent* e) {
    if (fs.ShutdownUnderway.load()) {
        e->accept();
    } else {
        e->ignore();
    }
}

void TThTaskForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Stop is pressed only while a run is busy, but Escape is consumed either way.
        if (fs.RunThreadBusy.load())
            if (TForm1* m = TForm1::instance()) m->BitBtn1Click();
        e->accept();
        return;
    }
    const uint8_t mods = eventmodifiers(e->modifiers());
    const int32_t vk = virtualkey(e->key());
    // A key with a modifier is offered to the engine first. If it takes the key, handling ends
    // here; otherwise the key goes on to Qt.
    if (mods != 0 && vk >= 19 && cmdgrkeydn(static_cast<uint8_t>(vk), mods, 0, 0)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- progress monitor ---------------------------------------------------------------------

TProgressWindow::TProgressWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("TProgressWindow");
    setWindowTitle("Progress Monitor");
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    resize(400, 300);
}

// Disabling stops the user's input only; `appendline` can still write to the text during a run.
void TProgressWindow::settextenabled(bool on) { text_->setEnabled(on); }
bool TProgressWindow::textenabled() const { return text_->isEnabled(); }

void TProgressWindow::appendline(const std::string& line) {
    const QString l = fromengine(line);
    QTextDocument* doc = text_->document();
    // Lines leave from the top until the new one fits: 31990 characters and a line of 30 make
    // 32020, so the first line goes. The block count ends the loop once a single line is left.
    while (doc->characterCount() + l.size() > 32000 && doc->blockCount() > 1) {
        QTextCursor c(doc);
        // The selection runs to the start of the second line and so includes the line break;
        // without it an empty line would remain.
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    // Dropping old lines cannot make room for a line that is too long by itself, so it is cut to
    // its first 32000 characters.
    text_->appendPlainText(l.left(32000));
}

void TProgressWindow::keyPressEvent(QKeyEvent* e) {
    // Escape presses the main window's Stop when it can be pressed.
    if (e->key() == Qt::Key_Escape) {
        if (TForm1* m = TForm1::instance(); m && m->BitBtn1->isEnabled()) m->BitBtn1Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TProgressWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    text_->viewport()->update();
}

void TProgressWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Paired with `hideEvent`, so the engine's flag follows the window however it is shown or
    // hidden.
    setmonitoravailable(1);
}

void TProgressWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    setmonitoravailable(0);
}

}  // namespace zm
