#include "test_support.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/row_echelon.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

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

// Small operands shared out among all workers, so that every count really divides the work.
struct FewStepsPerWorker
{
    FewStepsPerWorker() { detail::setMinStepsPerWorker(100.0); }
    ~FewStepsPerWorker() { detail::setMinStepsPerWorker(detail::kMinStepsPerWorker); }
    FewStepsPerWorker(const FewStepsPerWorker&) = delete;
    FewStepsPerWorker& operator=(const FewStepsPerWorker&) = delete;
};

// A rows x cols matrix of rank `rank` (a product of random factors), whose reduced form has
// free columns among the pivot columns and rows beyond the rank.
std::unique_ptr<Matrix> lowRankMatrix(std::int32_t rows, std::int32_t cols, std::int32_t rank,
                                      std::uint32_t seed)
{
    return testing::randomMatrix(rows, rank, seed)
        ->Multiply(*testing::randomMatrix(rank, cols, seed + 1));
}

// Operands of several panels, tiles and blocks of pivot rows, full rank and not, wide and tall:
// the same bits for every worker count, the machine's own included.
TEST(RowEchelon, SameBitsForEveryWorkerCount)
{
    const FewStepsPerWorker fewSteps;
    std::vector<std::unique_ptr<Matrix>> operands;
    operands.push_back(testing::randomMatrix(120, 100, 24));
    operands.push_back(testing::randomMatrix(300, 420, 25, 0.2));
    operands.push_back(lowRankMatrix(330, 290, 170, 26));
    operands.push_back(lowRankMatrix(180, 520, 150, 28));
    // Tall: many chunks and tiles of rows.
    operands.push_back(lowRankMatrix(2100, 90, 70, 32));
    const auto run = [&] {
        std::vector<RowEchelon> results;
        for (const auto& a : operands) {
            results.push_back(ReducedRowEchelon(*a));
        }
        return results;
    };
    std::vector<RowEchelon> alone;
    {
        const testing::ThreadCountOverride threads(1);
        alone = run();
    }
    EXPECT_EQ(alone[0].pivotColumns.size(), 100u);
    EXPECT_EQ(alone[2].pivotColumns.size(), 170u);
    EXPECT_EQ(alone[3].pivotColumns.size(), 150u);
    EXPECT_EQ(alone[4].pivotColumns.size(), 70u);
    std::vector<std::int32_t> counts(std::begin(testing::kThreadCounts),
                                     std::end(testing::kThreadCounts));
    counts.push_back(static_cast<std::int32_t>(std::max(1U, std::thread::hardware_concurrency())));
    for (const std::int32_t workers : counts) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const testing::ThreadCountOverride threads(workers);
        const std::vector<RowEchelon> shared = run();
        for (std::size_t v = 0; v < alone.size(); ++v) {
            EXPECT_EQ(shared[v].pivotColumns, alone[v].pivotColumns) << "operand " << v;
            EXPECT_TRUE(sameEntries(*shared[v].reduced, *alone[v].reduced)) << "operand " << v;
        }
    }
}

// The documented shape on operands of several panels: pivot columns are unit columns exactly,
// rows beyond the rank are zero, every row starts with its pivot; the null-space basis is
// orthogonal to A's rows to rounding, |A N| <= c n u |A| |N| (largest entries).
TEST(RowEchelon, ShapeAndNullSpaceOfLargeRankDeficientMatrices)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<Matrix> a;
        std::size_t rank;
    };
    Case cases[] = {
        {"330 x 290 of rank 170", lowRankMatrix(330, 290, 170, 26), 170},
        {"180 x 520 of rank 150", lowRankMatrix(180, 520, 150, 28), 150},
        {"100 x 700 of rank 100 (rows run out within a panel)", testing::randomMatrix(100, 700, 30),
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix& a = *c.a;
        const RowEchelon echelon = ReducedRowEchelon(a);
        ASSERT_EQ(echelon.pivotColumns.size(), c.rank);
        const Matrix& r = *echelon.reduced;
        for (std::size_t k = 0; k < c.rank; ++k) {
            const std::int32_t col = echelon.pivotColumns[k];
            for (std::int32_t i = 0; i < r.Rows; ++i) {
                ASSERT_EQ(r.Entries[i][col], i == std::int32_t(k) ? 1.0 : 0.0)
                    << "pivot column " << col << ", row " << i;
            }
            for (std::int32_t j = 0; j < col; ++j) {
                ASSERT_EQ(r.Entries[k][j], 0.0) << "row " << k << " left of its pivot";
            }
        }
        for (std::int32_t i = std::int32_t(c.rank); i < r.Rows; ++i) {
            for (std::int32_t j = 0; j < r.Cols; ++j) {
                ASSERT_EQ(r.Entries[i][j], 0.0) << "(" << i << ", " << j << ")";
            }
        }

        const auto basis = NullSpace(a);
        ASSERT_EQ(basis->Cols, a.Cols - std::int32_t(c.rank));
        double largestA = 0.0;
        double largestN = 0.0;
        double largestProduct = 0.0;
        for (std::int32_t i = 0; i < a.Rows; ++i) {
            for (std::int32_t j = 0; j < a.Cols; ++j) {
                largestA = std::max(largestA, std::fabs(a.Entries[i][j]));
            }
        }
        for (std::int32_t i = 0; i < basis->Rows; ++i) {
            for (std::int32_t j = 0; j < basis->Cols; ++j) {
                largestN = std::max(largestN, std::fabs(basis->Entries[i][j]));
            }
        }
        if (basis->Cols > 0) {
            const auto product = a.Multiply(*basis);
            for (std::int32_t i = 0; i < product->Rows; ++i) {
                for (std::int32_t j = 0; j < product->Cols; ++j) {
                    largestProduct = std::max(largestProduct, std::fabs(product->Entries[i][j]));
                }
            }
        }
        EXPECT_LE(largestProduct, 10.0 * a.Cols * 0x1p-53 * largestA * largestN);
    }
}

// A column that depends on earlier ones, right at the start of the second panel, and a column
// of zeros at the end of the first: both are passed over, the rank counts the others.
TEST(RowEchelon, FreeColumnsAtPanelBorders)
{
    const auto a = testing::randomMatrix(90, 100, 31);
    for (std::int32_t i = 0; i < 90; ++i) {
        a->Entries[i][31] = 0.0;
        a->Entries[i][32] = a->Entries[i][3] - 2.0 * a->Entries[i][7];
    }
    const RowEchelon echelon = ReducedRowEchelon(*a);
    ASSERT_EQ(echelon.pivotColumns.size(), 90u);
    EXPECT_EQ(echelon.pivotColumns[30], 30);
    EXPECT_EQ(echelon.pivotColumns[31], 33);
    EXPECT_EQ(Rank(*a), 90);
    // x32 = x3 - 2 x7: the reduced form says so to rounding.
    EXPECT_NEAR(echelon.reduced->Entries[3][32], 1.0, 1e-12);
    EXPECT_NEAR(echelon.reduced->Entries[7][32], -2.0, 1e-12);
}

// Reports come on the calling thread alone, rising within [0, 1], on every worker count; a
// cancel stops the elimination with Cancelled and no report after it.
TEST(RowEchelon, ReportsProgressAndCancels)
{
    const FewStepsPerWorker fewSteps;
    const auto a = testing::randomMatrix(300, 300, 7);
    for (const std::int32_t workers : {1, 8}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const testing::ThreadCountOverride threads(workers);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<double> seen;
        bool elsewhere = false;
        ReducedRowEchelon(*a, [&](double fraction) {
            elsewhere |= std::this_thread::get_id() != caller;
            seen.push_back(fraction);
            return true;
        });
        EXPECT_FALSE(elsewhere);
        ASSERT_GT(seen.size(), 10u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GE(seen.front(), 0.0);
        EXPECT_EQ(seen.back(), 1.0);

        std::int32_t afterCancel = 0;
        bool cancelled = false;
        EXPECT_THROW(Rank(*a,
                          [&](double fraction) {
                              afterCancel += cancelled ? 1 : 0;
                              cancelled = fraction >= 0.3;
                              return !cancelled;
                          }),
                     Cancelled);
        EXPECT_EQ(afterCancel, 0);
    }
}

// An update that leaves the double range, in the first panel and in the tiles right of it:
// Rank and the form both refuse it. (Row 0 takes the pivot on the tie; row 1 then ends in
// 1e308 + 1e308.)
TEST(RowEchelon, OverflowIsAFloatingPointError)
{
    const auto rowsWithEnds = [](std::int32_t cols) {
        auto m = std::make_unique<Matrix>(2, cols);
        m->Entries[0][0] = 1e300;
        m->Entries[1][0] = 1e300;
        m->Entries[0][cols - 1] = -1e308;
        m->Entries[1][cols - 1] = 1e308;
        return m;
    };
    struct Case
    {
        const char* name;
        std::unique_ptr<Matrix> a;
    };
    Case cases[] = {
        {"2 x 2", fromRows({{1, 1e10}, {1e298, -1e308}})},
        {"within the panel", rowsWithEnds(20)},
        {"right of the panel", rowsWithEnds(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(testing::throwsExactly<FloatingPointError>([&] { ReducedRowEchelon(*c.a); },
                                                               testing::kOverflow));
        EXPECT_TRUE(
            testing::throwsExactly<FloatingPointError>([&] { Rank(*c.a); }, testing::kOverflow));
    }
}

} // namespace
} // namespace mathmatrix
