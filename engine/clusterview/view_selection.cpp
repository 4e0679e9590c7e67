/*
 * Moves the selection between genes and clusters and brings the result window's parts into step
 * with it. A gene choice leads to its cluster through groupof, and a cluster change then scrolls
 * the heat panes and refills the gene table. Visibility changes take another path: they write the
 * clusters' visible flags, reset the hull and ask the host for a redraw. The state is shared
 * through globals such as chipview, clusterwindow and resultparts.
 */
#include "engine/clusterview/view_selection.h"

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/clusterview/view_parts.h"

void requestfullredraw(chipindi* indi) {
    // The cast to the base class comes first because it may adjust the address; the integer must
    // hold the individual's address.
    hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(indi)), 0, 0);
}

void scrolltocluster(chipindi* indi, int32_t number) {
    if (!indi || !indi->groups || !resultparts.genescroll) return;
    const int32_t ch = clusterwindow.heatcellheight < 1 ? 1 : clusterwindow.heatcellheight > 25 ? 25 : clusterwindow.heatcellheight;
    int32_t offset = 0;
    for (uint32_t p = 0; p < indi->groupcount; ++p) {
        const group* g = indi->groupat(p);
        if (!g) continue;
        if (int32_t(g->number) == number) break;
        // Each block is its member rows plus 26: with height 10, clusters of 5 and 3 members ahead
        // give 76 + 56 = 132.
        offset += int32_t(g->count) * ch + 26;
    }
    resultparts.genescroll->SetTotal(clusterpanelsheight(indi));
    resultparts.genescroll->SetOffset(offset);
}

bool selectcluster(chipindi* indi, int32_t number) {
    if (!indi || number < 0 || uint32_t(number) > indi->groupcapacity) return false;
    // False also means already current, so a caller needing the gene's row selected must do that
    // itself, as selectgene does.
    if (clusterwindow.currentcluster == number) return false;
    setcurrentclusterof(indi, number);
    scrolltocluster(indi, number);
    refillgenetable(indi);
    if (resultparts.genetable) resultparts.genetable->ScrollToSelection();
    return true;
}

void selectgene(chipindi* indi, int32_t gene) {
    // Stored before selectcluster runs, since the table refill there selects the row of the
    // selected gene.
    chipview.selectedgene = gene;
    if (indi && gene >= 0 && uint32_t(gene) < indi->nbrobj && indi->groupof) {
        const int32_t number = int32_t(indi->groupof[gene]);
        if (!selectcluster(indi, number) && resultparts.genetable) {
            resultparts.genetable->SelectRow(gene);
            resultparts.genetable->ScrollToSelection();
        }
        if (resultparts.header && grenv.device == 0) {
            resultparts.header->ShowCurrentCluster(indi, true);
            resultparts.header->DrawStrip(indi, false);
        }
    }
    rawwinshowgene(gene, 0);
}

void sendtoclosest(chipindi* indi, int32_t number, int32_t gene) {
    int32_t place = -1;
    // Turns the cluster number into its position in the group list; a null indi or an unknown
    // number leaves -1.
    for (uint32_t p = 0; indi && p < indi->groupcount; ++p)
        if (const group* g = indi->groupat(p); g && int32_t(g->number) == number) place = int32_t(p);
    if (place < 0) {
        txtprintf(0xFF, "Unable to send group %d to closest\n", number);
    } else {
        chipview.index1clo = place;
        resultview.closestrefresh = 1;
        chipview.selobjclo = gene;
        // The drawing goes to the current device, so the closest window's is selected around it
        // and device 0 afterwards.
        grselectdevice(kv_winclosest);
        clusterwindowhooks.closestclusters(indi, false);
        hostcb.repaint();
        grselectdevice(0);
    }
    hostcb.winstate(kv_winclosest, 1, 1);
}

void showallclusters(chipindi* indi) {
    bool changed = false;
    for (uint32_t p = 0; indi && p < indi->groupcount; ++p) {
        const group* g = indi->groupat(p);
        chipinfo* info = g ? indi->infoof(g->number) : nullptr;
        if (info && !info->visible) {
            info->visible = 1;
            changed = true;
        }
    }
    // With every cluster already visible, the hull and the display are left alone.
    if (!changed) return;
    resetclusterhull();
    requestfullredraw(indi);
}

void invertclusters(chipindi* indi) {
    for (uint32_t p = 0; indi && p < indi->groupcount; ++p) {
        const group* g = indi->groupat(p);
        if (chipinfo* info = g ? indi->infoof(g->number) : nullptr) info->visible = info->visible ? 0 : 1;
    }
    resetclusterhull();
    requestfullredraw(indi);
}
