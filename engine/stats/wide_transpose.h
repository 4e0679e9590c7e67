// A square of sixteen by sixteen floats transposed in AVX-512 registers:
// what the wide kernels use to read sixteen rows side by side, one load a
// row, instead of gathering one value from each row per step.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

// Sixteen vectors of sixteen values transposed in place: afterwards r[j]
// holds value j of every input vector, lane l from input l.
__attribute__((target("avx512f"), always_inline)) inline void transpose16(__m512* r) {
    __m512 t[16];
    // Pairs of rows interleaved, then pairs of pairs: r[4g + e] holds, in
    // its 128-bit quarter k, value 4k + e of rows 4g .. 4g + 3.
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        t[2 * i] = _mm512_maskz_unpacklo_ps(0xFFFF, r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_maskz_unpackhi_ps(0xFFFF, r[2 * i], r[2 * i + 1]);
    }
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
        const __m512d a = _mm512_castps_pd(t[4 * g]), b = _mm512_castps_pd(t[4 * g + 1]);
        const __m512d c = _mm512_castps_pd(t[4 * g + 2]), d = _mm512_castps_pd(t[4 * g + 3]);
        r[4 * g] = _mm512_castpd_ps(_mm512_maskz_unpacklo_pd(0xFF, a, c));
        r[4 * g + 1] = _mm512_castpd_ps(_mm512_maskz_unpackhi_pd(0xFF, a, c));
        r[4 * g + 2] = _mm512_castpd_ps(_mm512_maskz_unpacklo_pd(0xFF, b, d));
        r[4 * g + 3] = _mm512_castpd_ps(_mm512_maskz_unpackhi_pd(0xFF, b, d));
    }
    // Then the quarters: value 4k + e gathers quarter k of r[e], r[4 + e],
    // r[8 + e] and r[12 + e].
#pragma GCC unroll 4
    for (int e = 0; e < 4; ++e) {
        const __m512 evenlow = _mm512_maskz_shuffle_f32x4(0xFFFF, r[e], r[4 + e], 0x88);
        const __m512 oddlow = _mm512_maskz_shuffle_f32x4(0xFFFF, r[e], r[4 + e], 0xDD);
        const __m512 evenhigh = _mm512_maskz_shuffle_f32x4(0xFFFF, r[8 + e], r[12 + e], 0x88);
        const __m512 oddhigh = _mm512_maskz_shuffle_f32x4(0xFFFF, r[8 + e], r[12 + e], 0xDD);
        t[e] = _mm512_maskz_shuffle_f32x4(0xFFFF, evenlow, evenhigh, 0x88);
        t[8 + e] = _mm512_maskz_shuffle_f32x4(0xFFFF, evenlow, evenhigh, 0xDD);
        t[4 + e] = _mm512_maskz_shuffle_f32x4(0xFFFF, oddlow, oddhigh, 0x88);
        t[12 + e] = _mm512_maskz_shuffle_f32x4(0xFFFF, oddlow, oddhigh, 0xDD);
    }
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j) r[j] = t[j];
}

// The values of the experiments [j0, j0 + width) (width at most sixteen) of
// sixteen rows, one vector an experiment: r[j] holds experiment j0 + j,
// lane l from rows[l], or from `absent` where rows[l] is null.  Nothing past
// a row's width is read.
__attribute__((target("avx512f"), always_inline)) inline void loadtransposed(__m512* r, const float* const* rows,
                                                                             uint32_t j0, uint32_t width,
                                                                             __m512 absent) {
    const __mmask16 in = width >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << width) - 1);
#pragma GCC unroll 16
    for (uint32_t l = 0; l < 16; ++l) r[l] = rows[l] ? _mm512_maskz_loadu_ps(in, rows[l] + j0) : absent;
    transpose16(r);
}
#endif
