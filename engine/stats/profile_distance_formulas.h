// The formulas of the profile distances, shared by the single pair
// (profile_distance.cpp) and the kernels that take many profiles at once
// (profile_distance_lines.cpp), so that both give the same value bit for
// bit.  Distances are single precision; profiles are rows of the prepared
// dataset (`curmatrix.nbrmeasures` values, kv_missing where missing).
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/stats/profile_distance.h"

// Adds n distances to the count `distancecalls` answers (batched per
// thread).
void countdistances(uint32_t n);

namespace distanceformula {

// 1/pi in extended precision: the arc cosine is scaled by a multiplication.
constexpr long double kv_invpi = 0.318309886183790671537767526745028724L;

// acos(r) / pi for r strictly inside (-1, 1), as the defining formula
// gives it: the library's arc cosine, scaled in extended precision.
inline float exactarccosdistance(float r) {
    return static_cast<float>(static_cast<long double>(std::acos(static_cast<double>(r))) * kv_invpi);
}

// The arc cosine's templates are taken by four-double vectors too
// (`completecorrelationlanes`): only always-inlined code takes or returns
// them, so the note that such a call's convention differs without AVX (in
// the default clone) concerns no real call.  The compiler gives it at the
// end of the file: off for the whole file.
#pragma GCC diagnostic ignored "-Wpsabi"

// Rational approximation of (asin(x) - x) / x^3 in t = x^2 for t <= 1/4:
// relative error near that of a double.
template <typename D>
[[gnu::always_inline]] inline D asinratio(D t) {
    const D p = t * (1.66666666666666657415e-01 +
                          t * (-3.25565818622400915405e-01 +
                               t * (2.01212532134862925881e-01 +
                                    t * (-4.00555345006794114027e-02 +
                                         t * (7.91534994289814532176e-04 + t * 3.47933107596021167570e-05)))));
    const D q = 1.0 + t * (-2.40339491173441421878e+00 +
                                t * (2.02094576023350569471e+00 +
                                     t * (-6.88283971605453293030e-01 + t * 7.70381505559019352791e-02)));
    return p / q;
}

// Vectors of four doubles, four floats and their masks: the tile lanes'
// arc cosines, four at a time.
typedef double quaddouble __attribute__((vector_size(4 * sizeof(double))));
typedef float quadfloat __attribute__((vector_size(4 * sizeof(float)), may_alias));
typedef int32_t quadmask __attribute__((vector_size(4 * sizeof(int32_t))));

template <typename D>
[[gnu::always_inline]] inline D squareroot(D z) {
    if constexpr (std::is_same_v<D, double>) {
        return std::sqrt(z);
    } else {
        for (int k = 0; k < int(sizeof(D) / sizeof(double)); ++k) z[k] = std::sqrt(z[k]);
        return z;
    }
}

// acos(x) / pi in double precision, within a few units of 2^-52, for x
// inside (-1, 1); for a double or four at once.  acos(x) = pi/2 - asin(x)
// for |x| < 1/2, else acos(|x|) = 2 asin(sqrt((1 - |x|) / 2)).
template <typename D>
[[gnu::always_inline]] inline D fastarccos(D x) {
    constexpr double kv_pi = 3.14159265358979311600e+00, kv_halfpi = 1.57079632679489655800e+00;
    constexpr double kv_invpid = 0.318309886183790671538;
    const D a = x < 0.0 ? -x : x;
    const auto big = a >= 0.5;
    // z is never negative.
    const D z = big ? (1.0 - a) * 0.5 : x * x;
    const D s = big ? squareroot(z) : x;
    const D half = s + s * asinratio(z);
    return (big ? (x < 0.0 ? kv_pi - 2.0 * half : 2.0 * half) : kv_halfpi - half) * kv_invpid;
}

// The fast route's value p settles the float when the float is the same at
// 2^-40 (relative) on either side: the true value, and the exact route's
// (itself within one unit of 2^-52), lie between, where every value rounds
// to that float.
constexpr double kv_arccosmargin = 0x1p-40;

// acos(r) / pi by the fast route, `settled` when it is bit for bit what
// `exactarccosdistance` gives; r outside (-1, 1) is never settled.
inline float fastarccosdistance(float r, bool& settled) {
    const double x = r;
    const double p = fastarccos(x);
    const float f = static_cast<float>(p);
    settled = (x < 1.0) & (x > -1.0) & (static_cast<float>(p * (1.0 - kv_arccosmargin)) == f) &
              (static_cast<float>(p * (1.0 + kv_arccosmargin)) == f);
    return f;
}

// acos(r) / pi for r strictly inside (-1, 1), as `exactarccosdistance`
// gives it at a fraction of its cost (the hottest step of correlation
// distances); the rare unsettled cases take the exact route.
inline float arccosdistance(float r) {
    bool settled;
    const float f = fastarccosdistance(r, settled);
    return settled ? f : exactarccosdistance(r);
}

// The Euclidean distance from a sum of squared differences over the shared
// experiments.
inline float euclideanof(float s, bool shared) {
    if (!shared) return kv_missing;
    return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

// The scalar product r over the shared experiments rescaled to them by the
// squared parts f, e of the two norms outside them; false (distance 1) when
// nothing is shared or one norm lies (nearly) wholly outside.
inline bool rescaledcorrelation(float& r, float f, float e, bool shared) {
    if (!shared) return false;
    if (1.0f - f < 1e-7f || 1.0f - e < 1e-7f) return false;
    if (f != 0.0f && e != 0.0f)
        r = static_cast<float>(r / std::sqrt(static_cast<double>(1.0f - f) * static_cast<double>(1.0f - e)));
    else if (f != 0.0f)
        r = static_cast<float>(r / std::sqrt(static_cast<double>(1.0f - f)));
    else if (e != 0.0f)
        r = static_cast<float>(r / std::sqrt(static_cast<double>(1.0f - e)));
    return true;
}

// The correlation distance from the scalar product r over the shared
// experiments and the squared parts f, e of the two norms outside them:
// 1 where `rescaledcorrelation` says so, else what `completecorrelationof`
// (below) gives for the rescaled product.
inline float correlationof(float r, float f, float e, bool shared) {
    if (!rescaledcorrelation(r, f, e, shared)) return 1.0f;
    float d;
    if (arccosactive()) {
        if (r >= 1.0f)
            d = 0.0f;
        else if (r > -1.0f)
            d = arccosdistance(r);
        else
            d = 1.0f;
    } else {
        d = (1.0f - r) * 0.5f;
    }
    return d < 0.0f ? 0.0f : d;
}

// The correlation distance of complete profiles from their scalar product.
inline float completecorrelationof(float r) {
    if (arccosactive()) {
        if (r >= 1.0f) return 0.0f;
        if (r <= -1.0f) return 1.0f;
        return arccosdistance(r);
    }
    const float d = (1.0f - r) * 0.5f;
    return d < 0.0f ? 0.0f : d;
}

inline float euclidean(const float* p, const float* q, uint32_t m) {
    float s = 0.0f;
    if (completedata) {
        for (uint32_t j = 0; j < m; ++j) {
            const float d = p[j] - q[j];
            s += d * d;
        }
        return euclideanof(s, true);
    }
    bool shared = false;
    for (uint32_t j = 0; j < m; ++j) {
        if (ismissing(p[j]) || ismissing(q[j])) continue;
        const float d = p[j] - q[j];
        s += d * d;
        shared = true;
    }
    return euclideanof(s, shared);
}

inline float correlation(const float* p, const float* q, uint32_t m) {
    float r = 0.0f;
    if (completedata) {
        for (uint32_t j = 0; j < m; ++j) r += p[j] * q[j];
        return completecorrelationof(r);
    }

    // Both profiles have length one over all their present values; f and e
    // are the parts of the two norms that lie outside the shared
    // experiments, by which r is rescaled to the shared ones.
    float f = 0.0f, e = 0.0f;
    bool shared = false;
    for (uint32_t j = 0; j < m; ++j) {
        const bool hp = ispresent(p[j]);
        const bool hq = ispresent(q[j]);
        if (hp && hq) {
            r += p[j] * q[j];
            shared = true;
        } else if (hp) {
            f += p[j] * p[j];
        } else if (hq) {
            e += q[j] * q[j];
        }
    }
    return correlationof(r, f, e, shared);
}

}  // namespace distanceformula
