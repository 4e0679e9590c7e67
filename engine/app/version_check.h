// The version-update check: one HTTP exchange with the maker's update
// service (`VersionRequest`), directly or through a proxy, over POSIX
// sockets (IPv4, 10 s connect and read timeouts).
//
// The service (host, port, script path, update page) is configured when
// the program is built (CMake cache values ZM_UPDATE_HOST, ZM_UPDATE_PORT,
// ZM_UPDATE_SCRIPT, ZM_UPDATE_PAGE).  They are empty by default: then no
// check is offered and nothing ever goes on the network.
//
// The request, sent as one block with a zero byte after it:
//   POST <script or http://host/script> HTTP/1.1 \r\n
//   Host: <service host>\r\n
//   Content-length: <body length> \r\n
//   \r\n
//   Version=<release> (<global release>)&SubIP=<a.b.c.d>&Proxy=<No | Yes host [port]>\r\n
// The reply is gathered across reads up to 16 KB; the lines "VERSION=<text>"
// and "BUILD=<number>" are taken from it (CR trimmed, the version kept to
// 1023 printable bytes, the build only when it is a whole number that fits).
//
// Results live in a reference-counted record shared by the application
// object and every running check: a check never touches the application
// object, so quitting during a check neither waits for it nor leaves it
// with freed memory.  Every field is read and written under its mutex.
//
// Threads: any; the interactive check runs on the front end's update
// thread, the silent one on a thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct versionsnapshot {
    uint8_t status = 0;  // 0 none yet, 3 started, 2 answered without a version, 1 version received
    int32_t build = 0;
    std::string version;
};
struct versionresults {
    std::mutex lock;
    uint8_t status = 0;
    int32_t build = 0;
    std::string version;
    // The three fields read together.
    versionsnapshot snapshot() {
        std::lock_guard<std::mutex> l(lock);
        return {status, build, version};
    }
};

// Where the service is; empty host: not configured.
struct versionservice {
    std::string host;
    int32_t port = 80;
    std::string script;
    std::string page;
};
// The built-in configuration (or the one a test set).
versionservice currentversionservice();
// Tests: another service and timeouts (milliseconds); `reset` puts back
// the built-in ones.
void setversionservice(const versionservice& s);
void setversiontimeouts(int32_t connectms, int32_t readms);
void resetversionservice();
bool versionserviceconfigured();

// The connection settings the front end hands over (module-level).
struct versionconnection {
    std::string userhost;
    int32_t userport = 0;
    std::string systemhost;
    int32_t systemport = 0;
    uint8_t proxyfirst = 0;  // 0 direct first, 1 proxy first
};
versionconnection currentversionconnection();
void setversionconnection(const versionconnection& c);

// The identity the request carries.
struct versionidentity {
    std::string release;        // `releasename`
    std::string globalrelease;  // `globalreleasename`
};

// The request bytes (with the trailing zero).  `proxyhost` empty: direct.
std::string versionrequestbytes(const versionservice& s, const versionidentity& id, const std::string& localip,
                                const std::string& proxyhost, int32_t proxyport);

// What a reply says: version found (and the text), build found (and it).
struct versionreply {
    bool versionfound = false;
    bool versioncomplete = false;  // its line has ended
    std::string version;
    bool buildfound = false;
    int32_t build = 0;
};
// `ended`: the reply is complete (its last line counts as ended).
versionreply parseversionreply(const std::string& text, bool ended);

// One exchange: 0 when the request was sent and the answer read, 1 when no
// exchange took place.  Not silent: progress in the text log.
int32_t VersionRequest(const std::shared_ptr<versionresults>& results, const versionidentity& id,
                       const char* host, int32_t port, bool silent);

// The silent check's order of attempts over the stored connections (each
// next one only when the previous returned 1); the number of attempts made.
int32_t silentversioncheck(const std::shared_ptr<versionresults>& results, const versionidentity& id);
// Runs `silentversioncheck` on a thread of its own; false when one is still
// running (or no thread could be made).  The thread is joined by
// `stopsilentversioncheck`, and at the latest when the program ends: it
// never outlives the settings it reads or the library's code.
bool startsilentversioncheck(const std::shared_ptr<versionresults>& results, const versionidentity& id);
// Ends the running silent check: its network waits end at once (a name
// lookup under way ends by its own timeout), and its thread is joined.
void stopsilentversioncheck();
// Whether a silent check is under way.
bool silentversioncheckrunning();

// A text read as an integer: its leading decimal number, 0 when it has none
// (or it does not fit).
int32_t leadinginteger(const char* text);
