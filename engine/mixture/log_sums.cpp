// The column step of the mixture's log-sums, plain and AVX-512.
#include "engine/mixture/log_sums.h"

#include "engine/mixture/wide_exp.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZM_WIDELOGSUMS 1
#endif

namespace {

constexpr double neginf = -std::numeric_limits<double>::infinity();

void plaincolumn(double* terms, const float* line, double lw, bool silent, double* top, double* sum, uint32_t count,
                 double far) {
    for (uint32_t l = 0; l < count; ++l) {
        const double e = terms[l] = silent ? neginf : lw + line[l];
        addlogterm(top[l], sum[l], e, far);
    }
}

#ifdef ZM_WIDELOGSUMS
// The lanes that take an exponential (bits), in the plain arithmetic: kept
// out of the wide code, where the compiler may fuse the multiply and the
// add.
__attribute__((noinline)) void exponentlanes(uint32_t bits, uint32_t lebits, const double* d, const double* x,
                                             double* u) {
    for (; bits; bits &= bits - 1) {
        const int l = __builtin_ctz(bits);
        if (lebits >> l & 1u)
            u[l] = u[l] + expornothing(d[l]);
        else
            u[l] = u[l] * expornothing(x[l]) + 1.0;
    }
}

// The lanes of a column that take an exponential, gathered over up to
// `kv_deferred` genes and then taken eight at a time: a column has one such
// lane in a few vectors (the genes its cluster explains), so the wide
// exponential runs on full vectors.  Each gene appears once in a column, so
// the order in which they are applied changes nothing.
constexpr uint32_t kv_deferred = 256;
struct deferredexps {
    alignas(64) double nearx[kv_deferred], farx[kv_deferred];
    alignas(64) int64_t neari[kv_deferred], fari[kv_deferred];
    uint32_t nears = 0, fars = 0;

    __attribute__((target("avx512f"))) void take(__mmask8 near, __mmask8 rescale, __m512d de, __m512d xe,
                                                 uint32_t l) {
        const __m512i lanes = _mm512_add_epi64(_mm512_set1_epi64(int64_t(l)), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
        _mm512_storeu_pd(nearx + nears, _mm512_maskz_compress_pd(near, de));
        _mm512_storeu_si512(neari + nears, _mm512_maskz_compress_epi64(near, lanes));
        nears += uint32_t(__builtin_popcount(near));
        _mm512_storeu_pd(farx + fars, _mm512_maskz_compress_pd(rescale, xe));
        _mm512_storeu_si512(fari + fars, _mm512_maskz_compress_epi64(rescale, lanes));
        fars += uint32_t(__builtin_popcount(rescale));
    }
    // sum + e^d for the near terms, sum e^x + 1 (the product rounded
    // first) for the rescaled sums.
    __attribute__((target("avx512f"))) void apply(double* sum) {
        expornothingarray(nearx, nearx, nears);
        expornothingarray(farx, farx, fars);
        for (uint32_t k = 0; k < nears; ++k) sum[neari[k]] = sum[neari[k]] + nearx[k];
        for (uint32_t k = 0; k < fars; ++k) {
            double scaled = sum[fari[k]] * farx[k];
            asm("" : "+x"(scaled));
            sum[fari[k]] = scaled + 1.0;
        }
        nears = fars = 0;
    }
};

__attribute__((target("avx512f"))) void widecolumn(double* terms, const float* line, double lw, bool silent,
                                                    double* top, double* sum, uint32_t count, double far,
                                                    uint32_t ahead) {
    const __m512d minf = _mm512_set1_pd(neginf), lws = _mm512_set1_pd(lw);
    const __m512d lowest = _mm512_set1_pd(-38.0), fars = _mm512_set1_pd(far), one = _mm512_set1_pd(1.0);
    alignas(64) double d[8], x[8], us[8];
    const bool wideexp = wideexpready();
    deferredexps deferred;
    for (uint32_t l = 0; l < count; l += 8) {
        const uint32_t left = count - l;
        const __mmask8 in = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
        __m512d e = minf;
        if (!silent) e = weightedlanes(line, l, count, lws, ahead);
        _mm512_mask_storeu_pd(terms + l, in, e);
        const __m512d t = _mm512_maskz_loadu_pd(in, top + l);
        __m512d u = _mm512_maskz_loadu_pd(in, sum + l);
        // The plain step's tests, lane by lane: a NaN or -inf term adds
        // nothing; a term at or below the top adds its exponential unless
        // it lies 38 below; a new top rescales the sum, to 1 when far.
        const __mmask8 valid = in & _mm512_cmp_pd_mask(e, minf, _CMP_NEQ_OQ);
        const __mmask8 le = valid & _mm512_cmp_pd_mask(e, t, _CMP_LE_OQ);
        const __mmask8 newtop = valid & ~le;
        const __m512d de = _mm512_sub_pd(e, t), xe = _mm512_sub_pd(t, e);
        const __mmask8 lenear = le & _mm512_cmp_pd_mask(de, lowest, _CMP_NLT_UQ);
        const __mmask8 topfar = newtop & _mm512_cmp_pd_mask(xe, fars, _CMP_LT_OQ);
        u = _mm512_mask_mov_pd(u, topfar, one);
        _mm512_mask_storeu_pd(top + l, newtop, e);
        const uint32_t exps = uint32_t(lenear) | uint32_t(newtop & ~topfar);
        if (exps && wideexp) {
            deferred.take(lenear, __mmask8(newtop & ~topfar), de, xe, l);
        } else if (exps) {
            _mm512_store_pd(d, de);
            _mm512_store_pd(x, xe);
            _mm512_store_pd(us, u);
            exponentlanes(exps, lenear, d, x, us);
            u = _mm512_load_pd(us);
        }
        _mm512_mask_storeu_pd(sum + l, in, u);
        if (deferred.nears > kv_deferred - 8 || deferred.fars > kv_deferred - 8) deferred.apply(sum);
    }
    deferred.apply(sum);
}
#endif

}  // namespace

void logsumcolumn(double* terms, const float* line, double lw, bool silent, double* top, double* sum, uint32_t count,
                  double far, bool wide, uint32_t ahead) {
#ifdef ZM_WIDELOGSUMS
    if (wide) {
        widecolumn(terms, line, lw, silent, top, sum, count, far, ahead);
        return;
    }
#else
    (void)wide;
    (void)ahead;
#endif
    plaincolumn(terms, line, lw, silent, top, sum, count, far);
}
