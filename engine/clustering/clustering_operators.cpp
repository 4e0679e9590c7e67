// The operators that change a clustering: k-means refinement, splitting a
// group around a gene, local search, mild mutation, mutation, selection of
// the groups to inject and the repair of a child after an injection.
#include "engine/clustering/clustering_operators.h"
#include "engine/clustering/farthest_seeds.h"
#include "engine/clustering/nearest_line_scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/help_board.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/quicksort.h"
#include "engine/clustering/chipindi.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"

// ---- assignment records -----------------------------------------------------------------

// Both run once per k-means round over all objects; with AVX-512 they take
// sixteen records (four registers) at a time.
namespace {

#ifdef ZM_WIDERECORDS
// The objects from 0 in whole groups of sixteen; answers how many were done.
__attribute__((target("avx512f"))) uint32_t resetwide(assignrecord* records, const uint32_t* groupof, uint32_t n,
                                                       double start) {
    uint32_t o = 0;
    for (; o + 16 <= n; o += 16) storerecords(records + o, _mm512_loadu_si512(groupof + o), start);
    return o;
}

// Lists the differing objects of [from, to) in whole groups of sixteen from
// `from`; answers where it stopped.
__attribute__((target("avx512f"))) uint32_t listwide(const assignrecord* records, const uint32_t* groupof,
                                                      uint32_t from, uint32_t to, std::vector<uint32_t>& out) {
    // The groups of eight records from two registers, then of the next
    // eight into the upper half.
    const __m512i low = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 30, 26, 22, 18, 14, 10, 6, 2);
    const __m512i high = _mm512_set_epi32(30, 26, 22, 18, 14, 10, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    uint32_t o = from;
    for (; o + 16 <= to; o += 16) {
        const auto* in = reinterpret_cast<const __m512i*>(records + o);
        const __m512i first = _mm512_permutex2var_epi32(_mm512_loadu_si512(in), low, _mm512_loadu_si512(in + 1));
        const __m512i second = _mm512_permutex2var_epi32(_mm512_loadu_si512(in + 2), high, _mm512_loadu_si512(in + 3));
        const __m512i groups = _mm512_mask_blend_epi32(0xFF00, first, second);
        uint32_t differ = _mm512_cmpneq_epi32_mask(groups, _mm512_loadu_si512(groupof + o));
        while (differ) {
            out.push_back(o + uint32_t(__builtin_ctz(differ)));
            differ &= differ - 1;
        }
    }
    return o;
}
#endif

void resetrange(assignrecord* records, const uint32_t* groupof, uint32_t from, uint32_t to, double start) {
    uint32_t o = from;
#ifdef ZM_WIDERECORDS
    if (profilewidekernelson()) o = from + resetwide(records + from, groupof + from, to - from, start);
#endif
    for (; o < to; ++o) {
        records[o].distance = start;
        records[o].group = int32_t(groupof[o]);
    }
}

void listrange(const assignrecord* records, const uint32_t* groupof, uint32_t from, uint32_t to,
               std::vector<uint32_t>& out) {
    uint32_t o = from;
#ifdef ZM_WIDERECORDS
    if (profilewidekernelson()) o = listwide(records, groupof, from, to, out);
#endif
    for (; o < to; ++o)
        if (uint32_t(records[o].group) != groupof[o]) out.push_back(o);
}

// Both passes read or write 16 bytes of record and 4 of group per object:
// counted as 5 units of shared work (help_board.h), in chunks of whole
// groups of sixteen.
constexpr uint32_t kv_recordchunk = 4096;

}  // namespace

// Each object's record is its own: chunks of objects are shared with idle
// slaves.
void resetrecords(assignrecord* records, const uint32_t* groupof, uint32_t n, double start) {
    forgeneranges(n, kv_recordchunk, 5 * uint64_t(n),
                  [=](uint32_t from, uint32_t to) { resetrange(records, groupof, from, to, start); });
}

// With idle slaves at hand each chunk lists its own objects, and the lists
// are joined in chunk order: the list of one pass in object order.
void listdiffering(const assignrecord* records, const uint32_t* groupof, uint32_t n, std::vector<uint32_t>& out) {
    out.clear();
    const uint32_t chunks = (n + kv_recordchunk - 1) / kv_recordchunk;
    if (!helpboard::sharing() || chunks < 4) {
        listrange(records, groupof, 0, n, out);
        return;
    }
    thread_local std::vector<std::vector<uint32_t>> threadparts;
    std::vector<std::vector<uint32_t>>& parts = threadparts;
    if (parts.size() < chunks) parts.resize(chunks);
    // The run may take several chunks as one and lists them in the part of
    // its first: the others stay empty.
    for (uint32_t c = 0; c < chunks; ++c) parts[c].clear();
    std::vector<uint32_t>* slots = parts.data();
    forgeneranges(n, kv_recordchunk, 5 * uint64_t(n), [=](uint32_t from, uint32_t to) {
        listrange(records, groupof, from, to, slots[from / kv_recordchunk]);
    });
    for (uint32_t c = 0; c < chunks; ++c) out.insert(out.end(), parts[c].begin(), parts[c].end());
}

// ---- record orders ----------------------------------------------------------------------

namespace {
template <typename T>
int cmp3(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

int comparesizedown(const void* a, const void* b) {
    const auto* x = static_cast<const keypair*>(a);
    const auto* y = static_cast<const keypair*>(b);
    if (int c = cmp3(y->key, x->key)) return c;
    return cmp3(y->value, x->value);
}

int comparekeyup(const void* a, const void* b) {
    const auto* x = static_cast<const keypair*>(a);
    const auto* y = static_cast<const keypair*>(b);
    if (int c = cmp3(x->key, y->key)) return c;
    return cmp3(y->value, x->value);
}

int comparesearchcurrent(const void* a, const void* b) {
    const auto* x = static_cast<const searchrecord*>(a);
    const auto* y = static_cast<const searchrecord*>(b);
    if (int c = cmp3(x->current, y->current)) return c;
    if (int c = cmp3(x->ratio, y->ratio)) return c;
    return cmp3(y->object, x->object);
}

int comparesearchnearest(const void* a, const void* b) {
    const auto* x = static_cast<const searchrecord*>(a);
    const auto* y = static_cast<const searchrecord*>(b);
    if (int c = cmp3(uint32_t(x->nearest), uint32_t(y->nearest))) return c;
    if (int c = cmp3(x->ratio, y->ratio)) return c;
    return cmp3(y->object, x->object);
}

int comparedistanceup(const void* a, const void* b) {
    double x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return cmp3(x, y);
}

int compareuintup(const void* a, const void* b) {
    return cmp3(*static_cast<const uint32_t*>(a), *static_cast<const uint32_t*>(b));
}

namespace {

bool aborted() { return abortflag.load() || fastabortflag.load(); }

// A buffer of the thread work when it is large enough, else a local one.
template <typename T>
T* workbuffer(T* given, uint32_t capacity, uint32_t n, std::vector<T>& local) {
    if (given && capacity >= n) return given;
    local.resize(n ? n : 1);
    return local.data();
}

// The distance between two genes: the stored matrix, else the profile
// distance of their used values.
float genedistance(const chipinstance* ci, bool stored, uint32_t a, uint32_t b) {
    if (stored) return storeddistance(ci, a, b);
    const objdatatype* x = a < curmatrix.objdata.size() ? curmatrix.objdata[a] : nullptr;
    const objdatatype* y = b < curmatrix.objdata.size() ? curmatrix.objdata[b] : nullptr;
    if (!x || !y || !x->data || !y->data) return kv_missing;
    float d;
    profiledistance(&d, x->data, y->data);
    return d;
}

// A group position with at least 2 members found by walking backwards
// (cyclically) from `start`; -1 when there is none.
int32_t backwardsgroup(const groupoide* g, uint32_t start) {
    const uint32_t n = g->groupcount;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t p = (start + n - k) % n;
        if (g->grouporder[p].grp->count >= 2) return int32_t(p);
    }
    return -1;
}

}  // namespace

// ---- k-means ------------------------------------------------------------------------------

void chipindi::nearestgroupof(assignrecord* records, uint32_t) {
    if (trialassign(records)) return;
    const uint32_t N = nbrobj, k = groupcount;
    const float* const* lines = collectgrouplines();
    // Gene by gene the strictly smallest entry, the first group in group
    // order on ties, taken when it is strictly nearer than the record: what
    // taking the groups one after another against the record gives.
    // Classic distance lines are functions of their group's centre, so the
    // thread's scanner compares only the lines whose centre changed since
    // its last scan; other lines have no centre that fixes them.
    thread_local nearestlinescan threadscanner;
    // Looked up once: each use of a thread-local is a call into the loader.
    nearestlinescan& scanner = threadscanner;
    const bool classic = !gaussianeval && !sagemode && distprofiles;
    scanner.scan(lines, classic ? groupcentres() : nullptr, k, N, curmatrix.nbrmeasures, linecontext());
    // The scanner keeps its answers, not the lines: the copies are done with.
    if (cache) cache->returnlent();
    // Each gene's record is its own: chunks of genes are shared with idle
    // slave threads (which read this thread's scanner).
    const nearestlinescan* answers = &scanner;
    const groupcontents* order = grouporder.get();
    forgeneranges(N, 4096, 12 * uint64_t(N), [=](uint32_t from, uint32_t to) {
        for (uint32_t o = from; o < to; ++o) {
            const int32_t at = answers->position(o);
            const float best = answers->best(o);
            if (at >= 0 && records[o].distance > double(best)) {
                records[o].distance = best;
                records[o].group = int32_t(order[at].number);
            }
        }
    });
}

void chipindi::movetonearest(assignrecord* records, const uint32_t* newsizes) {
    thread_local std::vector<uint32_t> threaddiffering;
    std::vector<uint32_t>& differing = threaddiffering;
    listdiffering(records, groupof.get(), nbrobj, differing);
    movelisted(records, newsizes, differing);
}

void chipindi::movelisted(assignrecord* records, const uint32_t* newsizes, const std::vector<uint32_t>& differing) {
    const uint32_t G = groupcapacity;
    clearbulkmarks();
    bulkmove = 1;
    movedobjects = 0;
    // Only objects whose record names another group ever move (the records
    // stay as they are): the passes visit those, in object order.
    size_t moves = 0;
    for (const uint32_t o : differing) moves += uint32_t(records[o].group) <= G;
    {
        // Many moves are laid out in the object table once, at the end.
        batchedmoves batch(this, moves);
        // A pass that moves nothing ends the step; each pass that moves
        // something leaves fewer objects to move, so the passes are bounded.
        bool moved = true;
        while (moved && !aborted()) {
            moved = false;
            for (const uint32_t o : differing) {
                const uint32_t target = uint32_t(records[o].group);
                const uint32_t current = groupof[o];
                if (target == current || target > G) continue;
                // The last member of a group that still expects members waits,
                // so that the group is not closed under its new members.
                if (current != G && groups[current].count == 1 && newsizes[current] != 0) continue;
                groups[target].addobject(o);
                ++movedobjects;
                moved = true;
            }
        }
    }
    bulkmove = 0;
    recomputechangedmeans();
}

uint32_t chipindi::kmeans(uint32_t presetcount, bool, bool saveseeds, bool keepsingletons, bool presetseeds, bool,
                          bool reseed, int32_t) {
    claimthreaddata();
    if (!grouporder) return 0;
    const uint32_t N = nbrobj, G = groupcapacity;
    const uint32_t k = targetk();

    if (!keepsingletons)
        for (uint32_t p = groupcount; p-- > 0;)
            if (grouporder[p].grp->count == 1) grouporder[p].grp->dissolve();
    while (groupcount > k) grouporder[randomdraw(groupcount)].grp->dissolve();

    std::vector<uint32_t> localobjects, localmembers;
    uint32_t* places = workbuffer(work.objects, work.capacity + 1, N, localobjects);

    if (reseed) {
        clearbulkmarks();
        bulkmove = 1;
        uint32_t* members = workbuffer(work.objects2, work.capacity, N, localmembers);
        for (uint32_t p = 0; p < groupcount; ++p) {
            group* g = grouporder[p].grp;
            const uint32_t n = g->count;
            const float* line = groupline(g->number);
            uint32_t keep = g->run[randomdraw(n)];
            for (int t = 0; t < 5; ++t) {
                const uint32_t other = g->run[randomdraw(n)];
                const float dk = line ? line[keep] : groupentry(g->number, keep);
                const float dother = line ? line[other] : groupentry(g->number, other);
                if (dother < dk) keep = other;
            }
            std::copy(g->run, g->run + n, members);
            batchedmoves batch(this, n);
            for (uint32_t m = 0; m < n; ++m)
                if (members[m] != keep) phantom()->addobject(members[m]);
        }
        bulkmove = 0;
        recomputechangedmeans();
    }

    if (groupcount < k) {
        const uint32_t i = k - groupcount;
        auto* ci = dynamic_cast<chipinstance*>(inst);
        if (!presetseeds) {
            std::copy(objorder.get(), objorder.get() + N, places);
            bool farthest = groupcount == 0 && runsettings.farthestseeds;
            if (farthest && !hasstoredmatrix(ci, N)) {
                txtprintf(0xFF, "Data too large for farthest cluster seeds (no SMAT).\n");
                farthest = false;
            }
            if (farthest) {
                farthestseeds(ci, places, N, i, randomdraw(N));
            } else {
                for (uint32_t j = 0; j < i; ++j) std::swap(places[j], places[j + randomdraw(N - j)]);
            }
        } else if (presetcount < i) {
            worklog("*** SoSo new means ***");
            for (uint32_t j = presetcount; j < i; ++j) places[j] = randomdraw(N);
        }
        for (uint32_t j = 0; j < i && groupcount < G; ++j) {
            const uint32_t seed = places[j];
            if (seed >= N) continue;
            // Into the next free group, even when it belonged to a group.
            grouporder[groupcount].grp->addobject(seed);
        }
        if (saveseeds) {
            if (!seeds || seedcount != k) {
                seeds.reset(new (std::nothrow) uint32_t[k ? k : 1]);
                seedcount = seeds ? k : 0;
            }
            if (seeds) std::copy(places, places + std::min(k, N), seeds.get());
        }
    }

    std::vector<assignrecord> localrecords;
    assignrecord* records = workbuffer(work.assign, work.capacity, N, localrecords);
    // The thread's table: k-means runs for every tried move, so nothing is
    // allocated per call.
    thread_local std::vector<uint32_t> threadsizes;
    std::vector<uint32_t>& newsizes = threadsizes;
    newsizes.assign(size_t(G) + 1, 0u);
    thread_local std::vector<uint32_t> threaddiffering;
    std::vector<uint32_t>& differing = threaddiffering;
    const double start = gaussianeval ? 0.0 : double(kv_missing);
    uint32_t movingrounds = 0;
    bool converged = false;
    for (uint32_t round = 0; round < 200; ++round) {
        if (aborted()) break;
        // Every record starts at the object's own group: an object that no
        // group's line reaches (no shared experiment) stays where it is.
        // A bounded move trial under the classic criterion takes the whole
        // round in one pass (what `nearestgroupof` then does first).
        const bool bounded = rebuilding < 0 && !gaussianeval && trialassign(records, &differing);
        if (!bounded) {
            resetrecords(records, groupof.get(), N, start);
            nearestgroupof(records, round);
            if (rebuilding >= 0)
                for (uint32_t o = 0; o < N; ++o)
                    if (groupof[o] != G && groupof[o] != uint32_t(rebuilding))
                        records[o].group = int32_t(groupof[o]);
            listdiffering(records, groupof.get(), N, differing);
        }
        if (differing.empty()) {
            converged = true;
            break;
        }
        // Per group the records that name it: its members, less those whose
        // record names another, plus the others whose record names it.
        for (uint32_t g = 0; g <= G; ++g) newsizes[g] = groups[g].count;
        for (const uint32_t o : differing) {
            --newsizes[groupof[o]];
            const uint32_t g = uint32_t(records[o].group);
            if (g <= G) ++newsizes[g];
        }
        movelisted(records, newsizes.data(), differing);
        if (aborted()) return groupcount;
        // Only last members of groups wanted elsewhere, each waiting for
        // the other: every further round would be this one again.
        if (movedobjects == 0) {
            converged = true;
            break;
        }
        ++movingrounds;
    }
    kmeanrounds = movingrounds;
    char text[32];
    if (!converged && movingrounds == 200)
        std::snprintf(text, sizeof text, "Looplimit");
    else
        std::snprintf(text, sizeof text, "KM %u", movingrounds);
    worklog(text);
    return groupcount;
}

// ---- split --------------------------------------------------------------------------------

void chipindi::splitgroup(uint32_t x) {
    if (x >= nbrobj || groupof[x] == groupcapacity) return;
    group* g = &groups[groupof[x]];
    if (g->count < 2 || groupcount >= groupcapacity) return;
    auto* ci = dynamic_cast<chipinstance*>(inst);
    const bool stored = hasstoredmatrix(ci, nbrobj);
    std::vector<uint32_t> members(g->run, g->run + g->count);
    int64_t far = -1;
    float farthest = -1.0f;
    for (uint32_t m : members) {
        if (m == x) continue;
        const float d = genedistance(ci, stored, x, m);
        if (d > farthest) {
            farthest = d;
            far = m;
        }
    }
    if (far < 0) return;
    const uint32_t y = uint32_t(far);
    if (!stored) {
        clearbulkmarks();
        bulkmove = 1;
    }
    group* h = grouporder[groupcount].grp;
    h->addobject(y);
    {
        // Only bulk moves leave the statistics to the end; others read the
        // runs after every move.
        batchedmoves batch(stored ? nullptr : this, members.size());
        for (uint32_t w : members) {
            if (w == x || w == y) continue;
            // Ties stay with x.
            if (genedistance(ci, stored, w, y) < genedistance(ci, stored, w, x)) h->addobject(w);
        }
    }
    if (!stored) {
        bulkmove = 0;
        recomputechangedmeans();
    }
}

// ---- local search -------------------------------------------------------------------------

bool chipindi::localsearch() {
    if (gaussianeval) return false;
    claimthreaddata();
    chipindi* scratch = opscratch();
    if (!scratch || !grouporder) return false;
    const uint32_t N = nbrobj, G = groupcapacity;
    getfitness();
    nearestgroups();
    scratch->copyfromchipindi(this);
    auto valueof = [this]() {
        auto* d = dynamic_cast<Dfitness*>(fitness);
        return d ? d->value : criterionvalue();
    };
    double best = valueof();
    std::vector<searchrecord> local;
    searchrecord* recs = workbuffer(work.search, work.capacity, N, local);
    bool anykept = false;
    // Every kept move lowers the criterion strictly; the bound only guards
    // against data on which rounding lets values repeat.
    const uint32_t maxrounds = 1000 + N;
    // Per group the index of its candidate record (-1 none), and the
    // candidates.
    thread_local std::vector<int64_t> threadbestof;
    thread_local std::vector<searchrecord> threadcands;
    std::vector<int64_t>& bestof = threadbestof;
    std::vector<searchrecord>& cands = threadcands;
    for (uint32_t round = 0; round < maxrounds; ++round) {
        if (aborted()) break;
        // Each group's candidate is its first record, in the order of
        // (ratio up, object down), whose nearest group is not its own; it
        // is tried when that nearest group is known.  One pass finds them:
        // the keys are unique, so no sort of all records is needed.
        bestof.assign(size_t(G) + 1, -1);
        for (uint32_t o = 0; o < N; ++o) {
            searchrecord& r = recs[o];
            r.object = o;
            r.current = groupof[o];
            r.nearest = outgid ? outgid[o].group : -1;
            if (r.nearest == int32_t(r.current)) continue;
            const double out = outgid ? outgid[o].distance : double(kv_missing);
            const double in = r.current == G ? 0.0 : double(groupentry(r.current, o));
            r.ratio = out + in < 1e-7 ? 0.0 : (out - in) / (out + in);
            r.rank = 0;
            int64_t& b = bestof[r.current];
            // Equal ratios: the later (larger) object comes first.
            if (b < 0 || r.ratio <= recs[b].ratio) b = o;
        }
        // The candidates in group order.
        cands.clear();
        for (uint32_t g = 0; g <= G; ++g)
            if (bestof[g] >= 0 && recs[bestof[g]].nearest >= 0) cands.push_back(recs[bestof[g]]);
        const uint32_t ncand = uint32_t(cands.size());
        if (ncand >= 2)
            for (uint32_t p = 0; p < ncand; ++p) {
                const uint32_t r = randomdraw(ncand - p);
                if (r != 0) std::swap(cands[p], cands[p + r]);
            }
        bool kept = false;
        for (uint32_t c = 0; c < ncand && !kept; ++c) {
            const uint32_t o = cands[c].object;
            const uint32_t target = uint32_t(cands[c].nearest);
            if (groupof[o] == target || target >= G || groups[target].count == 0) continue;
            if (cache) cache->begintrial();
            beginmovetrial();
            groups[target].addobject(o);
            kmeans(0, false, false, false, false, true, false, 0);
            markchanged(255);
            getfitness();
            const double value = valueof();
            endmovetrial();
            if (scratch->issame(this) || !(value < best)) {
                revertto(scratch);
            } else {
                best = value;
                nearestgroups();
                scratch->copyfromchipindi(this);
                kept = true;
                anykept = true;
            }
            if (aborted()) break;
        }
        if (!kept) break;
    }
    return anykept;
}

bool chipindi::localsearchfull() {
    forcing = 1;
    return localsearch();
}

// ---- mild mutation --------------------------------------------------------------------------

void chipindi::mildmutate2() {
    if (mixturemodel) txtprintf(0xFF, "Chipindi's mildmutate2 called.\n");
    claimthreaddata();
    chipindi* scratch = opscratch();
    if (!scratch || !grouporder || !outgid) {
        markchanged(255);
        return;
    }
    const uint32_t N = nbrobj, G = groupcapacity;
    scratch->copyfromchipindi(this);
    for (uint32_t o = 0; o < N; ++o) {
        const uint32_t own = groupof[o];
        const bool big = own != G && groups[own].count >= 2;
        if (outgid[o].group == -1 && big) {
            double best = kv_missing;
            const int32_t bestgroup = nearestother(o, &best);
            outgid[o].distance = bestgroup >= 0 ? best : double(kv_missing);
            outgid[o].group = bestgroup;
        } else if (outgid[o].group != -1 && !big) {
            resetnearest(o);
        }
    }
    // Each gene's distance to its own group: from the group's line when
    // the cache holds one, else a group's members at a time - each the
    // distance `groupentry` computes for the pair.
    thread_local std::vector<float> owndistance;
    thread_local std::vector<uint8_t> ownknown;
    owndistance.resize(N ? N : 1);
    ownknown.assign(N ? N : 1, 0);
    thread_local std::vector<float> members;
    for (uint32_t p = 0; cache && !gaussianeval && distprofiles && p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        if (g->count == 0 || (cache->index && g->number < cache->nbrobj && cache->index[g->number])) continue;
        const chipinfo* ci = infoof(g->number);
        const float* centre = ci ? (arcsinevalues ? ci->mean.asinmean : ci->mean.mean) : nullptr;
        if (!centre) continue;
        members.resize(g->count);
        profiledistancesof(members.data(), centre, g->run, g->count, distprofiles, N);
        for (uint32_t k = 0; k < g->count; ++k) {
            owndistance[g->run[k]] = members[k];
            ownknown[g->run[k]] = 1;
        }
    }
    std::vector<searchrecord> local;
    searchrecord* recs = workbuffer(work.search, work.capacity, N, local);
    for (uint32_t o = 0; o < N; ++o) {
        searchrecord& r = recs[o];
        r.object = o;
        r.current = groupof[o];
        r.nearest = outgid[o].group;
        const double out = outgid[o].distance;
        const double in = r.current == G ? 0.0 : double(ownknown[o] ? owndistance[o] : groupentry(r.current, o));
        r.ratio = out + in < 1e-7 ? 0.0 : (out - in) / (out + in);
    }
    // The order is total (objects differ) while every ratio is a number:
    // then any sort gives the one sorted sequence, and the inlined one,
    // shared with idle slaves, is the fastest.  Its merge buffer (N records)
    // is the call's own: a mutation sorts once, and a buffer kept per
    // thread would stay with every thread that ever mutated.
    std::vector<searchrecord> sortbuffer;
    if (std::none_of(recs, recs + N, [](const searchrecord& r) { return std::isnan(r.ratio); }))
        sortgeneranges(recs, N, sortbuffer, [](const searchrecord& x, const searchrecord& y) {
            if (uint32_t(x.nearest) != uint32_t(y.nearest)) return uint32_t(x.nearest) < uint32_t(y.nearest);
            if (x.ratio != y.ratio) return x.ratio < y.ratio;
            return x.object > y.object;
        });
    else
        quicksort(recs, N, sizeof(searchrecord), comparesearchnearest);
    for (uint32_t s = 0; s < N;) {
        uint32_t e = s;
        while (e < N && recs[e].nearest == recs[s].nearest) {
            recs[e].rank = int32_t(e - s);
            ++e;
        }
        s = e;
    }
    for (uint32_t p = 0; p < N; ++p) std::swap(recs[p], recs[p + randomdraw(N - p)]);
    for (uint32_t s = 0; s < N; ++s) {
        if (aborted()) break;
        const searchrecord& r = recs[s];
        const uint32_t o = r.object, own = groupof[o];
        if (r.rank >= 2 || own == G || groups[own].count <= 1 || r.nearest < 0) continue;
        const uint32_t target = uint32_t(r.nearest);
        if (target == own || target >= G || groups[target].count == 0) continue;
        if (cache) cache->begintrial();
        beginmovetrial();
        groups[target].addobject(o);
        kmeans(0, false, false, false, false, true, false, 0);
        endmovetrial();
        markchanged(255);
        if (!scratch->issame(this)) {
            if (!pop || pop->isunique(this, 0)) {
                nearestgroups();
                break;
            }
            revertto(scratch);
        }
    }
    markchanged(255);
}

// ---- mutation --------------------------------------------------------------------------------

void chipindi::mutate() {
    claimthreaddata();
    refreshfitness();
    auto valueof = [this]() {
        auto* d = dynamic_cast<Dfitness*>(fitness);
        return d ? d->value : 0.0;
    };
    char text[64];
    std::snprintf(text, sizeof text, "Mut<- %g", valueof());
    worklog(text);
    const uint32_t raw = ::randomraw(randomstate ? *randomstate : threadrandstate[0]);
    if (groupcount == 0 || (raw & 1u)) {
        mildmutate2();
    } else {
        int32_t p = backwardsgroup(this, randomdraw(groupcount));
        if (p >= 0) {
            const group* g = grouporder[p].grp;
            splitgroup(g->run[randomdraw(g->count)]);
        }
        p = backwardsgroup(this, randomdraw(groupcount));
        if (p >= 0) {
            group* g = grouporder[p].grp;
            std::vector<uint32_t> members(g->run, g->run + g->count);
            const uint32_t n = uint32_t(members.size());
            for (uint32_t q = 0; q < n; ++q) std::swap(members[q], members[q + randomdraw(n - q)]);
            int32_t nearest = -1;
            for (uint32_t m : members) {
                double best = kv_missing;
                for (uint32_t q = 0; q < groupcount; ++q) {
                    const group* other = grouporder[q].grp;
                    if (other == g) continue;
                    const double d = groupentry(other->number, m);
                    if (d < best) {
                        best = d;
                        nearest = int32_t(other->number);
                    }
                }
                if (nearest >= 0) break;
            }
            clearbulkmarks();
            bulkmove = 1;
            if (nearest < 0) {
                g->dissolve();
            } else {
                group* other = &groups[nearest];
                std::vector<uint32_t> moving(other->run, other->run + other->count);
                batchedmoves batch(this, moving.size());
                for (uint32_t m : moving) g->addobject(m);
            }
            bulkmove = 0;
            recomputechangedmeans();
        }
        markchanged(255);
        kmeans(0, false, false, false, false, false, true, 0);
    }
    localsearchfull();
    refreshfitness();
    std::snprintf(text, sizeof text, "Mut-> %g", valueof());
    worklog(text);
    dropdistancecache();
}

// ---- crossover support --------------------------------------------------------------------

void chipindi::selectgroups(groupoide* partner) {
    auto* other = dynamic_cast<chipindi*>(partner);
    for (uint32_t p = 0; grouporder && p <= groupcapacity; ++p) {
        chipinfo* ci = infoat(p);
        if (!ci) continue;
        const group* g = grouporder[p].grp;
        const bool big = p < groupcount && g->count >= 2;
        uint8_t mark = big ? 1 : 0;
        if (other && big) {
            double mine = 0.0, theirs = 0.0;
            for (uint32_t k = 0; objworth && other->objworth && other->nbrobj == nbrobj && k < g->count; ++k) {
                mine += objworth[g->run[k]];
                theirs += other->objworth[g->run[k]];
            }
            mark = theirs > mine ? 0 : 1;
        }
        // The donor of a crossover may be a parent that concurrent
        // crossovers read: a mark that stays the same is not written.
        if (ci->injectable != mark) ci->injectable = mark;
    }
}

int32_t chipindi::repairafterinject(groupoide* donor, groupoide*) {
    claimthreaddata();
    if (!grouporder) return 0;
    // The injection moved objects without telling their records.
    for (uint32_t o = 0; o < nbrobj; ++o) resetnearest(o);
    for (uint32_t p = groupcount; p-- > 0;) {
        group* g = grouporder[p].grp;
        if (g->count < 2) {
            for (uint32_t k = 0; k < g->count; ++k) resetnearest(g->run[k]);
            g->dissolve();
        } else if (g->damaged) {
            if (chipinfo* ci = infoat(p)) {
                ci->valid = 0;
                ci->coordsvalid = 0;
                ci->mean.compute(g->run, g->count, !curmatrix.unitnormactive, meanprofiles);
            }
        }
    }
    markchanged(255);
    if (groupcount == 0) {
        initialize(-1);
        return 0;
    }
    dropdistancecache();
    for (uint32_t p = 0; p < groupcount; ++p)
        if (chipinfo* ci = infoat(p)) {
            ci->valid = 0;
            ci->coordsvalid = 0;
        }
    uint32_t i = 0;
    if (auto* d = dynamic_cast<chipindi*>(donor))
        i = d->realgroupcount();
    else if (donor)
        i = donor->groupcount;
    uint32_t a = groupcount;
    if (i < 2) ++i;
    if (a < 2) ++a;
    uint32_t target = i;
    if (i != a) {
        const uint32_t lo = std::min(i, a), hi = std::max(i, a);
        target = lo + randomdraw(hi - lo + 1);
    }
    while (groupcount < target) {
        const int32_t p = backwardsgroup(this, randomdraw(groupcount));
        if (p < 0) break;
        const group* g = grouporder[p].grp;
        const uint32_t before = groupcount;
        splitgroup(g->run[randomdraw(g->count)]);
        if (groupcount == before) break;  // no group left to open
    }
    kmeans(target, false, false, false, false, true, false, 0);
    if (!aborted()) {
        localsearchfull();
        dropdistancecache();
    }
    return 0;
}
