#include "helpbrowser/help_channel.h"

namespace helpproto {

helpconnection::helpconnection(QLocalSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
    socket_->setParent(this);
    connect(socket_, &QLocalSocket::readyRead, this, &helpconnection::readable);
    connect(socket_, &QLocalSocket::disconnected, this, &helpconnection::closed);
    // Bytes that came with the connection are read at the next turn of the
    // event loop, after the owner connected its handlers.
    if (socket_->bytesAvailable() > 0) QMetaObject::invokeMethod(this, &helpconnection::readable, Qt::QueuedConnection);
}

void helpconnection::send(framekind kind, const std::string& text) {
    if (!connected()) return;
    const std::string f = encodeframe(kind, text);
    socket_->write(f.data(), static_cast<qint64>(f.size()));
}

void helpconnection::flush() {
    if (connected()) socket_->waitForBytesWritten(1000);
}

bool helpconnection::connected() const { return socket_->state() == QLocalSocket::ConnectedState; }

void helpconnection::readable() {
    const QByteArray bytes = socket_->readAll();
    reader_.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    while (std::optional<frame> f = reader_.next()) emit received(f->kind, f->text);
    if (reader_.failed()) socket_->abort();
}

}  // namespace helpproto
