#include "frontend/interrupt_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"

namespace zm {
namespace {

int signalpipe[2] = {-1, -1};
// Lock-free, so that the handler may touch it.
std::atomic<int> signalsseen{0};
std::atomic<int> firstsignal{0};

extern "C" void oninterrupt(int sig) {
    if (signalsseen.fetch_add(1) > 0) _exit(128 + sig);
    const unsigned char byte = static_cast<unsigned char>(sig);
    const ssize_t written = write(signalpipe[1], &byte, 1);
    (void)written;
}

void interrupted(int sig) {
    firstsignal = sig;
    const char* name = sig == SIGTERM ? "SIGTERM" : "SIGINT";
    TForm1* m = TForm1::instance();
    const bool running = fs.RunThreadBusy.load() && m;
    if (running && fs.SaveAndQuit.load()) {
        std::fprintf(stderr, "zelmarinth: %s: stopping the run; the best result so far will be saved.\n", name);
    } else {
        std::fprintf(stderr, "zelmarinth: %s: %s.\n", name, running ? "stopping the run" : "closing");
    }
    std::fflush(stderr);
    if (running) {
        // As the user's Stop; a held run is let go so that it can stop.
        if (fs.OnHold.load()) m->HoldButtClick();
        m->BitBtn1Click();
        if (!fs.SaveAndQuit.load()) {
            fs.QuitNow = true;
            fs.QuitAfterRun = true;
        }
        // A stop asked while the engine was between its load and its
        // optimisation would be forgotten when the optimisation begins: it
        // is asked again until the task has ended.
        auto* again = new QTimer(m);
        QObject::connect(again, &QTimer::timeout, again, [again] {
            if (!fs.RunThreadBusy.load()) {
                again->deleteLater();
                return;
            }
            abortrequest();
        });
        again->start(100);
        return;
    }
    fs.QuitNow = true;
    if (m) {
        m->requestclose();
    } else {
        QCoreApplication::exit(128 + sig);
    }
}

}  // namespace

int interruptsignal() { return firstsignal.load(); }

void installinterruptsignals() {
    if (signalpipe[0] >= 0) return;
    if (pipe2(signalpipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalpipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        while (read(signalpipe[0], &byte, 1) == 1) interrupted(byte);
    });
    struct sigaction action {};
    action.sa_handler = oninterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace zm
