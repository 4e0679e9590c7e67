// Eigen decomposition of a real symmetric matrix, by whichever solver is
// the faster for its order: the cyclic Jacobi method (jacobi_eigen.h) up to
// `kv_jacobimaxorder` rows, the LAPACK divide-and-conquer solver above
// that.  Jacobi costs several sweeps of n^3 work and a covariance of 511
// experiments takes it many seconds; the library's solver takes well under
// a tenth of a second there, while on the small matrices of the
// mixture model and of small datasets Jacobi is as fast and keeps its own
// results exactly.
//
// Input and output as `jacobieigen`: `a` an n x n matrix of the shape of
// matrix.h, only its diagonal and upper triangle read, the elements above
// the diagonal possibly destroyed, the diagonal and lower triangle kept;
// d[k] the k-th eigenvalue, column k of `v` its unit eigenvector.
//
// Result: >= 0 on success (0 when `a` is already diagonal: the diagonal as
// eigenvalues in index order and the unit vectors), -1 on failure (no
// convergence, a value that is not a number, no memory), as `jacobieigen`.
//
// Order and signs of the library's solver: eigenvalues largest first, and
// every eigenvector turned so that its entry of largest magnitude (the
// first of equal ones) is positive -- the orientation Jacobi gives on small
// matrices, where its columns stay close to the unit vectors they start
// from.  Callers sort by eigenvalue themselves, as they do after Jacobi.
//
// Threads: no shared state; calls of the library solver take turns.
#pragma once

#include <cstdint>

// Orders up to this are solved by Jacobi.
constexpr int32_t kv_jacobimaxorder = 32;

int32_t symmetriceigen(double** a, int32_t n, double* d, double** v);

// The library's solver alone, whatever the order (same contract).
int32_t libraryeigen(double** a, int32_t n, double* d, double** v);
