/*
 * Builds the setup program's Qt windows by hand, at fixed pixel positions, and runs an
 * installation from what the user enters in them. Agreeing to the disclaimer shows the wizard,
 * whose click handlers reveal one tab page after another. The two path fields hold the user's
 * choices until the last step, when Install hands them to an installer with the medium's root and
 * the settings folder. The installer's messages and reports come back through callbacks into the
 * message form and the log on step 4. Its result, true for failure, goes to afterinstall, which
 * picks the closing message.
 */
#include "setup/setup_forms.h"

#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "engine/core/user_paths.h"
#include "setup/desktop_entry.h"
#include "setup/install_routine.h"
#include "setup/scan_forms.h"
#include "setup/genespring_link.h"

namespace pellisto {
namespace {

// The last paragraph names the Agree and Quit buttons, so it has to match their captions in
// TDisclaim.
const char* const kdisclaimer =
    "Zelmarinth is provided \"as is\", without warranty of any kind, express or implied, including but not "
    "limited to the warranties of merchantability, fitness for a particular purpose and non-infringement.\n\n"
    "In no event shall the authors or Vornhale be liable for any claim, damages or other liability, whether in "
    "an action of contract, tort or otherwise, arising from, out of or in connection with the software or the "
    "use or other dealings in the software.\n\n"
    "Results of the analyses are meant for research. Check them before you rely on them.\n\n"
    "Click Agree to accept these terms and go on with the installation, or Quit to leave.";

QPushButton* button(const QString& text, QWidget* parent, int x, int y, int w = 89, int h = 25) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(x, y, w, h);
    return b;
}

// Sets a position but no size: Qt fits a label without a set size to its content when it is first
// shown. A pixmap or larger font given to the returned label afterwards still fits.
QLabel* label(const QString& text, QWidget* parent, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    return l;
}

QLabel* title(const QString& text, QWidget* parent) {
    QLabel* l = label(text, parent, 8, 8);
    QFont f = l->font();
    f.setPointSize(16);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet("color: navy");
    return l;
}

// The wizard's picture: the program's mark, drawn here.
QPixmap picture() {
    QPixmap p(120, 120);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(0xd0, 0x40, 0x40), QColor(0x40, 0x90, 0x40), QColor(0x40, 0x60, 0xc0)};
    for (int i = 0; i < 3; ++i) {
        g.setBrush(colours[i]);
        g.setPen(Qt::NoPen);
        // Odd rows shift right by 8. For i = 2, k = 1 the centre is (90 + 8, 20 + 18) = (98, 38);
        // with radius 7 the dots reach x = 105 and y = 99 at most, inside the 120 by 120 pixmap.
        for (int k = 0; k < 5; ++k) g.drawEllipse(QPointF(30 + 30 * i + (k % 2) * 8, 20 + k * 18), 7, 7);
    }
    return p;
}

std::string defaultinstallfolder() {
    const std::string d = userdatahome();
    // Without a data home the result stays empty, so the field starts blank; appending anyway
    // would give /Vornhale/Zelmarinth at the file system's root.
    return d.empty() ? std::string() : d + "/Vornhale/Zelmarinth";
}

}  // namespace

TMessageDial::TMessageDial(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Title");
    setFixedSize(352, 140);
    MessageText = new QPlainTextEdit(this);
    MessageText->setGeometry(8, 5, 337, 92);
    MessageText->setReadOnly(true);
    OkMessage = button("Ok", this, 136, 101, 89, 33);
    connect(OkMessage, &QPushButton::clicked, this, &QDialog::accept);
}

TMForm::TMForm(const std::string& medium) : medium_(medium) {
    setWindowTitle("Vornhale Zelmarinth Installer");
    setFixedSize(490, 328);
    settingsfolder = userconfigfolder();

    MainCtrl = new QTabWidget(this);
    MainCtrl->setGeometry(0, 0, 489, 289);
    Step1 = new QWidget;
    Step2 = new QWidget;
    Step3 = new QWidget;
    Step4 = new QWidget;
    MainCtrl->addTab(Step1, "Step 1");
    MainCtrl->addTab(Step2, "Step 2");
    MainCtrl->addTab(Step3, "Step 3");
    MainCtrl->addTab(Step4, "Step 4");
    // Leaves just step 1 to be seen. showstep reveals a later tab when its step is reached, so a
    // click on a tab header cannot jump past the checks in NextStep3Click.
    for (int i = 1; i < 4; ++i) MainCtrl->setTabVisible(i, false);

    title("Zelmarinth Installer", Step1);
    label("This wizard will help you install Zelmarinth", Step1, 16, 60);
    label("and link it if necessary to GeneSpring", Step1, 16, 80);
    label(QString(), Step1, 320, 60)->setPixmap(picture());
    NextStep1 = button("Next", Step1, 384, 228);

    title("Select Zelmarinth Folder", Step2);
    label("Type the name of the folder where you want to install Zelmarinth", Step2, 16, 60);
    label("If the directory doesn't exist, it will be created", Step2, 16, 80);
    label("OR", Step2, 16, 110);
    label("Use the browse button to select an existing folder", Step2, 16, 140);
    KvPathEdit = new QLineEdit(QString::fromStdString(defaultinstallfolder()), Step2);
    KvPathEdit->setGeometry(8, 189, 433, 21);
    KvPathEdit->setToolTip("Folder to contain the Tavrolin program and data files");
    Step2Browse = new QToolButton(Step2);
    Step2Browse->setGeometry(448, 185, 25, 25);
    Step2Browse->setToolTip("Browse");
    Step2Browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BackStep2 = button("Back", Step2, 8, 228);
    NextStep2 = button("Next", Step2, 384, 228);

    title("Find GeneSpring Program Folder", Step3);
    label("Type the name of the program folder of Genespring", Step3, 16, 44);
    label("OR", Step3, 16, 62);
    label("Use the browse button to select it", Step3, 16, 80);
    label("OR", Step3, 16, 98);
    label("Use the autoscan button to find it automatically", Step3, 16, 116);
    QLabel* skip = label("If you do not have GeneSpring, click on the Skip button.", Step3, 16, 150);
    skip->setStyleSheet("color: red; font-weight: bold");
    GSPathEdit = new QLineEdit(Step3);
    GSPathEdit->setGeometry(8, 189, 433, 21);
    GSPathEdit->setToolTip("Folder to contain the Tavrolin program and data files");
    Step3Browse = new QToolButton(Step3);
    Step3Browse->setGeometry(448, 185, 25, 25);
    Step3Browse->setToolTip("Browse");
    Step3Browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BackStep3 = button("Back", Step3, 8, 228);
    AutoScanBut = button("AutoScan", Step3, 160, 228);
    BitBtn1 = button("Skip", Step3, 288, 228);
    NextStep3 = button("Next", Step3, 384, 228);

    MemoLog = new QPlainTextEdit(Step4);
    MemoLog->setGeometry(0, 1, 481, 256);
    MemoLog->setReadOnly(true);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    QuitButton = button("Quit", this, 205, 297, 88, 25);
    VersionText = label("v 1.3", this, 448, 304);

    autoscan = new TAutoScan(this);
    messagedial = new TMessageDial(this);

    // The handlers are public methods, so they can also be called without a click. With this as
    // context, Qt drops the connections when the wizard is destroyed.
    connect(NextStep1, &QPushButton::clicked, this, [this] { NextStep1Click(); });
    connect(NextStep2, &QPushButton::clicked, this, [this] { NextStep2Click(); });
    connect(BackStep2, &QPushButton::clicked, this, [this] { BackStep2Click(); });
    connect(BackStep3, &QPushButton::clicked, this, [this] { BackStep3Click(); });
    connect(Step2Browse, &QToolButton::clicked, this, [this] { Step2BrowseClick(); });
    connect(Step3Browse, &QToolButton::clicked, this, [this] { Step3BrowseClick(); });
    connect(AutoScanBut, &QPushButton::clicked, this, [this] { AutoScanButClick(); });
    connect(NextStep3, &QPushButton::clicked, this, [this] { NextStep3Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { SkipClick(); });
    // Quit (also Esc) ends the program.
    connect(QuitButton, &QPushButton::clicked, qApp, &QApplication::quit);
    QuitButton->setShortcut(QKeySequence(Qt::Key_Escape));
}

TMForm::~TMForm() = default;

void TMForm::ShowMessageDial(const QString& title, const QString& text) {
    messages.emplace_back(title, text);
    messagedial->setWindowTitle(title);
    // The message texts end their lines the Windows way.
    messagedial->MessageText->setPlainText(QString(text).replace("\r\n", "\n"));
    // exec returns once the form is closed, so the caller, a running install included, waits for
    // the user here.
    if (modalmessages) messagedial->exec();
}

QString TMForm::PickFolder(const QString& title) {
    if (picker) return picker(title);
    return QFileDialog::getExistingDirectory(this, title);
}

bool TMForm::EnterFolder(const QString& path) {
    const QFileInfo f(path);
    // X_OK on a folder means the right to enter it. An executable file has that bit too, hence
    // isDir; the name is encoded to bytes because access is a POSIX call.
    return !path.isEmpty() && f.isDir() && access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// Looks the tab up by page, so handlers need no tab numbers. A revealed tab stays visible, which
// is why the Back handlers just select their page.
void TMForm::showstep(QWidget* page) {
    const int i = MainCtrl->indexOf(page);
    MainCtrl->setTabVisible(i, true);
    MainCtrl->setCurrentIndex(i);
}

void TMForm::NextStep1Click() { showstep(Step2); }
// The install folder is not checked here, since it need not exist yet; Install passes it on as
// typed.
void TMForm::NextStep2Click() { showstep(Step3); }
void TMForm::BackStep2Click() { MainCtrl->setCurrentWidget(Step1); }
void TMForm::BackStep3Click() { MainCtrl->setCurrentWidget(Step2); }

void TMForm::Step2BrowseClick() {
    const QString f = PickFolder("Select Zelmarinth's Programs folder");
    // An empty result means the picker was cancelled; the typed path then stays.
    if (!f.isEmpty()) KvPathEdit->setText(f);
}

void TMForm::Step3BrowseClick() {
    const QString f = PickFolder("Select GeneSpring's Programs folder");
    if (!f.isEmpty()) GSPathEdit->setText(f);
}

void TMForm::AutoScanButClick() {
    autoscan->FillDrives();
    autoscan->exec();
}

bool TMForm::Install() {
    installer in;
    in.onmessage = [this](const std::string& t, const std::string& x) {
        ShowMessageDial(QString::fromStdString(t), QString::fromStdString(x));
    };
    in.onreport = [this](const char* report) {
        // Replaces the whole log, so each report has to hold the complete text so far.
        MemoLog->setPlainText(QString::fromUtf8(report).replace("\r\n", "\n"));
        // The install occupies the GUI thread; without this the log would not repaint until it
        // ended.
        QCoreApplication::processEvents();
    };
    // Filled by position: medium, install folder, GeneSpring folder, settings folder. The middle
    // two are both user paths, so swapping them would still compile.
    return in.Install({medium_, KvPathEdit->text().toStdString(), GSPathEdit->text().toStdString(), settingsfolder});
}

// After a failure the earlier tabs stay visible, so the user can go back, correct a path and try
// again.
void TMForm::afterinstall(bool failed) {
    if (failed) {
        ShowMessageDial("Error", "Zelmarinth did not install properly. Check all the previous steps.");
        return;
    }
    ShowMessageDial("Success", "Zelmarinth install success.\r\nQuit GeneSpring if it is currently running to use Zelmarinth.");
    // Hides tabs 0 to 2, leaving the report on step 4 without a way back to start a second
    // install.
    for (int i = 0; i < 3; ++i) MainCtrl->setTabVisible(i, false);
}

void TMForm::NextStep3Click() {
    const QString gs = GSPathEdit->text();
    // An empty field fails here too, hence the hint at Skip. The folder check runs before
    // isgenespringprograms, so that one gets a folder that can be entered.
    if (!EnterFolder(gs)) {
        ShowMessageDial("Error",
                        "The GeneSpring path is not valid. \r\nTry AutoScan if you don't find it manually.\r\nOr click on "
                        "skip if you don't have GeneSpring");
        return;
    }
    if (!isgenespringprograms(gs.toStdString())) {
        ShowMessageDial("Error", "The GeneSpring path is not valid. \r\nTry AutoScan if you don't find it manually.");
        return;
    }
    // Step 4 comes up before Install runs, as the reports appear in its log.
    showstep(Step4);
    afterinstall(Install());
}

void TMForm::SkipClick() {
    showstep(Step4);
    // Drops a path typed before Skip was clicked; Install reads this field, and an empty one means
    // no GeneSpring folder.
    GSPathEdit->clear();
    // A failed install says so after Skip too.
    afterinstall(Install());
}

// Borrows the wizard, which must outlive this form because the Agree button shows it.
TDisclaim::TDisclaim(TMForm* wizard) : wizard_(wizard) {
    setWindowTitle("Disclaimer");
    setFixedSize(401, 278);
    MemoDisc = new QPlainTextEdit(kdisclaimer, this);
    MemoDisc->setGeometry(8, 8, 385, 233);
    MemoDisc->setReadOnly(true);
    ButtonQuit = button("Quit", this, 8, 248, 75, 25);
    ButtonAgree = button("Agree", this, 320, 248, 75, 25);
    connect(ButtonQuit, &QPushButton::clicked, qApp, &QApplication::quit);
    connect(ButtonAgree, &QPushButton::clicked, this, [this] {
        hide();
        wizard_->show();
    });
}

}  // namespace pellisto
