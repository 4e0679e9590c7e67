/*
 * Shows the search for a GeneSpring folder and runs the walk on a second thread. Scan starts the
 * thread; the walk reports through hooks, each of which runs its dialog work on the GUI thread
 * while the walk waits. An accepted folder goes into the wizard's path field and stops the walk.
 * The thread clears `running_` as its last act, and the GUI thread joins it before the next walk
 * or on destruction.
 */
#include "setup/scan_forms.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QThread>

#include "setup/setup_forms.h"

namespace pellisto {
namespace {

QLabel* boldlabel(const QString& text, QWidget* parent, int x, int y) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->move(x, y);
    return l;
}

// `x` is the field's left edge and the caption ends 4 pixels before it: with x 314 and a caption
// width of 86, the caption spans 224 to 310.
QLineEdit* counter(const QString& caption, QWidget* parent, int x, int y, int w, int labelwidth) {
    auto* l = new QLabel(caption, parent);
    l->setGeometry(x - labelwidth - 4, y + 2, labelwidth, 18);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 21);
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
}

}  // namespace

TFoundOneForm::TFoundOneForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Found One GeneSpring Copy");
    setFixedSize(407, 151);
    boldlabel("Found one copy in the following directory", this, 56, 8);
    auto* l = new QLabel("Directory", this);
    l->setGeometry(8, 40, 54, 18);
    DirScan = new QLineEdit(this);
    DirScan->setGeometry(64, 38, 337, 21);
    DirScan->setReadOnly(true);
    boldlabel("Do you want to link Zelmarinth to it ?", this, 80, 72);
    BitBtn4 = new QPushButton("Cancel", this);
    BitBtn4->setGeometry(23, 104, 90, 33);
    NoUpdate = new QPushButton("No", this);
    NoUpdate->setGeometry(200, 104, 89, 33);
    YesUpdate = new QPushButton("Yes", this);
    YesUpdate->setGeometry(304, 104, 89, 33);
    YesUpdate->setDefault(true);
    // The numbers are what exec() returns to the walk's found hook, which tests for 2; closing the
    // dialog with Escape also gives 0.
    connect(BitBtn4, &QPushButton::clicked, this, [this] { done(0); });
    connect(NoUpdate, &QPushButton::clicked, this, [this] { done(1); });
    connect(YesUpdate, &QPushButton::clicked, this, [this] { done(2); });
}

TAutoScan::TAutoScan(TMForm* wizard) : QDialog(wizard), wizard_(wizard) {
    setWindowTitle("Auto Search The Genespring Program Folder");
    setFixedSize(384, 169);
    boldlabel("Select the drive on which you install GeneSpring", this, 16, 16);
    ComboDriveKv = new QComboBox(this);
    ComboDriveKv->setGeometry(16, 12 + 22, 353, 21);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 60, 369, 68);
    // The captions take the room their words need.
    DirScan = counter("Current Directory", panel, 120, 8, 100, 114);
    DirLevel = counter("Max Depth", panel, 314, 8, 49, 86);
    DirCount = counter("Directory scanned", panel, 120, 38, 49, 114);
    FileCount = counter("Files scanned", panel, 314, 38, 49, 86);
    FileCount->setText("0");
    BitBtn4 = new QPushButton("Cancel", this);
    BitBtn4->setGeometry(49, 136, 88, 25);
    AutoScanBut = new QPushButton("Scan", this);
    AutoScanBut->setGeometry(248, 136, 89, 25);
    foundone = new TFoundOneForm(this);
    connect(AutoScanBut, &QPushButton::clicked, this, [this] { AutoScanButClick(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
}

TAutoScan::~TAutoScan() {
    // The flag comes before the wait, so the walk ends early. A std::thread destroyed while still
    // joinable would terminate the program.
    scan_.stop = true;
    finishthread();
}

void TAutoScan::finishthread() {
    // The walk may wait for the GUI thread: keep serving it until it ends.
    while (running_.load()) {
        // Joining straight away could deadlock: the walk may be blocked in ongui until this thread
        // handles its call.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    if (thread_.joinable()) thread_.join();
}

void TAutoScan::FillDrives() { FillDrives(scanroots()); }

void TAutoScan::FillDrives(const std::vector<scanroot>& roots) {
    // Kept in the order of the combo box, so that the selected index also picks the root.
    roots_ = roots;
    ComboDriveKv->clear();
    for (const scanroot& r : roots_) ComboDriveKv->addItem(QString::fromStdString(r.label));
    if (!roots_.empty()) ComboDriveKv->setCurrentIndex(0);
    for (QLineEdit* e : {DirScan, DirLevel, DirCount, FileCount}) e->clear();
    FileCount->setText("0");
}

void TAutoScan::ongui(const std::function<void()>& f) {
    // Must be called from the walk's thread; from the GUI thread it would wait for itself. Because
    // it waits, callers may capture their locals by reference.
    QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
}

void TAutoScan::AutoScanButClick() {
    const int i = ComboDriveKv->currentIndex();
    if (i < 0 || i >= static_cast<int>(roots_.size()) || running_.load()) return;
    // Joins the previous, finished walk; assigning to a joinable std::thread would terminate the
    // program.
    finishthread();
    AutoScanBut->setEnabled(false);
    accepted_ = 0;
    scan_.stop = false;
    // Set before the thread starts, so finishthread can't mistake a walk that is just starting for
    // a finished one.
    running_ = true;
    thread_ = std::thread(&TAutoScan::Execute, this, roots_[static_cast<size_t>(i)].path);
}

void TAutoScan::BitBtn4Click() {
    // Only asks the walk to stop; the dialog closes without waiting for it.
    scan_.stop = true;
    reject();
}

void TAutoScan::Execute(std::string root) {
    genespringscan::hooks h;
    h.folder = [this](const std::string& n) { ongui([&] { DirScan->setText(QString::fromStdString(n)); }); };
    h.deepest = [this](int32_t d) { ongui([&] { DirLevel->setText(QString::number(d)); }); };
    h.folders = [this](int32_t c) { ongui([&] { DirCount->setText(QString::number(c)); }); };
    h.files = [this](int32_t c) { ongui([&] { FileCount->setText(QString::number(c)); }); };
    h.found = [this](const std::string& programs) {
        ongui([&] {
            const QString p = QString::fromStdString(programs);
            foundone->DirScan->setText(p);
            // exec() keeps the GUI responsive in its own event loop, while the walk stays blocked
            // until the user has answered.
            const int a = answer ? answer(p) : foundone->exec();
            if (a == 2) {
                ++accepted_;
                wizard_->GSPathEdit->setText(p);
                scan_.stop = true;
            }
        });
    };
    const bool opened = scan_.run(root, h);
    ongui([&] {
        if (!opened) {
            wizard_->ShowMessageDial("Warning", "Error I/O on this drive");
            AutoScanBut->setEnabled(true);
            return;
        }
        // The walk is waiting here, so its totals can be read without a lock.
        DirLevel->setText(QString::number(scan_.deepest));
        FileCount->setText(QString::number(scan_.filecount));
        DirScan->clear();
        AutoScanBut->setEnabled(true);
        // The "not found" message is kept for a walk that ran to its end without a find. After
        // declined finds the dialog stays open for another drive.
        if (scan_.found > 0 || scan_.stop.load()) {
            if (accepted_ > 0) accept();
        } else {
            wizard_->ShowMessageDial("Warning", "No elligible files were found on this hard drive \r\nTry another drive");
        }
    });
    // No ongui call may follow: once this is false, finishthread stops serving events and joins.
    running_ = false;
}

}  // namespace pellisto
