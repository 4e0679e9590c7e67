// One end of the private help channel: a local socket that carries the help
// protocol's frames (help_protocol.h) in both directions.
//
// The front end listens in a folder only its user can enter; the browser
// connects to the path it was given with --channel.  A damaged frame
// (unknown kind, over 16 MB) closes the connection.
//
// Threads: the GUI thread of its program.
#pragma once

#include <QLocalSocket>
#include <QObject>

#include <string>

#include "helpbrowser/help_protocol.h"

namespace helpproto {

class helpconnection : public QObject {
    Q_OBJECT
public:
    // Takes `socket` (connected or connecting) as its child.
    explicit helpconnection(QLocalSocket* socket, QObject* parent = nullptr);

    void send(framekind kind, const std::string& text);
    // Writes what is queued before the program goes on (a quit before the
    // front end ends).
    void flush();
    bool connected() const;
    QLocalSocket* socket() const { return socket_; }

signals:
    void received(helpproto::framekind kind, const std::string& text);
    void closed();

private:
    void readable();

    QLocalSocket* socket_;
    framereader reader_;
};

}  // namespace helpproto
