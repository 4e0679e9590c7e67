// The exponential of eight doubles at once, to the bit what `expornothing`
// (zm2info.h) gives for each: the mixture's passes take millions of them,
// and the C library's exp costs a call, a branch for errno and a scalar
// evaluation each.
//
// The lanes follow the C library's own evaluation (a 128-entry table of
// 2^(i/128), a degree-5 polynomial, fused multiply-adds in its order), so
// they give its bits exactly for |x| in [2^-54, 512); every other lane (0,
// tiny, subnormal or overflowing results, NaN) is handed to `expornothing`
// itself.  Whether the library at hand evaluates as this code does is
// checked once per process on a spread of values (`wideexpready`); where it
// does not, callers keep to `expornothing`.
//
// Threads: no state beyond the once-made check.
#pragma once

#include <cstdint>

#include "engine/mixture/zm2info.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZM_WIDEEXP 1

// tail and scale bits of 2^(i/128), i = 0..127, interleaved; then the
// constants.
extern const uint64_t kv_exptable[256];

// True when the wide lanes give the library's bits on this machine (and
// the processor has AVX-512); decided on first use.
bool wideexpready();

// expornothing(x) in every lane of `want`; the other lanes 0.
__attribute__((target("avx512f"), always_inline)) inline __m512d expornothinglanes(__m512d x, __mmask8 want) {
    const __m512d invln2n = _mm512_set1_pd(0x1.71547652b82fep+7), shift = _mm512_set1_pd(0x1.8p52);
    const __m512d negln2hin = _mm512_set1_pd(-0x1.62e42fefa0000p-8), negln2lon = _mm512_set1_pd(-0x1.cf79abc9e3b3ap-47);
    const __m512d c2 = _mm512_set1_pd(0x1.ffffffffffdbdp-2), c3 = _mm512_set1_pd(0x1.555555555543cp-3);
    const __m512d c4 = _mm512_set1_pd(0x1.55555cf172b91p-5), c5 = _mm512_set1_pd(0x1.1111167a4d017p-7);
    // The library's fast path: the exponent field of |x| in 0x3c9..0x407.
    const __m512i bits = _mm512_castpd_si512(x);
    const __m512i abstop = _mm512_and_epi64(_mm512_maskz_srli_epi64(0xFF, bits, 52), _mm512_set1_epi64(0x7FF));
    const __mmask8 fast =
        want & _mm512_cmplt_epu64_mask(_mm512_sub_epi64(abstop, _mm512_set1_epi64(0x3c9)), _mm512_set1_epi64(0x3f));
    __m512d kd = _mm512_fmadd_pd(x, invln2n, shift);
    const __m512i ki = _mm512_castpd_si512(kd);
    kd = _mm512_sub_pd(kd, shift);
    __m512d r = _mm512_fmadd_pd(kd, negln2hin, x);
    r = _mm512_fmadd_pd(kd, negln2lon, r);
    const __m512i idx = _mm512_maskz_slli_epi64(0xFF, _mm512_and_epi64(ki, _mm512_set1_epi64(127)), 1);
    const __m512i top = _mm512_maskz_slli_epi64(0xFF, ki, 45);
    const __m512d tail = _mm512_mask_i64gather_pd(_mm512_setzero_pd(), fast, idx, kv_exptable, 8);
    const __m512i sbits = _mm512_add_epi64(
        top, _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), fast, _mm512_add_epi64(idx, _mm512_set1_epi64(1)),
                                         kv_exptable, 8));
    const __m512d p1 = _mm512_fmadd_pd(r, c3, c2);
    const __m512d tr = _mm512_add_pd(r, tail);
    __m512d r2 = _mm512_mul_pd(r, r);
    // The products stay products: fused into the next addition they would
    // round differently from the library's.
    asm("" : "+v"(r2));
    const __m512d p2 = _mm512_fmadd_pd(r, c5, c4);
    __m512d tmp = _mm512_fmadd_pd(p1, r2, tr);
    __m512d r4 = _mm512_mul_pd(r2, r2);
    asm("" : "+v"(r4));
    tmp = _mm512_fmadd_pd(r4, p2, tmp);
    const __m512d scale = _mm512_castsi512_pd(sbits);
    __m512d out = _mm512_maskz_mov_pd(fast, _mm512_fmadd_pd(scale, tmp, scale));
    // expornothing's own cases: 0 at or below -760 (-inf included), 1 at 0.
    const __mmask8 nothing = _mm512_cmp_pd_mask(x, _mm512_set1_pd(-760.0), _CMP_LE_OQ);
    const __mmask8 unit = _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_EQ_OQ);
    out = _mm512_mask_mov_pd(out, want & unit, _mm512_set1_pd(1.0));
    uint32_t slow = uint32_t(want & ~fast & ~nothing & ~unit);
    if (slow) {
        alignas(64) double xs[8], os[8];
        _mm512_store_pd(xs, x);
        _mm512_store_pd(os, out);
        for (; slow; slow &= slow - 1) {
            const int l = __builtin_ctz(slow);
            os[l] = expornothing(xs[l]);
        }
        out = _mm512_load_pd(os);
    }
    return out;
}

// out[l] = expornothing(x[l]) for l < count (out may be x).
void expornothingarray(double* out, const double* x, uint32_t count);
#endif
