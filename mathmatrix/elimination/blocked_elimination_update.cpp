// The blocked elimination's update of the rest with a block's pivots: its tiles laid out, taken
// by the workers (their own first, then the others'), looked ahead into while a block is still
// running, and each tile's rows updated.
#include "mathmatrix/detail/accumulate.h"
#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/elimination/blocked_elimination.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace mathmatrix::detail {

// The update is cut into tiles of columns and rows: for a team, tiles of one block of rows
// on column ranges that stay put from block to block, so that each worker keeps working on
// the same entries (see TilePlan::owner); alone, a few large tiles. A column range's pivot rows
// come first (each needs the ones before it final), so the queue's order has one pivot tile
// per column range before any of the lower rows' tiles, which wait for the pivot tile of
// their range. Column range 0 is the next block's columns, and the lower rows' tiles follow a
// row range at a time, so that the next block's diagonal block can be factored early.
void BlockedElimination::prepareUpdate(std::int32_t b)
{
    UpdatePlan& plan = planOf(b);
    const Block block = blockOf(b);
    std::int32_t unitBegin = 0;
    std::int32_t unitEnd = 0;
    if (m_unit != nullptr) {
        unitBegin = m_n;
        for (std::int32_t i = block.begin; i < block.end; ++i) {
            unitBegin = std::min(unitBegin, m_first[i]);
            unitEnd = std::max(unitEnd, m_last[i] + 1);
        }
    }
    plan.layout = TilePlan(m_n, block.begin, block.end, unitBegin, unitEnd, m_grid);
    const TilePlan& layout = plan.layout;
    for (std::int32_t c = 0; c < layout.columnRanges(); ++c) {
        plan.pivotTileDone[c].store(false, std::memory_order_relaxed);
    }
    // With partial pivoting the next block's pivots are chosen after the update.
    plan.nextPivotsFactored.store(m_setup.pivoting == Pivoting::Partial, std::memory_order_relaxed);
    plan.nextColumnsLeft.store(layout.matrixRanges() > 0 ? layout.rowRanges() : 0,
                               std::memory_order_relaxed);
    plan.resumeAt = -1;
    plan.stopColumn = -1;
    plan.nextPanelLimit = -1;
    for (std::int32_t t = 0; t < layout.tiles(); ++t) {
        plan.tileTaken[t].store(false, std::memory_order_relaxed);
        plan.tileDone[t].store(false, std::memory_order_relaxed);
    }
    plan.block.store(b, std::memory_order_release);
}

BlockedElimination::Columns BlockedElimination::columnChunk(std::int32_t b,
                                                            std::int32_t chunk) const
{
    const ColumnSpan span = planOf(b).layout.columns(chunk);
    return {span.rightHand ? m_unit : m_rows, span.begin, span.end};
}

void BlockedElimination::listOwnTiles(std::int32_t b, std::int32_t worker, OwnTiles& own) const
{
    if (own.block == b) {
        return;
    }
    own.block = b;
    own.tiles.clear();
    const TilePlan& layout = planOf(b).layout;
    for (std::int32_t t = 0; t < layout.tiles(); ++t) {
        if (layout.owner(t) == worker) {
            own.tiles.push_back(t);
        }
    }
}

bool BlockedElimination::takeTile(std::int32_t b, std::int32_t tile)
{
    std::atomic<bool>& taken = planOf(b).tileTaken[tile];
    return !taken.load(std::memory_order_relaxed) &&
           !taken.exchange(true, std::memory_order_relaxed);
}

// Whether block b's tiles of row range rowChunk (row range 0: the pivot rows of block b+1)
// over the given columns of block b+1's update are done, those of column range 0 with them,
// which give the rows' factors of block b+1.
bool BlockedElimination::tilesDoneOver(std::int32_t b, std::int32_t rowChunk,
                                       const Columns& columns) const
{
    const UpdatePlan& plan = planOf(b);
    const TilePlan& layout = plan.layout;
    const std::atomic<bool>* done = plan.tileDone.get() + layout.tile({0, rowChunk});
    if (rowChunk > 0 && !done[0].load(std::memory_order_acquire)) {
        return false;
    }
    std::int32_t first = 0;
    std::int32_t last = -1;
    layout.rangesOver({columns.rows != m_rows, columns.begin, columns.end}, first, last);
    for (std::int32_t c = first; c <= last; ++c) {
        if (!done[c].load(std::memory_order_acquire)) {
            return false;
        }
    }
    return true;
}

// Whether a tile of block b can start without waiting: its column range's pivot rows are
// final and, in the next block's columns, the next block's pivot rows factored; while block
// b-1's update still runs, its tiles over the same rows and columns done as well.
bool BlockedElimination::tileReady(std::int32_t b, std::int32_t tile, bool blockBeforeRuns) const
{
    const UpdatePlan& plan = planOf(b);
    const TilePlace at = plan.layout.place(tile);
    if (at.rowRange < 0) {
        return !blockBeforeRuns || tilesDoneOver(b - 1, 0, columnChunk(b, at.columnRange));
    }
    if (!plan.pivotTileDone[at.columnRange].load(std::memory_order_acquire) ||
        (at.columnRange == 0 && at.rowRange > 0 &&
         !plan.nextPivotsFactored.load(std::memory_order_acquire))) {
        return false;
    }
    return !blockBeforeRuns ||
           tilesDoneOver(b - 1, at.rowRange + 1, columnChunk(b, at.columnRange));
}

// A worker does its own tiles in the queue's order, those that would wait put off until the
// rest are done; then it helps with the others': first any pivot tile not yet started (the
// other tiles wait for them), then from the end of the queue, where the owners come last.
void BlockedElimination::updateTiles(std::int32_t b, std::int32_t worker, OwnTiles& own)
{
    const TilePlan& layout = planOf(b).layout;
    const std::int32_t columnChunks = layout.columnRanges();
    if (m_setup.pivoting == Pivoting::Partial && layout.matrixRanges() > 0) {
        // The next panel waits for the next block's columns alone, so they come first.
        for (std::int32_t r = -1; r < layout.rowRanges(); ++r) {
            const std::int32_t t = layout.tile({0, r});
            if (takeTile(b, t)) {
                updateTile(b, t);
            }
        }
    }
    listOwnTiles(b, worker, own);
    own.putOff.clear();
    for (const std::int32_t t : own.tiles) {
        if (!tileReady(b, t, false)) {
            own.putOff.push_back(t);
        } else if (takeTile(b, t)) {
            updateTile(b, t);
        }
    }
    for (const std::int32_t t : own.putOff) {
        if (takeTile(b, t)) {
            updateTile(b, t);
        }
    }
    for (std::int32_t t = 0; t < columnChunks; ++t) {
        if (takeTile(b, t)) {
            updateTile(b, t);
        }
    }
    for (std::int32_t t = layout.tiles() - 1; t >= columnChunks; --t) {
        if (takeTile(b, t)) {
            updateTile(b, t);
        }
    }
}

// While a worker waits for the others to finish block b-1, it does those tiles of block b
// that are ready, once block b's plan is laid out: its own, then any pivot tile. The plan is
// laid out as soon as block b's pivots are factored, unless they need an exchange (which
// moves rows that others may still be updating) or the elimination stops in them.
void BlockedElimination::lookAhead(std::int32_t b, std::int32_t worker,
                                   const std::atomic<bool>& released, OwnTiles& own)
{
    // As long as waitUntilSet spins before it sleeps.
    constexpr auto kIdleTime = std::chrono::microseconds(300);
    if (b >= m_blocks || m_workers == 1) {
        waitUntilSet(released);
        return;
    }
    const UpdatePlan& plan = planOf(b);
    auto idleSince = std::chrono::steady_clock::now();
    while (!released.load(std::memory_order_acquire)) {
        if (plan.block.load(std::memory_order_acquire) == b) {
            listOwnTiles(b, worker, own);
            if (updateReadyTile(b, own)) {
                idleSince = std::chrono::steady_clock::now();
                continue;
            }
        }
        if (std::chrono::steady_clock::now() - idleSince > kIdleTime) {
            waitUntilSet(released);
            return;
        }
        pauseBriefly(64);
    }
}

// Takes and updates one ready tile of block b, its own first; returns whether it found one.
bool BlockedElimination::updateReadyTile(std::int32_t b, const OwnTiles& own)
{
    const UpdatePlan& plan = planOf(b);
    const auto tryTile = [&](std::int32_t t) {
        if (plan.tileTaken[t].load(std::memory_order_relaxed) || !tileReady(b, t, true) ||
            !takeTile(b, t)) {
            return false;
        }
        updateTile(b, t);
        return true;
    };
    for (const std::int32_t t : own.tiles) {
        if (tryTile(t)) {
            return true;
        }
    }
    for (std::int32_t t = 0; t < plan.layout.columnRanges(); ++t) {
        if (tryTile(t)) {
            return true;
        }
    }
    return false;
}

void BlockedElimination::updateTile(std::int32_t b, std::int32_t tile)
{
    UpdatePlan& plan = planOf(b);
    const Block block = blockOf(b);
    const TilePlace at = plan.layout.place(tile);
    const double* factors[kAccumulateRows];
    if (at.rowRange < 0) {
        // The block's pivot rows, one after the other; then they are final here.
        const Columns columns = columnChunk(b, at.columnRange);
        for (std::int32_t i = block.begin + 1; i < block.end; ++i) {
            factors[0] = factorsOf(b, i);
            accumulateTerms(Term::Subtract, columns.rows + i, 1, columns.rows + block.begin,
                            {factors}, i - block.begin, columns.begin, columns.end);
        }
        for (std::int32_t i = block.begin; i < block.end; ++i) {
            checkFinite(columns.rows[i], columns.begin, columns.end, columns.rows == m_rows);
        }
        setAndWake(plan.pivotTileDone[at.columnRange]);
        plan.tileDone[tile].store(true, std::memory_order_release);
        return;
    }
    const std::int32_t rowChunk = at.rowRange;
    const std::int32_t chunk = at.columnRange;
    const Columns columns = columnChunk(b, chunk);
    waitUntilSet(plan.pivotTileDone[chunk]);
    const std::int32_t first = plan.layout.firstRow(rowChunk);
    const std::int32_t last = plan.layout.lastRow(rowChunk);
    // The rows' entries as this block leaves them count for the largest magnitude stored, read
    // while they are still in the cache: growth that cancels out later has cost digits too.
    const bool inMatrix = columns.rows == m_rows;
    double largest = 0.0;
    const auto updateRows = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t p = from; p < to; p += kAccumulateRows) {
            const std::int32_t count = std::min(kAccumulateRows, to - p);
            for (std::int32_t r = 0; r < count; ++r) {
                factors[r] = factorsOf(b, p + r);
            }
            accumulateTerms(Term::Subtract, columns.rows + p, count, columns.rows + block.begin,
                            {factors}, block.end - block.begin, columns.begin, columns.end);
            for (std::int32_t r = 0; r < count && inMatrix; ++r) {
                largest = std::max(largest, largestMagnitude(columns.rows[p + r] + columns.begin,
                                                             columns.end - columns.begin));
            }
        }
    };
    if (chunk != 0) {
        updateRows(first, last);
        raiseTo(m_largestStored, largest);
        plan.tileDone[tile].store(true, std::memory_order_release);
        return;
    }
    if (m_setup.pivoting == Pivoting::Partial) {
        updateRows(first, last);
        raiseTo(m_largestStored, largest);
        plan.tileDone[tile].store(true, std::memory_order_release);
        // The last of them factors the next panel.
        if (plan.nextColumnsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            factorPanel(b + 1);
        }
        return;
    }
    // Column range 0 holds the next block's columns. Its pivot rows are the first rows of row
    // range 0; once they are factored, every row of the range can take them in these columns,
    // so that the next block's panel is done here and needs no meeting of its own. They are
    // updated and factored first, as the whole range waits for them.
    const std::int32_t nextEnd = std::min(m_n, block.end + kBlockPivots);
    if (rowChunk == 0) {
        updateRows(first, std::min(last, nextEnd));
        const Diagonal stopped = factorDiagonalBlock(b + 1, block.end, false);
        if (stopped.stop) {
            plan.stopColumn = stopped.at;
        } else if (stopped.at < nextEnd) {
            plan.resumeAt = stopped.at;
        }
        plan.nextPanelLimit = stopped.at;
        if (stopped.at == nextEnd) {
            // The next block's pivot rows are final in their columns up to its end.
            for (std::int32_t i = block.end; i < nextEnd; ++i) {
                checkFinite(m_rows[i], 0, nextEnd);
            }
            // Its plan can be laid out now; its tiles start as the rows they need are done.
            prepareUpdate(b + 1);
        }
        setAndWake(plan.nextPivotsFactored);
        updateRows(nextEnd, last);
    } else {
        updateRows(first, last);
        waitUntilSet(plan.nextPivotsFactored);
    }
    raiseTo(m_largestStored, largest);
    const std::int32_t limit = plan.nextPanelLimit;
    for (std::int32_t p = std::max(first, nextEnd); p < last; ++p) {
        advancePanel(b + 1, p, limit);
        if (limit == nextEnd) {
            noteUnitColumns(b + 1, p, nextEnd);
        }
    }
    plan.tileDone[tile].store(true, std::memory_order_release);
}

} // namespace mathmatrix::detail
