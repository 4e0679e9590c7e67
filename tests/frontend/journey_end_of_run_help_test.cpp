// Journey: a run that meets its termination conditions shows the end-of-run
// window; its Help button, offered because the help program and the page
// are installed, opens the page in the real help browser.  Without a help
// program the button is not offered and Ok sits alone in the middle.
#include <signal.h>

#include <QFileInfo>
#include <QTest>

#include <cerrno>

#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/help_launcher.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::waitfortask;

namespace {

constexpr int kWait = 60000;  // a browser's first page starts the web engine's processes

const std::string dataset = std::string(ZM_TEST_DATA) + "/three_clusters_36x4.csv";

}  // namespace

class journey_end_of_run_help_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8", "-a4"}));
        const std::string bin = QFileInfo(ZM_PROGRAM).absolutePath().toStdString();
        program = bin + "/mirevant";
        helpfolder = bin + "/../share/zelmarinth/help/";
        QVERIFY(QFileInfo::exists(QString::fromStdString(helpfolder + "Interface/AlgoStop.htm")));
    }
    void cleanupTestCase() {
        m->CloseHelpBrowser();
        journey::quitprogram(m);
    }
    void EndOfRunHelpOpensItsPage();
    void WithoutAHelpProgramThereIsNoHelpButton();

private:
    void runtoend() {
        m->endmessage()->hide();
        if (!fs.StartOnLoad.load()) m->action("RunafterLoad1")->trigger();
        m->StartFileTask(1, dataset);
        waitfortask();
        QVERIFY(fs.EndMessageShown.load());
        QVERIFY(m->endmessage()->isVisible());
    }
    TForm1* m = nullptr;
    std::string program, helpfolder;
};

void journey_end_of_run_help_test::EndOfRunHelpOpensItsPage() {
    helplauncher& h = helplauncher::instance();
    h.setpaths(program, helpfolder);
    runtoend();
    TEndMsgForm* end = m->endmessage();
    QVERIFY(end->helpbutton()->isVisible());
    QCOMPARE(end->helpbutton()->text(), QString("Help"));
    QCOMPARE(end->okbutton()->x(), 47);
    QTest::mouseClick(end->helpbutton(), Qt::LeftButton);
    QVERIFY(h.browserpid() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(h.browserconnected(), kWait);
    // The browser reports the page it shows.
    QTRY_VERIFY_WITH_TIMEOUT(h.historyreply().has_value() &&
                                 h.historyreply()->find("/Interface/AlgoStop.htm") != std::string::npos,
                             kWait);
    QCOMPARE(h.lastrequest().substr(0, h.lastrequest().find('\r')), helpfolder + "Interface/AlgoStop.htm");
    m->CloseHelpBrowser();
}

void journey_end_of_run_help_test::WithoutAHelpProgramThereIsNoHelpButton() {
    helplauncher::instance().setpaths(helpfolder + "no-such-program", helpfolder);
    runtoend();
    TEndMsgForm* end = m->endmessage();
    QVERIFY(!end->helpbutton()->isVisible());
    QCOMPARE(end->okbutton()->x(), 93);
    QTest::mouseClick(end->okbutton(), Qt::LeftButton);
    QVERIFY(!end->isVisible());
    // Escape (Ok is the cancel button) and Enter (on the focused Ok) close it
    // as the click does.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        runtoend();
        // It comes up as the active window, so the keys reach it.
        QVERIFY(QTest::qWaitForWindowActive(end));
        QVERIFY(end->okbutton()->hasFocus());
        QTest::keyClick(end, key);
        QVERIFY2(!end->isVisible(), qPrintable(QString::number(int(key), 16)));
    }
}

QTEST_MAIN(journey_end_of_run_help_test)
#include "journey_end_of_run_help_test.moc"
