/*
 * Checks addition, subtraction, scaling by a number and matrix division, for values as well as for
 * failures. The operations return a new matrix and report refusals by exception, so the tests
 * compare result entries, exception type and message. Division goes through the inverse of the
 * right operand, which is why its failures include those of the inverse. Several cases depend on
 * the sign of zero, on the determinant cache flag or on the wider intermediate precision.
 */
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::throwsExactly;

TEST(MatrixArithmetic, AddAndSubtractEntryByEntry)
{
    const auto a = fromRows({{1, 2}, {3, 4}});
    const auto b = fromRows({{10, 20}, {30, 40}});
    EXPECT_EQ(rowsOf(*a->Add(*b)), (Rows{{11, 22}, {33, 44}}));
    EXPECT_EQ(rowsOf(*a->Subtract(*b)), (Rows{{-9, -18}, {-27, -36}}));
    // Both operands must come through unchanged, since the results are separate matrices.
    EXPECT_EQ(rowsOf(*a), (Rows{{1, 2}, {3, 4}}));
    EXPECT_EQ(rowsOf(*b), (Rows{{10, 20}, {30, 40}}));
}

TEST(MatrixArithmetic, SizeMismatchesAreRefused)
{
    const Matrix a(2, 3);
    const Matrix b(3, 2);
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { a.Add(b); }, "Summation isn't allowed for matrixes with different sizes."));
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { a.Subtract(b); }, "Substraction isn't allowed for matrixes with different sizes."));
    // Both operands are square and the divisor is all zeros, so this message shows that the sizes
    // are compared before an inverse is attempted.
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { Matrix(2, 2).Divide(Matrix(3, 3)); },
        "Division isn't allowed for matrixes with different sizes."));
}

TEST(MatrixArithmetic, ByNumber)
{
    const auto a = fromRows({{2, 6}, {-3, 0}});
    EXPECT_EQ(rowsOf(*a->MultiplyByNumber(0.5)), (Rows{{1, 3}, {-1.5, 0}}));
    EXPECT_EQ(rowsOf(*a->MultiplyByNumber(0.0)), (Rows{{0, 0}, {0, 0}}));
    EXPECT_EQ(rowsOf(*fromRows({{2, 6}})->DivideByNumber(4.0)), (Rows{{0.5, 1.5}}));
    // -0.0 compares equal to 0.0, so both signs must be refused.
    for (const double zero : {0.0, -0.0}) {
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->DivideByNumber(zero); },
                                                    "Unable to divide by zero."));
    }
}

// The result is written as SetCell writes into a fresh matrix: a computed -0.0 leaves +0.0, and
// the cache stays current as long as every entry is still the 0.0 it started with.
TEST(MatrixArithmetic, ComputedZerosAreStoredAsPositiveZero)
{
    const auto zeros = fromRows({{0.0, -0.0}});
    // The raw products are -0.0 and +0.0. Neither differs from the 0.0 already in the fresh
    // matrix, so nothing is replaced and the flag stays 0.
    const auto byMinusOne = zeros->MultiplyByNumber(-1.0);
    EXPECT_FALSE(std::signbit(byMinusOne->Entries[0][0]));
    EXPECT_FALSE(std::signbit(byMinusOne->Entries[0][1]));
    EXPECT_EQ(byMinusOne->DeterminantStale, 0);
    EXPECT_FALSE(std::signbit(zeros->DivideByNumber(-2.0)->Entries[0][0]));

    const auto minusZero = fromRows({{-0.0}});
    const auto sum = minusZero->Add(*minusZero); // -0.0 + -0.0 is -0.0
    EXPECT_FALSE(std::signbit(sum->Entries[0][0]));
    EXPECT_EQ(sum->DeterminantStale, 0);

    const auto one = fromRows({{0.0, 1.0}});
    EXPECT_EQ(one->MultiplyByNumber(3.0)->DeterminantStale, 1);
}

TEST(MatrixArithmetic, SumIsCarriedWideAndRoundedOnce)
{
    const auto a = fromRows({{1.0}});
    // The exact sum lies just above the midpoint between 1 and 1 + 2^-52, so plain double addition
    // would round up. A 64-bit mantissa drops the 2^-105 first, leaving an exact tie that goes to
    // the even neighbour, 1.0.
    const auto b = fromRows({{0x1p-53 + 0x1p-105}});
    EXPECT_EQ(a->Add(*b)->Entries[0][0], 1.0);
}

TEST(MatrixArithmetic, OverflowIsReported)
{
    struct Case
    {
        const char* name;
        std::function<void()> operation;
    };
    // The second entry makes each operation reach 2 x DBL_MAX, which no double can hold, while the
    // first entry stays in range.
    const auto largest = fromRows({{1.0, DBL_MAX}});
    const auto negative = fromRows({{1.0, -DBL_MAX}});
    const Case cases[] = {
        {"Add", [&] { largest->Add(*largest); }},
        {"Subtract", [&] { largest->Subtract(*negative); }},
        {"MultiplyByNumber", [&] { largest->MultiplyByNumber(2.0); }},
        {"DivideByNumber", [&] { largest->DivideByNumber(0.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(throwsExactly<FloatingPointError>(c.operation, testing::kOverflow));
    }
}

TEST(MatrixDivide, MultipliesByTheInverseFromTheRight)
{
    const auto a = fromRows({{2, 0}, {0, 2}});
    const auto b = fromRows({{2, 0}, {0, 4}});
    EXPECT_EQ(rowsOf(*a->Divide(*b)), (Rows{{1, 0}, {0, 0.5}}));
    // Right-hand division: A x inverse(B) differs from inverse(B) x A here.
    const auto c = fromRows({{1, 2}, {3, 4}});
    const auto d = fromRows({{1, 1}, {0, 1}});
    // inverse(d) is {{1, -1}, {0, 1}}, so the first row becomes {1, -1 + 2} = {1, 1}. Multiplying
    // from the left would give {-2, -2} there.
    EXPECT_EQ(rowsOf(*c->Divide(*d)), (Rows{{1, 1}, {3, 1}}));
}

TEST(MatrixDivide, FailuresOfTheInversePassThrough)
{
    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Matrix(2, 3).Divide(Matrix(2, 3)); },
                                                testing::kNotSquare));
    const auto any = fromRows({{5, 6}, {7, 8}});
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [&] {
            // The sizes match, so the failure comes from the inverse: 1 x 4 - 2 x 2 = 0.
            any->Divide(*fromRows({{1, 2}, {2, 4}}));
        },
        testing::kNullDeterminant));
}

} // namespace
} // namespace mathmatrix
