/*
 * Checks Residual, which multiplies the matrix by x, compares the product with b and returns the
 * largest absolute difference. Small cases worked by hand pin down the value, the precision of the
 * sum and the refusals. A larger random case is then repeated under several thread counts and
 * compared with numpy.
 */
#include "numpy_compare.h"
#include "numpy_oracle.h"
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::throwsExactly;

TEST(MatrixResidual, LargestEntryOfTheDifference)
{
    const auto a = fromRows({{2, 1}, {1, 3}});
    const auto x = fromRows({{1, 0}, {1, 1}});
    EXPECT_EQ(a->Residual(*x, *fromRows({{3, 1}, {4, 3}})), 0.0);
    // The product is {{3, 1}, {4, 3}}, so the differences have the magnitudes 0, 0.5, 0 and 2, and
    // the largest is returned.
    EXPECT_EQ(a->Residual(*x, *fromRows({{3, 1.5}, {4, 1}})), 2.0);
    EXPECT_EQ(Matrix(0).Residual(Matrix(0, 3), Matrix(0, 3)), 0.0);
}

// The sum is carried in Extended: 1e16 x 1 + 1 - 1e16 leaves the 1 that double sums lose.
TEST(MatrixResidual, SumIsCarriedInExtended)
{
    const auto a = fromRows({{1e16, 1}, {0, 1}});
    const auto x = fromRows({{1}, {1}});
    EXPECT_EQ(a->Residual(*x, *fromRows({{1e16}, {1}})), 1.0);
}

TEST(MatrixResidual, Refusals)
{
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [] { Matrix(2, 3).Residual(Matrix(2, 1), Matrix(2, 1)); }, testing::kNotSquare));
    const char* sizes = "Residual isn't allowed for matrixes with these sizes.";
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [] { Matrix(2).Residual(Matrix(3, 1), Matrix(2, 1)); }, sizes));
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [] { Matrix(2).Residual(Matrix(2, 1), Matrix(2, 2)); }, sizes));
    // 1e300 x 1e300 is 1e600, past the largest double of about 1.8e308, so the residual cannot be
    // returned and an exception reports it.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] { fromRows({{1e300}})->Residual(*fromRows({{1e300}}), *fromRows({{0}})); },
        testing::kOverflow));
}

TEST(MatrixResidual, SameBitsForEveryThreadCountAndAgreesWithNumpy)
{
    const auto a = testing::randomMatrix(300, 300, 31);
    const auto x = testing::randomMatrix(300, 40, 32);
    const auto b = testing::randomMatrix(300, 40, 33);
    const double residual = a->Residual(*x, *b);
    for (const std::int32_t threads : testing::kThreadCounts) {
        const testing::ThreadCountOverride override(threads);
        EXPECT_EQ(a->Residual(*x, *b), residual) << threads;
    }
    // The thread comparisons have already run at this point, so without numpy only the oracle
    // check is skipped.
    if (!testing::numpyAvailable()) {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    const auto expected =
        testing::numpyEvaluate("np.max(np.abs(A @ B - C))", {a.get(), x.get(), b.get()});
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(testing::closeToOracle({residual}, *expected, 1e-12));
}

} // namespace
} // namespace mathmatrix
