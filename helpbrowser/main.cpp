// mirevant, the help browser: [--channel path] [-a] [top page].
//   --channel  the front end's help channel (a local socket) to talk over
//   -a         shows the address field
//   top page   the help start page (the Top button); a lone argument is it
#include <QApplication>
#include <QLocalSocket>

#include <clocale>

#include "helpbrowser/help_channel.h"
#include "helpbrowser/html_form.h"

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Vornhale Help");

    QStringList args = QApplication::arguments().mid(1);
    QString channel;
    if (args.size() >= 2 && args[0] == "--channel") {
        channel = args[1];
        args = args.mid(2);
    }
    bool showaddress = false;
    if (!args.isEmpty() && args[0] == "-a") {
        showaddress = true;
        args.removeFirst();
    }
    const QString toppage = args.isEmpty() ? QString() : args[0];

    mirevant::THtmlForm form(showaddress, toppage);
    if (!channel.isEmpty()) {
        auto* socket = new QLocalSocket;
        socket->connectToServer(channel);
        form.attachchannel(new helpproto::helpconnection(socket));
    }
    form.show();
    return app.exec();
}
