/*
 * Builds and frees two kinds of per-thread work data, mean-profile records and distance caches,
 * and publishes the four functions through the global table `threadworkmaker`. Both makers null
 * the caller's pointer first and set it only on full success, so a false return leaves the caller
 * nothing to free.
 */
#include "engine/stats/cluster_thread_work.h"

#include <cstdlib>
#include <new>

#include "engine/data/chipinstance.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/instance_data_services.h"
#include "engine/stats/mean_profile.h"

bool makeworkmean(meantype** out, uint32_t nbrmeasures) {
    *out = nullptr;
    auto* r = new (std::nothrow) meantype();
    if (!r) return false;
    r->length = nbrmeasures;
    r->mean = allocvalues(nbrmeasures);
    r->sums = allocvalues(nbrmeasures);
    r->squares = allocvalues(nbrmeasures);
    // At least one entry is requested because calloc may return null for a size of zero; the
    // counts start at zero.
    r->counts = static_cast<uint32_t*>(std::calloc(nbrmeasures ? nbrmeasures : 1, sizeof(uint32_t)));
    if (nbrmeasures && (!r->mean || !r->sums || !r->squares || !r->counts)) {
        delete r;
        return false;
    }
    *out = r;
    return true;
}

void freeworkmean(meantype* record) { delete record; }

bool makeworkcache(G2Obuff** out, uint32_t nbrobj, chipinstance* inst) {
    *out = nullptr;
    auto* c = new (std::nothrow) G2Obuff();
    if (!c) return false;
    bool ok = false;
    c->allocate(&ok, nbrobj, inst);
    if (!ok) {
        delete c;
        return false;
    }
    *out = c;
    return true;
}

void freeworkcache(G2Obuff* cache) { delete cache; }

void installclusterthreadwork() {
    threadworkmaker.makemean = makeworkmean;
    threadworkmaker.freemean = freeworkmean;
    threadworkmaker.makecache = makeworkcache;
    threadworkmaker.freecache = freeworkcache;
}
