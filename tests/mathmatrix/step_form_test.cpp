/*
 * Checks StepForm and Solve, which both reduce a square matrix by row operations. StepForm returns
 * the reduced matrix and applies the same steps to the caller's column in place, whereas Solve
 * returns a new column and leaves its argument alone. The cases cover values worked by hand,
 * exchanges at a zero pivot, matrices that end with a zero on the diagonal, wrong shapes and
 * overflow.
 */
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

TEST(MatrixStepForm, EliminatesAndAppliesTheSameStepsToB)
{
    const auto a = fromRows({{2, 1}, {1, 3}});
    const auto b = fromRows({{3}, {5}});
    const auto r = a->StepForm(*b);
    // The factor is 1 / 2 = 0.5, so the second row becomes 3 - 1 x 0.5 = 2.5 and its right-hand
    // side 5 - 3 x 0.5 = 3.5.
    EXPECT_EQ(rowsOf(*r), (Rows{{2, 1}, {0, 2.5}}));
    EXPECT_EQ(rowsOf(*b), (Rows{{3}, {3.5}}));
    EXPECT_EQ(b->DeterminantStale, 1);
    EXPECT_EQ(rowsOf(*a), (Rows{{2, 1}, {1, 3}}));
}

TEST(MatrixStepForm, ZeroPivotIsExchangedTogetherWithB)
{
    const auto b = fromRows({{2}, {3}});
    const auto r = fromRows({{0, 1}, {1, 0}})->StepForm(*b);
    EXPECT_EQ(rowsOf(*r), (Rows{{1, 0}, {0, 1}}));
    EXPECT_EQ(rowsOf(*b), (Rows{{3}, {2}}));
}

TEST(MatrixStepForm, MatrixWithoutStepsIsRefusedAndBKept)
{
    struct Case
    {
        const char* name;
        Rows a;
    };
    // In the second case the zero appears only after elimination, 4 - 2 x 2 = 0, when b would
    // already have been changed by the same step; b must still come back as it was.
    const Case cases[] = {
        {"no pivot in the first column", {{0, 1, 2}, {0, 3, 4}, {0, 5, 7}}},
        {"last diagonal entry zero", {{1, 2}, {2, 4}}},
        {"1 x 1 zero", {{0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = fromRows(c.a);
        const auto n = static_cast<std::int32_t>(c.a.size());
        Matrix b(n, 1);
        for (std::int32_t i = 0; i < n; ++i) {
            b.Entries[i][0] = i + 1.0;
        }
        const Rows before = rowsOf(b);
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->StepForm(b); }, testing::kNoSteps));
        EXPECT_EQ(rowsOf(b), before);
    }
}

TEST(MatrixStepForm, ShapesAreChecked)
{
    Matrix column(2, 1);
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { Matrix(2, 3).StepForm(column); },
                                                testing::kNotSquare));
    Matrix shortColumn(1, 1);
    EXPECT_TRUE(throwsExactly<std::range_error>([&] { Matrix(2).StepForm(shortColumn); },
                                                "This cell is out of matrix range."));
    Matrix noColumn(2, 0);
    EXPECT_TRUE(throwsExactly<std::range_error>([&] { Matrix(2).StepForm(noColumn); },
                                                "This cell is out of matrix range."));
}

TEST(MatrixSolve, SolvesAndLeavesBUnchanged)
{
    const auto a = fromRows({{2, 1}, {1, 3}});
    const auto b = fromRows({{3}, {5}});
    const auto x = a->Solve(*b);
    // Back substitution on the reduced system gives 3.5 / 2.5 = 1.4, then (3 - 1 x 1.4) / 2 = 0.8.
    EXPECT_EQ(rowsOf(*x), (Rows{{0.8}, {1.4}}));
    EXPECT_EQ(rowsOf(*b), (Rows{{3}, {5}}));
}

// The last diagonal entry is tested before back substitution divides by it: here the closed
// formula sees a determinant of -2^-54, while the elimination leaves exactly 0.0.
TEST(MatrixSolve, ZeroLastPivotIsRefusedInsteadOfDividing)
{
    const double third = 1.0 / 3.0;
    const auto a = fromRows({{3, 1}, {1, third}});
    // With a determinant of exactly zero, Inverse would be expected to refuse with
    // kNullDeterminant and never reach the elimination tested here.
    ASSERT_NE(a->Determinant(), 0.0);
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [&] {
            a->Solve(*fromRows({{1}, {1}}));
        },
        testing::kNoSteps));
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->Inverse(); }, testing::kNoSteps));
}

TEST(MatrixSolve, EqualsTheRowByRowOrderBitForBit)
{
    const auto a = testing::randomMatrix(25, 25, 8);
    const auto b = testing::randomMatrix(25, 1, 9);
    // referenceSolve never exchanges rows, so the match also requires Solve to keep the row order
    // while the pivots are non-zero.
    EXPECT_TRUE(testing::sameEntries(*a->Solve(*b), *testing::referenceSolve(*a, *b)));
}

TEST(MatrixSolve, OverflowIsReported)
{
    // Here back substitution overflows: 1e10 / 1e-300 is 1e310.
    const auto a = fromRows({{1e-300, 0}, {0, 1}});
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [&] {
            a->Solve(*fromRows({{1e10}, {1}}));
        },
        testing::kOverflow));
    // Here elimination overflows: the factor is -1, so the second right-hand side becomes DBL_MAX
    // + DBL_MAX.
    const auto b = fromRows({{1, 0}, {-1, 1}});
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [&] {
            b->Solve(*fromRows({{DBL_MAX}, {DBL_MAX}}));
        },
        testing::kOverflow));
}

} // namespace
} // namespace mathmatrix
