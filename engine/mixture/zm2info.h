// `zm2info`: the statistics of one cluster under the Gaussian-mixture
// criterion (`groupinfo` -> `chipinfo` -> `zm2info` -> `zm3info`), and the
// density functions of the mixture model and the area of the unit sphere.
//
// A `zm2info` is a `chipinfo` (mean profile, name, spread, flags) that also
// holds the cluster's Gaussian: mixing weight, per-experiment variances or a
// full covariance matrix with its inverse, the constant of its log-density,
// and the values of the EM fit.  Without the individual's mixture model, or
// without its Gaussian evaluation, the operations behave as `chipinfo`'s.
//
// Data shapes: d = `curmatrix.nbrmeasures`; vectors hold d floats,
// matrices are d x d (matrix.h), allocated by `allocmodel` (the individual's
// preparation) and freed by `freemodel` or the destructor.  Variances and
// covariances are in scaled units (differences times the scale factor s).
//
// Threads: a `zm2info` belongs to one individual and is used only by the
// thread that holds it.  The density functions run on every thread at once.
//
// The distance cache fills the lines of a mixture individual with these
// functions: entry i of group g's line is the log-density of gene i's
// profile under g's Gaussian (or, for count data, the log-likelihood of its
// counts).  The mixture instance uses the unit-sphere area for the volume of
// its uniform noise component.
//
// Data: every vector has d = `curmatrix.nbrmeasures` entries; a profile or a
// mean entry of 1e30 is missing (`ismissing`).  Differences are scaled by
// the model's scale factor s (`gmixmodel.scalefactor`): y_j = s (x_j - m_j).
// Variances and covariances are in scaled units.  `completedata` set means
// no entry is missing and the missing-value tests are skipped.
//
// Everything is computed in log space: a log-density never overflows or
// underflows whatever the experiment count (up to 511) and the variances.
//
// Threads: the functions read the model constants (read-only during a run)
// and their arguments only; every thread may call them at once.
#pragma once

#include <atomic>
#include <cmath>

#include <cstdint>

#include "engine/stats/cluster_statistics.h"

// Log-density of the fixed value for a profile that cannot be evaluated
// under a full covariance (reduced covariance singular or nearly so).
constexpr float kv_gmixunlikely = -600.0f;

// Diagonal Gaussian.  variances: d positive values v_j; offset: the
// cluster's log-density offset, 1/2 sum ln v_j + 1/2 d ln 2 pi.
// Complete: -1/2 sum y_j^2 / v_j - offset.  With k experiments skipped
// (missing in the profile or the mean), the density of the marginal over
// the d - k others: -1/2 sum - 1/2 (sum ln v_j over the used + (d - k) ln 2 pi).
void diagonallogdensity(float* out, const float* mean, const float* variances, const float* profile, double offset);
// e^x, with the arguments at or below -760 (whose exponential is 0, below
// the smallest subnormal) answered without the library's underflow path,
// which the log-sums of genes far from most clusters would take at nearly
// every term; and e^0 = 1 (a gene's only term within reach of its
// log-sum gives it) without the call.  Inline: the log-sums call it for
// every gene and cluster.
inline double expornothing(double x) { return x <= -760.0 ? 0.0 : x == 0.0 ? 1.0 : std::exp(x); }

// sum + e^x for a running log-sum's sum (at least 1: its largest term is
// 1) and x <= 0.  Below x = -38, e^x < 2^-54, less than half a unit in the
// last place of any sum of at least 1, so the addition rounds back to the
// sum itself: the exponential is not taken, the result is the same to the
// bit.  Most terms of a gene's log-sum lie that far below its largest.
inline double addtologsum(double sum, double x) { return x < -38.0 ? sum : sum + expornothing(x); }

// The same for the genes `genes[0..count)`: out[genes[k]] gets the log-density
// of profiles[genes[k]], each equal to diagonallogdensity's to the last bit.
void diagonallogdensities(float* out, const uint32_t* genes, uint32_t count, float* const* profiles,
                          const float* mean, const float* variances, double offset);

// Full Gaussian.  covariance and inverse: d x d (matrix.h); `centre` is not
// used.  Without missing entries: -1/2 y^T C^-1 y - offset.  Otherwise the
// covariance reduced to the c experiments present in both is factorised:
// when its log-determinant is at least ln(1e-150) the result is
// -1/2 y^T C_red^-1 y - offset (the full offset), else the work log gets
// "%uD det %g" and the result is kv_gmixunlikely.
void fulllogdensity(float* out, const float* mean, double* const* covariance, const float* centre,
                    const float* profile, double* const* inverse, double offset);

// Count data: with t the gene's ratio sum, over experiments present in both,
// e = max(m_j t, v_min), f = t x_j: sum of f ln e - e - lnfactorial(f).
// `variances` is not used.
void countloglikelihood(float* out, const float* mean, const float* variances, const float* profile,
                        double ratiosum);

// Sum of ln a over a = x, x - 1, x - 2, ... while a > 1 (0 for x <= 1);
// x need not be whole: lnfactorial(2.5) = ln 2.5 + ln 1.5.
double lnfactorial(double x);

// Area of the unit sphere in d dimensions, 2 pi^(d/2) / Gamma(d/2) (1 for
// d < 2), and its natural logarithm (0 for d < 2).  The logarithm is
// finite for every d; the area itself underflows to 0 for very large d.
double logunitspherearea(uint32_t d);
double unitspherearea(uint32_t d);

// ---- the cluster statistics --------------------------------------------------

class zm2info : public chipinfo {
public:
    // The chip statistics; no vectors or matrices; weight 1.0.
    zm2info();
    ~zm2info() override;

    groupinfo* newobject() override;
    void destroy() override;
    // `chipinfo::copyfrom`, then under the mixture model the variances;
    // with Gaussian evaluation the offset, standard deviations and (when
    // correlated) both matrices; without it (the obsolete slow path, which
    // says so) the EM means and the covariance or EM variances and standard
    // deviations.  Always the weight and the count at selection.
    void copyfrom(const groupinfo* other) override;
    // Refreshes the Gaussian from the members and sets `valid`; never
    // fails: a singular or degenerate cluster gets the default Gaussian of
    // variance (s r_j)^2 v_min per experiment.
    void recompute() override;
    // Gene obj's profile standardised by this cluster: c_j + (x_j - c_j) /
    // sigma_j (0 where sigma_j is 0, missing where x_j is), then of unit
    // length under the unit-norm setting.  Without the mixture model the
    // gene's distance profile.
    void getmean(float* out, uint32_t obj) override;

    // Fills `cov` from the given members (the cluster's own when `members` is
    // null or n is 0): the full matrix with correlated Gaussians or `force`,
    // else its diagonal.  Nothing without an allocated matrix.
    virtual void covariance(bool force, const uint32_t* members, uint32_t n);

    // Makes the vectors for d experiments and, with `full`, both matrices;
    // false when memory is short (what was made stays for `freemodel`).
    bool allocmodel(uint32_t d, bool full);
    void freemodel();

    double** cov = nullptr;     // full covariance (correlated Gaussians)
    double** invcov = nullptr;  // its inverse
    uint32_t matsize = 0;       // d the matrices were made with; 0 when none
    float* variances = nullptr;
    float* stddevs = nullptr;
    float* emvariances = nullptr;
    float* emmeans = nullptr;
    double weight = 1.0;           // mixing weight
    double* posterior = nullptr;   // per gene the EM posterior, after a fast pass its log (thread work)
    double logoffset = 0.0;        // 1/2 ln det + 1/2 d ln 2 pi, subtracted from every log-density
    double offsetaccu = 0.0;       // working value of recompute
    double posteriorsum = 0.0;     // sum of `posterior` in the last EM pass
    // Size when the groups were last selected (atomic for the same reason
    // as `injectable`).
    std::atomic<uint32_t> selectioncount{0};
    uint8_t touched = 0;           // a gene entered or left since the flag was cleared
    // The next `copyfrom` leaves the statistics as they are: the local
    // search's restore found them equal to the source's (set and cleared
    // around one copy of the grouping).
    uint8_t keptbycopy = 0;

private:
    // The centre the Gaussian is fitted around: arcsine mean or mean.
    const float* centre() const;
    // As `chipinfo::memberschanged`; the group is also marked touched, and
    // while the individual's bulk-move flag is set no mean is touched (the
    // operator recomputes them afterwards).
    void memberschanged(bool entered) override;
    void copysinglemember(uint32_t obj);
    void defaultcovariance();
    void recomputefull(const uint32_t* members, uint32_t n);
    void recomputediagonal(const uint32_t* members, uint32_t n);
};

// The mixture statistics that `info` is, or null (a plain `chipinfo`, or
// none): the conversion the mixture layer makes in its loops.
inline zm2info* zm2infoof(chipinfo* info) {
    return info && info->mixturestats ? static_cast<zm2info*>(info) : nullptr;
}
