// Profile distances of many profiles against a few centres: the distance
// lines of the distance cache and the distances of listed genes to one
// centre, sixteen genes a tile, with the same values bit for bit as the
// single pair (profile_distance.cpp).  The wide kernels run under AVX-512
// where the processor has it.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/core/help_board.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/stats/profile_distance.h"
#include "engine/stats/profile_distance_formulas.h"
#include "engine/stats/profile_tiles.h"
#include "engine/stats/wide_transpose.h"

using namespace distanceformula;
using namespace profiletiling;

namespace profiletiling {

profiletile& threadtile() {
    thread_local std::unique_ptr<profiletile> tile;
    if (!tile) tile = std::make_unique<profiletile>();
    return *tile;
}

}  // namespace profiletiling

namespace {

// Rows standing in for lanes without a gene: zeros where the values are
// copied as they are (complete data), else missing throughout (zeros, no
// bit, once masked).
struct absentrows {
    float zeros[kv_tilemeasures];
    float missing[kv_tilemeasures];
    absentrows() {
        for (uint32_t j = 0; j < kv_tilemeasures; ++j) {
            zeros[j] = 0.0f;
            missing[j] = kv_missing;
        }
    }
};
const absentrows kv_absent;

// Lays out genes i0 .. i0 + count - 1.  With the whole dataset complete the
// values are copied as they are: the complete-data sums test nothing.  The
// tile is written one experiment's step at a time, its lanes read from the
// sixteen rows side by side: one whole vector store a step instead of a
// scattered store a value.
void filltileplain(profiletile& t, const float* const* profiles, uint32_t i0, uint32_t count, uint32_t m) {
    const float* rows[kv_tile];
    bool complete = count == kv_tile;
    for (uint32_t l = 0; l < kv_tile; ++l) {
        rows[l] = l < count ? profiles[i0 + l] : nullptr;
        if (!rows[l]) {
            complete = false;
            rows[l] = completedata ? kv_absent.zeros : kv_absent.missing;
        }
    }
    if (completedata) {
        for (uint32_t j = 0; j < m; ++j) {
            lanes v;
            for (uint32_t l = 0; l < kv_tile; ++l) v[l] = rows[l][j];
            t.values[j] = v;
            t.present[j] = 0;
        }
        t.complete = true;
        return;
    }
    uint32_t all = 0xFFFFu;
    for (uint32_t j = 0; j < m; ++j) {
        lanes v;
        uint32_t bits = 0;
        for (uint32_t l = 0; l < kv_tile; ++l) {
            const float x = rows[l][j];
            const bool h = ispresent(x);
            v[l] = h ? x : 0.0f;
            bits |= uint32_t(h) << l;
        }
        t.values[j] = v;
        t.present[j] = lanebits(bits);
        all &= bits;
    }
    t.complete = complete && all == 0xFFFFu;
}

// The wide clones are picked by a resolver the loader runs before anything
// else; under ThreadSanitizer that resolver would run before the sanitizer's
// own start and crash, so those builds keep the one default version.
#if defined(__SANITIZE_THREAD__)
#define ZM_WIDE_CLONES
#else
#define ZM_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The kernels work on each tile in halves of eight lanes, one vector
// register each under AVX2, and keep every running sum in a local: sums
// kept in the sixteen-lane type went through memory on every experiment,
// its halves reloaded from a store just made.  The lanes stay independent,
// so the results do not change.
constexpr uint32_t kv_half = kv_tile / 2;
typedef float halflanes __attribute__((vector_size(kv_half * sizeof(float)), may_alias));
typedef int32_t halfmask __attribute__((vector_size(kv_half * sizeof(int32_t)), may_alias));

// The halves of a tile step or of a result (no function takes or returns a
// half: the default clone has no AVX registers to pass them in).
#define ZM_HALVES(type, v) (reinterpret_cast<type*>(&(v)))
// Half h of a laid-out mask step widened to a lane mask (-1 where present):
// the step's bits in every lane, each lane testing its own.
#define ZM_MASKHALF(bits, h) (((halfmask{} + int32_t(bits)) & kv_lanebit[h]) == kv_lanebit[h])
constexpr halfmask kv_lanebit[2] = {{1, 2, 4, 8, 16, 32, 64, 128}, {256, 512, 1024, 2048, 4096, 8192, 16384, 32768}};

// Every lane's sums run over the experiments in order, each step as the
// single-pair routines take it; a masked lane keeps its sum as it was.
// The wide clone only widens the lanes: no fused multiply-add, which would
// round differently.
ZM_WIDE_CLONES
void euclideansums(lanes& sum, lanemask& shared, const float* c, const lanes* values, const lanebits* present, uint32_t m,
                   bool plain) {
    halflanes s0 = {}, s1 = {};
    halfmask h0 = {}, h1 = {};
    if (plain) {
        for (uint32_t j = 0; j < m; ++j) {
            const halflanes* v = ZM_HALVES(const halflanes, values[j]);
            const halflanes d0 = v[0] - c[j], d1 = v[1] - c[j];
            s0 += d0 * d0;
            s1 += d1 * d1;
        }
        if (m > 0) h0 = h1 = halfmask{} - 1;  // every lane
    } else {
        for (uint32_t j = 0; j < m; ++j) {
            if (ismissing(c[j])) continue;
            const halfmask p0 = ZM_MASKHALF(present[j], 0), p1 = ZM_MASKHALF(present[j], 1);
            const halflanes* v = ZM_HALVES(const halflanes, values[j]);
            const halflanes d0 = v[0] - c[j], d1 = v[1] - c[j];
            const halflanes n0 = s0 + d0 * d0, n1 = s1 + d1 * d1;
            s0 = p0 ? n0 : s0;
            s1 = p1 ? n1 : s1;
            h0 |= p0;
            h1 |= p1;
        }
    }
    ZM_HALVES(halflanes, sum)[0] = s0;
    ZM_HALVES(halflanes, sum)[1] = s1;
    ZM_HALVES(halfmask, shared)[0] = h0;
    ZM_HALVES(halfmask, shared)[1] = h1;
}

// The same sums for up to two tile and centre pairs at once under AVX-512,
// lane for lane those of `euclideansums`.  A laid-out step's present bits
// are the lane mask of a masked add as they stand, so a masked lane keeps
// its sum without a blend on the sum's chain of dependent additions; the
// second pair's independent chain fills the adder's latency.  The same
// operations in the same order: the same bits.
// The rounding-mode forms keep the compiler from fusing a multiplication
// and an addition.  Picked at run time (`widekernelsrun`).
#if defined(__x86_64__)
#define ZM_HAVE_WIDE 1
constexpr int kv_asis = _MM_FROUND_CUR_DIRECTION;
constexpr __mmask16 kv_all = 0xFFFF;
// (The masked forms name every operand: the unmasked ones start from an
// undefined register, which the compiler warns about.  So do the gathers
// and the insertion below.)
__attribute__((target("avx512f"))) inline __m512 squared(__m512 d) {
    return _mm512_mask_mul_round_ps(d, kv_all, d, d, kv_asis);
}
// One step of one pair: experiment j of the tile against the centre.
__attribute__((target("avx512f"), always_inline)) inline void widestep(__m512& s, __mmask16& h, float cj,
                                                                        const lanes& v, lanebits bits, bool plain) {
    const __m512 d = _mm512_sub_ps(_mm512_loadu_ps(lanesof(v)), _mm512_set1_ps(cj));
    if (plain) {
        s = _mm512_mask_add_round_ps(s, kv_all, s, squared(d), kv_asis);
    } else {
        // A missing centre value counts for no lane.
        const __mmask16 p = _cvtu32_mask16(ismissing(cj) ? 0u : uint32_t(bits));
        s = _mm512_mask_add_round_ps(s, p, s, squared(d), kv_asis);
        h = _kor_mask16(h, p);
    }
}

template <uint32_t J>
__attribute__((target("avx512f"))) void euclideanwide(lanes* sum, lanemask* shared, const float* const* c,
                                                      const lanes* const* values, const lanebits* const* present,
                                                      uint32_t m, bool plain) {
    static_assert(J == 1 || J == 2 || J == 4);
    __m512 s[J];
    __mmask16 h[J];
    const float* cs[J];
    const lanes* vs[J];
    const lanebits* ps[J];
#pragma GCC unroll 4
    for (uint32_t k = 0; k < J; ++k) {
        s[k] = _mm512_setzero_ps();
        h[k] = 0;
        cs[k] = c[k];
        vs[k] = values[k];
        ps[k] = plain ? nullptr : present[k];
    }
    if (plain) {
        for (uint32_t j = 0; j < m; ++j) {
#pragma GCC unroll 4
            for (uint32_t k = 0; k < J; ++k) widestep(s[k], h[k], cs[k][j], vs[k][j], 0, true);
        }
        if (m > 0)
#pragma GCC unroll 4
            for (uint32_t k = 0; k < J; ++k) h[k] = kv_all;
    } else {
        for (uint32_t j = 0; j < m; ++j) {
#pragma GCC unroll 4
            for (uint32_t k = 0; k < J; ++k) widestep(s[k], h[k], cs[k][j], vs[k][j], ps[k][j], false);
        }
    }
#pragma GCC unroll 4
    for (uint32_t k = 0; k < J; ++k) {
        _mm512_storeu_ps(lanesof(sum[k]), s[k]);
        _mm512_storeu_si512(lanesof(shared[k]), _mm512_maskz_set1_epi32(h[k], -1));
    }
}

// The sums of up to sixteen rows (null: no gene) from one centre, lane for
// lane those of the rows laid out in a tile and summed by `euclideansums`.
// Listed genes lie scattered over the laid-out tiles, one or two a tile; a
// tile's sums for each would read sixteen genes' values to use one.  So the
// sixteen rows are read sixteen experiments at a time, one load a row, and
// transposed in registers into one vector an experiment.
__attribute__((target("avx512f"))) void euclideanrows(lanes& sum, lanemask& shared, const float* c,
                                                      const float* const* rows, uint32_t m) {
    const bool tested = !completedata;
    // An absent lane reads a row of its own: zeros when nothing is tested,
    // else missing throughout (it then counts for no lane).
    const __m512 missing = _mm512_set1_ps(kv_missing);
    const __m512 absent = tested ? missing : _mm512_setzero_ps();
    __m512 s = _mm512_setzero_ps();
    __mmask16 h = 0;
    for (uint32_t j0 = 0; j0 < m; j0 += kv_tile) {
        const uint32_t width = std::min(kv_tile, m - j0);
        __m512 r[kv_tile];
        loadtransposed(r, rows, j0, width, absent);
        for (uint32_t j = 0; j < width; ++j) {
            const float cj = c[j0 + j];
            if (tested && ismissing(cj)) continue;
            const __m512 x = r[j];
            const __mmask16 p = tested ? _mm512_cmp_ps_mask(x, missing, _CMP_NEQ_UQ) : kv_all;
            const __m512 d = _mm512_sub_ps(x, _mm512_set1_ps(cj));
            s = _mm512_mask_add_round_ps(s, p, s, squared(d), kv_asis);
            h = _kor_mask16(h, p);
        }
    }
    _mm512_storeu_ps(lanesof(sum), s);
    _mm512_storeu_si512(lanesof(shared), _mm512_maskz_set1_epi32(m > 0 ? h : 0, -1));
}

// `filltileplain` sixteen experiments at a time: the rows read one load a
// row, transposed in registers, each step stored whole.
__attribute__((target("avx512f"))) void filltilewide(profiletile& t, const float* const* profiles, uint32_t i0,
                                                     uint32_t count, uint32_t m) {
    const float* rows[kv_tile];
    bool complete = count == kv_tile;
    for (uint32_t l = 0; l < kv_tile; ++l) {
        rows[l] = l < count ? profiles[i0 + l] : nullptr;
        complete = complete && rows[l];
    }
    const __m512 missing = _mm512_set1_ps(kv_missing);
    const __m512 absent = completedata ? _mm512_setzero_ps() : missing;
    __mmask16 all = kv_all;
    for (uint32_t j0 = 0; j0 < m; j0 += kv_tile) {
        const uint32_t width = std::min(kv_tile, m - j0);
        __m512 r[kv_tile];
        loadtransposed(r, rows, j0, width, absent);
        if (completedata) {
            for (uint32_t j = 0; j < width; ++j) {
                _mm512_storeu_ps(lanesof(t.values[j0 + j]), r[j]);
                t.present[j0 + j] = 0;
            }
            continue;
        }
        for (uint32_t j = 0; j < width; ++j) {
            const __mmask16 h = _mm512_cmp_ps_mask(r[j], missing, _CMP_NEQ_UQ);
            _mm512_storeu_ps(lanesof(t.values[j0 + j]), _mm512_maskz_mov_ps(h, r[j]));
            t.present[j0 + j] = lanebits(h);
            all = _kand_mask16(all, h);
        }
    }
    t.complete = completedata ? true : complete && all == kv_all;
}
#endif

// Whether the processor has AVX-512, and whether the wide kernels run: on
// where it has, unless a test or benchmark turned them off to compare.
// (Read by every thread; set only while no distance is computed.)
const bool wideavailable = [] {
#if defined(ZM_HAVE_WIDE)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
#else
    return false;
#endif
}();

}  // namespace

namespace profiletiling {

// Lays out genes i0 .. i0 + count - 1 (see `filltileplain`).
void filltile(profiletile& t, const float* const* profiles, uint32_t i0, uint32_t count, uint32_t m) {
#if defined(ZM_HAVE_WIDE)
    if (widekernelsrun()) return filltilewide(t, profiles, i0, count, m);
#endif
    filltileplain(t, profiles, i0, count, m);
}

}  // namespace profiletiling

namespace {

// One tile's Euclidean sums (`euclideansums`), by the wide kernel when on.
void euclideanone(lanes& sum, lanemask& shared, const float* c, const lanes* values, const lanebits* present,
                  uint32_t m, bool plain) {
#if defined(ZM_HAVE_WIDE)
    if (widekernelsrun()) return euclideanwide<1>(&sum, &shared, &c, &values, &present, m, plain);
#endif
    euclideansums(sum, shared, c, values, present, m, plain);
}

// J tiles' sums (two or four), each from its own centre: tile k's steps in
// values[k] (and present[k]); plain when all may run without masks.
template <uint32_t J>
void euclideanmany(lanes* sum, lanemask* shared, const float* const* c, const lanes* const* values,
                   const lanebits* const* present, uint32_t m, bool plain) {
#if defined(ZM_HAVE_WIDE)
    if (widekernelsrun()) return euclideanwide<J>(sum, shared, c, values, present, m, plain);
#endif
    for (uint32_t k = 0; k < J; ++k) euclideansums(sum[k], shared[k], c[k], values[k], present[k], m, plain);
}
void euclideantwo(lanes* sum, lanemask* shared, const float* const* c, const lanes* const* values,
                  const lanebits* const* present, uint32_t m, bool plain) {
    euclideanmany<2>(sum, shared, c, values, present, m, plain);
}

// Every lane's root side by side: the float root of a float is the float
// rounding of its double root (the double carries more than twice the
// float's digits), so this is what `euclideanof` gives lane by lane.  The
// sums are never negative.
ZM_WIDE_CLONES
void rootlanes(lanes& a) {
    for (uint32_t h = 0; h < 2; ++h) {
        halflanes& v = ZM_HALVES(halflanes, a)[h];
        for (uint32_t l = 0; l < kv_half; ++l) v[l] = __builtin_sqrtf(v[l]);
    }
}

ZM_WIDE_CLONES
void correlationsums(lanes& rsum, lanes& fsum, lanes& esum, lanemask& shared, const float* c, const lanes* values,
                     const lanebits* present, uint32_t m, bool plain) {
    halflanes r0 = {}, r1 = {}, f0 = {}, f1 = {}, e0 = {}, e1 = {};
    halfmask h0 = {}, h1 = {};
    if (plain) {
        for (uint32_t j = 0; j < m; ++j) {
            const halflanes* v = ZM_HALVES(const halflanes, values[j]);
            r0 += c[j] * v[0];
            r1 += c[j] * v[1];
        }
        if (m > 0) h0 = h1 = halfmask{} - 1;
    } else {
        for (uint32_t j = 0; j < m; ++j) {
            const halflanes* v = ZM_HALVES(const halflanes, values[j]);
            const halflanes q0 = v[0], q1 = v[1];
            const halfmask p0 = ZM_MASKHALF(present[j], 0), p1 = ZM_MASKHALF(present[j], 1);
            if (ismissing(c[j])) {
                const halflanes n0 = e0 + q0 * q0, n1 = e1 + q1 * q1;
                e0 = p0 ? n0 : e0;
                e1 = p1 ? n1 : e1;
                continue;
            }
            const float cj = c[j];
            const float cc = cj * cj;
            const halflanes rn0 = r0 + cj * q0, rn1 = r1 + cj * q1;
            const halflanes fn0 = f0 + cc, fn1 = f1 + cc;
            r0 = p0 ? rn0 : r0;
            r1 = p1 ? rn1 : r1;
            f0 = p0 ? f0 : fn0;
            f1 = p1 ? f1 : fn1;
            h0 |= p0;
            h1 |= p1;
        }
    }
    ZM_HALVES(halflanes, rsum)[0] = r0;
    ZM_HALVES(halflanes, rsum)[1] = r1;
    ZM_HALVES(halflanes, fsum)[0] = f0;
    ZM_HALVES(halflanes, fsum)[1] = f1;
    ZM_HALVES(halflanes, esum)[0] = e0;
    ZM_HALVES(halflanes, esum)[1] = e1;
    ZM_HALVES(halfmask, shared)[0] = h0;
    ZM_HALVES(halfmask, shared)[1] = h1;
}

// Two tiles at once, lane for lane the sums `correlationsums` gives each:
// a lane's running sum depends on its previous step, so one tile's sums
// wait on the adder's latency; a second tile's independent sums fill that
// wait.  The order of every lane's steps is the same, so are the results.
ZM_WIDE_CLONES
void correlationsumspair(lanes* rsum, lanes* fsum, lanes* esum, lanemask* shared, const float* c, const lanes* values,
                         const lanebits* present, uint32_t m, bool plain) {
    const lanes* values1 = values + m;
    halflanes r0 = {}, r1 = {}, r2 = {}, r3 = {};
    if (plain) {
        for (uint32_t j = 0; j < m; ++j) {
            const halflanes* v = ZM_HALVES(const halflanes, values[j]);
            const halflanes* w = ZM_HALVES(const halflanes, values1[j]);
            r0 += c[j] * v[0];
            r1 += c[j] * v[1];
            r2 += c[j] * w[0];
            r3 += c[j] * w[1];
        }
        const halfmask all = m > 0 ? halfmask{} - 1 : halfmask{};
        for (int t = 0; t < 2; ++t) {
            ZM_HALVES(halflanes, fsum[t])[0] = ZM_HALVES(halflanes, fsum[t])[1] = halflanes{};
            ZM_HALVES(halflanes, esum[t])[0] = ZM_HALVES(halflanes, esum[t])[1] = halflanes{};
            ZM_HALVES(halfmask, shared[t])[0] = ZM_HALVES(halfmask, shared[t])[1] = all;
        }
    } else {
        const lanebits* present1 = present + m;
        halflanes f0 = {}, f1 = {}, f2 = {}, f3 = {}, e0 = {}, e1 = {}, e2 = {}, e3 = {};
        halfmask h0 = {}, h1 = {}, h2 = {}, h3 = {};
        for (uint32_t j = 0; j < m; ++j) {
            const halflanes* v = ZM_HALVES(const halflanes, values[j]);
            const halflanes* w = ZM_HALVES(const halflanes, values1[j]);
            const halflanes q0 = v[0], q1 = v[1], q2 = w[0], q3 = w[1];
            const halfmask p0 = ZM_MASKHALF(present[j], 0), p1 = ZM_MASKHALF(present[j], 1);
            const halfmask p2 = ZM_MASKHALF(present1[j], 0), p3 = ZM_MASKHALF(present1[j], 1);
            if (ismissing(c[j])) {
                const halflanes n0 = e0 + q0 * q0, n1 = e1 + q1 * q1, n2 = e2 + q2 * q2, n3 = e3 + q3 * q3;
                e0 = p0 ? n0 : e0;
                e1 = p1 ? n1 : e1;
                e2 = p2 ? n2 : e2;
                e3 = p3 ? n3 : e3;
                continue;
            }
            const float cj = c[j];
            const float cc = cj * cj;
            const halflanes rn0 = r0 + cj * q0, rn1 = r1 + cj * q1, rn2 = r2 + cj * q2, rn3 = r3 + cj * q3;
            const halflanes fn0 = f0 + cc, fn1 = f1 + cc, fn2 = f2 + cc, fn3 = f3 + cc;
            r0 = p0 ? rn0 : r0;
            r1 = p1 ? rn1 : r1;
            r2 = p2 ? rn2 : r2;
            r3 = p3 ? rn3 : r3;
            f0 = p0 ? f0 : fn0;
            f1 = p1 ? f1 : fn1;
            f2 = p2 ? f2 : fn2;
            f3 = p3 ? f3 : fn3;
            h0 |= p0;
            h1 |= p1;
            h2 |= p2;
            h3 |= p3;
        }
        ZM_HALVES(halflanes, fsum[0])[0] = f0;
        ZM_HALVES(halflanes, fsum[0])[1] = f1;
        ZM_HALVES(halflanes, fsum[1])[0] = f2;
        ZM_HALVES(halflanes, fsum[1])[1] = f3;
        ZM_HALVES(halflanes, esum[0])[0] = e0;
        ZM_HALVES(halflanes, esum[0])[1] = e1;
        ZM_HALVES(halflanes, esum[1])[0] = e2;
        ZM_HALVES(halflanes, esum[1])[1] = e3;
        ZM_HALVES(halfmask, shared[0])[0] = h0;
        ZM_HALVES(halfmask, shared[0])[1] = h1;
        ZM_HALVES(halfmask, shared[1])[0] = h2;
        ZM_HALVES(halfmask, shared[1])[1] = h3;
    }
    ZM_HALVES(halflanes, rsum[0])[0] = r0;
    ZM_HALVES(halflanes, rsum[0])[1] = r1;
    ZM_HALVES(halflanes, rsum[1])[0] = r2;
    ZM_HALVES(halflanes, rsum[1])[1] = r3;
}

#undef ZM_MASKHALF
#undef ZM_HALVES

// The correlation distances of complete profiles from the scalar products
// of a tile's lanes: what `completecorrelationof` gives lane by lane.  The
// arc cosine's fast route runs over every lane first, without a branch, W
// lanes at a time in vectors D (doubles), F (floats) and M (their masks); a
// lane it cannot settle takes the single-pair route.
template <typename D, typename F, typename M, int W>
[[gnu::always_inline]] inline void arccoslanes(float* out, const lanes& r, uint32_t count) {
    float fast[kv_tile];
    int32_t settled[kv_tile];
    for (uint32_t l = 0; l < kv_tile; l += W) {
        const D x = __builtin_convertvector(*reinterpret_cast<const F*>(lanesof(r) + l), D);
        const D p = fastarccos(x);
        const F f = __builtin_convertvector(p, F);
        const F below = __builtin_convertvector(p * (1.0 - kv_arccosmargin), F);
        const F above = __builtin_convertvector(p * (1.0 + kv_arccosmargin), F);
        const M inside = __builtin_convertvector((x < 1.0) & (x > -1.0), M);
        const M ok = inside & (below == f) & (above == f);
        for (int k = 0; k < W; ++k) {
            fast[l + k] = f[k];
            settled[l + k] = ok[k];
        }
    }
    for (uint32_t l = 0; l < count; ++l) out[l] = settled[l] ? fast[l] : completecorrelationof(r[l]);
}

#if defined(ZM_HAVE_WIDE)
// Vectors of eight doubles and eight floats: the same arc cosines eight at
// a time under AVX-512.  The fast route may round differently there (the
// compiler fuses multiplications and additions), but a lane it settles has
// the exact route's float on either side of it, so the distances are the
// same bits.
typedef double octdouble __attribute__((vector_size(8 * sizeof(double))));
typedef float octfloat __attribute__((vector_size(8 * sizeof(float)), may_alias));
typedef int32_t octmask __attribute__((vector_size(8 * sizeof(int32_t))));

__attribute__((target("avx512f"))) void completecorrelationwide(float* out, const lanes& r, uint32_t count) {
    arccoslanes<octdouble, octfloat, octmask, 8>(out, r, count);
}
#endif

ZM_WIDE_CLONES
void completecorrelationlanes(float* out, const lanes& r, uint32_t count) {
    if (!arccosactive()) {
        for (uint32_t l = 0; l < count; ++l) out[l] = completecorrelationof(r[l]);
        return;
    }
#if defined(ZM_HAVE_WIDE)
    if (widekernelsrun()) return completecorrelationwide(out, r, count);
#endif
    arccoslanes<quaddouble, quadfloat, quadmask, 4>(out, r, count);
}

bool centrecomplete(const float* c, uint32_t m) {
    for (uint32_t j = 0; j < m; ++j)
        if (ismissing(c[j])) return false;
    return true;
}

// The correlation distances of one tile's lanes from their sums (rows: the
// tile's genes, null where there is none).
void finishcorrelation(float* out, lanes& r, const lanes& f, const lanes& e, const lanemask& h, uint32_t count,
                       const float* const* rows) {
    if (completedata) {
        completecorrelationlanes(out, r, count);
    } else {
        // Rescaled lane by lane, the arc cosines then taken together as for
        // complete data.
        uint32_t apart = 0;
        for (uint32_t l = 0; l < count; ++l)
            if (!rescaledcorrelation(lanesof(r)[l], f[l], e[l], h[l] != 0)) {
                r[l] = 0.0f;
                apart |= 1u << l;
            }
        completecorrelationlanes(out, r, count);
        for (uint32_t l = 0; apart && l < count; ++l)
            if (apart & (1u << l)) out[l] = 1.0f;
    }
    for (uint32_t l = 0; l < count; ++l)
        if (!rows[l]) out[l] = kv_missing;
}

// The Euclidean distances of one tile's lanes from their sums (rows: the
// tile's genes, null where there is none).
#if defined(ZM_HAVE_WIDE)
// A whole tile's roots and marks in one pass under AVX-512 (the vector
// root rounds as the scalar one).
__attribute__((target("avx512f"))) void finishwide(float* out, const lanes& s, const lanemask& shared,
                                                   const float* const* rows) {
    uint32_t genes = 0;
    for (uint32_t l = 0; l < kv_tile; ++l) genes |= uint32_t(rows[l] != nullptr) << l;
    const __mmask16 keep = _mm512_mask_test_epi32_mask(_cvtu32_mask16(genes), _mm512_loadu_si512(lanesof(shared)),
                                                      _mm512_set1_epi32(-1));
    const __m512 roots = _mm512_mask_sqrt_round_ps(_mm512_set1_ps(kv_missing), keep, _mm512_loadu_ps(lanesof(s)), kv_asis);
    _mm512_storeu_ps(out, roots);
}
#endif

void finisheuclidean(float* out, lanes& s, const lanemask& shared, uint32_t count, const float* const* rows) {
#if defined(ZM_HAVE_WIDE)
    if (count == kv_tile && widekernelsrun()) return finishwide(out, s, shared, rows);
#endif
    if (count == kv_tile) {
        rootlanes(s);
        for (uint32_t l = 0; l < kv_tile; ++l) out[l] = shared[l] && rows[l] ? s[l] : kv_missing;
    } else {
        for (uint32_t l = 0; l < count; ++l) out[l] = rows[l] ? euclideanof(s[l], shared[l] != 0) : kv_missing;
    }
}

// One tile's distances from every centre into lines[c][at ..], the tile
// laid out in `values` / `present` (rows: its genes; whole[c], for the first
// 64 centres, whether centre c is complete).
void tilelines(float* const* lines, uint32_t at, const float* const* centres, uint32_t ncentres, const bool* whole,
               const lanes* values, const lanebits* present, bool tilecomplete, const float* const* rows,
               uint32_t count, uint32_t m, bool unit) {
    lanes a, b, x;
    lanemask shared;
    auto plainfor = [&](uint32_t c) {
        return completedata || (tilecomplete && (c < 64 ? whole[c] : centrecomplete(centres[c], m)));
    };
    uint32_t c = 0;
    if (!unit && widekernelsrun()) {
        // Four centres at a time over the tile, then two.
        lanes sums[4];
        lanemask shares[4];
        const lanes* const tiles[4] = {values, values, values, values};
        const lanebits* const masks[4] = {present, present, present, present};
        auto some = [&](auto many, uint32_t k) {
            for (uint32_t q = 0; q < k; ++q)
                if (!centres[c + q]) return false;
            bool plain = true;
            for (uint32_t q = 0; q < k; ++q) plain = plain && plainfor(c + q);
            many(sums, shares, centres + c, tiles, masks, m, plain);
            for (uint32_t q = 0; q < k; ++q) finisheuclidean(lines[c + q] + at, sums[q], shares[q], count, rows);
            return true;
        };
        while (c + 4 <= ncentres && some(euclideanmany<4>, 4)) c += 4;
        while (c + 2 <= ncentres && some(euclideanmany<2>, 2)) c += 2;
    }
    for (; c < ncentres; ++c) {
        float* out = lines[c] + at;
        const float* centre = centres[c];
        if (!centre) {
            for (uint32_t l = 0; l < count; ++l) out[l] = kv_missing;
            continue;
        }
        const bool plain = plainfor(c);
        if (unit) {
            correlationsums(a, b, x, shared, centre, values, present, m, plain);
            finishcorrelation(out, a, b, x, shared, count, rows);
        } else {
            euclideanone(a, shared, centre, values, present, m, plain);
            finisheuclidean(out, a, shared, count, rows);
        }
    }
}

}  // namespace

namespace profiletiling {
std::atomic<bool> widekernels{wideavailable};
}  // namespace profiletiling

bool profilewidekernels(bool on) {
    widekernels.store(on && wideavailable, std::memory_order_relaxed);
    return widekernelsrun();
}

bool profilewidekernelson() { return widekernelsrun(); }

void profiledistancesof(float* out, const float* centre, const uint32_t* objects, uint32_t count,
                        const float* const* profiles, uint32_t n) {
    if (count == 0) return;
    const uint32_t m = curmatrix.nbrmeasures;
#if defined(ZM_HAVE_WIDE)
    if (widekernelsrun() && centre && !curmatrix.unitnormactive) {
        // Sixteen listed genes at a time, from their rows; each gene's
        // distance is its own, so blocks of them are shared with idle slave
        // threads.
        // The listed genes' rows lie anywhere in the table: gathered.
        forgeneranges(count, 4 * kv_tile, 8 * uint64_t(count) * m, [&](uint32_t from, uint32_t to) {
            const float* rows[kv_tile];
            lanes sum;
            lanemask shared;
            for (uint32_t k0 = from; k0 < to; k0 += kv_tile) {
                const uint32_t here = std::min(kv_tile, to - k0);
                for (uint32_t l = 0; l < kv_tile; ++l)
                    rows[l] = l < here && objects[k0 + l] < n ? profiles[objects[k0 + l]] : nullptr;
                euclideanrows(sum, shared, centre, rows, m);
                finisheuclidean(out + k0, sum, shared, here, rows);
            }
        });
        countdistances(count);
        return;
    }
#endif
    // Without the layout: the objects' rows laid out in tiles of their own.
    auto ownrows = [&]() {
        thread_local std::vector<const float*> rows;
        rows.resize(count);
        for (uint32_t k = 0; k < count; ++k) rows[k] = objects[k] < n ? profiles[objects[k]] : nullptr;
        profiledistancelines(&out, &centre, 1, rows.data(), count);
    };
    const laidouttable* laid = centre ? layoutfor(profiles, n, m) : nullptr;
    if (!laid) return ownrows();
    // The sums of the laid-out tiles that hold the objects, each tile's
    // once (a tile's sums cost about what laying out one gene's values into
    // a tile of its own costs); the objects' lanes are then gathered sixteen
    // at a time and finished together, each lane as in its own tile.
    struct tilesums {
        lanes r, f, e;
        lanemask shared;
    };
    static_assert(sizeof(tilesums) % 64 == 0);
    // (Allocated at the lanes' alignment: a container of them loses it.)
    thread_local std::unique_ptr<tilesums[], freeing> sums;
    thread_local std::vector<uint32_t> stamps;
    thread_local uint32_t stamp = 0;
    const uint32_t tiles = (laid->n + kv_tile - 1) / kv_tile;
    if (stamps.size() < tiles) {
        sums.reset(static_cast<tilesums*>(std::aligned_alloc(64, size_t(tiles) * sizeof(tilesums))));
        if (!sums) {
            stamps.clear();
            return ownrows();
        }
        stamps.assign(tiles, 0u);
        stamp = 0;
    }
    if (++stamp == 0) {
        std::fill(stamps.begin(), stamps.end(), 0u);
        stamp = 1;
    }
    const bool unit = curmatrix.unitnormactive != 0;
    const bool whole = completedata || centrecomplete(centre, m);
    lanes r = {}, f = {}, e = {};
    lanemask shared = {};
    const float* rows[kv_tile] = {};
    uint32_t at[kv_tile];
    uint32_t gathered = 0;
    auto finish = [&]() {
        float done[kv_tile];
        if (unit)
            finishcorrelation(done, r, f, e, shared, gathered, rows);
        else
            finisheuclidean(done, r, shared, gathered, rows);
        for (uint32_t l = 0; l < gathered; ++l) out[at[l]] = done[l];
        gathered = 0;
    };
    // The thread's tables by plain pointers: each use of a thread-local is
    // a call into the loader.
    tilesums* const sumsat = sums.get();
    uint32_t* const stampat = stamps.data();
    const uint32_t now = stamp;
    // The tiles asked for, each once, in the order first asked.
    thread_local std::vector<uint32_t> asked;
    asked.clear();
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t o = objects[k];
        if (o >= laid->n || stampat[o / kv_tile] == now) continue;
        stampat[o / kv_tile] = now;
        asked.push_back(o / kv_tile);
    }
    auto plainat = [&](uint32_t t) { return completedata || (laid->tilecomplete[t] != 0 && whole); };
    size_t q = 0;
    if (!unit && widekernelsrun()) {
        lanes twosums[2];
        lanemask twoshared[2];
        const float* const twocentres[2] = {centre, centre};
        for (; q + 2 <= asked.size(); q += 2) {
            const uint32_t t0 = asked[q], t1 = asked[q + 1];
            const lanes* const tiles[2] = {laid->valuesat(t0), laid->valuesat(t1)};
            const lanebits* const masks[2] = {laid->presentat(t0), laid->presentat(t1)};
            euclideantwo(twosums, twoshared, twocentres, tiles, masks, m, plainat(t0) && plainat(t1));
            sumsat[t0].r = twosums[0];
            sumsat[t0].shared = twoshared[0];
            sumsat[t1].r = twosums[1];
            sumsat[t1].shared = twoshared[1];
        }
    }
    for (; q < asked.size(); ++q) {
        const uint32_t t = asked[q];
        tilesums& ts = sumsat[t];
        if (unit)
            correlationsums(ts.r, ts.f, ts.e, ts.shared, centre, laid->valuesat(t), laid->presentat(t), m, plainat(t));
        else
            euclideanone(ts.r, ts.shared, centre, laid->valuesat(t), laid->presentat(t), m, plainat(t));
    }
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t o = objects[k];
        if (o >= laid->n) {
            out[k] = kv_missing;
            continue;
        }
        const uint32_t t = o / kv_tile, l = o % kv_tile;
        const tilesums& ts = sumsat[t];
        r[gathered] = ts.r[l];
        if (unit) {
            f[gathered] = ts.f[l];
            e[gathered] = ts.e[l];
        }
        shared[gathered] = ts.shared[l];
        rows[gathered] = profiles[o];
        at[gathered] = k;
        if (++gathered == kv_tile) finish();
    }
    if (gathered) finish();
    countdistances(count);
}

void profiledistancelines(float* const* lines, const float* const* centres, uint32_t ncentres,
                          const float* const* profiles, uint32_t n) {
    const laidouttable* laid = layoutfor(profiles, n, curmatrix.nbrmeasures);
    if (!laid && ncentres == 1 && curmatrix.unitnormactive && completedata && centres[0]) {
        // One centre over complete profiles: each gene's scalar product as
        // the single pair takes it, the arc cosines sixteen genes at a time.
        const uint32_t m = curmatrix.nbrmeasures;
        const float* centre = centres[0];
        std::atomic<uint32_t> counted{0};
        forgeneranges(n, kv_linechunk, uint64_t(n) * m, [&](uint32_t from, uint32_t to) {
            lanes r;
            uint32_t here = 0;
            for (uint32_t i0 = from; i0 < to; i0 += kv_tile) {
                const uint32_t count = std::min(kv_tile, n - i0);
                for (uint32_t l = 0; l < kv_tile; ++l) {
                    const float* q = l < count ? profiles[i0 + l] : nullptr;
                    float sum = 0.0f;
                    if (q)
                        for (uint32_t j = 0; j < m; ++j) sum += centre[j] * q[j];
                    r[l] = sum;
                }
                float* out = lines[0] + i0;
                completecorrelationlanes(out, r, count);
                for (uint32_t l = 0; l < count; ++l)
                    if (profiles[i0 + l])
                        ++here;
                    else
                        out[l] = kv_missing;
            }
            counted.fetch_add(here, std::memory_order_relaxed);
        });
        countdistances(counted.load(std::memory_order_relaxed));
        return;
    }
    if (!laid && curmatrix.nbrmeasures > kv_tilemeasures) {
        // Profiles longer than a tile holds: pair by pair.  Any shorter
        // ones, even against a single centre, go through tiles: a pair's
        // sums are a chain of dependent additions (and a missing-value
        // test per experiment), sixteen lanes run sixteen chains at once.
        // A pair here costs a few times what it costs in the tiles.
        const uint64_t work = 4 * uint64_t(n) * ncentres * curmatrix.nbrmeasures;
        forgeneranges(n, kv_linechunk, work, [&](uint32_t from, uint32_t to) {
            for (uint32_t c = 0; c < ncentres; ++c)
                for (uint32_t i = from; i < to; ++i)
                    if (centres[c] && profiles[i])
                        profiledistance(lines[c] + i, centres[c], profiles[i]);
                    else
                        lines[c][i] = kv_missing;
        });
        return;
    }
    const uint32_t m = curmatrix.nbrmeasures;
    const bool unit = curmatrix.unitnormactive != 0;
    bool whole[64];
    for (uint32_t c = 0; c < std::min<uint32_t>(ncentres, 64); ++c)
        whole[c] = completedata || (centres[c] && centrecomplete(centres[c], m));
    // Genes in chunks of whole tile pairs, shared with idle slave threads;
    // every gene's entries are its own, so the lines are the same whoever
    // computes which chunk.
    forgeneranges(n, kv_linechunk, uint64_t(n) * ncentres * m, [&](uint32_t from, uint32_t to) {
        profiletile& tile = threadtile();
        // One tile's distances from every centre.
        auto onetile = [&](uint32_t i0) {
            const uint32_t count = std::min(kv_tile, n - i0);
            if (laid) {
                const uint32_t t = i0 / kv_tile;
                tilelines(lines, i0, centres, ncentres, whole, laid->valuesat(t), laid->presentat(t),
                          laid->tilecomplete[t] != 0, profiles + i0, count, m, unit);
            } else {
                filltile(tile, profiles, i0, count, m);
                tilelines(lines, i0, centres, ncentres, whole, tile.values, tile.present, tile.complete, profiles + i0,
                          count, m, unit);
            }
        };
        uint32_t i0 = from;
        if (laid && unit) {
            // Whole pairs of laid-out tiles of the same kind, two tiles' sums at
            // a time; what is left goes tile by tile below.
            lanes rp[2], fp[2], ep[2];
            lanemask hp[2];
            for (; i0 + 2 * kv_tile <= to; i0 += 2 * kv_tile) {
                const uint32_t t = i0 / kv_tile;
                const bool complete0 = laid->tilecomplete[t] != 0, complete1 = laid->tilecomplete[t + 1] != 0;
                if (!completedata && complete0 != complete1) {
                    onetile(i0);
                    i0 -= kv_tile;
                    continue;
                }
                const lanes* values = laid->valuesat(t);
                const lanebits* present = laid->presentat(t);
                for (uint32_t c = 0; c < ncentres; ++c) {
                    float* out = lines[c] + i0;
                    const float* centre = centres[c];
                    if (!centre) {
                        for (uint32_t l = 0; l < 2 * kv_tile; ++l) out[l] = kv_missing;
                        continue;
                    }
                    const bool plain = completedata || (complete0 && (c < 64 ? whole[c] : centrecomplete(centre, m)));
                    correlationsumspair(rp, fp, ep, hp, centre, values, present, m, plain);
                    finishcorrelation(out, rp[0], fp[0], ep[0], hp[0], kv_tile, profiles + i0);
                    finishcorrelation(out + kv_tile, rp[1], fp[1], ep[1], hp[1], kv_tile, profiles + i0 + kv_tile);
                }
            }
        }
        if (laid && !unit && widekernelsrun() && ncentres == 1 && centres[0]) {
            // One centre: two laid-out tiles at a time.
            lanes sums[2];
            lanemask shares[2];
            const float* const twocentres[2] = {centres[0], centres[0]};
            for (; i0 + 2 * kv_tile <= to; i0 += 2 * kv_tile) {
                const uint32_t t = i0 / kv_tile;
                const lanes* const tiles[2] = {laid->valuesat(t), laid->valuesat(t + 1)};
                const lanebits* const masks[2] = {laid->presentat(t), laid->presentat(t + 1)};
                const bool plain = completedata || (whole[0] && laid->tilecomplete[t] && laid->tilecomplete[t + 1]);
                euclideantwo(sums, shares, twocentres, tiles, masks, m, plain);
                finisheuclidean(lines[0] + i0, sums[0], shares[0], kv_tile, profiles + i0);
                finisheuclidean(lines[0] + i0 + kv_tile, sums[1], shares[1], kv_tile, profiles + i0 + kv_tile);
            }
        }
        for (; i0 < to; i0 += kv_tile) onetile(i0);
    });
    countdistances(n * ncentres);
}
