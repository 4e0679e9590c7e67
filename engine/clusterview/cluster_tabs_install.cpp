/*
 * Puts the two tab controls in front of the clustering window's event table. Each wrapper looks at
 * the window number, hands foreign windows to the saved `previous` table and otherwise passes the
 * event to the control held in `resultparts`. The information tabs take only presses, hints and
 * keys, while the search tab also takes wheel, drag, drop and popup events. A handler selects the
 * window's graphics device before it asks the host to repaint. The controls are looked up afresh
 * at each event, so they may be absent.
 */
#include "engine/clusterview/cluster_tabs_install.h"

#include <string>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/core/host_callbacks.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/edit_field.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"

namespace {

// The window's own event operations, called for every other window.
chipeventhookstable previous;

// Null for a foreign window and also while the control does not exist, so callers test the result.
// `resultparts` keeps ownership.
KvTabControl* tabsof(int32_t window) {
    if (window == kv_wininfotabs) return resultparts.infotabs.get();
    if (window == kv_winsearchtabs) return resultparts.searchtab.get();
    return nullptr;
}

bool ours(int32_t window) { return window == kv_wininfotabs || window == kv_winsearchtabs; }

// Holds the text that `mousehint` returns as a bare address. It must outlive the call, and the
// next hint for a tab window overwrites it.
std::string hinttext;

// For the tab windows the answer is 0 whether or not the control took the press; a press that it
// took shows only through the repaint.
intptr_t mousedn(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    if (!ours(window)) return previous.mousedn(indi, x, y, window);
    KvTabControl* t = tabsof(window);
    if (!t) return 0;
    if (t->MouseDown(x, y) != 0) {
        grselectdevice(uint8_t(window));
        hostcb.repaint();
    }
    return 0;
}

// The control's text is copied into `hinttext` first and the address of that copy is returned as
// an integer. No hint, an empty hint and a missing control all give 0.
intptr_t mousehint(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    if (!ours(window)) return previous.mousehint(indi, x, y, window);
    KvTabControl* t = tabsof(window);
    const char* h = t ? t->MouseHint(x, y) : nullptr;
    hinttext = h ? h : "";
    return hinttext.empty() ? 0 : reinterpret_cast<intptr_t>(hinttext.c_str());
}

// Tests for the search window alone, not `ours`, so wheel events over the information tabs still
// go to the previous handler. The drag, drop and popup wrappers do the same.
void mousewheel(chipindi* indi, int32_t x, int32_t y, int32_t window, int32_t delta) {
    if (window != kv_winsearchtabs) return previous.mousewheel(indi, x, y, window, delta);
    KvTabControl* t = tabsof(window);
    grselectdevice(uint8_t(window));
    if (t && t->MouseWheel(x, y, delta)) hostcb.repaint();
}

void keydn(chipindi* indi, uint8_t key, uint8_t modifiers, int32_t x, int32_t y, int32_t window) {
    if (!ours(window)) return previous.keydn(indi, key, modifiers, x, y, window);
    KvTabControl* t = tabsof(window);
    grselectdevice(uint8_t(window));
    if (t && t->KeyDown(key, modifiers, x, y)) hostcb.repaint();
}

bool mouseok4drag(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    if (window != kv_winsearchtabs) return previous.mouseok4drag(indi, x, y, window);
    KvTabControl* t = tabsof(window);
    return t && t->MouseOk4Drag(x, y) != 0;
}

void mousedrag(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    if (window != kv_winsearchtabs) return previous.mousedrag(indi, x0, y0, x, y, window);
    KvTabControl* t = tabsof(window);
    grselectdevice(uint8_t(window));
    if (t && t->MouseDrag(x0, y0, x, y)) hostcb.repaint();
}

void mousedrop(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    if (window != kv_winsearchtabs) return previous.mousedrop(indi, x0, y0, x, y, window);
    KvTabControl* t = tabsof(window);
    grselectdevice(uint8_t(window));
    if (t && t->MouseDrop(x0, y0, x, y)) hostcb.repaint();
}

int32_t popup(chipindi* indi, int32_t x, int32_t y, int32_t window, const char** items) {
    if (window != kv_winsearchtabs) return previous.popup(indi, x, y, window, items);
    // Ends the list at once, so the caller finds an empty menu when there is no search control to
    // fill it.
    items[0] = nullptr;
    KvZMTabControlSearch* s = resultparts.searchtab.get();
    return s && s->PopupMenu(x, y, items) ? 1 : 0;
}

void popupcommand(chipindi* indi, int32_t x, int32_t y, int32_t window, int32_t option) {
    if (window != kv_winsearchtabs) return previous.popupcommand(indi, x, y, window, option);
    if (KvZMTabControlSearch* s = resultparts.searchtab.get()) s->PopupCommand(option);
}

// Idle work is added to the previous handler's, not put in its place. The search field gets its
// share only while tab 0 is current and `clusterfirstdisplay` is clear; device 0 is selected again
// afterwards.
void spendtime(chipindi* indi) {
    previous.spendtime(indi);
    KvZMTabControlSearch* s = resultparts.searchtab.get();
    if (!s || s->current != 0 || clusterfirstdisplay) return;
    grselectdevice(kv_winsearchtabs);
    if (s->searchfield->SpendTime()) hostcb.repaint();
    grselectdevice(0);
}

}  // namespace

// The whole table is saved before any entry is replaced, because the wrappers call through
// `previous` for foreign windows. Entries not replaced here stay as they were.
void installclustertabs() {
    // Installed twice, the wrappers must not become their own previous.
    if (chipeventhooks.mousedn != mousedn) previous = chipeventhooks;
    chipeventhooks.mousedn = mousedn;
    chipeventhooks.mousehint = mousehint;
    chipeventhooks.mousewheel = mousewheel;
    chipeventhooks.keydn = keydn;
    chipeventhooks.mouseok4drag = mouseok4drag;
    chipeventhooks.mousedrag = mousedrag;
    chipeventhooks.mousedrop = mousedrop;
    chipeventhooks.popup = popup;
    chipeventhooks.popupcommand = popupcommand;
    chipeventhooks.spendtime = spendtime;
    clusterwindowhooks.infotabsdraw = [] {
        if (KvZMTabControl* t = resultparts.infotabs.get()) t->Draw(false);
        grselectdevice(0);
    };
    clusterwindowhooks.searchtabsdraw = [](bool refresh) {
        KvZMTabControlSearch* s = resultparts.searchtab.get();
        if (!s) return;
        // A new best solution recolours the results' clusters.
        if (refresh) s->redrawpending = 1;
        s->Draw(false);
        grselectdevice(0);
    };
    // The control is resized before its tables, and device 0 is selected again at the end, as
    // after drawing.
    clusterwindowhooks.searchtabsresize = [](int32_t w, int32_t h) {
        KvZMTabControlSearch* s = resultparts.searchtab.get();
        if (!s) return;
        s->Resize(w, h);
        s->ResizeTables(w, h);
        grselectdevice(0);
    };
}
