#include "test_support.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/row_echelon.h"

#include <cmath>
#include <gtest/gtest.h>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::sameEntries;

struct RankCase
{
    const char* name;
    Rows a;
    std::int32_t rank;
};

// Singular to working precision and not: the pivot rule against its row scales.
TEST(RowEchelon, RankFollowsThePivotRule)
{
    const RankCase cases[] = {
        {"3 x 3 of 1..9", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 2},
        {"4 x 4 of 1..16", {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}, 2},
        {"3 x 3 of 0.1..0.9", {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}}, 2},
        {"row 3 = row 1 + row 2", {{2, 7, 1}, {8, 2, 8}, {10, 9, 9}}, 2},
        {"rank 2 of 4 x 4", {{1, 2, 3, 4}, {2, -1, 0, 5}, {3, 1, 3, 9}, {1, 7, 9, 7}}, 2},
        {"1..9 with 10", {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, 3},
        {"tiny diagonal", {{1e-200, 0}, {0, 1e-200}}, 2},
        {"badly scaled rows", {{1e150, 0, 0}, {0, 1, 0}, {0, 0, 1e-150}}, 3},
        {"small first pivot", {{1e-20, 1}, {1, 1}}, 2},
        {"zero matrix", {{0, 0, 0}, {0, 0, 0}}, 0},
        {"wide", {{1, 2, 3, 4}, {2, 4, 6, 8}}, 1},
        {"tall", {{1, 2}, {3, 4}, {5, 6}}, 2},
        {"no entries", {}, 0},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rank(*fromRows(c.a)), c.rank);
    }
}

// The matrices the inverses judge by the same rule: the singular ones lose a pivot, the badly
// conditioned and the badly scaled ones keep every pivot.
TEST(RowEchelon, RankAgreesWithTheSingularityRule)
{
    const auto hilbert = std::make_unique<Matrix>(8);
    for (std::int32_t i = 0; i < 8; ++i)
        for (std::int32_t j = 0; j < 8; ++j)
            hilbert->Entries[i][j] = 1.0 / (i + j + 1);
    EXPECT_EQ(Rank(*hilbert), 8);

    // Pascal 14 (condition 1.9E14) keeps its rank; Pascal 20 (2E21) is beyond working
    // precision for a pivoting elimination, as numpy's matrix_rank finds too.
    const auto pascal = std::make_unique<Matrix>(14);
    for (std::int32_t i = 0; i < 14; ++i)
        for (std::int32_t j = 0; j < 14; ++j)
            pascal->Entries[i][j] =
                (i == 0 || j == 0) ? 1.0 : pascal->Entries[i - 1][j] + pascal->Entries[i][j - 1];
    EXPECT_EQ(Rank(*pascal), 14);

    const auto dependent = testing::randomIntegerMatrix(50, 50, 3, 9);
    for (std::int32_t j = 0; j < 50; ++j)
        dependent->Entries[49][j] = dependent->Entries[3][j] + dependent->Entries[17][j];
    EXPECT_EQ(Rank(*dependent), 49);

    const auto scaled = testing::randomMatrix(200, 200, 5);
    for (std::int32_t i = 0; i < 200; ++i)
        for (std::int32_t j = 0; j < 200; ++j)
            scaled->Entries[i][j] *= std::pow(10.0, -100 + i);
    EXPECT_EQ(Rank(*scaled), 200);
}

TEST(RowEchelon, ReducedFormOfExactCases)
{
    // Every step exact in binary: the form is the textbook one, bit for bit.
    const RowEchelon echelon = ReducedRowEchelon(*fromRows({{2, 4, 2}, {1, 3, 2}, {1, 1, 0}}));
    EXPECT_TRUE(sameEntries(*echelon.reduced, *fromRows({{1, 0, -1}, {0, 1, 1}, {0, 0, 0}})));
    EXPECT_EQ(echelon.pivotColumns, (std::vector<std::int32_t>{0, 1}));

    // A column without a pivot is passed over: the pivots sit in columns 0 and 2.
    const RowEchelon skipped = ReducedRowEchelon(*fromRows({{1, 2, 1}, {2, 4, 4}}));
    EXPECT_TRUE(sameEntries(*skipped.reduced, *fromRows({{1, 2, 0}, {0, 0, 1}})));
    EXPECT_EQ(skipped.pivotColumns, (std::vector<std::int32_t>{0, 2}));
}

TEST(RowEchelon, SingularFormHasExactZeroRows)
{
    const RowEchelon echelon = ReducedRowEchelon(*fromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    const Rows r = rowsOf(*echelon.reduced);
    EXPECT_EQ(r[2], (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(r[0][0], 1.0);
    EXPECT_EQ(r[1][1], 1.0);
    EXPECT_EQ(r[0][1], 0.0);
    EXPECT_EQ(r[1][0], 0.0);
    // x3 free: x1 = x3, x2 = -2 x3, to rounding.
    EXPECT_NEAR(r[0][2], -1.0, 1e-15);
    EXPECT_NEAR(r[1][2], 2.0, 1e-15);
}

// A x for every basis vector is zero to rounding, and the basis has Cols - rank columns.
TEST(RowEchelon, NullSpaceSpansTheKernel)
{
    const auto a = fromRows({{1, 2, 3, 4}, {2, -1, 0, 5}, {3, 1, 3, 9}, {1, 7, 9, 7}});
    const auto basis = NullSpace(*a);
    ASSERT_EQ(basis->Rows, 4);
    ASSERT_EQ(basis->Cols, 2);
    for (std::int32_t k = 0; k < basis->Cols; ++k) {
        for (std::int32_t i = 0; i < a->Rows; ++i) {
            double sum = 0.0;
            for (std::int32_t j = 0; j < a->Cols; ++j) {
                sum += a->Entries[i][j] * basis->Entries[j][k];
            }
            EXPECT_NEAR(sum, 0.0, 1e-13) << "vector " << k << ", row " << i;
        }
    }
    // The free columns 2 and 3 carry the 1s.
    EXPECT_EQ(basis->Entries[2][0], 1.0);
    EXPECT_EQ(basis->Entries[3][0], 0.0);
    EXPECT_EQ(basis->Entries[2][1], 0.0);
    EXPECT_EQ(basis->Entries[3][1], 1.0);
}

TEST(RowEchelon, NullSpaceOfFullColumnRankIsEmpty)
{
    const auto basis = NullSpace(*fromRows({{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(basis->Rows, 2);
    EXPECT_EQ(basis->Cols, 0);
    const auto exact = NullSpace(*fromRows({{1, 2, 1}, {2, 4, 4}}));
    EXPECT_TRUE(sameEntries(*exact, *fromRows({{-2}, {1}, {0}})));
}

TEST(RowEchelon, SameBitsForEveryWorkerCount)
{
    // Small operands shared out among all workers, so that every count really divides rows.
    struct FewStepsPerWorker
    {
        FewStepsPerWorker() { detail::setMinStepsPerWorker(100.0); }
        ~FewStepsPerWorker() { detail::setMinStepsPerWorker(detail::kMinStepsPerWorker); }
    } fewSteps;
    const auto a = testing::randomMatrix(120, 100, 24);
    std::unique_ptr<Matrix> first;
    for (const std::int32_t workers : testing::kThreadCounts) {
        SCOPED_TRACE(workers);
        const testing::ThreadCountOverride threads(workers);
        RowEchelon echelon = ReducedRowEchelon(*a);
        EXPECT_EQ(echelon.pivotColumns.size(), 100u);
        if (!first) {
            first = std::move(echelon.reduced);
        } else {
            EXPECT_TRUE(sameEntries(*first, *echelon.reduced));
        }
    }
}

TEST(RowEchelon, ReportsProgressAndCancels)
{
    const auto a = testing::randomMatrix(64, 64, 7);
    int reports = 0;
    ReducedRowEchelon(*a, [&reports](double) { return ++reports, true; });
    EXPECT_GT(reports, 2);
    EXPECT_THROW(ReducedRowEchelon(*a, [](double fraction) { return fraction < 0.5; }), Cancelled);
}

TEST(RowEchelon, OverflowIsAFloatingPointError)
{
    EXPECT_TRUE(testing::throwsExactly<FloatingPointError>(
        [] {
            ReducedRowEchelon(*fromRows({{1, 1e10}, {1e298, -1e308}}));
        },
        testing::kOverflow));
}

} // namespace
} // namespace mathmatrix
