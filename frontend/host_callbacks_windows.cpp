// Host services of the graphics windows and the drawing device: device
// selection, the graph request, sizes, properties and states of windows,
// clipping, pixel rectangles, off-screen drawing, repaints, titles, the
// population view and picture saving.
#include <QApplication>
#include <QCursor>
#include <QDialog>

#include <array>

#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/image_files.h"
#include "frontend/image_save_form.h"
#include "frontend/main_window.h"
#include "frontend/text_log.h"
#include "frontend/window_placement.h"
#include "frontend/wizard_panel.h"

namespace zm {
namespace {

TForm1* mainwin() { return TForm1::instance(); }

// Titles the engine gave to windows that do not exist yet.
std::array<std::string, kSlotCount + 1> keptcaptions;

// Consumed by the first size request for window 0 that reaches the test in EngineWinSize; a window
// 0 with scroll bars returns before it.
bool firstmainsize = true;
// Guards EngineRepaint against re-entry; it is read and written only inside the ongui call there.
bool repainting = false;
// Negative until EngineAttachInfo gets a window number; the first non-negative one is then kept
// for good.
int32_t infowindowindex = -1;

// A window that may take size, property and state requests: window 0, or
// a slot that does not hold an engine dialog.
Tgraphwin* sizablewindow(int32_t n) {
    Tgraphwin* w = graphwindow(n);
    // A dialog window passes only while it is the one being created, so requests that come while
    // it is built get through and later ones do not.
    if (w && w->dialog && dialogundercreation() != n) return nullptr;
    return w;
}

// Unlike sizablewindow, this tells a dialog from an empty slot: a missing window gives false,
// which lets EngineWinSize and EngineWinProp go on and create one.
bool dialogslot(int32_t n) {
    Tgraphwin* w = graphwindow(n);
    return w && w->dialog && dialogundercreation() != n;
}

// Creates the window of slot n and registers it, so that later graphwindow(n) calls find it. n
// must lie in 1..kSlotCount, which both callers make sure of, because it also indexes
// keptcaptions.
Tgraphwin* createsecondary(int32_t n) {
    auto* w = new Tgraphwin(n, dialogundercreation() == n);
    setgraphwindow(n, w);
    if (TForm1* m = mainwin(); m && n >= 1 && n <= 8 && dialogundercreation() != n) {
        // Slot 3 gets the action named "SecWin3Front". Slots above 8 and dialogs get none here, so
        // users of menuitem test it first.
        w->menuitem = m->action(QString("SecWin%1Front").arg(n).toLatin1().constData());
    }
    // Hands over a title that EngineSetWinTitle stored before the window existed. It is only
    // copied here; EngineWinSize puts it in the title bar.
    if (!keptcaptions[static_cast<size_t>(n)].empty()) w->keptcaption = keptcaptions[static_cast<size_t>(n)];
    return w;
}

QString maintitle() {
    TForm1* m = mainwin();
    const QString t = m ? m->windowTitle() : QString();
    return t.isEmpty() ? QString("Zelmarinth5") : t;
}

// A save-and-quit run without a display: nobody sees its windows before
// the program quits, so the run's requests to draw them are dropped.
bool unseenrun() { return fs.SaveAndQuit.load() && headlessanswers(); }

}  // namespace

// Chooses the target of the drawing calls that follow, since those look up currentwindowindex().
void EngineSelectGrDevice(int32_t window) {
    guiinvoker::passgate();
    ongui([&] {
        setcurrentwindowindex(window);
        PushCurrentGrEnv();
    });
}

uint8_t EngineGetGrDevice() { return static_cast<uint8_t>(currentwindowindex()); }

// Runs the engine's draw request on the GUI thread and returns its result; a dropped request gives
// 0. Before drawing it hides the hint and press labels of the slot windows and, when due, reports
// the window sizes to the engine.
intptr_t EngineGraphRequest(intptr_t object, intptr_t argument, int32_t flag) {
    guiinvoker::passgate();
    if (fs.QuitAfterRun.load() || unseenrun()) return 0;
    fs.DisplayReady = true;
    const bool offgui = !guiinvoker::onguithread();
    // While the GUI thread draws for the run thread, the slave threads step back.
    const int32_t priority = fs.GaPriority.load();
    // Skipped on the GUI thread and when GaPriority is negative. The restore after the draw uses
    // the same test and the same saved value, so the two calls stay paired.
    if (offgui && priority >= 0) SetPriorityOfAllThreads(-1);
    const intptr_t result = ongui([&]() -> intptr_t {
        // Stays set for the whole body, size reports included. A new early return further down
        // would have to clear it too.
        fs.SyncBodyActive = true;
        for (int32_t i = 1; i <= kSlotCount; ++i) {
            if (Tgraphwin* w = graphwindow(i)) {
                w->hintlabel()->hide();
                w->presslabel()->hide();
            }
        }
        // EngineCloseAllGrWins clears this flag, so the sizes go out again with the first request
        // after the windows were closed.
        if (!fs.WindowSizesSet.load()) {
            fs.WindowSizesSet = true;
            for (int32_t i = 0; i <= kSlotCount; ++i) {
                Tgraphwin* w = sizablewindow(i);
                if (!w) continue;
                w->lastsentwidth = w->width();
                w->lastsentheight = w->height();
                if (i == 0) PushCurrentGrEnv();
                grsetwinsize(w->width(), w->height(), i, 1);
            }
        }
        const intptr_t r = graphdisplayglobal(object, argument, flag);
        fs.SyncBodyActive = false;
        return r;
    });
    if (offgui && priority >= 0) SetPriorityOfAllThreads(priority);
    return result;
}

intptr_t EngineGrSynchronize(intptr_t object, intptr_t a, intptr_t b) {
    guiinvoker::passgate();
    return ongui([&]() -> intptr_t { return grsynchronizecall(object, a, b); });
}

void EngineSetGrClipping(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    guiinvoker::passgate();
    ongui([&] {
        if (Tgraphwin* w = graphwindow(currentwindowindex())) w->setclip(left, top, right, bottom);
    });
}

int32_t EngineGetGrClipping(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    guiinvoker::passgate();
    return ongui([&]() -> int32_t {
        Tgraphwin* w = graphwindow(currentwindowindex());
        // Without a current window the outputs still get a defined value, zero, and in this branch
        // any of the four pointers may be null.
        if (!w) {
            for (int32_t* p : {left, top, right, bottom})
                if (p) *p = 0;
            return 0;
        }
        return w->getclip(left, top, right, bottom) ? 1 : 0;
    });
}

// The position is relative to the window's top left corner, so it is negative when the cursor is
// left of or above it. An empty slot gives 0, 0.
void EngineGetMousePos(int32_t window, int32_t* x, int32_t* y) {
    guiinvoker::passgate();
    ongui([&] {
        int32_t px = 0, py = 0;
        if (Tgraphwin* w = graphwindow(window)) {
            const QPoint p = w->mapFromGlobal(QCursor::pos());
            px = p.x();
            py = p.y();
        }
        if (x) *x = px;
        if (y) *y = py;
    });
}

void EngineProcessWinMsgs() {
    guiinvoker::passgate();
    ongui([] { QCoreApplication::processEvents(); });
}

void EngineSaveGrWinArea(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    guiinvoker::passgate();
    ongui([&] {
        SaveGrWinAreaByDialog(graphwindow(window), left, top, right, bottom);
        PushCurrentGrEnv();
    });
}

void EngineSaveGrWinArea2Jpeg(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              const char* path, int32_t quality) {
    guiinvoker::passgate();
    if (!path) return;
    const QString p = pathfromengine(path);
    ongui([&] { SaveGrWinAreaJpeg(graphwindow(window), left, top, right, bottom, p, quality); });
}

void EngineMayMouseRepeat(int32_t step) {
    guiinvoker::passgate();
    ongui([&] {
        if (TForm1* m = mainwin()) {
            m->repeatasked = true;
            m->repeatperiod = step;
        }
    });
}

// `pixels` points to the engine's buffer pointer, so both levels are tested before the buffer
// itself is passed on. EnginePutGrRect follows the same rule.
void EngineGetGrRect(int32_t left, int32_t top, int32_t right, int32_t bottom, void** pixels) {
    guiinvoker::passgate();
    if (!pixels || !*pixels) return;
    ongui([&] {
        if (Tgraphwin* w = graphwindow(currentwindowindex())) w->getrect(left, top, right, bottom, *pixels);
    });
}

void EnginePutGrRect(int32_t left, int32_t top, int32_t right, int32_t bottom, void** pixels) {
    guiinvoker::passgate();
    if (!pixels || !*pixels) return;
    ongui([&] {
        if (Tgraphwin* w = graphwindow(currentwindowindex())) w->putrect(left, top, right, bottom, *pixels);
    });
}

// Unlike its neighbours, this one is not handed over to the GUI thread: a call from another thread
// returns without clearing.
void EngineGraphClear() {
    guiinvoker::passgate();
    if (!guiinvoker::onguithread()) return;
    if (Tgraphwin* w = graphwindow(currentwindowindex())) w->clearbitmap();
}

// Redraws the current window at once, or window 0 when the current slot is empty.
void EngineRepaint() {
    guiinvoker::passgate();
    if (unseenrun()) return;
    ongui([] {
        if (repainting) return;
        repainting = true;
        TForm1* m = mainwin();
        // Remembered so that the idle timer restarts only if it was running; one that
        // EngineCloseAllGrWins stopped stays stopped.
        const bool idle = m && m->IdlerTimer.isActive();
        if (m) m->IdlerTimer.stop();
        Tgraphwin* w = graphwindow(currentwindowindex());
        if (!w) w = graphwindow(0);
        if (w) w->repaintnow();
        PushCurrentGrEnv();
        if (m && idle) m->IdlerTimer.start();
        repainting = false;
    });
}

// Sizes window n, creating a slot window if needed, and shows it or leaves that for later.
// Example: slot 3 asked for 400 by 300 with no window yet is created, titled, sized and placed; if
// grshowwinsatstart() gives 0, only its state is stored in savedstate and nothing here shows it.
void EngineWinSize(int32_t n, int32_t width, int32_t height) {
    guiinvoker::passgate();
    if (n < 0 || n > kSlotCount) return;
    const bool offgui = !guiinvoker::onguithread();
    ongui([&] {
        if (dialogslot(n)) return;
        bool handled = false;
        // Windows with scroll bars take the new drawing size here and count as handled, so the
        // size is not set twice and a slot window is not shown from here.
        if (Tgraphwin* w = graphwindow(n); w && (w->scrollh || w->scrollv)) {
            w->SetDrawingSize(width, height);
            w->RestoreGeometry();
            if (n == 0) return;
            handled = true;
        }
        // The first request to get this far is dropped: of two calls with 800 by 600 and then 640
        // by 480, only the second changes window 0.
        if (n == 0 && firstmainsize) {
            firstmainsize = false;
            return;
        }
        const bool creatingdialog = dialogundercreation() == n;
        bool showatonce = false;
        if (!creatingdialog) {
            showatonce = grshowwinsatstart() != 0;
            if (showatonce)
                if (TForm1* m = mainwin()) m->windowsshown = true;
        }
        TForm1* m = mainwin();
        if (n == 0) {
            Tgraphwin* w = graphwindow(0);
            if (!w) return;
            w->SetDrawingSize(width, height);
            w->RestoreGeometry();
            // State '1' stands for minimised and '0' for not opened, for window 0 as for the
            // slots.
            if (windowstatechar(0) == '1') w->showMinimized();
            if (m && !fs.NoAutoGraph.load() && windowstatechar(0) != '0' && showatonce) {
                m->GrOnOff->setChecked(true);
                m->GrOnOffClick();
            }
            return;
        }
        if (width <= 0 || height <= 0) return;
        Tgraphwin* w = graphwindow(n);
        if (!w) w = createsecondary(n);
        if (!creatingdialog && n <= 8 && w->menuitem) {
            w->menuitem->setVisible(true);
            if (!w->keptcaption.empty()) w->menuitem->setText(fromengine(w->keptcaption));
        }
        if (!w->keptcaption.empty()) w->setWindowTitle(maintitle() + " " + fromengine(w->keptcaption));
        if (!handled) w->SetDrawingSize(width, height);
        w->RestoreGeometry();
        if (creatingdialog) return;
        const char state = windowstatechar(n);
        // Not shown now, so the state asked for is kept with the window instead.
        if (!showatonce || handled) {
            w->savedstate = state;
        } else if (state == '1' && offgui) {
            // Only for calls from another thread; on the GUI thread a state of '1' goes on to the
            // normal show below.
            w->showMinimized();
        } else if (!w->isVisible()) {
            showbehindprompt(w);
        }
    });
}

// Properties may arrive before the size, so a missing slot window is created here and
// EngineWinSize then finds it. Window 0 is not created here: without it the call has no effect.
void EngineWinProp(int32_t n, int32_t minwidth, int32_t minheight, int32_t maxwidth, int32_t maxheight,
                   int32_t scrollbars, int32_t flags, const char* helppage) {
    guiinvoker::passgate();
    if (n < 0 || n > kSlotCount) return;
    const std::string page = helppage ? helppage : "";
    ongui([&] {
        if (dialogslot(n)) return;
        Tgraphwin* w = graphwindow(n);
        if (!w && n >= 1) w = createsecondary(n);
        if (w) w->SetWinProp(minwidth, minheight, maxwidth, maxheight, scrollbars, flags, page.c_str());
    });
}

void EngineFontStyle(uint32_t style) {
    guiinvoker::passgate();
    ongui([&] {
        if (Tgraphwin* w = graphwindow(currentwindowindex())) w->fontstyle(style);
    });
}

// `tofront` matters only when showing: 0 just shows the window, 1 also raises it, 2 raises and
// activates it.
void EngineWinState(int32_t n, int32_t show, int32_t tofront) {
    guiinvoker::passgate();
    ongui([&] {
        Tgraphwin* w = sizablewindow(n);
        if (!w) return;
        if (show) {
            showbehindprompt(w);
            if (tofront) raisebehindprompt(w);
            // 2: a window the user asked for takes the focus too, unless a
            // prompt is waiting for an answer.
            if (tofront == 2 && !QApplication::activeModalWidget()) w->activateWindow();
        } else {
            w->hide();
        }
    });
}

// The outputs are left untouched during shutdown, for an empty slot and for a finished dialog, so
// the caller should set them beforehand.
void EngineGetWinHW(int32_t n, int32_t* width, int32_t* height) {
    guiinvoker::passgate();
    if (fs.ShutdownUnderway.load()) return;
    ongui([&] {
        Tgraphwin* w = sizablewindow(n);
        if (!w) return;
        if (width) *width = w->width();
        if (height) *height = w->height();
    });
}

void EngineAttachInfo(int32_t flag, int32_t window) {
    guiinvoker::passgate();
    if (fs.ShutdownUnderway.load()) return;
    ongui([&] {
        // Later calls still act on the first window: after a call with 5, one with 7 switches
        // window 5.
        if (infowindowindex < 0) infowindowindex = window;
        Tgraphwin* w = graphwindow(infowindowindex);
        TForm1* m = mainwin();
        // The Info button of the wizard bar (a button, not a menu action).
        WizardPanel* bar = m ? m->wizardpanel() : nullptr;
        if (flag) {
            if (bar) bar->setlook("MainWizInfoBut", buttonlook::on);
            if (w && w->menuitem) {
                w->menuitem->setEnabled(true);
                // Switching on makes the menu item available, but opens the window only if that
                // item is checked.
                if (w->menuitem->isChecked()) showbehindprompt(w);
            }
        } else {
            if (bar) bar->setlook("MainWizInfoBut", buttonlook::off);
            if (w) {
                w->hide();
                if (w->menuitem) w->menuitem->setEnabled(false);
            }
        }
        if (w) {
            if (w->menuitem) w->menuitem->setShortcut(QKeySequence("Ctrl+I"));
            // Makes EngineShowGrWinsNow pass over this window when it opens the others.
            w->infowindow = true;
        }
        if (flag) PushCurrentGrEnv();
    });
}

// Hides the slot windows without destroying them and resets the flags, so that the next round
// reports sizes and opens windows afresh. Window 0 is outside the loop; only its switch is
// cleared.
void EngineCloseAllGrWins() {
    guiinvoker::passgate();
    ongui([] {
        TForm1* m = mainwin();
        if (m) {
            m->IdlerTimer.stop();
            m->GrOnOff->setChecked(false);
        }
        for (int32_t i = 1; i <= kSlotCount; ++i) {
            Tgraphwin* w = sizablewindow(i);
            if (w && w->isVisible()) {
                // Set before hide(), because Qt delivers the hide event during that call.
                w->hiddenbyprogram = true;
                w->hide();
            }
        }
        fs.WindowSizesSet = false;
        if (m) m->windowsshown = false;
    });
}

// Counterpart of EngineCloseAllGrWins: opens the windows whose state allows it, sets windowsshown
// again and restarts the idle timer. Without a main window it does nothing.
void EngineShowGrWinsNow() {
    guiinvoker::passgate();
    const bool offgui = !guiinvoker::onguithread();
    ongui([&] {
        TForm1* m = mainwin();
        if (!m) return;
        if (m->isMinimized()) m->showNormal();
        for (const char* name : {"GraphOnOff2", "N2ndarygraphOnOff1", "Maingraph1"})
            if (QAction* a = m->action(name)) a->setEnabled(true);
        m->GrOnOff->setEnabled(true);
        const bool check = !fs.NoAutoGraph.load() && windowstatechar(0) != '0';
        m->GrOnOff->setChecked(check);
        m->GrOnOffClick();
        for (int32_t i = 1; i <= kSlotCount; ++i) {
            Tgraphwin* w = sizablewindow(i);
            if (!w) continue;
            if (w->menuitem && !w->notavailable) w->menuitem->setEnabled(true);
            // The info window is left to EngineAttachInfo; notavailable or a state of '0' keeps a
            // window closed.
            if (!w->infowindow && !w->notavailable && windowstatechar(i) != '0') {
                if (windowstatechar(i) == '1' && offgui) {
                    w->showMinimized();
                } else {
                    // The engine opens them, not the user: the focus stays
                    // in the window the user is in.
                    showunasked(w);
                    raisebehindprompt(w);
                }
            }
        }
        // Raised after the loop, so that window 0 comes above the slot windows just raised.
        if (Tgraphwin* w0 = graphwindow(0); w0 && w0->isVisible()) raisebehindprompt(w0);
        m->windowsshown = true;
        m->IdlerTimer.start();
    });
}

void EngineGrOffScreenAlloc(int32_t window, int32_t width, int32_t height) {
    guiinvoker::passgate();
    ongui([&] {
        if (Tgraphwin* w = graphwindow(window)) w->AllocOffScreen(width, height);
    });
}

void EngineGrOffScreenFree(int32_t window) {
    guiinvoker::passgate();
    ongui([&] {
        if (Tgraphwin* w = graphwindow(window)) w->FreeOffScreen();
    });
}

void EngineOutTextXYVert(int32_t x, int32_t y, const char* text) {
    guiinvoker::passgate();
    if (!text) return;
    const std::string t(text);
    ongui([&] {
        if (Tgraphwin* w = graphwindow(currentwindowindex())) w->OutTextVert(270, x, y, t.c_str());
    });
}

// An empty slot falls back to the current window; with neither, or without a drawing context, the
// width is 0.
int32_t EngineGetStringWidth(int32_t window, const char* text) {
    guiinvoker::passgate();
    if (!text) return 0;
    const std::string t(text);
    return ongui([&]() -> int32_t {
        Tgraphwin* w = graphwindow(window);
        if (!w) w = graphwindow(currentwindowindex());
        plat::gdi::device_context* dc = w ? w->drawingcontext() : nullptr;
        return dc ? dc->text_width(t) : 0;
    });
}

// While the run thread is busy the title is refused with an error box, whatever n is. Otherwise a
// title for a slot without a window is kept for createsecondary.
void EngineSetWinTitle(int32_t n, const char* title) {
    guiinvoker::passgate();
    const std::string t = title ? title : "";
    ongui([&] {
        if (fs.RunThreadBusy.load()) {
            showerrorbox("Cannot set window title while runnig.");
            return;
        }
        if (n < 0 || n > kSlotCount) return;
        if (n == 0) {
            if (Tgraphwin* w = graphwindow(0)) w->setWindowTitle("Zelmarinth5 " + fromengine(t));
            return;
        }
        Tgraphwin* w = graphwindow(n);
        if (!w) {
            keptcaptions[static_cast<size_t>(n)] = t;
            return;
        }
        w->keptcaption = t;
        w->setWindowTitle(maintitle() + " " + fromengine(t));
        if (w->menuitem) {
            w->menuitem->setText(fromengine(t));
            w->menuitem->setVisible(true);
        }
    });
}

void EnginePopDisplay(int32_t count) {
    guiinvoker::passgate();
    ongui([&] {
        TForm1* m = mainwin();
        Tgraphwin* w = graphwindow(0);
        if (!m || !w) return;
        m->setstatustext(0, "Viewing Solutions");
        if (TTxtLogForm* log = m->textlog()) log->setEnabled(false);
        // Read before the window is hidden, so that the branch after ShowPopulation acts on the
        // state from before the viewing.
        const bool mainchecked = m->GrOnOff->isChecked();
        w->hide();
        w->ShowPopulation(count);
        if (mainchecked) {
            m->GrOnOff->setChecked(true);
            m->GrOnOffClick();
        } else {
            m->raise();
        }
        if (TTxtLogForm* log = m->textlog()) log->setEnabled(true);
        m->setstatustext(0, "Ready");
    });
}

}  // namespace zm
