/*
 * Checks ControlColumn, which copies a square matrix and appends to each row a running sum that is
 * truncated toward zero after every addition. The sum must fit a signed 64-bit integer, otherwise
 * a floating point error is raised. The source matrix stays as it was.
 */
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
using testing::throwsExactly;

TEST(MatrixControlColumn, AppendsTheTruncatedRunningSum)
{
    struct Case
    {
        const char* name;
        Rows a;
        Rows expected;
    };
    // For {0.5, 0.5} the sum is cut to 0 twice, where one cut at the end would give 1. -2^63 is
    // accepted because the signed 64-bit range reaches one further below zero than above.
    const Case cases[] = {
        {"whole numbers", {{1, 2}, {3, 4}}, {{1, 2, 3}, {3, 4, 7}}},
        {"cut after every addition", {{0.5, 0.5}, {1.5, -2.7}}, {{0.5, 0.5, 0}, {1.5, -2.7, -1}}},
        {"toward zero", {{2.9}}, {{2.9, 2}}},
        {"toward zero, negative", {{-2.9}}, {{-2.9, -2}}},
        {"beyond 32 bits", {{3000000000}}, {{3000000000, 3000000000}}},
        {"sum beyond 32 bits", {{2e9, 2e9}, {-2e9, -2e9}}, {{2e9, 2e9, 4e9}, {-2e9, -2e9, -4e9}}},
        {"largest 64-bit sum",
         {{-9223372036854775808.0}},
         {{-9223372036854775808.0, -9223372036854775808.0}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = fromRows(c.a);
        const auto result = a->ControlColumn();
        EXPECT_EQ(result->Rows, a->Rows);
        // The size is checked separately because an empty source gives a 0 x 1 result, whose
        // column count does not show in a list of rows.
        EXPECT_EQ(result->Cols, a->Rows + 1);
        EXPECT_EQ(rowsOf(*result), c.expected);
        EXPECT_EQ(rowsOf(*a), c.a);
    }
}

TEST(MatrixControlColumn, FailuresAreReported)
{
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([] { Matrix(2, 3).ControlColumn(); }, testing::kNotSquare));
    // 2^63 cannot be truncated to a 64-bit integer.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] { fromRows({{9223372036854775808.0}})->ControlColumn(); },
        "Invalid floating point operation"));
    // 6e18 fits on its own, but the second addition reaches 1.2e19, above the limit of about
    // 9.22e18.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] {
            fromRows({{6e18, 6e18}, {0, 0}})->ControlColumn();
        },
        "Invalid floating point operation"));
}

// The copy is written as SetCell writes into a fresh matrix: -0.0 arrives as +0.0, and a
// matrix of zeros leaves the result current.
TEST(MatrixControlColumn, WritesLikeSetCell)
{
    const auto result = fromRows({{-0.0}})->ControlColumn();
    EXPECT_FALSE(std::signbit(result->Entries[0][0]));
    EXPECT_EQ(result->DeterminantStale, 0);
    // Both sums in this matrix truncate to 0, so it is the copied 0.5 that marks the result stale.
    EXPECT_EQ(fromRows({{0.0, 0.5}, {0, 0}})->ControlColumn()->DeterminantStale, 1);
}

} // namespace
} // namespace mathmatrix
