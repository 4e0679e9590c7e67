// The help launcher with the real help browser, headless: F1 and help
// requests start mirevant on a fixture help folder, its history comes back
// naming the page's title, the next request hands history and geometry to
// a new browser, the quit message ends it, strangers on the channel are
// sent away, and a browser that cannot start says so.
#include <signal.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QTest>

#include <cerrno>

#include "frontend/front_state.h"
#include "frontend/help_launcher.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/startup.h"
#include "helpbrowser/help_channel.h"

using namespace zm;

namespace {

constexpr int kWait = 60000;  // a browser's first page starts the web engine's processes
const std::string kSite = std::string(ZM_TEST_DATA) + "/helpsite";

bool running(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

}  // namespace

class help_launcher_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The browsers run headless too; as root their web engine needs its
        // sandbox off.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        inputstate::install();
        setheadlessanswers(true);
        m = new TForm1(parsecommandline({"zelmarinth", "-p8"}));
        QVERIFY(runstartup(*m));
        program = QFileInfo(ZM_PROGRAM).absolutePath().toStdString() + "/mirevant";
        helplauncher::instance().setpaths(program, kSite);
    }
    void cleanupTestCase() {
        m->CloseHelpBrowser();
        fs.QuitNow = true;
        m->requestclose();
        delete m;
    }

    void HelpRequestsKeepTheHistory();
    void StrangersOnTheChannelAreSentAway();
    void ABrowserThatCannotStart();
    void HelpIsOfferedOnlyWhereItLeads();

private:
    TForm1* m = nullptr;
    std::string program;
};

void help_launcher_test::HelpRequestsKeepTheHistory() {
    helplauncher& h = helplauncher::instance();
    // F1 with no graphics window active: the contents.
    m->action("Contexthelp1")->trigger();
    const pid_t first = h.browserpid();
    QVERIFY(running(first));
    QTRY_VERIFY_WITH_TIMEOUT(h.browserconnected(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.historyreply().has_value(), kWait);
    const std::string index = "file://" + kSite + "/index.htm";
    QCOMPARE(*h.historyreply(), "1\r" + index + "\rFixture Index@0\r" + index + "\r");
    QTRY_VERIFY_WITH_TIMEOUT(h.geometryreply().has_value(), kWait);
    const std::string history = *h.historyreply(), geometry = *h.geometryreply();

    // The next request ends that browser and starts one that carries on.
    m->ShowHelpPage("a.htm");
    const pid_t second = h.browserpid();
    QVERIFY(second != first);
    QTRY_VERIFY_WITH_TIMEOUT(!running(first), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.historyreply()->substr(0, 2) == "2\r", kWait);
    const std::string a = "file://" + kSite + "/a.htm";
    // The title is cut before its "@".
    QCOMPARE(*h.historyreply(),
             "2\r" + index + "\rFixture Index@0\r" + index + "\r" + a + "\rPage A @0\r" + a + "\r");
    QCOMPARE(h.requestssent(), 2);
    // The request handed over the first browser's history and geometry.
    QCOMPARE(h.lastrequest(), kSite + "/a.htm\r1," + geometry.substr(0, geometry.size() - 1) + history.substr(1));

    // The quit message ends the browser.
    m->CloseHelpBrowser();
    QTRY_VERIFY_WITH_TIMEOUT(!running(second), kWait);
    QVERIFY(!h.browserconnected());
}

void help_launcher_test::StrangersOnTheChannelAreSentAway() {
    helplauncher& h = helplauncher::instance();
    QVERIFY(!h.channelpath().isEmpty());
    auto* s = new QLocalSocket;
    helpproto::helpconnection c(s);
    std::vector<helpproto::framekind> got;
    connect(&c, &helpproto::helpconnection::received, this,
            [&](helpproto::framekind k, const std::string&) { got.push_back(k); });
    s->connectToServer(h.channelpath());
    QVERIFY(s->waitForConnected(kWait));
    QTRY_COMPARE_WITH_TIMEOUT(got, std::vector<helpproto::framekind>{helpproto::framekind::quit}, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(s->state() == QLocalSocket::UnconnectedState, kWait);
    QVERIFY(!h.browserconnected());
}

void help_launcher_test::ABrowserThatCannotStart() {
    helplauncher& h = helplauncher::instance();
    h.setpaths(kSite + "/no-such-browser", kSite);
    const int32_t before = fs.DialogsShown.load();
    QVERIFY(!h.showhelppage("index.htm"));
    QCOMPARE(fs.DialogsShown.load(), before + 1);
    h.setpaths(program, kSite);
}

void help_launcher_test::HelpIsOfferedOnlyWhereItLeads() {
    helplauncher& h = helplauncher::instance();
    struct offercase {
        std::string program;
        const char* page;
        bool offered;
    };
    const std::string none = kSite + "/no-such-browser";
    const offercase cases[] = {
        {program, "a.htm", true},
        {program, "sub\\untitled.htm", true},  // named the Windows way
        {program, "a.htm#top", true},
        {program, "missing.htm", false},
        {program, "", false},
        {program, "http://example.org/x.htm", true},
        {none, "a.htm", false},  // no help program: every page is dropped
        {none, "http://example.org/x.htm", false},
        {kSite + "/a.htm", "a.htm", false},  // a file that cannot be run
    };
    for (const offercase& c : cases) {
        h.setpaths(c.program, kSite);
        QVERIFY2(h.offers(c.page) == c.offered, c.page);
    }
    h.setpaths(program, kSite);
}

QTEST_MAIN(help_launcher_test)
#include "help_launcher_test.moc"
