/*
 * Does dense linear algebra on n by n matrices of doubles held as an array of row pointers, each
 * row its own allocation; the Cholesky factorisation instead works in place on one flat block.
 * Determinant, inverse and product need a scratch matrix: the caller may lend one, and for null a
 * temporary is allocated and freed on return. The first two eliminate on a copy placed there, so
 * their input keeps its values, while the product stores a transpose in it. No state survives a
 * call.
 */
#include "engine/core/matrix.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// A work matrix: the caller's, or one of our own freed on scope exit.
class workmatrix {
public:
    workmatrix(int32_t n, double** given) : n_(n), m_(given) {
        if (!m_) {
            // This can fail and leave `m_` null, so users test `get()` first; the destructor may
            // still run because `matfree` accepts null.
            m_ = matalloc(n);
            owned_ = true;
        }
    }
    ~workmatrix() {
        if (owned_) matfree(n_, m_);
    }
    workmatrix(const workmatrix&) = delete;
    workmatrix& operator=(const workmatrix&) = delete;
    double** get() const { return m_; }

private:
    int32_t n_;
    double** m_;
    bool owned_ = false;
};

}  // namespace

double** matalloc(int32_t n) {
    if (n < 0) return nullptr;
    auto rows = static_cast<size_t>(n);
    // For n = 0 one unused slot is allocated, so a null result is left to mean a negative n or no
    // memory.
    double** m = new (std::nothrow) double*[rows > 0 ? rows : 1];
    if (!m) return nullptr;
    for (size_t i = 0; i < rows; ++i) {
        m[i] = new (std::nothrow) double[rows];
        if (!m[i]) {
            // Frees just the rows obtained so far: if row 2 fails, rows 0 and 1 and the pointer
            // array go.
            matfree(static_cast<int32_t>(i), m);
            return nullptr;
        }
    }
    return m;
}

void matfree(int32_t n, double** m) {
    if (!m) return;
    for (int32_t i = 0; i < n; ++i) delete[] m[i];
    delete[] m;
}

void matcopy(int32_t n, double** target, double* const* source) {
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(target[i], source[i], sizeof(double) * static_cast<size_t>(n));
}

void matremoverowcol(int32_t n, double** m, int32_t i) {
    // Removing the last index moves nothing, as callers then use only the leading n - 1 rows and
    // columns.
    if (i < 0 || i >= n - 1) return;
    for (int32_t r = i; r < n - 1; ++r)
        std::memcpy(m[r], m[r + 1], sizeof(double) * static_cast<size_t>(n));
    for (int32_t r = 0; r < n - 1; ++r)
        for (int32_t c = i; c < n - 1; ++c) m[r][c] = m[r][c + 1];
}

double matdeterminant(int32_t n, double* const* m, double** work) {
    workmatrix w(n, work);
    double** a = w.get();
    if (!a) return 0.0;
    matcopy(n, a, m);
    double det = 1.0;
    for (int32_t i = 0; i < n; ++i) {
        double c = a[i][i];
        det *= c;
        if (i == n - 1) break;
        if (c == 0.0) return 0.0;
        for (int32_t k = i; k < n; ++k) a[i][k] /= c;
        for (int32_t j = i + 1; j < n; ++j) {
            // Saved first, because the loop overwrites a[j][i] at k = i.
            double f = a[j][i];
            for (int32_t k = i; k < n; ++k) a[j][k] -= f * a[i][k];
        }
    }
    return det;
}

double matinverse(int32_t n, double* const* m, double** result, double** work) {
    workmatrix w(n, work);
    double** a = w.get();
    if (!a) return 0.0;
    matcopy(n, a, m);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) result[i][j] = i == j ? 1.0 : 0.0;

    // Forward: a becomes unit upper triangular, result collects the same row
    // operations.
    double det = 1.0;
    for (int32_t j = 0; j < n; ++j) {
        double p = a[j][j];
        if (!(std::fabs(p) >= 1e-300)) return 0.0;  // tiny, zero or NaN
        for (int32_t k = j; k < n; ++k) a[j][k] /= p;
        for (int32_t k = 0; k < n; ++k) result[j][k] /= p;
        for (int32_t r = j + 1; r < n; ++r) {
            double o = a[r][j];
            for (int32_t k = j; k < n; ++k) a[r][k] -= o * a[j][k];
            for (int32_t k = 0; k < n; ++k) result[r][k] -= o * result[j][k];
        }
        det *= p;
    }
    // Backward: clearing column d above the diagonal only needs the result
    // rows; the entries a[g][d] are not changed by the later columns.
    for (int32_t d = n - 1; d >= 1; --d)
        for (int32_t g = 0; g < d; ++g) {
            // Row d of result is already final here, since the larger columns were cleared first;
            // hence d runs downwards.
            double f = a[g][d];
            for (int32_t k = 0; k < n; ++k) result[g][k] -= f * result[d][k];
        }
    return det;
}

bool matmultiply(int32_t n, double* const* a, double* const* b, double** work, double** c) {
    workmatrix w(n, work);
    double** bt = w.get();
    if (!bt) return false;
    // With b transposed, the inner loop walks two rows. c may be b, now copied, but not a, whose
    // row i is reread for each j.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) bt[j][i] = b[i][j];
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < n; ++k) sum = a[i][k] * bt[j][k] + sum;
            c[i][j] = sum;
        }
    return true;
}

void matscalecolumns(int32_t n, double* const* a, const double* v, double** c) {
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) c[i][j] = a[i][j] * v[j];
}

void matmulvector(int32_t n, double* const* a, const double* v, double* r) {
    for (int32_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int32_t j = 0; j < n; ++j) sum = a[i][j] * v[j] + sum;
        r[i] = sum;
    }
}

void vecdot(int32_t n, const double* a, const double* b, double* result) {
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) sum = a[i] * b[i] + sum;
    *result = sum;
}

// Reads and overwrites only the lower triangle. For rows (4, 2) and (2, 5) the roots are 2 and 2,
// the entry below is 1, and logdet is ln 16. On false, l is partly overwritten and logdet unset.
bool matcholesky(int32_t n, double* l, double* logdet) {
    const size_t c = n > 0 ? static_cast<size_t>(n) : 0;
    double sum = 0.0;
    for (size_t j = 0; j < c; ++j) {
        double pivot = l[j * c + j];
        for (size_t k = 0; k < j; ++k) pivot -= l[j * c + k] * l[j * c + k];
        // Written as a negation so that a NaN pivot is refused too.
        if (!(pivot > 0.0)) return false;
        const double root = std::sqrt(pivot);
        l[j * c + j] = root;
        sum += 2.0 * std::log(root);
        for (size_t i = j + 1; i < c; ++i) {
            double v = l[i * c + j];
            for (size_t k = 0; k < j; ++k) v -= l[i * c + k] * l[j * c + k];
            l[i * c + j] = v / root;
        }
    }
    *logdet = sum;
    return true;
}

void copyfloats(float* to, const float* from, uint32_t n) {
    if (to && from) std::memcpy(to, from, sizeof(float) * n);
}
