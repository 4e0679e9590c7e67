/*
 * Runs the help browser as a separate process and talks to it over a local socket. showhelppage
 * ends the previous browser, starts a new one with the channel's path and leaves the request in
 * pending_; accept sends it once that process has connected. History and geometry reported by a
 * browser are kept here and go into the next request, so they outlive each process.
 */
#include "frontend/help_launcher.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "frontend/host_dialogs.h"
#include "helpbrowser/detached_spawn.h"
#include "helpbrowser/help_channel.h"

namespace zm {
namespace {

// The process id at the other end of a local socket, or -1.
pid_t peerpid(QLocalSocket* s) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
    return cred.pid;
}

// A folder of mode 0700 for the channel: in the user's runtime folder, else
// under the temporary folder.
std::string makechannelfolder() {
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* base = std::getenv(var);
        // A variable that is unset or holds a relative path is skipped, and so is a folder where
        // mkdtemp fails. An empty result means that /tmp failed too.
        if (!base || base[0] != '/') continue;
        std::string templ = std::string(base) + "/zelmarinth-help-XXXXXX";
        if (mkdtemp(templ.data())) return templ;
    }
    std::string templ = "/tmp/zelmarinth-help-XXXXXX";
    return mkdtemp(templ.data()) ? templ : std::string();
}

}  // namespace

helplauncher& helplauncher::instance() {
    static helplauncher* one = nullptr;
    if (!one) {
        one = new helplauncher;
        // Freed with the application; a later use makes a new one.
        QObject::connect(one, &QObject::destroyed, [] { one = nullptr; });
    }
    return *one;
}

helplauncher::helplauncher() : QObject(QCoreApplication::instance()) {
    const QString here = QCoreApplication::applicationDirPath();
    program_ = (here + "/mirevant").toStdString();
    const QString help = QDir::cleanPath(here + "/../share/zelmarinth/help");
    // The folder must end in a slash, since page names are appended to it directly; setpaths keeps
    // the same rule.
    helpfolder_ = help.toStdString() + '/';
}

helplauncher::~helplauncher() {
    // The browser is told to quit while its socket is still open; only then are the server closed
    // and the folder with the channel removed.
    closehelpbrowser();
    if (server_) server_->close();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

void helplauncher::setpaths(const std::string& program, const std::string& helpfolder) {
    program_ = program;
    helpfolder_ = helpfolder.empty() || helpfolder.back() == '/' ? helpfolder : helpfolder + '/';
}

bool helplauncher::offers(const std::string& page) const {
    if (page.empty() || program_.empty() || access(program_.c_str(), X_OK) != 0) return false;
    if (page.rfind("http://", 0) == 0 || page.rfind("https://", 0) == 0 || page.rfind("file:///", 0) == 0) return true;
    // A page may carry an anchor after its file name.
    std::string file = page.substr(0, page.find('#'));
    // Page names may use backslashes: `sub\a.htm#x` is looked up as `sub/a.htm` in the help
    // folder.
    std::replace(file.begin(), file.end(), '\\', '/');
    std::error_code ec;
    return std::filesystem::is_regular_file(helpfolder_ + file, ec);
}

bool helplauncher::listen() {
    if (server_ && server_->isListening()) return true;
    if (folder_.empty()) folder_ = makechannelfolder();
    if (folder_.empty()) return false;
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &helplauncher::accept);
    }
    const QString path = QString::fromStdString(folder_ + "/channel");
    // A socket file left at this path would make listen fail, so it is removed first.
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

QString helplauncher::channelpath() const { return server_ ? server_->fullServerName() : QString(); }

bool helplauncher::browserconnected() const { return current_ && current_->connected(); }

void helplauncher::accept() {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        auto* c = new helpproto::helpconnection(s, this);
        connect(c, &helpproto::helpconnection::closed, c, &QObject::deleteLater);
        // After closehelpbrowser pid_ is -1, so every connection is turned away until the next
        // browser has been started.
        if (pid_ <= 0 || peerpid(s) != pid_) {
            // A browser that was already told to go (it connected late), or
            // a stranger.
            c->send(helpproto::framekind::quit, {});
            c->flush();
            s->disconnectFromServer();
            continue;
        }
        // Deletion is deferred, so current_ already names the new connection when the old one is
        // destroyed, and the handler below leaves it alone.
        if (current_) current_->deleteLater();
        current_ = c;
        connect(c, &QObject::destroyed, this, [this, c] {
            if (current_ == c) current_ = nullptr;
        });
        connect(c, &helpproto::helpconnection::received, this, [this, c](helpproto::framekind kind, const std::string& text) {
            // Frames from a replaced connection are dropped, so they cannot overwrite newer
            // history or geometry.
            if (c != current_) return;
            if (kind == helpproto::framekind::history) history_ = text;
            if (kind == helpproto::framekind::geometry) geometry_ = text;
        });
        // The request is sent once and then cleared; a further connection from the same process
        // gets none.
        if (pending_) {
            c->send(helpproto::framekind::request, *pending_);
            lastrequest_ = *pending_;
            pending_.reset();
            ++sent_;
        }
    }
}

bool helplauncher::showhelppage(const std::string& page) {
    closehelpbrowser();
    if (!listen()) {
        showerrorbox("No Help Message");
        return false;
    }
    const std::string channel = server_->fullServerName().toStdString();
    const pid_t pid = helpproto::spawndetached({program_, "--channel", channel, helpfolder_ + "index.htm"});
    if (pid <= 0) {
        showerrorbox("Cannot create Help process");
        return false;
    }
    // accept runs from the event loop, so even a browser that connects at once is handled after
    // both pid_ and pending_ are set.
    pid_ = pid;
    pending_ = helpproto::buildrequest(page, helpfolder_, history_, geometry_);
    return true;
}

// Also drops a request not yet delivered. The quit frame is flushed before the disconnect, and
// history_ and geometry_ are kept for the next browser.
void helplauncher::closehelpbrowser() {
    pending_.reset();
    if (current_) {
        current_->send(helpproto::framekind::quit, {});
        current_->flush();
        current_->socket()->disconnectFromServer();
        current_->deleteLater();
        current_ = nullptr;
    }
    pid_ = -1;
}

}  // namespace zm
