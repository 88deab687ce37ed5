/*
 * Converts a large matrix of doubles to fractions and back, and checks that each entry survives
 * unchanged. largeMatrix() supplies the same pseudo-random data on every call, so both tests start
 * from equal values. The second test plants one fraction too large for a double and expects the
 * conversion back to fail with a floating point error.
 */
#include "throws.h"

#include "main/controls/exact_values.h"
#include "main/controls/values.h"
#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace workspace {
namespace {

using tabulon::testing::throwsExactly;

// Large enough to be converted on every worker; with the extremes among random entries.
std::unique_ptr<mathmatrix::Matrix> largeMatrix()
{
    constexpr std::int32_t kRows = 301;
    constexpr std::int32_t kCols = 257;
    auto matrix = std::make_unique<mathmatrix::Matrix>(kRows, kCols);
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (std::int32_t r = 0; r < kRows; ++r)
        for (std::int32_t c = 0; c < kCols; ++c)
            matrix->Entries[r][c] =
                (r + c) % 5 == 0 ? 0.0 : std::ldexp(mantissa(generator), exponent(generator));
    // Set after the random fill, which would otherwise overwrite them. They are the largest
    // double, the smallest positive one, and a value with no short decimal form.
    matrix->Entries[0][1] = std::numeric_limits<double>::max();
    matrix->Entries[kRows - 1][kCols - 1] = std::numeric_limits<double>::denorm_min();
    matrix->Entries[150][128] = -1.0 / 3;
    return matrix;
}

TEST(ExactValues, LargeMatricesCrossTheModesEntryByEntry)
{
    const std::unique_ptr<mathmatrix::Matrix> doubles = largeMatrix();
    const exact::RationalMatrix fractions = exactMatrixOf(*doubles);
    const std::unique_ptr<mathmatrix::Matrix> back = floatingMatrixOf(ExactMatrix(fractions));
    for (std::int32_t r = 0; r < doubles->Rows; ++r) {
        for (std::int32_t c = 0; c < doubles->Cols; ++c) {
            SCOPED_TRACE(std::to_string(r) + ", " + std::to_string(c));
            const double x = doubles->Entries[r][c];
            ASSERT_EQ(fractions.at(r, c), exact::Rational::fromDouble(x));
            ASSERT_EQ(back->Entries[r][c], x);
        }
    }
    // The fraction comes from the short decimal 0.3333333333333333, sixteen digits over 10^16, not
    // from the double's binary value, whose denominator would be a power of two.
    EXPECT_EQ(fractions.entryText(150, 128), "-3333333333333333/10000000000000000");
}

TEST(ExactValues, AnEntryBeyondTheDoubleRangeIsRefusedFromAnyWorker)
{
    exact::RationalMatrix fractions = exactMatrixOf(*largeMatrix());
    // 1e400 is a valid fraction but exceeds the largest double, about 1.8e308. Row 250 of 301 lies
    // far from the start.
    fractions.set(250, 3, *exact::Rational::parse("1e400"));
    EXPECT_TRUE(throwsExactly<mathmatrix::FloatingPointError>(
        [&] { floatingMatrixOf(ExactMatrix(fractions)); }, "Floating point overflow"));
}

} // namespace
} // namespace workspace
