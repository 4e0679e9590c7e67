/*
 * Checks jacobieigen by the properties a decomposition must have, since the signs of eigenvectors
 * are free. Each test builds a table, copies it into an owned matrix with row pointers and keeps
 * the table as the reference. The call returns the number of rotations, or -1 on failure, and
 * fills the eigenvalues and the eigenvector columns that expectdecomposition then verifies. The
 * fixture sends engine messages to a shared vector that is emptied before each test.
 */
#include "engine/core/jacobi_eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/matrix.h"

namespace {

// At namespace scope because recordmsg is a free function that cannot reach a fixture object.
std::vector<std::string> messages;
void recordmsg(const char* text, const char*) { messages.emplace_back(text); }

using table = std::vector<std::vector<double>>;

// Ties matalloc to matfree, so leaving a scope releases the matrix. Copying is deleted because two
// owners would free the same m. Keep n declared before m: the initialiser of m reads n.
struct owned {
    int32_t n;
    double** m;
    explicit owned(const table& t) : n(static_cast<int32_t>(t.size())), m(matalloc(n)) {
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) m[i][j] = t[i][j];
    }
    explicit owned(int32_t size) : n(size), m(matalloc(size)) {}
    ~owned() { matfree(n, m); }
    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;
};

struct Jacobi : ::testing::Test {
    void SetUp() override {
        kv::resethostcallbacks();
        setmsgfunc(recordmsg);
        messages.clear();
    }
    void TearDown() override { kv::resethostcallbacks(); }
};

// A v_k = d_k v_k for every k, V orthonormal, and the lower triangle and the
// diagonal of the input kept.
void expectdecomposition(const table& t, double** a, const std::vector<double>& d, double** v, double tol) {
    // The product uses t and not a, because the call may have changed a above its diagonal.
    // Eigenvector k is column k of v, hence v[j][k].
    auto n = static_cast<int32_t>(t.size());
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t i = 0; i < n; ++i) {
            double av = 0;
            for (int32_t j = 0; j < n; ++j) av += t[i][j] * v[j][k];
            EXPECT_NEAR(av, d[k] * v[i][k], tol) << "eigenpair " << k << ", row " << i;
        }
        for (int32_t l = 0; l < n; ++l) {
            double dot = 0;
            for (int32_t i = 0; i < n; ++i) dot += v[i][k] * v[i][l];
            EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, tol) << "columns " << k << " and " << l;
        }
    }
    // Exact equality, not a tolerance: these elements must not have been rewritten at all.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j) EXPECT_EQ(a[i][j], t[i][j]) << "kept element (" << i << ", " << j << ")";
}

TEST_F(Jacobi, DiagonalMatrixNeedsNoRotationAndSucceeds) {
    table t = {{3, 0, 0}, {0, -1, 0}, {0, 0, 7}};
    owned a(t), v(3);
    std::vector<double> d(3);
    EXPECT_EQ(jacobieigen(a.m, 3, d.data(), v.m), 0);
    // The eigenvalues come in diagonal order, not sorted.
    EXPECT_EQ(d, (std::vector<double>{3, -1, 7}));
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(v.m[i][j], i == j ? 1.0 : 0.0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Jacobi, HandComputedEigenvalues) {
    const double r2 = std::sqrt(2.0);
    const struct {
        const char* name;
        table t;
        std::vector<double> eigen;  // ascending
    } cases[] = {
        {"2x2 [[2,1],[1,2]]", {{2, 1}, {1, 2}}, {1, 3}},
        {"2x2 [[0,1],[1,0]]", {{0, 1}, {1, 0}}, {-1, 1}},
        {"tridiagonal 3x3", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, {2 - r2, 2, 2 + r2}},
        {"rank one 3x3", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 3}},
        {"1x1", {{-4}}, {-4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = static_cast<int32_t>(c.t.size());
        owned a(c.t), v(n);
        std::vector<double> d(n);
        int32_t rotations = jacobieigen(a.m, n, d.data(), v.m);
        // A 1x1 matrix has no element off the diagonal, so zero rotations are right there; the
        // larger cases all have a non-zero one and need at least one rotation.
        EXPECT_GE(rotations, n > 1 ? 1 : 0);
        // Sort a copy: d[k] belongs to column k of v, and expectdecomposition needs that pairing
        // intact.
        auto sorted = d;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t k = 0; k < n; ++k) EXPECT_NEAR(sorted[k], c.eigen[k], 1e-12);
        expectdecomposition(c.t, a.m, d, v.m, 1e-12);
    }
    // [[2,1],[1,2]]: the eigenvector of 3 is (1, 1)/sqrt 2 up to its sign.
    owned a(table{{2, 1}, {1, 2}}), v(2);
    double d[2];
    jacobieigen(a.m, 2, d, v.m);
    int k = d[0] > d[1] ? 0 : 1;
    EXPECT_NEAR(std::fabs(v.m[0][k]), 1 / r2, 1e-15);
    EXPECT_NEAR(v.m[0][k], v.m[1][k], 1e-15);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Jacobi, RandomSymmetricMatricesReconstruct) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(-10, 10);
        // Sizes run from 2 to 10: seed 1 gives 3, seed 8 gives 10 and seed 9 gives 2.
        int32_t n = 2 + static_cast<int32_t>(seed % 9);
        table t(n, std::vector<double>(n));
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j <= i; ++j) t[i][j] = t[j][i] = u(gen);
        owned a(t), v(n);
        std::vector<double> d(n);
        EXPECT_GT(jacobieigen(a.m, n, d.data(), v.m), 0);
        double trace = 0, sum = 0;
        for (int32_t i = 0; i < n; ++i) {
            trace += t[i][i];
            sum += d[i];
        }
        // The sum of the eigenvalues equals the trace, a check that does not depend on v.
        EXPECT_NEAR(sum, trace, 1e-10);
        expectdecomposition(t, a.m, d, v.m, 1e-9);
    }
}

TEST_F(Jacobi, NotANumberIsAFailure) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The second and third tables hold the NaN on the diagonal with zeros elsewhere, so a test of
    // the off-diagonal elements alone would miss it.
    for (const table& t : {table{{1, nan}, {nan, 1}}, table{{nan, 0}, {0, 1}}, table{{1, 0, 0}, {0, 2, 0}, {0, 0, nan}}}) {
        auto n = static_cast<int32_t>(t.size());
        owned a(t), v(n);
        std::vector<double> d(n);
        EXPECT_EQ(jacobieigen(a.m, n, d.data(), v.m), -1);
    }
}

}  // namespace
