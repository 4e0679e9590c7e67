#include "engine/core/symmetric_eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/jacobi_eigen.h"
#include "engine/core/matrix.h"

namespace {

struct owned {
    int32_t n;
    double** m;
    explicit owned(int32_t size) : n(size), m(matalloc(size)) {}
    ~owned() { matfree(n, m); }
    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;
};

// A covariance-like matrix: the product sum of `rows` random profiles whose
// experiments are scaled apart, so the eigenvalues are well separated.
void randomcovariance(owned& a, uint32_t seed) {
    const int32_t n = a.n;
    std::mt19937 rng(seed);
    std::normal_distribution<double> value(0.0, 1.0);
    const int32_t rows = 3 * n + 10;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) a.m[i][j] = 0.0;
    std::vector<double> x(n);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t j = 0; j < n; ++j) x[j] = value(rng) * (1.0 + 0.37 * j) + (j ? 0.3 * x[0] : 0.0);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) a.m[i][j] += x[i] * x[j] / rows;
    }
}

void copy(const owned& from, owned& to) {
    for (int32_t i = 0; i < from.n; ++i)
        for (int32_t j = 0; j < from.n; ++j) to.m[i][j] = from.m[i][j];
}

struct SymmetricEigen : ::testing::Test {
    void SetUp() override { kv::resethostcallbacks(); }
};

}  // namespace

// The library's solver agrees with Jacobi on the same input: the same
// eigenvalues, and for each the same eigenvector up to its sign.  Sizes on
// both sides of the order where the solvers change.
TEST_F(SymmetricEigen, LibraryAgreesWithJacobi) {
    for (int32_t n : {2, 5, kv_jacobimaxorder, kv_jacobimaxorder + 1, 80}) {
        SCOPED_TRACE("order " + std::to_string(n));
        owned source(n), a(n), b(n), va(n), vb(n);
        randomcovariance(source, 1000u + static_cast<uint32_t>(n));
        copy(source, a);
        copy(source, b);
        std::vector<double> da(n), db(n);
        ASSERT_GT(jacobieigen(a.m, n, da.data(), va.m), 0);
        ASSERT_GT(libraryeigen(b.m, n, db.data(), vb.m), 0);
        // The diagonal and the lower triangle are kept.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j <= i; ++j) EXPECT_EQ(b.m[i][j], source.m[i][j]);
        for (int32_t k = 0; k < n; ++k) {
            // Jacobi's eigenvalues come in no order: find the same one.
            int32_t m = 0;
            for (int32_t j = 1; j < n; ++j)
                if (std::fabs(da[j] - db[k]) < std::fabs(da[m] - db[k])) m = j;
            const double scale = std::fabs(db[0]);
            EXPECT_NEAR(da[m], db[k], 1e-10 * scale) << "eigenvalue " << k;
            double dot = 0.0;
            for (int32_t i = 0; i < n; ++i) dot += va.m[i][m] * vb.m[i][k];
            const double sign = dot < 0.0 ? -1.0 : 1.0;
            for (int32_t i = 0; i < n; ++i)
                EXPECT_NEAR(va.m[i][m], sign * vb.m[i][k], 1e-7) << "eigenvector " << k << " entry " << i;
        }
    }
}

// The library's order and orientation: largest eigenvalue first, every
// eigenvector's entry of largest magnitude positive, and A v = lambda v.
TEST_F(SymmetricEigen, LibraryOrderAndSigns) {
    const int32_t n = 60;
    owned source(n), a(n), v(n);
    randomcovariance(source, 7u);
    copy(source, a);
    std::vector<double> d(n);
    ASSERT_GT(libraryeigen(a.m, n, d.data(), v.m), 0);
    for (int32_t k = 0; k + 1 < n; ++k) EXPECT_GE(d[k], d[k + 1]);
    for (int32_t k = 0; k < n; ++k) {
        int32_t big = 0;
        for (int32_t i = 1; i < n; ++i)
            if (std::fabs(v.m[i][k]) > std::fabs(v.m[big][k])) big = i;
        EXPECT_GT(v.m[big][k], 0.0) << "eigenvector " << k;
        for (int32_t i = 0; i < n; ++i) {
            double av = 0.0;
            for (int32_t j = 0; j < n; ++j) av += source.m[i][j] * v.m[j][k];
            EXPECT_NEAR(av, d[k] * v.m[i][k], 1e-10 * std::fabs(d[0]));
        }
    }
}

// Small orders go to Jacobi itself, with its results bit for bit.
TEST_F(SymmetricEigen, SmallOrdersAreJacobisOwnResults) {
    const int32_t n = kv_jacobimaxorder;
    owned source(n), a(n), b(n), va(n), vb(n);
    randomcovariance(source, 3u);
    copy(source, a);
    copy(source, b);
    std::vector<double> da(n), db(n);
    EXPECT_EQ(symmetriceigen(a.m, n, da.data(), va.m), jacobieigen(b.m, n, db.data(), vb.m));
    for (int32_t k = 0; k < n; ++k) {
        EXPECT_EQ(da[k], db[k]);
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(va.m[i][k], vb.m[i][k]);
    }
}

// A diagonal matrix, and a value that is not a number, as Jacobi answers
// them: 0 with the diagonal and the unit vectors; -1.
TEST_F(SymmetricEigen, LibraryDiagonalAndNotANumber) {
    const int32_t n = 40;
    owned a(n), v(n);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) a.m[i][j] = i == j ? double(i % 7) - 3.0 : 0.0;
    std::vector<double> d(n);
    EXPECT_EQ(libraryeigen(a.m, n, d.data(), v.m), 0);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(d[i], double(i % 7) - 3.0);
        for (int32_t j = 0; j < n; ++j) EXPECT_EQ(v.m[i][j], i == j ? 1.0 : 0.0);
    }
    a.m[3][17] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(symmetriceigen(a.m, n, d.data(), v.m), -1);
}

// Each order goes to its solver, bit for bit: Jacobi up to the switching
// order, the library's solver from the next order on.
TEST_F(SymmetricEigen, EachOrderGoesToItsSolver) {
    struct tc {
        int32_t n;
        bool jacobi;
    };
    const tc cases[] = {{2, true}, {kv_jacobimaxorder - 1, true}, {kv_jacobimaxorder, true},
                        {kv_jacobimaxorder + 1, false}, {kv_jacobimaxorder + 7, false}};
    for (const tc& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.n));
        owned source(c.n), a(c.n), b(c.n), va(c.n), vb(c.n);
        randomcovariance(source, 50u + static_cast<uint32_t>(c.n));
        copy(source, a);
        copy(source, b);
        std::vector<double> da(c.n), db(c.n);
        const int32_t got = symmetriceigen(a.m, c.n, da.data(), va.m);
        const int32_t want = c.jacobi ? jacobieigen(b.m, c.n, db.data(), vb.m) : libraryeigen(b.m, c.n, db.data(), vb.m);
        ASSERT_GT(want, 0);
        EXPECT_EQ(got, want);
        bool same = true;
        for (int32_t k = 0; k < c.n; ++k) {
            same = same && da[k] == db[k];
            for (int32_t i = 0; i < c.n; ++i) same = same && va.m[i][k] == vb.m[i][k];
        }
        EXPECT_TRUE(same) << (c.jacobi ? "not Jacobi's own results" : "not the library's own results");
    }
}
