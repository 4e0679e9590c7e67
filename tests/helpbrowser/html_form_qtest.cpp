// The help window over a real web view, headless: links, Back and Forward,
// the pop-ups, the link filter's outside addresses, requests, scroll
// positions and the replies it sends over the channel.  The window is
// saved as help_browser.png beside the test program for a look by eye.
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "helpbrowser/help_channel.h"
#include "helpbrowser/html_form.h"

using mirevant::THtmlForm;

namespace {

const QString kSite = QString(ZM_TEST_DATA) + "/helpsite";
constexpr int kWait = 60000;  // a first page starts the web engine's processes

QString fileurl(const QString& rel) { return QUrl::fromLocalFile(kSite + "/" + rel).toString(); }

// Clicks the link with that id as the user would.
void click(THtmlForm& f, const char* id) {
    f.view()->page()->runJavaScript(QString("document.getElementById('%1').click();").arg(id));
}

int scrolly(THtmlForm& f) { return static_cast<int>(f.view()->page()->scrollPosition().y()); }

}  // namespace

class html_form_qtest : public QObject {
    Q_OBJECT
private slots:
    void LinksBackForwardAndPopups();
    void OutsideAndRefusedAddressesKeepThePage();
    void ScrollPositionsComeBack();
    void RequestsBringHistoryAndGeometry();
    void RepliesGoOverTheChannel();
};

void html_form_qtest::LinksBackForwardAndPopups() {
    THtmlForm f(false, kSite + "/index.htm");
    f.setopener([](const std::string&) {});
    f.show();
    QVERIFY(!f.HtmlBackBut->isEnabled());
    QVERIFY(!f.HtmlForwdBut->isEnabled());
    QVERIFY(f.HtmlTopBut->isVisible());
    QVERIFY(!f.Edit1->isVisible());

    // The top page comes by itself a second after the start.
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 1, kWait);
    QCOMPARE(f.windowTitle(), QString("Fixture Index"));
    QCOMPARE(f.history().count(), 1);
    QCOMPARE(f.history().entry(1).location, fileurl("index.htm").toStdString());

    click(f, "a");
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 2, kWait);
    QCOMPARE(f.windowTitle(), QString("Page A @ first"));
    click(f, "b");
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 3, kWait);
    QCOMPARE(f.history().count(), 3);
    QVERIFY(f.HtmlBackBut->isEnabled());
    QVERIFY(!f.HtmlForwdBut->isEnabled());

    QTest::mouseClick(f.HtmlBackBut, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 4, kWait);
    QCOMPARE(f.history().position(), 2);
    QCOMPARE(f.windowTitle(), QString("Page A @ first"));
    QVERIFY(f.HtmlForwdBut->isEnabled());
    QVERIFY(f.HtmlForwdHistBut->isEnabled());

    QTest::keyClick(&f, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 5, kWait);
    QCOMPARE(f.history().position(), 3);
    QCOMPARE(f.history().count(), 3);

    // Back two entries through the pop-up, then a link drops the newer two.
    f.HtmlBackHistButClick(1);
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 6, kWait);
    QCOMPARE(f.history().position(), 1);
    QCOMPARE(f.windowTitle(), QString("Fixture Index"));
    click(f, "untitled");
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 7, kWait);
    QCOMPARE(f.history().count(), 2);
    QCOMPARE(f.history().position(), 2);
    // An "Untitled Document" shows its address in the pop-ups.
    QTest::keyClick(&f, Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 8, kWait);
    QCOMPARE(f.history().forwarditems().at(0), fileurl("sub/untitled.htm").toStdString());

    // Top goes to the top page as a new entry.
    f.HtmlTopButClick();
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 9, kWait);
    QCOMPARE(f.history().count(), 2);
    QCOMPARE(f.history().entry(2).location, fileurl("index.htm").toStdString());

    const QString png = QString(ZM_TEST_OUTPUT) + "/help_browser.png";
    QVERIFY(f.grab().save(png));
}

void html_form_qtest::OutsideAndRefusedAddressesKeepThePage() {
    THtmlForm f(true, kSite + "/index.htm");
    std::vector<std::string> opened;
    f.setopener([&](const std::string& a) { opened.push_back(a); });
    f.show();
    QVERIFY(f.Edit1->isVisible());
    f.HtmlTopButClick();
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 1, kWait);
    QCOMPARE(f.Edit1->text(), fileurl("index.htm"));

    // A web site opens outside; a file beside the help folder and a mail
    // address go nowhere.  The last click, to a help page, shows that the
    // others were taken before it.
    for (const char* id : {"outside", "escape", "mail", "a"}) click(f, id);
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 2, kWait);
    QCOMPARE(opened, std::vector<std::string>{"http://example.org/zelmarinth"});
    QCOMPARE(f.history().count(), 2);
    QCOMPARE(f.windowTitle(), QString("Page A @ first"));
    QCOMPARE(f.view()->url().toString(), fileurl("a.htm"));

    f.BitBtn1Click();
    QCOMPARE(opened.back(), fileurl("a.htm").toStdString());
}

void html_form_qtest::ScrollPositionsComeBack() {
    THtmlForm f(false, kSite + "/index.htm");
    f.setopener([](const std::string&) {});
    f.show();
    f.ReadHelpRequest((kSite + "/a.htm").toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 1, kWait);
    f.view()->page()->runJavaScript("window.scrollTo(0, 1200);");
    QTRY_COMPARE_WITH_TIMEOUT(scrolly(f), 1200, kWait);
    QCOMPARE(f.scrollposition(), 1200);
    click(f, "b");
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 2, kWait);
    QCOMPARE(f.history().entry(1).scroll, 1200);
    f.HtmlBackButClick();
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 3, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(scrolly(f), 1200, kWait);
}

void html_form_qtest::RequestsBringHistoryAndGeometry() {
    THtmlForm f(false, kSite + "/index.htm");
    std::vector<std::string> opened;
    f.setopener([&](const std::string& a) { opened.push_back(a); });
    f.show();
    // The history of an earlier browser: position 1 of 2, and a page.
    const std::string a = fileurl("a.htm").toStdString(), b = fileurl("b.htm").toStdString();
    const std::string request = (kSite + "/index.htm").toStdString() + "\r1,30,40,700,500,0\r" + a + "\rPage A@0\r" +
                                a + "\r" + b + "\rPage B@0\r" + b + "\r";
    f.ReadHelpRequest(request);
    QCOMPARE(f.pos(), QPoint(30, 40));
    QCOMPARE(f.size(), QSize(700, 500));
    QCOMPARE(f.history().count(), 2);
    QCOMPARE(f.history().position(), 1);
    QVERIFY(f.HtmlForwdBut->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 1, kWait);
    // Appended after the last entry, not cut at the position.
    QCOMPARE(f.history().count(), 3);
    QCOMPARE(f.history().position(), 3);
    QCOMPARE(f.windowTitle(), QString("Fixture Index"));

    // The page alone: history as it was, the new page appended.
    f.ReadHelpRequest((kSite + "/b.htm").toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 2, kWait);
    QCOMPARE(f.history().count(), 4);

    // A "file:///" page goes to the desktop's browser; the window keeps its
    // page.
    f.ReadHelpRequest("file:///tmp/published/index.htm");
    f.ReadHelpRequest("file:///tmp/published/data.csv");
    // So does a web site; the page it asked for does not count as a
    // request for the next page.
    f.ReadHelpRequest("http://example.org/news");
    QCOMPARE(opened, (std::vector<std::string>{"file:///tmp/published/index.htm", "http://example.org/news"}));
    QVERIFY(!f.history().request());
    click(f, "index");
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 3, kWait);
    QCOMPARE(f.history().count(), 5);
    QCOMPARE(f.history().entry(4).requested, b);
}

void html_form_qtest::RepliesGoOverTheChannel() {
    QLocalServer server;
    const QString name = QString("zm-help-qtest-%1").arg(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    QVERIFY(server.listen(name));
    THtmlForm f(false, kSite + "/index.htm");
    f.setopener([](const std::string&) {});
    auto* s = new QLocalSocket;
    s->connectToServer(server.fullServerName());
    f.attachchannel(new helpproto::helpconnection(s));
    QVERIFY(server.waitForNewConnection(kWait));
    helpproto::helpconnection front(server.nextPendingConnection());
    std::vector<helpproto::frame> got;
    connect(&front, &helpproto::helpconnection::received, this,
            [&](helpproto::framekind k, const std::string& t) { got.push_back({k, t}); });
    f.show();

    front.send(helpproto::framekind::request, (kSite + "/b.htm").toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(f.completions(), 1, kWait);
    auto last = [&](helpproto::framekind k) -> std::string {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if (it->kind == k) return it->text;
        return "";
    };
    const std::string b = fileurl("b.htm").toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(last(helpproto::framekind::history), "1\r" + b + "\rPage B@0\r" + b + "\r", kWait);
    f.resize(640, 300);
    QTRY_VERIFY_WITH_TIMEOUT(last(helpproto::framekind::geometry).find(",640,300,0\r") != std::string::npos, kWait);
}

QTEST_MAIN(html_form_qtest)
#include "html_form_qtest.moc"
