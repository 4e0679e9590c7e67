// The version-update check against a fake update service (and a fake
// proxy) on 127.0.0.1: the request bytes, replies split across reads,
// silent closes, refusals, no answer, the silent check's order of attempts,
// the interactive check's texts and the reminder's period.
#include "engine/app/version_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/app/update_version.h"
#include "engine/app/zm_preferences.h"
#include "engine/data/internet_query.h"
#include "tests/support/fake_service.h"
#include "tests/support/model_host.h"

namespace {

using zm_model_test::recordinghost;
using zm_model_test::tempfolder;

using zm_fake_service::fakeserver;
int32_t refusedport() { return zm_fake_service::closedport(); }

// Both strings reach the request body as "Version=4.1/2.13/1.9 (5.3.4)", the second one in
// brackets.
const versionidentity identity{"4.1/2.13/1.9", "5.3.4"};
const std::string answer = "HTTP/1.1 200 OK\r\n\r\nVERSION=6.0.1\r\nBUILD=170\r\n";

// The service, connection settings, timeouts and hooks are set through free functions and outlive
// a test, so both SetUp and TearDown reset the service. The results are held by shared_ptr because
// the check may run on a thread of its own. GoogleTest builds a new fixture per test, so results
// and console record start fresh.
class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetversionservice();
        // The values are milliseconds. They are short because the "no answer" case ends only when
        // a wait runs out.
        setversiontimeouts(2000, 300);
    }
    void TearDown() override {
        resetversionservice();
        setupdatedialog(nullptr);
        setbrowserspawner(nullptr);
    }
    // The last field is the address of the update page. Left empty, a check can still run, but "Go
    // to update" has nothing to open.
    void direct(int32_t port) { setversionservice({"127.0.0.1", port, "/cgi/ver", ""}); }
    std::shared_ptr<versionresults> results = std::make_shared<versionresults>();
    recordinghost host;
};

TEST_F(VersionCheckTest, NothingIsOfferedUnlessTheBuildNamesAService) {
    EXPECT_FALSE(versionserviceconfigured());
    tempfolder prefs;
    zm3application app(prefs.path());
    EXPECT_FALSE(app.netversionavailable());
    EXPECT_EQ(app.checkversion(0, 0), 1);
    EXPECT_EQ(app.checkversion(1, 0), 0);
    // Naming a service is enough to make the check available; no server is started in this test.
    direct(80);
    EXPECT_TRUE(app.netversionavailable());
}

// These bytes are pinned exactly, including the blank before some line ends. Content-length counts
// the body alone: the direct body has 52 characters, yet 55 bytes follow the blank line, because a
// line end and a zero byte come after it. The zero is appended as std::string(1, '\0') because a C
// string literal would end at it.
TEST_F(VersionCheckTest, RequestBytesDirectAndThroughAProxy) {
    const versionservice s{"updates.example", 80, "/cgi-bin/ver.pl", ""};
    const std::string body = "Version=4.1/2.13/1.9 (5.3.4)&SubIP=10.0.0.5&Proxy=No";
    EXPECT_EQ(versionrequestbytes(s, identity, "10.0.0.5", "", 0),
              "POST /cgi-bin/ver.pl HTTP/1.1 \r\nHost: updates.example\r\nContent-length: " +
                  std::to_string(body.size()) + " \r\n\r\n" + body + "\r\n" + std::string(1, '\0'));
    const std::string proxied = "Version=4.1/2.13/1.9 (5.3.4)&SubIP=10.0.0.5&Proxy=Yes gate [3128]";
    // Through a proxy the request line carries the full address, since the proxy has to learn
    // where to forward it. The Host line still names the service, and the body reports the proxy
    // with its port in square brackets.
    EXPECT_EQ(versionrequestbytes(s, identity, "10.0.0.5", "gate", 3128),
              "POST http://updates.example/cgi-bin/ver.pl HTTP/1.1 \r\nHost: updates.example\r\nContent-length: " +
                  std::to_string(proxied.size()) + " \r\n\r\n" + proxied + "\r\n" + std::string(1, '\0'));
    // A line break typed into the proxy's name cannot start a line.
    EXPECT_EQ(versionrequestbytes(s, identity, "1.2.3.4", "a\r\nX: y", 1).find("\r\nX: y"), std::string::npos);
}

TEST_F(VersionCheckTest, RepliesAreReadLineByLine) {
    struct replycase {
        const char* name;
        std::string text;
        bool ended;
        bool version;
        std::string expected;
        bool build;
        int32_t buildvalue;
    };
    // The second argument of parseversionreply says whether the reply has ended. "BUILD=17"
    // without a line end may be the start of 170, so it is refused while more can come and taken
    // as 17 once the reply is over. 99999999999 does not fit an int32_t and counts as no build,
    // while the version beside it stays valid. No HTTP header is needed for a line to be found.
    const std::vector<replycase> cases = {
        {"crlf", "VERSION=6.0.1\r\nBUILD=170\r\n", true, true, "6.0.1", true, 170},
        {"no version", "HTTP/1.1 200 OK\r\n\r\nnothing here\r\n", true, false, "", false, 0},
        {"build cut by the read", "VERSION=6\nBUILD=17", false, true, "6", false, 0},
        {"build at the end", "VERSION=6\nBUILD=17", true, true, "6", true, 17},
        {"build too large", "VERSION=6\nBUILD=99999999999\n", true, true, "6", false, 0},
        {"version without line end", "VERSION=6.1", true, true, "6.1", false, 0},
        {"control bytes dropped", std::string("VERSION=6\x01.2\t\n"), true, true, "6.2", false, 0},
    };
    for (const replycase& c : cases) {
        SCOPED_TRACE(c.name);
        const versionreply r = parseversionreply(c.text, c.ended);
        EXPECT_EQ(r.versionfound && r.versioncomplete, c.version);
        EXPECT_EQ(r.version, c.expected);
        EXPECT_EQ(r.buildfound, c.build);
        // The number is compared only where a build is expected; without one, just the flag
        // matters.
        if (c.build) {
            EXPECT_EQ(r.build, c.buildvalue);
        }
    }
    // An overlong version is cut to its first 1023 characters, not refused.
    const versionreply longline = parseversionreply("VERSION=" + std::string(2000, 'v') + "\n", true);
    EXPECT_EQ(longline.version.size(), 1023u);
}

TEST_F(VersionCheckTest, DirectExchangeGathersSplitReplies) {
    // The cuts fall inside "VERSION", between the two bytes of a line end and inside the number.
    // Judging each read by itself would miss the version and could take the build as 1 instead of
    // 170.
    fakeserver server({"HTTP/1.1 200 OK\r\n\r\nVERS", "ION=6.0.1\r", "\nBUILD=1", "70\r\n"});
    direct(server.port());
    EXPECT_EQ(VersionRequest(results, identity, nullptr, 0, false), 0);
    EXPECT_EQ(results->status, 1);
    EXPECT_EQ(results->version, "6.0.1");
    EXPECT_EQ(results->build, 170);
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    // The address after SubIP depends on the machine, so it is lifted from the received request
    // and used to build the expected one. An smatch holds iterators into the searched string, so
    // request must be a named string that lives as long as m.
    const std::smatch m = [&] {
        std::smatch s;
        std::regex_search(request, s, std::regex("SubIP=([0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+)&"));
        return s;
    }();
    // Size 2 is the whole match plus the one group. A failed search leaves the size at 0, and m[1]
    // would then hold no address.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(request, versionrequestbytes(currentversionservice(), identity, m[1].str(), "", 0));
    EXPECT_TRUE(host.printed("DirectConeection\n", 0x01808080));
    EXPECT_TRUE(host.printed("Distant version 6.0.1.\n", 0x00808080));
}

TEST_F(VersionCheckTest, ExchangeThroughAProxy) {
    fakeserver proxy({answer});
    // The service's name need not resolve: the connection goes to the proxy on the loopback
    // address, and the name travels only inside the request.
    setversionservice({"updates.example", 80, "/cgi/ver", ""});
    EXPECT_EQ(VersionRequest(results, identity, "127.0.0.1", proxy.port(), false), 0);
    EXPECT_EQ(results->status, 1);
    ASSERT_EQ(proxy.requests().size(), 1u);
    const std::string request = proxy.requests()[0];
    // Start and end are compared separately because the local address between them varies. rfind
    // with position 0 looks for a match at the very start only.
    EXPECT_EQ(request.rfind("POST http://updates.example/cgi/ver HTTP/1.1 \r\nHost: updates.example\r\n", 0), 0u);
    const std::string tail = "&Proxy=Yes 127.0.0.1 [" + std::to_string(proxy.port()) + "]\r\n" + std::string(1, '\0');
    EXPECT_EQ(request.substr(request.size() - tail.size()), tail);
    EXPECT_TRUE(host.printed("Server 127.0.0.1 Port=" + std::to_string(proxy.port()) + "\n", 0x01808080));
}

// A connection that was made but brought no version returns 0 with status 2, so the return value
// alone does not mean success; callers must look at the status.
TEST_F(VersionCheckTest, AnswersWithoutAVersion) {
    struct endcase {
        const char* name;
        fakeserver::mode mode;
        std::vector<std::string> pieces;
    };
    const std::vector<endcase> cases = {{"silent close", fakeserver::reply, {}},
                                        {"no VERSION line", fakeserver::reply, {"HTTP/1.1 404 Not Found\r\n\r\n"}},
                                        {"no answer", fakeserver::hold, {}}};
    for (const endcase& c : cases) {
        SCOPED_TRACE(c.name);
        fakeserver server(c.pieces, c.mode);
        direct(server.port());
        // These marks show that a fruitless exchange leaves an earlier version and build in place.
        results->version = "kept";
        results->build = 5;
        EXPECT_EQ(VersionRequest(results, identity, nullptr, 0, false), 0);
        EXPECT_EQ(results->status, 2);
        EXPECT_EQ(results->version, "kept");
        EXPECT_EQ(results->build, 5);
    }
}

// A refused connection returns 1 with status 3, which keeps it apart from a service that accepted
// but gave no version.
TEST_F(VersionCheckTest, RefusedConnectionsTakeNoExchange) {
    direct(refusedport());
    EXPECT_EQ(VersionRequest(results, identity, nullptr, 0, false), 1);
    EXPECT_EQ(results->status, 3);
    EXPECT_TRUE(host.printed("Connect failed.\n", 0x000000FF));
    EXPECT_TRUE(host.printed("Connect\n", 0x00808080));
}

// The return value is the number of connections tried, and trying stops at the first that answers.
// The settings hold the user's proxy and port, the system proxy and port, then the proxy-first
// flag.
TEST_F(VersionCheckTest, SilentCheckTriesTheConnectionsInOrder) {
    fakeserver service({answer});
    fakeserver system({answer});
    const int32_t refused = refusedport();
    // Proxy first: the user's proxy (refused), then direct, which answers.
    direct(service.port());
    setversionconnection({"127.0.0.1", refused, "127.0.0.1", system.port(), 1});
    EXPECT_EQ(silentversioncheck(results, identity), 2);
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(system.requests().size(), 0u);
    EXPECT_EQ(results->status, 1);
    // Direct first: direct (refused), the user's proxy (refused), then the
    // system proxy.
    direct(refused);
    setversionconnection({"127.0.0.1", refused, "127.0.0.1", system.port(), 0});
    EXPECT_EQ(silentversioncheck(results, identity), 3);
    EXPECT_EQ(system.requests().size(), 1u);
    // Nothing is printed by a silent check.
    EXPECT_TRUE(host.console.empty());
    // A user proxy without a port connects directly; no system proxy: two.
    setversionconnection({"127.0.0.1", 0, "", 0, 1});
    // The direct service is still the refused port here, so both attempts fail and the count is 2.
    EXPECT_EQ(silentversioncheck(results, identity), 2);
}

// netversion returns the build as text, or null when it only stores settings or the check fails.
// Ports arrive as text and are read up to the first non-digit, so "3128x" gives 3128. Mode -2
// stores proxy first, -1 stores direct first, and 0 runs the check.
TEST_F(VersionCheckTest, InteractiveCheckOfTheApplication) {
    fakeserver server({answer});
    direct(server.port());
    tempfolder prefs;
    zm3application app(prefs.path());
    const char* version = "untouched";
    // A negative mode only stores the settings: -2 proxy first.
    EXPECT_EQ(app.netversion(&version, "gate", "3128x", "sys", "81", -2), nullptr);
    EXPECT_EQ(currentversionconnection().proxyfirst, 1);
    EXPECT_EQ(currentversionconnection().userport, 3128);
    EXPECT_EQ(currentversionconnection().systemport, 81);
    EXPECT_EQ(app.netversion(&version, "gate", "3128", "", "", -1), nullptr);
    EXPECT_EQ(currentversionconnection().proxyfirst, 0);
    const char* build = app.netversion(&version, "", "", "", "", 0);
    ASSERT_NE(build, nullptr);
    EXPECT_STREQ(build, "170");
    EXPECT_STREQ(version, "Zelmarinth  6.0.1");
    EXPECT_TRUE(host.printed("cgiversionok 1 cgiversionstring 6.0.1 cgibuild 170\n", 0x01007F00));
    // Unreachable: null, and the version text reads "Error".
    direct(refusedport());
    EXPECT_EQ(app.netversion(&version, "", "", "", "", 0), nullptr);
    EXPECT_STREQ(version, "Error");
}

// An application's silent check runs on a thread of its own that ends with
// the application: a check waiting on a service that never answers (its
// timeouts a minute) is stopped and joined when the application goes, so
// it never outlives the program or the library it runs in.
TEST_F(VersionCheckTest, TheSilentCheckEndsWithItsApplication) {
    int32_t port = 0;
    // A bare listener stands in for the fake server, so the test itself decides when to accept and
    // can withhold the reply.
    const int listener = zm_fake_service::boundloopback(&port);
    ASSERT_EQ(listen(listener, 1), 0);
    direct(port);
    setversiontimeouts(60000, 60000);
    tempfolder prefs;
    // Held by pointer so that the test can destroy the application while its check is still
    // waiting.
    auto app = std::make_unique<zm3application>(prefs.path());
    EXPECT_EQ(app->checkversion(0, -1), 1);
    // The request arrives whole (it ends with a zero byte): the check now
    // waits for the reply.
    const int c = accept(listener, nullptr, nullptr);
    ASSERT_GE(c, 0);
    std::string request;
    char buffer[4096];
    // One request may arrive over several reads, so reading goes on until the closing zero byte. A
    // read of 0 or less means the connection ended early and fails the test.
    while (request.empty() || request.back() != '\0') {
        const ssize_t n = recv(c, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        request.append(buffer, size_t(n));
    }
    EXPECT_TRUE(silentversioncheckrunning());
    // With both timeouts at a minute, the check cannot end by itself here, so the running flag
    // being false right after this line shows the destructor stopped it.
    app.reset();
    EXPECT_FALSE(silentversioncheckrunning());
    // Its connection is closed, and it tried no other one.
    EXPECT_EQ(recv(c, buffer, sizeof buffer, 0), 0);
    close(c);
    pollfd p{listener, POLLIN, 0};
    // A timeout of 0 asks without waiting; a result of 0 means no further connection is queued on
    // the listener.
    EXPECT_EQ(poll(&p, 1, 0), 0);
    close(listener);
}

// The hooks below are lambdas that capture nothing, so what they record and return lives outside
// the test body. These values survive the test and have to be reset by hand.
int32_t dialogs = 0;
int32_t dialogcode = 0;
std::string shownyours, shownlatest;

TEST_F(VersionCheckTest, ReminderComesOnceAPeriod) {
    // Stands in for the user: it records both texts, picks the weekly period and returns the
    // chosen button, where 1 is "Go to update".
    setupdatedialog([](const std::string& yours, const std::string& latest, uint8_t* weekly) {
        ++dialogs;
        shownyours = yours;
        shownlatest = latest;
        *weekly = 1;
        return dialogcode;
    });
    static std::vector<std::string> opened;
    setbrowserspawner([](const char*, const char* address) -> int32_t {
        opened.emplace_back(address);
        return 0;
    });
    tempfolder folder;
    ZMPreferences prefs(folder.path());
    results->status = 1;
    results->build = 170;
    results->version = "6.0.1";
    struct remindcase {
        const char* name;
        int32_t y, m, d;  // the stored reminder date
        uint8_t period;
        int32_t status, serverbuild;
        bool shown;
    };
    // Today is 18 December 2026 in each case. Period 1 waits 7 days, so 11 December is due and 12
    // December is not. Period 0 waits 31 days: from 17 November it is 13 + 18 = 31, from 18
    // November only 30. A date of zeros means never reminded. The server's build must differ from
    // the running 163, and status must report a found version.
    const std::vector<remindcase> cases = {
        {"weekly, 6 days", 2026, 12, 12, 1, 1, 170, false},
        {"weekly, 7 days", 2026, 12, 11, 1, 1, 170, true},
        {"monthly, 30 days", 2026, 11, 18, 0, 1, 170, false},
        {"monthly, 31 days", 2026, 11, 17, 0, 1, 170, true},
        {"never reminded", 0, 0, 0, 0, 1, 170, true},
        {"same build", 0, 0, 0, 0, 1, 163, false},
        {"no check yet", 0, 0, 0, 0, 0, 170, false},
    };
    for (const remindcase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs = 0;
        prefs.lastcheckyea = c.y;
        prefs.lastcheckmon = c.m;
        prefs.lastcheckday = c.d;
        prefs.vercheckperiod = c.period;
        results->status = static_cast<uint8_t>(c.status);
        results->build = c.serverbuild;
        EXPECT_EQ(remindnewversion(prefs, results, "5.3.4", "163", 2026, 12, 18), c.shown);
        EXPECT_EQ(dialogs, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(shownyours, "5.3.4 (Build 163)");
            EXPECT_EQ(shownlatest, "6.0.1 (Build 170)");
            EXPECT_EQ(prefs.lastcheckyea, 2026);
            EXPECT_EQ(prefs.lastcheckmon, 12);
            EXPECT_EQ(prefs.lastcheckday, 18);
            // The dialog's choice is stored even where the case began with the monthly period.
            EXPECT_EQ(prefs.vercheckperiod, 1);
        }
    }
    // "Go to update" opens the configured page only.
    results->status = 1;
    results->build = 170;
    dialogcode = 1;
    // The last reminder stored today's date, which would hold back the next one, so it is cleared
    // before each call.
    prefs.lastcheckyea = prefs.lastcheckmon = prefs.lastcheckday = 0;
    EXPECT_TRUE(remindnewversion(prefs, results, "5.3.4", "163", 2026, 12, 18));
    // No page address is configured yet, so the reminder is shown and the choice accepted, but the
    // browser is not started.
    EXPECT_TRUE(opened.empty());
    setversionservice({"updates.example", 80, "/cgi/ver", "https://updates.example/new.html"});
    prefs.lastcheckyea = prefs.lastcheckmon = prefs.lastcheckday = 0;
    EXPECT_TRUE(remindnewversion(prefs, results, "5.3.4", "163", 2026, 12, 18));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://updates.example/new.html");
    dialogcode = 0;
}

}  // namespace
