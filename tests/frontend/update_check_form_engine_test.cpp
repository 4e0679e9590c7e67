// The "Check for Update" window against a fake update service on
// 127.0.0.1: newer build, same build, unreachable, the proxy letter, and no
// answer shown once the program closes.
#include <QDir>
#include <QTest>

#include "engine/app/chip_application.h"
#include "engine/app/version_check.h"
#include "engine/core/application.h"
#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/update_check_form.h"
#include "tests/support/fake_service.h"

using namespace zm;

namespace {

// Answers every connection with `reply` after reading the request.
struct replyserver : zm_fake_service::fakeserver {
    explicit replyserver(std::string reply) : fakeserver({std::move(reply)}) {}
};
using zm_fake_service::closedport;

// The progress texts are compared straight after the click, with no wait in between, so the click
// itself has to set them. The button coming back marks the end of a check, whether or not the
// service answered.
void runcheck(TNetVerForm& f) {
    f.CheckBut->click();
    QVERIFY(!f.CheckBut->isEnabled());
    QCOMPARE(f.NetVerText->text(), QString("Checking..."));
    QCOMPARE(f.NetVerStatus->text(), QString("This may take a while..."));
    waitwhileserving([&f] { return f.CheckBut->isEnabled(); });
}

}  // namespace

// Each test drives the form's own widgets against a local port. The running program is build 163,
// so a reply of 170 asks for an update and a reply of 163 does not. The engine application is made
// once for the whole run, while init() resets the front state and the service before each test.
class update_check_form_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        guiinvoker::install();
        registerhostcallbacks(0);
        setheadlessanswers(true);
        QVERIFY(createapplication("/opt/zelmarinth/bin/zelmarinth"));
    }
    void cleanupTestCase() {
        deleteapplication();
        resetversionservice();
    }
    void init() {
        fs.reset();
        resetversionservice();
        setversiontimeouts(2000, 500);
    }
    void NewerBuildAsksForAnUpdate();
    void SameBuildIsUpToDate();
    void UnreachableService();
    void ProxyWithAnEmptyPortGoesDirect();
    void NoAnswerOnceTheProgramCloses();
};

void update_check_form_engine_test::NewerBuildAsksForAnUpdate() {
    replyserver server("VERSION=6.0.1\r\nBUILD=170\r\n");
    setversionservice({"127.0.0.1", server.port(), "/cgi/ver", ""});
    TNetVerForm f;
    f.show();
    QCOMPARE(f.ProdNameLabel->text(), QString("Zelmarinth  5.3.4   (Build 163)"));
    QCOMPARE(f.NetVerText->text(), QString("Not checked"));
    runcheck(f);
    QCOMPARE(f.NetVerText->text(), QString("Zelmarinth  6.0.1   (Build 170)"));
    QCOMPARE(f.NetVerStatus->text(), QString("You should update"));
    QCOMPARE(f.CancelBut->text(), QString("Close"));
    // QPixmap::save makes no folders, so the target is made first, relative to the working
    // directory.
    QDir().mkpath("form_shots");
    f.grab().save("form_shots/update_check.png");
}

void update_check_form_engine_test::SameBuildIsUpToDate() {
    // Bare line feeds here and CRLF in the other replies, so both line ends have to be understood.
    replyserver server("VERSION=5.3.4\nBUILD=163\n");
    setversionservice({"127.0.0.1", server.port(), "/cgi/ver", ""});
    TNetVerForm f;
    f.show();
    runcheck(f);
    QCOMPARE(f.NetVerStatus->text(), QString("Your Zelmarinth5 is up to date"));
}

void update_check_form_engine_test::UnreachableService() {
    setversionservice({"127.0.0.1", closedport(), "/cgi/ver", ""});
    TNetVerForm f;
    f.show();
    runcheck(f);
    QCOMPARE(f.NetVerText->text(), QString("Version Unreachable"));
    QCOMPARE(f.NetVerStatus->text(), QString("Unknown"));
    QVERIFY(f.CheckBut->isEnabled());
}

void update_check_form_engine_test::ProxyWithAnEmptyPortGoesDirect() {
    replyserver server("VERSION=6.0.1\r\nBUILD=170\r\n");
    setversionservice({"127.0.0.1", server.port(), "/cgi/ver", ""});
    TNetVerForm f;
    f.show();
    f.ProxyRadio->setChecked(true);
    QVERIFY(f.IPEdit->isEnabled());
    f.IPEdit->setText("10.9.9.9");  // never reached: no port
    f.PortEdit->clear();
    runcheck(f);
    // Build 170 can only have come from the local server, so this status proves a direct request
    // although the proxy button is chosen.
    QCOMPARE(f.NetVerStatus->text(), QString("You should update"));
    QVERIFY(updateproxy().useproxy);
    QCOMPARE(updateproxy().address, std::string("10.9.9.9"));
    QVERIFY(changedupdateproxy());
    f.DirectRadio->setChecked(true);
    QVERIFY(!f.IPEdit->isEnabled());
    QVERIFY(!f.PortLabel->isEnabled());
}

void update_check_form_engine_test::NoAnswerOnceTheProgramCloses() {
    replyserver server("VERSION=6.0.1\r\nBUILD=170\r\n");
    setversionservice({"127.0.0.1", server.port(), "/cgi/ver", ""});
    auto* app = static_cast<chipapplication*>(curapplication);
    {
        // Status 0 must be in place before the click, or a 1 left by an earlier exchange could end
        // the wait below at once. The inner block frees the mutex before the check starts.
        std::lock_guard<std::mutex> l(app->versionstate()->lock);
        app->versionstate()->status = 0;
    }
    TNetVerForm f;
    f.show();
    f.CheckBut->click();
    // Set only after the click, so that closing begins with a check already under way.
    fs.ShutdownUnderway = true;
    // The exchange ends (the engine has the answer); the window keeps
    // "Checking...".
    waitwhileserving([app] { return app->versionstate()->snapshot().status == 1; });
    // The engine can have its answer before the window has handled it. These 100 ms of event loop
    // give a late update the chance to appear, so the comparison cannot pass merely by being
    // early.
    QTest::qWait(100);
    QCOMPARE(f.NetVerText->text(), QString("Checking..."));
    QVERIFY(!f.CheckBut->isEnabled());
}

QTEST_MAIN(update_check_form_engine_test)
#include "update_check_form_engine_test.moc"
