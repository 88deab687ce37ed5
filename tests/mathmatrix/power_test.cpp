/*
 * Checks integer matrix powers: the values, the order in which the products are formed, their
 * number, the progress reports and the refusals. Small integer matrices are compared exactly,
 * random real ones bit for bit against products written out by hand, and scaled random ones
 * against numpy within a tolerance. The product count used for the progress test is itself checked
 * against values that follow from the binary digits of the exponent.
 */
#include "numpy_compare.h"
#include "numpy_oracle.h"
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::sameEntries;
using testing::throwsExactly;

// One row of the table below: a to the power k must equal expected exactly, without a tolerance,
// so the table holds only values that double represents exactly.
struct ExactPower
{
    const char* name;
    Rows a;
    std::int32_t k;
    Rows expected;
};

TEST(MatrixPower, IntegerPowersAreExact)
{
    // Large exponents are paired with matrices whose powers stay small, such as the shear, whose
    // corner entry simply equals k. The negative powers use inverses that are exact too: the
    // diagonal (2, 4) gives (1/4, 1/16) for k = -2.
    const ExactPower cases[] = {
        {"fibonacci^10", {{1, 1}, {1, 0}}, 10, {{89, 55}, {55, 34}}},
        {"zero power is the identity", {{2, 3}, {4, 5}}, 0, {{1, 0}, {0, 1}}},
        {"first power is a copy", {{2, 3}, {4, 5}}, 1, {{2, 3}, {4, 5}}},
        {"shear^1000000", {{1, 1}, {0, 1}}, 1000000, {{1, 1000000}, {0, 1}}},
        {"swap^999999", {{0, 1}, {1, 0}}, 999999, {{0, 1}, {1, 0}}},
        {"minus one^1000000", {{-1}}, 1000000, {{1}}},
        {"nilpotent^3", {{0, 1, 2}, {0, 0, 3}, {0, 0, 0}}, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"2 x 2^7", {{1, 2}, {3, 4}}, 7, {{30853, 44966}, {67449, 98302}}},
        {"inverse squared", {{2, 0}, {0, 4}}, -2, {{0.25, 0}, {0, 0.0625}}},
        {"swap^-1000000", {{0, 1}, {1, 0}}, -1000000, {{1, 0}, {0, 1}}},
    };
    for (const ExactPower& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(*fromRows(c.a)->Power(c.k)), c.expected);
    }
}

// The documented order: squares from the highest bit down, with A multiplied on the right
// where a bit is set. Reals make any other bracketing show in the low bits.
TEST(MatrixPower, ProductsFollowTheBitsFromTheHighest)
{
    const auto a = testing::randomMatrix(5, 5, 11);
    const auto a2 = a->Multiply(*a);
    // 5 is 101 in binary: square to A^2, square again to A^4 for the zero bit, then multiply by A
    // for the final one.
    const auto a5 = a2->Multiply(*a2)->Multiply(*a);
    EXPECT_TRUE(sameEntries(*a->Power(5), *a5));
    // 6 is 110: the second bit gives A^2 times A, and the last bit only squares that A^3.
    const auto a3 = a2->Multiply(*a);
    EXPECT_TRUE(sameEntries(*a->Power(6), *a3->Multiply(*a3)));
}

TEST(MatrixPower, ProductCountStaysWithinTwiceTheBitLength)
{
    EXPECT_EQ(Matrix::PowerProducts(0), 0);
    EXPECT_EQ(Matrix::PowerProducts(1), 0);
    EXPECT_EQ(Matrix::PowerProducts(2), 1);
    EXPECT_EQ(Matrix::PowerProducts(7), 4);
    EXPECT_EQ(Matrix::PowerProducts(8), 3);
    // One square for each bit after the first and one more product for each further set bit.
    // 1000000 has 20 bits, 7 of them set, which makes 19 + 6 = 25.
    EXPECT_EQ(Matrix::PowerProducts(1000000), 25);
    // A negative exponent counts like its absolute value; the inversion is not a product.
    EXPECT_EQ(Matrix::PowerProducts(-7), 4);
    EXPECT_EQ(Matrix::PowerProducts(-1), 0);
    // There are floor(log2 k) squares and at most as many extra products, hence the factor of two.
    // The step of 997 samples the range instead of walking through all of it.
    for (std::int32_t k = 2; k <= Matrix::kMaxPower; k += 997) {
        ASSERT_LE(Matrix::PowerProducts(k), 2.0 * std::log2(double(k))) << k;
    }
}

TEST(MatrixPower, ProgressCountsEveryProduct)
{
    const auto a = fromRows({{1, 1}, {1, 0}});
    std::int32_t reports = 0;
    double last = 0.0;
    // 13 is 1101 in binary, so 3 squares and 2 extra products make 5 reports the minimum.
    // Fractions may repeat but not fall back, and the last must be exactly 1. Returning false from
    // the callback ends the computation with Cancelled.
    a->Power(13, [&](double fraction) {
        EXPECT_GE(fraction, last);
        last = fraction;
        ++reports;
        return true;
    });
    EXPECT_EQ(last, 1.0);
    EXPECT_GE(reports, Matrix::PowerProducts(13));
    EXPECT_TRUE(
        throwsExactly<Cancelled>([&] { a->Power(13, [](double) { return false; }); }, "Cancelled"));
}

TEST(MatrixPower, EmptyAndThinShapes)
{
    for (const std::int32_t k : {0, 1, 5}) {
        const auto power = Matrix(0).Power(k);
        EXPECT_EQ(power->Rows, 0) << k;
        EXPECT_EQ(power->Cols, 0) << k;
    }
    EXPECT_EQ(rowsOf(*fromRows({{-3}})->Power(3)), (Rows{{-27}}));
}

TEST(MatrixPower, Refusals)
{
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([] { Matrix(2, 3).Power(2); }, testing::kNotSquare));
    const std::string range = "The power must lie between -1000000 and 1000000.";
    // Matrix(2) is all zeros and so has no inverse, yet the message is the one about the range:
    // the exponent is checked before an inversion is tried. With -1, which is in range, the
    // singular matrix is what gets reported.
    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Matrix(2).Power(-1000001); }, range));
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([] { Matrix(2).Power(-1); }, testing::kNullDeterminant));
    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Matrix(2).Power(1000001); }, range));
    EXPECT_TRUE(throwsExactly<FloatingPointError>([] { fromRows({{1e200}})->Power(2); },
                                                  testing::kOverflow));
}

TEST(MatrixPower, AgreesWithNumpy)
{
    if (!testing::numpyAvailable()) {
        GTEST_SKIP() << "python3-numpy is not installed";
    }
    for (const std::int32_t k : {2, 3, 7, 12, -1, -3}) {
        SCOPED_TRACE(k);
        // Scaled so that the powers stay of moderate size.
        const auto a = testing::randomMatrix(6, 6, 40 + k)->MultiplyByNumber(0.01);
        const auto expected = testing::numpyEvaluate(
            "np.linalg.matrix_power(A, " + std::to_string(k) + ")", {a.get()});
        // Stops the test if the child process failed, since the next line reads the value.
        ASSERT_TRUE(expected.has_value());
        EXPECT_TRUE(testing::closeToOracle(testing::entriesOf(*a->Power(k)), *expected, 1e-12));
    }
}

} // namespace
} // namespace mathmatrix
