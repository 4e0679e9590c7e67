// The popup menus of the clustering result window's graphics windows and
// the commands chosen in them (view_events_parts.h).  The menu built by the
// last `popup` decides what a command does.
#include "engine/clusterview/view_events_parts.h"

#include "engine/clusterview/view_events.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/clusterview/closest_clusters.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/cube_position.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/clusterview/scene_pictures.h"
#include "engine/clusterview/view_selection.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace viewevents {

namespace {

// The popup: its kind in window 0 (0 gene menu, 1 table menu, 2 side area,
// 3 scene, 4 header, 5 strip), the scene kind, its group and item.
int32_t popupmenu = -1, scenekind = 1, popupgroup = -1, popupitem = -1, popupclosest = -1;
// Owns the strings behind the pointers that fill hands out. They stay valid until the next fill
// replaces them.
std::vector<std::string> popuptexts;

// Gives an empty string for a number out of range, a missing record or a missing name, so the
// result can go straight into a format.
const char* genename(int32_t g) {
    const objdatatype* rec = g >= 0 && size_t(g) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(g)] : nullptr;
    return rec && rec->name ? rec->name : "";
}

int32_t fill(const char** items, const std::vector<std::string>& texts) {
    // Copied before any pointer is taken, because the caller's vector is usually a temporary that
    // ends with the call.
    popuptexts = texts;
    // At most 32 entries are passed on, plus the closing null, so `items` needs room for 33
    // pointers.
    size_t n = std::min<size_t>(popuptexts.size(), 32);
    for (size_t i = 0; i < n; ++i) items[i] = popuptexts[i].c_str();
    items[n] = nullptr;
    return n > 0 ? 1 : 0;
}

void genelisttoclipboard(chipindi* indi, int32_t number) {
    // Takes a group number. A negative one, or one without an info record, copies nothing.
    chipinfo* info = number >= 0 ? indi->infoof(uint32_t(number)) : nullptr;
    if (info) info->copytoclipboard();
}

void scenecommand(chipindi* indi, int32_t option) {
    // The list is built again from the stored kind and the current mode, and the command is found
    // by its text, because the positions differ between kinds. A label changed in scenepopupitems
    // has to be changed here too.
    const std::vector<std::string> texts = scenepopupitems(scenekind, chipview.mode2d == 2);
    if (option < 0 || size_t(option) >= texts.size()) return;
    const std::string& item = texts[size_t(option)];
    if (item == "Select Item") {
        if (popupitem < 0) return;
        selectgene(indi, popupitem);
        requestfullredraw(indi);
    } else if (item == "Hide group (X)") {
        chipinfo* info = popupgroup >= 0 ? indi->infoof(uint32_t(popupgroup)) : nullptr;
        // A group that is already hidden costs no redraw.
        if (info && info->visible) {
            info->visible = 0;
            resetclusterhull();
            requestfullredraw(indi);
        }
    } else if (item == "Best point of view from this cluster") {
        // chipisolatecluster gets a position in the group list, not a group number, hence the
        // search: if group 7 stands at position 2, it is called with 2.
        for (uint32_t p = 0; p < indi->groupcount; ++p)
            if (int32_t(indi->groupat(p)->number) == popupgroup) chipisolatecluster(indi, int32_t(p));
    } else if (item == "Show this Cluster in Closest Clusters") {
        sendtoclosest(indi, popupgroup, popupitem);
    } else if (item == "Show All (A)") {
        showallclusters(indi);
    } else if (item == "Invert Selection (I)") {
        invertclusters(indi);
    } else if (item == "Copy 3D Cube position") {
        copycubeposition();
    } else if (item == "Paste 3D Cube position") {
        pastecubeposition(indi);
    } else if (item == "Reset 3D Cube parameters") {
        resetcubeposition(indi);
    } else if (item == "Save Image Area") {
        if (chipview.mode2d == 2)
            generate3d(indi);
        else
            save2dimage(indi);
    }
}

}  // namespace

int32_t popup(chipindi* indi, int32_t x, int32_t y, int32_t window, const char** items) {
    indi = target(indi);
    // Cleared before anything else, so that after a popup without a menu popupcommand falls
    // through to its default and does nothing.
    popupmenu = -1;
    popupitem = -1;
    popupclosest = -1;
    items[0] = nullptr;
    if (!indi || indi->nbrobj == 0) return 0;
    if (window == 1) {
        popupmenu = 10;
        return fill(items, {"Save Image Area"});
    }
    if (window == 2) {
        // Tested before `popupmenu` is set, so without a gene in the raw values window no command
        // stays armed.
        if (!resultparts.rawwindow || resultparts.rawwindow->table.gene < 0) return 0;
        popupmenu = 11;
        return fill(items, {"Copy data to clipboard"});
    }
    if (window == kv_wincompare) {
        popupmenu = 12;
        return clusterwindowhooks.comparepopup(indi, x, y, items);
    }
    if (window != 0) return 0;
    if (classmarkerview()) {
        std::vector<std::string> texts;
        // The menu number is set only after the hook has supplied texts.
        if (!clusterwindowhooks.cmpopup(x, y, texts)) return 0;
        popupmenu = 13;
        return fill(items, texts);
    }
    const int32_t H = header();
    if (y < H) {
        if (!resultparts.header || classmarkermode.load()) return 0;
        popupmenu = 4;
        return resultparts.header->PopupMenu(indi, x, y, items) > 0 ? 1 : 0;
    }
    ColorScheme* cs = chipprepared.colorschemes.get();
    // The colour strip is asked before the panes, so its menu wins in the heat map as well as in
    // 2D and 3D.
    if (y >= H && cs && cs->stripenabled && cs->HitArea(x, y) >= 5) {
        popupmenu = 5;
        return fill(items, {"Rename coloring scheme", "Save coloring scheme"});
    }
    if (chipview.mode2d != 0) {
        if (y < H) return 0;
        popupmenu = 3;
        popupitem = geneat(indi, x, y);
        popupgroup = -1;
        if (popupitem >= 0) {
            // A missing `groupof` counts as unassigned: `groupcapacity` stands in for the group
            // number and leads to kind 3.
            const uint32_t g = indi->groupof ? indi->groupof[popupitem] : indi->groupcapacity;
            scenekind = g >= indi->groupcapacity ? 3 : 0;
            popupgroup = int32_t(g);
        } else {
            // A hull is looked for only when no gene lies at the point, so for the menu a gene
            // wins over its hull.
            popupgroup = hullat(x, y);
            scenekind = popupgroup >= 0 ? 2 : 1;
        }
        return fill(items, scenepopupitems(scenekind, chipview.mode2d == 2));
    }
    if (y < H) return 0;
    int32_t cluster = -1, gene = -1;
    if (clusterpanelhit(indi, x, y, &cluster, &gene)) {
        popupmenu = 0;
        popupitem = gene;
        char first[300];
        std::snprintf(first, sizeof first, "Select Item (%s)", genename(gene));
        // The separators count as options. "Gene list to Clipboard" is option 3 and "Save Image
        // Area" option 5, the numbers tested in case 0 of popupcommand.
        return fill(items, {first, "Show this Cluster in Closest Clusters", "-", "Gene list to Clipboard", "-",
                            "Save Image Area"});
    }
    if (KvZMTable* t = resultparts.genetable.get(); t && t->HitTest(x, y)) {
        const int32_t row = t->RowAt(y);
        if (row < 0) return 0;
        const int32_t gene2 = t->RowGene(row);
        if (gene2 < 0) return 0;
        // Opening the menu also selects the row. This has to come before SelectedClosestCluster,
        // which answers for the selected row.
        chipview.selectedgene = gene2;
        t->SelectRow(gene2);
        drawmainpanes(indi, false);
        hostcb.repaint();
        popupmenu = 1;
        popupitem = gene2;
        popupclosest = t->SelectedClosestCluster();
        char first[300];
        std::snprintf(first, sizeof first, "Isolate Item in 3D (%s)", genename(gene2));
        // Here too the separators count, so the commands sit at 0, 2, 4 and 5.
        return fill(items, {first, "-", "Show this Cluster in Closest Clusters", "-", "Gene list to Clipboard",
                            "Query databases for this gene"});
    }
    if (x > resultlayout.splitx + 5 && y > H && y < resultlayout.splity) {
        popupmenu = 2;
        return fill(items, {"Save Image Area"});
    }
    return 0;
}

// The menu built by the last `popup` decides, whatever the point now.
void popupcommand(chipindi* indi, int32_t x, int32_t y, int32_t, int32_t option) {
    // The displayed individual is looked up again, since the command arrives in a later call than
    // its menu.
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    const bool running = hostcb.ggastate() != 0;
    switch (popupmenu) {
    case 13:  // a class-marker page
        clusterwindowhooks.cmpopupcommand(x, y, option);
        return;
    case 0:  // a gene of the panes
        if (popupitem < 0) return;
        if (option == 0) {
            selectgene(indi, popupitem);
            requestfullredraw(indi);
        } else if (option == 1) {
            // Numbers from `groupcapacity` on mean unassigned. Such a gene has no cluster to send,
            // so the user gets a message.
            const uint32_t g = indi->groupof[popupitem];
            if (g >= indi->groupcapacity)
                showmsg(-1, "Not applicable to unclassified genes.");
            else
                sendtoclosest(indi, int32_t(g), popupitem);
        } else if (option == 3) {
            const int32_t g = int32_t(indi->groupof[popupitem]);
            // The gene's cluster becomes the current one and the table is filled again before the
            // copy, so the window shows the cluster whose genes went to the clipboard.
            setcurrentclusterof(indi, g);
            if (resultparts.genetable) resultparts.genetable->Fill(indi, false);
            requestfullredraw(indi);
            genelisttoclipboard(indi, g);
        } else if (option == 5) {
            if (running) {
                showmsg(-1, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
                return;
            }
            if (resultdialoghooks.saveheatmap(indi)) requestfullredraw(indi);
        }
        return;
    case 1: {  // a row of the gene table
        if (popupitem < 0) return;
        const uint32_t g = indi->groupof[popupitem];
        if (option == 0) {
            if (clusterwindow.currentcluster < 0) {
                showmsg(-1, "Cluster has been modified\rRetry operation");
                return;
            }
            // Hides all groups first, so that afterwards only the gene's own cluster and its
            // closest one are visible.
            for (uint32_t p = 0; p < indi->groupcount; ++p)
                if (chipinfo* info = indi->infoof(indi->groupat(p)->number)) info->visible = 0;
            resetclusterhull();
            // Points on and hulls off, so that no hull covers the gene.
            chipview.showpoints = 1;
            chipview.showhulls = 0;
            if (g >= indi->groupcapacity) {
                // An unassigned gene has no cluster to make visible. Its point appears only among
                // the unassigned ones.
                chipview.showunass = 1;
            } else {
                if (chipinfo* info = indi->infoof(g)) info->visible = 1;
                // The closest cluster was stored when the menu opened, and -1 means there is none.
                if (popupclosest >= 0)
                    if (chipinfo* info = indi->infoof(uint32_t(popupclosest))) info->visible = 1;
            }
            // Set directly as well, so that the 3D view is chosen even without a header.
            chipview.mode2d = 2;
            if (resultparts.header) resultparts.header->SetDisplayMode(indi, 2);
            chipchooseviewaxes(indi);
            requestfullredraw(indi);
        } else if (option == 2) {
            if (g >= indi->groupcapacity)
                showmsg(-1, "Not applicable to unclassified genes.");
            else
                sendtoclosest(indi, int32_t(g), popupitem);
        } else if (option == 4) {
            genelisttoclipboard(indi, int32_t(g));
        }
        return;
    }
    case 2:
        if (option == 0) saveprofilesimage(indi);
        return;
    case 3:
        scenecommand(indi, option);
        return;
    case 4:
        if (resultparts.header) resultparts.header->PopupCommand(indi, option);
        return;
    case 5: {
        ColorScheme* cs = chipprepared.colorschemes.get();
        // No scheme is selected below 0, and the value is used as an index further down.
        if (!cs || cs->curselscheme < 0) return;
        if (option == 0) {
            char name[256];
            // The box starts with the present name, cut to 255 characters. A cancelled or empty
            // entry keeps the old name.
            std::snprintf(name, sizeof name, "%s", cs->DisplayName(false).c_str());
            if (hostcb.gettext("New name for this coloring scheme :", name) && name[0]) {
                cs->schemes[size_t(cs->curselscheme)].name = name;
                cs->Draw();
                hostcb.repaint();
            }
        } else if (option == 1) {
            cs->SaveSchemeFile(cs->curselscheme);
        }
        return;
    }
    case 10:
        if (option == 0) saveclosestimage(indi);
        return;
    case 11:
        // Uses the gene that the raw values window shows now, not one stored with the menu, and
        // copies nothing if the window is gone.
        if (option == 0 && resultparts.rawwindow)
            hostcb.txt2clipboard(rawvaluestext(indi, resultparts.rawwindow->table.gene).c_str());
        return;
    case 12:
        clusterwindowhooks.comparepopupcommand(indi, option);
        return;
    default:
        return;
    }
}

}  // namespace viewevents
