// Operators of the mixture individual: group selection for injection,
// opening a new cluster from one gene, the join-and-split mutation, the
// mutation and crossover entry points and the repair of a child after an
// injection.  Every change of the grouping is settled by the mixture
// k-means (mixture_kmeans.cpp); the local search and the mild mutation are
// in mixture_local_search.cpp.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/messages.h"
#include "engine/core/quicksort.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/core/bound_once.h"
#include "engine/mixture/mixture_moves.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"

// ---- move records ----------------------------------------------------------------------

namespace {

template <typename T>
int cmp3(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int comparemoves(const mixmoverecord* x, const mixmoverecord* y, bool byown) {
    const uint32_t kx = uint32_t(byown ? x->own : x->target), ky = uint32_t(byown ? y->own : y->target);
    if (int c = cmp3(kx, ky)) return c;
    if (int c = cmp3(x->ratio, y->ratio)) return c;
    return cmp3(y->key, x->key);
}

}  // namespace

int comparemovetarget(const void* a, const void* b) {
    return comparemoves(static_cast<const mixmoverecord*>(a), static_cast<const mixmoverecord*>(b), false);
}

int comparemoveown(const void* a, const void* b) {
    return comparemoves(static_cast<const mixmoverecord*>(a), static_cast<const mixmoverecord*>(b), true);
}

namespace {

// The cluster a record is sorted by.
uint32_t sortcluster(const mixmoverecord& r, bool byown) { return uint32_t(byown ? r.own : r.target); }

// Within one cluster: ratio ascending, key descending.
bool beforeinrun(const mixmoverecord& x, const mixmoverecord& y) {
    if (x.ratio != y.ratio) return x.ratio < y.ratio;
    return y.key < x.key;
}

// Cluster numbers below this are sorted by counting; a record without a
// cluster (-1) goes after all of them.
constexpr uint32_t kv_countedclusters = 4096;

}  // namespace

void sortmoves(mixmoverecord* records, uint32_t n, bool byown) {
    // The keys are distinct, so the order is total and every sort gives
    // the same one: a sort that compares inline, unless a ratio is not a
    // number (the comparison then orders nothing).
    bool ordered = true;
    uint32_t top = 0;
    bool counted = true;
    for (uint32_t i = 0; i < n; ++i) {
        ordered &= !std::isnan(records[i].ratio);
        const uint32_t c = sortcluster(records[i], byown);
        if (c == uint32_t(-1)) continue;
        if (c >= kv_countedclusters) counted = false;
        top = std::max(top, c);
    }
    if (!ordered) {
        quicksort(records, n, sizeof(mixmoverecord), byown ? comparemoveown : comparemovetarget);
        return;
    }
    if (!counted) {
        std::sort(records, records + n, [byown](const mixmoverecord& x, const mixmoverecord& y) {
            const uint32_t kx = sortcluster(x, byown), ky = sortcluster(y, byown);
            return kx != ky ? kx < ky : beforeinrun(x, y);
        });
        return;
    }
    // The clusters are few: the records are placed by cluster, then each
    // cluster's run is sorted on its own (no comparison of clusters).
    const uint32_t slots = top + 2;  // the last one: no cluster
    thread_local std::vector<uint32_t> threadstarts;
    thread_local std::vector<mixmoverecord> threadplaced;
    std::vector<uint32_t>& starts = boundonce(threadstarts);
    std::vector<mixmoverecord>& placed = boundonce(threadplaced);
    starts.assign(size_t(slots) + 1, 0);
    auto slotof = [&](const mixmoverecord& r) {
        const uint32_t c = sortcluster(r, byown);
        return c == uint32_t(-1) ? slots - 1 : c;
    };
    for (uint32_t i = 0; i < n; ++i) ++starts[slotof(records[i]) + 1];
    for (uint32_t s = 0; s < slots; ++s) starts[s + 1] += starts[s];
    placed.resize(n ? n : 1);
    for (uint32_t i = 0; i < n; ++i) placed[starts[slotof(records[i])]++] = records[i];
    // starts[s] is now the end of slot s.
    uint32_t from = 0;
    for (uint32_t s = 0; s < slots; ++s) {
        const uint32_t to = starts[s];
        if (to - from > 1)
            std::sort(placed.data() + from, placed.data() + to,
                      [](const mixmoverecord& x, const mixmoverecord& y) { return beforeinrun(x, y); });
        from = to;
    }
    std::copy(placed.data(), placed.data() + n, records);
}

void sortwithtolerance(std::span<mixmoverecord> records, bool byown, double tolerance) {
    const uint32_t n = uint32_t(records.size());
    sortmoves(records.data(), n, byown);
    bool replaced = false, ordered = true;
    for (uint32_t i = 0; i < n && ordered; ++i) ordered = !std::isnan(records[i].ratio);
    // A run of records that took their anchor's ratio was sorted by ratio
    // before: it is put in key order alone.  The runs keep their places, as
    // their ratios increase from anchor to anchor.
    auto bykey = [](const mixmoverecord& x, const mixmoverecord& y) { return y.key < x.key; };
    uint32_t anchor = 0;
    bool runchanged = false;
    for (uint32_t i = 0; i < n; ++i) {
        mixmoverecord& r = records[i];
        const mixmoverecord* a = i > 0 ? &records[anchor] : nullptr;
        const bool samerun = a && (byown ? r.own == a->own : r.target == a->target);
        if (samerun && r.ratio <= a->ratio + tolerance) {
            if (r.ratio != a->ratio) replaced = runchanged = true;
            r.ratio = a->ratio;
        } else {
            if (runchanged && ordered) std::sort(records.begin() + anchor, records.begin() + i, bykey);
            anchor = i;
            runchanged = false;
        }
    }
    if (runchanged && ordered) std::sort(records.begin() + anchor, records.end(), bykey);
    // Ratios that are not numbers order nothing: the whole sort again.
    if (replaced && !ordered) sortmoves(records.data(), n, byown);
}

void runleaders(std::span<mixmoverecord> records, bool byown, double tolerance,
                std::vector<mixmoverecord>& leaders) {
    leaders.clear();
    auto eligible = [](const mixmoverecord& r) { return r.own != r.target; };
    auto lead = [&](const mixmoverecord& r) {
        if (r.target == -1) return;
        leaders.push_back(r);
        leaders.back().key = r.word;
        leaders.back().word = 0;
    };
    bool ordered = true, counted = true;
    uint32_t top = 0;
    for (const mixmoverecord& r : records) {
        ordered &= !std::isnan(r.ratio);
        const uint32_t c = sortcluster(r, byown);
        if (c == uint32_t(-1)) continue;
        if (c >= kv_countedclusters) counted = false;
        top = std::max(top, c);
    }
    // The sorted records walked: a run starts at an eligible record of
    // another cluster than the run before.
    auto walk = [&](std::span<const mixmoverecord> sorted) {
        bool inrun = false;
        uint32_t runcluster = 0;
        for (const mixmoverecord& r : sorted) {
            const uint32_t c = sortcluster(r, byown);
            if ((inrun && c == runcluster) || !eligible(r)) continue;
            inrun = true;
            runcluster = c;
            lead(r);
        }
    };
    if (!ordered || !counted) {
        sortwithtolerance(records, byown, tolerance);
        walk(records);
        return;
    }
    // Per cluster the smallest ratio: the records within the tolerance of
    // it come first after the sort, by key descending, so the eligible one
    // of largest key among them leads.  A cluster whose first records are
    // all ineligible is sorted alone.
    const uint32_t slots = top + 2;
    auto slotof = [&](const mixmoverecord& r) {
        const uint32_t c = sortcluster(r, byown);
        return c == uint32_t(-1) ? slots - 1 : c;
    };
    thread_local std::vector<double> threadleast;
    thread_local std::vector<int64_t> threadbest;
    thread_local std::vector<uint8_t> threadwaiting;
    std::vector<double>& least = boundonce(threadleast);
    std::vector<int64_t>& best = boundonce(threadbest);       // index of the leader, -1 none
    std::vector<uint8_t>& waiting = boundonce(threadwaiting);  // eligible records, none within the tolerance
    least.assign(slots, std::numeric_limits<double>::infinity());
    best.assign(slots, -1);
    waiting.assign(slots, 0);
    for (const mixmoverecord& r : records) {
        double& l = least[slotof(r)];
        if (r.ratio < l) l = r.ratio;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const mixmoverecord& r = records[i];
        if (!eligible(r)) continue;
        const uint32_t s = slotof(r);
        if (!(r.ratio <= least[s] + tolerance)) {
            waiting[s] = 1;
            continue;
        }
        if (best[s] < 0 || records[size_t(best[s])].key < r.key) best[s] = int64_t(i);
    }
    thread_local std::vector<mixmoverecord> threadalone;
    std::vector<mixmoverecord>& alone = boundonce(threadalone);
    for (uint32_t s = 0; s < slots; ++s) {
        if (best[s] >= 0) {
            lead(records[size_t(best[s])]);
        } else if (waiting[s]) {
            alone.clear();
            for (const mixmoverecord& r : records)
                if (slotof(r) == s) alone.push_back(r);
            sortwithtolerance(alone, byown, tolerance);
            walk(alone);
        }
    }
}

// ---- helpers -----------------------------------------------------------------------------

namespace {

bool aborting() { return abortflag.load() || fastabortflag.load(); }

// Whether the raw number of a fresh draw is odd.
bool odddraw(zm2indi& z) { return (::randomraw(z.randomstate ? *z.randomstate : threadrandstate[0]) & 1u) != 0; }

void clearchangedmarks(zm2indi& z) {
    for (uint32_t p = 0; p <= z.groupcapacity; ++p)
        if (chipinfo* ci = z.infoat(p)) ci->changed = 0;
}

// Divides every mixing weight (and the noise weight with the noise
// component) by their sum, so that they form a mixture again.
void normaliseweights(zm2indi& z) {
    const bool noise = gmixnoisemode == 1;
    double sum = noise ? z.noiseweight : 0.0;
    for (uint32_t p = 0; p < z.groupcount; ++p)
        if (zm2info* zi = z.zinfo(z.grouporder[p].grp->number)) sum += zi->weight;
    if (!(sum > 0.0)) return;
    for (uint32_t p = 0; p < z.groupcount; ++p)
        if (zm2info* zi = z.zinfo(z.grouporder[p].grp->number)) zi->weight /= sum;
    if (noise) z.noiseweight /= sum;
}

// Whether a member of cluster l names cluster a as its nearest other.
bool membernames(const zm2indi& z, uint32_t l, uint32_t a) {
    const group& g = z.groups[l];
    for (uint32_t k = 0; k < g.count; ++k)
        if (z.outgid[g.run[k]].group == int32_t(a)) return true;
    return false;
}

void countevent(individual& indi, int which) {
    if (auto* ci = dynamic_cast<chipinstance*>(indi.inst)) std::atomic_ref<uint32_t>(ci->counters[which]).fetch_add(1);
}

// The k-means that settles an operator's move: target K, grouping fitted.
uint32_t settle(zm2indi& z) { return z.kmeans(z.targetk(), false, false, false, false, true, false, 0); }

// Refreshes the weights and nearest records after a join without moving
// genes: one pass of the k-means in classification-refine mode.
void refreshnearest(zm2indi& z) {
    z.classrefine = 1;
    z.kmeans(z.groupcount, false, false, false, false, true, false, 0);
    z.classrefine = 0;
}

}  // namespace

// ---- selection and new clusters --------------------------------------------------------

void zm2indi::selectgroups(groupoide* partner) {
    if (!mixturemodel) {
        chipindi::selectgroups(partner);
        return;
    }
    // The donor of a crossover may be a parent that concurrent crossovers
    // read: a value that stays the same is not written.
    zm2info* weakest = nullptr;
    double lowest = 1e30;
    for (uint32_t p = 0; grouporder && p < groupcount; ++p) {
        auto* z = zm2infoof(infoat(p));
        if (!z) continue;
        const uint32_t size = grouporder[p].grp->count;
        if (z->selectioncount != size) z->selectioncount = size;
        if (z->weight < lowest) {
            lowest = z->weight;
            weakest = z;
        }
    }
    for (uint32_t p = 0; grouporder && p < groupcount; ++p)
        if (auto* z = zm2infoof(infoat(p))) {
            const uint8_t mark = z == weakest ? 0 : 1;
            if (z->injectable != mark) z->injectable = mark;
        }
}

bool zm2indi::newgroupfromobject(int32_t i) {
    if (nbrobj == 0 || !grouporder) return false;
    group* ph = phantom();
    if (i < 0 && ph->count == 0) return false;
    if (i >= 0 && uint32_t(i) >= nbrobj) return false;
    claimthreaddata();
    if (groupcount >= groupcapacity) return false;
    if (i < 0) i = int32_t(ph->run[randomdraw(ph->count)]);
    group* fresh = grouporder[groupcount].grp;
    fresh->addobject(uint32_t(i));
    markchanged(255);
    rebuilding = int32_t(fresh->number);
    if (auto* z = zinfo(fresh->number)) {
        z->weight = 0.0;
        z->posteriorsum = 0.0;
    }
    kmeans(groupcount, false, false, false, false, false, false, 0);
    rebuilding = -1;
    return true;
}

// ---- join and split --------------------------------------------------------------------

void zm2indi::splitgroup() {
    if (groupcount < 3 || !grouporder || nbrobj == 0) return;
    claimthreaddata();
    const uint32_t N = nbrobj, G = groupcapacity;
    auto restart = [this]() {
        initialize(-1);
        localsearch();
    };
    // The genes from g0 downwards, wrapping from 0 to N - 1.
    auto walkfrom = [N](uint32_t g0, uint32_t k) { return (g0 + N - k) % N; };

    // Join one cluster away.
    if (odddraw(*this)) {
        const uint32_t num = randomdraw(groupcount);
        if (num < G && groups[num].count > 0) groups[num].dissolve();
        refreshnearest(*this);
    } else {
        if (!outgid) return;
        const uint32_t g0 = randomdraw(N);
        int64_t found = -1;
        for (uint32_t k = 0; k < N && found < 0; ++k) {
            const uint32_t i = walkfrom(g0, k);
            const int32_t l = outgid[i].group;
            const uint32_t a = groupof[i];
            if (l < 0 || uint32_t(l) >= G || a >= G || uint32_t(l) == a || groups[l].count == 0) continue;
            if (membernames(*this, uint32_t(l), a)) found = i;
        }
        if (found < 0) {
            restart();
            return;
        }
        const uint32_t a = groupof[found];
        group* l = &groups[outgid[found].group];
        const std::vector<uint32_t> members(groups[a].run, groups[a].run + groups[a].count);
        clearchangedmarks(*this);
        bulkmove = 1;
        {
            batchedmoves batch(this, members.size());
            for (uint32_t m : members) l->addobject(m);
        }
        bulkmove = 0;
        recomputechangedmeans();
        refreshnearest(*this);
        markchanged(255);
    }

    // Open one.
    const uint32_t K = targetk();
    if (phantom()->count > 0 && odddraw(*this)) {
        newgroupfromobject(-1);
        if (groupcount < K) {
            if (groupcount == 0) {
                restart();
                return;
            }
            uint32_t pos = 0;
            for (int t = 0; t < 30; ++t) {
                pos = randomdraw(groupcount);
                if (grouporder[pos].grp->count >= 2) break;
            }
            if (grouporder[pos].grp->count < 2) {
                restart();
                return;
            }
            const group* g = grouporder[pos].grp;
            const uint32_t before = groupcount;
            chipindi::splitgroup(g->run[randomdraw(g->count)]);
            if (groupcount > before) {
                const group* fresh = grouporder[groupcount - 1].grp;
                if (zm2info* z = zinfo(fresh->number)) z->weight = double(fresh->count) / double(N);
                normaliseweights(*this);
            }
            markchanged(255);
            settle(*this);
        }
    } else if (outgid) {
        // From two clusters whose genes name each other as nearest other:
        // the genes between them open a new cluster.
        int64_t h = -1, found = -1;
        const uint32_t g0 = randomdraw(N);
        for (uint32_t k = 0; k < N && found < 0; ++k) {
            const uint32_t i = walkfrom(g0, k);
            const int32_t l = outgid[i].group;
            if (l < 0 || uint32_t(l) >= G) continue;
            if (h < 0) h = i;
            const uint32_t a = groupof[i];
            if (a >= G || uint32_t(l) == a || groups[l].count == 0) continue;
            if (membernames(*this, uint32_t(l), a)) found = i;
        }
        if (found < 0) {
            newgroupfromobject(h >= 0 ? int32_t(h) : int32_t(randomdraw(N)));
            return;
        }
        const uint32_t a = groupof[found], l = uint32_t(outgid[found].group);
        std::vector<uint32_t> candidates;
        for (uint32_t k = 0; k < groups[l].count; ++k)
            if (outgid[groups[l].run[k]].group == int32_t(a)) candidates.push_back(groups[l].run[k]);
        const uint32_t cl = uint32_t(candidates.size());
        for (uint32_t k = 0; k < groups[a].count; ++k)
            if (outgid[groups[a].run[k]].group == int32_t(l)) candidates.push_back(groups[a].run[k]);
        const uint32_t ca = uint32_t(candidates.size()) - cl;
        if (cl == groups[l].count || ca == groups[a].count) {
            newgroupfromobject(int32_t(candidates[randomdraw(cl + ca)]));
            return;
        }
        if (groupcount < G) {
            clearchangedmarks(*this);
            bulkmove = 1;
            group* fresh = grouporder[groupcount].grp;
            {
                batchedmoves batch(this, candidates.size());
                for (uint32_t c : candidates) fresh->addobject(c);
            }
            bulkmove = 0;
            recomputechangedmeans();
            // The new cluster starts with its share of the genes (its
            // statistics object may hold the weight of an earlier cluster).
            if (zm2info* z = zinfo(fresh->number)) z->weight = double(fresh->count) / double(N);
            normaliseweights(*this);
            markchanged(255);
            settle(*this);
        }
    }
    localsearch();
}

// ---- entry points ----------------------------------------------------------------------

void zm2indi::mutate() {
    countevent(*this, 1);
    if (!mixturemodel) {
        chipindi::mutate();
        return;
    }
    if (groupcount == 0) {
        initialize(-1);
        return;
    }
    if (!gaussianeval) return;
    if (odddraw(*this))
        splitgroup();
    else
        chipindi::mutate();
}

void zm2indi::crossover(individual* mate, individual* child1, individual* child2) {
    countevent(*this, 2);
    auto* other = dynamic_cast<zm2indi*>(mate);
    auto* c1 = dynamic_cast<zm2indi*>(child1);
    auto* c2 = dynamic_cast<zm2indi*>(child2);
    if (!other || !c1 || !c2 || (groupcount > 0 && other->groupcount > 0)) {
        groupoide::crossover(mate, child1, child2);
        return;
    }
    c1->copyfromzm2indi(this);
    c2->copyfromzm2indi(other);
    c1->mutate();
    c2->mutate();
}

// ---- repair after an injection ---------------------------------------------------------

int32_t zm2indi::repairafterinject(groupoide* donor, groupoide* receiver) {
    if (!mixturemodel) return chipindi::repairafterinject(donor, receiver);
    claimthreaddata();
    if (!grouporder) return 0;
    const uint32_t N = nbrobj, G = groupcapacity;
    const uint32_t K = targetk();
    auto* D = dynamic_cast<zm2indi*>(donor);
    auto* R = dynamic_cast<zm2indi*>(receiver);
    auto draw = [this](uint32_t n) { return randomdraw(n); };
    // Genes unassigned in `parent` and assigned here go to the phantom.
    auto unassignlike = [&](const zm2indi* parent) {
        if (!parent || parent->nbrobj != N || !parent->groupof) return;
        clearchangedmarks(*this);
        bulkmove = 1;
        {
            size_t moves = 0;
            for (uint32_t i = 0; i < N; ++i) moves += parent->groupof[i] == parent->groupcapacity && groupof[i] != G;
            batchedmoves batch(this, moves);
            for (uint32_t i = 0; i < N; ++i)
                if (parent->groupof[i] == parent->groupcapacity && groupof[i] != G) phantom()->addobject(i);
        }
        bulkmove = 0;
        recomputechangedmeans();
    };
    auto meanfromscratch = [this](uint32_t p) {
        const group* g = grouporder[p].grp;
        chipinfo* ci = infoat(p);
        if (!ci) return;
        ci->valid = 0;
        ci->coordsvalid = 0;
        if (cache) cache->dropline(g->number);
        ci->mean.compute(g->run, g->count, false, meanprofiles);
    };
    const double parentsnoise = ((D ? D->noiseweight : noiseweight) + (R ? R->noiseweight : noiseweight)) / 2.0;

    if (gaussianeval) {
        // The clusters in a shuffled order of keys; damaged ones (target 0)
        // before kept ones, each by the share of its genes it kept.
        std::vector<uint32_t> keys(groupcount);
        for (uint32_t p = 0; p < groupcount; ++p) keys[p] = p;
        shuffleall(keys.data(), groupcount, draw);
        std::vector<mixmoverecord> records(groupcount);
        for (uint32_t p = 0; p < groupcount; ++p) {
            const group* g = grouporder[p].grp;
            const zm2info* z = zinfo(g->number);
            const double weight = z ? z->weight : 0.0;
            // A cluster without a size at selection is measured by its
            // present size: its ratio is its weight.
            const uint32_t before = z && z->selectioncount.load() ? z->selectioncount.load() : g->count;
            records[p] = {keys[p], g->damaged ? 0 : 1, int32_t(g->number), 0u,
                          double(g->count) * weight / double(before ? before : 1)};
        }
        sortwithtolerance(records, false, 1e-6);
        for (size_t r = 0; r < records.size() && groupcount > K; ++r) {
            group& g = groups[records[r].own];
            if (g.count > 0) g.dissolve();
        }
        noiseweight = parentsnoise;
        if (odddraw(*this)) unassignlike(D);
        for (uint32_t p = 0; p < groupcount; ++p)
            if (grouporder[p].grp->damaged) meanfromscratch(p);
        return int32_t(settle(*this));
    }

    // Without Gaussian evaluation the standard EM settles the child.
    if (gmixnoisemode == 1) {
        noiseweight = parentsnoise;
        const uint32_t which = randomdraw(3);
        if (which == 1) unassignlike(D);
        if (which == 2) unassignlike(R);
    }
    if (groupcount < K) {
        while (groupcount < K && !aborting()) {
            std::vector<uint32_t> splittable;
            for (uint32_t p = 0; p < groupcount; ++p)
                if (grouporder[p].grp->count >= 2) splittable.push_back(p);
            if (splittable.empty()) {
                txtprintf(255, "Can't find group to split.\n");
                break;
            }
            const group* g = grouporder[splittable[randomdraw(uint32_t(splittable.size()))]].grp;
            const uint32_t before = groupcount;
            chipindi::splitgroup(g->run[randomdraw(g->count)]);
            if (groupcount == before) break;  // no free group, or nothing to split off
        }
    } else {
        std::vector<uint32_t> plain;
        for (uint32_t p = 0; p < groupcount; ++p)
            if (!grouporder[p].grp->injected) plain.push_back(grouporder[p].grp->number);
        shuffleall(plain.data(), uint32_t(plain.size()), draw);
        const uint32_t surplus = groupcount - K;
        for (uint32_t k = 0; k < plain.size() && k < surplus; ++k) groups[plain[k]].dissolve();
        while (groupcount > K) grouporder[randomdraw(groupcount)].grp->dissolve();
    }
    // The receiver's clusters that lost genes to the injection: their
    // statistics describe the old members.
    for (uint32_t p = 0; p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        if (!g->damaged || g->injected) continue;
        meanfromscratch(p);
        zm2info* z = zinfo(g->number);
        if (!z) continue;
        if (correlated)
            z->covariance(false, nullptr, 0);
        else
            z->recompute();
    }
    return int32_t(correlated ? emc(2, false) : em(2, false));
}
