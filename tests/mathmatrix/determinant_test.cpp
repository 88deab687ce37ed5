/*
 * Checks the determinant across its calculation paths: closed formulas for small orders,
 * elimination with row exchanges from 4 x 4 on, and the product of the diagonal. A successful call
 * stores its value in DeterminantCache and sets DeterminantStale to 0, and later calls return that
 * value until an entry really changes. Failed calls must leave the flag set. Other cases pin down
 * rounding, the sign of a zero result and the order of the shape checks.
 */
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::throwsExactly;

TEST(MatrixDeterminant, ValuesByOrderAndShape)
{
    struct Case
    {
        const char* name;
        Rows rows;
        double expected;
    };
    // Expected values can be checked by hand. The 3 x 3 case is 2 x 6 - 1 x 12 + 1 x 4 = 4, and
    // the triangular one is 2 x 3 x -1 x 0.5 x 4 = -12. An exchange of rows flips the sign, so two
    // of them cancel out.
    const Case cases[] = {
        {"1 x 1", {{7}}, 7},
        {"2 x 2 formula", {{1, 2}, {3, 4}}, -2},
        {"2 x 2 small entry below the diagonal is no zero", {{1, 2}, {0.5, 1}}, 0},
        {"3 x 3 formula", {{2, 1, 1}, {4, 3, 3}, {8, 7, 9}}, 4},
        {"4 x 4 by elimination", {{2, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 2},
        {"4 x 4 zero first pivot exchanges rows",
         {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         -1},
        {"4 x 4 pivot that becomes zero exchanges rows",
         {{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}},
         -1},
        {"4 x 4 two exchanges keep the sign",
         {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 3}, {0, 0, 2, 0}},
         6},
        {"4 x 4 column without a pivot",
         {{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}, {0, 1, 1, 2}},
         0},
        {"5 x 5 upper triangular",
         {{2, 9, 9, 9, 9}, {0, 3, 9, 9, 9}, {0, 0, -1, 9, 9}, {0, 0, 0, 0.5, 9}, {0, 0, 0, 0, 4}},
         -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = fromRows(c.rows);
        EXPECT_EQ(m->Determinant(), c.expected);
        EXPECT_EQ(m->DeterminantStale, 0);
        EXPECT_EQ(m->DeterminantCache, c.expected);
        EXPECT_EQ(testing::rowsOf(*m), c.rows) << "entries untouched";
    }
}

// The closed formula is carried with a 64-bit mantissa and rounded once at the end:
// (1 + 2^-30)(1 - 2^-30) - 1 = -2^-60, which double arithmetic would lose.
TEST(MatrixDeterminant, ClosedFormulaIsRoundedOnce)
{
    // The product 1 - 2^-60 needs 60 mantissa bits: too many for a double, which would round it to
    // 1 and give 0, but within the 64 available.
    const auto m = fromRows({{1 + 0x1p-30, 1}, {1, 1 - 0x1p-30}});
    EXPECT_EQ(m->Determinant(), -0x1p-60);
}

// Entries near 1e20 leave residues of magnitude 1 and more below the diagonal of the
// elimination; the determinant is still the product of its diagonal.
TEST(MatrixDeterminant, LargeEntriesKeepTheirDeterminant)
{
    const Rows small = {{3, 1, 2, 5}, {1, 7, 3, 2}, {2, 3, 11, 1}, {5, 2, 1, 13}};
    Rows large = small;
    for (auto& row : large) {
        for (double& x : row) {
            x *= 1e20;
        }
    }
    const auto t = fromRows(large)->Triangular();
    double largestResidue = 0.0;
    for (std::int32_t i = 1; i < 4; ++i) {
        for (std::int32_t j = 0; j < i; ++j) {
            largestResidue = std::max(largestResidue, std::fabs(t->Entries[i][j]));
        }
    }
    // Guards the premise: with smaller residues the comparison below would pass without testing
    // what it is meant to test.
    ASSERT_GE(largestResidue, 1.0) << "the case needs residues of magnitude 1 or more";
    // Scaling a 4 x 4 matrix by 1e20 scales its determinant by 1e20 to the fourth power, 1e80. The
    // results are compared as a ratio because absolute errors at that size say little.
    const double exact = fromRows(small)->Determinant() * 1e80;
    const double d = fromRows(large)->Determinant();
    EXPECT_NEAR(d / exact, 1.0, 1e-12);
}

// A singular matrix whose elimination ends in a zero last diagonal entry: the determinant is the
// diagonal product, whose zero takes the sign of the product, here (-1) x 1 x 1 x (+0.0).
TEST(MatrixDeterminant, ZeroLastPivotGivesTheSignedProduct)
{
    // Adding row 1 to the last row gives {0, 1, 1, 2}; taking away rows 2 and 3 then leaves {0, 0,
    // 0, 0}, so the last pivot is +0.0.
    const auto m = fromRows({{-1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}});
    const double d = m->Determinant();
    EXPECT_EQ(d, 0.0);
    // The equality above holds for either zero, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(d));
    // Inverse runs on a rebuilt copy, so it does not start from the determinant cached in m.
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { fromRows(testing::rowsOf(*m))->Inverse(); },
                                                testing::kNullDeterminant));
}

TEST(MatrixDeterminant, ShapesWithoutDeterminantAreRefused)
{
    struct Case
    {
        const char* name;
        std::int32_t rows;
        std::int32_t cols;
        const char* message;
    };
    // 0 x 3 and 3 x 0 are not square either, yet they get the message for a non-existing matrix,
    // so emptiness takes precedence.
    const Case cases[] = {
        {"0 x 0", 0, 0, "Unable to calculate determinate for the non-existing matrix."},
        {"0 x 3", 0, 3, "Unable to calculate determinate for the non-existing matrix."},
        {"3 x 0", 3, 0, "Unable to calculate determinate for the non-existing matrix."},
        {"2 x 3", 2, 3, "Unable to calculate determinate for the non-square matrix."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix m(c.rows, c.cols);
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { m.Determinant(); }, c.message));
    }
}

TEST(MatrixDeterminant, CacheIsUsedUntilAnEntryChanges)
{
    const auto m = fromRows({{1, 2}, {3, 4}});
    EXPECT_EQ(m->Determinant(), -2);
    m->DeterminantCache = 99; // a marker: only a cache hit can return it
    // Writing the value already there must not mark the cache stale, so the marker comes back. The
    // later 5.0 does, and 5 x 4 - 2 x 3 = 14 is computed afresh.
    m->SetCell(0, 0, 1.0);
    EXPECT_EQ(m->Determinant(), 99);
    m->SetCell(0, 0, 5.0);
    EXPECT_EQ(m->Determinant(), 14);
    // A fresh size-constructed matrix is current with 0.0.
    EXPECT_EQ(Matrix(4).Determinant(), 0.0);
}

TEST(MatrixDeterminant, OverflowIsReportedAndNothingCached)
{
    struct Case
    {
        const char* name;
        Rows rows;
    };
    // 1e200 x 1e200 = 1e400 is beyond the double range, which ends near 1.8e308. Each case reaches
    // that product by a different path.
    const Case cases[] = {
        {"diagonal product", {{1e200, 5}, {0, 1e200}}},
        {"2 x 2 formula", {{1e200, 1}, {1, 1e200}}},
        {"3 x 3 formula", {{1e200, 1, 0}, {1, 1e200, 0}, {1, 0, 1}}},
        {"elimination", {{1e200, 0, 0, 0}, {1, 1e200, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = fromRows(c.rows);
        EXPECT_TRUE(
            throwsExactly<FloatingPointError>([&] { m->Determinant(); }, testing::kOverflow));
        // The flag stays set, so a later call computes again instead of returning a value from the
        // failed attempt.
        EXPECT_EQ(m->DeterminantStale, 1);
    }
}

} // namespace
} // namespace mathmatrix
