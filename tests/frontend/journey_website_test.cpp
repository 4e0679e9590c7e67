// Journey: the demonstration data clustered, then File > "Save As..." opens
// "Choose Save Option", whose "Save HTML" publishes the clustering as a web
// site into a folder the user picks: "Save as website" (Save), the folder
// dialog, "Generate 3D" (Ok) and the browser question (No).  The site must
// be whole: the shipped pictures and the 3D viewer copied, a page per
// cluster, and every link and picture of every page leading to a written
// file or an outside address.  The program is started by its bare name, as
// from the PATH, so its own path says nothing about where it is installed.
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/wizard_panel.h"
#include "tests/frontend/journey_kit.h"
#include "tests/support/site_links.h"

using namespace zm;
using journey::choosefile;

namespace {

// The visible engine dialog window titled `title`, or null.
Tgraphwin* visibledialog(const QString& title) {
    for (int32_t i = 1; i < kSlotCount; ++i)
        if (Tgraphwin* w = graphwindow(i); w && w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// A click on an engine dialog: its buttons follow the press until the
// button is up, handling the window's events meanwhile, so the release is
// queued first and arrives during the press.
void pressnow(QWidget* w, int x, int y) {
    const QPointF at(x, y);
    QCursor::setPos(w->mapToGlobal(QPoint(x, y)));  // the press follows the pointer
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

// The click, from a timer of its own: the dialogs it opens run inside it,
// and a timer does not fire again while its own handler runs.
void click(QWidget* w, int x, int y) {
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, [target, x, y] {
        if (target) pressnow(target, x, y);
    });
}

}  // namespace

class journey_website_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void SaveHtmlWritesASiteWhoseLinksResolve();
    void cleanupTestCase();

private:
    TForm1* m = nullptr;
};

void journey_website_test::initTestCase() {
    inputstate::install();
    setheadlessanswers(true);
    // Six clusters of the demonstration data, started on load.
    static QTemporaryDir params;
    QVERIFY(params.isValid());
    const QString file = params.filePath("demo_zelprm.txt");
    QVERIFY(journey::writedemoparameters(file));
    const std::string demo = std::string(ZM_DEMO_DATA) + "/demo.csv";
    m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-r", "-l" + demo, "@", "-f" + file.toStdString()}));
    QVERIFY(runstartup(*m));
    waitwhileserving([] { return fs.WelcomeDone.load(); });
}

void journey_website_test::SaveHtmlWritesASiteWhoseLinksResolve() {
    // Once the run shows solutions, the user stops it.
    waitwhileserving([this] {
        return m->wizardpanel()->look("MainWizStopBut") == buttonlook::on && fs.PopInitTotal.load() > 0 &&
               fs.PopInitDone.load() >= fs.PopInitTotal.load();
    });
    m->wizardpanel()->button("MainWizStopBut")->click();
    waitwhileserving([this] {
        return fs.TaskCode.load() == 0 && runthreadfinished() && m->action("SaveSolution1")->isEnabled();
    });
    waitforrunthread();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath("site");
    QVERIFY(QDir().mkpath(site));

    // From here the user answers every window.
    setheadlessanswers(false);
    // The user's answers, in order; each is given once its window shows,
    // the step counted before the answer runs the windows it opens.
    QStringList seen;
    int step = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* folder = qobject_cast<QFileDialog*>(modal);
        auto* box = qobject_cast<TYnHelpDialog*>(modal);
        switch (step) {
            case 0:
                if (Tgraphwin* w = visibledialog("Choose Save Option")) {
                    seen << w->windowTitle();
                    ++step;
                    click(w, 360 - 80 + 35, 105 + 8);  // Save HTML
                }
                break;
            case 1:
                if (Tgraphwin* w = visibledialog("Save as website")) {
                    seen << w->windowTitle();
                    ++step;
                    click(w, 400 - 35, 232 - 16);  // Save
                }
                break;
            case 2:
                if (folder && folder->isVisible()) {
                    seen << "folder: " + folder->windowTitle();
                    ++step;
                    choosefile(folder, site);
                }
                break;
            case 3:
                if (Tgraphwin* w = visibledialog("Generate 3D")) {
                    seen << w->windowTitle();
                    ++step;
                    click(w, 400 - 35, 180 - 16);  // Ok
                }
                break;
            case 4:
                if (box && box->isVisible()) {
                    seen << "question: " + box->label()->text();
                    ++step;
                    QTimer::singleShot(0, box, [box] { box->nobutton()->click(); });
                }
                break;
            case 5:
                // Back in the save dialog once the question is gone.
                if (Tgraphwin* w = visibledialog("Choose Save Option"); w && !box && !visibledialog("Generate 3D")) {
                    ++step;
                    click(w, 360 / 2, 485 - 16);  // Cancel
                }
                break;
            default: break;
        }
    });
    driver.start();
    m->action("SaveSolution1")->trigger();  // File > Save As...
    waitwhileserving([&] { return step == 6 && fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
    driver.stop();

    const QStringList expected = {"Choose Save Option", "Save as website", "folder: Select html file folder",
                                  "Generate 3D", "question: Display html files in your browser ?"};
    QCOMPARE(seen, expected);
    // The site: the shipped pictures, the viewer, the pages.
    for (const char* name : {"index.html", "index3D.html", "cluster0.html", "cluster5.html", "Images/ZM5.gif",
                             "Images/ButHelpUp.gif", "Images/ButBackUp.gif", "Images/background.gif",
                             "Images/IndexHelp.html", "Java Classes/ZMJava3DViewer/zm3dviewer.js",
                             "GRPPictures/Grp0.jpg", "GRPPictures/SmGrp0.jpg"})
        QVERIFY2(QFileInfo(QDir(site).filePath(name)).size() > 0, name);
    QVERIFY(!QFileInfo::exists(QDir(site).filePath("cluster6.html")) ||
            QFileInfo::exists(QDir(site).filePath("GRPPictures/Grp6.jpg")));
    const std::vector<std::string> broken = zm_site_test::brokenlinks(site.toStdString());
    QVERIFY2(broken.empty(), broken.empty() ? "" : broken.front().c_str());
    // The 3D page holds the scene its viewer shows.
    QFile page(QDir(site).filePath("index3D.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    QVERIFY(text.contains("var zm3dmodeltext = \"") && text.contains("NBRPOINTS 600"));
    QVERIFY(text.contains("<canvas class=\"zm3dview\""));
}

// The user quits; the program ends as it does for the user.
void journey_website_test::cleanupTestCase() {
    setheadlessanswers(true);
    m->requestclose();
    waitwhileserving([this] { return m->mainwindowfreed(); });
    QVERIFY(runthreadfinished());
    delete m;
    m = nullptr;
}

QTEST_MAIN(journey_website_test)
#include "journey_website_test.moc"
