// The help launcher: every help page of the program is shown through
// `showhelppage`, which ends the help browser that runs, starts a new one
// (mirevant, beside the program) and hands it the page with the history and
// the window geometry the previous browser reported, so that to the user
// the help window seems to stay open with its back and forward history.
//
// The two programs talk over a private local socket (help_channel.h) whose
// folder only the user can enter; the launcher listens, starts the browser
// with "--channel <socket> <help folder>/index.htm", and sends the request
// as soon as that browser connects.  A connection from any other process
// is told to quit at once.  The browser sends its history at every
// completed page and its geometry twice a second; the launcher keeps the
// latest of each.
//
// Help folder: <program folder>/../share/zelmarinth/help (the installed
// layout, which the build tree copies); help program: <program folder>/
// mirevant.
//
// Threads: GUI thread only.
#pragma once

#include <sys/types.h>

#include <QObject>
#include <QString>

#include <optional>
#include <string>

class QLocalServer;

namespace helpproto {
class helpconnection;
}

namespace zm {

class helplauncher : public QObject {
    Q_OBJECT
public:
    // The launcher of the program (made at first use, freed with the
    // application).
    static helplauncher& instance();

    // Tests point the launcher at a browser and a help folder of their own.
    void setpaths(const std::string& program, const std::string& helpfolder);
    const std::string& helpfolder() const { return helpfolder_; }

    // Whether a Help button for `page` leads somewhere: the help program can
    // be run, and the page is an outside address or a file of the help
    // folder.  Dialogs drop a page that is not offered.
    bool offers(const std::string& page) const;

    // `ShowHelpPage`: false when the request could not be made (an error
    // box said why).
    bool showhelppage(const std::string& page);
    // `CloseHelpBrowser`: the browser that was started is told to quit.
    void closehelpbrowser();

    // The replies the browsers sent (tests; the next request carries them).
    const std::optional<std::string>& historyreply() const { return history_; }
    const std::optional<std::string>& geometryreply() const { return geometry_; }
    pid_t browserpid() const { return pid_; }
    bool browserconnected() const;
    // Requests handed to a connected browser, and the last one.
    int32_t requestssent() const { return sent_; }
    const std::string& lastrequest() const { return lastrequest_; }
    // The channel's socket, once listening.
    QString channelpath() const;

private:
    helplauncher();
    ~helplauncher() override;
    bool listen();
    void accept();

    std::string program_;
    std::string helpfolder_;
    std::string folder_;  // the channel's private folder
    QLocalServer* server_ = nullptr;
    helpproto::helpconnection* current_ = nullptr;
    pid_t pid_ = -1;
    std::optional<std::string> pending_;
    std::optional<std::string> history_;
    std::optional<std::string> geometry_;
    int32_t sent_ = 0;
    std::string lastrequest_;
};

}  // namespace zm
