/*
 * Holds the thread identities and the delivery object behind `ongui`, together with the gate that
 * stops the run thread. The identities are atomics readable from any thread, while the suspension
 * count is guarded by a mutex. Raising the count makes the run thread wait in passgate until
 * matching resumes bring it back to zero.
 */
#include "frontend/gui_invoker.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace zm {
namespace {

std::atomic<QThread*> guithread{nullptr};
std::atomic<QObject*> target{nullptr};
std::atomic<QThread*> runthread{nullptr};

std::mutex gatelock;
std::condition_variable gatecv;
int32_t suspensions = 0;

}  // namespace

void guiinvoker::install() {
    guithread.store(QThread::currentThread());
    if (!target.load()) {
        auto* object = new QObject();  // lives in the GUI thread
        target.store(object);
    }
}

void guiinvoker::uninstall() {
    QObject* object = target.exchange(nullptr);
    delete object;
}

bool guiinvoker::onguithread() {
    QThread* gui = guithread.load();
    // Before install every thread counts as the GUI thread, so `ongui` then runs its work
    // directly.
    return gui == nullptr || QThread::currentThread() == gui;
}

QObject* guiinvoker::context() { return target.load(); }

void guiinvoker::setrunthread(QThread* thread) { runthread.store(thread); }

bool guiinvoker::onrunthread() {
    QThread* run = runthread.load();
    return run != nullptr && QThread::currentThread() == run;
}

void guiinvoker::suspendrunthread() {
    std::lock_guard<std::mutex> lock(gatelock);
    ++suspensions;
}

void guiinvoker::resumerunthread() {
    {
        std::lock_guard<std::mutex> lock(gatelock);
        // A surplus resume stops at zero; a negative count would leave passgate waiting for a zero
        // already passed.
        if (suspensions > 0) --suspensions;
    }
    gatecv.notify_all();
}

bool guiinvoker::runthreadsuspended() {
    std::lock_guard<std::mutex> lock(gatelock);
    return suspensions > 0;
}

void guiinvoker::passgate() {
    if (!onrunthread()) return;
    std::unique_lock<std::mutex> lock(gatelock);
    gatecv.wait(lock, [] { return suspensions == 0; });
}

void waitwhileserving(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) break;
        QThread::msleep(2);
    }
}

}  // namespace zm
