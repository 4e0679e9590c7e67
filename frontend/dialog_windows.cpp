// Hosting of the engine's dialog windows: a dialog takes the first free
// window slot, is shown modally in a graphics window whose events go to
// the dialog-window exports (dynwin*), is ended by its close code and freed
// by the engine.
//
// Headless: after the dialog has laid itself out, it receives Enter, as a
// user confirming its default button would send; a dialog that does not
// close on Enter is closed with its first choice (code 1).  Both are
// reported on the text log and standard error.
#include <QTimer>

#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"

namespace zm {
namespace {

Tgraphwin* dialogwindow(int32_t index) {
    Tgraphwin* w = graphwindow(index);
    return (w && index >= 1) ? w : nullptr;
}

void answerheadless(Tgraphwin* w) {
    const QString title = w->windowTitle();
    QTimer::singleShot(0, w, [w, title] {
        if (!w->modalrunning() || !w->dialog) return;
        reportheadlessanswer("Dialog \"" + title + "\" - answered Enter.");
        dynwinKeyDown(w->dialog, 13, 0, 0, 0);
        QTimer::singleShot(0, w, [w, title] {
            if (!w->modalrunning()) return;
            reportheadlessanswer("Dialog \"" + title + "\" did not close on Enter - closed with its first choice.");
            w->closedbycode = true;
            w->endmodal(2);
        });
    });
}

}  // namespace

int32_t EngineCreateDialogWindow(intptr_t dialog, const char* title, int32_t width, int32_t height, intptr_t*,
                                 const char* helppage) {
    guiinvoker::passgate();
    const std::string t = title ? title : "";
    const std::string page = helppage ? helppage : "";
    return ongui([&]() -> int32_t {
        const int32_t index = firstfreeslot();
        if (index < 0) return -1;
        setdialogundercreation(index);
        EngineWinSize(index, width, height);
        setdialogundercreation(-1);
        Tgraphwin* w = graphwindow(index);
        if (!w) return -1;
        w->userresize = false;
        w->helppage = page;
        w->setWindowTitle(fromengine(t));
        w->dialog = dialog;
        w->hide();
        w->finalresize = true;
        w->setFixedSize(std::max(1, width), std::max(1, height));
        PushCurrentGrEnv();
        return index;
    });
}

int32_t EngineShowDialogWindow(int32_t index) {
    guiinvoker::passgate();
    return ongui([&]() -> int32_t {
        Tgraphwin* w = dialogwindow(index);
        if (!w || !w->dialog || w->isVisible()) return 0;
        const int32_t remembered = currentwindowindex();
        PushCurrentGrEnv();
        w->modalresult = 0;
        w->closedbycode = false;
        dynwinFormCreate(w->dialog);
        w->dialogshown = true;
        dynwinResize(w->dialog, w->width(), w->height(), 0);
        if (headlessanswers()) answerheadless(w);
        ++fs.DialogsShown;
        w->runmodal();
        w->dialogshown = false;
        const int32_t result = w->closedbycode ? w->modalresult - 1 : 0;
        EngineSelectGrDevice(remembered);
        PushCurrentGrEnv();
        return result;
    });
}

void EngineCloseDialogWindow(int32_t index, int32_t code) {
    guiinvoker::passgate();
    ongui([&] {
        Tgraphwin* w = dialogwindow(index);
        if (!w) return;
        w->closedbycode = true;
        w->closingbyprogram = true;
        // The modal result is kept in one byte: codes 0..254.
        w->endmodal(static_cast<uint8_t>(code + 1));
    });
}

void EngineFreeDialogWindow(int32_t index) {
    guiinvoker::passgate();
    ongui([&] {
        Tgraphwin* w = dialogwindow(index);
        if (!w) return;
        w->dialog = 0;
        setgraphwindow(index, nullptr);
        w->hide();
        w->deleteLater();
        PushCurrentGrEnv();
    });
}

void EngineRepaintDialogWindow(int32_t index) {
    guiinvoker::passgate();
    ongui([&] {
        if (Tgraphwin* w = dialogwindow(index)) w->repaintnow();
        PushCurrentGrEnv();
    });
}

void EngineSetCanResizeDialogWindow(int32_t index, int32_t flag) {
    guiinvoker::passgate();
    ongui([&] {
        Tgraphwin* w = dialogwindow(index);
        if (!w) return;
        w->userresize = flag != 0;
        if (w->userresize) {
            const QSize least = w->minimumSize();
            w->setMinimumSize(least);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            w->setFixedSize(w->size());
        }
    });
}

void EngineSetMinSizeDialogWindow(int32_t index, int32_t width, int32_t height) {
    guiinvoker::passgate();
    ongui([&] {
        if (Tgraphwin* w = dialogwindow(index)) w->setMinimumSize(std::max(0, width), std::max(0, height));
    });
}

}  // namespace zm
