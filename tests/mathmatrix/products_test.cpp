/*
 * Checks the entry-by-entry product and the block product of matrices on small hand-computed
 * cases, then on large random operands. The large results must have the same bits whatever the
 * thread count, and the same bits as numpy where it is installed. Sizes that do not fit and
 * entries that overflow have to be refused with exact exception types and messages.
 */
#include "numpy_compare.h"
#include "numpy_oracle.h"
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::sameEntries;
using testing::throwsExactly;

TEST(MatrixHadamard, MultipliesEntryByEntry)
{
    const auto a = fromRows({{1, -2, 3}, {0, 5, -6}});
    // The -1 meets a 0 in the other operand. Plain IEEE arithmetic gives 0 * -1 = -0.0, which is
    // the case the sign check below is about.
    const auto b = fromRows({{7, 8, -9}, {-1, 0.5, 2}});
    const auto product = a->Hadamard(*b);
    EXPECT_EQ(rowsOf(*product), (Rows{{7, -16, -27}, {0, 2.5, -12}}));
    // A zero product leaves +0.0, as a store into a fresh matrix does.
    EXPECT_FALSE(std::signbit(product->Entries[1][0]));
    EXPECT_EQ(product->DeterminantStale, 1);
}

TEST(MatrixHadamard, Refusals)
{
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [] { Matrix(2, 3).Hadamard(Matrix(3, 2)); },
        "Hadamard product isn't allowed for matrixes with different sizes."));
    // Both operands are finite, but 1e200 * 1e200 = 1e400 is beyond double.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] { fromRows({{1e200}})->Hadamard(*fromRows({{1e200}})); }, testing::kOverflow));
}

TEST(MatrixKronecker, BlocksOfTheRightOperand)
{
    EXPECT_EQ(rowsOf(*fromRows({{1, 2}})->Kronecker(*fromRows({{1}, {10}}))),
              (Rows{{1, 2}, {10, 20}}));
    // With a 2 by 3 right operand, entry (i, j) of a times entry (r, c) of b lands at row 2i + r,
    // column 3j + c. For example 2 * 5 = 10 is found at row 3, column 4.
    const auto a = fromRows({{1, -1}, {0, 2}});
    const auto b = fromRows({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(rowsOf(*a->Kronecker(*b)), (Rows{{1, 2, 3, -1, -2, -3},
                                               {4, 5, 6, -4, -5, -6},
                                               {0, 0, 0, 2, 4, 6},
                                               {0, 0, 0, 8, 10, 12}}));
    // Sizes multiply even when one of them is zero: 2 * 0 rows and 2 * 3 columns.
    const auto empty = a->Kronecker(Matrix(0, 3));
    EXPECT_EQ(empty->Rows, 0);
    EXPECT_EQ(empty->Cols, 6);
}

TEST(MatrixKronecker, Refusals)
{
    // Refused before anything is allocated: the product would have 4.9e9 columns.
    const Matrix wide(1, 70000);
    // 70000 * 70000 = 4900000000 does not fit the 32-bit sizes, whose largest value is 2147483647.
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { wide.Kronecker(wide); }, "Kronecker product is too large for a matrix."));
    // The first entry, 1 * 1e10, is fine; the second, 1e300 * 1e10 = 1e310, overflows.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] {
            fromRows({{1, 1e300}})->Kronecker(*fromRows({{1e10}}));
        },
        testing::kOverflow));
}

TEST(MatrixProducts, SameBitsForEveryThreadCount)
{
    // Both results have four million entries: 2000 * 2000 here, and 1600 by 2500 for the block
    // product of the 40 by 50 matrix with itself.
    const auto a = testing::randomMatrix(2000, 2000, 8);
    const auto b = testing::randomMatrix(2000, 2000, 9);
    const auto small = testing::randomMatrix(40, 50, 10);
    const auto hadamard = a->Hadamard(*b);
    const auto kronecker = small->Kronecker(*small);
    for (const std::int32_t threads : testing::kThreadCounts) {
        SCOPED_TRACE(threads);
        // The override lasts for one pass of the loop; the expected results above were computed
        // under the default thread count.
        const testing::ThreadCountOverride override(threads);
        EXPECT_TRUE(sameEntries(*a->Hadamard(*b), *hadamard));
        EXPECT_TRUE(sameEntries(*small->Kronecker(*small), *kronecker));
    }
}

// Each product is rounded once, as numpy's: the same bits. Rounding twice (to 64 bits first)
// put one entry in a few thousand a unit off, so the operands are large enough to show it.
TEST(MatrixProducts, SameBitsAsNumpy)
{
    if (!testing::numpyAvailable()) {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    const auto a = testing::randomMatrix(200, 150, 21);
    const auto b = testing::randomMatrix(200, 150, 22);
    const auto hadamard = testing::numpyEvaluate("A * B", {a.get(), b.get()});
    // Stops the test if numpy gave no result, because the optional is dereferenced on the next
    // line.
    ASSERT_TRUE(hadamard.has_value());
    EXPECT_TRUE(testing::sameAsOracle(testing::entriesOf(*a->Hadamard(*b)), *hadamard));
    // The block product is 300 by 300, so 90000 roundings are compared.
    const auto c = testing::randomMatrix(12, 25, 23);
    const auto d = testing::randomMatrix(25, 12, 24);
    const auto kronecker = testing::numpyEvaluate("np.kron(A, B)", {c.get(), d.get()});
    ASSERT_TRUE(kronecker.has_value());
    EXPECT_TRUE(testing::sameAsOracle(testing::entriesOf(*c->Kronecker(*d)), *kronecker));
}

} // namespace
} // namespace mathmatrix
