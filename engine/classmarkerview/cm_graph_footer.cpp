// The footer band of a class-marker page (cm_graph_footer.h).
#include "engine/classmarkerview/cm_graph_footer.h"

#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/clustering/exptree_events.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/dialog_toolkit.h"

// Places four buttons and a run signal in the band below a page's tables and carries out their
// presses. SetSize moves the buttons to the band's current top, the place where drawing, presses
// and hints then look for them. DrawState compares the run state with the one painted last, so an
// idle tick paints nothing while a waiting band stays waiting.
CMGraphFooter::CMGraphFooter(int32_t w, Display3* p) : width(w), page(p) {
    find = newbutton(5, 4, 40, "Search genes", " Find");
    preferences = newbutton(50, 4, 75, "Open the preferences window", "Preferences");
    publish = newbutton(235, 4, 50, "Save your results as images", "Publish");
    exptree =
        newbutton(130, 4, 100, "Send the genes in the current tab\nto the experiment tree window", "Experiment Tree");
}

CMGraphFooter::~CMGraphFooter() = default;

void CMGraphFooter::SetSize(int32_t w, int32_t h) {
    width = w;
    height = h;
    // Only y changes: with h 600 Top() is 580 and each button lands at 584, keeping its x and
    // size.
    for (KvButton* b : {find.get(), preferences.get(), exptree.get(), publish.get()})
        b->SetBounds(b->x, Top() + 4, b->width, b->height);
}

int32_t CMGraphFooter::RunState() {
    const int32_t s = GraphFooter::RunState();
    return s == 3 ? 2 : s;
}

void CMGraphFooter::Draw() {
    GraphFooter::DrawBand(width, Top(), {find.get(), preferences.get(), exptree.get(), publish.get()});
    DrawState(false);
}

bool CMGraphFooter::DrawState(bool idle) {
    const int32_t state = RunState();
    // The start value -1 of laststate matches no state, so the first tick paints even a waiting
    // band; states 1 and 2 go on at each tick.
    if (idle && state == 0 && state == laststate) return false;
    GraphFooter::DrawSignal(width, Top(), state, ticks, state != laststate || !idle);
    laststate = state;
    return true;
}

bool CMGraphFooter::MouseDown(int32_t x, int32_t y) {
    if (publish->Click(x, y)) {
        publish->Draw();
        hostcb.repaint();
        // The class-marker publishing dialog is not built yet: only the
        // refusal during a run is given.
        if (hostcb.ggastate() != 0)
            showmsg(-1, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
        return true;
    }
    // This press does not return at once: Preferences is still asked, and ontree keeps Find from
    // being asked as well.
    const bool ontree = exptree->Click(x, y);
    if (ontree) {
        exptree->Draw();
        hostcb.repaint();
        if (chipprepared.exptree && exptreeevents.usealldata(true)) hostcb.winstate(kv_exptreewindow, 1, 1);
    }
    if (preferences->Click(x, y)) {
        preferences->Draw();
        hostcb.repaint();
        if (resultdialoghooks.colourpreferences(-1)) {
            // The control's colours are refreshed before the page is drawn, or it would still show
            // the former ones.
            if (page && page->owner) page->owner->RefreshColors();
            if (page) page->Draw(0);
            hostcb.repaint();
        }
        return true;
    }
    if (!ontree && find->Click(x, y)) {
        find->Draw();
        hostcb.repaint();
        showsearchwindow();
        return true;
    }
    return ontree;
}

const char* CMGraphFooter::MouseHint(int32_t x, int32_t y) const {
    return buttonhint({find.get(), preferences.get(), publish.get(), exptree.get()}, x, y);
}
