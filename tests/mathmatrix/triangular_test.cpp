/*
 * Checks the elimination behind Triangular by exact results, down to single bits and the sign of a
 * zero. Small matrices are compared with written-out rows, and 40 x 40 ones with a reference
 * elimination that applies when no rows are exchanged. The remaining tests cover the cached
 * determinant, which survives when no entry changes, and the errors for a wrong shape and for
 * overflow.
 */
#include "reference.h"
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::throwsExactly;

TEST(MatrixTriangular, UpperTriangularFormOfEverySquareMatrix)
{
    struct Case
    {
        const char* name;
        Rows rows;
        Rows expected;
    };
    // A row loses f times the pivot row, f being its entry over the pivot: in the 2 x 2 case f =
    // 4/2 and 3 - 2 x 1 = 1. In the last case column 0 holds no pivot, and the step moves on to
    // row 1 together with column 1: f = 3/2 and 9 - 1.5 x 5 = 1.5.
    const Case cases[] = {
        {"1 x 1 is copied", {{7}}, {{7}}},
        {"2 x 2", {{2, 1}, {4, 3}}, {{2, 1}, {0, 1}}},
        {"zero first pivot exchanges rows",
         {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"pivot that becomes zero exchanges rows",
         {{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}},
         {{1, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"column without a pivot is passed over",
         {{0, 1, 2}, {0, 2, 5}, {0, 3, 9}},
         {{0, 1, 2}, {0, 2, 5}, {0, 0, 1.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = fromRows(c.rows);
        EXPECT_EQ(rowsOf(*m->Triangular()), c.expected);
        EXPECT_EQ(rowsOf(*m), c.rows) << "operand untouched";
    }
}

// The residue below a pivot is what the step computes, not a forced 0.0: with f = 1/3 rounded
// to double, 1 - 3f is 2^-54 when carried with a 64-bit mantissa (0 in double arithmetic).
TEST(MatrixTriangular, ResiduesBelowTheDiagonalAreKept)
{
    const auto t = fromRows({{3, 1}, {1, 1}})->Triangular();
    EXPECT_EQ(t->Entries[1][0], 0x1p-54);
}

TEST(MatrixTriangular, EqualsTheRowByRowOrderBitForBit)
{
    struct Case
    {
        const char* name;
        double zeroShare;
    };
    for (const Case& c : {Case{"dense", 0.0}, Case{"sparse with signed zeros", 0.7}}) {
        SCOPED_TRACE(c.name);
        const auto a = testing::randomMatrix(40, 40, 3, c.zeroShare);
        for (std::int32_t i = 0; i < 40; ++i) {
            a->Entries[i][i] = 1.0 + i; // no exchange, so the reference order applies
        }
        const auto t = a->Triangular();
        EXPECT_TRUE(testing::sameEntries(*t, *testing::referenceTriangular(*a)));
        EXPECT_EQ(t->DeterminantStale, 1);
    }
}

// Entries are written as SetCell writes them: -0.0 - (-0.0 x 1) computes +0.0, which compares
// equal to the stored -0.0 and is not written.
TEST(MatrixTriangular, EqualZerosAreNotWritten)
{
    const auto t = fromRows({{1, -0.0}, {1, -0.0}})->Triangular();
    // The sign bit is read because -0.0 == +0.0 holds, so comparing values would pass either way.
    EXPECT_TRUE(std::signbit(t->Entries[1][1]));
}

TEST(MatrixTriangular, UnchangedCopyKeepsTheCache)
{
    const auto upper = fromRows({{2, 3}, {0, 4}}, false);
    // 2 x 4, the product of the diagonal. The entry below it is already 0, so no entry changes.
    upper->DeterminantCache = 8;
    const auto t = upper->Triangular();
    EXPECT_EQ(t->DeterminantStale, 0);
    EXPECT_EQ(t->DeterminantCache, 8);
}

TEST(MatrixTriangular, FailuresAreReported)
{
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([] { Matrix(2, 3).Triangular(); }, testing::kNotSquare));
    // The factor itself overflows: 1e300 / 1e-300 is 1e600.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] {
            fromRows({{1e-300, 1}, {1e300, 1}})->Triangular();
        },
        testing::kOverflow));
    // The factor is just -1, but DBL_MAX + DBL_MAX does not fit in a double.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] {
            fromRows({{1, DBL_MAX, 0}, {-1, DBL_MAX, 0}, {1, 1, 1}})->Triangular();
        },
        testing::kOverflow));
}

} // namespace
} // namespace mathmatrix
