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

TEST(MatrixMultiply, RowsTimesColumns)
{
    const auto a = fromRows({{1, 2}, {3, 4}});
    const auto b = fromRows({{5, 6}, {7, 8}});
    EXPECT_EQ(rowsOf(*a->Multiply(*b)), (Rows{{19, 22}, {43, 50}}));
    const auto wide = Matrix(2, 3).Multiply(Matrix(3, 4));
    EXPECT_EQ(wide->Rows, 2);
    EXPECT_EQ(wide->Cols, 4);
}

TEST(MatrixMultiply, InnerSizesMustAgree)
{
    EXPECT_TRUE(
        throwsExactly<std::invalid_argument>([] { Matrix(2, 3).Multiply(Matrix(2, 3)); },
                                             "Multiplication isn't allowed for this matrixes."));
}

TEST(MatrixMultiply, EmptyInnerDimensionGivesZeros)
{
    const auto product = Matrix(2, 0).Multiply(Matrix(0, 3));
    EXPECT_EQ(rowsOf(*product), (Rows{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(product->DeterminantStale, 0);
}

// Each term is added to the stored partial sum with a 64-bit mantissa and rounded once:
// -1 + (1 + 2^-30)(1 - 2^-30) = -2^-60, where double arithmetic would give 0.
TEST(MatrixMultiply, EachTermIsRoundedOnce)
{
    const auto a = fromRows({{-1.0, 1.0 + 0x1p-30}});
    const auto b = fromRows({{1.0}, {1.0 - 0x1p-30}});
    EXPECT_EQ(a->Multiply(*b)->Entries[0][0], -0x1p-60);
}

// Partial sums are rounded to double after every term, in the order k = 0, 1, ...:
// (1e16 + 1) + 1 is 1e16 twice over, while 1 + 1 + 1e16 would be 1e16 + 2.
TEST(MatrixMultiply, PartialSumsAreStoredInOrder)
{
    const auto a = fromRows({{1e16, 1, 1}});
    const auto b = fromRows({{1}, {1}, {1}});
    EXPECT_EQ(a->Multiply(*b)->Entries[0][0], 1e16);
    const auto c = fromRows({{1, 1, 1e16}});
    EXPECT_EQ(c->Multiply(*b)->Entries[0][0], 1e16 + 2);
}

using testing::referenceProduct;

TEST(MatrixMultiply, EqualsTheEntryByEntryOrderBitForBit)
{
    const auto a = testing::randomMatrix(37, 23, 1);
    const auto b = testing::randomMatrix(23, 41, 2, 0.2);
    const auto product = a->Multiply(*b);
    const auto reference = referenceProduct(*a, *b);
    EXPECT_TRUE(testing::sameEntries(*product, *reference));
    EXPECT_EQ(product->DeterminantStale, reference->DeterminantStale);
}

// The cache flag follows the writes: a partial sum that was ever non-zero was written, even if
// the entry ends as 0.0; products that all round to zero write nothing.
TEST(MatrixMultiply, CacheFlagFollowsTheWrites)
{
    const auto cancelling = fromRows({{1, -1}})->Multiply(*fromRows({{1}, {1}}));
    EXPECT_EQ(cancelling->Entries[0][0], 0.0);
    EXPECT_EQ(cancelling->DeterminantStale, 1);
    const auto vanishing = fromRows({{1e-200, 0}})->Multiply(*fromRows({{-1e-200}, {5}}));
    EXPECT_EQ(vanishing->Entries[0][0], 0.0);
    EXPECT_FALSE(std::signbit(vanishing->Entries[0][0]));
    EXPECT_EQ(vanishing->DeterminantStale, 0);
    EXPECT_EQ(
        referenceProduct(*fromRows({{1e-200, 0}}), *fromRows({{-1e-200}, {5}}))->DeterminantStale,
        0);
}

// A zero entry ends with the sign SetCell's writes leave: a term that rounds to -0.0 is not
// written over the +0.0 it started from, while a sum of non-zero partial sums that underflows
// to -0.0 is.
TEST(MatrixMultiply, ZeroEntriesKeepTheSignOfTheWrites)
{
    const auto underflow = fromRows({{-1e-200}})->Multiply(*fromRows({{1e-200}}));
    EXPECT_FALSE(std::signbit(underflow->Entries[0][0]));
    const auto a = fromRows({{0x1p-537, -(1 + 0x1p-26) * 0x1p-537}});
    const auto b = fromRows({{0x1p-537}, {0x1p-537}});
    const auto written = a->Multiply(*b);
    EXPECT_EQ(written->Entries[0][0], 0.0);
    EXPECT_TRUE(std::signbit(written->Entries[0][0]));
    EXPECT_EQ(written->DeterminantStale, 1);
    EXPECT_TRUE(testing::sameEntries(*written, *referenceProduct(*a, *b)));
}

TEST(MatrixMultiply, SparseOperandsEqualTheEntryByEntryOrder)
{
    const auto a = testing::randomMatrix(30, 30, 13, 0.8);
    const auto b = testing::randomMatrix(30, 30, 14, 0.8);
    EXPECT_TRUE(testing::sameEntries(*a->Multiply(*b), *referenceProduct(*a, *b)));
}

TEST(MatrixMultiply, OverflowIsReported)
{
    const auto a = fromRows({{1e200, 1e200}});
    const auto b = fromRows({{1e200}, {-1e200}});
    EXPECT_TRUE(throwsExactly<FloatingPointError>([&] { a->Multiply(*b); }, testing::kOverflow));
    const auto c = fromRows({{DBL_MAX, DBL_MAX}});
    const auto d = fromRows({{1}, {1}});
    EXPECT_TRUE(throwsExactly<FloatingPointError>([&] { c->Multiply(*d); }, testing::kOverflow));
}

} // namespace
} // namespace mathmatrix
