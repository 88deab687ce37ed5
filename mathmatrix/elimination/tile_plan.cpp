/*
 * Cuts one block's update into tiles by integer arithmetic alone: nothing is stored per tile, and
 * the queries recompute their answers from a few members fixed by the constructor. Those depend on
 * each other in order: the width comes first, then the column ranges counted with it, then the
 * tile height and the row ranges. owner goes from a tile number through its place and column span
 * to a worker, while rangesOver goes back from columns to range numbers.
 */
#include "mathmatrix/elimination/tile_plan.h"

#include "mathmatrix/detail/accumulate.h"

#include <algorithm>

namespace mathmatrix::detail {
namespace {

// Rounds up, so that a partial last range counts: 33 columns of width 32 make 2 ranges, 0 columns
// none.
std::int32_t rangesOf(std::int32_t columns, std::int32_t width)
{
    return (columns + width - 1) / width;
}

// The right-hand columns start on a cache line (eight doubles), so they may reach this far
// before the first one they hold.
constexpr std::int32_t kLineDoubles = 8;

} // namespace

WorkerGrid WorkerGrid::of(std::int32_t workers)
{
    WorkerGrid grid;
    // The last divisor found wins: 12 workers give 3 x 4, a prime count such as 7 stays 1 x 7.
    for (std::int32_t rows = 2; rows * rows <= workers; ++rows) {
        if (workers % rows == 0) {
            grid.rows = rows;
        }
    }
    // A count of zero or less still gives a 1 x 1 grid, which keeps owner's remainders defined.
    grid.columns = std::max<std::int32_t>(1, workers) / grid.rows;
    return grid;
}

TilePlan::TilePlan(std::int32_t n, std::int32_t blockBegin, std::int32_t blockEnd,
                   std::int32_t unitBegin, std::int32_t unitEnd, WorkerGrid grid)
    : m_n(n), m_block(blockBegin / kBlockPivots), m_blockEnd(blockEnd),
      m_nextEnd(std::min(n, blockEnd + kBlockPivots)),
      m_unitBegin(unitBegin < unitEnd ? unitBegin / kLineDoubles * kLineDoubles : 0),
      m_unitEnd(unitBegin < unitEnd ? unitEnd : 0), m_grid(grid)
{
    // Wide ranges where there are enough columns for every worker to take a few.
    const std::int32_t workers = grid.workers();
    const std::int32_t columns = (n - blockEnd) + (m_unitEnd - m_unitBegin);
    // With 4 workers the width is 128 from 512 columns on, 64 from 256 on, else 32.
    m_width = columns >= 4 * kNarrowestColumns * workers   ? 4 * kNarrowestColumns
              : columns >= 2 * kNarrowestColumns * workers ? 2 * kNarrowestColumns
                                                           : kNarrowestColumns;
    if (blockEnd < n) {
        // With n = 200, m_nextEnd = 96 and width 64 this is 1 + (4 - 1) = 4: the next block, then
        // [96, 128), [128, 192) and [192, 200).
        m_matrixRanges = 1 + (m_nextEnd < n ? rangesOf(n, m_width) - m_nextEnd / m_width : 0);
    }
    m_unitRanges = rangesOf(m_unitEnd - m_unitBegin, m_width);
    const std::int32_t lowerRows = n - blockEnd;
    if (workers == 1) {
        // Alone, a few large tiles.
        const std::int32_t wanted = 8 / std::max<std::int32_t>(1, columnRanges()) + 1;
        // Rounded down to whole groups of kAccumulateRows, so there can be more row ranges than
        // wanted, but never tiles lower than kBlockPivots, on which mostTiles relies.
        m_tileRows = std::max<std::int32_t>(kBlockPivots, (lowerRows + wanted - 1) / wanted /
                                                              kAccumulateRows * kAccumulateRows);
    }
    m_rowRanges = (lowerRows + m_tileRows - 1) / m_tileRows;
}

// Column range 0 and the ranges from 1 on, the first starting at the next block's end; the
// right-hand columns in ranges of the narrowest width, each up to a cache line early.
std::int32_t TilePlan::mostColumnRanges(std::int32_t n, std::int32_t rightWidth)
{
    return 1 + rangesOf(n, kNarrowestColumns) +
           rangesOf(rightWidth + kLineDoubles - 1, kNarrowestColumns);
}

std::int32_t TilePlan::mostTiles(std::int32_t n, std::int32_t rightWidth)
{
    return mostColumnRanges(n, rightWidth) * (1 + rangesOf(n, kBlockPivots));
}

TilePlace TilePlan::place(std::int32_t tile) const
{
    const std::int32_t ranges = columnRanges();
    if (tile < ranges) {
        return {tile, -1};
    }
    // With 5 column ranges, tile 13 is column range 3 of row range 1; tile() turns that back into
    // 5 x 2 + 3 = 13.
    return {(tile - ranges) % ranges, (tile - ranges) / ranges};
}

std::int32_t TilePlan::tile(TilePlace place) const
{
    return columnRanges() * (1 + place.rowRange) + place.columnRange;
}

ColumnSpan TilePlan::columns(std::int32_t columnRange) const
{
    // After the last block no matrix columns remain, and range 0 is already a right-hand one.
    if (columnRange == 0 && m_matrixRanges > 0) {
        return {false, m_blockEnd, m_nextEnd};
    }
    const std::int32_t w = m_width;
    if (columnRange < m_matrixRanges) {
        const std::int32_t begin =
            columnRange == 1 ? m_nextEnd : (m_nextEnd / w + columnRange - 1) * w;
        return {false, begin, std::min(m_n, (m_nextEnd / w + columnRange) * w)};
    }
    const std::int32_t begin = m_unitBegin + (columnRange - m_matrixRanges) * w;
    return {true, begin, std::min(m_unitEnd, begin + w)};
}

std::int32_t TilePlan::firstRow(std::int32_t rowRange) const
{
    return m_blockEnd + rowRange * m_tileRows;
}

std::int32_t TilePlan::lastRow(std::int32_t rowRange) const
{
    return std::min(m_n, firstRow(rowRange) + m_tileRows);
}

std::int32_t TilePlan::owner(std::int32_t tile) const
{
    const TilePlace at = place(tile);
    const ColumnSpan span = columns(at.columnRange);
    const std::int32_t column =
        span.begin / m_width + (span.rightHand ? rangesOf(m_n, m_width) : 0);
    // Counted in blocks from the matrix's top, not from this block, so rows keep their grid row
    // from one block to the next.
    const std::int32_t row = at.rowRange < 0 ? m_block : firstRow(at.rowRange) / kBlockPivots;
    return row % m_grid.rows * m_grid.columns + column % m_grid.columns;
}

void TilePlan::rangesOver(const ColumnSpan& span, std::int32_t& first, std::int32_t& last) const
{
    first = 0;
    last = -1;
    const std::int32_t w = m_width;
    if (!span.rightHand) {
        // From range 1 on, ranges on multiples of the width.
        first = span.begin / w - m_nextEnd / w + 1;
        last = (span.end - 1) / w - m_nextEnd / w + 1;
        return;
    }
    // Clipped first, as the span may reach outside this plan's right-hand columns; without overlap
    // the empty result set above stands.
    const std::int32_t begin = std::max(span.begin, m_unitBegin);
    const std::int32_t end = std::min(span.end, m_unitEnd);
    if (begin < end) {
        first = m_matrixRanges + (begin - m_unitBegin) / w;
        last = m_matrixRanges + (end - 1 - m_unitBegin) / w;
    }
}

} // namespace mathmatrix::detail
