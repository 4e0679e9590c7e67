// Square matrices of doubles: covariance matrices of the Gaussian-mixture
// model (inverses, determinants) and the principal component analysis.
//
// A matrix of size n is a table of n row pointers, each row its own block of
// n doubles: m[row][column].  A vector is a block of n doubles.  Every
// routine takes n explicitly and trusts it against the storage.
//
// Routines that need scratch space accept a work matrix of size n (or null):
// with one they allocate nothing, which keeps the mixture evaluation, which
// inverts one covariance matrix per group in every evaluation, free of
// allocations.  Without one they allocate and free their own.
//
// The eliminations do not exchange rows: a zero pivot means "singular" even
// for a regular matrix that would need an exchange (e.g. [[0, 1], [1, 0]]).
// Covariance matrices, the only callers' matrices, are symmetric and
// non-negative definite, whose pivots are 0 only when they are singular.
//
// Sums are accumulated term by term in increasing index order.
// Threads: no shared state; any thread may call with its own matrices.
#pragma once

#include <cstdint>

// A new n x n matrix, contents undefined; null when memory is exhausted.
double** matalloc(int32_t n);
// Frees every row and the row table; a null matrix is ignored.
void matfree(int32_t n, double** m);
// target = source, row by row.
void matcopy(int32_t n, double** target, double* const* source);
// Copies n floats; nothing when either vector is not allocated (a table the
// settings leave out).
void copyfloats(float* to, const float* from, uint32_t n);
// Removes row i and column i in place: rows behind i move up one row and, in
// the first n - 1 rows, columns behind i move left; the caller then uses the
// matrix as size n - 1 (and still frees it with size n).  Nothing happens
// when i is n - 1 or more, or negative.
void matremoverowcol(int32_t n, double** m, int32_t i);
// The determinant of m (m unchanged); 0 on a zero pivot.  0 also when the
// work matrix cannot be allocated.
double matdeterminant(int32_t n, double* const* m, double** work);
// Inverts m into `result` and returns the determinant.  Returns 0 when a
// pivot is below 1e-300 in magnitude or not a number (singular; `result`
// then holds a partial computation), or when the work matrix cannot be
// allocated.
double matinverse(int32_t n, double* const* m, double** result, double** work);
// c = a x b; the work matrix receives the transpose of b.  `c` may not be
// `a`; it may be `b`.  False (c unchanged) when the work matrix cannot be
// allocated.
bool matmultiply(int32_t n, double* const* a, double* const* b, double** work, double** c);
// c[i][j] = a[i][j] x v[j]  (c may be a).
void matscalecolumns(int32_t n, double* const* a, const double* v, double** c);
// r[i] = sum over j of a[i][j] x v[j]  (r may not be v).
void matmulvector(int32_t n, double* const* a, const double* v, double* r);
// *result = sum over i of a[i] x b[i].
void vecdot(int32_t n, const double* a, const double* b, double* result);
// Cholesky factor, in place, of the symmetric matrix held row-major in `l`
// (n x n; only the lower triangle is read): afterwards the lower triangle
// holds L with a = L L^T and *logdet = ln det a, taken from the pivots so
// that it cannot underflow at high dimension.  False when a pivot is not
// positive (a not positive definite, or not a number).
bool matcholesky(int32_t n, double* l, double* logdet);
