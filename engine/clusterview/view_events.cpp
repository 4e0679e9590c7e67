// The events of the clustering result window routed by graphics window
// (view_events.h, view_events_parts.h).
#include "engine/clusterview/view_events.h"

#include "engine/clusterview/view_events_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/clusterview/closest_clusters.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace viewevents {

namespace {
// Owns the characters behind the pointer hint() hands out. The next call replaces them, so a
// returned pointer holds only until then.
std::string hinttext;
}  // namespace

// Ignores its argument: the handlers act on the solution on display, whatever the caller passed.
// It can yield null, which they test before use.
chipindi* target(chipindi*) { return displayedsolution(); }

// Returns the text's address as an integer, or 0 for an empty text. The copy into hinttext lets
// callers pass temporaries.
intptr_t hint(const std::string& text) {
    hinttext = text;
    return hinttext.empty() ? 0 : reinterpret_cast<intptr_t>(hinttext.c_str());
}

int32_t header() { return resultheaderheight(); }
int32_t footertop() { return resultlayout.drawheight - 22; }

// Needed again whenever a splitter or the window size changes. The scroll bar takes corner
// coordinates, the table a corner with width and height: with splitx 600 and drawwidth 1000 the
// bar spans x 584 to 600, while the table starts at 605 and is 395 wide.
void placegenetable() {
    const int32_t W = resultlayout.splitx, S = resultlayout.splity;
    if (resultparts.genescroll)
        resultparts.genescroll->SetBounds(W - 16, header(), W, resultlayout.drawheight - resultfooterheight());
    if (resultparts.genetable)
        resultparts.genetable->SetBounds(W + 5, S + 5, resultlayout.drawwidth - (W + 5),
                                         resultlayout.drawheight - (S + 5) - resultfooterheight());
}

// The scroll bar is drawn after the panels, so they cannot paint over it.
void drawpanels(chipindi* indi, bool fast) {
    drawclusterpanels(indi, 0, header(), fast ? kv_panelsfast : kv_panelsfull);
    if (resultparts.genescroll) resultparts.genescroll->Draw();
}

// Only the profile panel has a fast form; the separators and the gene table pane are drawn the
// same way in both cases.
void drawsidepanes(chipindi* indi, bool fast) {
    drawprofilepanel(indi, header(), fast ? 1 : 0);
    drawvseparator();
    drawhseparator();
    drawgenetablepane();
}

// Only mode2d 1 takes the 2D branch; every other value, the heat map's 0 included, ends in
// draw3dview.
void redrawscene(chipindi* indi, bool fast) {
    if (chipview.mode2d == 1)
        clusterwindowhooks.draw2dview(indi, chipview.selectx, chipview.selecty, fast);
    else
        draw3dview(indi, chipview.selectx, chipview.selecty, chipview.selectz, fast);
}

// The first gene whose drawn point lies within 4 pixels, or -1.
int32_t geneat(chipindi* indi, int32_t x, int32_t y) {
    // Coordinates lie in x, y pairs by gene, so gene 3 is at 6 and 7. The loop also stops at the
    // end of the array, and an empty one gives -1.
    const std::vector<int16_t>& p = clusterdisplay.screenpoints;
    for (uint32_t g = 0; g < indi->nbrobj && 2 * size_t(g) + 1 < p.size(); ++g) {
        const int32_t px = p[2 * size_t(g)], py = p[2 * size_t(g) + 1];
        // A point at exactly 0, 0 counts as not drawn; without this test a click near the corner
        // would hit such genes.
        if (px == 0 && py == 0) continue;
        // The reach is a square of 9 by 9 pixels, and the lowest gene number wins, not the nearest
        // point.
        if (std::abs(px - x) <= 4 && std::abs(py - y) <= 4) return int32_t(g);
    }
    return -1;
}

// The cluster whose hull lies under the point in the 3D view, or -1.
int32_t hullat(int32_t x, int32_t y) {
    // Hulls can be hit only in 3D mode (2), while they are shown and already built.
    if (chipview.mode2d != 2 || !chipview.showhulls) return -1;
    ConvexHull3D& hull = clusterhull();
    if (!hull.IsBuilt()) return -1;
    Render3D r;
    int32_t v = 0;
    setupscenerender(r, &v);
    hull.SetRender(&r, v);
    const int32_t g = hull.GroupAt(x, y);
    // The renderer is a local variable, so the hull must let go of it before the return or it
    // would keep a dangling pointer.
    hull.SetRender(nullptr, v);
    return g;
}

// In the heat-map mode of a class-marker analysis.
bool classmarkerview() { return classmarkermode.load() && chipview.mode2d == 0; }

}  // namespace viewevents

namespace {

using namespace viewevents;

// ---- routing by window ----------------------------------------------------------------

intptr_t mousedn(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    // The mouse and key handlers share this pattern: swap in the displayed solution, give up
    // without genes, pass side windows to their own parts, then split window 0 between the
    // class-marker heat map and the ordinary view.
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return 0;
    if (window == kv_winrawdata) {
        if (resultparts.rawwindow) resultparts.rawwindow->MouseDown(x, y);
        return 0;
    }
    // The click's text goes back through hint(), so it also replaces the last mouse hint.
    if (window == kv_winclosest) return hint(closestclustersclick(indi, x, y));
    if (window == kv_wincompare) return clusterwindowhooks.comparemousedown(indi, x, y);
    if (window == kv_winnotes) {
        // Presses carry no modifiers here: a press never extends the selection.
        if (chipprepared.notes) chipprepared.notes->MouseDown(x, y, false);
        return 0;
    }
    if (window != 0) return 0;
    if (classmarkerview()) return clusterwindowhooks.cmmousedown(x, y);
    return clusterwindowmousedown(indi, x, y);
}

bool mouseok4drag(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    // Cleared before any test, so the count starts at 0 even when the drag is refused.
    dragsteps = 0;
    if (!indi || indi->nbrobj == 0) return false;
    if (window == kv_winrawdata) return resultparts.rawwindow && resultparts.rawwindow->MouseOk4Drag(x, y);
    if (window == kv_winnotes) return chipprepared.notes && chipprepared.notes->MouseOk4Drag(x, y);
    if (window == kv_wincompare) return clusterwindowhooks.compareok4drag(x, y);
    if (window != 0) return false;
    if (classmarkerview()) return clusterwindowhooks.cmmouseok4drag(x, y);
    return clusterwindowok4drag(indi, x, y);
}

void mousedrag(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    if (window == kv_winrawdata) {
        if (resultparts.rawwindow) resultparts.rawwindow->MouseDrag(x0, y0, x, y);
        return;
    }
    // The compare window has one hook for both phases: false while dragging, true from mousedrop.
    if (window == kv_wincompare) return clusterwindowhooks.comparedrag(x0, y0, x, y, false);
    if (window == kv_winnotes) {
        if (chipprepared.notes) chipprepared.notes->MouseDrag(x0, y0, x, y);
        return;
    }
    if (window != 0) return;
    if (classmarkerview()) {
        clusterwindowhooks.cmmousedrag(x0, y0, x, y);
        return;
    }
    clusterwindowdrag(indi, x0, y0, x, y);
}

void mousedrop(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    if (window == kv_winrawdata) {
        if (resultparts.rawwindow) resultparts.rawwindow->MouseDrop(x0, y0, x, y);
        return;
    }
    if (window == kv_wincompare) return clusterwindowhooks.comparedrag(x0, y0, x, y, true);
    if (window == kv_winnotes) {
        if (chipprepared.notes) chipprepared.notes->MouseDrop(x0, y0, x, y);
        return;
    }
    if (window != 0) return;
    if (classmarkerview()) {
        clusterwindowhooks.cmmousedrop(x0, y0, x, y);
        return;
    }
    clusterwindowdrop(indi, x0, y0, x, y);
}

void mousewheel(chipindi* indi, int32_t x, int32_t y, int32_t window, int32_t delta) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    // The wheel handlers draw on the selected device, so the window's own is chosen first. The
    // tests below do not return, which lets every side window reach the switch back to device 0.
    grselectdevice(uint8_t(window));
    if (window == kv_winrawdata && resultparts.rawwindow) resultparts.rawwindow->MouseWheel(x, y, delta);
    if (window == kv_winclosest) closestclusterswheel(indi, x, y, delta);
    if (window == kv_winnotes && chipprepared.notes) chipprepared.notes->MouseWheel(x, y, delta);
    if (window == kv_wincompare) clusterwindowhooks.comparewheel(x, y, delta);
    if (window != 0) {
        grselectdevice(0);
        return;
    }
    if (classmarkerview()) {
        clusterwindowhooks.cmmousewheel(x, y, delta);
        return;
    }
    clusterwindowwheel(indi, x, y, delta);
}

void keydn(chipindi* indi, uint8_t key, uint8_t modifiers, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    if (window == kv_winrawdata) {
        if (resultparts.rawwindow) resultparts.rawwindow->KeyDown(key, modifiers, x, y);
        return;
    }
    if (window == kv_winclosest) {
        // This window gets the key alone, without modifiers or position.
        closestclusterskey(indi, key);
        return;
    }
    if (window == kv_wincompare) return clusterwindowhooks.comparekeydown(key, modifiers, x, y);
    if (window == kv_winnotes) {
        if (chipprepared.notes) chipprepared.notes->KeyDown(key, modifiers);
        return;
    }
    if (window == 0 && classmarkerview()) {
        clusterwindowhooks.cmkeydown(key, modifiers, x, y);
        return;
    }
    if (window != 0) return;
    clusterwindowkeydown(indi, key, modifiers, x, y);
}

int32_t cmdkeydn(chipindi*, uint8_t key, uint8_t modifiers) {
    // Either modifier bit, 8 or 16, is enough. No solution is needed, so these shortcuts also work
    // with nothing displayed.
    if (!(modifiers & 8) && !(modifiers & 16)) return 0;
    // Folds small letters to capitals, so 'f' (102) becomes 'F' (70) and Shift or Caps Lock makes
    // no difference.
    const uint8_t k = key >= 'a' && key <= 'z' ? uint8_t(key - 32) : key;
    if (k == 'F') {
        showsearchwindow();
        return 1;
    }
    if (k == 'I') {
        hostcb.winstate(kv_wininfotabs, 1, 1);
        return 1;
    }
    return 0;
}

intptr_t mousehint(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return 0;
    if (window == 0 && classmarkerview()) return intptr_t(clusterwindowhooks.cmmousehint(x, y));
    // Window 3 is split by height into three bands: y 139 still belongs to the first, 140 starts
    // the second and 280 the third.
    if (window == 3) {
        if (y < 140) return hint("Progress of all-time best");
        if (y < 280)
            return hint("Quality of population:\n - Green: best in population\n - Blue:  average\n - Red:   worst");
        return hint("Generations since last best solution");
    }
    if (window == kv_winrawdata) {
        const char* h = resultparts.rawwindow ? resultparts.rawwindow->MouseHint(x, y) : nullptr;
        // A null pointer must not reach std::string, so it becomes an empty text, for which hint()
        // returns 0.
        return hint(h ? h : "");
    }
    if (window == kv_winclosest) return hint(closestclustershint(indi, x, y));
    if (window == kv_wincompare) return clusterwindowhooks.comparemousehint(x, y);
    if (window != 0) return 0;
    return clusterwindowhint(x, y);
}

// ---- idle ------------------------------------------------------------------------------

void spendtime(chipindi* indi) {
    indi = target(indi);
    // Unlike the other handlers this one does not ask for genes, but it waits while
    // clusterfirstdisplay is set.
    if (!indi || clusterfirstdisplay) return;
    // Tests the mode alone, not classmarkerview(), so the class-marker hook gets the idle time in
    // the other view modes too.
    if (classmarkermode.load()) {
        grselectdevice(0);
        if (clusterwindowhooks.cmspendtime()) hostcb.repaint();
        return;
    }
    if (!resultparts.footer) return;
    GraphFooter& f = *resultparts.footer;
    // The footer ticks on each idle call that gets here, but the host repaints only when DrawState
    // returns true.
    f.Tick();
    grselectdevice(0);
    if (f.DrawState(indi, true)) hostcb.repaint();
}

}  // namespace

int32_t currentdragmode() { return viewevents::dragmode; }

// The handlers above are local to this unit, so these pointers are how the rest of the program
// reaches them. Calling it again just stores the same pointers.
void installviewevents() {
    chipeventhooks.mousedn = mousedn;
    chipeventhooks.mousehint = mousehint;
    chipeventhooks.mousewheel = mousewheel;
    chipeventhooks.keydn = keydn;
    chipeventhooks.cmdkeydn = cmdkeydn;
    chipeventhooks.mouseok4drag = mouseok4drag;
    chipeventhooks.mousedrag = mousedrag;
    chipeventhooks.mousedrop = mousedrop;
    chipeventhooks.popup = viewevents::popup;
    chipeventhooks.popupcommand = viewevents::popupcommand;
    chipeventhooks.spendtime = spendtime;
}
