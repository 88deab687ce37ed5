/*
 * Tests the square-only Transpose and Identity methods and the free function transposed, which
 * takes any shape and can be cancelled through its progress callback. Results are compared entry
 * by entry, with separate checks for signed zeros, empty matrices, refused shapes and the
 * determinant cache.
 */
#include "test_support.h"

#include "mathmatrix/errors.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/transposed.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::throwsExactly;

TEST(MatrixTranspose, MirrorsAtTheDiagonal)
{
    const auto a = fromRows({{1, 2}, {3, 4}});
    const auto t = a->Transpose();
    EXPECT_EQ(rowsOf(*t), (Rows{{1, 3}, {2, 4}}));
    EXPECT_EQ(rowsOf(*a), (Rows{{1, 2}, {3, 4}}));
    EXPECT_EQ(rowsOf(*fromRows({{5}})->Transpose()), (Rows{{5}}));
    // An empty matrix counts as square, so it is transposed and not refused.
    EXPECT_EQ(Matrix(0, 0).Transpose()->Rows, 0);
    // Entries are copied as they are, signed zeros included.
    EXPECT_TRUE(std::signbit(fromRows({{1, -0.0}, {2, 3}})->Transpose()->Entries[1][0]));
}

TEST(MatrixTransposed, AnyShapeAcrossTileEdgesAndCancels)
{
    // 130 x 70 crosses the copy's 64-entry tiles in both directions.
    Matrix a(130, 70);
    // Each entry is unique because j stays below 1000, so any misplaced entry shows up.
    for (std::int32_t i = 0; i < a.Rows; ++i)
        for (std::int32_t j = 0; j < a.Cols; ++j)
            a.Entries[i][j] = i * 1000.0 + j;
    // The last entry lies in the partial corner tile, 2 rows by 6 columns. Since -0.0 == 0.0, the
    // comparison below cannot see a lost sign, hence the signbit check.
    a.Entries[129][69] = -0.0;
    const auto t = transposed(a);
    ASSERT_EQ(t->Rows, 70);
    ASSERT_EQ(t->Cols, 130);
    bool same = true;
    for (std::int32_t i = 0; i < a.Rows; ++i)
        for (std::int32_t j = 0; j < a.Cols; ++j)
            same = same && t->Entries[j][i] == a.Entries[i][j];
    EXPECT_TRUE(same);
    EXPECT_TRUE(std::signbit(t->Entries[69][129]));
    EXPECT_EQ(transposed(Matrix(0, 3))->Rows, 3);

    int reports = 0;
    // The first report returns true and the second false, which must end the copy with Cancelled
    // and no third report.
    EXPECT_THROW(transposed(a, [&](double) { return ++reports < 2; }), Cancelled);
    EXPECT_EQ(reports, 2);
}

TEST(MatrixIdentity, DiagonalOfTheGivenNumber)
{
    const auto a = fromRows({{9, 8, 7}, {6, 5, 4}, {3, 2, 1}});
    EXPECT_EQ(rowsOf(*a->Identity(1.0)), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // Only the size is taken from the source matrix; its entries do not show in the result.
    EXPECT_EQ(rowsOf(*fromRows({{1, 2}, {3, 4}})->Identity(2.5)), (Rows{{2.5, 0}, {0, 2.5}}));
    EXPECT_EQ(rowsOf(*Matrix(2).Identity(0.0)), (Rows{{0, 0}, {0, 0}}));
}

TEST(MatrixTransposeIdentity, NonSquareIsRefused)
{
    // One wide and one tall shape, so that a check of only one direction would not pass.
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([] { Matrix(2, 3).Transpose(); }, testing::kNotSquare));
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([] { Matrix(3, 1).Identity(1.0); }, testing::kNotSquare));
}

// Both results are marked stale, so Determinant computes from their entries.
TEST(MatrixTransposeIdentity, ResultsHaveAStaleCache)
{
    const auto identity = Matrix(3).Identity(2.0);
    EXPECT_EQ(identity->DeterminantStale, 1);
    // 2 * 2 * 2 = 8 here, and 1 * 4 - 3 * 2 = -2 for the transpose below.
    EXPECT_EQ(identity->Determinant(), 8);
    const auto a = fromRows({{1, 2}, {3, 4}}, false);
    const auto t = a->Transpose();
    EXPECT_EQ(t->DeterminantStale, 1);
    EXPECT_EQ(t->Determinant(), -2);
}

} // namespace
} // namespace mathmatrix
