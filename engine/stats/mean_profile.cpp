#include "engine/stats/mean_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"

meantype globalmean;

float arcsine(float v) {
    if (ismissing(v)) return kv_missing;
    return static_cast<float>(std::asin(std::clamp(static_cast<double>(v), -1.0, 1.0)));
}

meantype::~meantype() { release(); }

void meantype::release() {
    for (float** v : {&mean, &asinmean, &sums, &squares, &pcacoords, &mindata, &maxdata}) {
        std::free(*v);
        *v = nullptr;
    }
    std::free(counts);
    counts = nullptr;
    length = 0;
    summedstamp = 0;
}

int32_t meantype::allocate(uint32_t m, bool witharcsine) {
    release();
    length = m;
    if (witharcsine && !(asinmean = allocvalues(m))) return v_asinmean;
    if (!(pcacoords = allocvalues(m))) return v_pcacoords;
    if (!(mean = allocvalues(m))) return v_mean;
    if (!(sums = allocvalues(m))) return v_sums;
    if (!(squares = allocvalues(m))) return v_squares;
    counts = m ? static_cast<uint32_t*>(std::calloc(m, sizeof(uint32_t))) : nullptr;
    if (!counts) return v_counts;
    if (!(mindata = allocvalues(m))) return v_mindata;
    if (!(maxdata = allocvalues(m))) return v_maxdata;
    return -1;
}

uint64_t meantype::bytes() const {
    uint64_t n = 0;
    for (const void* v : {static_cast<const void*>(mean), static_cast<const void*>(asinmean),
                          static_cast<const void*>(sums), static_cast<const void*>(squares),
                          static_cast<const void*>(counts), static_cast<const void*>(pcacoords),
                          static_cast<const void*>(mindata), static_cast<const void*>(maxdata)})
        if (v) ++n;
    // Floats and 32-bit counts, each vector one heap block: its size word
    // and the rounding to 16 bytes count as much as the values of a short
    // profile.
    return n * ((uint64_t(length) * 4u + 8u + 15u) & ~uint64_t{15});
}

namespace {

typedef float four __attribute__((vector_size(4 * sizeof(float))));
typedef int32_t fourint __attribute__((vector_size(4 * sizeof(int32_t))));

}  // namespace

namespace {

// The sums and present-value counts of Q groups of four experiments from j0
// over all members, the running sums in registers: each experiment's sum
// runs over the members in their order, and a missing value leaves it as
// it was (a select, not an added zero, which would turn a -0 sum into +0).
template <int Q>
void sumlanes(const uint32_t* members, uint32_t n, const float* const* table, uint32_t j0, bool tested, float* sums,
              uint32_t* counts) {
    four s[Q] = {};
    fourint c[Q] = {};
    for (uint32_t k = 0; k < n; ++k) {
        const float* v = table[members[k]] + j0;
        for (int q = 0; q < Q; ++q) {
            four x;
            std::memcpy(&x, v + 4 * q, sizeof x);
            if (tested) {
                const fourint h = x != kv_missing;
                s[q] = h ? s[q] + x : s[q];
                c[q] -= h;
            } else {
                s[q] += x;
            }
        }
    }
    for (int q = 0; q < Q; ++q)
        for (int l = 0; l < 4; ++l) {
            sums[j0 + 4 * q + l] = s[q][l];
            counts[j0 + 4 * q + l] = uint32_t(c[q][l]);
        }
}

#if defined(__x86_64__)
// Members ahead whose rows the wide sums ask for while they add the
// present one.
constexpr uint32_t kv_sumahead = 4;

// The same sums under AVX-512: up to eight vectors of sixteen experiments
// side by side, from j0 over `width` experiments (more than 16 * (Q - 1)),
// in one pass over the members' rows.  A masked add leaves a lane's sum as
// it was, as the select does; the rounding-mode form keeps the compiler
// from merging anything into it.
template <int Q>
__attribute__((target("avx512f"))) void sumwide(const uint32_t* members, uint32_t n, const float* const* table,
                                                uint32_t j0, uint32_t width, bool tested, float* sums,
                                                uint32_t* counts) {
    constexpr __mmask16 all = 0xFFFF;
    const uint32_t tail = width - 16 * (Q - 1);
    const __mmask16 last = tail >= 16 ? all : __mmask16((1u << tail) - 1);
    const __m512 missing = _mm512_set1_ps(kv_missing);
    const __m512i one = _mm512_set1_epi32(1);
    __m512 s[Q];
    __m512i c[Q];
#pragma GCC unroll 8
    for (int q = 0; q < Q; ++q) {
        s[q] = _mm512_setzero_ps();
        c[q] = _mm512_setzero_si512();
    }
    for (uint32_t k = 0; k < n; ++k) {
        const float* v = table[members[k]] + j0;
        // The members lie anywhere in the table: the row a few members on
        // is asked for meanwhile (a prefetch never faults).
        if (k + kv_sumahead < n) {
            const char* next = reinterpret_cast<const char*>(table[members[k + kv_sumahead]] + j0);
#pragma GCC unroll 8
            for (int q = 0; q < Q; ++q) _mm_prefetch(next + 64 * q, _MM_HINT_T0);
        }
#pragma GCC unroll 8
        for (int q = 0; q < Q; ++q) {
            const __mmask16 in = q == Q - 1 ? last : all;
            const __m512 x = _mm512_maskz_loadu_ps(in, v + 16 * q);
            const __mmask16 h = tested ? _mm512_mask_cmp_ps_mask(in, x, missing, _CMP_NEQ_UQ) : in;
            s[q] = _mm512_mask_add_round_ps(s[q], h, s[q], x, _MM_FROUND_CUR_DIRECTION);
            c[q] = _mm512_mask_add_epi32(c[q], h, c[q], one);
        }
    }
#pragma GCC unroll 8
    for (int q = 0; q < Q; ++q) {
        const __mmask16 in = q == Q - 1 ? last : all;
        _mm512_mask_storeu_ps(sums + j0 + 16 * q, in, s[q]);
        // Untested sums count nothing here: the caller sets every member.
        _mm512_mask_storeu_epi32(counts + j0 + 16 * q, in, tested ? c[q] : _mm512_setzero_si512());
    }
}

// The experiments [from, m), 128 at a time.
void summemberswide(const uint32_t* members, uint32_t n, const float* const* table, uint32_t from, uint32_t m,
                    bool tested, float* sums, uint32_t* counts) {
    for (uint32_t j0 = from; j0 < m; j0 += 128) {
        const uint32_t width = std::min<uint32_t>(128, m - j0);
        switch ((width + 15) / 16) {
            case 1: sumwide<1>(members, n, table, j0, width, tested, sums, counts); break;
            case 2: sumwide<2>(members, n, table, j0, width, tested, sums, counts); break;
            case 3: sumwide<3>(members, n, table, j0, width, tested, sums, counts); break;
            case 4: sumwide<4>(members, n, table, j0, width, tested, sums, counts); break;
            case 5: sumwide<5>(members, n, table, j0, width, tested, sums, counts); break;
            case 6: sumwide<6>(members, n, table, j0, width, tested, sums, counts); break;
            case 7: sumwide<7>(members, n, table, j0, width, tested, sums, counts); break;
            default: sumwide<8>(members, n, table, j0, width, tested, sums, counts); break;
        }
    }
}
#endif

// The members' sums and present-value counts of the experiments [j0, m)
// into sums and cnt (both zero there before).
void sumexperiments(const uint32_t* members, uint32_t n, const float* const* table, uint32_t j0, uint32_t m,
                    float* const sums, uint32_t* const cnt) {
    const bool tested = !completedata;
#if defined(__x86_64__)
    if (profilewidekernelson() && m > j0) {
        summemberswide(members, n, table, j0, m, tested, sums, cnt);
        return;
    }
#endif
    // Sixteen experiments at a time, then the last groups of four in one
    // more pass, then the last few experiments one at a time: a short
    // profile (a dozen experiments) is summed in registers as well.
    for (; j0 + 16 <= m; j0 += 16) sumlanes<4>(members, n, table, j0, tested, sums, cnt);
    switch ((m - j0) / 4) {
        case 3: sumlanes<3>(members, n, table, j0, tested, sums, cnt); j0 += 12; break;
        case 2: sumlanes<2>(members, n, table, j0, tested, sums, cnt); j0 += 8; break;
        case 1: sumlanes<1>(members, n, table, j0, tested, sums, cnt); j0 += 4; break;
        default: break;
    }
    for (; j0 < m; ++j0) {
        float s = 0.0f;
        uint32_t c = 0;
        for (uint32_t k = 0; k < n; ++k) {
            const float x = table[members[k]][j0];
            if (tested && ismissing(x)) continue;
            s += x;
            ++c;
        }
        sums[j0] = s;
        cnt[j0] = c;
    }
}

}  // namespace

void meantype::summembers(const uint32_t* members, uint32_t n, const float* const* table) {
    sumexperiments(members, n, table, 0, length, mean, counts);
}

void meantype::compute(const uint32_t* members, uint32_t n, bool skiparcsine, const float* const* table) {
    const uint32_t m = length;
    if (!mean || !counts) return;
    reserved = 0;
    summedstamp = 0;
    std::memset(mean, 0, sizeof(float) * m);
    std::memset(counts, 0, sizeof(uint32_t) * m);

    if (sagemode) {
        // Proportions of the members' raw counts.
        for (uint32_t k = 0; k < n; ++k) {
            const objdatatype* gene = curmatrix.objdata[members[k]];
            const float* v = gene ? gene->origdata : nullptr;
            if (!v) continue;
            for (uint32_t j = 0; j < m; ++j) {
                if (ismissing(v[j])) continue;
                ++counts[j];
                mean[j] += v[j];
            }
        }
        float t = 0.0f;
        for (uint32_t j = 0; j < m; ++j) t += mean[j];
        // Members without any count leave the mean at 0 rather than 0 / 0.
        if (t != 0.0f)
            for (uint32_t j = 0; j < m; ++j) mean[j] /= t;
        return;
    }

    summembers(members, n, table);
    summed = n;
    finish(n, skiparcsine);
}

void meantype::update(const uint32_t* members, uint32_t n, bool skiparcsine, const float* const* table,
                      uint64_t runstamp) {
    const uint32_t m = length;
    if (sagemode || !mean || !counts || !sums) {
        compute(members, n, skiparcsine, table);
        return;
    }
    if (sumsagain(n, table, runstamp)) {
        sumrange(members, n, table, 0, m);
        finishsums(n, skiparcsine, table, runstamp);
        return;
    }
    reserved = 0;
    const bool tested = !completedata;
    for (uint32_t k = summed; k < n; ++k) {
        const float* v = table[members[k]];
        for (uint32_t j = 0; j < m; ++j) {
            const bool h = !tested || ispresent(v[j]);
            sums[j] = h ? sums[j] + v[j] : sums[j];
            counts[j] += h ? 1u : 0u;
        }
    }
    summed = n;
    std::memcpy(mean, sums, sizeof(float) * m);
    finish(n, skiparcsine);
}

bool meantype::sumsagain(uint32_t n, const float* const* table, uint64_t runstamp) const {
    if (sagemode || !mean || !counts || !sums) return false;
    // Only sums of a run with the same stamp (grown since) and of the same
    // profiles can be added to.
    return !runstamp || runstamp != summedstamp || table != summedtable || summedcomplete != completedata ||
           summed > n;
}

void meantype::sumrange(const uint32_t* members, uint32_t n, const float* const* table, uint32_t j0, uint32_t j1) {
    j1 = std::min(j1, length);
    if (j0 >= j1) return;
    std::memset(mean + j0, 0, sizeof(float) * (j1 - j0));
    std::memset(counts + j0, 0, sizeof(uint32_t) * (j1 - j0));
    sumexperiments(members, n, table, j0, j1, mean, counts);
}

void meantype::finishsums(uint32_t n, bool skiparcsine, const float* const* table, uint64_t runstamp) {
    reserved = 0;
    summed = n;
    finish(n, skiparcsine);
    summedstamp = runstamp;
    summedtable = table;
    summedcomplete = completedata;
}

void meantype::finish(uint32_t n, bool skiparcsine) {
    const uint32_t m = length;
    if (completedata)
        for (uint32_t j = 0; j < m; ++j) counts[j] = n;
    if (sums) std::memcpy(sums, mean, sizeof(float) * m);

    float ss = 0.0f;
    for (uint32_t j = 0; j < m; ++j) {
        if (counts[j] == 0) {
            mean[j] = kv_missing;
        } else {
            mean[j] = mean[j] / static_cast<float>(counts[j]);
            ss += mean[j] * mean[j];
        }
    }

    if (curmatrix.unitnormactive) {
        if (ss >= 1e-6f) {
            const float norm = static_cast<float>(std::sqrt(static_cast<double>(ss)));
            for (uint32_t j = 0; j < m; ++j)
                if (ispresent(mean[j])) mean[j] /= norm;
        }
        if (squares)
            for (uint32_t j = 0; j < m; ++j) squares[j] = ispresent(mean[j]) ? mean[j] * mean[j] : 0.0f;
    }

    if (asinmean && !skiparcsine)
        for (uint32_t j = 0; j < m; ++j)
            asinmean[j] = ispresent(mean[j]) ? arcsine(mean[j]) : kv_missing;
}
