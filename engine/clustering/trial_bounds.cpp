#include "engine/clustering/trial_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/core/help_board.h"
#include "engine/stats/wide_transpose.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"

namespace {

const float unreached = std::numeric_limits<float>::infinity();
const double infinite = std::numeric_limits<double>::infinity();
const double pi = 3.14159265358979323846;
// A unit of single-precision rounding.
constexpr double unit = 0x1p-24;

// Entries from here on are the missing-value mark or beyond: no bound holds
// for them.
constexpr float farthest = 1e29f;

// Correlations: centres further than this from unit length are not bounded.
constexpr double kv_unitslack = 1e-3;
// Correlations: a gene whose experiments may hold less than this share of a
// centre's squared norm is compared exactly (its rescaling by that share
// would magnify every error).
constexpr double kv_leastshare = 0.25;
// Correlations: computed products this far apart give distances in the same
// order after their roundings (the arc cosine's slope is at least 1).
constexpr double kv_ordermargin = 1e-6;

// A centre the bounds can use: present, every experiment a finite value.
bool complete(const float* c, uint32_t m) {
    if (!c) return false;
    for (uint32_t j = 0; j < m; ++j)
        if (!(std::fabs(c[j]) < farthest)) return false;
    return true;
}

double squarednorm(const float* c, uint32_t m) {
    double s = 0.0;
    for (uint32_t j = 0; j < m; ++j) s += double(c[j]) * double(c[j]);
    return s;
}

// ---- correlations: computed distance <-> scalar product ----------------------------------
//
// A computed distance D comes from a computed scalar product r through
// acos(r) / pi (arccos) or (1 - r) / 2, each rounded to single precision
// (a relative error below 2 units), 0 above r = 1 and 1 below r = -1.

// The smallest r that can give D.
double productfloor(trialbounds::metric kind, double D) {
    if (D >= 1.0) return -infinite;
    if (kind == trialbounds::metric::arccos) return std::cos(std::min(pi, pi * D * (1.0 + 2 * unit) + 1e-12));
    return 1.0 - 2.0 * D * (1.0 + 2 * unit) - 1e-30;
}

// The largest r that can give D.
double productceiling(trialbounds::metric kind, double D) {
    if (D <= 0.0) return infinite;
    if (kind == trialbounds::metric::arccos) return std::cos(std::max(0.0, pi * D * (1.0 - 2 * unit) - 1e-12));
    return 1.0 - 2.0 * D * (1.0 - 2 * unit) + 1e-30;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZM_WIDEBOUNDS 1
// The bounds' decision for the genes from 0 in whole groups of sixteen, as
// `assign` takes it gene by gene: the nearest reference group f where the
// group's limit lies strictly below the gene's budget (a NaN never does),
// else -1.  The genes done; the undecided ones are counted in `undecided`.
__attribute__((target("avx512f"))) uint32_t decidewide(const int32_t* firstgroup, const double* budget,
                                                        const double* limit, uint32_t n, int32_t* nearest,
                                                        uint32_t& undecided) {
    const __m512i none = _mm512_set1_epi32(-1);
    uint32_t o = 0;
    for (; o + 16 <= n; o += 16) {
        const __m512i f = _mm512_loadu_si512(firstgroup + o);
        // The group -1 reads limit[-1], the entry for none.  (The masked
        // forms name every operand: the unmasked ones start from an
        // undefined register, which the compiler warns about.)
        const __m256i flow = _mm512_maskz_extracti64x4_epi64(0xF, f, 0);
        const __m256i fhigh = _mm512_maskz_extracti64x4_epi64(0xF, f, 1);
        const __m512d low = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xFF, flow, limit, 8);
        const __m512d high = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xFF, fhigh, limit, 8);
        const __mmask8 dlow = _mm512_cmp_pd_mask(low, _mm512_loadu_pd(budget + o), _CMP_LT_OQ);
        const __mmask8 dhigh = _mm512_cmp_pd_mask(high, _mm512_loadu_pd(budget + o + 8), _CMP_LT_OQ);
        const __mmask16 decided = __mmask16(uint32_t(dlow) | uint32_t(dhigh) << 8);
        _mm512_storeu_si512(nearest + o, _mm512_mask_blend_epi32(decided, none, f));
        undecided += 16u - uint32_t(__builtin_popcount(decided));
    }
    return o;
}

// The two smallest entries of the sixteen genes from `o` in the k lines
// and the group of the smallest, as the gene-by-gene scan in `take` finds
// them: strict comparisons, the earlier place on ties.
__attribute__((target("avx512f"))) void toptwowide(const float* const* lines, uint32_t o, uint32_t k,
                                                    const uint32_t* numbers, float* firsts, float* seconds,
                                                    int32_t* groups) {
    __m512 a = _mm512_set1_ps(unreached), b = a;
    __m512i at = _mm512_set1_epi32(-1);
    for (uint32_t p = 0; p < k; ++p) {
        const __m512 d = _mm512_loadu_ps(lines[p] + o);
        const __mmask16 belowfirst = _mm512_cmp_ps_mask(d, a, _CMP_LT_OQ);
        const __mmask16 belowsecond = __mmask16(_mm512_cmp_ps_mask(d, b, _CMP_LT_OQ) & ~belowfirst);
        b = _mm512_mask_blend_ps(belowsecond, _mm512_mask_blend_ps(belowfirst, b, a), d);
        a = _mm512_mask_blend_ps(belowfirst, a, d);
        at = _mm512_mask_blend_epi32(belowfirst, at, _mm512_set1_epi32(int32_t(numbers[p])));
    }
    _mm512_storeu_ps(firsts, a);
    _mm512_storeu_ps(seconds, b);
    _mm512_storeu_si512(groups, at);
}
#endif

}  // namespace

uint32_t trialbounds::allrows = 4096;

bool trialbounds::profilefacts(const float* const* profiles, uint64_t profilekey, uint32_t n, uint32_t m) {
    if (factsof == profiles && factskey == profilekey && factsn == n && factsm == m && !profileslack.empty())
        return false;
    factsof = profiles;
    factskey = profilekey;
    factsn = n;
    factsm = m;
    profileslack.assign(n ? n : 1, infinite);
    missingfrom.assign(size_t(n) + 1, 0);
    missing.clear();
    for (uint32_t o = 0; o < n; ++o) {
        missingfrom[o] = uint32_t(missing.size());
        const float* x = profiles ? profiles[o] : nullptr;
        if (!x) continue;
        double s = 0.0;
        for (uint32_t j = 0; j < m; ++j) {
            if (ismissing(x[j])) {
                missing.push_back(j);
            } else {
                s += double(x[j]) * double(x[j]);
            }
        }
        profileslack[o] = std::fabs(s - 1.0);
    }
    missingfrom[n] = uint32_t(missing.size());
    return true;
}

bool trialbounds::setlimits(const float* const* centres, uint32_t k, bool keep) {
    const uint32_t m = refm;
    double slack = 0.0;
    std::vector<double> squares(m ? m : 1, 0.0);
    for (uint32_t p = 0; p < k; ++p) {
        slack = std::max(slack, std::fabs(squarednorm(centres[p], m) - 1.0));
        for (uint32_t j = 0; j < m; ++j) squares[j] = std::max(squares[j], double(centres[p][j]) * centres[p][j]);
    }
    // The old limits stay while the reference is much like the one they
    // were set from: the genes' budgets then stay too.
    if (keep && squaresfrom.size() == squares.size() && slack <= 1.1 * slackfrom + 1e-9) {
        bool room = true;
        for (uint32_t j = 0; j < m && room; ++j) room = squares[j] <= 1.1 * squaresfrom[j] + 1e-9;
        if (room) return false;
    }
    squaresfrom = squares;
    slackfrom = slack;
    // Room for the centres of the trials to come: a little more than the
    // reference's own.
    squareslimit.resize(squares.size());
    for (size_t j = 0; j < squares.size(); ++j) squareslimit[j] = std::min(1.0, 1.5 * squares[j] + 1e-4);
    slacklimit = std::max(2.0 * slack, double(m + 16) * 0x1p-22);
    return true;
}

void trialbounds::genefacts(uint32_t o) {
    geneslack[o] = 0.0;
    geneleast[o] = -1.0;
    // The smallest squared norm a centre can have on the gene's experiments.
    double share = 1.0 - slacklimit;
    for (uint32_t i = missingfrom[o]; i < missingfrom[o + 1]; ++i) share -= squareslimit[missing[i]];
    const double qslack = profileslack[o];
    if (!(share >= kv_leastshare) || !(qslack <= kv_unitslack)) return;
    // How far a computed scalar product can lie from the cosine of the
    // angle: the sums' rounding (and the rescaling's), and the profile and
    // centre norms that are 1 only to rounding.
    geneslack[o] = 3.0 * relativeerror(refm) * (1.0 + qslack) + qslack + 4.0 * slacklimit + 1e-9;
    geneleast[o] = std::sqrt(share);
}

double trialbounds::budgetof(uint32_t o) const {
    const double d1 = first[o], d2 = second[o];
    if (firstgroup[o] < 0 || !(d1 < double(farthest))) return -1.0;
    // No other group within reach: nothing can come nearer.
    if (!(d2 < double(farthest))) return infinite;
    const double rel = relativeerror(refm);
    if (refkind == metric::euclidean) {
        // (d1 + own shift) and (d2 - other shift), widened by the relative
        // error of both computed distances, stay apart.
        const double up = 1.0 + rel, down = 1.0 - rel;
        return (d2 * down * down - d1 * up * up) / up;
    }
    if (geneleast[o] < 0.0) return -1.0;
    // Each computed product lies within the gene's slack of its cosine
    // (twice: at the reference and now); cosines move no more than their
    // angles, each centre's move turns it by at most asin(shift / least) on
    // the gene's experiments, and two such turns together by at most
    // asin(sum / least).
    const double room = productfloor(refkind, d1) - productceiling(refkind, d2) - 4.0 * geneslack[o] - kv_ordermargin;
    return room > 0.0 ? geneleast[o] * std::sin(std::min(room, pi / 2)) : -1.0;
}

void trialbounds::take(metric kind, const float* const* lines, const uint32_t* numbers, const float* const* centres,
                       uint32_t k, uint32_t n, uint32_t m, uint32_t capacity, const float* const* profiles,
                       uint64_t profilekey) {
    // The same groups in the same places as the last reference: only the
    // genes whose two first entries changed get new budgets.
    const bool sameframe = held && kind == refkind && k == refk && n == refn && m == refm &&
                           capacity == refcapacity && std::equal(numbers, numbers + k, refnumbers.begin()) &&
                           (kind == metric::euclidean || (profiles == factsof && profilekey == factskey));
    held = false;
    for (uint32_t p = 0; p < k; ++p)
        if (numbers[p] >= capacity || !complete(centres[p], m)) return;
    if (!sameframe) {
        refkind = kind;
        refk = k;
        refn = n;
        refm = m;
        refcapacity = capacity;
        refnumbers.assign(numbers, numbers + k);
        refposition.assign(capacity ? capacity : 1, -1);
        refcentres.assign(size_t(capacity ? capacity : 1) * (m ? m : 1), 0.0f);
        first.assign(n ? n : 1, unreached);
        second.assign(n ? n : 1, unreached);
        firstgroup.assign(n ? n : 1, -1);
        budget.assign(n ? n : 1, -1.0);
        geneslack.assign(n ? n : 1, 0.0);
        geneleast.assign(n ? n : 1, -1.0);
    }
    for (uint32_t p = 0; p < k; ++p) {
        const uint32_t g = numbers[p];
        refposition[g] = int32_t(p);
        std::memcpy(refcentres.data() + size_t(g) * m, centres[p], sizeof(float) * m);
    }
    bool everygene = !sameframe;
    if (kind != metric::euclidean) {
        everygene |= profilefacts(profiles, profilekey, n, m);
        everygene |= setlimits(centres, k, !everygene);
        if (slacklimit > kv_unitslack) return;
    }
    // Gene by gene, each writing its own entries: shared with idle slaves.
    [[maybe_unused]] const bool wide = profilewidekernelson();
    forgeneranges(n, 256, 2 * uint64_t(n) * k, [&](uint32_t from, uint32_t to) {
        auto settle = [&](uint32_t o, float a, float b, int32_t at) {
            // Bit for bit the same two entries give the same budget.
            const bool same = !everygene && at == firstgroup[o] && std::memcmp(&a, &first[o], sizeof a) == 0 &&
                              std::memcmp(&b, &second[o], sizeof b) == 0;
            if (same) return;
            first[o] = a;
            second[o] = b;
            firstgroup[o] = at;
            if (everygene && kind != metric::euclidean) genefacts(o);
            budget[o] = budgetof(o);
        };
        uint32_t o = from;
#ifdef ZM_WIDEBOUNDS
        if (wide)
            for (; o + 16 <= to; o += 16) {
                float a[16], b[16];
                int32_t at[16];
                toptwowide(lines, o, k, numbers, a, b, at);
                for (uint32_t j = 0; j < 16; ++j) settle(o + j, a[j], b[j], at[j]);
            }
#endif
        for (; o < to; ++o) {
            float a = unreached, b = unreached;
            int32_t at = -1;
            for (uint32_t p = 0; p < k; ++p) {
                const float d = lines[p][o];
                if (d < a) {
                    b = a;
                    a = d;
                    at = int32_t(numbers[p]);
                } else if (d < b) {
                    b = d;
                }
            }
            settle(o, a, b, at);
        }
    });
    keeprows(lines, k, n);
    held = true;
}

// From this many genes up, the gene that ranks first among those left out
// is found in shared passes (rankgeneranges) rather than by nth_element on
// the job's thread: some milliseconds at 200,000 genes.
constexpr uint32_t kv_sharedrank = 16384;

void trialbounds::keeprows(const float* const* lines, uint32_t k, uint32_t n) {
    // The genes least far from a tie are the ones a move leaves undecided:
    // those without a budget first, then by budget.
    const uint32_t r = n <= allrows ? n : std::max(allrows, n / kv_rowshare);
    rowof.assign(n ? n : 1, -1);
    rows.resize(size_t(r) * k);
    if (r == n) {
        for (uint32_t o = 0; o < n; ++o) rowof[o] = int32_t(o);
    } else {
        const double* const budgets = budget.data();
        auto key = [budgets](uint32_t o) { return budgets[o] < 0.0 ? -1.0 : budgets[o]; };
        // With every key a number, (key, gene) orders the genes totally: the
        // r first are one set however they are found, and their rows go in
        // gene order.  The pairs are selected where they lie side by side,
        // then the genes ranked in shared chunks.
        std::vector<std::pair<double, uint32_t>>& keys = rowkeys;
        keys.resize(n);
        std::pair<double, uint32_t>* const pairs = keys.data();
        constexpr uint32_t chunk = 4096;
        // Each pass reads a gene's budget and compares its pair: cheap, but
        // several times a multiply-add.
        const uint64_t work = helpboard::kv_scatteredgene * uint64_t(n);
        const double nans = sumgeneranges(n, chunk, work, [=](uint32_t from, uint32_t to) {
            double count = 0.0;
            for (uint32_t o = from; o < to; ++o) {
                pairs[o] = {key(o), o};
                count += std::isnan(pairs[o].first) ? 1.0 : 0.0;
            }
            return count;
        });
        if (nans == 0.0) {
            // The first pair left out (the shared search leaves the table in
            // gene order, nth_element does not: `kept` reads the keys anew).
            std::pair<double, uint32_t> first;
            if (helpboard::sharing() && n >= kv_sharedrank) {
                first = pairs[rankgeneranges(pairs, n, r, roworder, rowstarts, std::less<>())];
            } else {
                std::nth_element(keys.begin(), keys.begin() + r, keys.end());
                first = keys[r];
            }
            const uint32_t chunks = (n + chunk - 1) / chunk;
            rowstarts.assign(chunks, 0u);
            uint32_t* const starts = rowstarts.data();
            auto kept = [&](uint32_t o) { return std::make_pair(key(o), o) < first; };
            forgeneranges(n, chunk, work, [&](uint32_t from, uint32_t to) {
                uint32_t count = 0;
                for (uint32_t o = from; o < to; ++o) count += kept(o) ? 1u : 0u;
                starts[from / chunk] = count;
            });
            uint32_t at = 0;
            for (uint32_t c = 0; c < chunks; ++c) {
                const uint32_t count = starts[c];
                starts[c] = at;
                at += count;
            }
            int32_t* const rowofgene = rowof.data();
            forgeneranges(n, chunk, work, [&](uint32_t from, uint32_t to) {
                int32_t q = int32_t(starts[from / chunk]);
                for (uint32_t o = from; o < to; ++o)
                    if (kept(o)) rowofgene[o] = q++;
            });
        } else {
            // A NaN key orders nothing: the selection as it always was.
            std::vector<uint32_t>& order = roworder;
            order.resize(n);
            for (uint32_t o = 0; o < n; ++o) order[o] = o;
            std::nth_element(order.begin(), order.begin() + r, order.end(), [&](uint32_t a, uint32_t b) {
                const double x = key(a), y = key(b);
                return x < y || (x == y && a < b);
            });
            std::sort(order.begin(), order.begin() + r);
            for (uint32_t q = 0; q < r; ++q) rowof[order[q]] = int32_t(q);
        }
    }
    // Row by row, each written once; shared with idle slaves.  Every gene is
    // looked at, and a kept one reads its entry from each of the k lines.
    const uint64_t rowwork = helpboard::kv_scatteredgene * uint64_t(n) + 4 * uint64_t(r) * k;
    forgeneranges(n, 256, rowwork, [&](uint32_t from, uint32_t to) {
        for (uint32_t o = from; o < to; ++o) {
            if (rowof[o] < 0) continue;
            float* row = rows.data() + size_t(rowof[o]) * k;
            for (uint32_t p = 0; p < k; ++p) row[p] = lines[p][o];
        }
    });
}

bool trialbounds::matches(metric kind, const uint32_t* numbers, const float* const* centres, uint32_t k, uint32_t n,
                          uint32_t m) const {
    if (!held || kind != refkind || k != refk || n != refn || m != refm) return false;
    for (uint32_t p = 0; p < k; ++p) {
        const uint32_t g = numbers[p];
        if (g != refnumbers[p] || !centres[p]) return false;
        if (std::memcmp(centres[p], refcentres.data() + size_t(g) * m, sizeof(float) * m) != 0) return false;
    }
    return true;
}

bool trialbounds::assign(const uint32_t* numbers, const float* const* centres, uint32_t k, int32_t* nearest) {
    undecidedcount = 0;
    currentk = 0;
    if (!held) return false;
    const uint32_t m = refm, n = refn;
    const bool correlation = refkind != metric::euclidean;
    currentshift.resize(k ? k : 1);
    currentref.resize(k ? k : 1);
    currentchanged.resize(k ? k : 1);
    sameorder = k == refk;
    currentcentres.resize(k ? k : 1);
    // The two largest shifts and the group of the largest.
    double top = 0.0, next = 0.0;
    int32_t topgroup = -1;
    for (uint32_t p = 0; p < k; ++p) {
        const uint32_t g = numbers[p];
        if (g >= refcapacity || refposition[g] < 0 || !complete(centres[p], m)) return false;
        const float* c = centres[p];
        const float* r = refcentres.data() + size_t(g) * m;
        double s = 0.0;
        for (uint32_t j = 0; j < m; ++j) {
            const double e = double(c[j]) - double(r[j]);
            s += e * e;
        }
        // Rounding of the double sum, far below the single-precision margins.
        s = std::sqrt(s) * (1.0 + 0x1p-40);
        currentshift[p] = s;
        currentref[p] = refposition[g];
        currentchanged[p] = std::memcmp(c, r, sizeof(float) * m) != 0;
        sameorder = sameorder && g == refnumbers[p];
        currentcentres[p] = c;
        if (s > top) {
            next = top;
            top = s;
            topgroup = int32_t(g);
        } else if (s > next) {
            next = s;
        }
        // The budgets assumed centres no further from unit length, and no
        // larger on any experiment, than this.
        if (correlation) {
            if (std::fabs(squarednorm(c, m) - 1.0) > slacklimit) return false;
            for (uint32_t j = 0; j < m; ++j)
                if (double(c[j]) * c[j] > squareslimit[j]) return false;
        }
    }
    currentk = k;
    // Per nearest reference group (shifted by one: entry 0 for none) the
    // sum of its shift and the largest other one, which a gene's budget
    // must exceed; infinite for a group that is no longer current.
    reach.assign(size_t(refcapacity) + 1, infinite);
    for (uint32_t p = 0; p < k; ++p) {
        const uint32_t g = numbers[p];
        reach[g + 1] = currentshift[p] + (int32_t(g) == topgroup ? next : top);
    }
    const double* limit = reach.data() + 1;
    // Each gene's decision is its own: chunks of genes (whole vectors of
    // sixteen) are shared with idle slave threads, each counting its
    // undecided genes.  A count is exact in a double.
    const int32_t* first = firstgroup.data();
    const double* budgets = budget.data();
    [[maybe_unused]] const bool wide = profilewidekernelson();
    const double undecided = sumgeneranges(n, 1024, 6 * uint64_t(n), [&](uint32_t from, uint32_t to) {
        uint32_t o = 0, count = 0;
#ifdef ZM_WIDEBOUNDS
        if (wide) o = decidewide(first + from, budgets + from, limit, to - from, nearest + from, count);
#endif
        for (o += from; o < to; ++o) {
            const int32_t f = first[o];
            const bool decided = limit[f] < budgets[o];
            nearest[o] = decided ? f : -1;
            count += decided ? 0u : 1u;
        }
        return double(count);
    });
    undecidedcount = uint32_t(undecided);
    return true;
}

double trialbounds::bestproductof(float best) const {
    if (refkind == metric::arccos) return std::cos(std::min(pi, pi * double(best) * (1.0 + 3 * unit) + 1e-12));
    return 1.0 - 2.0 * double(best) * (1.0 + 3 * unit) - 1e-30;
}

bool trialbounds::beyond(uint32_t o, double moved, float reference, float best, double bestproduct) const {
    const double ref = reference;
    // A distance of 1 or more is not below every larger computed product's.
    if (!(ref < double(farthest)) || !(best < farthest) || (refkind != metric::euclidean && !(best < 1.0f)))
        return false;
    if (refkind == metric::euclidean) {
        const double down = 1.0 - relativeerror(refm);
        return (ref * down - moved) * down > double(best);
    }
    const double least = geneleast[o];
    if (least < 0.0 || !(moved < 0.9 * least)) return false;
    // The move as an angle on the gene's experiments (asin x <= x / sqrt(1 - x^2)).
    const double x = moved / least;
    const double turn = x / std::sqrt(1.0 - x * x);
    // The largest product the group can now be computed with, against the
    // largest product that still gives a distance no larger than `best`
    // (`bestproduct`).
    const double product = productceiling(refkind, ref) + 2.0 * geneslack[o] + turn;
    return product < bestproduct;
}

int32_t trialbounds::nearestof(uint32_t o, const float* x, float* best) const {
    const uint32_t k = currentk;
    if (o < refn && rowof[o] >= 0) {
        // The calling thread's: genes are compared on several threads at once.
        thread_local std::vector<float> entries;
        entries.resize(k ? k : 1);
        const float* row = rows.data() + size_t(rowof[o]) * refk;
        // The unchanged groups' entries are the reference's, bit for bit.
        float kept = unreached;
        for (uint32_t p = 0; p < k; ++p)
            if (!currentchanged[p]) kept = std::min(kept, row[currentref[p]]);
        // What `beyond` compares with, the same for every changed group.
        const double keptproduct = refkind != metric::euclidean && kept < 1.0f ? bestproductof(kept) : 0.0;
        for (uint32_t p = 0; p < k; ++p) {
            const float ref = row[currentref[p]];
            if (!currentchanged[p]) {
                entries[p] = ref;
            } else if (beyond(o, currentshift[p], ref, kept, keptproduct)) {
                // Above an entry that is taken: it cannot be the smallest.
                entries[p] = unreached;
            } else {
                profiledistance(&entries[p], currentcentres[p], x);
            }
        }
        // The strictly smallest entry below +infinity, the first in group
        // order on ties, as the lines compare.
        float b = unreached;
        int32_t at = -1;
        for (uint32_t p = 0; p < k; ++p)
            if (entries[p] < b) {
                b = entries[p];
                at = int32_t(p);
            }
        *best = b;
        return at;
    }
    // A gene without a kept row: the unchanged groups' entries are what the
    // reference's lines held, bit for bit (the same centres, and the
    // single-pair distance is the lines' own).  When its nearest reference
    // group is unchanged and the groups keep their order, that group's entry
    // is the gene's first one and every other unchanged group lies at or
    // above it and after it in group order: only the changed groups are
    // compared with it.
    const int32_t f = sameorder ? firstgroup[o] : -1;
    const int32_t fp = f >= 0 ? refposition[f] : -1;
    const bool fkept = fp >= 0 && uint32_t(fp) < k && !currentchanged[fp];
    float b = unreached;
    int32_t at = -1;
    for (uint32_t p = 0; p < k; ++p) {
        float d;
        if (fkept && int32_t(p) == fp) {
            d = first[o];
        } else if (fkept && !currentchanged[p]) {
            continue;
        } else {
            profiledistance(&d, currentcentres[p], x);
        }
        if (d < b) {
            b = d;
            at = int32_t(p);
        }
    }
    *best = b;
    return at;
}
