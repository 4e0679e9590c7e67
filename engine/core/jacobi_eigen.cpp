/*
 * Finds the eigenvalues and eigenvectors of a symmetric matrix by cyclic Jacobi rotations. Each
 * sweep walks the pairs above the diagonal and rotates away the elements that are large enough,
 * until their absolute sum is exactly zero. Eigenvalues end in `d`, unsorted, and column i of `v`
 * belongs to `d[i]`. Just the diagonal and upper triangle of `a` are read, and the upper triangle
 * is overwritten. The result is the number of rotations, or -1 on failure.
 */
#include "engine/core/jacobi_eigen.h"

#include <cmath>
#include <vector>

#include "engine/core/messages.h"

namespace {

constexpr int maxsweeps = 128;

// One step of the plane rotation on the pair (x, y).
inline void rotate(double& x, double& y, double s, double tau) {
    // Both results need the old pair, so it is copied before `x` is overwritten.
    double g = x, h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
}

}  // namespace

int32_t jacobieigen(double** a, int32_t n, double* d, double** v) {
    if (n <= 0) return 0;
    std::vector<double> b, z;
    try {
        b.resize(static_cast<size_t>(n));
        z.assign(static_cast<size_t>(n), 0.0);
    } catch (...) {
        return -1;
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) v[i][j] = i == j ? 1.0 : 0.0;
        b[i] = d[i] = a[i][i];
    }
    // A value that is not a number would make every sweep compare false and
    // pass for convergence; report it as a failure instead.
    for (int32_t p = 0; p < n; ++p)
        if (std::isnan(d[p])) return -1;

    int32_t rotations = 0;
    for (int sweep = 1; sweep <= maxsweeps; ++sweep) {
        double sum = 0.0;
        for (int32_t p = 0; p < n - 1; ++p)
            for (int32_t q = p + 1; q < n; ++q) sum = std::fabs(a[p][q]) + sum;
        if (std::isnan(sum)) return -1;
        if (sum == 0.0) return rotations;

        // The first three sweeps rotate just the larger elements: with n = 4 and sum = 8 the bar
        // is 0.2 * 8 / 16 = 0.1. Later the bar is 0.
        double threshold = sweep < 4 ? 0.2 * sum / (static_cast<double>(n) * n) : 0.0;
        for (int32_t p = 0; p < n - 1; ++p) {
            for (int32_t q = p + 1; q < n; ++q) {
                double g = 1e6 * std::fabs(a[p][q]);
                // Late sweeps: an element negligible beside both diagonal
                // elements is dropped without a rotation.
                if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
                    std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                    continue;
                }
                // Zero elements are skipped here too, so the division by `a[p][q]` below is never
                // by zero.
                if (!(std::fabs(a[p][q]) > threshold)) continue;

                double h = d[q] - d[p];
                double t;
                // When `h` dwarfs the element, t = a/h is accurate enough and avoids squaring a
                // huge theta.
                if (std::fabs(h) + g == std::fabs(h)) {
                    t = a[p][q] / h;
                } else {
                    double theta = 0.5 * h / a[p][q];
                    // The smaller root keeps |t| at most 1. With both diagonals 2 and element 1,
                    // theta = 0 and t = 1, giving eigenvalues 1 and 3.
                    t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                    if (theta < 0.0) t = -t;
                }
                double c = 1.0 / std::sqrt(t * t + 1.0);
                double s = t * c;
                double tau = s / (1.0 + c);
                h = t * a[p][q];
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                a[p][q] = 0.0;
                // Three ranges, because each element must be addressed by its place above the
                // diagonal.
                for (int32_t j = 0; j < p; ++j) rotate(a[j][p], a[j][q], s, tau);
                for (int32_t j = p + 1; j < q; ++j) rotate(a[p][j], a[j][q], s, tau);
                for (int32_t j = q + 1; j < n; ++j) rotate(a[p][j], a[q][j], s, tau);
                for (int32_t j = 0; j < n; ++j) rotate(v[j][p], v[j][q], s, tau);
                ++rotations;
            }
        }
        for (int32_t p = 0; p < n; ++p) {
            // Adding the sweep's summed changes to the diagonal saved in `b` limits the rounding
            // error that builds up in `d`.
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    showmsg(0, "Error: too many iterations in PCA calculus.");
    return -1;
}
