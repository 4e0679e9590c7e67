// Move trials of the local searches: the k-means that settles a tried move
// decides its genes by bounds (trial_bounds.h) instead of whole distance
// lines.
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/clustering/chipindi.h"
#include "engine/clustering/clustering_operators.h"
#include "engine/core/help_board.h"
#include "engine/clustering/trial_bounds.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/distance_cache.h"
#include "engine/stats/profile_distance.h"

uint8_t chipindi::boundedtrials = 1;

namespace {

// The thread's reference, kept across trials: it rests on the centres and
// lines of the grouping it was taken from, so a trial on an unchanged
// grouping (every rejected move is taken back) reuses it.
struct trialstate {
    trialbounds bounds;
    linescancontext context;
    bool open = false;
};

trialstate& threadtrial() {
    thread_local trialstate state;
    return state;
}

std::vector<uint32_t>& numbersof(const chipindi& c) {
    thread_local std::vector<uint32_t> numbers;
    numbers.resize(c.groupcount ? c.groupcount : 1);
    for (uint32_t p = 0; p < c.groupcount; ++p) numbers[p] = c.grouporder[p].number;
    return numbers;
}

// A gene whose bounds decide its group takes it, unless its record is
// nearer than every entry (only the exact comparison can tell then).
inline bool takesdecided(int32_t nearest, double recorded) { return nearest >= 0 && recorded >= double(kv_missing); }

#ifdef ZM_WIDERECORDS

// The genes [from, to) in whole groups of sixteen: those `takesdecided`
// accepts take their group, four records to a register; each of the others
// goes to `exact` in gene order.  Answers the first gene not done.
template <typename F>
__attribute__((target("avx512f"))) uint32_t takedecidedwide(assignrecord* records, const int32_t* nearest,
                                                             uint32_t from, uint32_t to, F&& exact) {
    const __m512d missing = _mm512_set1_pd(double(kv_missing));
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    uint32_t o = from;
    for (; o + 16 <= to; o += 16) {
        auto* block = reinterpret_cast<__m512i*>(records + o);
        __m512i r[4];
        for (int q = 0; q < 4; ++q) r[q] = _mm512_loadu_si512(block + q);
        const __m512i n = _mm512_loadu_si512(nearest + o);
        // The distances are every other 64-bit word of the records.
        const __m512d dlow = _mm512_permutex2var_pd(_mm512_castsi512_pd(r[0]), evens, _mm512_castsi512_pd(r[1]));
        const __m512d dhigh = _mm512_permutex2var_pd(_mm512_castsi512_pd(r[2]), evens, _mm512_castsi512_pd(r[3]));
        const uint32_t far = uint32_t(_mm512_cmp_pd_mask(dlow, missing, _CMP_GE_OQ)) |
                             uint32_t(_mm512_cmp_pd_mask(dhigh, missing, _CMP_GE_OQ)) << 8;
        const uint32_t decided = far & uint32_t(_mm512_cmpge_epi32_mask(n, _mm512_setzero_si512()));
        for (int q = 0; q < 4; ++q) {
            const uint32_t four = (decided >> (4 * q)) & 0xFu;
            if (!four) continue;
            // Gene j of the four has its group in 32-bit lane 4j + 2.
            const __mmask16 lanes =
                __mmask16((four & 1u) << 2 | (four & 2u) << 5 | (four & 4u) << 8 | (four & 8u) << 11);
            _mm512_storeu_si512(block + q, _mm512_mask_permutexvar_epi32(r[q], lanes, recordgroups(q), n));
        }
        for (uint32_t undecided = ~decided & 0xFFFFu; undecided; undecided &= undecided - 1)
            exact(o + uint32_t(__builtin_ctz(undecided)));
    }
    return o;
}

// The same for a round that starts every record at (kv_missing, the gene's
// group), writing the records whole, and lists in `moving` the genes whose
// record then names another group than their own, in gene order.
template <typename F>
__attribute__((target("avx512f"))) uint32_t takeroundwide(assignrecord* records, const int32_t* nearest,
                                                           const uint32_t* groupof, uint32_t from, uint32_t to,
                                                           F&& exact, std::vector<uint32_t>& moving) {
    uint32_t o = from;
    for (; o + 16 <= to; o += 16) {
        const __m512i n = _mm512_loadu_si512(nearest + o);
        const __m512i own = _mm512_loadu_si512(groupof + o);
        // A record starting at kv_missing is never nearer than an entry:
        // every gene the bounds decide takes its group.
        const __mmask16 decided = _mm512_cmpge_epi32_mask(n, _mm512_setzero_si512());
        const __m512i g = _mm512_mask_blend_epi32(decided, own, n);
        storerecords(records + o, g, double(kv_missing));
        uint32_t differ = uint32_t(_mm512_mask_cmpneq_epi32_mask(decided, n, own));
        for (uint32_t undecided = ~uint32_t(decided) & 0xFFFFu; undecided; undecided &= undecided - 1) {
            const uint32_t j = uint32_t(__builtin_ctz(undecided));
            exact(o + j);
            if (uint32_t(records[o + j].group) != groupof[o + j]) differ |= 1u << j;
        }
        for (; differ; differ &= differ - 1) moving.push_back(o + uint32_t(__builtin_ctz(differ)));
    }
    return o;
}
#endif

}  // namespace

void chipindi::beginmovetrial() {
    trialstate& t = threadtrial();
    t.open = false;
    // Bounds hold for the classic distances only.
    if (!boundedtrials || !cache || !grouporder || !distprofiles || gaussianeval || sagemode || mixturemodel ||
        groupcount == 0)
        return;
    const trialbounds::metric kind = !curmatrix.unitnormactive ? trialbounds::metric::euclidean
                                     : arccosactive()          ? trialbounds::metric::arccos
                                                               : trialbounds::metric::linear;
    const uint32_t m = curmatrix.nbrmeasures;
    const linescancontext context = linecontext();
    const std::vector<uint32_t>& numbers = numbersof(*this);
    const float* const* centres = groupcentres();
    // A reference taken on the same centres (a rejected move was taken
    // back) still holds: its lines are functions of those centres.
    if (!(t.context == context && t.bounds.matches(kind, numbers.data(), centres, groupcount, nbrobj, m))) {
        const float* const* lines = collectgrouplines();
        t.bounds.take(kind, lines, numbers.data(), centres, groupcount, nbrobj, m, groupcapacity + 1, distprofiles,
                      context.generation);
        // The reference holds what it needs of the lines: the copies are
        // done with.
        cache->returnlent();
        t.context = context;
    }
    if (!t.bounds.holds()) return;
    t.open = true;
    cache->memberentries = 1;
}

void chipindi::endmovetrial() {
    threadtrial().open = false;
    if (cache) cache->memberentries = 0;
}

bool chipindi::trialassign(assignrecord* records, std::vector<uint32_t>* moving) {
    trialstate& t = threadtrial();
    if (!t.open || !grouporder || !cache || !(t.context == linecontext())) return false;
    const uint32_t N = nbrobj, k = groupcount;
    thread_local std::vector<int32_t> decided;
    decided.resize(N ? N : 1);
    // The thread's tables by plain pointers: a thread-local looked up in
    // the loop costs a call into the loader for every gene.
    int32_t* const nearest = decided.data();
    const uint32_t* const numbers = numbersof(*this).data();
    const uint32_t* const own = groupof.get();
    if (!t.bounds.assign(numbers, groupcentres(), k, nearest)) return false;
    // A whole round: each chunk lists its moving genes apart (chunks are
    // whole multiples of 256 genes, so the first block names the chunk);
    // the lists are joined in gene order afterwards.
    constexpr uint32_t blockgenes = 256;
    thread_local std::vector<std::vector<uint32_t>> threadlists;
    std::vector<std::vector<uint32_t>>& lists = threadlists;
    if (moving) {
        lists.resize((N + blockgenes - 1) / blockgenes);
        for (auto& l : lists) l.clear();
    }
    // Gene by gene, each writing its own record: shared with idle slaves
    // when enough genes need the exact comparison.  An undecided gene costs
    // a distance to every centre; every gene its record and decision, which
    // read and write several tables of all genes.
    const uint64_t work = 8 * uint64_t(N) + 2 * uint64_t(t.bounds.undecided()) * k * curmatrix.nbrmeasures;
    [[maybe_unused]] const bool wide = profilewidekernelson();
    forgeneranges(N, blockgenes, work, [&](uint32_t from, uint32_t to) {
        auto exact = [&](uint32_t o) {
            float best;
            const int32_t at = t.bounds.nearestof(o, distprofiles[o], &best);
            if (at >= 0 && records[o].distance > double(best)) {
                records[o].distance = best;
                records[o].group = int32_t(numbers[at]);
            }
        };
        uint32_t o = from;
        if (moving) {
            std::vector<uint32_t>& list = lists[from / blockgenes];
#ifdef ZM_WIDERECORDS
            if (wide) o = takeroundwide(records, nearest, own, from, to, exact, list);
#endif
            for (; o < to; ++o) {
                records[o] = {double(kv_missing), int32_t(own[o])};
                if (takesdecided(nearest[o], records[o].distance))
                    records[o].group = nearest[o];
                else
                    exact(o);
                if (uint32_t(records[o].group) != own[o]) list.push_back(o);
            }
            return;
        }
#ifdef ZM_WIDERECORDS
        if (wide) o = takedecidedwide(records, nearest, from, to, exact);
#endif
        for (; o < to; ++o) {
            if (takesdecided(nearest[o], records[o].distance))
                records[o].group = nearest[o];
            else
                exact(o);
        }
    });
    if (moving) {
        moving->clear();
        for (const auto& l : lists) moving->insert(moving->end(), l.begin(), l.end());
    }
    return true;
}
