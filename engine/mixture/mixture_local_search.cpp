// The local search and the mild mutation of the mixture individual: single
// genes are moved towards the cluster their nearest-other record names, the
// mixture k-means settles each move, and a move is kept only when it leads
// to a new grouping that is better (local search) or unique in the
// population (mild mutation); otherwise the grouping before it comes back
// from the thread's scratch individual.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/core/help_board.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/quicksort.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/mixture/mixture_moves.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"

namespace {

bool aborting() { return abortflag.load() || fastabortflag.load(); }

// The evaluated criterion value (NaN without a value record).
double currentvalue(individual& indi) {
    const auto* d = dynamic_cast<const Dfitness*>(indi.getfitness());
    return d ? d->value : std::numeric_limits<double>::quiet_NaN();
}

// The mixture statistics at group-order position p (null for none), with
// the statistics checked once per call of the caller (`verified`).
zm2info* zinfoat(const zm2indi& z, uint32_t p, bool verified) {
    return zm2infoof(verified ? static_cast<chipinfo*>(z.grouporder[p].info) : z.infoat(p));
}

void cleartouched(zm2indi& z) {
    const bool verified = z.infosverified();
    for (uint32_t p = 0; p <= z.groupcapacity; ++p)
        if (zm2info* zi = zinfoat(z, p, verified)) zi->touched = 0;
}

// Takes the grouping back from the scratch copy (the move was tried after
// `begintrial`); the cached lines of the clusters the failed move touched
// described other members - except a line the cache gives back because the
// cluster's centre (a Gaussian line: its centre, variances and offset) is
// again, bit for bit, what it was computed from.
//
// The scratch and the individual were equal when the move was tried, and
// under the classic criterion a cluster's statistics change during a move
// only with its members (which marks them touched).  So an empty cluster
// that no move touched and that sits in the same place, under the same
// number, in both holds what the copy would write: the copy leaves it
// (with the group capacity far above the cluster count these are most of
// the copy).
//
// With `samestart` the individual was equal to the scratch, statistics
// included, when the trial began (the local search copies one into the
// other before every move): the copy then leaves the cache to the trial's
// end, which drops only the lines of groups the move changed, and gives back
// those whose statistics the copy restored.  Without it (the mild mutation
// goes on from groupings the k-means made equal to the scratch's, not from
// copies, so its statistics may differ in the last bits) every line goes.
void restorefrom(zm2indi& z, chipindi* scratch, bool samestart) {
    thread_local std::vector<uint32_t> touched;
    thread_local std::vector<zm2info*> kept;
    touched.clear();
    kept.clear();
    const bool verified = z.infosverified();
    const bool keepempty = !z.mixturemodel && scratch->grouporder && scratch->groupcapacity == z.groupcapacity &&
                           scratch->nbrobj == z.nbrobj;
    const uint32_t G = z.groupcapacity;
    for (uint32_t p = 0; p <= G; ++p) {
        zm2info* zi = zinfoat(z, p, verified);
        if (!zi) continue;
        if (zi->touched) {
            touched.push_back(z.grouporder[p].grp->number);
            zi->touched = 0;
        } else if (keepempty && p < G && z.grouporder[p].grp->count == 0 &&
                   scratch->grouporder[p].grp->count == 0 &&
                   z.grouporder[p].number == scratch->grouporder[p].number) {
            zi->keptbycopy = 1;
            kept.push_back(zi);
        }
    }
    if (samestart) {
        z.revertto(scratch);
    } else {
        z.copyfromgroupoide(scratch);
        if (z.cache) z.cache->endtrial(&z);
    }
    // Every mark was taken by the copy; none may outlive it.
    for (zm2info* zi : kept) zi->keptbycopy = 0;
    if (z.cache)
        for (uint32_t g : touched) z.cache->dropunlesscentre(g, &z);
}

// A move of gene o to cluster t (G: the noise) that can be made.
bool canmove(const zm2indi& z, uint32_t o, int32_t t) {
    const uint32_t G = z.groupcapacity, own = z.groupof[o];
    if (t < 0 || uint32_t(t) > G || uint32_t(t) == own) return false;
    if (z.groups[own].count < 2) return false;
    return uint32_t(t) == G || z.groups[t].count > 0;
}

uint32_t settle(zm2indi& z) { return z.kmeans(z.targetk(), false, false, false, false, true, false, 0); }

// Gene o's value in its own cluster: under Gaussian evaluation its density
// there (the weighted noise density when unassigned), else its distance to
// the cluster centre (0 when unassigned).
double ownvalue(zm2indi& z, uint32_t o) {
    const uint32_t own = z.groupof[o];
    if (own == z.groupcapacity) return z.gaussianeval ? z.noiseweight * z.noisedensity : 0.0;
    const double e = z.groupentry(own, o);
    return z.gaussianeval ? std::exp(e) : e;
}

}  // namespace

// ---- local search ------------------------------------------------------------------------

bool zm2indi::localsearch() {
    claimthreaddata();
    chipindi* scratch = opscratch();
    if (!scratch || !grouporder || nbrobj == 0) return false;
    const uint32_t N = nbrobj;
    const bool gauss = gaussianeval != 0;
    double best = currentvalue(*this);
    workprintf("Loc<-%f", best);
    nearestgroups();
    if (aborting()) return false;
    scratch->copyfromchipindi(this);
    uint32_t accepted = 0;
    auto draw = [this](uint32_t n) { return randomdraw(n); };
    auto better = [this, &best](double v) { return mixturemodel ? v > best : v < best; };

    // One record per gene in a shuffled order of keys; the ratio is small
    // when the nearest other cluster holds the gene nearly as well as its own.
    // Records and keys (28 bytes a gene) lie in the thread work's search
    // buffer, which no other step of the search uses: a local search follows
    // every crossover and mutation, and tables of its own were made and
    // given back each time (5.6 MB at 200,000 genes).  Every entry is
    // written before it is read, whatever an earlier job left there.
    static_assert(sizeof(mixmoverecord) + sizeof(uint32_t) <= kv_searchentrybytes,
                  "a move record and its key fit an entry of the search buffer");
    std::vector<mixmoverecord> ownrecs;
    std::vector<uint32_t> ownkeys;
    mixmoverecord* recsdata = nullptr;
    uint32_t* keysdata = nullptr;
    if (work.searchbytes && work.capacity >= N) {
        recsdata = reinterpret_cast<mixmoverecord*>(work.searchbytes);
        keysdata = reinterpret_cast<uint32_t*>(work.searchbytes + sizeof(mixmoverecord) * size_t(work.capacity));
    } else {
        ownrecs.resize(N);
        ownkeys.resize(N);
        recsdata = ownrecs.data();
        keysdata = ownkeys.data();
    }
    const std::span<mixmoverecord> recs(recsdata, N);
    auto build = [&]() {
        uint32_t* keys = keysdata;
        for (uint32_t i = 0; i < N; ++i) keys[i] = i;
        shuffleall(keys, N, draw);
        auto records = [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                const double o = ownvalue(*this, i);
                const double v = outgid ? outgid[i].distance : double(kv_missing);
                double ratio;
                if (gauss)
                    ratio = v + o >= 1e-30 ? (o - v) / (v + o) : 1.0;
                else
                    ratio = v + o < 1e-7 ? 0.0 : (v - o) / (v + o);
                recs[i] = {keys[i], outgid ? outgid[i].group : -1, int32_t(groupof[i]), i, ratio};
            }
        };
        // Under the classic criterion a gene's own entry only reads its
        // group's line or centre, so chunks of genes are shared with idle
        // slaves; a Gaussian entry may refresh its cluster's statistics
        // first, on this thread alone.
        // (The group statistics are checked here, once, so that the chunks
        // only read them.)
        if (gauss || !infosverified()) {
            records(0, N);
        } else {
            // A gene's own entry reads its group's line or centre, its
            // record and its slot of the shuffled keys: a gather.
            forgeneranges(N, 1024, 4 * helpboard::kv_scatteredgene * uint64_t(N), records);
        }
    };
    // The candidates of a pass (see `runleaders`), shuffled; their count.
    std::vector<mixmoverecord> leaders;
    auto candidates = [&](bool byown) {
        runleaders(recs, byown, 1e-5, leaders);
        const uint32_t n = uint32_t(leaders.size());
        shuffleall(leaders.data(), n, draw);
        return n;
    };
    // Moves the record's gene to its target and settles the fit: 1 kept,
    // 0 taken back, -1 aborted.
    auto attempt = [&](mixmoverecord& r) {
        const uint32_t o = r.key;
        if (!canmove(*this, o, r.target)) return 0;
        if (cache) cache->begintrial();
        beginmovetrial();
        groups[r.target].addobject(o);
        settle(*this);
        markchanged(255);
        const double value = currentvalue(*this);
        endmovetrial();
        // The comparison of the groupings is the dearer test, and most
        // tried moves do not improve the criterion.
        if (better(value) && !scratch->issame(this)) {
            r.own = r.target;
            ++accepted;
            best = value;
            nearestgroups();
            scratch->copyfromchipindi(this);
            cleartouched(*this);
            return 1;
        }
        restorefrom(*this, scratch, true);
        return aborting() ? -1 : 0;
    };

    // Pass 1: per target cluster its most promising gene; the first kept
    // move ends the pass.
    build();
    uint32_t n = candidates(false);
    cleartouched(*this);
    for (uint32_t c = 0; c < n; ++c) {
        if (aborting()) return false;
        const int result = attempt(leaders[c]);
        if (result < 0) return false;
        if (result > 0) break;
    }

    // Pass 2: per cluster its least attached gene, at most 10 tries.
    build();
    n = candidates(true);
    cleartouched(*this);
    for (uint32_t c = 0, tries = 0; c < n && tries < 10; ++c) {
        if (aborting()) break;
        if (groupof[leaders[c].key] == uint32_t(leaders[c].target)) continue;
        ++tries;
        if (attempt(leaders[c]) < 0) break;
    }

    workprintf("Loc->%f", currentvalue(*this));
    return accepted > 0;
}

// ---- mild mutation -----------------------------------------------------------------------

void zm2indi::mildmutate2() {
    if (!mixturemodel || !gaussianeval) {
        chipindi::mildmutate2();
        return;
    }
    claimthreaddata();
    chipindi* scratch = opscratch();
    if (!scratch || !grouporder || !outgid || nbrobj == 0) {
        markchanged(255);
        return;
    }
    const uint32_t N = nbrobj;
    scratch->copyfromchipindi(this);

    // Nearest records: a gene of a cluster of 2 or more without one gets the
    // other such cluster of highest density; a gene alone in its cluster
    // gets none.
    for (uint32_t o = 0; o < N; ++o) {
        const uint32_t own = groupof[o];
        const bool big = groups[own].count >= 2;
        if (outgid[o].group == -1 && big) {
            double top = -1.0;
            int32_t nearest = -1;
            for (uint32_t p = 0; p < groupcount; ++p) {
                const group* g = grouporder[p].grp;
                if (g->number == own || g->count < 2) continue;
                const double v = std::exp(double(groupentry(g->number, o)));
                if (v > top) {
                    top = v;
                    nearest = int32_t(g->number);
                }
            }
            outgid[o] = {nearest >= 0 ? top : -1.0, nearest};
        } else if (outgid[o].group != -1 && !big) {
            outgid[o] = {0.0, -1};
        }
    }

    // Per target cluster its genes ranked by how little their own cluster
    // holds them; the ranks are then visited in a shuffled order.
    std::vector<mixmoverecord> recs(N);
    for (uint32_t o = 0; o < N; ++o) {
        const double own = ownvalue(*this, o);
        const double other = outgid[o].distance;
        const double ratio = own + other > 1e-150 ? (own - other) / (own + other) : double(5e29f);
        recs[o] = {o, outgid[o].group, int32_t(groupof[o]), o, ratio};
    }
    sortmoves(recs.data(), N, false);
    for (uint32_t s = 0; s < N;) {
        uint32_t e = s;
        for (; e < N && recs[e].target == recs[s].target; ++e) recs[e].ratio = double(e - s);
        s = e;
    }
    shuffleall(recs.data(), N, [this](uint32_t n) { return randomdraw(n); });

    cleartouched(*this);
    for (const mixmoverecord& r : recs) {
        if (aborting()) break;
        const uint32_t o = r.key;
        if (r.ratio >= 5.0 || !canmove(*this, o, r.target)) continue;
        if (cache) cache->begintrial();
        groups[r.target].addobject(o);
        settle(*this);
        markchanged(255);
        if (issame(scratch)) continue;
        if (!pop || pop->isunique(this, 0) != 0) {
            nearestgroups();
            return;
        }
        restorefrom(*this, scratch, false);
    }
}
