// The main window's preferences with the real engine: what it writes to
// "zm3.ini" from its windows, what it takes back, a failed save, and the
// recent-file entries of the File menu and the wizard's popup.
#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdlib>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/text_log.h"
#include "frontend/wizard_panel.h"

using namespace zm;

namespace {

QString settingsfile(const char* name) { return QString::fromStdString(settingsfolder()) + "/" + name; }

QByteArray readall(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void waitfortask() {
    waitwhileserving([] { return fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
}

QStringList recentcaptions(TForm1* m, const char* kind) {
    QStringList out;
    for (int32_t i = 1; i <= kRecentCount; ++i) {
        QAction* a = m->action(QString("%1%2").arg(kind).arg(i).toLatin1().constData());
        if (a->isVisible()) out << a->text();
    }
    return out;
}

}  // namespace

class main_window_prefs_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void StartWithoutAFile();
    void WrittenFileReadsBack();
    void FailedSaveKeepsTheOldFile();
    void RecentEntriesInMenuAndPopup();
    void RecentEntryOpensItsFile();

private:
    TForm1* m = nullptr;
};

void main_window_prefs_test::initTestCase() {
    inputstate::install();
    setheadlessanswers(true);
    // The settings folder outlives a run of the test: start it empty.
    QDir(settingsfile("zm3.ini")).removeRecursively();
    QFile::remove(settingsfile("zm3.ini"));
    QFile::remove(settingsfile("intr.txt"));
    m = new TForm1(parsecommandline({"zelmarinth", "-b"}));
    QVERIFY(runstartup(*m));
}

void main_window_prefs_test::StartWithoutAFile() {
    // Every setting keeps its start value.
    QCOMPARE(QString::fromStdString(windowstatestring()), QString(17, '2'));
    QCOMPARE(m->recentlist().inuse(), 0);
    QVERIFY(!m->action("RecentSeparator")->isVisible());
    QVERIFY(!m->wizardpanel()->isHidden());
    QVERIFY(!windowgeometry(0).saved());
}

void main_window_prefs_test::WrittenFileReadsBack() {
    m->move(40, 50);
    TTxtLogForm* log = m->textlog();
    log->resize(500, 150);
    log->move(10, 300);
    log->show();
    Tgraphwin* g = graphwindow(0);
    g->resize(650, 450);
    g->move(100, 120);
    g->show();
    g->showMaximized();
    QVERIFY(g->isMaximized());
    for (const char* f : {"/data/one.csv", "/data/two & more.csv", ".POP /data/run.pop"}) m->AddRecentFile(f);
    m->ContextHelpOptClick();  // explanation area off
    QVERIFY(!m->wizardpanel()->explanationshown());
    fs.WelcomeOff = false;
    m->webbrowser = "/usr/bin/browser";
    const int32_t height = m->height();
    const QSize logsize = log->size();

    m->writeinifile();
    const QByteArray file = readall(settingsfile("zm3.ini"));
    QVERIFY(file.startsWith("[WebBrowser]\r\n/usr/bin/browser\r\n[MainWin]\r\n"));
    QVERIFY(!file.contains("\n\n") && !file.contains("\r\r"));
    // The maximised window is saved at its normal bounds.
    QVERIFY2(file.contains("[GrWin]\r\n450\r\n650\r\n100\r\n120\r\n"), file.constData());
    QVERIFY(file.contains("[MainWinWizard]\r\n1\r\n0\r\n"));
    QVERIFY(file.contains("[Welcome]\r\n1\r\n"));
    QVERIFY(file.endsWith("[LastFiles]\r\n/data/one.csv\r\n/data/two & more.csv\r\n.POP /data/run.pop\r\n"));
    const qsizetype date = file.indexOf("[VerChk]\r\n") + 10;
    QCOMPARE(file.mid(date, 23 + 2).right(2), QByteArray("\r\n"));
    QCOMPARE(readall(settingsfile("intr.txt")), QByteArray("192.168.0.1\r\n8080\r\nN\r\n"));

    // Everything changed, then read back.
    m->move(200, 210);
    log->move(300, 20);
    log->hide();
    m->AddRecentFile("/data/one.csv");
    m->ContextHelpOptClick();
    fs.WelcomeOff = true;
    windowgeometry(0) = savedgeometry{};
    m->readinifile();
    QCOMPARE(m->pos(), QPoint(40, 50));
    QCOMPARE(m->height(), height);
    QCOMPARE(log->pos(), QPoint(10, 300));
    QCOMPARE(log->size(), logsize);
    QVERIFY(log->isVisible());
    const savedgeometry& saved = windowgeometry(0);
    QCOMPARE(QRect(saved.left, saved.top, saved.width, saved.height), QRect(100, 120, 650, 450));
    QVERIFY(!m->wizardpanel()->explanationshown());
    QVERIFY(!fs.WelcomeOff.load());
    QVERIFY(m->action("ShowWelcomeOpt")->isChecked());
    QCOMPARE(m->recentlist().entry(1), std::string(".POP /data/run.pop"));
    QCOMPARE(m->recentlist().entry(2), std::string("/data/two & more.csv"));
    QCOMPARE(m->recentlist().entry(3), std::string("/data/one.csv"));
    g->showNormal();
    m->ContextHelpOptClick();
    fs.WelcomeOff = true;
}

void main_window_prefs_test::FailedSaveKeepsTheOldFile() {
    // The old file stays when the new one cannot take its place (here the
    // name is held by a folder, which no rename replaces); the log says so
    // and no temporary file is left behind.
    QFile::remove(settingsfile("zm3.ini"));
    QVERIFY(QDir().mkdir(settingsfile("zm3.ini")));
    QFile::remove(settingsfile("intr.txt"));
    const QStringList before = QDir(QString::fromStdString(settingsfolder())).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    m->writeinifile();
    QVERIFY(QFileInfo(settingsfile("zm3.ini")).isDir());
    QVERIFY(m->textlog()->plaintext().contains("The preferences could not be saved to " + settingsfile("zm3.ini")));
    QCOMPARE(QDir(QString::fromStdString(settingsfolder())).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFile::exists(settingsfile("intr.txt")));  // nothing when zm3.ini failed
    QVERIFY(QDir().rmdir(settingsfile("zm3.ini")));
    // The proxy values of an existing "intr.txt" are kept.
    QFile proxy(settingsfile("intr.txt"));
    QVERIFY(proxy.open(QIODevice::WriteOnly));
    proxy.write("10.1.2.3\n3128\nY\n");
    proxy.close();
    m->writeinifile();
    QCOMPARE(readall(settingsfile("intr.txt")), QByteArray("10.1.2.3\r\n3128\r\nY\r\n"));
}

void main_window_prefs_test::RecentEntriesInMenuAndPopup() {
    const QString longpath = "/data/" + QString(200, 'x') + ".csv";
    m->AddRecentFile(longpath.toStdString());
    const QStringList menu = recentcaptions(m, "LastFileOption");
    QCOMPARE(recentcaptions(m, "WizPopupOpt"), menu);
    QCOMPARE(menu.size(), 4);
    QVERIFY(menu[0].startsWith("&1 /data/xxx"));
    QVERIFY(menu[0].size() < 120);  // shortened for display only
    QCOMPARE(m->recentlist().entry(1), longpath.toStdString());
    QCOMPARE(menu[3], QString("&4 /data/one.csv"));
    QCOMPARE(menu[2], QString("&3 /data/two && more.csv"));
    QVERIFY(m->action("RecentSeparator")->isVisible());
    // Nothing is added in the external-data mode.
    fs.ExternalDataMode = true;
    m->AddRecentFile("/data/other.csv");
    fs.ExternalDataMode = false;
    QCOMPARE(recentcaptions(m, "LastFileOption"), menu);
}

void main_window_prefs_test::RecentEntryOpensItsFile() {
    // The task's own report names the file it read: the population behind
    // ".POP " (task 9), the dataset behind ".DTA " (task 1), a plain entry
    // whole.  Each opened entry goes to the head.  (That ".POP " and ".DTA "
    // skip the loading state is the entry's rule, tested with the list.)
    m->HandleLastFile(".POP /nowhere/run.pop");
    QCOMPARE(m->recentlist().entry(1), std::string(".POP /nowhere/run.pop"));
    waitfortask();
    QVERIFY(m->textlog()->plaintext().contains("Tried to load population from /nowhere/run.pop"));
    const std::string dataset = std::string(ZM_TEST_DATA) + "/header_only.csv";
    m->setWindowTitle("none");
    m->HandleLastFile(".DTA " + dataset);
    QCOMPARE(m->recentlist().entry(1), ".DTA " + dataset);
    waitfortask();
    QVERIFY(m->windowTitle().endsWith("header_only.csv]"));
    // A plain entry from the popup: entry 3 to the head, entry 4 stays.
    m->AddRecentFile(dataset);
    m->AddRecentFile("/data/a.csv");
    m->AddRecentFile("/data/b.csv");
    const std::string fourth = m->recentlist().entry(4);
    m->setWindowTitle("none");
    m->action("WizPopupOpt3")->trigger();
    QCOMPARE(m->recentlist().entry(1), dataset);
    QCOMPARE(m->recentlist().entry(4), fourth);
    waitfortask();
    QVERIFY(m->windowTitle().endsWith("header_only.csv]"));
    // A file the engine will not open leaves the list as it is.
    const QStringList before = recentcaptions(m, "LastFileOption");
    m->action("LastFileOption2")->trigger();  // /data/b.csv: no such file
    waitfortask();
    QCOMPARE(recentcaptions(m, "LastFileOption"), before);
}

QTEST_MAIN(main_window_prefs_test)
#include "main_window_prefs_test.moc"
