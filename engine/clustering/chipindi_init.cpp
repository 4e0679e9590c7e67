// Making a first solution: the preparation question of a GeneSpring link,
// the initialisation (from an imported classification, from numbers written
// in the gene names, or by k-means), the grouping of a classification and
// the recomputation of every group after a project read.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/quicksort.h"
#include "engine/core/startup_settings.h"
#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/genespring_exchange.h"

namespace {

constexpr const char* kv_gshowtopage = "HowTo/HowToReorderColumnsByGS.htm";

// The number written at the start of a text (0 when none).
long leadingnumber(const char* text) { return text ? std::strtol(text, nullptr, 10) : 0; }

// Opens a new group (the next free one of the group order) with object o;
// false when every group is in use.
bool opengroup(groupoide* g, uint32_t o) {
    // Inserting into an empty group must raise groupcount: both callers then reach the group just
    // opened as grouporder[groupcount - 1]. With all groups in use nothing is inserted, and the
    // object stays where it was.
    if (g->groupcount >= g->groupcapacity) return false;
    g->grouporder[g->groupcount].grp->insertobject(o);
    return true;
}

}  // namespace

// Every path answers true, so nothing found here holds up the initialisation; the answer carries
// no information about the link or the windows.
bool chipindi::beforeinit() {
    if (pop && pop->genclock) {
        pop->genclock->pause();
        pop->genclock->resume();
    }
    if (classmarkermode.load()) return true;
    auto* ci = dynamic_cast<chipinstance*>(inst);
    if (!ci || ci->clusteringprojectpath.empty()) hostcb.showgrwinsnow();
    // Raised here so that a later initialize() with a > 0, which exchanges this flag, finds it set
    // and does not open the windows again. The class marker mode returns earlier and leaves the
    // flag as it was.
    firstrunshown = 1;
    if (gslinkmode.load() == 0 || !ci) return true;
    if (ci->gscolumnorderstate == 0)
        showmsghelp(kv_gshowtopage,
                    "This is the first time you are running\nZelmarinth on this GeneSpring Experiment.\n\nYour "
                    "GeneSpring data have now been loaded\nand will be shown in the graphic windows.\nPlease "
                    "check your data columns and, if ne-\ncessary, adjust them to match GeneSpring's\n(click "
                    "Help to see how to easily do that).");
    else if (ci->gscolumnorderstate == 1)
        showmsghelp(kv_gshowtopage,
                    "Your GeneSpring data have now been\nloaded with the column order used the\nlast time on the "
                    "same Experiment.\n\nIf necessary, you can always readjust the\norder to match GeneSpring's "
                    "(see Help).");
    return true;
}

// Chooses the source of the first grouping. Only a == 0 may use the imported classification or,
// when no items were imported, the numbers in the gene texts; any other value goes straight to
// k-means. A refused classification also falls through to k-means, without trying the gene texts.
// False is answered only when there is no group order after the reset.
bool chipindi::initialize(int32_t a) {
    // The exchange is one atomic step: of several threads arriving with a > 0, just the one that
    // reads 0 opens the windows.
    if (a > 0 && !firstrunshown.exchange(1)) {
        hostcb.showgrwinsnow();
        hostcb.graphrequest(reinterpret_cast<intptr_t>(this), 0, 0);
    }
    // Initialisations run on several threads at once.
    if (auto* ci = dynamic_cast<chipinstance*>(inst)) std::atomic_ref<uint32_t>(ci->counters[0]).fetch_add(1);
    claimthreaddata();
    reset();
    if (!grouporder) return false;

    const uint32_t N = nbrobj, G = groupcapacity;
    const uint32_t items = std::min<uint32_t>(curmatrix.nbrgsclassif, uint32_t(curmatrix.gsclassif.size()));
    bool usekmeans = true;
    if (items > 0 && a == 0) {
        const gsclassiftype* recs = curmatrix.gsclassif.data();
        bool refused = false;
        // One unclassified item is enough to refuse the whole import, but only in link mode 3
        // without the mixture model. Otherwise such items are accepted and their genes simply stay
        // unassigned.
        if (!mixturemodel && gslinkmode.load() == 3) {
            for (uint32_t k = 0; k < items && !refused; ++k)
                if (recs[k].classnr == kv_gsdropped) refused = true;
            if (refused)
                showmsg(-1,
                        "The imported classification contains unclassified items,\nwhich is incompatible with the "
                        "selected clustering\ncriterion - the clustering defined by that classification\ncannot be "
                        "created in the population.\nTo view the clustering defined by the imported\n"
                        "classification, select 'Zelmarinth View' in GeneSpring.");
        }
        if (!refused) {
            usekmeans = false;
            nextloadgroupmode = 0;
            if (gslinkmode.load() == 1) chipview.showcenters = 1;
            // Items by class (unclassified last), each class in object
            // order; the shared records themselves stay in object order.
            std::vector<uint32_t> order(items);
            for (uint32_t k = 0; k < items; ++k) order[k] = k;
            // Sorting indices leaves the shared records untouched, and stability keeps record
            // order within a class: class numbers 2, 0, 2 give the order 1, 0, 2.
            std::stable_sort(order.begin(), order.end(),
                             [&](uint32_t x, uint32_t y) { return recs[x].classnr < recs[y].classnr; });
            uint32_t prevclass = kv_gsdropped;
            bool open = false;
            for (uint32_t k : order) {
                const gsclassiftype& r = recs[k];
                if (r.classnr == kv_gsdropped) break;
                // A group number of G means unassigned. A row listed twice therefore keeps the
                // first place the sorted order gave it, and since the test comes before the class
                // comparison, a class whose rows are all skipped opens no group.
                if (r.row >= N || groupof[r.row] != G) continue;
                if (!open || r.classnr != prevclass) {
                    open = opengroup(this, r.row);
                    prevclass = r.classnr;
                    if (!open) break;  // more classes than groups: the rest stays unassigned
                } else {
                    grouporder[groupcount - 1].grp->insertobject(r.row);
                }
            }
            dropdistancecache();
            // The groups were built by insertion alone, so their means and statistics must be made
            // before the evaluation reads them. The evaluation's answer is not used: a mixture
            // model with too many groups still counts as initialised, with fitness 0.
            recomputemeans(true, true);
            evaluateclassification();
            // Each group takes the class name of its first member.
            for (uint32_t p = 0; p < groupcount; ++p) {
                const group* g = grouporder[p].grp;
                const uint32_t first = g->run[0];
                for (uint32_t k = 0; k < items; ++k) {
                    if (recs[k].row != first) continue;
                    const char* name = recs[k].classname;
                    // The record's own class name comes first; the shared name table, indexed by
                    // class number, is only the fallback.
                    if (!name && recs[k].classnr < curmatrix.gsclassnames.size())
                        name = curmatrix.gsclassnames[recs[k].classnr].c_str();
                    if (chipinfo* ci = infoat(p); ci && name) ci->setname(name);
                    break;
                }
            }
            imported = 1;
            hostcb.showgrwinsnow();
            hostcb.graphrequest(reinterpret_cast<intptr_t>(this), 0, 0);
            return true;
        }
    } else if (a == 0 && nextloadgroupmode != 0) {
        usekmeans = false;
        long previous = 0;
        for (uint32_t o = 0; o < N; ++o) {
            const objdatatype* gene = o < curmatrix.objdata.size() ? curmatrix.objdata[o] : nullptr;
            const long key = gene ? leadingnumber(nextloadgroupmode == 1 ? gene->name : gene->description) : 0;
            // Groups are runs of neighbouring genes, not classes: leading numbers 1, 1, 2, 1 make
            // three groups, the last gene opening its own. A missing gene or a text without a
            // number counts as 0.
            if (o == 0 || key != previous || groupcount == 0) {
                if (groupcount < G)
                    grouporder[groupcount].grp->addobject(o);
                else
                    grouporder[groupcount - 1].grp->addobject(o);  // no group left: joins the last
            } else {
                grouporder[groupcount - 1].grp->addobject(o);
            }
            previous = key;
        }
        FITTYPE* r = evaluate();
        if (fitness && r) fitness->assign(r);
        // The mode serves one initialisation; left set, the next one with a == 0 and no imported
        // items would group by the gene texts again.
        nextloadgroupmode = 0;
        changed = 0;
        hostcb.showgrwinsnow();
        hostcb.graphrequest(reinterpret_cast<intptr_t>(this), 0, 0);
        firstrunshown = 1;
        return true;
    }

    if (usekmeans) {
        // targetk() caps the wanted number by the group capacity and the gene count: 50 wanted
        // with capacity 40 and 30 genes gives 30.
        kmeans(targetk(), true, a != -1, false, false, false, false, 0);
        FITTYPE* r = evaluate();
        if (fitness && r) fitness->assign(r);
        changed = 0;
        dropdistancecache();
        if (N > 3000 && a == 0 && !chipview.drawallgenes && pop && pop->generation == -1 && id == 1)
            chipview.drawallgenes = 1;
        if (a == 0) {
            hostcb.showgrwinsnow();
            hostcb.graphrequest(reinterpret_cast<intptr_t>(this), 0, 0);
            firstrunshown = 1;
        }
    }
    return true;
}

// Sorts (class, gene) pairs so that each class becomes one unbroken stretch, and opens a group at
// each change of class. The reset comes before the checks, so a refused classification still
// leaves the individual without its former groups.
bool chipindi::setclassification(const chipclassification* c) {
    claimthreaddata();
    reset();
    if (!c || !grouporder || c->nbrobj != nbrobj || !c->classof) return false;
    const uint32_t N = nbrobj, G = groupcapacity;
    std::vector<keypair> pairs(N);
    // G marks an unclassified gene and sorts behind the class numbers, which must be below G for
    // this to hold. With G = 4 and genes of class 2, unclassified and 0, the sorted pairs are (0,
    // 2), (2, 0), (4, 1): gene 2 opens the first group, gene 0 the second, and gene 1 stays
    // unassigned.
    for (uint32_t o = 0; o < N; ++o)
        pairs[o] = {c->unclassified && c->unclassified[o] ? G : c->classof[o], o};
    if (N) quicksort(pairs.data(), N, sizeof(keypair), comparekeyup);
    for (uint32_t k = 0; k < N; ++k) {
        if (pairs[k].key == G) break;
        if (k == 0 || pairs[k].key != pairs[k - 1].key) {
            if (!opengroup(this, pairs[k].value)) break;  // no group left: the rest stays unassigned
        } else {
            grouporder[groupcount - 1].grp->insertobject(pairs[k].value);
        }
    }
    for (uint32_t p = 0; p < groupcount; ++p) {
        if (cache) cache->dropline(grouporder[p].number);
        // All members of a group came from one class, so the first one can name it. This is done
        // before the evaluation, whose k-means may run on these groups.
        const uint32_t first = grouporder[p].grp->run[0];
        const uint32_t cls = c->classof[first];
        if (c->names && cls < c->classcount && c->names[cls])
            if (chipinfo* ci = infoat(p)) ci->setname(c->names[cls]);
    }
    recomputemeans(true, true);
    evaluateclassification();
    return true;
}

// Without the mixture model the groups are scored as they stand. With it, a k-means over the
// present number of groups runs first; more groups than gaussiangrouplimit are not evaluated, and
// give fitness 0 and false.
bool chipindi::evaluateclassification() {
    if (!mixturemodel) {
        markchanged(255);
        refreshfitness();
        return true;
    }
    if (groupcount > gaussiangrouplimit) {
        setfitnessvalue(0.0);
        return false;
    }
    // Raised for this one k-means call and lowered straight after, so that later runs do not see
    // it.
    classrefine = 1;
    kmeans(groupcount, false, false, true, false, false, false, 0);
    classrefine = 0;
    markchanged(255);
    if (fitness) fitness->assign(evaluate());
    return true;
}

bool chipindi::recomputegroups() {
    claimthreaddata();
    dropdistancecache();
    // Single-gene groups are dissolved from the last position down, so that a change of the group
    // order behind the current position cannot make the loop skip a group.
    if (mixturemodel)
        for (uint32_t p = groupcount; p-- > 0;)
            if (grouporder[p].grp->count == 1) grouporder[p].grp->dissolve();
    recomputemeans(true, true);
    genedetail = 1;
    const bool evaluated = evaluateclassification();
    // Lowered before the answer is tested, so that a failed evaluation does not leave it raised;
    // in that case initialised keeps its former value.
    genedetail = 0;
    if (!evaluated) return false;
    initialised = 1;
    return true;
}
