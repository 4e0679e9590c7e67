/*
 * Turns a new window size into pane rectangles and redraws whatever the resized window holds. For
 * the main window, clusterwinsize calls layoutpanes first, which stores the size and the corrected
 * split position in the shared resultlayout; the separator drawing, the hit tests and the
 * gene-table background read their coordinates from there, so the layout has to precede them.
 * Drawing a separator can also close the colouring-scheme strip. The other window kinds bypass the
 * panes and go straight to their own object or hook.
 */
#include "engine/clusterview/main_window_layout.h"

#include <algorithm>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/task_curves.h"
#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

mainpanestype mainpanes;

// At h = 600 the result lies in 160..495. At h = 200 the upper limit is 95, so any s ends at 95,
// below the nominal minimum; under h = 105 the result is negative, so callers must cope with that.
int32_t clampsplity(int32_t s, int32_t h) {
    if (s < 160) s = 160;
    if (s > h - 105) s = h - 105;
    return s;
}

void layoutpanes(int32_t w, int32_t h) {
    clusterwindow.profileenlarge = 0;
    // Limited before the narrowing cast: a width of 40000 would otherwise wrap to a negative
    // 16-bit value.
    resultlayout.drawwidth = static_cast<int16_t>(std::clamp(w, 0, 32767));
    resultlayout.drawheight = static_cast<int16_t>(std::clamp(h, 0, 32767));
    // The corrected position replaces the stored one, so shrinking a window moves the separator
    // for good: S = 400 becomes 295 at h = 400 and stays 295 when the window grows again.
    resultlayout.splity = static_cast<int16_t>(std::clamp(clampsplity(resultlayout.splity, h), -32768, 32767));
    const int32_t W = resultlayout.splitx, S = resultlayout.splity;
    const int32_t header = resultheaderheight(), footer = resultfooterheight();
    mainpanes.panelscroll[0] = W - 16;
    mainpanes.panelscroll[1] = header;
    mainpanes.panelscroll[2] = W;
    mainpanes.panelscroll[3] = h - footer;
    if (resultparts.genescroll)
        resultparts.genescroll->SetBounds(mainpanes.panelscroll[0], mainpanes.panelscroll[1], mainpanes.panelscroll[2],
                                          mainpanes.panelscroll[3]);
    // Unlike the scroll bar's four edges, the last two values are a size. With w = 1000, h = 700,
    // W = 400, S = 400 and a footer of 20 this gives 405, 405, 595, 275, which ends at x = 1000
    // and y = 680, just above the footer.
    mainpanes.genetable[0] = W + 5;
    mainpanes.genetable[1] = S + 5;
    mainpanes.genetable[2] = w - (W + 5);
    mainpanes.genetable[3] = h - (S + 5) - footer;
    if (resultparts.genetable)
        resultparts.genetable->SetBounds(mainpanes.genetable[0], mainpanes.genetable[1], mainpanes.genetable[2],
                                         mainpanes.genetable[3]);
    if (resultparts.header) resultparts.header->SetWidth(w);
    if (resultparts.footer) resultparts.footer->width = w;
}

namespace {

// Closes the colouring-scheme strip when it is open in the heat-map mode
// and the condition says it no longer has room; the profile panel it
// covered is drawn again.
void closestripif(bool noroom) {
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (!noroom || !cs || !cs->stripenabled || chipview.mode2d != 0) return;
    // Switched off before the redraw, so that the profile panel is drawn with the strip already
    // closed.
    cs->SetStripEnabled(false);
    clusterwindowhooks.profilepanel(displayedsolution());
}

}  // namespace

void drawvseparator() {
    const int32_t W = resultlayout.splitx;
    const int32_t top = resultheaderheight(), bottom = resultlayout.drawheight - resultfooterheight();
    grsetcolor(0x808080);
    grsetfill(grfillsolid, 0x808080);
    grrectangle(W, top, W + 5, bottom);
    grsetcolor(0xC4B6AA);
    grsetfill(grfillsolid, 0xC4B6AA);
    // One pixel narrower on the left and right than the first rectangle, which leaves that one's
    // colour as two edge lines.
    grrectangle(W + 1, top, W + 4, bottom);
    // With W = 500 the strip survives at a width of 720 (510 < 510 is false) and closes at 719.
    closestripif(resultlayout.drawwidth - 210 < W + 10);
}

void drawhseparator() {
    const int32_t W = resultlayout.splitx, S = resultlayout.splity;
    grsetcolor(0x808080);
    grsetfill(grfillsolid, 0x808080);
    grrectangle(W + 5, S, resultlayout.drawwidth, S + 5);
    grsetcolor(0xC4B6AA);
    grsetfill(grfillsolid, 0xC4B6AA);
    grrectangle(W + 5, S + 1, resultlayout.drawwidth, S + 4);
    const ColorScheme* cs = chipprepared.colorschemes.get();
    // The null test comes first because the limit reads the strip's height. With a header of 60
    // and a strip of 100, the strip closes once S is below 220.
    closestripif(cs && S < resultheaderheight() + cs->stripheight + 60);
}

bool onvseparator(int32_t x, int32_t y) {
    const int32_t W = resultlayout.splitx;
    // Hits the four columns W + 1 to W + 4 only.
    return W < x && x < W + 5 && 60 < y && y < resultlayout.drawheight;
}

bool onhseparator(int32_t x, int32_t y) {
    const int32_t W = resultlayout.splitx, S = resultlayout.splity;
    // Starts at W, not at W + 5, so where the two separators meet both tests can be true and the
    // order in which a caller asks decides.
    return W < x && x < resultlayout.drawwidth && S < y && y < S + 5;
}

void drawgenetablepane() {
    const int32_t W = resultlayout.splitx, S = resultlayout.splity;
    grsetcolor(0xC0C0C0);
    grsetfill(grfillsolid, 0xF0F0F0);
    // Painted even without a current cluster, so that rows of an earlier table do not stay
    // visible.
    grrectangle(W + 5, S + 5, resultlayout.drawwidth - 16, resultlayout.drawheight - resultfooterheight());
    if (clusterwindow.currentcluster != -1 && resultparts.genetable) resultparts.genetable->Draw();
}

void clusterwinsize(chipindi* indi, int32_t kind, int32_t w, int32_t h, bool interim) {
    if (!indi || abortflag.load() || fastabortflag.load() || indi->nbrobj == 0) return;
    chipindi* shown = displayedsolution();
    if (shown && shown != indi) {
        // The nested call passes the displayed solution itself, so it goes on to the dispatch
        // instead of redirecting again, as long as that solution stays the displayed one.
        if (shown->nbrobj) clusterwinsize(shown, kind, w, h, interim);
        return;
    }
    // Negative sizes have to go before the unsigned product below, where -1 would become
    // 4294967295.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    // From here on each case must leave by break, not return, or device 0 is not selected again at
    // the end.
    grselectdevice(static_cast<uint8_t>(kind));
    auto* inst = dynamic_cast<chipinstance*>(indi->inst);
    switch (kind) {
    case kv_winmain: {
        // The pixel buffer holds the window for the density markers: exact
        // at the final size, only grown while the user drags.
        const uint32_t pixels = uint32_t(w) * uint32_t(h);
        // After a drag through 800 x 600 the buffer holds 480000 pixels and keeps them at 700 x
        // 500; the final call sets it to 350000.
        if (!interim)
            grsetpixbufsize(pixels);
        else if (grenv.pixbufsize < pixels)
            grgrowpixbuf(pixels);
        // Leaves before layoutpanes, so resultlayout and mainpanes keep the values of the last
        // normal layout.
        if (classmarkermode.load()) {
            clusterwindowhooks.mainctrlresize(w, h, interim);
            break;
        }
        layoutpanes(w, h);
        if (resultparts.header) resultparts.header->mode2d = chipview.mode2d;
        switch (chipview.mode2d) {
        case 0:
            // Leaves only the inner switch: the new layout is stored, but nothing is drawn or
            // repainted.
            if (clusterwindow.currentcluster == -1) break;
            drawmainpanes(indi, interim);
            clusterwindowhooks.headerdrawstrip();
            clusterwindowhooks.footerdraw();
            hostcb.repaint();
            break;
        case 1:
            clusterwindowhooks.draw2dview(indi, chipview.selectx, chipview.selecty, interim);
            refreshheader();
            hostcb.repaint();
            break;
        case 2:
            clusterwindowhooks.footerdraw();
            refreshheader();
            draw3dview(indi, chipview.selectx, chipview.selecty, chipview.selectz, interim);
            hostcb.repaint();
            break;
        default:
            break;
        }
        break;
    }
    case kv_winclosest:
        clusterwindow.closestwidth = static_cast<int16_t>(std::min(w, 32767));
        clusterwindow.closestheight = static_cast<int16_t>(std::min(h, 32767));
        // Set before the hook runs, so that the hook finds the request together with the new size.
        resultview.closestrefresh = 1;
        clusterwindowhooks.closestclusters(indi, interim);
        hostcb.repaint();
        break;
    case kv_winrawdata:
        if (resultparts.rawwindow) {
            clusterwindowhooks.rawresize(w, h);
            clusterwindowhooks.rawdraw();
            hostcb.repaint();
        }
        break;
    case kv_winprogress:
        if (inst) {
            for (int32_t i = 0; i < 3; ++i) {
                TaskCurves* c = inst->taskcurves[i];
                if (!c) continue;
                // At h = 300 the charts start at 0, 100 and 200. The divisions cut, so at h = 100
                // they start at 0, 33 and 66 with a height of 33 each, and one row at the bottom
                // stays uncovered.
                c->SetOrigin(0, i == 0 ? 0 : i == 1 ? h / 3 : 2 * h / 3);
                c->SetSize(w, h / 3);
                c->Draw(interim);
            }
            hostcb.repaint();
        }
        break;
    case kv_wincompare:
        if (resultparts.comperator) {
            clusterwindowhooks.compareresize(w, h, interim);
            hostcb.repaint();
        }
        break;
    case kv_winexptree:
        if (chipprepared.exptree) clusterwindowhooks.exptreeresize(w, h, interim, true);
        break;
    case kv_winnotes:
        if (chipprepared.notes) clusterwindowhooks.notesresize(w, h, interim);
        break;
    case kv_winsearchtabs:
        if (resultparts.searchtab) clusterwindowhooks.searchtabsresize(w, h);
        break;
    default:
        // The information tabs (kind 7) lay themselves out.
        break;
    }
    grselectdevice(0);
}
