#include "reference.h"
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <stdexcept>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::throwsExactly;

TEST(MatrixDecomposeLU, DoolittleFactors)
{
    struct Case
    {
        const char* name;
        Rows a;
        Rows l;
        Rows u;
    };
    const Case cases[] = {
        {"1 x 1", {{5}}, {{1}}, {{5}}},
        {"2 x 2", {{4, 3}, {6, 3}}, {{1, 0}, {1.5, 1}}, {{4, 3}, {0, -1.5}}},
        {"3 x 3",
         {{2, 1, 1}, {4, 3, 3}, {8, 7, 9}},
         {{1, 0, 0}, {2, 1, 0}, {4, 3, 1}},
         {{2, 1, 1}, {0, 1, 1}, {0, 0, 2}}},
        {"zero pivot with nothing to divide below it",
         {{0, 1}, {0, 1}},
         {{1, 0}, {0, 1}},
         {{0, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = fromRows(c.a);
        const auto n = static_cast<std::int32_t>(c.a.size());
        Matrix l(n);
        Matrix u(n);
        a->DecomposeLU(l, u);
        EXPECT_EQ(rowsOf(l), c.l);
        EXPECT_EQ(rowsOf(u), c.u);
        EXPECT_EQ(l.DeterminantStale, 1);
        EXPECT_EQ(u.DeterminantStale, 1);
        EXPECT_EQ(rowsOf(*a), c.a);
    }
}

// A zero pivot with a non-zero entry below it needs a row exchange; dividing nothing there would
// hand back factors whose product is not the matrix.
TEST(MatrixDecomposeLU, ZeroPivotNeedingAnExchangeIsRefused)
{
    const auto a = fromRows({{0, 1}, {1, 1}});
    auto l = fromRows({{7, 7}, {7, 7}});
    auto u = fromRows({{8, 8}, {8, 8}});
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [&] { a->DecomposeLU(*l, *u); }, "Unable to decompose this matrix without row exchanges."));
    EXPECT_EQ(rowsOf(*l), (Rows{{7, 7}, {7, 7}}));
    EXPECT_EQ(rowsOf(*u), (Rows{{8, 8}, {8, 8}}));
}

TEST(MatrixDecomposeLU, ShapesAreCheckedInOrder)
{
    struct Case
    {
        const char* name;
        std::int32_t aRows, aCols, lRows, lCols, uRows, uCols;
        const char* message;
    };
    const Case cases[] = {
        {"A not square", 2, 3, 2, 2, 2, 2, "This matrix isn't square."},
        {"L too small", 3, 3, 2, 2, 3, 3,
         "Matrix L has the different size with the source matrix."},
        {"L not square", 3, 3, 3, 4, 3, 3,
         "Matrix L has the different size with the source matrix."},
        {"U not square", 3, 3, 3, 3, 3, 4,
         "Matrix U has the different size with the source matrix."},
        {"both wrong", 3, 3, 2, 2, 4, 4, "Matrix L has the different size with the source matrix."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix a(c.aRows, c.aCols);
        Matrix l(c.lRows, c.lCols);
        Matrix u(c.uRows, c.uCols);
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a.DecomposeLU(l, u); }, c.message));
    }
}

// The factors of a into fresh zero matrices equal the full loop's, and so do their stale marks
// when asked.
void expectFullLoopFactors(const Matrix& a, bool staleMarks)
{
    const std::int32_t n = a.Rows;
    Matrix l(n);
    Matrix u(n);
    a.DecomposeLU(l, u);
    Matrix referenceL(n);
    Matrix referenceU(n);
    testing::referenceDecomposeLU(a, referenceL, referenceU);
    EXPECT_TRUE(testing::sameEntries(l, referenceL));
    EXPECT_TRUE(testing::sameEntries(u, referenceU));
    if (staleMarks) {
        EXPECT_EQ(l.DeterminantStale, referenceL.DeterminantStale);
        EXPECT_EQ(u.DeterminantStale, referenceU.DeterminantStale);
    }
}

// Only the entries that survive the clean-up are computed, with the values of the full loop.
TEST(MatrixDecomposeLU, EqualsTheFullLoopBitForBit)
{
    const auto a = testing::randomMatrix(30, 30, 4, 0.1);
    expectFullLoopFactors(*a, false);
}

// Zeros in the matrix and in the factors come out with the signs of the full loop's writes.
TEST(MatrixDecomposeLU, SparseMatrixEqualsTheFullLoopBitForBit)
{
    const auto a = testing::randomMatrix(30, 30, 15, 0.7);
    for (std::int32_t i = 0; i < 30; ++i) {
        a->Entries[i][i] = 1.0 + i; // non-zero pivots, so that no exchange is needed
    }
    expectFullLoopFactors(*a, false);
}

TEST(MatrixDecomposeLU, FormerContentsOfTheFactorsDoNotMatter)
{
    const auto a = testing::randomMatrix(6, 6, 5);
    Matrix zeroL(6);
    Matrix zeroU(6);
    a->DecomposeLU(zeroL, zeroU);
    auto filledL = testing::randomMatrix(6, 6, 6);
    auto filledU = testing::randomMatrix(6, 6, 7);
    a->DecomposeLU(*filledL, *filledU);
    EXPECT_TRUE(testing::sameEntries(*filledL, zeroL));
    EXPECT_TRUE(testing::sameEntries(*filledU, zeroU));
}

TEST(MatrixDecomposeLU, ZeroMatrixLeavesUCurrent)
{
    const Matrix a(3);
    Matrix l(3);
    Matrix u(3);
    a.DecomposeLU(l, u);
    EXPECT_EQ(rowsOf(l), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(l.DeterminantStale, 1);
    EXPECT_EQ(u.DeterminantStale, 0);
}

// Factors that arrive all zero, as the program passes them: a factor is stale exactly when the
// full loop's writes (scratch positions included) change it.
TEST(MatrixDecomposeLU, StaleMarksOfZeroFactorsFollowTheFullLoop)
{
    const Rows cases[] = {
        {{0, 2}, {0, 0}},    // non-zero only above the diagonal
        {{0, 0}, {0, -0.0}}, // a negative zero writes nothing
        {{3, 1}, {6, 2}},
    };
    for (const Rows& rows : cases) {
        SCOPED_TRACE(::testing::PrintToString(rows));
        const auto a = fromRows(rows);
        expectFullLoopFactors(*a, true);
    }
}

TEST(MatrixDecomposeLU, OverflowIsReportedAndTheFactorsKept)
{
    struct Case
    {
        const char* name;
        Rows a;
    };
    const Case cases[] = {
        {"in U", {{1, DBL_MAX}, {-1, DBL_MAX}}},
        {"in L", {{1e-300, 1}, {1e300, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix l(2);
        Matrix u(2);
        EXPECT_TRUE(throwsExactly<FloatingPointError>([&] { fromRows(c.a)->DecomposeLU(l, u); },
                                                      testing::kOverflow));
        EXPECT_EQ(rowsOf(l), (Rows{{0, 0}, {0, 0}}));
        EXPECT_EQ(rowsOf(u), (Rows{{0, 0}, {0, 0}}));
    }
}

} // namespace
} // namespace mathmatrix
