// Principal component analysis of the prepared dataset.
//
// The clustering views show genes and cluster centres on principal axes of
// the experiment space.  Data preparation computes the axes once per
// prepared dataset (`computepca`, not in class-marker mode) into
// `pcatable`, and every gene's coordinates on all axes into its `pcadata`;
// the clustering individual completes the coordinates of genes with missing
// values from their cluster's mean (`updatepcacoords`).
//
// Shape: d = `nbrmeasures` experiments (at most 511), g genes.  `pcatable`
// has d records sorted by eigenvalue, largest first; record k holds the
// unit eigenvector (first d entries of `axis`) and its share of the
// variance: eigenvalue / sum of the magnitudes of all eigenvalues, 0 for a
// negative eigenvalue.  The covariance of experiments k and l is taken over
// the genes present in both, centred by the per-experiment means over the
// genes present in each (a population covariance); an experiment pair that
// no gene has both values of has covariance 0.
//
// Beyond 32 experiments the eigen decomposition is the linear-algebra
// library's (symmetric_eigen.h) and the covariance sums and the gene
// coordinates are blocked matrix products; they add their terms in another
// order than the term-by-term loops of the smaller sizes, which can move a
// value in its last bits, never more.
//
// Ownership: `pcatable` is the process's (std::malloc), freed by
// `freepcatable`, null while there is none.  Threads: the run thread during
// data preparation, which spreads the products of more than 32 experiments
// over up to 8 short-lived threads of its own (partial sums added in a fixed
// order, so the result does not depend on how many ran); read by every view
// afterwards.
#pragma once

#include <cstdint>

#include "engine/data/gene_matrix.h"

class groupoide;

// One principal axis.
struct pcarecord {
    float axis[kv_maxmeasures];  // unit eigenvector; the first d entries are used
    double weight;               // eigenvalue, then its share of the variance
};

// The principal axes of the prepared dataset (d records), or null.
extern pcarecord* pcatable;
// Frees `pcatable` and nulls it.
void freepcatable();

// Computes `pcatable` and the `pcadata` coordinates of the first `nbrgenes`
// genes of `m` from their `data` values, and sets the missing-value flag of
// every gene with a missing value.  Prints "Computing PCA\n", "Covar matrix
// [%.1f secs].\n" and "PCA computed [%.1f secs].\n" (blue).  False, after
// "Can't compute PCA coordinates." (and without a table), when a gene has no
// `pcadata`, an experiment has no present value, memory is short or the
// eigen solver fails.  A covariance that is already diagonal is a success
// with the unit axes.
bool computepca(genematrix& m, uint32_t nbrgenes);

// The coordinate of profile x (d values) on `axis`: the sum of x[i] a[i]
// over the present x[i], using fill[i] instead where x[i] is missing and a
// fill profile with a present fill[i] is given.  A magnitude below 1e-38 is
// returned as 0.
float pcaproject(const float* x, const pcarecord& axis, uint32_t d, const float* fill);

// For every group in use of a clustering individual whose coordinates are
// not valid: the coordinates of its mean, and those of its members with
// missing values (their profile completed by the mean, then divided by its
// length); the group is then valid.  Returns the number of groups.  Does
// nothing for groups without coordinate vectors, or without `pcatable`.
uint32_t updatepcacoords(groupoide* indi);
