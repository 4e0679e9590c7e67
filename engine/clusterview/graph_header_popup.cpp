// The cluster popup of the header's thumbnail strip (GraphHeader,
// result_window_parts.h) and the renaming of a cluster.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/clusterview/view_selection.h"
#include "engine/clustering/chipindi.h"
#include "engine/clustering/exptree_events.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace {

// Help page offered both by the duplicate-name message and by the question about showing the
// cluster centres.
constexpr const char* namehelp = "HowTo/HowToNameClusters.htm";
// Names given since the program started: the first one offers to show the
// cluster centres, where the names appear in the scatter views.
int32_t namesgiven = 0;

// The position of an entry is the option number PopupCommand switches on, and a "-" separator uses
// up a number too: "Set as coloring scheme" is 7 and "Set cluster name" is 14. Inserting or moving
// an entry means renumbering the cases there. The first three must stay in front, since PopupMenu
// offers just those while there are no clusters.
const char* const clustermenu[15] = {"Gene list to Clipboard", "Inspect gene list", "Inspect profiles", "-",
                                     "Show All (A)", "Invert Selection (I)", "-", "Set as coloring scheme", "-",
                                     "Send to closest cluster", "-", "Show experiment tree", "Set as clustering tree",
                                     "-", "Set cluster name"};
// Entries 0 to 5 have the same numbers as in clustermenu, so both menus share those cases. Entry 7
// differs: here it is the experiment tree, there the coloring scheme, and PopupCommand tells them
// apart by the group.
const char* const unassignedmenu[8] = {"Gene list to Clipboard", "Inspect gene list", "Inspect profiles", "-",
                                       "Show All (A)", "Invert Selection (I)", "-", "Show experiment tree"};

// Null stands for no usable selection: no individual, no group table, or an index that is negative
// or beyond the capacity. The result points into the individual's own table, which lets callers
// compare it with indi->phantom() to recognise the unclassified genes.
const group* currentgroupof(chipindi* indi) {
    const int32_t c = clusterwindow.currentcluster;
    if (!indi || !indi->groups || c < 0 || uint32_t(c) > indi->groupcapacity) return nullptr;
    return &indi->groups[size_t(c)];
}

// Copies the gene indices, so the caller's list no longer depends on the group's run. No group or
// no run gives an empty list.
std::vector<uint32_t> membersof(const group* g) {
    return g && g->run ? std::vector<uint32_t>(g->run, g->run + g->count) : std::vector<uint32_t>();
}

// Both tree entries then show window 5, also when the measure was
// cancelled (it keeps the tree it had): the user asked for the window, so it
// comes to the front with the focus (tofront 2), not behind the window whose
// menu was used.
constexpr int32_t askedwindow = 2;

// "Show experiment tree": the group's genes by every experiment in order
// become the tree's data.
void sendtotree(const group* g) {
    txtprintf(0x10000FF, "Send to experiment tree\n");
    const std::vector<uint32_t> members = membersof(g);
    // The tree takes signed indices while the group holds unsigned ones, hence this second copy.
    const std::vector<int32_t> genes(members.begin(), members.end());
    std::vector<int32_t> experiments(curmatrix.nbrmeasures);
    for (uint32_t e = 0; e < curmatrix.nbrmeasures; ++e) experiments[e] = int32_t(e);
    exptreeevents.setexperimentdata(int32_t(genes.size()), int32_t(experiments.size()), genes.data(),
                                    experiments.data(), true);
    hostcb.winstate(kv_exptreewindow, 1, askedwindow);
}

// "Set as clustering tree": a tree of the clusters; Shift and Alt held
// (and nothing else) also offer the full data set instead of the means.
void clusteringtotree(chipindi* indi) {
    if (!chipprepared.exptree) return;
    const bool fulldata = getmodifierkeys() == (1u | 4u);
    exptreeevents.setclusterdata(indi, true, fulldata);
    hostcb.winstate(kv_exptreewindow, 1, askedwindow);
}

// The whole clustering as a colouring scheme's gene list.
void setascolouringscheme(chipindi* indi) {
    // The refusals all come before any text is built, so a refused command leaves the schemes as
    // they were.
    if (hostcb.ggastate() != 0) {
        showmsg(-1, "Algorithm is running\rStop before performing this operation.");
        return;
    }
    if (indi->groupcount == 0) {
        showmsg(-1, "Unable to set as coloring scheme because there are no clusters yet.");
        return;
    }
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (!cs) return;
    if (cs->curnbrofschemes >= kv_maxschemes) {
        showmsg(-1, "There are no coloring schemes left.\nRemove some before performing this command.");
        return;
    }
    std::string text;
    char line[400];
    // Writes the clusters as text: a line starting with ">>" opens a cluster and one line per gene
    // follows. An unnamed cluster number 3 with 12 genes starts with ">>Grp 3 Size 12".
    for (uint32_t p = 0; p < indi->groupcount; ++p) {
        const group* g = indi->groupat(p);
        const chipinfo* info = indi->infoof(g->number);
        if (info && info->name)
            std::snprintf(line, sizeof line, ">>%s\n", info->name);
        else
            std::snprintf(line, sizeof line, ">>Grp %u Size %u\n", g->number, g->count);
        text += line;
        for (uint32_t k = 0; k < g->count; ++k) {
            // An index beyond the table, or a gene without a name, still adds its line break
            // below, so the cluster keeps one line per gene.
            const objdatatype* rec = g->run[k] < curmatrix.objdata.size() ? curmatrix.objdata[g->run[k]] : nullptr;
            text += rec && rec->name ? rec->name : "";
            text += "\n";
        }
    }
    // The individual's own population is preferred to the current one; with neither, the label
    // reads "Gen 0 Age 0".
    const population* pop = indi->pop ? indi->pop : curpopulation;
    std::snprintf(line, sizeof line, "Gen %d Age %u", pop ? pop->generation : 0, pop ? pop->age : 0u);
    // When the scheme is not added, the strip stays as it is and nothing is redrawn.
    if (!cs->AddFromGeneList(text.c_str(), line, false)) return;
    cs->SetStripEnabled(true);
    requestfullredraw(indi);
}

}  // namespace

// Fills items with pointers to the static texts, ends them with a null and returns their number.
// The caller's array needs 16 places: 15 entries of the longest menu and the null. A result of 0
// means no menu, and items[0] is then null as well.
int32_t GraphHeader::PopupMenu(chipindi* indi, int32_t x, int32_t y, const char** items) {
    items[0] = nullptr;
    if (!indi || !StripClick(indi, x, y)) return 0;
    // Read after StripClick, so a selection changed by that click is the one the menu is built
    // for.
    const group* g = currentgroupof(indi);
    if (!g) return 0;
    int32_t n = 0;
    if (g == indi->phantom()) {
        for (const char* t : unassignedmenu) items[n++] = t;
    } else if (indi->groupcount == 0) {
        for (int32_t i = 0; i < 3; ++i) items[n++] = clustermenu[i];
    } else {
        for (const char* t : clustermenu) items[n++] = t;
    }
    items[n] = nullptr;
    return n;
}

// The group is looked up again here, not remembered from PopupMenu, so the command acts on the
// cluster that is current at this moment. The option is an index into the menu shown; separators
// have no case and fall to the default.
void GraphHeader::PopupCommand(chipindi* indi, int32_t option) {
    const group* g = currentgroupof(indi);
    if (!g) return;
    const bool unassigned = g == indi->phantom();
    chipinfo* info = unassigned ? nullptr : indi->infoof(g->number);
    switch (option) {
    case 0:
        if (chipinfo* i = static_cast<chipinfo*>(g->entry ? g->entry->info : nullptr)) i->copytoclipboard();
        return;
    case 1: {
        // Clusters of two or more genes cycle through palette entries 0 to 14, so number 17 gets
        // entry 2; smaller ones share entry 15.
        const uint32_t colour = unassigned ? 0x0000FF : grpalette[g->count >= 2 ? g->number % 15 : 15];
        const std::string label = unassigned ? "Unclassified" : info && info->name ? info->name : "";
        resultdialoghooks.inspectgenelist(membersof(g), label, colour, info);
        return;
    }
    case 2:
        resultdialoghooks.inspectprofiles(membersof(g),
                                          unassigned ? "Unclassified" : info && info->name ? info->name : "");
        return;
    case 4: showallclusters(indi); return;
    case 5: invertclusters(indi); return;
    case 7:
        // Entry 7 is the one number with two meanings, depending on which menu was shown.
        if (unassigned)
            sendtotree(g);
        else
            setascolouringscheme(indi);
        return;
    case 9: sendtoclosest(indi, int32_t(g->number), -1); return;
    case 11: sendtotree(g); return;
    case 12: clusteringtotree(indi); return;
    case 14: RenameCurrentCluster(indi); return;
    default: return;
    }
}

void GraphHeader::RenameCurrentCluster(chipindi* indi) {
    const group* g = currentgroupof(indi);
    if (!g) return;
    if (hostcb.ggastate() != 0) {
        showmsg(-1, "Algorithm is running\rStop it before editing cluster name.");
        return;
    }
    if (g == indi->phantom()) {
        showmsg(-1, "Not applicable to unclassified genes.");
        return;
    }
    chipinfo* info = indi->infoof(g->number);
    if (!info) return;
    char value[256] = {};
    if (info->name) std::snprintf(value, sizeof value, "%s", info->name);
    // Cancelling leaves the old name; an empty answer, handled below, removes it.
    if (!hostcb.gettext("New cluster name:", value)) return;
    value[255] = '\0';
    if (value[0] == '\0') {
        info->setname(nullptr);
        requestfullredraw(indi);
        return;
    }
    // Names are unique among the clusters. The cluster itself is skipped, so confirming its
    // present name is accepted, and the comparison is exact, so "Stress" and "stress" count as
    // different.
    for (uint32_t p = 0; p < indi->groupcount; ++p) {
        const group* other = indi->groupat(p);
        const chipinfo* oi = other != g ? indi->infoof(other->number) : nullptr;
        if (oi && oi->name && std::strcmp(oi->name, value) == 0) {
            showmsghelp(namehelp, "Sorry, this name is already used for an other cluster.");
            return;
        }
    }
    // The question stands last in the condition, so it appears just when the cluster had no name,
    // the centres are hidden and no name was given before. Answering no still sets the name.
    if (!info->name && !chipview.showcenters && namesgiven == 0 &&
        askyesnohelp(namehelp, "In order to view cluster names in the\n2D and 3D views, the cluster centers\nmust be shown.\n\nDo you want to show them now ?"))
        chipview.showcenters = 1;
    info->setname(value);
    ++namesgiven;
    requestfullredraw(indi);
}
