// Running log-sum-exp of genes' weighted log-densities, one cluster's
// column at a time: what the mixture's fast pass and its evaluation form
// per gene over the clusters (and the noise) in group order.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/mixture/zm2info.h"

// Below `far`, a new largest term's rescale of the sum, sum e^(top - e) + 1,
// rounds to 1 exactly: with the sum at most the count of its terms (each at
// most 1) the product stays under 2^-54.  Enough for log-sums of `terms`
// terms.
inline double farrescale(uint32_t terms) { return -38.0 - std::log(double(terms) + 1.0); }

// Term e into a gene's log-sum (largest term `top`, sum of the terms'
// exponentials over it): -inf and NaN add nothing, the far rescales and
// the terms below 2^-54 of the sum take no exponential; the same bits as
// the plain formulas.
inline void addlogterm(double& top, double& sum, double e, double far) {
    constexpr double neginf = -std::numeric_limits<double>::infinity();
    if (e == neginf || std::isnan(e)) return;
    if (e <= top) {
        sum = addtologsum(sum, e - top);
    } else {
        const double x = top - e;
        sum = x < far ? 1.0 : sum * expornothing(x) + 1.0;
        top = e;
    }
}

// The log of a gene's sum of exponentials (-inf for none).  A sum of 1
// (no other term within reach of the largest) adds ln 1 = +0 without the
// call: the addition stays, so that a top of -0 gives +0 as before.
inline double logsumvalue(double top, double sum) {
    if (top == -std::numeric_limits<double>::infinity()) return top;
    return top + (sum == 1.0 ? 0.0 : std::log(sum));
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight of a cluster's weighted log-densities lw + line[l .. l + 8) as
// doubles, the genes from `count` on read as 0 (the line is not read past
// it); the line's values `ahead` genes on are asked for meanwhile (0: none;
// a prefetch never faults, past the line's end included).
__attribute__((target("avx512f"), always_inline)) inline __m512d weightedlanes(const float* line, uint32_t l,
                                                                              uint32_t count, __m512d lws,
                                                                              uint32_t ahead) {
    if (ahead) _mm_prefetch(reinterpret_cast<const char*>(line + l + ahead), _MM_HINT_T0);
    __m256 v;
    if (count - l >= 8) {
        v = _mm256_loadu_ps(line + l);
    } else {
        alignas(32) float rest[8] = {};
        for (uint32_t i = l; i < count; ++i) rest[i - l] = line[i];
        v = _mm256_load_ps(rest);
    }
    return _mm512_add_pd(lws, _mm512_maskz_cvtps_pd(0xFF, v));
}
#endif

// One cluster's weighted log-densities lw + line[l] (-inf throughout when
// `silent`) into `terms` and into the `count` genes' log-sums.  `wide`:
// eight genes to an AVX-512 vector where the processor has it (the same
// bits; the lanes that take an exponential go one at a time).  `ahead`: the
// line's values that many genes on are asked for meanwhile (the caller's
// next block of genes; 0: none).
void logsumcolumn(double* terms, const float* line, double lw, bool silent, double* top, double* sum, uint32_t count,
                  double far, bool wide, uint32_t ahead = 0);
