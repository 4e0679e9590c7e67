// Runs a piece of work on the GUI thread and waits for it.
//
// Every host-callback body that touches a widget, the clipboard or a dialog
// goes through `ongui`: on the GUI thread it runs at once; on any other
// thread it is carried over with a blocking queued call and the caller waits
// for its result.  The caller holds no lock of the front end while it waits,
// and the GUI thread never waits for another thread without processing its
// events (see `waitwhileserving`), so a blocking call cannot deadlock.
//
// The run gate: Hold and the closing question stop the run thread at the
// next host callback it makes (`passgate`), not by a forced suspension.
// Suspensions nest; each `suspendrunthread` needs one `resumerunthread`.
//
// `install` must run on the GUI thread after the QApplication exists.
#pragma once

#include <QObject>
#include <QThread>
#include <QMetaObject>

#include <functional>
#include <type_traits>

namespace zm {

class guiinvoker {
public:
    // Records the calling thread as the GUI thread and makes the object the
    // queued calls are delivered to.
    static void install();
    // Drops the delivery object (calls made afterwards from other threads
    // are answered with the result type's zero and do nothing).
    static void uninstall();
    static bool onguithread();
    static QObject* context();

    // The run thread of the current task (null when none): the thread the
    // run gate applies to.
    static void setrunthread(QThread* thread);
    static bool onrunthread();

    // Run gate.
    static void suspendrunthread();
    static void resumerunthread();
    static bool runthreadsuspended();
    // Blocks the run thread while it is suspended; nothing on other threads.
    static void passgate();
};

// Runs f on the GUI thread and returns its result.
template <typename F>
auto ongui(F&& f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (guiinvoker::onguithread()) return f();
    QObject* target = guiinvoker::context();
    if constexpr (std::is_void_v<R>) {
        if (!target) return;
        QMetaObject::invokeMethod(target, std::function<void()>(std::forward<F>(f)),
                                  Qt::BlockingQueuedConnection);
    } else {
        R result{};
        if (!target) return result;
        QMetaObject::invokeMethod(
            target, [&result, &f]() { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// Waits on the GUI thread until `done` answers true, processing events
// meanwhile so that blocking calls from other threads are served.
void waitwhileserving(const std::function<bool()>& done);

}  // namespace zm
