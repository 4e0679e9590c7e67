// Fitting of the mixture individual: the fast assignment pass (one E-step
// with a mixing-weight update over the cached log-density lines) and the
// mixture k-means.
//
// Posteriors are formed in log space: for gene i with weighted log-densities
// e_k = ln w_k + ln f_k(i) (and ln q for the noise), the total L_i is their
// log-sum-exp and the responsibility of k is exp(e_k - L_i).  Responsibilities
// order the clusters exactly as the weighted densities do, and neither a gene
// far from every cluster nor one deep inside a tight cluster loses its
// posterior to underflow or overflow.
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/matrix.h"
#include "engine/core/messages.h"
#include "engine/clustering/farthest_seeds.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/log_sums.h"
#include "engine/mixture/wide_exp.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr double neginf = -std::numeric_limits<double>::infinity();
constexpr uint32_t kmeanpasses = 100;

// The fit work of the calling thread: a posterior vector of N doubles per
// group-order position, the per-gene log totals and noise responsibilities.
struct fitwork {
    std::vector<double> posteriors;
    std::vector<double> logtotals;
    std::vector<double> noise;
};
thread_local fitwork threadfitwork;

bool aborting() { return abortflag.load() || fastabortflag.load(); }

// A cluster's running sum of responsibilities over the genes in order, with
// the log bound below which a responsibility rounds away in the addition
// (see `zm2indi::fastpass`).
struct runningsum {
    double sum = 0.0;
    double mark = 0.0;  // the sum when `cut` was taken
    double cut = neginf;
    void add(double v) {
        sum += v;
        if (sum >= 2.0 * mark) {
            mark = sum;
            cut = std::log(sum) - 37.5;
        }
    }
};

// The first two responsibilities a gene's sums took: columns (C: none) and
// values.
struct keptpair {
    uint32_t c[2];
    double r[2];
};

// A responsibility taken for column ci of gene i: into the cluster's sum,
// and kept beside the gene while it has room.
inline void takeresponsibilityvalue(runningsum& rs, keptpair& k, uint32_t ci, uint32_t none, double r) {
    rs.add(r);
    const int slot = k.c[0] == none ? 0 : 1;
    if (k.c[slot] == none) k.c[slot] = ci, k.r[slot] = r;
}
inline void takeresponsibility(runningsum& rs, keptpair& k, uint32_t ci, uint32_t none, double x) {
    takeresponsibilityvalue(rs, k, ci, none, expornothing(x));
}

// The steps of a fast pass over one column and `count` genes of a block
// (post, line, logtotal and kept at the block's first gene; top, sum and
// the rank arrays per block).  Each has a plain form and, where the
// processor has AVX-512, a wide one that gives the same bits: every lane
// runs the plain form's comparisons, and the lanes that take an
// exponential run its arithmetic one at a time.

// The log responsibilities ln r = post - logtotal into `post` (-inf for
// none), those not below the sum's bound taken in gene order.
void responsibilitystep(double* post, const double* logtotal, runningsum& rs, keptpair* kept, uint32_t ci,
                        uint32_t none, uint32_t count) {
    for (uint32_t l = 0; l < count; ++l) {
        double& v = post[l];
        if (logtotal[l] == neginf || v == neginf) {
            v = neginf;
            continue;
        }
        v -= logtotal[l];
        if (!(v < rs.cut)) takeresponsibility(rs, kept[l], ci, none, v);
    }
}

// A cluster of the fast pass in group order: its statistics, its cached
// line, the log of its weight, whether it explains nothing (no line, no
// weight), and its number.
struct column {
    zm2info* z;
    const float* line;
    double lw;
    bool silent;
    int32_t k;
};

// A cluster's log responsibility for gene i, from its weighted log-density
// lw + line value: the value the responsibility step gave, to the bit,
// formed again from the line, which is half the size of a column of them.
inline double logresponsibility(const column& c, double logtotal, uint32_t i) {
    const double e = c.silent ? neginf : c.lw + c.line[i];
    return logtotal == neginf || e == neginf ? neginf : e - logtotal;
}

// Per gene the three largest of ln r + ls and the columns of the two
// largest (a NaN passed over, as the comparisons pass it over), for the
// `count` genes from gene i0 (logtotal and the rank arrays at i0).
void rankstep(const column& col, const double* logtotal, uint32_t i0, double ls, uint32_t c, double* first,
              double* second, double* third, uint64_t* firstc, uint64_t* secondc, uint32_t count) {
    for (uint32_t l = 0; l < count; ++l) {
        const double a = logresponsibility(col, logtotal[l], i0 + l) + ls;
        const bool top = first[l] < a, mid = second[l] < a;
        third[l] = std::max(third[l], std::min(a, second[l]));
        second[l] = std::max(second[l], std::min(a, first[l]));
        secondc[l] = top ? firstc[l] : (mid ? c : secondc[l]);
        first[l] = std::max(first[l], a);
        firstc[l] = top ? c : firstc[l];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZM_WIDEFIT 1

__attribute__((target("avx512f"))) void responsibilitystepwide(double* post, const double* logtotal,
                                                                runningsum& rs, keptpair* kept, uint32_t ci,
                                                                uint32_t none, uint32_t count) {
    const __m512d minf = _mm512_set1_pd(neginf);
    alignas(64) double x[8];
    if (wideexpready()) {
        // The lanes that may be taken are gathered first against the bound
        // at the block's first gene (it only rises), their exponentials
        // taken eight at a time; then, in gene order, each is taken when
        // it is not below the bound as it stood at the first gene of its
        // vector - what the vector-by-vector walk below takes.
        alignas(64) double v8[256], r8[256];
        alignas(64) int64_t at[256];
        const __m512d cut = _mm512_set1_pd(rs.cut);
        uint32_t m = 0;
        auto flush = [&] {
            expornothingarray(r8, v8, m);
            // The walk's bound for the vector of at[k].
            int64_t vector = -1;
            double bound = rs.cut;
            for (uint32_t k = 0; k < m; ++k) {
                if (at[k] >> 3 != vector) vector = at[k] >> 3, bound = rs.cut;
                if (!(v8[k] < bound)) takeresponsibilityvalue(rs, kept[at[k]], ci, none, r8[k]);
            }
            m = 0;
        };
        for (uint32_t l = 0; l < count; l += 8) {
            const uint32_t left = count - l;
            const __mmask8 in = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
            const __m512d p = _mm512_maskz_loadu_pd(in, post + l), lt = _mm512_maskz_loadu_pd(in, logtotal + l);
            const __mmask8 none8 =
                _mm512_cmp_pd_mask(lt, minf, _CMP_EQ_OQ) | _mm512_cmp_pd_mask(p, minf, _CMP_EQ_OQ);
            const __m512d v = _mm512_mask_mov_pd(_mm512_sub_pd(p, lt), none8, minf);
            _mm512_mask_storeu_pd(post + l, in, v);
            const __mmask8 bits = in & ~none8 & _mm512_cmp_pd_mask(v, cut, _CMP_NLT_UQ);
            if (!bits) continue;
            const __m512i lanes =
                _mm512_add_epi64(_mm512_set1_epi64(int64_t(l)), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
            _mm512_storeu_pd(v8 + m, _mm512_maskz_compress_pd(bits, v));
            _mm512_storeu_si512(at + m, _mm512_maskz_compress_epi64(bits, lanes));
            m += uint32_t(__builtin_popcount(bits));
            if (m > 248) flush();
        }
        flush();
        return;
    }
    for (uint32_t l = 0; l < count; l += 8) {
        const uint32_t left = count - l;
        const __mmask8 in = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
        const __m512d p = _mm512_maskz_loadu_pd(in, post + l), lt = _mm512_maskz_loadu_pd(in, logtotal + l);
        const __mmask8 none8 = _mm512_cmp_pd_mask(lt, minf, _CMP_EQ_OQ) | _mm512_cmp_pd_mask(p, minf, _CMP_EQ_OQ);
        const __m512d v = _mm512_mask_mov_pd(_mm512_sub_pd(p, lt), none8, minf);
        _mm512_mask_storeu_pd(post + l, in, v);
        // Against the bound as it stood at the vector's first gene: a later
        // gene may take one that the raised bound would have left, which
        // adds what the plain sum adds.
        uint32_t bits = in & ~none8 & _mm512_cmp_pd_mask(v, _mm512_set1_pd(rs.cut), _CMP_NLT_UQ);
        if (!bits) continue;
        _mm512_store_pd(x, v);
        for (; bits; bits &= bits - 1) {
            const int k = __builtin_ctz(bits);
            takeresponsibility(rs, kept[l + k], ci, none, x[k]);
        }
    }
}

__attribute__((target("avx512f"))) void rankstepwide(const column& col, const double* logtotal, uint32_t i0,
                                                      double ls, uint32_t c, double* first, double* second,
                                                      double* third, uint64_t* firstc, uint64_t* secondc,
                                                      uint32_t count, uint32_t ahead) {
    const __m512d lss = _mm512_set1_pd(ls), minf = _mm512_set1_pd(neginf), lws = _mm512_set1_pd(col.lw);
    const __m512i cs = _mm512_set1_epi64(int64_t(c));
    const float* line = col.silent ? nullptr : col.line + i0;
    for (uint32_t l = 0; l < count; l += 8) {
        const uint32_t left = count - l;
        const __mmask8 in = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
        // As `logresponsibility` forms it, lane by lane.
        __m512d e = minf;
        // (The line's next block is asked for meanwhile.)
        if (line) e = weightedlanes(line, l, count, lws, ahead);
        const __m512d lt = _mm512_maskz_loadu_pd(in, logtotal + l);
        const __mmask8 none8 = _mm512_cmp_pd_mask(lt, minf, _CMP_EQ_OQ) | _mm512_cmp_pd_mask(e, minf, _CMP_EQ_OQ);
        const __m512d r = _mm512_mask_mov_pd(_mm512_sub_pd(e, lt), none8, minf);
        const __m512d a = _mm512_add_pd(r, lss);
        __m512d f = _mm512_maskz_loadu_pd(in, first + l), s2 = _mm512_maskz_loadu_pd(in, second + l);
        __m512d s3 = _mm512_maskz_loadu_pd(in, third + l);
        __m512i fc = _mm512_maskz_loadu_epi64(in, firstc + l), sc = _mm512_maskz_loadu_epi64(in, secondc + l);
        const __mmask8 top = _mm512_cmp_pd_mask(f, a, _CMP_LT_OQ), mid = _mm512_cmp_pd_mask(s2, a, _CMP_LT_OQ);
        // std::min(a, b) = b < a ? b : a; std::max(a, b) = a < b ? b : a.
        const __m512d m3 = _mm512_mask_mov_pd(a, mid, s2);
        s3 = _mm512_mask_mov_pd(s3, _mm512_cmp_pd_mask(s3, m3, _CMP_LT_OQ), m3);
        const __m512d m2 = _mm512_mask_mov_pd(a, top, f);
        s2 = _mm512_mask_mov_pd(s2, _mm512_cmp_pd_mask(s2, m2, _CMP_LT_OQ), m2);
        sc = _mm512_mask_mov_epi64(_mm512_mask_mov_epi64(sc, mid, cs), top, fc);
        f = _mm512_mask_mov_pd(f, top, a);
        fc = _mm512_mask_mov_epi64(fc, top, cs);
        _mm512_mask_storeu_pd(first + l, in, f);
        _mm512_mask_storeu_pd(second + l, in, s2);
        _mm512_mask_storeu_pd(third + l, in, s3);
        _mm512_mask_storeu_epi64(firstc + l, in, fc);
        _mm512_mask_storeu_epi64(secondc + l, in, sc);
    }
}
#endif

}  // namespace

void zm2indi::bindfitvectors() {
    const size_t n = nbrobj;
    fitwork& w = threadfitwork;
    w.posteriors.resize(n * (size_t(groupcapacity) + 1));
    w.logtotals.resize(n);
    w.noise.resize(n);
    for (uint32_t p = 0; grouporder && p <= groupcapacity; ++p)
        if (auto* z = zm2infoof(infoat(p))) z->posterior = w.posteriors.data() + size_t(p) * n;
    totaldensities = w.logtotals.data();
    noiseresp = w.noise.data();
}

void zm2indi::fastpass(fitrecord* rec, uint32_t, bool refine) {
    const uint32_t n = nbrobj;
    const int32_t G = int32_t(groupcapacity);
    bindfitvectors();
    const double old = noiseweight;
    const double q = gmixnoisemode == 1 ? noiseweight * noisedensity : 0.0;
    const double lq = q > 0.0 ? std::log(q) : neginf;

    // The clusters in group order with their lines, all asked for first (the
    // lines may need their statistics refreshed, in this order).  A line the
    // cache could only give as its scratch line is copied: the next request
    // would overwrite it.
    thread_local std::vector<column> columns;
    thread_local std::vector<std::vector<float>> copies;
    columns.clear();
    size_t copied = 0;
    for (uint32_t p = 0; p < groupcount; ++p) {
        const uint32_t k = grouporder[p].grp->number;
        zm2info* z = zinfo(k);
        if (!z || !z->posterior) continue;
        const float* line = cache ? cache->getline(k, this, true) : nullptr;
        if (line && line == cache->defaultline) {
            if (copies.size() <= copied) copies.emplace_back();
            copies[copied].assign(line, line + n);
            line = copies[copied++].data();
        }
        const bool silent = !line || z->weight <= 0.0 || (sagemode && z->weight < 1e-100);
        columns.push_back({z, line, silent ? neginf : std::log(z->weight), silent, int32_t(k)});
    }
    const size_t C = columns.size();
    // The wide steps follow the distance kernels' choice.
    const bool wide = profilewidekernelson();
#ifdef ZM_WIDEEXP
    const bool wideexp = wide && wideexpready();
#else
    const bool wideexp = false;
#endif

    // Most of a gene's responsibilities are too small to change anything:
    // beside its own cluster's, the others lie e^-40 and further below.  The
    // exponentials that cannot change a result are not taken; every value
    // kept is the one the plain formulas give, to the bit.
    //  - A log-sum's new largest term e rescales the sum u: u e^(t - e) + 1.
    //    With u at most the count of terms (each at most 1) and t - e below
    //    `far`, the product is below 2^-54 and the sum rounds to 1.
    //  - A responsibility below 2^-54 times the cluster's running sum
    //    (which only grows) rounds away in the addition; `cut` is a log of
    //    that bound, taken again whenever the sum has doubled.
    //  - Only the two largest responsibilities of a gene (after rescaling)
    //    are kept as its best and second; the others are ranked in log
    //    space, and only those that may reach the second place are taken.
    // The log responsibilities ln r_k(i) are formed per block of genes, in
    // scratch that stays in the cache, and formed again from the lines for
    // the ranking; the first two a gene's sums took are kept beside it
    // (`kept`), so that its best and second rarely take an exponential
    // again.  The posterior vectors are not written.
    const double far = farrescale(uint32_t(C) + 1);
    thread_local std::vector<runningsum> sums;
    sums.assign(C, runningsum{});
    thread_local std::vector<keptpair> kept;
    kept.resize(n);

    // Genes go in blocks, every cluster over a block before the next block,
    // so that the block's log responsibilities stay in the cache between
    // the steps.  Each gene still sees the clusters in group order, and
    // every sum over the genes (the responsibilities of a cluster, of the
    // noise) still adds them in gene order: the values are those of
    // whole-line passes.
    constexpr uint32_t kv_block = 256;
    double* logtotal = totaldensities;
    thread_local std::vector<double> blockterms;
    blockterms.resize(C * kv_block);
    runningsum rnoise;
    for (uint32_t b0 = 0; b0 < n; b0 += kv_block) {
        const uint32_t b1 = std::min(n, b0 + kv_block);
        // Weighted log-densities and the per-gene log totals.
        double top[kv_block], sum[kv_block];
        for (uint32_t i = b0; i < b1; ++i) {
            top[i - b0] = lq;
            sum[i - b0] = lq == neginf ? 0.0 : 1.0;
        }
        for (size_t ci = 0; ci < C; ++ci) {
            const column& c = columns[ci];
            logsumcolumn(blockterms.data() + ci * kv_block, c.line ? c.line + b0 : nullptr, c.lw, c.silent, top, sum,
                         b1 - b0, far, wide, kv_block);
        }
        for (uint32_t i = b0; i < b1; ++i) logtotal[i] = logsumvalue(top[i - b0], sum[i - b0]);
        // Responsibilities and their sums.  Nothing reads the noise's after
        // the pass (EM takes its own), so only their sum is formed.
        if (lq != neginf) {
            // The exponentials first where the wide ones serve (each is
            // the same value whether or not the sum takes it).
            double noiseterms[kv_block], noiseexps[kv_block];
            const bool exps = wideexp;
            for (uint32_t i = b0; i < b1; ++i) noiseterms[i - b0] = logtotal[i] == neginf ? neginf : lq - logtotal[i];
#ifdef ZM_WIDEEXP
            if (exps) expornothingarray(noiseexps, noiseterms, b1 - b0);
#endif
            for (uint32_t i = b0; i < b1; ++i) {
                if (logtotal[i] == neginf) continue;
                const double x = noiseterms[i - b0];
                if (!(x < rnoise.cut)) rnoise.add(exps ? noiseexps[i - b0] : expornothing(x));
            }
        }
        for (uint32_t i = b0; i < b1; ++i) kept[i].c[0] = kept[i].c[1] = uint32_t(C);
        for (size_t ci = 0; ci < C; ++ci) {
            // A local copy: through the vector every addition would wait
            // on the store of the one before (the scratch might alias it).
            runningsum rs = sums[ci];
            double* post = blockterms.data() + ci * kv_block;
#ifdef ZM_WIDEFIT
            if (wide)
                responsibilitystepwide(post, logtotal + b0, rs, kept.data() + b0, uint32_t(ci), uint32_t(C), b1 - b0);
            else
#endif
                responsibilitystep(post, logtotal + b0, rs, kept.data() + b0, uint32_t(ci), uint32_t(C), b1 - b0);
            sums[ci] = rs;
        }
    }
    double t = gmixnoisemode == 1 ? rnoise.sum : 0.0;
    for (size_t c = 0; c < C; ++c) t += sums[c].sum;
    const double s = t > 1e-300 ? 1.0 / t : 1e300;

    // Mixing weights; the responsibilities' scales to the new weights (a
    // cluster of no weight gets none: its responsibilities count as 0).
    noiseweight = s * rnoise.sum;
    change = std::fabs(noiseweight - old);
    thread_local std::vector<double> scales, logscales;
    thread_local std::vector<uint8_t> cleared;
    scales.assign(C, 1.0);
    logscales.assign(C, 0.0);
    cleared.assign(C, 0);
    for (size_t c = 0; c < C; ++c) {
        zm2info* z = columns[c].z;
        const double w = z->weight;
        if (w >= 1e-299) {
            const double wk = s * sums[c].sum;
            change = std::max(change, std::fabs(w - wk));
            scales[c] = w > 1e-300 ? wk / w : 1e300;
            logscales[c] = std::log(scales[c]);
            z->weight = wk;
        } else {
            cleared[c] = 1;
        }
    }

    // Best and second cluster of every gene: the rescaled responsibilities
    // in group order, a larger one taking the best place and pushing the
    // best to the second, one between them taking the second.  The outcome
    // is the first largest and the first largest of the others, so a
    // responsibility below the final second changes nothing.  Their logs
    // (within 1e-12 of the values' logs) pick out those at most 1e-9 below
    // the second largest; a gene whose second largest is near the subnormal
    // range, or whose largest near overflow, takes all.
    const uint32_t none = uint32_t(C);
    for (uint32_t b0 = 0; b0 < n; b0 += kv_block) {
        const uint32_t b1 = std::min(n, b0 + kv_block);
        // Per gene the three largest logs, and the columns of the two
        // largest.
        double first[kv_block], second[kv_block], third[kv_block];
        uint64_t firstc[kv_block], secondc[kv_block];
        for (uint32_t l = 0; l < b1 - b0; ++l) {
            first[l] = second[l] = third[l] = neginf;
            firstc[l] = secondc[l] = none;
        }
        for (uint32_t c = 0; c < C; ++c) {
            if (cleared[c]) continue;
            const column& col = columns[c];
#ifdef ZM_WIDEFIT
            if (wide) {
                rankstepwide(col, logtotal + b0, b0, logscales[c], c, first, second, third, firstc, secondc, b1 - b0,
                             kv_block);
                continue;
            }
#endif
            rankstep(col, logtotal + b0, b0, logscales[c], c, first, second, third, firstc, secondc, b1 - b0);
        }
        // The responsibilities of the two largest that the sums did not
        // keep, their exponentials taken at once where the wide ones serve:
        // slot[2l] for the first column, slot[2l + 1] for the second (-1:
        // none taken).
        double lateexps[2 * kv_block];
        int32_t slot[2 * kv_block];
        bool late = false;
        if (wideexp) {
            uint32_t m = 0;
            for (uint32_t i = b0; i < b1; ++i) {
                const uint32_t l = i - b0;
                const uint32_t c1 = uint32_t(std::min(firstc[l], secondc[l]));
                const uint32_t c2 = uint32_t(std::max(firstc[l], secondc[l]));
                const keptpair& k = kept[i];
                slot[2 * l] = slot[2 * l + 1] = -1;
                if (c1 != none && k.c[0] != c1 && k.c[1] != c1)
                    slot[2 * l] = int32_t(m), lateexps[m++] = logresponsibility(columns[c1], logtotal[i], i);
                if (c2 != none && k.c[0] != c2 && k.c[1] != c2)
                    slot[2 * l + 1] = int32_t(m), lateexps[m++] = logresponsibility(columns[c2], logtotal[i], i);
            }
#ifdef ZM_WIDEEXP
            expornothingarray(lateexps, lateexps, m);
#endif
            late = true;
        }
        for (uint32_t i = b0; i < b1; ++i) {
            const uint32_t l = i - b0;
            fitrecord& g = rec[i];
            g = {0.0, G, 0.0, G};
            // slot: where the exponential was taken beforehand (-1: none).
            auto offer = [&](uint32_t c, int slot) {
                const keptpair& k = kept[i];
                const double r = k.c[0] == c   ? k.r[0]
                                 : k.c[1] == c ? k.r[1]
                                 : slot >= 0   ? lateexps[slot]
                                               : expornothing(logresponsibility(columns[c], logtotal[i], i));
                const double v = r * scales[c];
                if (v > g.bestvalue) {
                    g.secondvalue = g.bestvalue;
                    g.second = g.best;
                    g.bestvalue = v;
                    g.best = columns[c].k;
                } else if (v > g.secondvalue) {
                    g.secondvalue = v;
                    g.second = columns[c].k;
                }
            };
            const double a2 = second[l];
            const bool all = first[l] > 700.0 || (a2 < -700.0 && a2 != neginf);
            if (!all && (a2 == neginf || third[l] < a2 - 1e-9)) {
                // Only the two largest can be the best and the second.
                const uint32_t c1 = uint32_t(std::min(firstc[l], secondc[l]));
                const uint32_t c2 = uint32_t(std::max(firstc[l], secondc[l]));
                if (c1 != none) offer(c1, late ? slot[2 * l] : -1);
                if (c2 != none) offer(c2, late ? slot[2 * l + 1] : -1);
            } else {
                for (uint32_t c = 0; c < C; ++c)
                    if (!cleared[c]) offer(c, -1);
            }
            if (outgid && g.best != G) outgid[i] = {g.secondvalue, g.second};
            if (refine && g.best != int32_t(groupof[i])) {
                g.secondvalue = g.bestvalue;
                g.second = g.best;
                if (outgid) outgid[i] = {g.bestvalue, g.best};
            }
        }
    }
}

void zm2indi::nearestgroupof(assignrecord* records, uint32_t round) {
    if (!gaussianeval) {
        chipindi::nearestgroupof(records, round);
        return;
    }
    std::vector<fitrecord> rec(nbrobj);
    fastpass(rec.data(), round, classrefine != 0);
    for (uint32_t i = 0; i < nbrobj; ++i) records[i] = {rec[i].bestvalue, rec[i].best};
}

uint32_t zm2indi::kmeans(uint32_t presetcount, bool firstinit, bool saveseeds, bool keepsingletons,
                         bool presetseeds, bool aftermove, bool reseed, int32_t spare) {
    // 1. The classic criterion.
    if (!mixturemodel)
        return chipindi::kmeans(presetcount, firstinit, saveseeds, keepsingletons, presetseeds, aftermove, reseed,
                                spare);
    claimthreaddata();
    if (!grouporder) return 0;
    const uint32_t n = nbrobj;
    const uint32_t G = groupcapacity;
    const bool refine = classrefine != 0;

    if (refine) {
        // 2. A classification's grouping is refined under Gaussian evaluation.
        gaussianeval = 1;
        dropdistancecache();
        for (uint32_t i = 0; outgid && i < n; ++i) outgid[i] = {0.0, -1};
        for (uint32_t p = 0; p < groupcount; ++p)
            if (zm2info* z = zm2infoof(infoat(p))) {
                z->valid = 0;
                z->recompute();
            }
    } else if (!aftermove) {
        // 3. A distance k-means on the Gaussian-space values places the
        // clusters first.
        const uint8_t keepeval = gaussianeval, keepasin = arcsinevalues;
        gaussianeval = 0;
        arcsinevalues = 0;
        const bool keeparccos = keepasin && forcearccos(true);
        dropdistancecache();
        for (uint32_t i = 0; outgid && i < n; ++i) outgid[i] = {double(kv_missing), -1};
        usealtvalues();
        chipindi::kmeans(presetcount, firstinit, saveseeds, keepsingletons, presetseeds, aftermove, reseed, spare);
        gaussianeval = keepeval;
        arcsinevalues = keepasin;
        if (keepasin) forcearccos(keeparccos);
        usemainvalues();
        dropdistancecache();
        for (uint32_t p = 0; p < groupcount; ++p)
            if (zm2info* z = zm2infoof(infoat(p))) z->valid = 0;
    }

    // 4. Cluster count.
    const uint32_t target = refine ? presetcount : targetk();
    if (!keepsingletons)
        for (uint32_t p = groupcount; p-- > 0;)
            if (grouporder[p].grp->count == 1) grouporder[p].grp->dissolve();
    while (groupcount > target) grouporder[randomdraw(groupcount)].grp->dissolve();

    // 5. Seeds for missing clusters.
    bool seeded = false;
    if (groupcount < target && n > 0) {
        const uint32_t j = target - groupcount;
        std::vector<uint32_t> places(n + 1);
        if (presetseeds && work.objects) {
            std::copy(work.objects, work.objects + std::min(presetcount, n), places.begin());
            if (presetcount < j) {
                workprintf("*** SoSo new means ***");
                for (uint32_t k = presetcount; k < j; ++k) places[k] = randomdraw(n);
            }
        } else {
            for (uint32_t k = 0; k < n; ++k) places[k] = objorder[k];
            const auto* ci = dynamic_cast<const chipinstance*>(inst);
            bool farthest = groupcount == 0 && runsettings.farthestseeds;
            if (farthest && !hasstoredmatrix(ci, n)) {
                txtprintf(255, "Data too large for farthest cluster seeds (no SMAT).\n");
                farthest = false;
            }
            if (farthest)
                farthestseeds(ci, places.data(), n, j, randomdraw(n));
            else
                for (uint32_t k = 0; k < j && k < n; ++k) std::swap(places[k], places[k + randomdraw(n - k)]);
        }
        for (uint32_t p = 0; p <= G; ++p)
            if (chipinfo* ci = infoat(p)) ci->changed = 0;
        bulkmove = 1;
        for (uint32_t k = 0; k < j && groupcount < G; ++k)
            if (places[k] < n) grouporder[groupcount].grp->addobject(places[k]);
        bulkmove = 0;
        recomputechangedmeans();
        if (saveseeds) {
            if (!seeds || seedcount != target) {
                seeds.reset(new (std::nothrow) uint32_t[target ? target : 1]);
                seedcount = seeds ? target : 0;
            }
            if (seeds) std::copy(places.begin(), places.begin() + std::min(target, n), seeds.get());
        }
        seeded = true;
    }

    // 6. Mixing weights.
    const bool noise = gmixnoisemode == 1;
    const double equal = 1.0 / double(groupcount + (noise ? 1 : 0) ? groupcount + (noise ? 1 : 0) : 1);
    double total = noise ? noiseweight : 0.0;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (zm2info* z = zm2infoof(infoat(p))) total += z->weight;
    const bool normalise = aftermove && !seeded && total >= 1e-38;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (zm2info* z = zm2infoof(infoat(p))) z->weight = normalise ? z->weight / total : equal;
    if (noise) noiseweight = normalise ? noiseweight / total : equal;

    // 7-8. Assignment passes until stable.
    std::vector<fitrecord> rec(n);
    std::vector<assignrecord> records(n);
    std::vector<uint32_t> newsizes(size_t(G) + 1);
    change = 1.0;
    uint32_t stable = 0, pass = 0, countdown = kmeanpasses + 1;
    while ((stable < 2 || change >= 1e-6) && pass < kmeanpasses) {
        if (aborting()) return groupcount;
        --countdown;
        for (uint32_t i = 0; outgid && i < n; ++i) outgid[i] = {0.0, int32_t(G)};
        if (gaussianeval) {
            fastpass(rec.data(), pass, refine);
        } else {
            for (uint32_t i = 0; i < n; ++i) records[i] = {double(kv_missing), int32_t(groupof[i])};
            chipindi::nearestgroupof(records.data(), pass);
            for (uint32_t i = 0; i < n; ++i) rec[i] = {records[i].distance, records[i].group, 0.0, int32_t(G)};
        }
        ++pass;
        if (noise && gaussianeval) {
            // The noise competes with the same denominator as the clusters.
            const double q = noiseweight * noisedensity;
            const double lq = q > 0.0 ? std::log(q) : neginf;
            constexpr double ln2 = 0.69314718055994530942;
            // The exponentials at once where the wide ones serve: each is
            // the value the gene would take, whether or not it takes it.
            thread_local std::vector<double> noiseterms, noiseexps;
            bool exps = false;
#ifdef ZM_WIDEEXP
            if (lq != neginf && profilewidekernelson() && wideexpready()) {
                noiseterms.resize(n);
                noiseexps.resize(n);
                for (uint32_t i = 0; i < n; ++i)
                    noiseterms[i] = totaldensities[i] == neginf ? neginf : lq - totaldensities[i];
                expornothingarray(noiseexps.data(), noiseterms.data(), n);
                exps = true;
            }
#endif
            for (uint32_t i = 0; i < n; ++i) {
                const double l = totaldensities[i];
                const bool unassigned = groupof[i] == G;
                // The noise's weighted density matters only above the gene's
                // second value s; below 2^k <= s it changes nothing, so its
                // exponential is not taken under k ln 2 (less a margin far
                // wider than the roundings), and 0 stands in for it.
                double qi = 0.0;
                if (l != neginf && lq != neginf) {
                    const double x = lq - l, s2 = rec[i].secondvalue;
                    bool below = false;
                    if (!(refine && unassigned) && s2 >= 0x1p-1000) {
                        uint64_t bits;
                        std::memcpy(&bits, &s2, sizeof bits);
                        below = x < double(int((bits >> 52) & 0x7FF) - 1023) * ln2 - 1e-9;
                    }
                    if (!below) qi = exps ? noiseexps[i] : expornothing(x);
                }
                if (refine && unassigned) {
                    if (outgid) outgid[i] = {rec[i].bestvalue, rec[i].best};
                } else if (qi > rec[i].bestvalue) {
                    if (refine && rec[i].best == int32_t(groupof[i]))
                        rec[i].secondvalue = qi, rec[i].second = int32_t(G);
                    else
                        rec[i].secondvalue = rec[i].bestvalue, rec[i].second = rec[i].best;
                    rec[i].bestvalue = qi;
                    rec[i].best = int32_t(G);
                    if (outgid) outgid[i] = refine ? outgidtype{qi, int32_t(G)} : outgidtype{rec[i].secondvalue, rec[i].second};
                } else if (qi > rec[i].secondvalue && (!refine || !unassigned)) {
                    rec[i].secondvalue = qi;
                    rec[i].second = int32_t(G);
                    if (outgid) outgid[i] = {qi, int32_t(G)};
                }
            }
        }
        if (refine) break;
        std::fill(newsizes.begin(), newsizes.end(), 0u);
        bool differs = false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t b = uint32_t(rec[i].best);
            records[i] = {rec[i].bestvalue, rec[i].best};
            if (b <= G) ++newsizes[b];
            if (b != groupof[i]) differs = true;
        }
        if (differs) {
            movetonearest(records.data(), newsizes.data());
            if (aborting()) return groupcount;
            for (uint32_t p = 0; p < groupcount; ++p)
                if (zm2info* z = zm2infoof(infoat(p)))
                    if (z->changed) z->valid = 0;
        } else {
            ++stable;
        }
    }

    // 9. Report.
    char text[32];
    if ((stable < 2 || change >= 1e-6) && pass >= kmeanpasses)
        std::snprintf(text, sizeof text, "LooplimitG%u", kmeanpasses);
    else
        std::snprintf(text, sizeof text, "KMG %u", kmeanpasses - countdown);
    workprintf("%s", text);
    return groupcount;
}

// ---- EM with diagonal variances ----------------------------------------------------

// One expectation step shared by `em` and `emc`: every gene's
// responsibilities (log-sum-exp, so no density overflows), the unnormalised
// weights of the clusters and of the noise, and the responsibility-weighted
// means (missing values skipped).  Returns the largest mean movement
// relative to the attribute ranges.
namespace {

// Per experiment j the posterior-weighted sum of term(j, x_ij) and the
// posterior mass over the genes with x_ij present.  The genes are walked in
// row order (one vector at a time); each experiment's sum still runs over
// the genes in order.
template <class Term>
void posteriorsums(const double* posterior, uint32_t n, uint32_t d,
                   const std::function<const float*(uint32_t)>& values, Term term, std::vector<double>& sums,
                   std::vector<double>& masses) {
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(masses.begin(), masses.end(), 0.0);
    for (uint32_t i = 0; i < n; ++i) {
        const double p = posterior[i];
        if (p == 0.0) continue;
        const float* x = values(i);
        if (!x) continue;
        for (uint32_t j = 0; j < d; ++j) {
            if (ismissing(x[j])) continue;
            sums[j] += p * term(j, x[j]);
            masses[j] += p;
        }
    }
}

}  // namespace

double zm2indi::estep(const std::vector<zm2info*>& clusters, bool noise,
                      const std::function<double(size_t, uint32_t)>& logweighted,
                      const std::function<const float*(uint32_t)>& values) {
    const uint32_t n = nbrobj;
    const uint32_t d = curmatrix.nbrmeasures;
    const double q = noise ? noiseweight * noisedensity : 0.0;
    const double lq = q > 0.0 ? std::log(q) : neginf;
    for (uint32_t i = 0; i < n; ++i) {
        double top = lq;
        for (size_t c = 0; c < clusters.size(); ++c) {
            zm2info* z = clusters[c];
            z->posterior[i] = logweighted(c, i);
            top = std::max(top, z->posterior[i]);
        }
        if (top == neginf) {
            for (zm2info* z : clusters) z->posterior[i] = 0.0;
            noiseresp[i] = 0.0;
            continue;
        }
        double sum = lq == neginf ? 0.0 : expornothing(lq - top);
        for (zm2info* z : clusters) sum += z->posterior[i] == neginf ? 0.0 : expornothing(z->posterior[i] - top);
        const double logtotal = top + std::log(sum);
        for (zm2info* z : clusters)
            z->posterior[i] = z->posterior[i] == neginf ? 0.0 : expornothing(z->posterior[i] - logtotal);
        noiseresp[i] = lq == neginf ? 0.0 : expornothing(lq - logtotal);
    }
    for (zm2info* z : clusters) {
        double w = 0.0;
        for (uint32_t i = 0; i < n; ++i) w += z->posterior[i];
        z->weight = w;
    }
    if (noise) {
        double w = 0.0;
        for (uint32_t i = 0; i < n; ++i) w += noiseresp[i];
        noiseweight = w;
    }
    double movement = 0.0;
    // Means.
    std::vector<double> sums(d), masses(d);
    for (zm2info* z : clusters) {
        posteriorsums(z->posterior, n, d, values, [](uint32_t, float x) { return double(x); }, sums, masses);
        for (uint32_t j = 0; j < d; ++j) {
            const double sum = sums[j], mass = masses[j];
            if (!(mass > 0.0)) continue;
            const double m = sum / mass;
            const double r = gmixmodel.attrrange[j] > 0.0f ? gmixmodel.attrrange[j] : 1.0;
            movement = std::max(movement, std::fabs(m - z->emmeans[j]) / r);
            z->emmeans[j] = float(m);
        }
    }
    return movement;
}

void zm2indi::startweights(const std::vector<zm2info*>& clusters, bool noise, int32_t startmode) {
    if (startmode == 0 || startmode == 1) {
        const double equal = 1.0 / double(std::max<size_t>(1, clusters.size() + (noise ? 1 : 0)));
        for (zm2info* z : clusters) z->weight = equal;
        if (noise) noiseweight = equal;
    } else {
        double sum = noise ? noiseweight : 0.0;
        for (zm2info* z : clusters) sum += z->weight;
        if (sum > 0.0) {
            for (zm2info* z : clusters) z->weight /= sum;
            if (noise) noiseweight /= sum;
        }
    }
    if (!noise) noiseweight = 0.0;
}

void zm2indi::weightsasfractions(const std::vector<zm2info*>& clusters) {
    for (zm2info* z : clusters) z->weight /= double(nbrobj);
    noiseweight /= double(nbrobj);
}

uint32_t zm2indi::em(int32_t startmode, bool densityonly) {
    workprintf("EM<-");
    claimthreaddata();
    if (!grouporder) return groupcount;
    bindfitvectors();
    const uint32_t n = nbrobj;
    const uint32_t d = curmatrix.nbrmeasures;
    const bool asin = gmixasin != 0;
    const bool noise = gmixnoisemode == 1;
    // Means, variances and densities are all taken over the same values:
    // the arcsine vectors with asin (unscaled), else the working values
    // times the scale factor.
    const double s = asin ? 1.0 : gmixmodel.scalefactor;
    auto values = [&](uint32_t i) -> const float* {
        const objdatatype* g = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
        if (!g) return nullptr;
        return asin && g->asindata ? g->asindata : g->data;
    };
    std::vector<zm2info*> clusters;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (zm2info* z = zm2infoof(infoat(p)); z && z->emmeans && z->emvariances && z->posterior)
            clusters.push_back(z);

    auto startfrom = [&](zm2info* z) {
        if (!z->valid) z->recompute();
        const float* c = asin && z->mean.asinmean ? z->mean.asinmean : z->mean.mean;
        for (uint32_t j = 0; j < d; ++j) {
            z->emvariances[j] = z->variances ? z->variances[j] : 1.0f;
            z->emmeans[j] = c ? c[j] : 0.0f;
        }
    };
    // Per cluster, refreshed before every expectation step: ln w, and per
    // experiment 1 / variance and ln variance (the logs are taken once per
    // pass, not once per gene).
    std::vector<double> logw(clusters.size()), inverse(clusters.size() * d), logvar(clusters.size() * d);
    auto tabulate = [&] {
        for (size_t c = 0; c < clusters.size(); ++c) {
            const zm2info* z = clusters[c];
            logw[c] = z->weight > 0.0 ? std::log(z->weight) : neginf;
            for (uint32_t j = 0; j < d; ++j) {
                const double v = z->emvariances[j];
                inverse[c * d + j] = 1.0 / v;
                logvar[c * d + j] = std::log(v);
            }
        }
    };
    const double ln2pi = std::log(2.0 * std::acos(-1.0));
    // ln(w f(x_i)) of cluster c over the experiments present in x_i.
    auto logweighted = [&](size_t c, uint32_t i) {
        const float* x = values(i);
        if (!x || logw[c] == neginf) return neginf;
        const float* mean = clusters[c]->emmeans;
        const double* inv = &inverse[c * d];
        const double* lv = &logvar[c * d];
        double q = 0.0, logv = 0.0;
        uint32_t used = 0;
        for (uint32_t j = 0; j < d; ++j) {
            if (ismissing(x[j]) || ismissing(mean[j])) continue;
            const double y = s * (double(x[j]) - mean[j]);
            q += y * y * inv[j];
            logv += lv[j];
            ++used;
        }
        return logw[c] - 0.5 * q - 0.5 * logv - 0.5 * double(used) * ln2pi;
    };

    if (densityonly) {
        txtprintf(255, "Unsupported getnoisegaussps.\n");
        if (!clusters.empty()) {
            zm2info* z = clusters[0];
            startfrom(z);
            tabulate();
            for (uint32_t i = 0; i < n; ++i) {
                const double e = logweighted(0, i);
                z->posterior[i] = e > 600.0 ? 1e300 : (e < -600.0 ? 0.0 : std::exp(e));
            }
        }
        return 1;
    }

    // Start.
    if (startmode == 0)
        for (zm2info* z : clusters) startfrom(z);
    startweights(clusters, noise, startmode);

    uint32_t passes = 0;
    bool normalised = true;
    for (uint32_t pass = 0; pass < 300; ++pass) {
        if (aborting()) break;
        ++passes;
        // 1. Variance floors, decided on the log determinant (a product of
        // hundreds of small variances underflows; its log does not).
        for (zm2info* z : clusters) {
            float top = 0.0f;
            for (uint32_t j = 0; j < d; ++j) top = std::max(top, z->emvariances[j]);
            double l = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                z->emvariances[j] = std::max(z->emvariances[j], 0.01f * top);
                l += z->emvariances[j] > 0.0f ? std::log(double(z->emvariances[j])) : neginf;
            }
            if (!(l > gmixmodel.logmindeterminant))
                for (uint32_t j = 0; j < d; ++j) {
                    const double sr = gmixmodel.scalefactor * gmixmodel.attrrange[j];
                    z->emvariances[j] = std::max(z->emvariances[j], float(sr * sr * gmixmodel.minvarfactor));
                }
        }
        // 2-6. Responsibilities, weights and means.
        tabulate();
        double movement = estep(clusters, noise, logweighted, values);
        normalised = false;
        // 7. Converged, or the last pass.
        if (pass == 299 || movement * gmixmodel.scalefactor < 0.00001) break;
        // 8. Variances.
        std::vector<double> sums(d), masses(d);
        for (zm2info* z : clusters) {
            const float* mean = z->emmeans;
            posteriorsums(
                z->posterior, n, d, values,
                [&](uint32_t j, float x) {
                    const double y = s * (double(x) - mean[j]);
                    return y * y;
                },
                sums, masses);
            for (uint32_t j = 0; j < d; ++j)
                z->emvariances[j] = masses[j] > 0.0 ? float(sums[j] / masses[j]) : 0.0f;
        }
        // 9. Weights as fractions.
        weightsasfractions(clusters);
        normalised = true;
    }
    if (!normalised) {
        weightsasfractions(clusters);
    }
    workprintf("EM->");

    finalassignment(clusters.data(), uint32_t(clusters.size()));
    workprintf("EM %3u", passes);
    return groupcount;
}

void zm2indi::finalassignment(zm2info* const* clusters, uint32_t count) {
    const uint32_t n = nbrobj;
    const uint32_t G = groupcapacity;
    const bool noise = gmixnoisemode == 1;
    std::vector<uint32_t> target(n);
    std::vector<uint32_t> wanted(size_t(G) + 1, 0);
    for (uint32_t i = 0; i < n; ++i) {
        double best = 0.0;
        target[i] = groupof[i];
        for (uint32_t c = 0; c < count; ++c)
            if (clusters[c]->posterior[i] > best) {
                best = clusters[c]->posterior[i];
                target[i] = clusters[c]->entry->grp->number;
            }
        if (noise && best < noiseresp[i]) target[i] = G;
        ++wanted[target[i]];
    }
    for (bool moved = true; moved;) {
        moved = false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t current = groupof[i];
            if (current == target[i]) continue;
            // The last gene of a cluster that other genes still head for
            // waits, so that the cluster is not closed under them.
            if (current != G && groups[current].count < 2 && wanted[current] != 0) continue;
            groups[target[i]].addobject(i);
            moved = true;
        }
    }
    markchanged(1);
}

// ---- EM with full covariances --------------------------------------------------------

namespace {

// Inverse and log determinant of the symmetric matrix a (d x d) through its
// Cholesky factor; false when a is not positive definite.
bool choleskyinverse(double* const* a, uint32_t d, double** inv, double* logdet) {
    std::vector<double> l(size_t(d) * d, 0.0);
    for (uint32_t i = 0; i < d; ++i)
        for (uint32_t j = 0; j <= i; ++j) l[i * d + j] = a[i][j];
    if (!matcholesky(int32_t(d), l.data(), logdet)) return false;
    // Columns of L^-1, then inv = L^-T L^-1.
    std::vector<double> li(size_t(d) * d, 0.0);
    for (uint32_t c = 0; c < d; ++c)
        for (uint32_t i = c; i < d; ++i) {
            double v = i == c ? 1.0 : 0.0;
            for (uint32_t k = c; k < i; ++k) v -= l[i * d + k] * li[k * d + c];
            li[i * d + c] = v / l[i * d + i];
        }
    for (uint32_t i = 0; i < d; ++i)
        for (uint32_t j = 0; j < d; ++j) {
            double v = 0.0;
            for (uint32_t k = std::max(i, j); k < d; ++k) v += li[k * d + i] * li[k * d + j];
            inv[i][j] = v;
        }
    return true;
}

}  // namespace

uint32_t zm2indi::emc(int32_t startmode, bool densityonly) {
    workprintf("EMc<-");
    claimthreaddata();
    if (!grouporder) return groupcount;
    bindfitvectors();
    const uint32_t n = nbrobj;
    const uint32_t d = curmatrix.nbrmeasures;
    const bool noise = gmixnoisemode == 1;
    const double s = gmixmodel.scalefactor;
    const bool full = correlated != 0;
    auto values = [&](uint32_t i) -> const float* {
        const objdatatype* g = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
        return g ? g->data : nullptr;
    };
    std::vector<zm2info*> clusters;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (zm2info* z = zm2infoof(infoat(p));
            z && z->emmeans && z->cov && z->invcov && z->posterior && z->matsize >= d)
            clusters.push_back(z);
    if (densityonly && clusters.size() > 1) clusters.resize(1);

    // Conditions the covariance until its determinant clears the minimum,
    // then inverts it.  The determinant is compared in logs, so underflow
    // cannot keep the loop going; the ridge added to the diagonal doubles
    // on every try, so the loop ends after a few dozen factorisations.  A
    // matrix that never clears gets the default diagonal.
    auto condition = [&](zm2info* z) {
        double logdet = 0.0;
        double ridge = gmixmodel.minvarfactor;
        for (int tries = 0; tries < 200; ++tries) {
            if (choleskyinverse(z->cov, d, z->invcov, &logdet) && logdet > gmixmodel.logmindeterminant) {
                z->logoffset = 0.5 * logdet + gmixmodel.halflognormaliser;
                return;
            }
            for (uint32_t j = 0; j < d; ++j) z->cov[j][j] += ridge * gmixmodel.attrrange[j];
            ridge *= 2.0;
        }
        double sum = 0.0;
        for (uint32_t j = 0; j < d; ++j) {
            const double sr = s * gmixmodel.attrrange[j];
            const double v = sr * sr * gmixmodel.minvarfactor;
            for (uint32_t l = 0; l < d; ++l) z->cov[j][l] = z->invcov[j][l] = 0.0;
            z->cov[j][j] = v;
            z->invcov[j][j] = 1.0 / v;
            sum += std::log(v);
        }
        z->logoffset = 0.5 * sum + gmixmodel.halflognormaliser;
    };
    auto logweightedof = [&](zm2info* z, uint32_t i) {
        const float* x = values(i);
        if (!x || !(z->weight > 0.0)) return neginf;
        float out = 0.0f;
        fulllogdensity(&out, z->emmeans, z->cov, nullptr, x, z->invcov, z->logoffset);
        return std::log(z->weight) + double(out);
    };
    auto logweighted = [&](size_t c, uint32_t i) { return logweightedof(clusters[c], i); };

    if (startmode == 0 || densityonly)
        for (zm2info* z : clusters) {
            if (!z->valid) z->recompute();
            z->covariance(true, nullptr, 0);
            for (uint32_t j = 0; j < d; ++j) z->emmeans[j] = z->mean.mean ? z->mean.mean[j] : 0.0f;
        }
    if (densityonly) {
        if (!clusters.empty()) {
            zm2info* z = clusters[0];
            condition(z);
            for (uint32_t i = 0; i < n; ++i) {
                const double e = logweightedof(z, i);
                z->posterior[i] = e > 600.0 ? 1e300 : (e < -600.0 ? 0.0 : std::exp(e));
            }
        }
        return 1;
    }
    startweights(clusters, noise, startmode);
    workprintf("EMc loop");

    uint32_t passes = 0;
    bool normalised = true;
    for (uint32_t pass = 0; pass < 300; ++pass) {
        if (aborting()) break;
        ++passes;
        for (zm2info* z : clusters) condition(z);
        double movement = estep(clusters, noise, logweighted, values);
        normalised = false;
        if (pass == 299 || movement * s < 0.00001) break;
        // Covariances (the diagonal alone without correlations), the genes
        // walked in row order; the matrix is symmetric, so the lower
        // triangle is summed and mirrored.
        std::vector<double> sums(size_t(d) * d), masses(size_t(d) * d);
        std::vector<double> y(d);
        for (zm2info* z : clusters) {
            std::fill(sums.begin(), sums.end(), 0.0);
            std::fill(masses.begin(), masses.end(), 0.0);
            for (uint32_t i = 0; i < n; ++i) {
                const double p = z->posterior[i];
                if (p == 0.0) continue;
                const float* x = values(i);
                if (!x) continue;
                for (uint32_t j = 0; j < d; ++j) y[j] = ismissing(x[j]) ? NAN : s * (double(x[j]) - z->emmeans[j]);
                for (uint32_t j = 0; j < d; ++j) {
                    if (std::isnan(y[j])) continue;
                    const double py = p * y[j];
                    double* row = &sums[size_t(j) * d];
                    double* rowmass = &masses[size_t(j) * d];
                    for (uint32_t l = full ? 0 : j; l <= j; ++l) {
                        if (std::isnan(y[l])) continue;
                        row[l] += py * y[l];
                        rowmass[l] += p;
                    }
                }
            }
            for (uint32_t j = 0; j < d; ++j)
                for (uint32_t l = 0; l <= j; ++l) {
                    const size_t k = size_t(j) * d + l;
                    const double v = (full || l == j) && masses[k] > 0.0 ? sums[k] / masses[k] : 0.0;
                    z->cov[j][l] = z->cov[l][j] = v;
                }
        }
        weightsasfractions(clusters);
        normalised = true;
    }
    if (!normalised) {
        weightsasfractions(clusters);
    }
    workprintf("EMc->");
    finalassignment(clusters.data(), uint32_t(clusters.size()));
    workprintf("EMc %3u", passes);
    return groupcount;
}
