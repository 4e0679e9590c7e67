/*
 * Asks the update service for the latest version and build over a plain socket and puts the answer
 * into a shared result record. VersionRequest makes one exchange: resolve, connect, send, then
 * read and parse until both values are in. silentversioncheck tries further routes while an
 * exchange returns 1, and startsilentversioncheck runs it on a single background thread. The
 * service, timeouts and connection settings are module state under settingslock, copied out before
 * use so that no network wait holds the lock. The stop line cuts the waits short when the thread
 * has to be joined.
 */
#include "engine/app/version_check.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

#include "engine/core/messages.h"

#ifndef ZM_UPDATE_HOST
#define ZM_UPDATE_HOST ""
#endif
#ifndef ZM_UPDATE_PORT
#define ZM_UPDATE_PORT 80
#endif
#ifndef ZM_UPDATE_SCRIPT
#define ZM_UPDATE_SCRIPT ""
#endif
#ifndef ZM_UPDATE_PAGE
#define ZM_UPDATE_PAGE ""
#endif

namespace {

constexpr uint32_t grey = 0x00808080, boldgrey = 0x01808080, red = 0x000000FF;
constexpr size_t replylimit = 16 * 1024;
constexpr size_t readsize = 10024;
constexpr size_t versionlimit = 1023;

// Guards the service, the connection and the two timeouts below. It is not recursive, so code that
// holds it must not call currentversionservice or another function that locks it.
std::mutex settingslock;
versionservice service{ZM_UPDATE_HOST, ZM_UPDATE_PORT, ZM_UPDATE_SCRIPT, ZM_UPDATE_PAGE};
versionconnection connection;
int32_t connecttimeout = 10000, readtimeout = 10000;

// A text that goes into the request: no line breaks or zeros inside.
std::string oneline(std::string s) {
    // Without this a line break inside a value would end a header line early or add one to the
    // request.
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return s;
}

std::string dotted(const in_addr& a) {
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &a, text, sizeof text) ? text : "0.0.0.0";
}

// Takes the first IPv4 address found and leaves *out alone on failure. An empty name fails without
// a lookup, so a direct request with no service host ends in VersionRequest before a socket is
// made.
bool resolve(const std::string& name, in_addr* out) {
    if (name.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

class socketguard {
public:
    explicit socketguard(int fd) : fd_(fd) {}
    ~socketguard() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Ending the checks: a pipe that every wait polls beside its socket, so
// that a check waiting on the network ends at once when the program does.
class stopline {
public:
    stopline() {
        // With no pipe, waitfor polls the socket alone and sees a stop only through the flag, once
        // the poll returns. Non-blocking ends keep stop from hanging on a full pipe and rearm on
        // an empty one.
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
    }
    int fd() const { return fds_[0]; }
    bool stopped() const { return stopped_.load(std::memory_order_acquire); }
    void stop() {
        // The flag goes first, so that a wait woken by the byte finds it set.
        stopped_.store(true, std::memory_order_release);
        // (A full pipe already wakes every wait.)
        if (fds_[1] >= 0 && write(fds_[1], "x", 1) < 0) return;
    }
    // Empties the pipe before clearing the flag, since a byte left behind would wake every later
    // wait at once. The silent check must be joined before this, or it could miss the stop.
    void rearm() {
        char c;
        while (fds_[0] >= 0 && read(fds_[0], &c, 1) == 1) {
        }
        stopped_.store(false, std::memory_order_release);
    }

private:
    int fds_[2];
    std::atomic<bool> stopped_{false};
};

stopline& checksstop() {
    static stopline line;
    return line;
}

// Waits for `events` on fd, or the stop line: true when the socket is
// ready in time.
bool waitfor(int fd, short events, int32_t ms) {
    pollfd p[2] = {{fd, events, 0}, {checksstop().fd(), POLLIN, 0}};
    int r;
    do {
        // The stop byte is not read here, so it stays to wake the waits that follow. An
        // interrupted poll starts again with the full time.
        r = poll(p, checksstop().fd() >= 0 ? 2 : 1, ms);
    } while (r < 0 && errno == EINTR);
    return r > 0 && !checksstop().stopped() && (p[0].revents & (events | POLLERR | POLLHUP));
}

// Connects with a timeout; true when connected.
bool connectwithin(int fd, const sockaddr_in& to, int32_t ms) {
    const int flags = fcntl(fd, F_GETFL, 0);
    // Non-blocking mode makes connect return at once, so that waitfor can limit the time and watch
    // the stop line.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (r != 0 && errno == EINPROGRESS) {
        r = waitfor(fd, POLLOUT, ms) ? 0 : -1;
        if (r == 0) {
            // Being ready does not mean being connected: a refused connection wakes the poll too,
            // and SO_ERROR tells the two apart.
            int error = 0;
            socklen_t len = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) r = -1;
        }
    }
    // sendall needs the blocking mode back, as it takes EAGAIN for a failure.
    fcntl(fd, F_SETFL, flags);
    return r == 0;
}

bool sendall(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL makes
        // a closed peer an error return; the SIGPIPE it replaces would by default end the program.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// One read with the timeout: bytes read, 0 at the end, -1 on a failure or
// when nothing came in time.
ssize_t readwithin(int fd, char* buffer, size_t size, int32_t ms) {
    if (!waitfor(fd, POLLIN, ms)) return -1;
    ssize_t n;
    do {
        n = recv(fd, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

versionservice currentversionservice() {
    std::lock_guard<std::mutex> l(settingslock);
    return service;
}

void setversionservice(const versionservice& s) {
    std::lock_guard<std::mutex> l(settingslock);
    service = s;
}

void setversiontimeouts(int32_t connectms, int32_t readms) {
    std::lock_guard<std::mutex> l(settingslock);
    connecttimeout = connectms;
    readtimeout = readms;
}

void resetversionservice() {
    std::lock_guard<std::mutex> l(settingslock);
    service = versionservice{ZM_UPDATE_HOST, ZM_UPDATE_PORT, ZM_UPDATE_SCRIPT, ZM_UPDATE_PAGE};
    connecttimeout = readtimeout = 10000;
    connection = versionconnection();
}

bool versionserviceconfigured() {
    const versionservice s = currentversionservice();
    return !s.host.empty() && !s.script.empty();
}

versionconnection currentversionconnection() {
    std::lock_guard<std::mutex> l(settingslock);
    return connection;
}

void setversionconnection(const versionconnection& c) {
    std::lock_guard<std::mutex> l(settingslock);
    connection = c;
}

// from_chars takes a minus sign but no plus and no leading blank: "412b" gives 412, "-3" gives -3
// and " 412" gives 0.
int32_t leadinginteger(const char* text) {
    if (!text) return 0;
    const char* end = text + std::strlen(text);
    int32_t v = 0;
    const auto [at, ec] = std::from_chars(text, end, v);
    return ec == std::errc() && at != text ? v : 0;
}

std::string versionrequestbytes(const versionservice& s, const versionidentity& id, const std::string& localip,
                                const std::string& proxyhost, int32_t proxyport) {
    const bool viaproxy = !proxyhost.empty();
    std::string body = "Version=" + oneline(id.release) + " (" + oneline(id.globalrelease) + ")";
    body += "&SubIP=" + localip;
    body += viaproxy ? "&Proxy=Yes " + oneline(proxyhost) + " [" + std::to_string(proxyport) + "]" : "&Proxy=No";
    // A proxy needs the absolute address to know where to forward the request; the service itself
    // gets the bare script path.
    const std::string target = viaproxy ? "http://" + oneline(s.host) + oneline(s.script) : oneline(s.script);
    std::string request = "POST " + target + " HTTP/1.1 \r\n";
    request += "Host: " + oneline(s.host) + "\r\n";
    // Counts the body alone, without the line break and the zero byte that follow it.
    request += "Content-length: " + std::to_string(body.size()) + " \r\n";
    request += "\r\n";
    request += body + "\r\n";
    request.push_back('\0');
    return request;
}

// Works on the whole text gathered so far, so it does not matter where the reads split it.
// "VERSION=2.1\r\nBUILD=41" with ended false gives version 2.1 but no build, since more digits may
// follow; with ended true the build is 41.
versionreply parseversionreply(const std::string& text, bool ended) {
    versionreply r;
    if (const size_t at = text.find("VERSION="); at != std::string::npos) {
        r.versionfound = true;
        const size_t start = text.find('=', at) + 1;
        size_t end = text.find('\n', start);
        // At the end of the reply its last line is whole.
        if (end == std::string::npos && ended) end = text.size();
        r.versioncomplete = end != std::string::npos;
        if (r.versioncomplete) {
            for (size_t i = start; i < end && r.version.size() < versionlimit; ++i) {
                const unsigned char c = static_cast<unsigned char>(text[i]);
                if (c >= 0x20 && c < 0x7F) r.version.push_back(static_cast<char>(c));
            }
        }
    }
    if (const size_t at = text.find("BUILD="); at != std::string::npos) {
        const char* first = text.c_str() + at + 6;
        const char* last = text.c_str() + text.size();
        int32_t build = 0;
        const auto [end, ec] = std::from_chars(first, last, build);
        // A number that ends inside the text (not cut by the read) and fits.
        if (ec == std::errc() && end != first && (end != last || ended)) {
            r.buildfound = true;
            r.build = build;
        }
    }
    return r;
}

// Each return of 1 comes before the answer is stored, so the record then still has status 3 and
// its earlier version and build.
int32_t VersionRequest(const std::shared_ptr<versionresults>& results, const versionidentity& id, const char* host,
                       int32_t port, bool silent) {
    {
        std::lock_guard<std::mutex> l(results->lock);
        results->status = 3;
    }
    const versionservice s = currentversionservice();
    int32_t ctimeout, rtimeout;
    {
        std::lock_guard<std::mutex> l(settingslock);
        ctimeout = connecttimeout;
        rtimeout = readtimeout;
    }
    if (checksstop().stopped()) return 1;
    const std::string proxy = host ? host : "";
    // From here the port alone decides the route: no host makes it 0, and a host with port 0 also
    // goes straight to the service.
    if (proxy.empty()) port = 0;
    if (!silent) {
        if (!proxy.empty())
            txtprintf(boldgrey, "Server %s Port=%d\n", proxy.c_str(), port);
        else
            txtprintf(boldgrey, "DirectConeection\n");
    }
    // The local address: the first IPv4 address of the host's name, else
    // the loopback address.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    in_addr local{};
    if (!resolve(name, &local) && !resolve("127.0.0.1", &local)) {
        if (!silent) txtprintf(red, "Host unreachable\n");
        return 1;
    }
    if (!silent) txtprintf(grey, "Host %s\n", name);
    const bool viaproxy = port != 0;
    in_addr target{};
    if (!resolve(viaproxy ? proxy : s.host, &target)) {
        if (!silent) txtprintf(red, viaproxy ? "Proxy unreachable (2)\n" : "Host unreachable (2)\n");
        return 1;
    }
    if (!viaproxy && !silent) txtprintf(grey, "Distant IP %s\n", dotted(target).c_str());
    if (checksstop().stopped()) return 1;
    socketguard fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        if (!silent) txtprintf(red, "Socket creation failed.\n");
        return 1;
    }
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        if (!silent) txtprintf(red, "Bind failed.\n");
        return 1;
    }
    if (!silent) txtprintf(grey, "Connect\n");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    to.sin_port = htons(static_cast<uint16_t>(viaproxy ? port : s.port));
    if (!connectwithin(fd.get(), to, ctimeout)) {
        if (!silent) txtprintf(red, "Connect failed.\n");
        return 1;
    }
    const std::string request = versionrequestbytes(s, id, dotted(local), viaproxy ? proxy : std::string(), port);
    if (!silent) txtprintf(grey, "Sending.\n");
    if (!sendall(fd.get(), request)) {
        const int error = errno;
        if (!silent) {
            txtprintf(red, "Send failed.\n");
            txtprintf(red, "cannot send data %s\n", std::strerror(error));
        }
        return 1;
    }
    std::string reply;
    versionreply found;
    std::string buffer(readsize, '\0');
    while (reply.size() < replylimit) {
        if (!silent) txtprintf(grey, "Receiving.\n");
        // Asks for no more than the limit leaves: after a full first read of 10024 bytes, 6360 of
        // the 16384 remain.
        const ssize_t n = readwithin(fd.get(), buffer.data(), std::min(readsize, replylimit - reply.size()), rtimeout);
        if (n <= 0) break;
        reply.append(buffer.data(), static_cast<size_t>(n));
        found = parseversionreply(reply, false);
        // Both lines complete: nothing more to wait for.
        if (found.versioncomplete && found.buildfound) break;
    }
    // Parsed once more as ended, because a reply may stop without a final line break.
    found = parseversionreply(reply, true);
    const bool gotversion = found.versionfound && found.versioncomplete;
    {
        // A version without a usable build leaves the old build in place, and a build without a
        // version is not stored.
        std::lock_guard<std::mutex> l(results->lock);
        if (gotversion) {
            results->version = found.version;
            results->status = 1;
            if (found.buildfound) results->build = found.build;
        }
        if (!silent) results->status = gotversion ? 1 : 2;
    }
    if (gotversion && !silent) txtprintf(grey, "Distant version %s.\n", found.version.c_str());
    // Also 0 when nothing came back after sending, so silentversioncheck tries no other route in
    // that case.
    return 0;
}

int32_t silentversioncheck(const std::shared_ptr<versionresults>& results, const versionidentity& id) {
    const versionconnection c = currentversionconnection();
    // A user proxy without a port connects directly.
    auto user = [&] {
        return VersionRequest(results, id, c.userport ? c.userhost.c_str() : nullptr, c.userport, true);
    };
    auto direct = [&] { return VersionRequest(results, id, nullptr, 0, true); };
    auto system = [&] { return VersionRequest(results, id, c.systemhost.c_str(), c.systemport, true); };
    int32_t attempts = 1;
    int32_t r = c.proxyfirst ? user() : direct();
    // With proxyfirst 0, a failed direct try is followed by the user proxy and then, if a system
    // host is set, by that one, which makes 3 attempts. The last result is not tested, as nothing
    // depends on it.
    if (r == 1 && !checksstop().stopped()) {
        ++attempts;
        r = c.proxyfirst ? direct() : user();
    }
    if (r == 1 && !c.systemhost.empty() && !checksstop().stopped()) {
        ++attempts;
        system();
    }
    return attempts;
}

namespace {

// The thread of the silent check.  Made on first use, after the settings
// above, so it is destroyed before them at the program's end: a check still
// running then is stopped and joined while everything it reads exists.
struct silentrunner {
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> running{false};
    ~silentrunner() { stop(); }
    void stop() {
        // The lock is held through the join, so a new start waits until the stop line is rearmed.
        // The check itself does not take this lock, so joining it here cannot deadlock.
        std::lock_guard<std::mutex> l(lock);
        if (!thread.joinable()) return;
        checksstop().stop();
        thread.join();
        checksstop().rearm();
    }
};

silentrunner& runner() {
    static silentrunner r;
    return r;
}

}  // namespace

bool startsilentversioncheck(const std::shared_ptr<versionresults>& results, const versionidentity& id) {
    // Makes the stop line before the runner. Function statics are destroyed in reverse order, so
    // the line still exists when the runner's destructor stops and joins the thread.
    checksstop();
    silentrunner& r = runner();
    std::lock_guard<std::mutex> l(r.lock);
    // One check at a time: a finished one is joined first.
    if (r.thread.joinable()) {
        // A thread whose work is done is still joinable, so the flag tells the two apart.
        // Assigning over a joinable std::thread would terminate the program.
        if (r.running.load(std::memory_order_acquire)) return false;
        r.thread.join();
    }
    // Set before the thread exists; otherwise a quick check could clear it first and the late true
    // would make later starts return false.
    r.running.store(true, std::memory_order_release);
    try {
        r.thread = std::thread([results, id, &r] {
            silentversioncheck(results, id);
            r.running.store(false, std::memory_order_release);
        });
    } catch (...) {
        r.running.store(false, std::memory_order_release);
        return false;  // no thread: no silent check this time
    }
    return true;
}

void stopsilentversioncheck() { runner().stop(); }

bool silentversioncheckrunning() {
    silentrunner& r = runner();
    std::lock_guard<std::mutex> l(r.lock);
    return r.thread.joinable() && r.running.load(std::memory_order_acquire);
}
