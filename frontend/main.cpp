// zelmarinth: the program's entry.  Creates the application and its
// windows, runs the start-up and the event loop; the exit status is 0, 3
// for a quit while a task ran (or without questions), 1 when a
// save-and-quit could not load, analyse or save, 128 + the signal's number
// after SIGINT or SIGTERM (interrupt_signals.h).
#include <QApplication>

#include <clocale>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/input_state.h"
#include "frontend/interrupt_signals.h"
#include "frontend/main_window.h"
#include "frontend/startup.h"

namespace {

QtMessageHandler qtdefault = nullptr;

// The headless platform warns about every window it cannot size by hints
// or bring to the front; that says nothing about the program.
void messagefilter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg &&
        (text.contains("does not support propagateSizeHints") || text.contains("does not support raise()")))
        return;
    if (qtdefault) qtdefault(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    qtdefault = qInstallMessageHandler(messagefilter);
    std::vector<std::string> args(argv, argv + argc);
    QApplication app(argc, argv);
    // Numbers in files and on the clipboard are written in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Vornhale's Zelmarinth(R)");
    QApplication::setOrganizationName("zelmarinth");
    QApplication::setQuitOnLastWindowClosed(false);

    zm::inputstate::install();
    zm::setmainwindowendsprogram(true);
    int status = 0;
    {
        zm::TForm1 main(zm::parsecommandline(args));
        zm::runstartup(main);
        // After the engine's start, whose own handler this one replaces.
        zm::installinterruptsignals();
        status = app.exec();
        if (status == 0) status = zm::fs.ExitCode.load();
        // An interrupted program says so in its status, unless a save failed.
        if (const int sig = zm::interruptsignal(); sig != 0 && status != 1) status = 128 + sig;
    }
    zm::guiinvoker::uninstall();
    return status;
}
