#include "engine/core/symmetric_eigen.h"

#include <Eigen/Eigenvalues>
#include <cmath>
#include <new>

#include "engine/core/jacobi_eigen.h"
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
        // The solver reads the lower triangle: mirror the upper one into it.
        Eigen::MatrixXd m(n, n);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = i; j < n; ++j) m(j, i) = a[i][j];
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(m, Eigen::ComputeEigenvectors);
        if (solver.info() != Eigen::Success) {
            showmsg(0, "Error: too many iterations in PCA calculus.");
            return -1;
        }
        const Eigen::VectorXd& values = solver.eigenvalues();  // ascending
        const Eigen::MatrixXd& vectors = solver.eigenvectors();
        for (int32_t k = 0; k < n; ++k) {
            const int32_t from = n - 1 - k;
            d[k] = values(from);
            int32_t big = 0;
            for (int32_t i = 1; i < n; ++i)
                if (std::fabs(vectors(i, from)) > std::fabs(vectors(big, from))) big = i;
            const double sign = vectors(big, from) < 0.0 ? -1.0 : 1.0;
            for (int32_t i = 0; i < n; ++i) v[i][k] = sign * vectors(i, from);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 1;
}

int32_t symmetriceigen(double** a, int32_t n, double* d, double** v) {
    return n <= kv_jacobimaxorder ? jacobieigen(a, n, d, v) : libraryeigen(a, n, d, v);
}
