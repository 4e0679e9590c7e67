// The fast assignment pass of the mixture individual: one E-step with a
// mixing-weight update over the cached log-density lines, every gene's best
// and second cluster from it (what the mixture k-means, mixture_kmeans.cpp,
// moves the genes by).
//
// Posteriors are formed in log space: for gene i with weighted log-densities
// e_k = ln w_k + ln f_k(i) (and ln q for the noise), the total L_i is their
// log-sum-exp and the responsibility of k is exp(e_k - L_i).  Responsibilities
// order the clusters exactly as the weighted densities do, and neither a gene
// far from every cluster nor one deep inside a tight cluster loses its
// posterior to underflow or overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/bound_once.h"
#include "engine/data/run_settings.h"
#include "engine/stats/distance_cache.h"
#include "engine/stats/profile_distance.h"
#include "engine/mixture/log_sums.h"
#include "engine/mixture/mixture_fit_common.h"
#include "engine/mixture/wide_exp.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

using mixturefit::neginf;

namespace {

// The fit work of the calling thread: a posterior vector of N doubles per
// group-order position, the per-gene log totals and noise responsibilities.
struct fitwork {
    std::vector<double> posteriors;
    std::vector<double> logtotals;
    std::vector<double> noise;
};
thread_local fitwork threadfitwork;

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

// The fast pass's scratch of the calling thread: its clusters (and copies
// of lines the cache lent as its scratch line), the clusters' running sums,
// the responsibilities kept beside each gene, a block's log
// responsibilities, and the weights' rescaling.
struct passscratch {
    std::vector<column> columns;
    std::vector<std::vector<float>> copies;
    std::vector<runningsum> sums;
    std::vector<keptpair> kept;
    std::vector<double> blockterms;
    std::vector<double> scales, logscales;
    std::vector<uint8_t> cleared;
};
thread_local passscratch threadpass;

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
    // The pass's scratch, looked up once: per gene, the loader's accessor
    // cost a twentieth of the pass.
    passscratch& scratch = boundonce(threadpass);
    std::vector<column>& columns = scratch.columns;
    std::vector<std::vector<float>>& copies = scratch.copies;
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
    std::vector<runningsum>& sums = scratch.sums;
    sums.assign(C, runningsum{});
    std::vector<keptpair>& kept = scratch.kept;
    kept.resize(n);

    // Genes go in blocks, every cluster over a block before the next block,
    // so that the block's log responsibilities stay in the cache between
    // the steps.  Each gene still sees the clusters in group order, and
    // every sum over the genes (the responsibilities of a cluster, of the
    // noise) still adds them in gene order: the values are those of
    // whole-line passes.
    constexpr uint32_t kv_block = 256;
    double* logtotal = totaldensities;
    std::vector<double>& blockterms = scratch.blockterms;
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
    std::vector<double>& scales = scratch.scales;
    std::vector<double>& logscales = scratch.logscales;
    std::vector<uint8_t>& cleared = scratch.cleared;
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
