// The few routines of the optimised BLAS/LAPACK (the serial build, see the
// top CMakeLists.txt) that the engine calls, by their Fortran entry points:
// every argument by reference, matrices in column order, and the lengths of
// the character arguments passed last, as the Fortran compiler expects.
//
// The serial build keeps no locks of its own: a caller holds `blasguard()`
// for the whole of each call.
#pragma once

#include <cstddef>
#include <mutex>

inline std::mutex& blasguard() {
    static std::mutex guard;
    return guard;
}

extern "C" {
// Eigenvalues (ascending, in w) and, with jobz "V", the orthonormal
// eigenvectors (columns of a) of the symmetric matrix a; uplo names the
// triangle read.  A query with lwork = liwork = -1 returns the work sizes.
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, std::size_t jobzlen, std::size_t uplolen);

// c = alpha * a * a' + beta * c (trans "N", a is n x k) on the uplo triangle.
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t uplolen,
            std::size_t translen);
}
