// Operators of the mixture individual: group selection for injection and
// opening a new cluster from one gene.
#include "engine/model/zm2indi.h"
#include "engine/model/zm2info.h"

// Without the mixture model the base class does the selection. Otherwise the groups in use get
// their size as selection count and become injectable, and then the one with the lowest weight is
// taken out again: weights 0.5, 0.2 and 0.3 bar the second group. On a tie the first one is
// barred, and a lone group bars itself.
void zm2indi::selectgroups(groupoide* partner) {
    if (!mixturemodel) {
        chipindi::selectgroups(partner);
        return;
    }
    zm2info* weakest = nullptr;
    double lowest = 1e30;
    for (uint32_t p = 0; grouporder && p < groupcount; ++p) {
        auto* z = dynamic_cast<zm2info*>(infoat(p));
        if (!z) continue;
        z->selectioncount = grouporder[p].grp->count;
        z->injectable = 1;
        if (z->weight < lowest) {
            lowest = z->weight;
            weakest = z;
        }
    }
    if (weakest) weakest->injectable = 0;
}

// A negative i asks for a random gene of the phantom group, which must then hold at least one.
// False means that no cluster was opened.
bool zm2indi::newgroupfromobject(int32_t i) {
    if (nbrobj == 0 || !grouporder) return false;
    group* ph = phantom();
    if (i < 0 && ph->count == 0) return false;
    if (i >= 0 && uint32_t(i) >= nbrobj) return false;
    claimthreaddata();
    if (groupcount >= groupcapacity) return false;
    if (i < 0) i = int32_t(ph->run[randomdraw(ph->count)]);
    // Slot groupcount is the first past the groups in use, hence the capacity check above.
    group* fresh = grouporder[groupcount].grp;
    fresh->addobject(uint32_t(i));
    markchanged(255);
    // Names the new group while kmeans runs; -1 afterwards.
    rebuilding = int32_t(fresh->number);
    if (auto* z = zinfo(fresh->number)) {
        z->weight = 0.0;
        z->posteriorsum = 0.0;
    }
    kmeans(groupcount, false, false, false, false, false, false, 0);
    rebuilding = -1;
    return true;
}
