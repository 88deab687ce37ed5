// Matrices singular to working precision are refused by every inverse and solution, and those
// that are merely ill-conditioned or badly scaled are not.
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::kNoSteps;
using testing::kNullDeterminant;
using testing::throwsExactly;

// 1, 2, ... n^2 divided by divisor, as typed: 0.1, 0.2, ... 0.9 for the divisor 10.
std::unique_ptr<Matrix> counting(std::int32_t n, double divisor)
{
    auto m = std::make_unique<Matrix>(n);
    for (std::int32_t i = 0; i < n * n; ++i) {
        // Row by row: for n = 3 and divisor 10, i = 5 lands in row 1, column 2 as 6.0 / 10. One
        // division of whole numbers rounds once, so the entry equals the literal 0.6.
        m->Entries[i / n][i % n] = (i + 1.0) / divisor;
    }
    // Entries were written straight into storage, so the mark has to say that a kept determinant
    // no longer belongs to them.
    m->DeterminantStale = 1;
    return m;
}

// Integers -9 .. 9 from a generator whose sequence the standard fixes.
std::unique_ptr<Matrix> randomDigits(std::int32_t n, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    auto m = std::make_unique<Matrix>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            // The remainder 0 .. 18 is made signed before 9 is taken off; in unsigned arithmetic a
            // remainder of 0 would wrap instead of giving -9. A standard distribution would not do
            // here, since its sequence may differ between libraries.
            m->Entries[i][j] = double(std::int32_t(engine() % 19) - 9);
        }
    }
    m->DeterminantStale = 1;
    return m;
}

// Needs n of at least 33, so that rows 7 and 31 both differ from the last one. Sums of digits stay
// within -18 .. 18 and are exact, so the dependence holds without rounding.
std::unique_ptr<Matrix> lastRowSumOfTwo(std::int32_t n, std::uint32_t seed)
{
    auto m = randomDigits(n, seed);
    for (std::int32_t j = 0; j < n; ++j) {
        m->Entries[n - 1][j] = m->Entries[7][j] + m->Entries[31][j];
    }
    return m;
}

// The same kind of exact dependence between columns; n must be at least 3, or the last column
// would be one of its own sources.
std::unique_ptr<Matrix> lastColumnOfFirstTwo(std::int32_t n, std::uint32_t seed)
{
    auto m = randomDigits(n, seed);
    for (std::int32_t i = 0; i < n; ++i) {
        m->Entries[i][n - 1] = m->Entries[i][0] + 2.0 * m->Entries[i][1];
    }
    return m;
}

// A right-hand side with a solution (A times ones), so that only singularity can refuse it.
std::unique_ptr<Matrix> consistentRightSide(const Matrix& a)
{
    // The const covers the members, not the doubles that Entries points to, so the loop below can
    // still fill them. The product holds the row sums of a: 6, 15, 24 for 1..9.
    const Matrix ones(a.Rows, 1);
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        ones.Entries[i][0] = 1.0;
    }
    return a.Multiply(ones);
}

// Ill-conditioned but regular: at order 8 the condition number is about 1.5e10, well below the
// 2^53 or so where double precision is used up.
std::unique_ptr<Matrix> hilbert(std::int32_t n)
{
    auto m = std::make_unique<Matrix>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            m->Entries[i][j] = 1.0 / (i + j + 1);
        }
    }
    m->DeterminantStale = 1;
    return m;
}

std::unique_ptr<Matrix> pascal(std::int32_t n)
{
    auto m = std::make_unique<Matrix>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            // Row order matters: the entry above and the one to the left must already be filled.
            // At order 20 the largest entry is 35345263800, far below 2^53, so every sum is exact.
            m->Entries[i][j] = i == 0 || j == 0 ? 1.0 : m->Entries[i - 1][j] + m->Entries[i][j - 1];
        }
    }
    m->DeterminantStale = 1;
    return m;
}

// Scales in place and hands the same matrix back. The determinant mark is left as it came, so the
// operand should arrive marked stale.
std::unique_ptr<Matrix> rowsScaled(std::unique_ptr<Matrix> m)
{
    // Row i by 10^(i - 100): from 1e-100 to 1e99 over 200 rows.
    for (std::int32_t i = 0; i < m->Rows; ++i) {
        const double scale = std::pow(10.0, i - 100);
        for (std::int32_t j = 0; j < m->Cols; ++j) {
            m->Entries[i][j] *= scale;
        }
    }
    return m;
}

// The matrix is built only when its case runs, and the name goes into the failure trace.
struct Case
{
    const char* name;
    std::function<std::unique_ptr<Matrix>()> make;
};

TEST(SingularMatrices, EveryInverseAndSolutionRefuses)
{
    // In the counting matrices row 0 - 2 x row 1 + row 2 is zero, so their rank is 2 at any of
    // these orders. With tenths the entries are rounded, and elimination may leave a tiny pivot
    // instead of zero.
    const Case cases[] = {
        {"3 x 3 of 1..9", [] { return counting(3, 1.0); }},
        {"4 x 4 of 1..16", [] { return counting(4, 1.0); }},
        {"5 x 5 of 1..25", [] { return counting(5, 1.0); }},
        {"3 x 3 of 0.1..0.9", [] { return counting(3, 10.0); }},
        {"row 3 = row 1 + row 2",
         [] {
             return fromRows({{2, 7, 1}, {8, 2, 8}, {10, 9, 9}});
         }},
        {"4 x 4 of rank 2",
         [] {
             // Row 3 is row 1 + row 2, and row 4 is 3 x row 1 - row 2: 3 x 4 - 5 = 7 in the last
             // column.
             return fromRows({{1, 2, 3, 4}, {2, -1, 0, 5}, {3, 1, 3, 9}, {1, 7, 9, 7}});
         }},
        {"50 x 50, last row the sum of two others", [] { return lastRowSumOfTwo(50, 5); }},
        {"200 x 200, last column = col 1 + 2 col 2", [] { return lastColumnOfFirstTwo(200, 3); }},
        {"20 x 20, last row the sum of all others",
         [] {
             auto m = randomDigits(20, 11);
             for (std::int32_t j = 0; j < 20; ++j) {
                 // The random digits must be cleared first, or they would stay in the sum and
                 // break the dependence.
                 m->Entries[19][j] = 0.0;
                 for (std::int32_t i = 0; i < 19; ++i) {
                     m->Entries[19][j] += m->Entries[i][j];
                 }
             }
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = c.make();
        const auto b = consistentRightSide(*a);
        const auto identity = a->Identity(1.0);
        // Inverses, division and negative powers share one message; the solvers and the step form
        // below have another.
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->Inverse(); }, kNullDeterminant));
        EXPECT_TRUE(
            throwsExactly<std::logic_error>([&] { a->InversePivoting(); }, kNullDeterminant));
        EXPECT_TRUE(
            throwsExactly<std::logic_error>([&] { identity->Divide(*a); }, kNullDeterminant));
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->Power(-1); }, kNullDeterminant));
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->Power(-2); }, kNullDeterminant));
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->Solve(*b); }, kNoSteps));
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->SolvePivoting(*b); }, kNoSteps));
        // StepForm works on the right-hand side it is given, so it gets a copy and b remains for
        // the comparison.
        Matrix steps(*b);
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->StepForm(steps); }, kNoSteps));
        EXPECT_TRUE(testing::sameEntries(steps, *b)) << "a refused step form leaves b alone";
        EXPECT_EQ(a->ConditionNumber(), std::numeric_limits<double>::infinity());
    }
}

// Determinants stay values: the rounding residue is what the elimination computed.
TEST(SingularMatrices, DeterminantsStayValues)
{
    const auto a = counting(3, 10.0);
    EXPECT_NE(a->DeterminantPivoting(), 0.0);
    EXPECT_NO_THROW(a->Determinant());
}

TEST(SingularMatrices, IllConditionedAndBadlyScaledAreInverted)
{
    const Case cases[] = {
        {"diag(1e-200, 1e-200)",
         [] {
             // The determinant, 1e-400, underflows to zero in double, so a test on its value would
             // wrongly refuse this matrix; each pivot is as large as its own row.
             return fromRows({{1e-200, 0}, {0, 1e-200}});
         }},
        {"diag(1e150, 1, 1e-150)",
         [] {
             return fromRows({{1e150, 0, 0}, {0, 1, 0}, {0, 0, 1e-150}});
         }},
        {"[[1e-20, 1], [1, 1]]",
         [] {
             // Without a row exchange the multiplier is 1e20 and the second pivot 1 - 1e20,
             // although the matrix itself is well conditioned.
             return fromRows({{1e-20, 1}, {1, 1}});
         }},
        {"1..8 with 10",
         [] {
             // One entry away from the singular 1..9: the determinant is -3.
             return fromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}});
         }},
        {"Hilbert 8", [] { return hilbert(8); }},
        {"random 200 x 200", [] { return testing::randomMatrix(200, 200, 17); }},
        {"random 200 x 200, rows from 1e-100 to 1e99",
         [] { return rowsScaled(testing::randomMatrix(200, 200, 17)); }},
        {"random digits 200 x 200", [] { return randomDigits(200, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = c.make();
        const auto b = consistentRightSide(*a);
        const auto identity = a->Identity(1.0);
        // Only acceptance is checked from here on, not the accuracy of the results.
        EXPECT_NO_THROW(a->Inverse());
        EXPECT_NO_THROW(a->InversePivoting());
        EXPECT_NO_THROW(identity->Divide(*a));
        EXPECT_NO_THROW(a->Power(-1));
        EXPECT_NO_THROW(a->Solve(*b));
        EXPECT_NO_THROW(a->SolvePivoting(*b));
        Matrix steps(*b);
        EXPECT_NO_THROW(a->StepForm(steps));
        EXPECT_TRUE(std::isfinite(a->ConditionNumber()));
    }
}

// The elimination without pivot search inverts Pascal 20 exactly (integer arithmetic with no
// rounding), so Inv and Solve keep it although its condition number is about 1e21. Partial
// pivoting rounds on the way and loses it (its inverse had a residual of 15): those refuse.
TEST(SingularMatrices, PascalTwentyKeepsItsExactInverse)
{
    const auto a = pascal(20);
    const auto identity = a->Identity(1.0);
    const auto inverse = a->Inverse();
    // Exact zero, not a tolerance: one rounding error in the inverse would show.
    EXPECT_EQ(a->Residual(*inverse, *identity), 0.0);
    EXPECT_TRUE(testing::sameEntries(*identity->Divide(*a), *inverse));
    const auto b = consistentRightSide(*a);
    const auto x = a->Solve(*b);
    for (std::int32_t i = 0; i < 20; ++i) {
        // The row sums in b are whole numbers below 2^53 too, so the ones must come back exactly.
        EXPECT_EQ(x->Entries[i][0], 1.0);
    }
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->InversePivoting(); }, kNullDeterminant));
    EXPECT_EQ(a->ConditionNumber(), std::numeric_limits<double>::infinity());
}

} // namespace
} // namespace mathmatrix
