/*
 * Provides the product windows of start-up and the Help menu: the about box that doubles as splash
 * screen, its identifier dialog and the welcome window, with their texts, pictures and
 * demonstration paths. One about form is made on demand and shared; the flag splashing tells its
 * handlers whether a click ends the start-up screen or hides the box. The welcome window is shown
 * without a nested loop, so its done method handles the outcome and queues closing or a demo load.
 * With headless answers the splash is skipped, and the welcome and identifier dialogs are reported
 * as answered.
 */
#include "frontend/about_forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/korvexa.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/preferences_file.h"
#include "frontend/wizard_state.h"

namespace zm {
namespace {

const QColor productblue(18, 18, 194);

// Each axis is centred only when its flag is set; otherwise the window keeps that coordinate.
// Without a primary screen nothing moves.
void centre(QWidget* w, bool vertical, bool horizontal) {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect r = s->availableGeometry();
    w->move(horizontal ? r.center().x() - w->width() / 2 : w->x(), vertical ? r.center().y() - w->height() / 2 : w->y());
}


}  // namespace

QString productlabel(const char* software, const char* globalrelease, const char* build) {
    QString t = fromengine(software) + "  " + fromengine(globalrelease);
    if (build && *build) t += QString("   (Build ") + fromengine(build) + ")";
    return t;
}

QString fullproductid(const char* software, const char* release) {
    // Both names must be missing for this answer. With "A" and "1" the result is "A  1/PC15.5.1".
    if (!software && !release) return "Unknown";
    return fromengine(software) + "  " + fromengine(release) + "/PC" + "15.5.1";
}

proxyaddress systemproxy() {
    // The lower-case variable wins; the upper-case one is read when the first is unset or empty.
    // With neither, a default proxyaddress is returned.
    const char* v = std::getenv("http_proxy");
    if (!v || !*v) v = std::getenv("HTTP_PROXY");
    proxyaddress p;
    if (!v || !*v) return p;
    std::string s = v;
    if (const size_t scheme = s.find("://"); scheme != std::string::npos) s = s.substr(scheme + 3);
    if (const size_t slash = s.find('/'); slash != std::string::npos) s = s.substr(0, slash);
    if (const size_t at = s.rfind('@'); at != std::string::npos) s = s.substr(at + 1);
    const size_t colon = s.rfind(':');
    p.host = colon == std::string::npos ? s : s.substr(0, colon);
    if (colon != std::string::npos) p.port = s.substr(colon + 1);
    return p;
}

bool handoverproxy(const std::string& folder, netversionfn hand) {
    std::ifstream in(folder + "/intr.txt", std::ios::binary);
    // An empty folder is refused as well, because the path built from it would point at the root
    // of the file system.
    if (folder.empty() || !in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // Missing lines keep the stored values, whose defaults the update
    // check's window shares.
    const proxysettings p = parseproxyfile(content);
    const proxyaddress sys = systemproxy();
    const char* version = nullptr;
    // The texts belong to p and sys, so the pointers are valid only until this function returns.
    // The last argument is -2 when the file turns the proxy on and -1 otherwise.
    hand(&version, p.address.c_str(), p.port.c_str(), sys.host.c_str(), sys.port.c_str(),
               static_cast<int8_t>(p.useproxy ? -2 : -1));
    return true;
}

QPixmap productpicture(int kind, QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(236, 240, 250));
    g.setColorAt(1, QColor(190, 200, 228));
    p.fillRect(pm.rect(), g);
    const double w = size.width(), h = size.height();
    // A few groups of points: what the product shows of a dataset.
    const QColor colours[4] = {QColor(200, 40, 40), QColor(30, 140, 60), QColor(40, 60, 190), QColor(170, 120, 20)};
    // A fixed seed per kind lets the points look scattered yet come out the same at each call. The
    // arithmetic is unsigned, so its overflow simply wraps.
    uint32_t seed = 12345u + static_cast<uint32_t>(kind);
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int c = 0; c < 4; ++c) {
        // The groups sit in a two by two grid: c = 3 is centred at 0.75 of the width and 0.7 of
        // the height.
        const double cx = w * (0.25 + 0.5 * (c % 2)), cy = h * (0.3 + 0.4 * (c / 2));
        const double spread = kind == 2 ? 0.05 * (c + 1) : 0.09;
        // Set afresh for each group, since kind 2 leaves an outline pen and no brush behind.
        p.setPen(Qt::NoPen);
        p.setBrush(colours[c]);
        if (kind == 3) {
            // Bars 0.12 high at steps of 0.18 leave gaps of 0.06 of the height; the last one ends
            // at 0.81.
            p.fillRect(QRectF(w * 0.1, h * (0.15 + 0.18 * c), w * 0.8, h * 0.12), colours[c].lighter(130));
            continue;
        }
        for (int i = 0; i < 18; ++i)
            p.drawEllipse(QPointF(cx + (next() - 0.5) * 2 * spread * w, cy + (next() - 0.5) * 2 * spread * h), 3, 3);
        if (kind == 2) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colours[c], 1.5));
            // Points stray at most one spread from the centre along each axis, so this outline
            // surrounds the group, though a point near a corner of that range can lie outside.
            p.drawEllipse(QPointF(cx, cy), spread * w * 1.2, spread * h * 1.2);
        }
    }
    if (kind == 0) {
        QFont f("Liberation Serif");
        // The lettering scales with the picture: a height of 171 gives 34 pixels, 120 gives 24.
        f.setPixelSize(static_cast<int>(h / 5));
        f.setBold(true);
        p.setFont(f);
        p.setPen(productblue);
        p.drawText(pm.rect(), Qt::AlignCenter, "Zelmarinth");
    }
    return pm;
}

// ---- full product identifier -----------------------------------------------------------------

TFullProdIdForm::TFullProdIdForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setModal(true);
    auto* label = new QLabel("Full Product ID:", this);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, productblue);
    label->setPalette(pal);
    label->setGeometry(12, 12, 300, 18);
    FullIdEdit = new QLineEdit(this);
    FullIdEdit->setReadOnly(true);
    FullIdEdit->setGeometry(12, 34, 300, 22);
    CloseBut = new QPushButton("Close", this);
    CloseBut->setDefault(true);
    CloseBut->setGeometry(125, 66, 75, 25);
    connect(CloseBut, &QPushButton::clicked, this, [this] { done(mrCancel); });
    setFixedSize(324, 100);
}

// Call this before showing the dialog: the names are read at that moment, while the constructor
// leaves the field empty.
void TFullProdIdForm::prepare() {
    FullIdEdit->setText(fullproductid(softwarename(), releasename()));
    centre(this, true, true);
    CloseBut->setFocus();
}

// ---- about window -------------------------------------------------------------------------------------

TCopyRightForm::TCopyRightForm(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Zelmarinth5 ");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(219, 219, 219));
    setPalette(pal);
    auto* picture = new QLabel(this);
    picture->setPixmap(productpicture(0, QSize(380, 171)));
    picture->setGeometry(8, 8, 380, 171);
    ProductPanel = new QWidget(this);
    ProductPanel->setGeometry(0, 187, 396, 28);
    ProductLabel = new QLabel(ProductPanel);
    ProductLabel->setTextFormat(Qt::PlainText);
    QFont f = ProductLabel->font();
    f.setBold(true);
    ProductLabel->setFont(f);
    QPalette lp = ProductLabel->palette();
    lp.setColor(QPalette::WindowText, productblue);
    ProductLabel->setPalette(lp);
    // The label's events pass through eventFilter first, which is how a double click on plain text
    // can open the identifier dialog.
    ProductLabel->installEventFilter(this);
    CloseBut = new QPushButton("Close", ProductPanel);
    CloseBut->setGeometry(396 - 68, 3, 60, 22);
    CloseBut->hide();
    connect(CloseBut, &QPushButton::clicked, this, [this] { hide(); });
    setFixedSize(396, 187);
}

// The window is 187 pixels high without product names and 187 + 28 = 215 with them, the extra
// strip holding the label and the Close button. When the strip is hidden so is the button, but
// Escape or a click still ends the window.
void TCopyRightForm::prepare() {
    int32_t height = 187;
    const char* software = softwarename();
    const char* release = releasename();
    if (software || release) {
        ProductLabel->setText(productlabel(software, globalreleasename(), buildnumber()));
        // The label needs its final size before it can be centred in the strip.
        ProductLabel->adjustSize();
        ProductLabel->move((width() - ProductLabel->width()) / 2, (28 - ProductLabel->height()) / 2);
        ProductPanel->setGeometry(0, height, width(), 28);
        ProductPanel->show();
        height += 28;
    } else {
        ProductPanel->hide();
    }
    setFixedSize(width(), height);
    centre(this, true, true);
}

void TCopyRightForm::showEvent(QShowEvent* e) {
    // Only the first show in the process hands over the proxy settings. The result is ignored, so
    // a file missing then is not looked for again.
    static bool first = true;
    if (first) {
        first = false;
        handoverproxy(settingsfolder());
    }
    prepare();
    QDialog::showEvent(e);
}

void TCopyRightForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) setWindowTitle("Zelmarinth5 ");
    QDialog::changeEvent(e);
}

namespace {
// The start-up screen ends now, as when its timer runs out.
void endstartupscreen() {
    if (TForm1* m = TForm1::instance()) m->startuptimerfired();
}
}  // namespace

void TCopyRightForm::keyPressEvent(QKeyEvent* e) {
    // While the start-up screen is up every key that arrives here ends it; on the about box only
    // Escape closes and the rest goes to QDialog.
    if (splashshown()) {
        endstartupscreen();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The window ends on the button's release, not its press: the welcome that
// follows opens under the pointer, and a release that reached it would
// press whichever of its buttons lies there.
void TCopyRightForm::mousePressEvent(QMouseEvent* e) { e->accept(); }

void TCopyRightForm::mouseReleaseEvent(QMouseEvent* e) {
    if (splashshown()) {
        endstartupscreen();
    } else {
        hide();
    }
    e->accept();
}

void TCopyRightForm::showabout() {
    // From the Help menu the window has its system menu (a close box).
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    // Changing window flags hides a visible Qt window, so show has to come after these calls.
    setWindowFlag(Qt::WindowSystemMenuHint, true);
    CloseBut->show();
    show();
    raise();
    activateWindow();
}

bool TCopyRightForm::eventFilter(QObject* o, QEvent* e) {
    // Returning true stops the event here, before the label and the window's own mouse handlers.
    // During the start-up screen single clicks are let through, so they end it.
    if (o == ProductLabel && e->type() == QEvent::MouseButtonDblClick) {
        showfullid();
        return true;
    }
    // A single click on the label counts as a click on the window, which
    // would close it before a double click could come: on the about box
    // the label keeps its double click.
    if (o == ProductLabel && !splashshown() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease))
        return true;
    return QDialog::eventFilter(o, e);
}

void TCopyRightForm::showfullid() {
    TFullProdIdForm f(this);
    f.prepare();
    // The headless route must not enter exec, which would wait for a user.
    if (headlessanswers())
        reportheadlessanswer("Full Product ID: \"" + f.FullIdEdit->text() + "\" - answered Close.");
    else
        f.exec();
}

TCopyRightForm* aboutform() {
    // The form is a child of the main window and goes with it. The QPointer then turns null, so a
    // later call makes a new form instead of using a dangling pointer.
    static QPointer<TCopyRightForm> form;
    if (!form) {
        TForm1* m = TForm1::instance();
        if (!m) return nullptr;
        form = new TCopyRightForm(m);
    }
    return form;
}

namespace {
bool splashing = false;
}  // namespace

void showsplash() {
    // The flag splashing stays false on this route, so waitforsplash returns at once.
    if (headlessanswers()) return;
    TCopyRightForm* a = aboutform();
    if (!a) return;
    // Set before show, so that the form's handlers already treat the first key or click as the end
    // of the start-up screen.
    splashing = true;
    a->CloseBut->hide();
    a->show();
    a->raise();
}

void hidesplash() {
    // Without this test the call would also hide an about box opened from the Help menu.
    if (!splashing) return;
    splashing = false;
    if (TCopyRightForm* a = aboutform()) a->hide();
}

bool splashshown() { return splashing; }

void waitforsplash() {
    TForm1* m = TForm1::instance();
    if (!splashing || !m) return;
    // An idle timer is started so that the wait has an end that needs no key or click. Events are
    // served meanwhile, and the loop ends once hidesplash clears the flag.
    if (!m->Timer1.isActive()) m->Timer1.start();
    waitwhileserving([] { return !splashing; });
}

// ---- welcome window -----------------------------------------------------------------------------------

std::string demofile(const char* name) {
    // Where the engine finds its shipped content: beside its library, else
    // beside the program (the build tree has the same layout as an install).
    // The source tree is never looked at: an installed program shows what
    // it was installed with, or offers no demonstration.
    QStringList bases;
    Dl_info info{};
    // The address of an engine function tells which binary holds it, so the first folder tried is
    // that of the library itself.
    if (dladdr(reinterpret_cast<const void*>(&softwarename), &info) != 0 && info.dli_fname)
        bases << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    bases << QCoreApplication::applicationDirPath();
    for (const QString& base : bases) {
        const QString shipped = QDir(base).filePath(QString("../share/zelmarinth/data/") + name);
        // The canonical path has its parent steps and symbolic links resolved. An empty string
        // after the loop is what democlick reports as not installed.
        if (QFileInfo(shipped).isFile()) return pathtoengine(QFileInfo(shipped).canonicalFilePath());
    }
    return std::string();
}

std::string demodataset() { return demofile("demo.csv"); }

std::string democlassmarkerproject() { return demofile("demo_classes.zmp"); }

bool startedbygenespring(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "GSPRING" || a == "GSPRINGC" || a == "GSPRINGV") return true;
    return false;
}

TWelcomeForm::TWelcomeForm(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Zelmarinth Welcome");
    if (TForm1* m = TForm1::instance()) genespring = startedbygenespring(m->cmdline().args);
    auto* picture = new QLabel(this);
    picture->setPixmap(productpicture(0, QSize(120, 120)));
    picture->setGeometry(12, 12, 120, 120);
    auto* title = new QLabel("Welcome to Zelmarinth", this);
    QFont tf = title->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    title->setGeometry(148, 14, 260, 28);
    auto* mark = new QLabel("(R)", this);
    mark->setGeometry(410, 12, 30, 16);
    auto explain = [this](const char* text, int y) {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setGeometry(290, y, 200, 40);
    };
    DemoBut = new QPushButton("Demo Clustering", this);
    DemoBut->setGeometry(148, 56, 130, 25);
    CMDemoBut = new QPushButton("Demo ClassMarker", this);
    CMDemoBut->setGeometry(148, 84, 130, 25);
    explain("Load a sample data file to appreciate the unique graphical interface", 60);
    HelpBut = new QPushButton("Help", this);
    HelpBut->setGeometry(148, 122, 130, 25);
    explain("Invoke the rich Help system to learn how to get the most from Zelmarinth", 114);
    NoWellcomeCheckBox = new QCheckBox("Do not show this again in the future", this);
    NoWellcomeCheckBox->setGeometry(12, 166, 300, 20);
    WelcomeStartBut = new QPushButton("Start", this);
    WelcomeStartBut->setToolTip("Start Zelmarinth");
    WelcomeStartBut->setDefault(true);
    WelcomeStartBut->setGeometry(318, 196, 80, 25);
    WelcomeAbortBut = new QPushButton("Abort", this);
    WelcomeAbortBut->setToolTip("Abort the program");
    WelcomeAbortBut->setGeometry(408, 196, 80, 25);
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would take
    // Return away from Start.
    for (QPushButton* b : {DemoBut, CMDemoBut, HelpBut, WelcomeAbortBut}) b->setAutoDefault(false);
    setFixedSize(500, 232);
    connect(DemoBut, &QPushButton::clicked, this, [this] { democlick(false); });
    connect(CMDemoBut, &QPushButton::clicked, this, [this] { democlick(true); });
    connect(HelpBut, &QPushButton::clicked, this, [] { openhelppage(std::string()); });
    connect(WelcomeStartBut, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(WelcomeAbortBut, &QPushButton::clicked, this, [this] { abortclick(); });
}

void TWelcomeForm::showEvent(QShowEvent* e) {
    fs.WelcomeShown = true;
    fs.WelcomeAborted = false;
    TForm1* m = TForm1::instance();
    if (m) m->ShowWizardState(0);
    // A file named on the command line (or dropped) or a task option's load
    // waits for this window to close and is then opened, or a load already
    // runs: a demo would be a second load on top of it.
    const bool free = fs.PendingFile.empty() && !fs.RunThreadBusy.load() && !(m && m->taskwaiting());
    DemoBut->setEnabled(free);
    CMDemoBut->setEnabled(free);
    centre(this, true, true);
    QDialog::showEvent(e);
}

void TWelcomeForm::democlick(bool classmarker) {
    // In this mode no demo is loaded: a help page opens and the welcome window stays up.
    if (genespring) {
        openhelppage("TroubleShooting/SampleUnderGeneSpring.htm");
        return;
    }
    demo_ = classmarker ? democlassmarkerproject() : demodataset();
    if (demo_.empty()) {
        showerrorbox("The demonstration data are not installed.");
        return;
    }
    done(mrYes);
}

void TWelcomeForm::abortclick() {
    // All of this is set before done, because done ends the welcome phase, and what follows must
    // already find the quit request and no pending file.
    fs.PendingFile.clear();
    fs.WelcomeAborted = true;
    fs.QuitNow = true;
    done(mrAbort);
}

void TWelcomeForm::keyPressEvent(QKeyEvent* e) {
    if (isplainkey(e, Qt::Key_F1)) return openhelppage(std::string());
    if (isctrlkey(e, Qt::Key_Q)) return abortclick();
    // Start is the cancel button too.
    if (e->key() == Qt::Key_Escape) return done(mrOk);
    QDialog::keyPressEvent(e);
}

// Buttons and keys that close the window come through here. The result mrAbort asks the main
// window to close and mrYes loads the chosen demo; other results, Start among them, only end the
// welcome phase.
void TWelcomeForm::done(int r) {
    const bool off = NoWellcomeCheckBox->isChecked();
    const std::string demo = demo_;
    fs.WelcomeOff = off;
    // The window may go once it is closed: only copies are used below.
    QDialog::done(r);
    TForm1* m = TForm1::instance();
    if (!m) {
        fs.WelcomeDone = true;
        return;
    }
    m->action("ShowWelcomeOpt")->setChecked(!off);
    m->activateWindow();
    // After Abort the waiting task is dropped.
    m->endwelcomephase();
    if (r == mrAbort) {
        // Queued, so closing begins only after the click or key handler has returned to the event
        // loop.
        QMetaObject::invokeMethod(m, [m] { m->requestclose(); }, Qt::QueuedConnection);
    } else if (r == mrYes && !demo.empty()) {
        // The path is captured by value because this window may be deleted before the queued call
        // runs. The demo then takes the same route as a dropped file, through PendingFile.
        QMetaObject::invokeMethod(
            m,
            [m, demo] {
                fs.PendingFile = demo;
                m->filesdropped(false);
            },
            Qt::QueuedConnection);
    }
}

void showwelcome() {
    TForm1* m = TForm1::instance();
    if (!m) return;
    if (fs.WelcomeOff.load() || fs.QuitAfterRun.load()) {
        // Each early exit that has a main window must end the welcome phase itself; when the
        // window is shown, done does it later.
        m->endwelcomephase();
        return;
    }
    if (headlessanswers()) {
        fs.WelcomeShown = true;
        if (m->wizard.current == 2) m->ShowWizardState(0);
        reportheadlessanswer("Welcome - answered Start.");
        m->endwelcomephase();
        return;
    }
    auto* w = new TWelcomeForm(m);
    // The window deletes itself once closed, and show returns at once, so the pointer must not be
    // kept beyond this function.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Modal: while it waits, no other window of the program can start a load
    // whose questions would come over it.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace zm
