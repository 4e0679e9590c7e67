// Density functions of the mixture model and the unit-sphere area (the
// `zm2info` class itself is in zm2info.cpp).
#include "engine/core/bound_once.h"
#include "engine/mixture/zm2info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/core/matrix.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"
#include "engine/mixture/zm2instance.h"

namespace {

const double ln2pi = std::log(2.0 * std::acos(-1.0));
// ln(1e-150): the smallest reduced-covariance determinant that is trusted.
const double logmindet = std::log(1e-150);

}  // namespace

void diagonallogdensity(float* out, const float* mean, const float* variances, const float* profile, double offset) {
    const uint32_t d = curmatrix.nbrmeasures;
    const double s = gmixmodel.scalefactor;
    double sum = 0.0;
    if (completedata) {
        for (uint32_t j = 0; j < d; ++j) {
            const double y = s * (double(profile[j]) - mean[j]);
            sum += y * y / variances[j];
        }
        *out = float(-0.5 * sum - offset);
        return;
    }
    uint32_t skipped = 0;
    // The log of the product of the variances used, taken once: the product
    // is kept as mantissa x 2^exponent so that it neither underflows nor
    // overflows over hundreds of experiments.
    double product = 1.0;
    int exponent = 0;
    for (uint32_t j = 0; j < d; ++j) {
        if (ismissing(profile[j]) || ismissing(mean[j])) {
            ++skipped;
            continue;
        }
        const double y = s * (double(profile[j]) - mean[j]);
        sum += y * y / variances[j];
        product *= double(variances[j]);
        if (product < 0x1p-500 || product > 0x1p500) {
            int k = 0;
            product = std::frexp(product, &k);
            exponent += k;
        }
    }
    const double logvar = std::log(product) + double(exponent) * std::log(2.0);
    if (skipped == 0)
        *out = float(-0.5 * sum - offset);
    else
        *out = float(-0.5 * sum - 0.5 * (logvar + double(d - skipped) * ln2pi));
}

namespace {

// Lanes of a running product of variances that left [2^-500, 2^500] are
// brought back to [0.5, 1), their powers of two kept in `exponent`.
[[maybe_unused]] void rescalelanes(double* lane, int* exponent, int lanes) {
    for (int l = 0; l < lanes; ++l) {
        if (lane[l] < 0x1p-500 || lane[l] > 0x1p500) {
            int k = 0;
            lane[l] = std::frexp(lane[l], &k);
            exponent[l] += k;
        }
    }
}

// Every lane's result from its sum, the product of its used variances (and
// that product's powers of two) and its count of skipped experiments, as
// the single-gene routine finishes.  Out of line and compiled for the
// baseline target: inside the wide kernels the compiler would fuse these
// multiplications and additions.
template <typename Count>
[[gnu::noinline, maybe_unused]] void finishlanes(float* out, const uint32_t* genes, uint32_t count,
                                                 const double* sums, const double* products, const Count* skipped,
                                                 const int* exponent, double offset) {
    const uint32_t d = curmatrix.nbrmeasures;
    for (uint32_t l = 0; l < count; ++l) {
        float& o = out[genes[l]];
        if (skipped[l] == 0) {
            o = float(-0.5 * sums[l] - offset);
            continue;
        }
        const double logvar = std::log(products[l]) + double(exponent[l]) * std::log(2.0);
        o = float(-0.5 * sums[l] - 0.5 * (logvar + double(d - uint32_t(skipped[l])) * ln2pi));
    }
}

}  // namespace

#ifdef __SSE2__
namespace {

// One experiment of one lane pair: the term and, where missing values may
// occur, the skip count and the product of the used variances.
template <bool testmissing>
inline void pairstep(__m128d s, __m128d x, __m128d m, __m128d v, __m128d meanmissing, __m128d& sum,
                     __m128d& product, __m128i& skipped, int* exponent) {
    const __m128d y = _mm_mul_pd(s, _mm_sub_pd(x, m));
    const __m128d t = _mm_div_pd(_mm_mul_pd(y, y), v);
    if (!testmissing) {
        sum = _mm_add_pd(sum, t);
        return;
    }
    const __m128d missing = _mm_set1_pd(double(kv_missing));
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d skip = _mm_or_pd(_mm_cmpeq_pd(x, missing), meanmissing);
    sum = _mm_add_pd(sum, _mm_andnot_pd(skip, t));
    skipped = _mm_sub_epi64(skipped, _mm_castpd_si128(skip));
    product = _mm_mul_pd(product, _mm_or_pd(_mm_and_pd(skip, one), _mm_andnot_pd(skip, v)));
    const __m128d out =
        _mm_or_pd(_mm_cmplt_pd(product, _mm_set1_pd(0x1p-500)), _mm_cmpgt_pd(product, _mm_set1_pd(0x1p500)));
    if (__builtin_expect(_mm_movemask_pd(out) != 0, 0)) {
        alignas(16) double lane[2];
        _mm_store_pd(lane, product);
        rescalelanes(lane, exponent, 2);
        product = _mm_load_pd(lane);
    }
}

// Four genes' log-densities at once, two to a vector.  Every lane runs the
// scalar loop's operations in its order (the sum and the product of the used
// variances each follow j = 0, 1, ...), so each result is the scalar one to
// the last bit; a skipped experiment adds +0 and multiplies by 1, which
// change nothing.  The lanes' independent chains and the paired divisions
// are what the single-gene loop cannot overlap.
template <bool testmissing>
void fourdiagonal(float* out, const uint32_t* genes, float* const* profiles, const float* mean,
                  const float* variances, double offset) {
    const uint32_t d = curmatrix.nbrmeasures;
    const float* p0 = profiles[genes[0]];
    const float* p1 = profiles[genes[1]];
    const float* p2 = profiles[genes[2]];
    const float* p3 = profiles[genes[3]];
    const __m128d s = _mm_set1_pd(gmixmodel.scalefactor);
    const __m128d missing = _mm_set1_pd(double(kv_missing));
    __m128d suma = _mm_setzero_pd(), sumb = _mm_setzero_pd();
    __m128d producta = _mm_set1_pd(1.0), productb = producta;
    __m128i skippeda = _mm_setzero_si128(), skippedb = skippeda;
    int exponent[4] = {0, 0, 0, 0};
    for (uint32_t j = 0; j < d; ++j) {
        const __m128d m = _mm_set1_pd(double(mean[j]));
        const __m128d v = _mm_set1_pd(double(variances[j]));
        const __m128d meanmissing = _mm_cmpeq_pd(m, missing);
        pairstep<testmissing>(s, _mm_setr_pd(double(p0[j]), double(p1[j])), m, v, meanmissing, suma, producta,
                              skippeda, exponent);
        pairstep<testmissing>(s, _mm_setr_pd(double(p2[j]), double(p3[j])), m, v, meanmissing, sumb, productb,
                              skippedb, exponent + 2);
    }
    alignas(16) double sums[4], products[4];
    alignas(16) int64_t skips[4];
    _mm_store_pd(sums, suma);
    _mm_store_pd(sums + 2, sumb);
    _mm_store_pd(products, producta);
    _mm_store_pd(products + 2, productb);
    _mm_store_si128(reinterpret_cast<__m128i*>(skips), skippeda);
    _mm_store_si128(reinterpret_cast<__m128i*>(skips + 2), skippedb);
    finishlanes(out, genes, 4, sums, products, skips, exponent, offset);
}

}  // namespace
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZM_AVXTILES 1
#include <immintrin.h>
namespace {

// Genes per tile of the wide kernel: four vectors of four lanes.
constexpr uint32_t kv_tilegenes = 16;

// One experiment of four lanes, as `pairstep` does it for two.  The target
// has no fused multiply-add, so the compiler cannot contract the scalar
// loop's separate roundings.
template <bool testmissing>
__attribute__((target("avx"))) inline void quadstep(__m256d s, __m256d x, __m256d m, __m256d v,
                                                    __m256d meanmissing, __m256d& sum, __m256d& product,
                                                    __m256d& skipped, int* exponent) {
    const __m256d y = _mm256_mul_pd(s, _mm256_sub_pd(x, m));
    const __m256d t = _mm256_div_pd(_mm256_mul_pd(y, y), v);
    if (!testmissing) {
        sum = _mm256_add_pd(sum, t);
        return;
    }
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d skip = _mm256_or_pd(_mm256_cmp_pd(x, _mm256_set1_pd(double(kv_missing)), _CMP_EQ_OQ), meanmissing);
    sum = _mm256_add_pd(sum, _mm256_andnot_pd(skip, t));
    skipped = _mm256_add_pd(skipped, _mm256_and_pd(skip, one));
    product = _mm256_mul_pd(product, _mm256_blendv_pd(v, one, skip));
    const __m256d out = _mm256_or_pd(_mm256_cmp_pd(product, _mm256_set1_pd(0x1p-500), _CMP_LT_OQ),
                                     _mm256_cmp_pd(product, _mm256_set1_pd(0x1p500), _CMP_GT_OQ));
    if (__builtin_expect(_mm256_movemask_pd(out) != 0, 0)) {
        alignas(32) double lane[4];
        _mm256_store_pd(lane, product);
        rescalelanes(lane, exponent, 4);
        product = _mm256_load_pd(lane);
    }
}

// Experiment j of four profiles.
__attribute__((target("avx"))) inline __m256d fourvalues(const float* const* p, uint32_t j) {
    return _mm256_cvtps_pd(_mm_setr_ps(p[0][j], p[1][j], p[2][j], p[3][j]));
}

// Sixteen genes' log-densities at once, four to a vector.  Every lane runs
// the scalar loop's operations in its order, as `fourdiagonal` does, so each
// result is the scalar one to the last bit; four independent vectors keep
// the divider busy.  (Copying the profiles into an experiment-major tile
// first was slower than the scattered loads.)
template <bool testmissing>
__attribute__((target("avx"))) void sixteendiagonal(float* out, const uint32_t* genes, float* const* profiles,
                                                    const float* mean, const float* variances, double offset) {
    const uint32_t d = curmatrix.nbrmeasures;
    const float* p[kv_tilegenes];
    for (uint32_t l = 0; l < kv_tilegenes; ++l) p[l] = profiles[genes[l]];
    const __m256d s = _mm256_set1_pd(gmixmodel.scalefactor);
    const __m256d missing = _mm256_set1_pd(double(kv_missing));
    // Named accumulators, not arrays: they stay in registers.
    __m256d sum0 = _mm256_setzero_pd(), sum1 = sum0, sum2 = sum0, sum3 = sum0;
    __m256d product0 = _mm256_set1_pd(1.0), product1 = product0, product2 = product0, product3 = product0;
    __m256d skipped0 = _mm256_setzero_pd(), skipped1 = skipped0, skipped2 = skipped0, skipped3 = skipped0;
    int exponent[kv_tilegenes] = {};
    for (uint32_t j = 0; j < d; ++j) {
        const __m256d m = _mm256_set1_pd(double(mean[j]));
        const __m256d v = _mm256_set1_pd(double(variances[j]));
        const __m256d meanmissing = _mm256_cmp_pd(m, missing, _CMP_EQ_OQ);
        quadstep<testmissing>(s, fourvalues(p + 0, j), m, v, meanmissing, sum0, product0, skipped0, exponent);
        quadstep<testmissing>(s, fourvalues(p + 4, j), m, v, meanmissing, sum1, product1, skipped1, exponent + 4);
        quadstep<testmissing>(s, fourvalues(p + 8, j), m, v, meanmissing, sum2, product2, skipped2, exponent + 8);
        quadstep<testmissing>(s, fourvalues(p + 12, j), m, v, meanmissing, sum3, product3, skipped3, exponent + 12);
    }
    alignas(32) double sums[kv_tilegenes], products[kv_tilegenes], skips[kv_tilegenes];
    _mm256_store_pd(sums, sum0);
    _mm256_store_pd(sums + 4, sum1);
    _mm256_store_pd(sums + 8, sum2);
    _mm256_store_pd(sums + 12, sum3);
    _mm256_store_pd(products, product0);
    _mm256_store_pd(products + 4, product1);
    _mm256_store_pd(products + 8, product2);
    _mm256_store_pd(products + 12, product3);
    _mm256_store_pd(skips, skipped0);
    _mm256_store_pd(skips + 4, skipped1);
    _mm256_store_pd(skips + 8, skipped2);
    _mm256_store_pd(skips + 12, skipped3);
    finishlanes(out, genes, kv_tilegenes, sums, products, skips, exponent, offset);
}

// Asks for the profiles of the genes of the next tile while the current one
// is computed: the profiles lie apart, one allocation per gene, and the
// computation is otherwise held up by their loads.
inline void prefetchtile(const uint32_t* genes, uint32_t count, float* const* profiles, uint32_t d) {
    for (uint32_t l = 0; l < count; ++l) {
        const char* p = reinterpret_cast<const char*>(profiles[genes[l]]);
        const char* end = p + sizeof(float) * size_t(d);
        for (; p < end; p += 64) __builtin_prefetch(p);
        __builtin_prefetch(end - 1);
    }
}

// Whether the processor and the system run AVX (asked once; the features
// are read first, as a check before constructors run requires).
bool hasavx() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return yes;
}

// ---- sixteen lanes under AVX-512 -----------------------------------------------------

// Experiment j of sixteen genes read from the registered table's layout:
// one aligned vector and the step's present bits.
struct laidoutlanes {
    const float* values;      // the tile's first step
    const uint16_t* present;  // null: complete data
    __attribute__((target("avx512f"), always_inline)) inline uint32_t at(uint32_t j, __m256& x0, __m256& x1) const {
        x0 = _mm256_load_ps(values + size_t(kv_tilegenes) * j);
        x1 = _mm256_load_ps(values + size_t(kv_tilegenes) * j + 8);
        return present ? present[j] : 0xFFFFu;
    }
};

// Experiment j of sixteen rows anywhere, one gather a step: the rows'
// offsets from the first as 32-bit indices while they all lie within 2 GB
// of it, else two gathers by 64-bit offsets.
struct gatheredlanes {
    const float* base;
    __m512i within, low, high;
    bool close;
    __attribute__((target("avx512f"))) gatheredlanes(const float* const* rows) : base(rows[0]) {
        alignas(64) int64_t offsets[kv_tilegenes];
        alignas(64) int32_t near[kv_tilegenes];
        close = true;
        for (uint32_t l = 0; l < kv_tilegenes; ++l) {
            offsets[l] = int64_t(reinterpret_cast<uintptr_t>(rows[l])) - int64_t(reinterpret_cast<uintptr_t>(base));
            close = close && offsets[l] >= INT32_MIN && offsets[l] <= INT32_MAX;
            near[l] = int32_t(offsets[l]);
        }
        within = _mm512_load_si512(near);
        low = _mm512_load_si512(offsets);
        high = _mm512_load_si512(offsets + 8);
    }
    // (The masked forms name every operand: the unmasked ones start from an
    // undefined register, which the compiler warns about.)
    __attribute__((target("avx512f"), always_inline)) inline uint32_t at(uint32_t j, __m256& x0, __m256& x1) const {
        __m512 x;
        if (close) {
            x = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), __mmask16(0xFFFF), within, base + j, 1);
        } else {
            const __m256 a = _mm512_mask_i64gather_ps(_mm256_setzero_ps(), __mmask8(0xFF), low, base + j, 1);
            const __m256 b = _mm512_mask_i64gather_ps(_mm256_setzero_ps(), __mmask8(0xFF), high, base + j, 1);
            const __m512d lowhalf = _mm512_maskz_insertf64x4(0xFF, _mm512_setzero_pd(), _mm256_castps_pd(a), 0);
            x = _mm512_castpd_ps(_mm512_maskz_insertf64x4(0xFF, lowhalf, _mm256_castps_pd(b), 1));
        }
        x0 = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(x), 0));
        x1 = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(x), 1));
        // A missing value is computed with and then not used, as in the
        // narrower kernels.
        return _cvtmask16_u32(_mm512_cmp_ps_mask(x, _mm512_set1_ps(kv_missing), _CMP_NEQ_UQ));
    }
};

// One experiment of eight lanes: the scalar loop's step on each lane where
// `use` is set, nothing on the others (their sums, products and counts stay
// as they were: a masked operation, not an added zero).  The sums are added
// by the rounding-mode forms, which the compiler never fuses with a
// multiplication; the division stays one.
constexpr int kv_asis = _MM_FROUND_CUR_DIRECTION;
template <bool testmissing>
__attribute__((target("avx512f"), always_inline)) inline void octostep(__m512d s, __m256 x, __m512d m, __m512d v,
                                                                       __mmask8 use, __m512d& sum, __m512d& product,
                                                                       __m512i& used) {
    const __m512d y = _mm512_mul_pd(s, _mm512_sub_pd(_mm512_maskz_cvtps_pd(0xFF, x), m));
    const __m512d t = _mm512_div_pd(_mm512_mul_pd(y, y), v);
    if (!testmissing) {
        sum = _mm512_mask_add_round_pd(sum, __mmask8(0xFF), sum, t, kv_asis);
        return;
    }
    sum = _mm512_mask_add_round_pd(sum, use, sum, t, kv_asis);
    product = _mm512_mask_mul_pd(product, use, product, v);
    used = _mm512_mask_add_epi64(used, use, used, _mm512_set1_epi64(1));
}

// T tiles of sixteen genes' log-densities, eight to a vector, each tile's
// values from its source (`laidoutlanes`, `gatheredlanes`) experiment by
// experiment: lane for lane the scalar loop, in its order.  The products
// are checked after every step, and a lane out of range is rescaled at that
// step, as the scalar loop does.  An experiment missing in the mean is
// skipped by every lane.  Two tiles' independent vectors keep more
// divisions in flight than one.
template <bool testmissing, uint32_t T, typename Source>
__attribute__((target("avx512f"))) void widediagonal(float* out, const uint32_t* const* genes, const Source* sources,
                                                     const float* mean, const float* variances, double offset) {
    static_assert(T == 1 || T == 2);
    constexpr uint32_t V = 2 * T, L = kv_tilegenes * T;
    const uint32_t d = curmatrix.nbrmeasures;
    const __m512d s = _mm512_set1_pd(gmixmodel.scalefactor);
    const __m512d below = _mm512_set1_pd(0x1p-500), above = _mm512_set1_pd(0x1p500);
    __m512d sum[V], product[V];
    __m512i used[V];
#pragma GCC unroll 4
    for (uint32_t q = 0; q < V; ++q) {
        sum[q] = _mm512_setzero_pd();
        product[q] = _mm512_set1_pd(1.0);
        used[q] = _mm512_setzero_si512();
    }
    alignas(64) int exponent[L] = {};
    for (uint32_t j = 0; j < d; ++j) {
        if (testmissing && ismissing(mean[j])) continue;
        const __m512d m = _mm512_set1_pd(double(mean[j]));
        const __m512d v = _mm512_set1_pd(double(variances[j]));
#pragma GCC unroll 2
        for (uint32_t t = 0; t < T; ++t) {
            __m256 x0, x1;
            const uint32_t bits = sources[t].at(j, x0, x1);
            octostep<testmissing>(s, x0, m, v, __mmask8(bits), sum[2 * t], product[2 * t], used[2 * t]);
            octostep<testmissing>(s, x1, m, v, __mmask8(bits >> 8), sum[2 * t + 1], product[2 * t + 1],
                                  used[2 * t + 1]);
        }
        if (!testmissing) continue;
        // Each vector's lanes out of range, eight bits a vector.
        uint64_t far = 0;
#pragma GCC unroll 4
        for (uint32_t q = 0; q < V; ++q)
            far |= uint64_t(_mm512_cmp_pd_mask(product[q], below, _CMP_LT_OQ) |
                            _mm512_cmp_pd_mask(product[q], above, _CMP_GT_OQ))
                   << (8 * q);
        if (__builtin_expect(far != 0, 0)) {
            // Only the vectors with a lane out of range go through memory.
#pragma GCC unroll 4
            for (uint32_t q = 0; q < V; ++q) {
                if (((far >> (8 * q)) & 0xFF) == 0) continue;
                alignas(64) double lane[8];
                _mm512_store_pd(lane, product[q]);
                rescalelanes(lane, exponent + 8 * q, 8);
                product[q] = _mm512_load_pd(lane);
            }
        }
    }
    alignas(64) double sums[L], products[L];
    alignas(64) int64_t counts[L];
#pragma GCC unroll 4
    for (uint32_t q = 0; q < V; ++q) {
        _mm512_store_pd(sums + 8 * q, sum[q]);
        _mm512_store_pd(products + 8 * q, product[q]);
        _mm512_store_si512(counts + 8 * q, used[q]);
    }
    // The lanes count the experiments they used; the finish takes those
    // skipped (none are counted with complete data).
    for (uint32_t l = 0; l < L; ++l) counts[l] = testmissing ? int64_t(d) - counts[l] : 0;
    for (uint32_t t = 0; t < T; ++t) {
        const uint32_t at = kv_tilegenes * t;
        finishlanes(out, genes[t], kv_tilegenes, sums + at, products + at, counts + at, exponent + at, offset);
    }
}

template <uint32_t T, typename Source>
void widediagonalof(float* out, const uint32_t* const* genes, const Source* sources, const float* mean,
                    const float* variances, double offset) {
    if (completedata)
        widediagonal<false, T>(out, genes, sources, mean, variances, offset);
    else
        widediagonal<true, T>(out, genes, sources, mean, variances, offset);
}

}  // namespace
#endif

void diagonallogdensities(float* out, const uint32_t* genes, uint32_t count, float* const* profiles,
                          const float* mean, const float* variances, double offset) {
    uint32_t k = 0;
#ifdef ZM_AVXTILES
    if (count >= kv_tilegenes && profilewidekernelson()) {
        // Whole tiles of the registered table's layout straight from it;
        // the other genes sixteen at a time by gathers from their rows.
        uint32_t last = 0;
        for (uint32_t q = 0; q < count; ++q) last = std::max(last, genes[q]);
        profiletiles laid;
        thread_local std::vector<uint32_t> threadrest;
        std::vector<uint32_t>& rest = boundonce(threadrest);
        rest.clear();
        const uint32_t* left = genes;
        uint32_t leftcount = count;
        if (profiletilelayout(laid, profiles, last + 1) && laid.m == curmatrix.nbrmeasures) {
            const uint32_t d = laid.m;
            // Tiles two at a time, as found.
            laidoutlanes sources[2];
            const uint32_t* at[2];
            uint32_t held = 0;
            for (uint32_t q = 0; q < count;) {
                const uint32_t g = genes[q];
                bool tile = g % kv_tilegenes == 0 && g + kv_tilegenes <= laid.rows && q + kv_tilegenes <= count;
                for (uint32_t l = 1; tile && l < kv_tilegenes; ++l) tile = genes[q + l] == g + l;
                if (!tile) {
                    rest.push_back(g);
                    ++q;
                    continue;
                }
                const size_t t = g / kv_tilegenes;
                sources[held] = {laid.values + t * d * kv_tilegenes, laid.present ? laid.present + t * d : nullptr};
                at[held] = genes + q;
                if (++held == 2) {
                    widediagonalof<2>(out, at, sources, mean, variances, offset);
                    held = 0;
                }
                q += kv_tilegenes;
            }
            if (held) widediagonalof<1>(out, at, sources, mean, variances, offset);
            left = rest.data();
            leftcount = uint32_t(rest.size());
        }
        const float* rows[2 * kv_tilegenes];
        for (; k + 2 * kv_tilegenes <= leftcount; k += 2 * kv_tilegenes) {
            for (uint32_t l = 0; l < 2 * kv_tilegenes; ++l) rows[l] = profiles[left[k + l]];
            const gatheredlanes sources[2] = {gatheredlanes(rows), gatheredlanes(rows + kv_tilegenes)};
            const uint32_t* at[2] = {left + k, left + k + kv_tilegenes};
            widediagonalof<2>(out, at, sources, mean, variances, offset);
        }
        if (k + kv_tilegenes <= leftcount) {
            for (uint32_t l = 0; l < kv_tilegenes; ++l) rows[l] = profiles[left[k + l]];
            const gatheredlanes source(rows);
            const uint32_t* at = left + k;
            widediagonalof<1>(out, &at, &source, mean, variances, offset);
            k += kv_tilegenes;
        }
        genes = left;
        count = leftcount;
    } else if (count >= kv_tilegenes && hasavx()) {
        const uint32_t d = curmatrix.nbrmeasures;
        prefetchtile(genes, kv_tilegenes, profiles, d);
        for (; k + kv_tilegenes <= count; k += kv_tilegenes) {
            prefetchtile(genes + k + kv_tilegenes, std::min(kv_tilegenes, count - k - kv_tilegenes), profiles, d);
            if (completedata)
                sixteendiagonal<false>(out, genes + k, profiles, mean, variances, offset);
            else
                sixteendiagonal<true>(out, genes + k, profiles, mean, variances, offset);
        }
    }
#endif
#ifdef __SSE2__
    if (completedata)
        for (; k + 4 <= count; k += 4) fourdiagonal<false>(out, genes + k, profiles, mean, variances, offset);
    else
        for (; k + 4 <= count; k += 4) fourdiagonal<true>(out, genes + k, profiles, mean, variances, offset);
#endif
    for (; k < count; ++k) diagonallogdensity(&out[genes[k]], mean, variances, profiles[genes[k]], offset);
}

void fulllogdensity(float* out, const float* mean, double* const* covariance, const float* /*centre*/,
                    const float* profile, double* const* inverse, double offset) {
    const uint32_t d = curmatrix.nbrmeasures;
    const double s = gmixmodel.scalefactor;
    std::vector<uint32_t> used;
    used.reserve(d);
    for (uint32_t j = 0; j < d; ++j)
        if (completedata || (ispresent(profile[j]) && ispresent(mean[j]))) used.push_back(j);
    const uint32_t c = uint32_t(used.size());
    std::vector<double> y(c);
    for (uint32_t k = 0; k < c; ++k) y[k] = s * (double(profile[used[k]]) - mean[used[k]]);
    if (c == d) {
        double q = 0.0;
        for (uint32_t i = 0; i < d; ++i) {
            double row = 0.0;
            for (uint32_t j = 0; j < d; ++j) row += inverse[i][j] * y[j];
            q += y[i] * row;
        }
        *out = float(-0.5 * q - offset);
        return;
    }
    // The marginal over the present experiments: its covariance is the
    // reduced matrix.  A factorisation instead of an inverse gives the log
    // determinant directly, which cannot underflow at high dimension.
    std::vector<double> l(size_t(c) * c);
    for (uint32_t a = 0; a < c; ++a)
        for (uint32_t b = 0; b < c; ++b) l[a * c + b] = covariance[used[a]][used[b]];
    double logdet = 0.0;
    if (c == 0) {
        *out = float(-offset);
        return;
    }
    if (!matcholesky(int32_t(c), l.data(), &logdet) || logdet < logmindet) {
        workprintf("%uD det %g", c, std::exp(logdet));
        *out = kv_gmixunlikely;
        return;
    }
    // q = |L^-1 y|^2 by forward substitution.
    double q = 0.0;
    for (uint32_t i = 0; i < c; ++i) {
        double v = y[i];
        for (uint32_t k = 0; k < i; ++k) v -= l[i * c + k] * y[k];
        y[i] = v / l[i * c + i];
        q += y[i] * y[i];
    }
    *out = float(-0.5 * q - offset);
}

void countloglikelihood(float* out, const float* mean, const float* /*variances*/, const float* profile,
                        double ratiosum) {
    const uint32_t d = curmatrix.nbrmeasures;
    double sum = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        if (ismissing(profile[j]) || ismissing(mean[j])) continue;
        const double e = std::max(double(mean[j]) * ratiosum, gmixmodel.minvarfactor);
        const double f = ratiosum * profile[j];
        sum += f * std::log(e) - e - lnfactorial(f);
    }
    *out = float(sum);
}

double lnfactorial(double x) {
    if (!(x > 1.0)) return 0.0;
    if (x <= 1000.0) {
        double sum = 0.0;
        for (double a = x; a > 1.0; a -= 1.0) sum += std::log(a);
        return sum;
    }
    // n = ceil(x - 1) terms: ln x + ... + ln(x - n + 1) = lgamma(x + 1) - lgamma(x + 1 - n).
    const double n = std::ceil(x - 1.0);
    return std::lgamma(x + 1.0) - std::lgamma(x + 1.0 - n);
}

double logunitspherearea(uint32_t d) {
    if (d < 2) return 0.0;
    const double half = 0.5 * double(d);
    return std::log(2.0) + half * std::log(std::acos(-1.0)) - std::lgamma(half);
}

double unitspherearea(uint32_t d) { return std::exp(logunitspherearea(d)); }
