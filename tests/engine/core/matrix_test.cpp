/*
 * Exercises the square-matrix routines on small cases whose results can be worked out by hand. The
 * Matrix tests build their matrices as mat objects, pass the raw row pointers to a routine and
 * compare the result exactly, or within a small tolerance where rounding can enter. They also fix
 * what a refusal looks like: 0 for a determinant or inverse whose pivot cannot be used. The
 * Cholesky test stands apart, since matcholesky works in place on a flat array stored row by row
 * and reports refusal as false.
 */
#include "engine/core/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// An owned matrix filled from rows of values.
struct mat {
    // Must stay the allocated size even after a test shrinks the matrix logically, because the
    // destructor hands it to matfree.
    int32_t n;
    double** m;
    explicit mat(int32_t size) : n(size), m(matalloc(size)) {}
    // The number of rows sets the size, so every row must hold that many values: a longer one
    // would write past its row, a shorter one leaves elements this loop never sets.
    mat(std::initializer_list<std::initializer_list<double>> rows) : mat(static_cast<int32_t>(rows.size())) {
        int32_t i = 0;
        for (const auto& r : rows) {
            int32_t j = 0;
            for (double x : r) m[i][j++] = x;
            ++i;
        }
    }
    ~mat() { matfree(n, m); }
    // A copy would hold the same row pointers, and both destructors would free them.
    mat(const mat&) = delete;
    mat& operator=(const mat&) = delete;
    double* operator[](int32_t i) const { return m[i]; }
};

// A failed ASSERT here leaves only this helper; the calling test goes on.
void expectmatrix(const mat& actual, int32_t n, std::initializer_list<std::initializer_list<double>> expected,
                  double tolerance = 0.0) {
    int32_t i = 0;
    for (const auto& r : expected) {
        int32_t j = 0;
        for (double x : r) {
            SCOPED_TRACE(testing::Message() << "element (" << i << ", " << j << ")");
            if (tolerance == 0.0)
                EXPECT_EQ(actual[i][j], x);
            else
                EXPECT_NEAR(actual[i][j], x, tolerance);
            ++j;
        }
        // Catches an expected table of the wrong width, which would otherwise leave elements
        // uncompared.
        ASSERT_EQ(j, n);
        ++i;
    }
    ASSERT_EQ(i, n);
}

TEST(Matrix, AllocCopyFree) {
    mat a{{1, 2}, {3, 4}};
    ASSERT_NE(a.m, nullptr);
    EXPECT_NE(a.m[0], a.m[1]);
    mat b(2);
    matcopy(2, b.m, a.m);
    expectmatrix(b, 2, {{1, 2}, {3, 4}});
    EXPECT_EQ(matalloc(-1), nullptr);
    matfree(3, nullptr);
}

TEST(Matrix, Determinant) {
    // Rows are not exchanged to find a better pivot: {{0, 1}, {1, 0}} has determinant -1, yet 0 is
    // the expected answer. In the 3x3 case the pivots are 2, 2.5 and -0.2, whose product is -1.
    const struct {
        const char* name;
        std::vector<std::vector<double>> m;
        double det;
    } cases[] = {
        {"diagonal", {{2, 0}, {0, 3}}, 6.0},
        {"one element", {{-2.5}}, -2.5},
        {"3x3", {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}}, -1.0},
        {"singular", {{1, 2}, {2, 4}}, 0.0},
        {"first pivot zero though regular", {{0, 1}, {1, 0}}, 0.0},
        {"last pivot zero", {{1, 2}, {1, 2}}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = static_cast<int32_t>(c.m.size());
        mat a(n), work(n);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) a[i][j] = c.m[i][j];
        // The work matrix is optional; with or without it the result must agree and the input must
        // survive.
        EXPECT_NEAR(matdeterminant(n, a.m, nullptr), c.det, 1e-12);
        EXPECT_NEAR(matdeterminant(n, a.m, work.m), c.det, 1e-12);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) EXPECT_EQ(a[i][j], c.m[i][j]) << "the matrix is unchanged";
    }
}

TEST(Matrix, InverseOfTheIdentity) {
    mat a{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mat r(3);
    EXPECT_EQ(matinverse(3, a.m, r.m, nullptr), 1.0);
    expectmatrix(r, 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
}

TEST(Matrix, InverseOfRegularMatrices) {
    mat a{{4, 7}, {2, 6}};
    mat r(2), work(2);
    // The return value is the determinant, 4 * 6 - 7 * 2 = 10, and the inverse is [[6, -7], [-2,
    // 4]] / 10. Tenths have no exact binary form, hence the tolerance.
    EXPECT_NEAR(matinverse(2, a.m, r.m, work.m), 10.0, 1e-12);
    expectmatrix(r, 2, {{0.6, -0.7}, {-0.2, 0.4}}, 1e-14);
    expectmatrix(a, 2, {{4, 7}, {2, 6}});

    // det 4, inverse (1/4) [[3, 2, 1], [2, 4, 2], [1, 2, 3]]
    mat t{{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
    mat ti(3);
    EXPECT_NEAR(matinverse(3, t.m, ti.m, nullptr), 4.0, 1e-12);
    expectmatrix(ti, 3, {{0.75, 0.5, 0.25}, {0.5, 1.0, 0.5}, {0.25, 0.5, 0.75}}, 1e-14);
}

TEST(Matrix, InverseRefusesSingularTinyAndNaNPivots) {
    const struct {
        const char* name;
        double m[2][2];
    } cases[] = {
        {"first pivot zero though regular", {{0, 1}, {1, 0}}},
        {"singular", {{1, 2}, {2, 4}}},
        {"pivot below 1e-300", {{1e-301, 0}, {0, 1}}},
        {"not a number", {{std::numeric_limits<double>::quiet_NaN(), 0}, {0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mat a{{c.m[0][0], c.m[0][1]}, {c.m[1][0], c.m[1][1]}};
        mat r(2);
        // A return of 0 means no inverse. The NaN case matters because every ordering comparison
        // with NaN is false, so a plain "pivot < limit" check would let it through.
        EXPECT_EQ(matinverse(2, a.m, r.m, nullptr), 0.0);
    }
    mat small{{1e-300, 0}, {0, 1}};
    mat r(2);
    EXPECT_EQ(matinverse(2, small.m, r.m, nullptr), 1e-300) << "1e-300 itself is accepted";
}

TEST(Matrix, RemoveRowAndColumn) {
    mat a{{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
    matremoverowcol(3, a.m, 1);
    // Only the 2 x 2 corner that remains is checked; the storage keeps its three rows.
    EXPECT_EQ(a[0][0], 0);
    EXPECT_EQ(a[0][1], 2);
    EXPECT_EQ(a[1][0], 20);
    EXPECT_EQ(a[1][1], 22);

    mat b{{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
    // Removing the last index needs no move, so the full 3 x 3 contents stay as they were; an
    // index of -1 changes nothing either.
    matremoverowcol(3, b.m, 2);
    expectmatrix(b, 3, {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}});
    matremoverowcol(3, b.m, -1);
    expectmatrix(b, 3, {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}});

    mat c{{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}, {30, 31, 32, 33}};
    matremoverowcol(4, c.m, 0);
    matremoverowcol(3, c.m, 1);  // now a 3 x 3 in the corner; remove its middle
    EXPECT_EQ(c[0][0], 11);
    EXPECT_EQ(c[0][1], 13);
    EXPECT_EQ(c[1][0], 31);
    EXPECT_EQ(c[1][1], 33);
}

TEST(Matrix, ProductsAndDot) {
    mat a{{1, 2}, {3, 4}};
    mat b{{5, 6}, {7, 8}};
    mat c(2), work(2);
    ASSERT_TRUE(matmultiply(2, a.m, b.m, work.m, c.m));
    expectmatrix(c, 2, {{19, 22}, {43, 50}});
    ASSERT_TRUE(matmultiply(2, a.m, b.m, nullptr, b.m));  // the result may replace b
    expectmatrix(b, 2, {{19, 22}, {43, 50}});

    double v[2] = {10, -1};
    mat s(2);
    matscalecolumns(2, a.m, v, s.m);
    expectmatrix(s, 2, {{10, -2}, {30, -4}});

    double r[2];
    // Row by row: 1 * 10 + 2 * -1 = 8 and 3 * 10 + 4 * -1 = 26.
    matmulvector(2, a.m, v, r);
    EXPECT_EQ(r[0], 8);
    EXPECT_EQ(r[1], 26);

    double x[3] = {1, 2, 3}, y[3] = {4, -5, 6}, dot = 99;
    // Starting dot at 99 shows that the old value is overwritten, not added to: 4 - 10 + 18 = 12.
    // A length of 0 must still store 0.
    vecdot(3, x, y, &dot);
    EXPECT_EQ(dot, 12);
    vecdot(0, x, y, &dot);
    EXPECT_EQ(dot, 0);
}

}  // namespace

TEST(MatCholesky, FactorsAHandCheckedMatrixAndRefusesAnIndefiniteOne) {
    // [[4, 2], [2, 3]] = L L^T with L = [[2, 0], [1, sqrt 2]], det 8.
    double a[4] = {4, 2, 2, 3};
    double logdet = 0.0;
    ASSERT_TRUE(matcholesky(2, a, &logdet));
    EXPECT_DOUBLE_EQ(a[0], 2.0);
    EXPECT_DOUBLE_EQ(a[2], 1.0);
    EXPECT_DOUBLE_EQ(a[3], std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(a[1], 2.0) << "the upper triangle is not touched";
    // The log determinant is twice the sum of the logs of L's diagonal: 2 * (log 2 + log sqrt 2) =
    // log 8.
    EXPECT_NEAR(logdet, std::log(8.0), 1e-12);
    // Eigenvalues 3 and -1; and a NaN pivot.
    double b[4] = {1, 2, 2, 1};
    // After the first pivot of 1 the second is 1 - 2 * 2 = -3, which has no real square root.
    EXPECT_FALSE(matcholesky(2, b, &logdet));
    double c[1] = {std::nan("")};
    EXPECT_FALSE(matcholesky(1, c, &logdet));
}
