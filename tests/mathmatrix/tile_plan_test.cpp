/*
 * Checks how TilePlan cuts the update that follows a block of pivots into tiles with owners, and
 * which grid WorkerGrid makes of a worker count. plansOf walks through an elimination of size n
 * and builds one plan per block, and both TilePlan tests run it over all combinations of the
 * sizes, worker counts and right-hand kinds below. The first test looks at each plan by itself,
 * while the second compares neighbours and so relies on the plans being in elimination order. No
 * matrix entries are involved; the plans are only queried.
 */
#include "mathmatrix/elimination/tile_plan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace mathmatrix::detail {
namespace {

// Size 1 gives a single block with no rows or matrix columns after it, so the plan's loops must
// also cope with nothing to cover.
constexpr std::int32_t kSizes[] = {1, 2, 31, 32, 33, 64, 65, 100, 257, 1000, 2000};
constexpr std::int32_t kWorkers[] = {1, 2, 3, 4, 6, 7, 8, 15, 16};

// The right-hand columns the pivot rows of the block ending at blockEnd may hold: none, one
// column, all n (a full right-hand side), or the unit columns of an inverse up to the block.
enum class RightHand
{
    None,
    OneColumn,
    Full,
    Unit
};
constexpr RightHand kRightHands[] = {RightHand::None, RightHand::OneColumn, RightHand::Full,
                                     RightHand::Unit};

// The widest right-hand side over the whole elimination, used for the table limits. Unit counts as
// n although one block holds at most 40 columns, because its columns reach n by the last block.
std::int32_t widthOf(RightHand kind, std::int32_t n)
{
    return kind == RightHand::None ? 0 : kind == RightHand::OneColumn ? 1 : n;
}

// A plan together with the inputs it was built from; unitBegin and unitEnd are the half-open range
// of right-hand columns for every kind, not just Unit.
struct Planned
{
    TilePlan plan;
    std::int32_t blockEnd;
    std::int32_t unitBegin;
    std::int32_t unitEnd;
};

std::vector<Planned> plansOf(std::int32_t n, std::int32_t workers, RightHand kind)
{
    std::vector<Planned> plans;
    for (std::int32_t begin = 0; begin < n; begin += kBlockPivots) {
        // The last block is cut short at n, so its blockEnd is exactly n.
        const std::int32_t end = std::min(n, begin + kBlockPivots);
        std::int32_t unitBegin = 0;
        std::int32_t unitEnd = widthOf(kind, n);
        if (kind == RightHand::Unit) {
            // The window of up to 40 columns moves with the block, so its left edge need not be a
            // multiple of 8: with n 257 the last block has columns 217 to 257.
            unitBegin = std::max(0, end - 40);
            unitEnd = end;
        }
        plans.push_back({TilePlan(n, begin, end, unitBegin, unitEnd, WorkerGrid::of(workers)), end,
                         unitBegin, unitEnd});
    }
    return plans;
}

std::string traceOf(std::int32_t n, std::int32_t workers, RightHand kind)
{
    return "n " + std::to_string(n) + ", workers " + std::to_string(workers) + ", right-hand " +
           std::to_string(static_cast<int>(kind));
}

TEST(WorkerGrid, IsTheGridNearestASquare)
{
    // In each case rows times columns is the worker count and rows is the smaller side: 15 gives 3
    // by 5, while the prime 7 can only give 1 by 7.
    const struct
    {
        std::int32_t workers, rows, columns;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {7, 1, 7}, {15, 3, 5}, {16, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workers);
        const WorkerGrid grid = WorkerGrid::of(c.workers);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.columns, c.columns);
    }
}

// Every block's tiles cover its update once: the pivot rows and the lower rows, the matrix's
// columns from the block's end on and the right-hand columns the pivot rows may hold, within
// the tables sized for the whole elimination.
TEST(TilePlan, TilesCoverEachUpdateOnceWithinTheTables)
{
    for (const std::int32_t n : kSizes) {
        for (const std::int32_t workers : kWorkers) {
            for (const RightHand kind : kRightHands) {
                for (const Planned& p : plansOf(n, workers, kind)) {
                    SCOPED_TRACE(traceOf(n, workers, kind) + ", block end " +
                                 std::to_string(p.blockEnd));
                    const TilePlan& plan = p.plan;
                    ASSERT_LE(plan.columnRanges(), TilePlan::mostColumnRanges(n, widthOf(kind, n)));
                    ASSERT_LE(plan.tiles(), TilePlan::mostTiles(n, widthOf(kind, n)));
                    std::int32_t matrixAt = p.blockEnd;
                    // Right-hand ranges start at a multiple of 8 at or below unitBegin: 217 is
                    // rounded down to 216.
                    std::int32_t rightAt = p.unitBegin / 8 * 8;
                    for (std::int32_t c = 0; c < plan.columnRanges(); ++c) {
                        const ColumnSpan span = plan.columns(c);
                        EXPECT_LT(span.begin, span.end);
                        EXPECT_LE(span.end - span.begin, plan.width());
                        EXPECT_EQ(span.rightHand, c >= plan.matrixRanges());
                        // Matrix and right-hand columns are numbered separately, so each has its
                        // own position, which must meet the next range's begin without gap or
                        // overlap.
                        std::int32_t& at = span.rightHand ? rightAt : matrixAt;
                        EXPECT_EQ(span.begin, at) << "range " << c;
                        at = span.end;
                        // Inner edges lie on multiples of the width wherever the block ended. The
                        // first range is exempt, and so is one that ends at n.
                        if (!span.rightHand && c > 0 && span.end < n) {
                            EXPECT_EQ(span.end % plan.width(), 0);
                        }
                    }
                    EXPECT_EQ(matrixAt, n);
                    // With no right-hand columns both bounds are 0 and the position never moves
                    // from 0.
                    EXPECT_EQ(rightAt, p.unitBegin < p.unitEnd ? p.unitEnd : 0);
                    std::int32_t rowAt = p.blockEnd;
                    for (std::int32_t r = 0; r < plan.rowRanges(); ++r) {
                        EXPECT_EQ(plan.firstRow(r), rowAt);
                        EXPECT_LT(plan.firstRow(r), plan.lastRow(r));
                        rowAt = plan.lastRow(r);
                    }
                    EXPECT_EQ(rowAt, n);
                    for (std::int32_t t = 0; t < plan.tiles(); ++t) {
                        const TilePlace at = plan.place(t);
                        EXPECT_EQ(plan.tile(at), t);
                        // Tiles of the pivot rows come first, one per column range, and have a
                        // negative row range. The lower rows' tiles start at index columnRanges().
                        EXPECT_EQ(at.rowRange < 0, t < plan.columnRanges());
                        EXPECT_GE(plan.owner(t), 0);
                        EXPECT_LT(plan.owner(t), workers);
                    }
                }
            }
        }
    }
}

// A worker owns the same columns and rows from one block to the next, and the ranges of the
// block before that overlap a range's columns are found.
TEST(TilePlan, OwnersAndOverlapsAgreeFromBlockToBlock)
{
    for (const std::int32_t n : kSizes) {
        for (const std::int32_t workers : kWorkers) {
            for (const RightHand kind : kRightHands) {
                SCOPED_TRACE(traceOf(n, workers, kind));
                const std::vector<Planned> plans = plansOf(n, workers, kind);
                for (std::size_t b = 1; b < plans.size(); ++b) {
                    const TilePlan& before = plans[b - 1].plan;
                    const TilePlan& plan = plans[b].plan;
                    for (std::int32_t c = 0; c < plan.columnRanges(); ++c) {
                        const ColumnSpan span = plan.columns(c);
                        // Starts as an empty range, for which the loop below does not run.
                        std::int32_t first = 0;
                        std::int32_t last = -1;
                        before.rangesOver(span, first, last);
                        for (std::int32_t k = first; k <= last; ++k) {
                            const ColumnSpan old = before.columns(k);
                            EXPECT_EQ(old.rightHand, span.rightHand);
                            EXPECT_LT(std::max(old.begin, span.begin), std::min(old.end, span.end));
                        }
                        // Only matrix ranges must be covered in full, since the block before
                        // starts further left and also reaches n. Unit columns grow with the
                        // block, so a right-hand range may go past the old ones.
                        if (!span.rightHand) {
                            EXPECT_LE(before.columns(first).begin, span.begin);
                            EXPECT_GE(before.columns(last).end, span.end);
                        }
                    }
                    // A single worker owns everything, and plans of different widths have
                    // different edges, so there is nothing to compare.
                    if (workers == 1 || before.width() != plan.width()) {
                        continue;
                    }
                    // Keyed by side, first column and first row, since range indices shift from
                    // block to block. The side is needed because matrix column 8 and right-hand
                    // column 8 are different columns.
                    std::map<std::tuple<bool, std::int32_t, std::int32_t>, std::int32_t> owners;
                    // Starts after the pivot rows' tiles, whose negative row range has no first
                    // row to look up.
                    for (std::int32_t u = before.columnRanges(); u < before.tiles(); ++u) {
                        const TilePlace was = before.place(u);
                        const ColumnSpan old = before.columns(was.columnRange);
                        owners[{old.rightHand, old.begin, before.firstRow(was.rowRange)}] =
                            before.owner(u);
                    }
                    for (std::int32_t t = plan.columnRanges(); t < plan.tiles(); ++t) {
                        const TilePlace at = plan.place(t);
                        const ColumnSpan span = plan.columns(at.columnRange);
                        const auto found =
                            owners.find({span.rightHand, span.begin, plan.firstRow(at.rowRange)});
                        // A tile that starts at the new block's end may have no counterpart with
                        // the same start, and is passed over.
                        if (found != owners.end()) {
                            EXPECT_EQ(found->second, plan.owner(t)) << "tile " << t;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace mathmatrix::detail
