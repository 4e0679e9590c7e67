// Helpers the in-process journeys share: waiting for the engine's task to
// end, finding the engine dialog being shown, pressing an engine button,
// answering the host's file dialog as the user does.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMetaObject>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "engine/graphics/buttons.h"

#include "frontend/command_line.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"

namespace zm::journey {

// Until the task the front end started has ended and its run thread with it.
inline void waitfortask() {
    waitwhileserving([] { return fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
}

// The engine dialog of that title that is running modal, or null.
inline Tgraphwin* runningdialog(const QString& title) {
    for (int32_t i = 1; i < 25; ++i) {
        Tgraphwin* w = graphwindow(i);
        if (w && w->dialog && w->modalrunning() && w->windowTitle() == title) return w;
    }
    return nullptr;
}

// Runs `drive` on the engine dialog of that title once it runs (polled
// from the event loop its modal run keeps turning).
inline void whenrunning(const QString& title, std::function<void(Tgraphwin*)> drive, int tries = 500) {
    QTimer::singleShot(10, [title, drive, tries] {
        if (Tgraphwin* w = runningdialog(title))
            drive(w);
        else if (tries > 0)
            whenrunning(title, drive, tries - 1);
    });
}

// A left click at `at` of window w: an engine button's press loop sees the
// release that comes while the press is handled.
inline void pressat(Tgraphwin* w, QPoint at) {
    QCursor::setPos(w->mapToGlobal(at));
    QTimer::singleShot(0, [w, at] { QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at); });
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
}

inline void pressbutton(Tgraphwin* w, const KvButton& b) { pressat(w, QPoint(b.x + b.width / 2, b.y + b.height / 2)); }

// Answers the next file dialog shown with `path`.  `headlessafter`: the
// questions that follow are answered as a run without a user answers them.
inline void answerfiledialog(const QString& path, bool headlessafter, int tries = 1000) {
    QTimer::singleShot(5, [path, headlessafter, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible()) continue;
            d->selectFile(path);
            if (headlessafter) setheadlessanswers(true);
            QMetaObject::invokeMethod(d, "accept");
            return;
        }
        if (tries > 0) answerfiledialog(path, headlessafter, tries - 1);
    });
}

// Starts the program with its engine, loads the demonstration data with
// start on load, and leaves it showing the clustering that run found (the
// end message put away, start on load off again).  False when the start or
// the load failed.
inline bool startonclustereddemo(TForm1*& m) {
    inputstate::install();
    setheadlessanswers(true);
    m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-a4"}));
    if (!runstartup(*m)) return false;
    m->action("RunafterLoad1")->trigger();
    m->StartFileTask(1, std::string(ZM_DEMO_DATA) + "/demo.csv");
    waitfortask();
    if (!fs.DataLoaded.load()) return false;
    if (m->endmessage()->isVisible()) m->endmessage()->hide();
    m->action("RunafterLoad1")->trigger();
    return true;
}

}  // namespace zm::journey
