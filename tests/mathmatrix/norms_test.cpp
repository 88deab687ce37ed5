/*
 * Checks the norms, the trace and the condition number of Matrix, from small cases worked by hand
 * to random matrices compared with numpy. Results that can be stated exactly are compared with ==,
 * and a relative tolerance is used only against numpy. Other tests pin down that sums are rounded
 * once, that a result too large for a double throws, and that the thread count does not change a
 * bit. Trace and ConditionNumber need a square matrix and throw std::logic_error otherwise.
 */
#include "numpy_compare.h"
#include "numpy_oracle.h"
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::throwsExactly;

// The expected values are the largest column sum of absolute values, the largest row sum of them,
// and the root of the sum of squares. For {{1, -2}, {-3, 4}} the column sums are 4 and 6, the row
// sums 3 and 7, and the squares add up to 30.
struct ExactNorms
{
    const char* name;
    Rows a;
    double one;
    double infinity;
    double frobenius;
};

TEST(MatrixNorms, IntegerCasesAreExact)
{
    // The single row and the single column would expose swapped directions: 3 -4 gives 4 by
    // columns but 7 by rows.
    const ExactNorms cases[] = {
        {"3 4 5 row", {{3, -4}}, 4, 7, 5},
        {"2 x 2", {{1, -2}, {-3, 4}}, 6, 7, std::sqrt(30.0)},
        {"column", {{2}, {-3}, {6}}, 11, 6, 7},
        {"zeros of both signs", {{-0.0, 0.0}}, 0, 0, 0},
        {"no entries", {}, 0, 0, 0},
    };
    for (const ExactNorms& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = fromRows(c.a);
        EXPECT_EQ(a->NormOne(), c.one);
        EXPECT_EQ(a->NormInfinity(), c.infinity);
        EXPECT_EQ(a->NormFrobenius(), c.frobenius);
    }
}

TEST(MatrixNorms, TraceSumsTheDiagonal)
{
    // 1 - 5 + 7.5 is 3.5; a 9 picked up from beside the diagonal would show. An empty matrix is
    // square and has trace 0, while 2 x 3 is refused.
    EXPECT_EQ(fromRows({{1, 9, 9}, {9, -5, 9}, {9, 9, 7.5}})->Trace(), 3.5);
    EXPECT_EQ(Matrix(0).Trace(), 0.0);
    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Matrix(2, 3).Trace(); }, testing::kNotSquare));
}

// Sums carried in Extended and rounded once: 1e16 + 1 + 1 is 1e16 + 2, where double
// additions would lose both ones.
TEST(MatrixNorms, SumsAreRoundedOnce)
{
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 lies halfway and rounds back to 1e16. The next
    // line does the same down a column, where -1 counts as 1.
    EXPECT_EQ(fromRows({{1e16, 1, 1}})->NormInfinity(), 1e16 + 2);
    EXPECT_EQ(fromRows({{1e16}, {-1}, {1}})->NormOne(), 1e16 + 2);
    EXPECT_EQ(fromRows({{1e16, 0, 0}, {0, 1, 0}, {0, 0, 1}})->Trace(), 1e16 + 2);
    // Squares beyond the double range stay inside Extended's.
    EXPECT_EQ(fromRows({{3 * 0x1p600, 4 * 0x1p600}})->NormFrobenius(), 5 * 0x1p600);
}

TEST(MatrixNorms, ResultsBeyondTheDoubleRangeOverflow)
{
    // The row sum 2e308 exceeds the largest double, about 1.8e308, but each column sum is only
    // 1e308. So the same matrix overflows in one norm and not in the other.
    const auto row = fromRows({{1e308, -1e308}});
    EXPECT_TRUE(
        throwsExactly<FloatingPointError>([&] { row->NormInfinity(); }, testing::kOverflow));
    EXPECT_EQ(row->NormOne(), 1e308);
    // The trace would be 3e308 and the Frobenius norm 1.5e308 times the root of 2, about 2.1e308.
    const auto diagonal = fromRows({{1.5e308, 0}, {0, 1.5e308}});
    EXPECT_TRUE(throwsExactly<FloatingPointError>([&] { diagonal->Trace(); }, testing::kOverflow));
    EXPECT_TRUE(
        throwsExactly<FloatingPointError>([&] { diagonal->NormFrobenius(); }, testing::kOverflow));
}

TEST(MatrixNorms, SameBitsForEveryThreadCount)
{
    const auto a = testing::randomMatrix(3000, 3000, 5);
    // Taken before any override, so the default thread count is compared as well. Floating-point
    // addition is not associative, so sums cut differently for each thread count could differ in
    // their last bits.
    const double one = a->NormOne();
    const double infinity = a->NormInfinity();
    for (const std::int32_t threads : testing::kThreadCounts) {
        SCOPED_TRACE(threads);
        const testing::ThreadCountOverride override(threads);
        EXPECT_EQ(a->NormOne(), one);
        EXPECT_EQ(a->NormInfinity(), infinity);
    }
}

TEST(MatrixConditionNumber, OneNormOfTheMatrixAndOfItsInverse)
{
    // The norm of diag(1, -2) is 2 and that of its inverse diag(1, -0.5) is 1, which gives 2; for
    // a single entry 4 * 0.25 gives 1.
    EXPECT_EQ(fromRows({{1, 0}, {0, -2}})->ConditionNumber(), 2.0);
    EXPECT_EQ(fromRows({{4}})->ConditionNumber(), 1.0);
    // The Hilbert matrix of order 10 is the classic ill-conditioned one (about 3.5e13).
    Rows hilbert(10, std::vector<double>(10));
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            hilbert[i][j] = 1.0 / (i + j + 1);
    EXPECT_GT(fromRows(hilbert)->ConditionNumber(), Matrix::kIllConditioned);
    // Both refusals are std::logic_error, so only the message tells a zero determinant from a
    // shape that is not square.
    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Matrix(2).ConditionNumber(); },
                                                testing::kNullDeterminant));
    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Matrix(2, 3).ConditionNumber(); },
                                                testing::kNotSquare));
}

TEST(MatrixNorms, AgreeWithNumpy)
{
    if (!testing::numpyAvailable()) {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    for (const auto& [rows, cols] : {std::pair{1, 1}, {4, 4}, {5, 9}, {30, 2}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
        const auto a = testing::randomMatrix(rows, cols, rows * 100 + cols);
        // numpy sums the diagonal of any shape, so the trace can be asked for here every time; the
        // fourth value is used only when the matrix is square, because Trace throws otherwise.
        const auto expected = testing::numpyEvaluate(
            "[np.linalg.norm(A, 1), np.linalg.norm(A, np.inf), np.linalg.norm(A, 'fro'), "
            "np.trace(A)]",
            {a.get()});
        ASSERT_TRUE(expected.has_value());
        const std::vector<double> norms = {a->NormOne(), a->NormInfinity(), a->NormFrobenius()};
        EXPECT_TRUE(testing::closeToOracle(
            norms, std::vector<double>(expected->begin(), expected->begin() + 3), 1e-14));
        if (rows == cols) {
            EXPECT_TRUE(testing::closeToOracle({a->Trace()}, {(*expected)[3]}, 1e-14));
            // Asked for separately, since numpy needs a square matrix here and an error would lose
            // the norms too. The tolerance is wider because rounding errors in the inverse grow
            // with the condition number.
            const auto condition = testing::numpyEvaluate("np.linalg.cond(A, 1)", {a.get()});
            ASSERT_TRUE(condition.has_value());
            EXPECT_TRUE(testing::closeToOracle({a->ConditionNumber()}, *condition, 1e-9));
        }
    }
}

} // namespace
} // namespace mathmatrix
