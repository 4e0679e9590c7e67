/*
 * Asks the user which of four analyses to run and hands the engine the answer as one byte. The
 * engine's call first waits for the welcome phase to end, then moves to the GUI thread, where a
 * headless run answers by itself and any other run shows the modal dialog. Inside the dialog each
 * way out goes through the dialog's result code, which is then turned back into a page number or a
 * negative answer. The page last looked at is kept in the main window when there is one, so it
 * outlives the dialog.
 */
#include "frontend/main_choice_form.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

#include "frontend/about_forms.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/preferences_file.h"

namespace zm {
namespace {

const char* const helppage = "GenInfo/GenInfoAnalysisSelection.htm";

// The texts of one page. An unused place in `lines` holds a null pointer, which makepage skips:
// the first page has four lines and one null.
struct pagetext {
    const char* heading;
    const char* lines[5];
};

// The order is part of the answer: the index of a page is the number the engine gets, index + 1
// selects its picture, and index 2 sets `ClassMarkingChosen`. Moving an entry changes all three.
const pagetext pages[4] = {
    {"Classic Clustering",
     {"Identifies clusters of genes with similar expression profiles.", "Main benefits:",
      "The high-performance optimizing algorithm finds clusters with the smallest dispersion (variance) with "
      "unprecedented reliability.",
      "Unique graphical interface, including 3D traslucent envelopes of the clusters, conveys an intimate feeling of "
      "your data.",
      nullptr}},
    {"Gaussian Clustering",
     {"Identifies clusters of genes with similar expression profiles by fitting a set of Gaussians to your data.",
      "Main benefits:", "Capable to detect clusters of different variances.",
      "Identifies outliers in the data, i.e. genes that do not belong to any cluster.",
      "Supplies highly consistent solutions whatever the requested number of clusters."}},
    {"Class Marking and Prediction",
     {"Identifies genes that make samples of one class (disease, treatment, tissue...) different from samples in one "
      "or more other classes.",
      "Main benefits:", "Capable to find markers of couples of classes, revealing common biological phenomena.",
      "Highly intuitive graphical interface offers data manipulation of unprecedented ease.",
      "Built-in cross-validation and train&test"}},
    {"SAGE Clustering",
     {"Identifies clusters of SAGE tags with similar count profiles by fitting a set of Poisson distributions to your "
      "data.",
      "Main benefits:", "Specifically designed for SAGE data",
      "Identifies outliers in the data, i.e. genes that do not belong to any cluster.",
      "Supplies highly consistent solutions whatever the requested number of clusters."}},
};

// One analysis page; its text column is `textwidth` pixels wide, and
// *height tells how tall the page must be to show every line whole.
QWidget* makepage(int index, QWidget* parent, int textwidth, int* height) {
    auto* page = new QWidget(parent);
    auto* panel = new QFrame(page);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The frame is the 200 pixel picture plus 2 pixels on each side.
    panel->setGeometry(8, 8, 204, 204);
    auto* picture = new QLabel(panel);
    picture->setPixmap(productpicture(index + 1, QSize(200, 200)));
    picture->setGeometry(2, 2, 200, 200);
    auto* heading = new QLabel(pages[index].heading, page);
    QFont hf("Liberation Sans");
    hf.setPixelSize(17);
    hf.setBold(true);
    heading->setFont(hf);
    QPalette hp = heading->palette();
    hp.setColor(QPalette::WindowText, QColor(0, 0, 128));
    heading->setPalette(hp);
    heading->setGeometry(224, 8, textwidth, 24);
    auto* text = new QWidget(page);
    auto* layout = new QVBoxLayout(text);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont tf("Liberation Sans");
    tf.setPixelSize(15);
    for (const char* line : pages[index].lines) {
        if (!line) continue;
        auto* l = new QLabel(line, text);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setFont(tf);
        layout->addWidget(l);
    }
    // Takes up the spare height when the column is taller than its text, so that the lines stay
    // together at the top.
    layout->addStretch(1);
    // The column is as tall as its wrapped lines need, at least the picture.
    const int texttop = 36, needed = std::max(layout->totalHeightForWidth(textwidth), 180);
    // The page ends 8 pixels below the lower of text and picture frame. With the least column of
    // 180 that is max(36 + 180, 212) + 8 = 224.
    text->setGeometry(224, texttop, textwidth, needed);
    *height = std::max(texttop + needed, 8 + 204) + 8;
    return page;
}

}  // namespace

// Returns a reference because callers also store through it. The local static serves only while no
// main window exists; its value is not carried over to the window's field.
int32_t& TMainChoiceForm::rememberedpage() {
    static int32_t page = 0;
    if (TForm1* m = TForm1::instance()) return m->mainchoicepage;
    return page;
}

TMainChoiceForm::TMainChoiceForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle("Analysis Selection");
    setModal(true);
    PageControl = new QTabWidget(this);
    // Empty pages give the tab bar its captions, so that the width is known before the real texts
    // are wrapped to it.
    for (int i = 0; i < 4; ++i) PageControl->addTab(new QWidget, pages[i].heading);
    // Wide enough for all four tab captions in the font in use: a scrolled
    // tab bar would hide the fourth analysis.
    const int width = std::max(544, PageControl->tabBar()->sizeHint().width() + 8);
    // Every page's texts wrap in the column right of the picture and are
    // shown whole: the pages are as tall as the tallest needs.
    int pageheight = 0;
    for (int i = 0; i < 4; ++i) {
        int h = 0;
        QWidget* page = makepage(i, PageControl, width - 224 - 16, &h);
        // Deleting the empty page also removes its tab, so inserting at the same index keeps the
        // order. At the least width of 544 the text column is 304 pixels wide.
        delete PageControl->widget(i);
        PageControl->insertTab(i, page, pages[i].heading);
        pageheight = std::max(pageheight, h);
    }
    PageControl->setCurrentIndex(0);
    const int controlheight = std::max(256, pageheight + PageControl->tabBar()->sizeHint().height() + 8);
    PageControl->setGeometry(8, 8, width, controlheight);
    const int buttontop = 8 + controlheight + 10;
    auto button = [this, buttontop](const char* text, const char* hint, int x) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(hint);
        b->setGeometry(x, buttontop, 75, 25);
        // Without auto-default, Enter goes to the default button, Start, even when another button
        // has the focus.
        b->setAutoDefault(false);
        return b;
    };
    StartBut = button("Start", "Start the selected analysis", 155);
    CancelBut = button("Cancel", "Cancel this task (ESC)", 239);
    AbortBut = button("Abort", "Abort the program (Ctrl-Q)", 323);
    HelpBut = button("Help", "Get more information (F1)", width - 74);
    StartBut->setDefault(true);
    setFixedSize(width + 16, buttontop + 25 + 11);
    // The page is sent plus one, since 0 is also QDialog's code for a rejected dialog; RunModal
    // takes the one off again.
    connect(StartBut, &QPushButton::clicked, this, [this] { done(PageControl->currentIndex() + 1); });
    connect(CancelBut, &QPushButton::clicked, this, [this] { done(-1); });
    connect(AbortBut, &QPushButton::clicked, this, [this] { done(-2); });
    connect(HelpBut, &QPushButton::clicked, this, [] { openhelppage(helppage); });
    // Connected last on purpose: exchanging the pages above changes the current tab, and an
    // earlier connection would overwrite the remembered page.
    connect(PageControl, &QTabWidget::currentChanged, this, [](int page) {
        if (page >= 0) rememberedpage() = page;
    });
}

// Must run before the dialog is shown, as reject() decides by the visibility of Cancel set here. A
// remembered page outside 0 to 3 opens the first one.
void TMainChoiceForm::prepare(bool canceloffered) {
    CancelBut->setVisible(canceloffered);
    AbortBut->move(canceloffered ? 323 : 267, AbortBut->y());
    const int32_t page = rememberedpage();
    PageControl->setCurrentIndex(page >= 0 && page < 4 ? page : 0);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    StartBut->setFocus();
}

// QDialog also comes here when the window is closed by its frame. Without Cancel the dialog then
// stays open until Start or Abort is chosen.
void TMainChoiceForm::reject() {
    // Escape answers Cancel only where Cancel is offered.
    if (CancelBut->isVisibleTo(this)) done(-1);
}

void TMainChoiceForm::keyPressEvent(QKeyEvent* e) {
    // Other modifiers, such as the keypad's, are dropped so that they do not spoil the comparisons
    // below.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (e->key() == Qt::Key_Q && mods == Qt::ControlModifier) return done(-2);
    if (e->key() == Qt::Key_F1 && mods == 0) return openhelppage(helppage);
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        const bool back = e->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        // Adding 3 modulo 4 is one step back without a negative value: from page 0 it gives 3,
        // from page 2 it gives 1.
        PageControl->setCurrentIndex((PageControl->currentIndex() + (back ? 3 : 1)) % 4);
        return;
    }
    QDialog::keyPressEvent(e);
}

int32_t TMainChoiceForm::RunModal(bool canceloffered) {
    if (fs.ShutdownUnderway.load()) return -2;
    prepare(canceloffered);
    const int r = exec();
    // Start on page 2 arrives as 3 and leaves as 2. Every result other than a positive one or -1,
    // 0 included, counts as Abort.
    return r > 0 ? r - 1 : (r == -1 ? -1 : -2);
}

uint8_t EngineGetMainChoice(uint8_t offered) {
    guiinvoker::passgate();
    // The analysis selection follows the welcome phase.
    if (!fs.WelcomeDone.load()) {
        if (guiinvoker::onguithread()) {
            // The GUI thread has to go on serving events while it waits, or the welcome phase
            // could never end; another thread may simply sleep.
            waitwhileserving([] { return fs.WelcomeDone.load() || fs.QuitAfterRun.load(); });
        } else {
            while (!fs.WelcomeDone.load() && !fs.QuitAfterRun.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The wait was ended by `QuitAfterRun`, so the engine gets the Abort answer.
        if (!fs.WelcomeDone.load()) return 254;
    }
    if (fs.WelcomeAborted.load()) return 254;
    const int32_t r = ongui([&]() -> int32_t {
        ++fs.DialogsShown;
        int32_t answer = 0;
        if (fs.ShutdownUnderway.load()) {
            answer = -2;
        } else if (headlessanswers()) {
            // A run without a user takes the analysis the engine offers, the
            // one its parameter file names, never a page remembered from an
            // earlier session.
            answer = offered < kAnalysisPages ? offered : 0;
            reportheadlessanswer(QString("Analysis Selection - answered Start with page %1.").arg(answer));
        } else {
            TMainChoiceForm d(askerwindow());
            raiseprompt(&d);
            // In the dialog `offered` only tells whether Cancel is shown; in the headless branch
            // above it is the page number itself.
            answer = d.RunModal(offered != 0);
        }
        if (TForm1* m = TForm1::instance()) m->activateWindow();
        PushCurrentGrEnv();
        // Set anew by each answer, so Cancel and Abort clear it as well.
        fs.ClassMarkingChosen = answer == 2;
        return answer;
    });
    return static_cast<uint8_t>(r == -1 ? 255 : r == -2 ? 254 : r);
}

}  // namespace zm
