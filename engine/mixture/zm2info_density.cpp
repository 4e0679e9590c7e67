// Density functions of the mixture model and the unit-sphere area (the
// `zm2info` class itself is in zm2info.cpp).
#include "engine/mixture/zm2info.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
