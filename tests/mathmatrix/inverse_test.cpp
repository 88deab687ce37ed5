/*
 * Checks Inverse against results worked out by hand, against one Solve per unit column, and at the
 * edges of the double range. Each test builds a matrix, inverts it and then looks at both the
 * result and the source, because the call has a side effect: it refreshes the source's cached
 * determinant when that value fits a double. The expected tables hold only values that double
 * represents exactly, so they are compared with plain equality and no tolerance.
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

TEST(MatrixInverse, Inverts)
{
    struct Case
    {
        const char* name;
        Rows a;
        Rows expected;
    };
    // The exchange cases have 0 in the first pivot position, so elimination cannot start without
    // swapping rows. Their matrices only swap two coordinates, which makes each its own inverse.
    const Case cases[] = {
        {"2 x 2", {{2, 1}, {1, 1}}, {{1, -1}, {-1, 2}}},
        {"1 x 1", {{4}}, {{0.25}}},
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"2 x 2 exchange", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
        {"4 x 4 zero first pivot",
         {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"4 x 4 pivot that becomes zero",
         {{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}},
         {{0, 1, 0, 0}, {1, -1, 0, 0}, {-1, 1, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = fromRows(c.a);
        const auto inverse = a->Inverse();
        EXPECT_EQ(rowsOf(*inverse), c.expected);
        // Inverse must leave the source's entries alone, although it may update the cache fields.
        EXPECT_EQ(rowsOf(*a), c.a);
        EXPECT_EQ(inverse->DeterminantStale, 1);
        EXPECT_EQ(a->DeterminantStale, 0) << "the determinant was refreshed on the way";
        // The equality above cannot tell -0.0 from 0.0, so the sign of zero results needs this
        // separate pass.
        for (const auto& row : rowsOf(*inverse)) {
            for (const double x : row) {
                EXPECT_FALSE(std::signbit(x) && x == 0.0) << "zeros are stored as +0.0";
            }
        }
    }
}

TEST(MatrixInverse, RefusalsAndTheirMessages)
{
    struct Case
    {
        const char* name;
        Rows a;
        const char* message;
    };
    // In the first two cases one row is twice another: 1 * 4 - 2 * 2 = 0 in the small one. The
    // empty matrix is refused with a message of its own, not with the one for a null determinant.
    const Case cases[] = {
        {"null determinant", {{1, 2}, {2, 4}}, testing::kNullDeterminant},
        {"4 x 4 null determinant",
         {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {1, 0, 0, 1}},
         testing::kNullDeterminant},
        {"not square", {{1, 2, 3}, {4, 5, 6}}, testing::kNotSquare},
        {"empty", {}, "Unable to calculate determinate for the non-existing matrix."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = fromRows(c.a);
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->Inverse(); }, c.message));
        EXPECT_EQ(rowsOf(*a), c.a);
    }
}

// One elimination serves all unit columns; every column must still equal its own Solve.
TEST(MatrixInverse, EqualsColumnByColumnSolveBitForBit)
{
    struct Case
    {
        const char* name;
        std::uint32_t seed;
        double zeroShare;
    };
    const Case cases[] = {
        {"dense", 10, 0.0},
        {"sparse, with row exchanges", 11, 0.6},
    };
    constexpr std::int32_t n = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = testing::randomMatrix(n, n, c.seed, c.zeroShare);
        for (std::int32_t i = 0; i < n; i += 7) {
            a->Entries[i][i] = 0.0; // forces exchanges
        }
        const auto inverse = a->Inverse();
        Matrix e(n, 1);
        // e is reused for all columns: the 1 of the previous pass is cleared before the next is
        // set, so e is exactly the i-th unit column when Solve runs.
        for (std::int32_t i = 0; i < n; ++i) {
            if (i > 0) {
                e.SetCell(i - 1, 0, 0.0);
            }
            e.SetCell(i, 0, 1.0);
            const auto x = a->Solve(e);
            for (std::int32_t j = 0; j < n; ++j) {
                // x is column i of the inverse. A zero from Solve is turned into +0.0 first, since
                // Inverse stores its zeros that way and a comparison of bits would tell the signs
                // apart.
                ASSERT_TRUE(testing::sameBits(inverse->Entries[j][i],
                                              x->Entries[j][0] == 0.0 ? 0.0 : x->Entries[j][0]))
                    << "entry (" << j << ", " << i << ")";
            }
        }
    }
}

// The determinant that the inverse computes on the way is the one Determinant gives.
TEST(MatrixInverse, CachedDeterminantMatchesDeterminant)
{
    const auto a = testing::randomMatrix(12, 12, 12);
    // Only the side effect on a's cache matters here, so the returned matrix is dropped.
    a->Inverse();
    ASSERT_EQ(a->DeterminantStale, 0);
    // Rebuilt from the entries alone, so the value on the other side of the comparison cannot be
    // a's own cache.
    const auto fresh = fromRows(rowsOf(*a));
    EXPECT_EQ(a->DeterminantCache, fresh->Determinant());
}

// A determinant beyond the double range is no zero determinant: the inverse is computed.
TEST(MatrixInverse, DeterminantOverflowDoesNotPreventTheInverse)
{
    // The determinant is 2^1400, while double ends just below 2^1024; the inverse entries, 2^-700,
    // are ordinary doubles.
    const auto diagonal = fromRows({{0x1p700, 0}, {0, 0x1p700}});
    EXPECT_EQ(rowsOf(*diagonal->Inverse()), (Rows{{0x1p-700, 0}, {0, 0x1p-700}}));

    // A 5 x 5 version with ones below the diagonal and a determinant of 2^2000. Entry (1, 0) of
    // the inverse is -1 / (2^400 * 2^400) = -2^-800.
    Rows lower(5, std::vector<double>(5, 0.0));
    for (std::size_t i = 0; i < 5; ++i) {
        lower[i][i] = 0x1p400;
        if (i > 0) {
            lower[i][i - 1] = 1;
        }
    }
    const auto a = fromRows(lower);
    const auto inverse = a->Inverse();
    EXPECT_EQ(inverse->Entries[0][0], 0x1p-400);
    EXPECT_EQ(inverse->Entries[1][0], -0x1p-800);
    // The cache cannot hold this determinant, so it stays marked stale, and asking for the value
    // directly reports the overflow.
    EXPECT_EQ(a->DeterminantStale, 1);
    EXPECT_TRUE(throwsExactly<FloatingPointError>([&] { a->Determinant(); }, testing::kOverflow));
}

TEST(MatrixInverse, OverflowIsReported)
{
    // 1e-310 is subnormal but not zero, so the matrix is not refused as singular; its reciprocal,
    // 1e310, is what exceeds the double range.
    const auto a = fromRows({{1e-310, 0}, {0, 1}});
    EXPECT_TRUE(throwsExactly<FloatingPointError>([&] { a->Inverse(); }, testing::kOverflow));
}

} // namespace
} // namespace mathmatrix
