// Helpers the in-process journeys share: waiting for the engine's task to
// end, answering the host's file dialog as the user does.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/run_thread.h"

namespace zm::journey {

// Until the task the front end started has ended and its run thread with it.
inline void waitfortask() {
    waitwhileserving([] { return fs.TaskCode.load() == 0 && runthreadfinished(); });
    waitforrunthread();
}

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

}  // namespace zm::journey
