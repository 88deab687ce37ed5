// The tiles of one block's update in the blocked elimination: which columns and rows each
// covers, their order in the queue, and which worker owns each. Plain values, computed once per
// block while no worker runs.
//
// The update of the pivots [i0, i1) of an n x n matrix touches the rows from i0+1 on in the
// columns from i1 on, and the right-hand rows in the columns [unitBegin, unitEnd) that the
// block's pivot rows may hold. Its columns are cut into column ranges: range 0 is the next
// block's columns [i1, i1 + kBlockPivots), the next ranges end on multiples of the width
// (the same columns from one block to the next), then the right-hand columns in ranges of the
// width from unitBegin. The tiles are, in the queue's order: one per column range for the
// block's pivot rows (row range -1), then for every row range of the lower rows one per column
// range.
#pragma once

#include <cstdint>

namespace mathmatrix::detail {

inline constexpr std::int32_t kBlockPivots = 32;
// The narrowest column range: four cache lines of a row.
inline constexpr std::int32_t kNarrowestColumns = 32;

// The workers as a grid for the tiles' owners: the grid nearest a square, as many rows as the
// largest divisor of the count up to its square root.
struct WorkerGrid
{
    std::int32_t rows = 1;
    std::int32_t columns = 1;

    static WorkerGrid of(std::int32_t workers);
    std::int32_t workers() const { return rows * columns; }
};

struct ColumnSpan
{
    bool rightHand = false; // columns of the right-hand rows, else of the matrix's rows
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

struct TilePlace
{
    std::int32_t columnRange = 0;
    std::int32_t rowRange = -1; // -1: the block's pivot rows
};

class TilePlan
{
public:
    TilePlan() = default;
    // The update of the pivots [blockBegin, blockEnd) of an n x n matrix whose right-hand rows
    // may hold non-zeros in [unitBegin, unitEnd) (empty without them), on the grid's workers.
    TilePlan(std::int32_t n, std::int32_t blockBegin, std::int32_t blockEnd, std::int32_t unitBegin,
             std::int32_t unitEnd, WorkerGrid grid);

    // The most column ranges and tiles a block's update of an n x n matrix with rightWidth
    // right-hand columns can have, for tables sized once per elimination.
    static std::int32_t mostColumnRanges(std::int32_t n, std::int32_t rightWidth);
    static std::int32_t mostTiles(std::int32_t n, std::int32_t rightWidth);

    std::int32_t width() const { return m_width; }
    std::int32_t matrixRanges() const { return m_matrixRanges; }
    std::int32_t columnRanges() const { return m_matrixRanges + m_unitRanges; }
    std::int32_t rowRanges() const { return m_rowRanges; }
    std::int32_t tiles() const { return columnRanges() * (1 + m_rowRanges); }

    TilePlace place(std::int32_t tile) const;
    std::int32_t tile(TilePlace place) const;
    ColumnSpan columns(std::int32_t columnRange) const;
    // The lower rows [first, last) of a row range.
    std::int32_t firstRow(std::int32_t rowRange) const;
    std::int32_t lastRow(std::int32_t rowRange) const;
    // The same worker for the same columns and rows in every block, so that a worker mostly
    // finds its tiles' entries in its own cache: a tile's columns pick the grid column, its rows
    // the grid row, so that a worker reads the pivot rows of a few column ranges only and the
    // factors of a few row ranges only.
    std::int32_t owner(std::int32_t tile) const;
    // The column ranges [first, last] of this plan that overlap the span (first > last: none).
    void rangesOver(const ColumnSpan& span, std::int32_t& first, std::int32_t& last) const;

private:
    std::int32_t m_n = 0;
    std::int32_t m_block = 0;
    std::int32_t m_blockEnd = 0;
    std::int32_t m_nextEnd = 0;
    std::int32_t m_unitBegin = 0;
    std::int32_t m_unitEnd = 0;
    std::int32_t m_width = kNarrowestColumns;
    std::int32_t m_matrixRanges = 0;
    std::int32_t m_unitRanges = 0;
    std::int32_t m_tileRows = kBlockPivots;
    std::int32_t m_rowRanges = 0;
    WorkerGrid m_grid;
};

} // namespace mathmatrix::detail
