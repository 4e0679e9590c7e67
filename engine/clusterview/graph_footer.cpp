// Painting and clicks of the footer band of window 0 (GraphFooter,
// result_window_parts.h).
#include <cstdio>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/clusterview/scene_pictures.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/chipinstance.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/graphics/dialog_toolkit.h"

namespace {

// Pen and fill stay set on the device after the call, so later drawing has to choose its own
// colours. DrawSignal lays a disc of radius 5 over one of radius 8 to get a lamp with a rim.
void disc(int32_t x, int32_t y, int32_t r, uint32_t pen, uint32_t brush) {
    grsetcolor(pen);
    grsetfill(grfillsolid, brush);
    grcircle(x, y, r);
}

}  // namespace

// Folds the host's run state and the stop request into the 0 to 3 that DrawSignal uses as an
// index. The order of the tests matters: a host state of 0 returns before the stop request is
// read, so a request still set after the run does not show as stopping, and a stop request
// outranks a hold.
int32_t GraphFooter::RunState() {
    const int32_t run = hostcb.ggastate();
    if (run == 0) return 0;
    if (stoprequested.load()) return 1;
    if (run == 2) return 3;
    // A save on the run thread is no run.
    return saving.load() ? 0 : 2;
}

// Only the buttons' y is derived here, from the top of the band. They have to be moved before they
// are drawn, because the band's place follows the window height.
void GraphFooter::DrawBand(int32_t width, int32_t top, std::initializer_list<KvButton*> buttons) {
    grgradientpanel(0, top, width, top + 20);
    grsetcolor(0xB0B0B0);
    grline(0, top, width, top);
    for (KvButton* b : buttons) {
        b->SetBounds(b->x, top + 4, b->width, b->height);
        b->Draw();
    }
}

// `state` must be 0 to 3, since it indexes the texts. The low bit of `ticks` does the blinking: in
// state 2 the red lamp is lit at tick 5 and dark at tick 6, while the green lamp of state 0 is
// steady.
void GraphFooter::DrawSignal(int32_t width, int32_t top, int32_t state, int32_t ticks, bool box) {
    const int32_t bottom = top + 20;
    const int32_t cy = bottom - 10;
    const bool blink = (ticks & 1) != 0;
    // Green: waiting; orange: stopping; red: running or on hold.
    const bool green = state == 0, orange = state == 1 && blink, red = (state == 2 || state == 3) && blink;
    disc(width - 52, cy, 8, 0xB0B0B0, green ? 0x004000 : 0x000000);
    disc(width - 52, cy, 5, green ? 0x007F00 : 0x006000, green ? 0x00FF00 : 0x007F00);
    disc(width - 32, cy, 8, 0xB0B0B0, orange ? 0x002040 : 0x000000);
    disc(width - 32, cy, 5, orange ? 0x00007F : 0x000060, orange ? 0x217FFF : 0x104080);
    disc(width - 12, cy, 8, 0xB0B0B0, red ? 0x000040 : 0x000000);
    disc(width - 12, cy, 5, red ? 0x00007F : 0x000060, red ? 0x0000FF : 0x00007F);
    if (!box) return;
    static const uint32_t fills[3] = {0x007F00, 0x2080FF, 0x0000FF};
    static const char* const texts[4] = {"Waiting", "Stopping", "Running", "On hold"};
    // `fills` has three entries only, so state 3 must be handled before the indexing; its box
    // alternates between the stopping and the running colour.
    const uint32_t fill = state == 3 ? (blink ? 0x2080FF : 0x0000FF) : fills[state];
    grsetcolor(0x000000);
    grsetfill(grfillsolid, fill);
    grrectangle(width - 140, top + 2, width - 70, bottom - 2);
    grhalotext(width - 130, top + 6, texts[state], false);
}

void GraphFooter::Draw(chipindi* indi) {
    DrawBand(width, resultlayout.drawheight - Height(), {find.get(), progress.get(), preferences.get(), publish.get()});
    DrawState(indi, false);
}

// With `idle` set only the signal is refreshed and the gene counts are left as they are. The
// result tells whether anything was painted.
bool GraphFooter::DrawState(chipindi* indi, bool idle) {
    const int32_t state = RunState();
    // A waiting signal does not blink, so once painted it needs no refresh; the other states are
    // painted at each call.
    if (idle && state == 0 && state == laststate) return false;
    const int32_t bottom = resultlayout.drawheight;
    const int32_t top = bottom - Height();
    // The text box is repainted on hold because its colour blinks, otherwise only on a change of
    // state or a full paint.
    DrawSignal(width, top, state, ticks, state == 3 || state != laststate || !idle);
    laststate = state;
    if (!idle && indi) {
        const auto* inst = dynamic_cast<chipinstance*>(indi->inst);
        const uint32_t genes = indi->nbrobj;
        // When the instance is not a chipinstance the cast gives null and the total is just the
        // gene count. With 900 genes and 100 rejected the text reads "Genes 900/1000".
        const uint32_t all = genes + (inst ? inst->rejectedcount : 0);
        char text[160];
        std::snprintf(text, sizeof text, "Genes %u/%u Clusters %u", genes, all, indi->groupcount);
        grsetcolor(0x000000);
        grouttext(250, top + 3, text);
        grouttext(251, top + 3, text);
        uint32_t hidden = 0, visiblegenes = 0, visibleclusters = 0, marked = 0;
        const ColorScheme* cs = chipprepared.colorschemes.get();
        // Null unless a binary scheme is active; this switches off the counting of marked genes
        // below and selects the shorter text.
        const int32_t* scheme = cs && cs->IsActive() && cs->IsBinary() ? cs->CurrentGroupArray() : nullptr;
        for (uint32_t p = 0; p < indi->groupcount; ++p) {
            const group* g = indi->groupat(p);
            const chipinfo* info = g ? indi->infoof(g->number) : nullptr;
            if (!g || !info) continue;
            if (!info->visible) {
                ++hidden;
                continue;
            }
            ++visibleclusters;
            visiblegenes += g->count;
            for (uint32_t k = 0; scheme && k < g->count; ++k) marked += scheme[g->run[k]] > 0 ? 1 : 0;
        }
        // The second text appears only when a cluster is hidden. With clusters of 10, 20 and 30
        // genes and the last one hidden it reads "30 in 2", or "30 (4) in 2" when the scheme marks
        // four of the visible genes.
        if (hidden > 0) {
            const int32_t w = hostcb.getstringwidth(grenv.device, text);
            char more[120];
            if (scheme)
                std::snprintf(more, sizeof more, "%u (%u) in %u", visiblegenes, marked, visibleclusters);
            else
                std::snprintf(more, sizeof more, "%u in %u", visiblegenes, visibleclusters);
            grsetcolor(0x00007F);
            grouttext(260 + w, top + 3, more);
        }
    }
    return true;
}

// True means the press was used up. Each button is drawn and repainted before its command runs, so
// its new look is on screen before a dialog or a long picture job takes over.
bool GraphFooter::MouseDown(chipindi* indi, int32_t x, int32_t y) {
    if (publish->Click(x, y)) {
        publish->Draw();
        hostcb.repaint();
        if (hostcb.ggastate() != 0) {
            showmsg(-1, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
            return true;
        }
        if (chipview.mode2d == 0)
            resultdialoghooks.choosepublish(indi);
        else if (chipview.mode2d == 1)
            save2dimage(indi);
        else
            generate3d(indi);
        return true;
    }
    if (preferences->Click(x, y)) {
        preferences->Draw();
        hostcb.repaint();
        const int32_t cur = clusterwindow.currentcluster;
        // A cluster is offered for colouring only when its number is within the group capacity and
        // no run is active; otherwise -1 is passed. Colours repeat after 15, so cluster 17 stands
        // for entry 2.
        const bool cluster = cur >= 0 && indi && uint32_t(cur) < indi->groupcapacity && hostcb.ggastate() == 0;
        if (resultdialoghooks.colourpreferences(cluster ? cur % 15 : -1)) {
            resetclusterhull();
            hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(indi)), 0, 0);
        }
        return true;
    }
    if (progress->Click(x, y)) {
        progress->Draw();
        hostcb.repaint();
        hostcb.winstate(kv_winprogress, 1, 1);
        return true;
    }
    if (find->Click(x, y)) {
        find->Draw();
        hostcb.repaint();
        showsearchwindow();
        return true;
    }
    return false;
}

const char* GraphFooter::MouseHint(int32_t x, int32_t y) const {
    return buttonhint({progress.get(), find.get(), preferences.get(), publish.get()}, x, y);
}
