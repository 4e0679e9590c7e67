// Eigen decomposition of a real symmetric matrix by the cyclic Jacobi method
// (principal component analysis, covariance conditioning of the mixture
// model).  Its cost grows with n^3 per sweep: symmetric_eigen.h chooses it
// for small matrices and the library's solver for large ones.
//
// Input `a`: an n x n matrix of the shape of matrix.h (row pointers); only
// its diagonal and upper triangle are read.  On return the elements above
// the diagonal are destroyed; the diagonal and the lower triangle are kept.
// Output: d[k] the k-th eigenvalue (in no particular order) and column k of
// `v` (v[i][k], i = 0..n-1) its unit eigenvector; d holds n doubles, v is an
// n x n matrix.
//
// Result: the number of rotations performed (0 for a matrix that is already
// diagonal), or -1 on failure: no convergence within 128 sweeps (after the
// message "Error: too many iterations in PCA calculus."), a matrix holding a
// value that is not a number (no message; the caller reports), or no memory
// for the two work vectors.  On failure d and v hold the state reached.
//
// Threads: no shared state.
#pragma once

#include <cstdint>

int32_t jacobieigen(double** a, int32_t n, double* d, double** v);
