// The `zm2indi` class: life cycle, preparation, copies and the switch
// between the main and the Gaussian-space value tables.
#include "engine/mixture/zm2indi.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/graphics/kv_table.h"
#include "engine/core/fitness.h"
#include "engine/core/messages.h"
#include "engine/stats/chipindi_data.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/result_window_parts.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

namespace {

// Manages the mixture data a chromosome carries on top of the chip layer's. `prepareinstance` sets
// the model flags, then allocates the per-gene vectors and cluster models, and `postprepare`
// afterwards adjusts the profile table and noise density. Null vectors mean that no mixture data
// is held, and the copying methods test for that. Switching value tables redirects the shared
// profile pointers first and then recomputes the clusters in use, because the recomputation reads
// those pointers.
template <typename T>
T* allocarray(uint32_t n) {
    // At least one element is requested, so null means failure even for n = 0. The memory starts
    // zeroed and must go back through `std::free`.
    return static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
}

}  // namespace

zm2indi::zm2indi() {
    objsize = sizeof(zm2indi);
    // The criterion already held is released before its pointer is overwritten. If the new
    // allocation fails, the member is left null.
    if (criterion) criterion->destroy();
    criterion = new (std::nothrow) zm2fitness();
}

zm2indi::~zm2indi() { freemixturearrays(); }

individual* zm2indi::newobject() {
    auto* z = new (std::nothrow) zm2indi();
    if (z) z->objsize = sizeof(zm2indi);
    return z;
}

// The object deletes itself, so it must have come from `new` and may not be used afterwards.
void zm2indi::destroy() { delete this; }

// Clearing the pointers makes repeated calls harmless: preparation calls this before it allocates
// anew, and the destructor calls it again.
void zm2indi::freemixturearrays() {
    std::free(bestother);
    std::free(owndensities);
    std::free(logdensities);
    bestother = nullptr;
    owndensities = nullptr;
    logdensities = nullptr;
}

zm2info* zm2indi::zinfo(uint32_t g) const { return zm2infoof(infoof(g)); }

// On a false return, vectors already allocated stay with the object until the next preparation or
// the destructor frees them.
bool zm2indi::prepareinstance(instance* inst) {
    // 1. Model flags from the instance switches.
    const bool model = !classmarkermode;
    // Class marker mode turns all four flags off. The other three follow their own switches and
    // can be 1 while this one is 0.
    mixturemodel = model && gaussianmode ? 1 : 0;
    correlated = model && gmixcorrelated ? 1 : 0;
    gaussianeval = model && gmixfast ? 1 : 0;
    arcsinevalues = model && gmixasin ? 1 : 0;

    // 2. The chip layer.
    freemixturearrays();
    if (!chipindi::prepareinstance(inst)) return false;

    // 3. Gaussian vectors of every entry, phantom included.
    for (uint32_t p = 0; grouporder && p <= groupcapacity; ++p)
        if (auto* z = zm2infoof(infoat(p))) z->freemodel();

    // 4. Per-gene vectors and every cluster's Gaussian.
    if (mixturemodel) {
        logdensities = allocarray<double>(nbrobj);
        owndensities = allocarray<double>(nbrobj);
        bestother = allocarray<bestothertype>(nbrobj);
        if (!logdensities || !owndensities || !bestother) {
            txtprintf(0xFF, "Out of core in zm2indi::prepareinstance.\n");
            return false;
        }
        const uint32_t d = curmatrix.nbrmeasures;
        // The bound is inclusive, so groupcapacity + 1 entries are visited, the last being the
        // phantom. An entry without statistics is skipped and is not an error.
        for (uint32_t p = 0; grouporder && p <= groupcapacity; ++p) {
            auto* z = zm2infoof(infoat(p));
            if (z && !z->allocmodel(d, correlated != 0)) {
                txtprintf(0xFF, "Out of core in zm2indi::prepareinstance.\n");
                return false;
            }
        }
        // Reached only when all vectors and cluster models have been allocated.
        installdensityhooks();
    }
    // 5. Without noise the noise component has no weight.
    if (gmixnoisemode == 0) noiseweight = 0.0;
    return true;
}

bool zm2indi::postprepare(instance* inst) {
    if (!chipindi::postprepare(inst)) return false;
    if (mixturemodel) {
        // Only the distance profiles are redirected; `meanprofiles` stays as it was. A gene
        // without arcsine values keeps the profile the chip layer gave it.
        if (gmixasin && distprofiles)
            for (uint32_t i = 0; i < nbrobj && i < curmatrix.objdata.size(); ++i)
                if (curmatrix.objdata[i] && curmatrix.objdata[i]->asindata)
                    distprofiles[i] = curmatrix.objdata[i]->asindata;
        if (gmixnoisemode == 1) noisedensity = gmixmodel.noisedensity;
    }
    return true;
}

bool zm2indi::setclassification(const chipclassification* c) {
    const bool ok = chipindi::setclassification(c);
    // Read after the chip layer's call, even when that returned false, and in every noise mode,
    // unlike `postprepare`, which takes it only in mode 1.
    if (mixturemodel) noisedensity = gmixmodel.noisedensity;
    return ok;
}

void zm2indi::nearestgroups() {
    // The fast pass fills the records under the mixture model.  Without it
    // the local search, which also serves the classic criterion, takes its
    // candidates from these records: they must be the chip layer's.
    if (!mixturemodel) chipindi::nearestgroups();
}

void zm2indi::copyextra(individual* other) {
    chipindi::copyextra(other);
    auto* o = dynamic_cast<zm2indi*>(other);
    if (!o || o == this) return;
    // The smaller gene count bounds the loops; any further genes here keep their former values.
    const uint32_t n = nbrobj < o->nbrobj ? nbrobj : o->nbrobj;
    // A vector is copied only when both sides hold one, so nothing is allocated here and the two
    // may differ in their Gaussian switch.
    if (logdensities && o->logdensities)
        for (uint32_t i = 0; i < n; ++i) logdensities[i] = o->logdensities[i];
    if (owndensities && o->owndensities)
        for (uint32_t i = 0; i < n; ++i) owndensities[i] = o->owndensities[i];
    if (bestother && o->bestother)
        for (uint32_t i = 0; i < n; ++i) bestother[i] = o->bestother[i];
    noiseweight = o->noiseweight;
    noisedensity = o->noisedensity;
    lowestown = o->lowestown;
    highestown = o->highestown;
}

void zm2indi::copyfromzm2indi(zm2indi* other) { copyfrom(other); }

uint32_t zm2indi::scratchcount() { return chipindi::scratchcount() + 1; }

void zm2indi::copyasbest(individual* other) {
    auto* source = dynamic_cast<zm2indi*>(other);
    if (other && other->initialised) {
        chipindi::copyasbest(other);
        // The copy holds the source's partition under new numbers: the
        // source's number of each gene's group maps to this copy's.
        if (source && !classmarkermode && bestother && grouporder && source->nbrobj == nbrobj && source->groupof &&
            source->groupcapacity == groupcapacity) {
            const uint32_t G = groupcapacity;
            // Example: if gene 0 is in group 4 of the source and group 1 of this copy, renumber[4]
            // becomes 1, and each best-other record naming 4 then names 1. Source groups without
            // genes stay at -1.
            std::vector<int32_t> renumber(size_t(G) + 1, -1);
            for (uint32_t i = 0; i < nbrobj; ++i)
                if (source->groupof[i] < G) renumber[source->groupof[i]] = int32_t(groupof[i]);
            for (uint32_t i = 0; i < nbrobj; ++i) {
                const int32_t g = bestother[i].group;
                // Negative numbers and G, the noise component, are not cluster positions and pass
                // through unchanged.
                if (g < 0 || uint32_t(g) >= G) continue;
                // A cluster that no gene is in any more keeps its number.
                if (renumber[size_t(g)] >= 0) bestother[i].group = renumber[size_t(g)];
            }
        }
    } else {
        initialised = 0;
    }
    chipviewhooks.resetdisplay();
    resultview.closestrefresh = 1;
    resultwindow.refillgenetable(this);
}

void zm2indi::recomputeclusters() {
    // Stops at `groupcount`, so unused groups and the phantom are left alone.
    for (uint32_t p = 0; grouporder && p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        zm2info* z = zm2infoof(infoat(p));
        if (!z || !g) continue;
        // The cached line was computed from the former values and would otherwise be served again.
        if (cache) cache->dropline(g->number);
        // An empty cluster has nothing to average and keeps its previous mean.
        if (g->count > 0 && meanprofiles) z->mean.compute(g->run, g->count, false, meanprofiles);
        z->valid = 0;
        z->recompute();
    }
}

void zm2indi::usealtvalues() {
    auto* inst = dynamic_cast<zm2instance*>(curinstance);
    if (!inst || !inst->instauxdata) return;
    // Both pointers must change before the recomputation, which takes the new means from
    // `meanprofiles`. Without auxiliary data the method has already returned, leaving tables and
    // flag untouched.
    distprofiles = inst->instauxdata;
    meanprofiles = inst->instauxdata;
    recomputeclusters();
    altvalues = 1;
}

void zm2indi::usemainvalues() {
    // Cleared ahead of the early return, so the flag drops even when there is no auxiliary table
    // to leave.
    altvalues = 0;
    auto* inst = dynamic_cast<zm2instance*>(curinstance);
    if (!inst || !inst->instauxdata) return;
    distprofiles = chipprofiletable(false, nbrobj);
    meanprofiles = chipprofiletable(true, nbrobj);
    recomputeclusters();
}
