// The `zm2info` class: the Gaussian of one cluster of a mixture individual.
#include "engine/mixture/zm2info.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/groupoide.h"
#include "engine/core/jacobi_eigen.h"
#include "engine/core/matrix.h"
#include "engine/core/messages.h"
#include "engine/stats/chipindi_data.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2instance.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Only makes the wide routine available at compile time. Its AVX-512 instructions are enabled for
// that one function, so whether it may run is decided at run time by `profilewidekernelson()` in
// `recomputediagonal`.
#define ZM_WIDEVARIANCES 1
#endif

namespace {

// Per experiment j the sum of (s (x_j - c_j))^2 over the members' profiles,
// member by member in their order, and the count of members skipped there
// (x_j or c_j missing; nothing is skipped with complete data): experiments
// from `j0` on.
void variancesums(double* v, uint32_t* misses, const uint32_t* members, uint32_t n, float* const* profiles,
                  const float* c, double s, uint32_t j0, uint32_t d) {
    // Both `v` and `misses` are added to, not set, so the caller hands in zeroed arrays. With `j0`
    // equal to `d` the inner loop does nothing.
    for (uint32_t k = 0; k < n; ++k) {
        const float* x = profiles[members[k]];
        for (uint32_t j = j0; j < d; ++j) {
            // A missing entry is the ordinary number 1e30, so without this test it would enter the
            // sum as a huge square. The count lets the caller divide by the members really used.
            if (!completedata && (ismissing(x[j]) || ismissing(c[j]))) {
                ++misses[j];
                continue;
            }
            const double y = s * (double(x[j]) - c[j]);
            v[j] += y * y;
        }
    }
}

#ifdef ZM_WIDEVARIANCES
// The same for whole vectors of eight experiments (returns where they end),
// each lane the plain loop's steps in its order: the sums are added by the
// rounding-mode form, which the compiler never fuses with the square.
__attribute__((target("avx512f"))) uint32_t widevariancesums(double* v, uint32_t* misses, const uint32_t* members,
                                                              uint32_t n, float* const* profiles, const float* c,
                                                              double s, uint32_t d) {
    // Only full vectors are handled: with d = 21 this is 16, and `variancesums` must take
    // experiments 16 to 20. With d below 8 it is 0 and nothing is done here.
    const uint32_t whole = d / 8 * 8;
    const __m512d scale = _mm512_set1_pd(s);
    const __m256 missing = _mm256_set1_ps(kv_missing);
    for (uint32_t j0 = 0; j0 < whole; j0 += 8) {
        const __m256 cf = _mm256_loadu_ps(c + j0);
        const __m512d cj = _mm512_maskz_cvtps_pd(0xFF, cf);
        // One bit per experiment, clear where the centre is missing. Such an experiment is then
        // skipped for every member, whatever the profile holds.
        const __mmask8 centre = completedata ? __mmask8(0xFF)
                                             : __mmask8(_mm256_movemask_ps(_mm256_cmp_ps(cf, missing, _CMP_NEQ_UQ)));
        __m512d sum = _mm512_loadu_pd(v + j0);
        __m512i skipped = _mm512_setzero_si512();
        for (uint32_t k = 0; k < n; ++k) {
            const __m256 xf = _mm256_loadu_ps(profiles[members[k]] + j0);
            const __mmask8 use =
                completedata ? __mmask8(0xFF)
                             : __mmask8(centre & _mm256_movemask_ps(_mm256_cmp_ps(xf, missing, _CMP_NEQ_UQ)));
            // Computed for all eight lanes, missing ones included: 1e30 squared still fits a
            // double, and the mask on the addition below keeps the result out of the sum.
            const __m512d y = _mm512_mul_pd(scale, _mm512_sub_pd(_mm512_maskz_cvtps_pd(0xFF, xf), cj));
            sum = _mm512_mask_add_round_pd(sum, use, sum, _mm512_mul_pd(y, y), _MM_FROUND_CUR_DIRECTION);
            // The complement of `use` adds one miss in exactly the lanes where the sum was left
            // alone, so used plus missed equals n in each lane.
            skipped = _mm512_mask_add_epi64(skipped, __mmask8(~use), skipped, _mm512_set1_epi64(1));
        }
        _mm512_storeu_pd(v + j0, sum);
        alignas(64) int64_t counts[8];
        _mm512_store_si512(counts, skipped);
        for (uint32_t l = 0; l < 8; ++l) misses[j0 + l] += uint32_t(counts[l]);
    }
    // The caller passes this on as `j0`, so that the plain loop starts at the first experiment not
    // yet summed.
    return whole;
}
#endif

void copymatrix(double** to, double* const* from, uint32_t n) {
    if (to && from) matcopy(int32_t(n), to, from);
}

// The default variance of experiment j: (s r_j)^2 v_min.
double defaultvariance(uint32_t j) {
    // The range is scaled before squaring, which puts the result in the same scaled units as the
    // fitted variances. With s = 2, a range of 3 and a factor of 0.01 it is 6 * 6 * 0.01 = 0.36.
    const double sr = gmixmodel.scalefactor * gmixmodel.attrrange[j];
    return sr * sr * gmixmodel.minvarfactor;
}

}  // namespace

zm2info::zm2info() {
    objsize = sizeof(zm2info);
    // `zm2infoof` casts statically on the strength of this flag, so it may be set only in objects
    // that really are a `zm2info` or derived from it.
    mixturestats = 1;
}

zm2info::~zm2info() { freemodel(); }

groupinfo* zm2info::newobject() {
    auto* z = new (std::nothrow) zm2info();
    if (z) z->objsize = sizeof(zm2info);
    return z;
}

// The object must have come from `new`, as `newobject` makes it, and must not be touched after
// this call.
void zm2info::destroy() { delete this; }

bool zm2info::allocmodel(uint32_t d, bool full) {
    // Releasing first makes a repeated call, perhaps with another d, replace the old arrays
    // instead of leaking them.
    freemodel();
    variances = allocvalues(d);
    stddevs = allocvalues(d);
    emvariances = allocvalues(d);
    emmeans = allocvalues(d);
    if (!variances || !stddevs || !emvariances || !emmeans) return false;
    if (full) {
        // Set before the matrices are made, so that `freemodel` knows the right size even if only
        // one of the two allocations succeeded.
        matsize = d;
        cov = matalloc(int32_t(d));
        invcov = matalloc(int32_t(d));
        if (!cov || !invcov) return false;
    }
    return true;
}

void zm2info::freemodel() {
    for (float** v : {&stddevs, &variances, &emvariances, &emmeans}) {
        std::free(*v);
        *v = nullptr;
    }
    // The matrices are released with the size they were made with, so `matsize` may be cleared
    // only afterwards. Nulling the pointers lets the destructor run after an explicit call without
    // freeing twice. `posterior` is not released here.
    matfree(int32_t(matsize), cov);
    matfree(int32_t(matsize), invcov);
    cov = invcov = nullptr;
    matsize = 0;
}

const float* zm2info::centre() const {
    const chipindidata* od = owner();
    // The result can be null, and the callers test for that. It must be the same choice as in the
    // density hooks, or the Gaussian would be evaluated around another centre than it was fitted
    // to.
    return od && od->arcsinevalues ? mean.asinmean : mean.mean;
}

// ---- copy ---------------------------------------------------------------------------

void zm2info::copyfrom(const groupinfo* otherinfo) {
    // The flag works for one call only: it is cleared here and the whole copy is skipped, the base
    // class part, weight and selection count included.
    if (keptbycopy) {
        keptbycopy = 0;
        return;
    }
    chipinfo::copyfrom(otherinfo);
    const auto* other = sameclassinfo<zm2info>(this, otherinfo);
    if (!other || other == this) return;
    const chipindidata* od = owner();
    const uint32_t d = curmatrix.nbrmeasures;
    // The smaller of the two sizes, so a copy never runs past either matrix. It is 0 when one side
    // has none.
    const uint32_t n = std::min(matsize, other->matsize);
    // The settings of the receiving individual, not those of the source, decide which parts of the
    // Gaussian are copied.
    if (od && od->mixturemodel) {
        copyfloats(variances, other->variances, d);
        if (od->gaussianeval) {
            // The offset contains the log determinant of these variances or matrices, so it has to
            // travel with them. A density taken with another cluster's offset would be wrong by a
            // constant.
            logoffset = other->logoffset;
            copyfloats(stddevs, other->stddevs, d);
            if (od->correlated) {
                copymatrix(cov, other->cov, n);
                copymatrix(invcov, other->invcov, n);
            }
        } else {
            showmsg(-1, "Obsolete slow code.");
            copyfloats(emmeans, other->emmeans, d);
            if (od->correlated) {
                copymatrix(cov, other->cov, n);
            } else {
                copyfloats(emvariances, other->emvariances, d);
                copyfloats(stddevs, other->stddevs, d);
            }
        }
    }
    weight = other->weight;
    // Stored only when it differs, like the injectable marks: a store to the
    // atomic is a full barrier, dearer than the rest of the copy.
    const uint32_t count = other->selectioncount.load(std::memory_order_relaxed);
    if (selectioncount.load(std::memory_order_relaxed) != count) selectioncount = count;
}

// ---- membership changes ------------------------------------------------------------

void zm2info::memberschanged(bool entered) {
    chipindidata* od = owner();
    const group* g = entry->grp;
    forgetderived(entered);
    touched = 1;
    // Done ahead of the bulk-move exit, so the sole remaining member is reset during bulk moves as
    // well.
    if (g->count == 1 && od) od->resetnearest(g->run[0]);
    // A bulk move recomputes the changed means once at its end.
    if (od && od->bulkmove) return;
    // A group that has just become empty matches neither branch and keeps its last mean.
    if (g->count >= 2) {
        if (od && od->meanprofiles) updategroupmean(mean, g, od->meanprofiles, false);
    } else if (g->count == 1) {
        copysinglemember(g->run[0]);
    }
}

void zm2info::copysinglemember(uint32_t obj) {
    chipindidata* od = owner();
    const uint32_t m = mean.length;
    const float* p = od && od->meanprofiles && obj < od->objectcount() ? od->meanprofiles[obj] : nullptr;
    copyfloats(mean.mean, p, m);
    // With one member the sums and the mean are both the profile itself, so no averaging is
    // needed.
    copyfloats(mean.sums, p, m);
    const objdatatype* gene = obj < curmatrix.objdata.size() ? curmatrix.objdata[obj] : nullptr;
    // Each count becomes 0 or 1. The gene's own counts decide where it has them, otherwise whether
    // the profile entry is present.
    if (mean.counts && p)
        for (uint32_t j = 0; j < m; ++j)
            mean.counts[j] = gene && gene->count ? (gene->count[j] > 0 ? 1u : 0u) : (ispresent(p[j]) ? 1u : 0u);
    if (gene) {
        copyfloats(mean.asinmean, gene->asindata, m);
        if (curmatrix.unitnormactive) copyfloats(mean.squares, gene->squares, m);
    }
    mean.reserved = 0;
    // One member has no scatter around its own profile, so both measures of it are exactly zero.
    variance = 0.0f;
    spread = 0.0f;
}

// ---- the Gaussian ---------------------------------------------------------------------

void zm2info::covariance(bool force, const uint32_t* members, uint32_t n) {
    if (!cov) return;
    const group* g = entry ? entry->grp : nullptr;
    // Either a null list or a zero count selects the cluster's own members. A group without a
    // member array counts as empty.
    if (!members || n == 0) {
        members = g ? g->run : nullptr;
        n = g && g->run ? g->count : 0;
    }
    const uint32_t d = std::min(curmatrix.nbrmeasures, matsize);
    for (uint32_t j = 0; j < d; ++j) std::fill(cov[j], cov[j] + d, 0.0);
    // Fewer than two members leave no n - 1 to divide by, so a plain diagonal is set instead.
    // `recomputefull` asks for at least two members before calling and does not come this way.
    if (n <= 1) {
        for (uint32_t j = 0; j < d; ++j) cov[j][j] = gmixmodel.scalefactor;
        return;
    }
    const chipindidata* od = owner();
    const float* c = centre();
    // Leaves the matrix all zero. `recomputefull` then finds no positive eigenvalue and falls back
    // to the default Gaussian.
    if (!od || !od->distprofiles || !c) return;
    const bool full = force || od->correlated;
    const bool arcsine = od->arcsinevalues != 0;
    const double s = gmixmodel.scalefactor;
    std::vector<double> y(d);
    std::vector<uint32_t> misses(size_t(d) * d, 0);
    for (uint32_t k = 0; k < n; ++k) {
        const float* x = od->distprofiles[members[k]];
        for (uint32_t j = 0; j < d; ++j) {
            const bool gone = !completedata && (ismissing(x[j]) || ismissing(c[j]));
            // NaN marks a missing difference for the pair loop below, which then needs to test
            // only `y` and not the profile and centre again.
            y[j] = gone ? NAN : (arcsine ? 1.0 : s) * (double(x[j]) - c[j]);
        }
        // In diagonal mode `l` takes the single value j, so the other elements keep the zeros set
        // above. In full mode both triangles are summed.
        for (uint32_t j = 0; j < d; ++j)
            for (uint32_t l = full ? 0 : j; l < (full ? d : j + 1); ++l) {
                if (std::isnan(y[j]) || std::isnan(y[l]))
                    ++misses[j * d + l];
                else
                    cov[j][l] += y[j] * y[l];
            }
    }
    for (uint32_t j = 0; j < d; ++j)
        for (uint32_t l = full ? 0 : j; l < (full ? d : j + 1); ++l) {
            // Misses are counted per pair, as a pair drops out when either experiment is missing.
            // For n = 10, m = 3 divides by 6 and m = 8 by 1, while m = 9 fails 8.99 > m and takes
            // the value from the ranges, since one usable member gives no covariance.
            const uint32_t m = misses[j * d + l];
            if (m == 0)
                cov[j][l] /= double(n - 1);
            else if (double(n) - 1.01 > double(m))
                cov[j][l] /= double(n - m - 1);
            else
                cov[j][l] = gmixmodel.minvarfactor * gmixmodel.attrrange[j] * gmixmodel.attrrange[l];
        }
}

void zm2info::defaultcovariance() {
    const uint32_t d = std::min(curmatrix.nbrmeasures, matsize);
    double logdet = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        std::fill(cov[j], cov[j] + d, 0.0);
        std::fill(invcov[j], invcov[j] + d, 0.0);
        // Must be positive, because both its inverse and its logarithm are taken. A zero range or
        // variance factor would make them infinite.
        const double v = defaultvariance(j);
        cov[j][j] = v;
        invcov[j][j] = 1.0 / v;
        logdet += std::log(v);
    }
    logoffset = 0.5 * logdet + gmixmodel.halflognormaliser;
}

void zm2info::recomputefull(const uint32_t* members, uint32_t n) {
    const int32_t d = int32_t(std::min(curmatrix.nbrmeasures, matsize));
    // Stays false on every failing path: too few members, no memory, no eigenvalues, none
    // positive, or an offset that is not finite. All of them end in the default Gaussian.
    bool done = false;
    if (n >= 2 && d > 0) {
        covariance(false, members, n);
        double** a = matalloc(d);
        double** v = matalloc(d);
        std::vector<double> lambda(size_t(d), 0.0);
        if (a && v) {
            // The decomposition gets a copy, because `cov` must keep the fitted values: they
            // remain the final matrix when no eigenvalue is raised.
            matcopy(d, a, cov);
            if (jacobieigen(a, d, lambda.data(), v) >= 0) {
                double top = 0.0;
                for (double l : lambda)
                    if (l > top) top = l;
                if (top > 0.0) {
                    // Eigenvalues below 1 % of the largest are raised: the
                    // conditioned matrix is positive definite, its log
                    // determinant the sum of the logs of the eigenvalues
                    // (no product that could underflow), and its inverse
                    // V diag(1 / lambda) V^T.
                    bool raised = false;
                    double logdet = 0.0;
                    for (double& l : lambda) {
                        // With eigenvalues 4 and 0.01 the floor is 0.04 and the second is raised
                        // to it, so the ratio of largest to smallest is at most 100. Pairwise
                        // skipping of missing entries can also give negative eigenvalues, which
                        // are raised the same way.
                        if (l < 0.01 * top) {
                            l = 0.01 * top;
                            raised = true;
                        }
                        logdet += std::log(l);
                    }
                    for (int32_t i = 0; i < d; ++i)
                        for (int32_t j = 0; j < d; ++j) {
                            double c = 0.0, ic = 0.0;
                            for (int32_t k = 0; k < d; ++k) {
                                c += v[i][k] * lambda[size_t(k)] * v[j][k];
                                ic += v[i][k] * v[j][k] / lambda[size_t(k)];
                            }
                            // Rebuilt only when an eigenvalue changed, which spares an unchanged
                            // covariance the rounding of the product. The inverse is needed either
                            // way.
                            if (raised) cov[i][j] = c;
                            invcov[i][j] = ic;
                        }
                    logoffset = 0.5 * logdet + gmixmodel.halflognormaliser;
                    done = std::isfinite(logoffset);
                }
            }
        }
        matfree(d, a);
        matfree(d, v);
    }
    // Overwrites `cov`, `invcov` and the offset together, so nothing half-computed from a failed
    // attempt survives.
    if (!done) defaultcovariance();
    valid = 1;
}

void zm2info::recomputediagonal(const uint32_t* members, uint32_t n) {
    const uint32_t d = curmatrix.nbrmeasures;
    const double s = gmixmodel.scalefactor;
    const chipindidata* od = owner();
    const float* c = centre();
    std::vector<double> v(d, 0.0);
    if (n < 2 || !od || !od->distprofiles || !c) {
        for (uint32_t j = 0; j < d; ++j) v[j] = defaultvariance(j);
    } else {
        std::vector<uint32_t> misses(d, 0);
        // Remains 0 when the wide routine is not compiled in or not switched on, and the plain
        // loop then covers every experiment.
        uint32_t j0 = 0;
#ifdef ZM_WIDEVARIANCES
        // Eight experiments to a vector where the distance kernels run wide.
        if (profilewidekernelson()) j0 = widevariancesums(v.data(), misses.data(), members, n, od->distprofiles, c, s, d);
#endif
        variancesums(v.data(), misses.data(), members, n, od->distprofiles, c, s, j0, d);
        double top = 0.0;
        std::vector<uint8_t> fromdata(d, 1);
        for (uint32_t j = 0; j < d; ++j) {
            // At least two usable members are needed: with n = 5, three misses divide by 1, while
            // four misses take the value from the experiment's range.
            const uint32_t m = misses[j];
            if (m == 0) {
                v[j] /= double(n - 1);
            } else if (m < n - 1) {
                v[j] /= double(n - m - 1);
            } else {
                const double r = gmixmodel.attrrange[j];
                v[j] = r * r * gmixmodel.minvarfactor;
                fromdata[j] = 0;
            }
            // Values taken from the range do not count towards the largest, so they cannot lift
            // the floor of the measured ones. With measured variances 2.0 and 0.005 the floor is
            // 0.02 and the second is raised to it.
            if (fromdata[j]) top = std::max(top, v[j]);
        }
        // (S_j / (n - 1) floored at 1 % of the largest is the same as
        // flooring the sums first.)
        for (uint32_t j = 0; j < d; ++j) v[j] = std::max(v[j], 0.01 * top);
    }
    // The determinant is compared in logs: a product of many small
    // variances underflows, its logarithm does not.
    auto logsum = [&]() {
        double l = 0.0;
        for (uint32_t j = 0; j < d; ++j) {
            // Written as a negation so that NaN is caught as well as zero. The result of minus
            // infinity sends the caller into the branch that applies the default variances.
            if (!(v[j] > 0.0)) return -HUGE_VAL;
            l += std::log(v[j]);
        }
        return l;
    };
    double l = logsum();
    // Identical members give all-zero variances and a 1 % floor of zero, so this is where they get
    // usable values. Variances are only raised here, never lowered, and the sum must be taken
    // again for the offset.
    if (!(l > gmixmodel.logmindeterminant)) {
        for (uint32_t j = 0; j < d; ++j) v[j] = std::max(v[j], defaultvariance(j));
        l = logsum();
    }
    // Taken from the double values, before they are rounded to float for storage.
    offsetaccu = 0.5 * l + gmixmodel.halflognormaliser;
    logoffset = offsetaccu;
    for (uint32_t j = 0; j < d; ++j) {
        if (variances) variances[j] = float(v[j]);
        if (stddevs) stddevs[j] = float(std::sqrt(v[j]));
    }
    valid = 1;
}

void zm2info::recompute() {
    chipindidata* od = owner();
    // The base class does the work when there is no Gaussian to fit.
    if (!od || !od->mixturemodel || !od->gaussianeval) {
        chipinfo::recompute();
        return;
    }
    if (groupoide* gd = grouping()) gd->claimthreaddata();
    const group* g = entry->grp;
    // A group without a member array counts as empty, which leads both routines to the default
    // Gaussian.
    const uint32_t n = g->run ? g->count : 0;
    if (od->correlated && cov && invcov)
        recomputefull(g->run, n);
    else
        recomputediagonal(g->run, n);
}

void zm2info::getmean(float* out, uint32_t obj) {
    chipindidata* od = owner();
    if (!od || !od->mixturemodel) {
        chipinfo::getmean(out, obj);
        return;
    }
    // Returns with `out` untouched, so the caller cannot rely on it having been filled.
    if (!od->distprofiles || obj >= od->objectcount()) return;
    const uint32_t d = curmatrix.nbrmeasures;
    const float* x = od->distprofiles[obj];
    const float* c = centre();
    double sq = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        if (ismissing(x[j])) {
            out[j] = kv_missing;
            continue;
        }
        const bool usable = c && stddevs && ispresent(c[j]) && stddevs[j] != 0.0f;
        // With centre 2, value 5 and standard deviation 1.5 this gives 2 + 3 / 1.5 = 4. An
        // experiment without a usable centre or deviation gives 0 and so adds nothing to the
        // length.
        out[j] = usable ? float(c[j] + (double(x[j]) - c[j]) / stddevs[j]) : 0.0f;
        sq += double(out[j]) * out[j];
    }
    // Entries 3 and 4 have length 5 and become 0.6 and 0.8. An all-zero profile is left alone, as
    // it has no length to divide by, and missing entries keep their marker, which a division would
    // destroy.
    if (runsettings.unitnorm && sq > 0.0) {
        const double len = std::sqrt(sq);
        for (uint32_t j = 0; j < d; ++j)
            if (ispresent(out[j])) out[j] = float(out[j] / len);
    }
}
