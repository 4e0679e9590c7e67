#include "engine/core/symmetric_eigen.h"

#include <cmath>
#include <new>
#include <vector>

#include "engine/core/jacobi_eigen.h"
#include "engine/core/lapack_routines.h"
#include "engine/core/messages.h"

int32_t libraryeigen(double** a, int32_t n, double* d, double** v) {
    if (n <= 0) return 0;
    bool diagonal = true;
    for (int32_t i = 0; i < n; ++i) {
        if (std::isnan(a[i][i])) return -1;
        for (int32_t j = i + 1; j < n; ++j) {
            if (std::isnan(a[i][j])) return -1;
            diagonal = diagonal && a[i][j] == 0.0;
        }
    }
    // Already diagonal: the answer Jacobi gives, without any arithmetic.
    if (diagonal) {
        for (int32_t i = 0; i < n; ++i) {
            d[i] = a[i][i];
            for (int32_t j = 0; j < n; ++j) v[i][j] = i == j ? 1.0 : 0.0;
        }
        return 0;
    }
    try {
        // Divide and conquer on the tridiagonal form: on a few hundred rows
        // several times faster than the QR sweeps, with the same accuracy.
        // The routine reads the lower triangle (column order): the upper
        // one of `a`, row by row, is that triangle.
        const int order = n;
        std::vector<double> m(size_t(n) * n);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = i; j < n; ++j) m[size_t(i) * n + j] = a[i][j];
        std::vector<double> values(n);
        int info = 0, lwork = -1, liwork = -1, isize = 0;
        double wsize = 0.0;
        std::lock_guard<std::mutex> lock(blasguard());
        dsyevd_("V", "L", &order, m.data(), &order, values.data(), &wsize, &lwork, &isize, &liwork, &info, 1, 1);
        if (info != 0) return -1;
        lwork = int(wsize);
        liwork = isize;
        std::vector<double> work(static_cast<size_t>(lwork));
        std::vector<int> iwork(static_cast<size_t>(liwork));
        dsyevd_("V", "L", &order, m.data(), &order, values.data(), work.data(), &lwork, iwork.data(), &liwork, &info,
                1, 1);
        if (info > 0) {
            showmsg(0, "Error: too many iterations in PCA calculus.");
            return -1;
        }
        if (info < 0) return -1;
        // Column `from` of m is the eigenvector of values[from] (ascending).
        for (int32_t k = 0; k < n; ++k) {
            const int32_t from = n - 1 - k;
            const double* vec = &m[size_t(from) * n];
            d[k] = values[from];
            int32_t big = 0;
            for (int32_t i = 1; i < n; ++i)
                if (std::fabs(vec[i]) > std::fabs(vec[big])) big = i;
            const double sign = vec[big] < 0.0 ? -1.0 : 1.0;
            for (int32_t i = 0; i < n; ++i) v[i][k] = sign * vec[i];
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 1;
}

int32_t symmetriceigen(double** a, int32_t n, double* d, double** v) {
    return n <= kv_jacobimaxorder ? jacobieigen(a, n, d, v) : libraryeigen(a, n, d, v);
}
