#include "mathmatrix/detail/blocked_elimination.h"

#include "mathmatrix/detail/accumulate.h"
#include "mathmatrix/detail/parallel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <numeric>
#include <utility>

namespace mathmatrix::detail {
namespace {

// Rows per chunk of the panel: each row takes the block's pivots one after the other.
constexpr std::int32_t kPanelChunkRows = 16;
// Rows per chunk of the source's copy.
constexpr std::int32_t kCopyChunkRows = 16;
// Columns of a partial-pivoting panel whose pivots update the panel's later columns together.
constexpr std::int32_t kPanelStepColumns = 8;

// What the workers do between two meetings: copy the source, take a block's pivots in the
// lower rows' panel columns, update the rest with them.
enum class Phase
{
    Copy,
    Panel,
    Update,
    Finished
};

// Raises `largest` to value if that is larger.
void raiseTo(std::atomic<double>& largest, double value)
{
    double seen = largest.load(std::memory_order_relaxed);
    while (value > seen && !largest.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

} // namespace

BlockedElimination::BlockedElimination(double** rows, std::int32_t n, const BlockedSetup& setup,
                                       const RightColumns& right, const double* const* source)
    : m_rows(rows), m_unit(right.rows), m_unitWidth(right.rows != nullptr ? right.width : 0),
      m_unitSource(right.source), m_source(source), m_n(n), m_setup(setup),
      m_blocks((n + kBlockPivots - 1) / kBlockPivots)
{
    if (m_unitWidth == 0) {
        m_unit = nullptr;
        m_unitSource = nullptr;
    }
    m_unitInPivotOrder =
        m_setup.pivoting == Pivoting::Partial && m_unit != nullptr && m_unitSource == nullptr;
    const std::size_t size = static_cast<std::size_t>(n);
    if (m_setup.keepFactors) {
        // Each factor is written before it is read, by the worker that computes it.
        m_factorStore = std::make_unique_for_overwrite<double[]>(size * size);
        m_factorRows.resize(size);
        for (std::size_t p = 0; p < size; ++p) {
            m_factorRows[p] = m_factorStore.get() + p * size;
        }
    } else {
        m_factorStore = std::make_unique<double[]>(kFactorTables * size * kBlockPivots);
        for (std::size_t t = 0; t < kFactorTables; ++t) {
            m_blockFactors[t].resize(size);
            for (std::size_t p = 0; p < size; ++p) {
                m_blockFactors[t][p] = m_factorStore.get() + (t * size + p) * kBlockPivots;
            }
        }
    }
    const auto columnRanges = static_cast<std::size_t>(TilePlan::mostColumnRanges(n, m_unitWidth));
    const auto tiles = static_cast<std::size_t>(TilePlan::mostTiles(n, m_unitWidth));
    for (UpdatePlan& plan : m_plans) {
        plan.pivotTileDone = std::make_unique<std::atomic<bool>[]>(columnRanges);
        plan.tileTaken = std::make_unique<std::atomic<bool>[]>(tiles);
        plan.tileDone = std::make_unique<std::atomic<bool>[]>(tiles);
    }
    m_panelDone.assign(size, 0);
    m_origin.resize(size);
    std::iota(m_origin.begin(), m_origin.end(), 0);
    if (m_unit != nullptr) {
        // A unit row holds its one entry (in pivot order: none until the row is a pivot row);
        // right-hand sides may hold any.
        m_first.resize(size);
        m_last.resize(size);
        for (std::int32_t i = 0; i < n; ++i) {
            m_first[i] = m_unitSource != nullptr ? 0 : m_unitInPivotOrder ? n : i;
            m_last[i] = m_unitSource != nullptr ? m_unitWidth - 1 : m_unitInPivotOrder ? -1 : i;
        }
    }
    if (m_setup.pivoting == Pivoting::Partial) {
        m_panelOrder.resize(size);
        m_panelExchanges.reserve(kBlockPivots);
    }
}

BlockedElimination::Block BlockedElimination::blockOf(std::int32_t b) const
{
    return {b * kBlockPivots, std::min(m_n, (b + 1) * kBlockPivots)};
}

// Factor t of the row now at position p for the pivots of block b (t = pivot - block begin).
double* BlockedElimination::factorsOf(std::int32_t b, std::int32_t p) const
{
    if (m_setup.keepFactors) {
        return m_factorRows[p] + std::ptrdiff_t(b) * kBlockPivots;
    }
    return m_blockFactors[b % kFactorTables][p];
}

// Tests final entries; those of the matrix's rows (not the right-hand ones) also count for
// the largest magnitude stored, so that every entry counts once it is final.
void BlockedElimination::checkFinite(const double* values, std::int32_t begin, std::int32_t end,
                                     bool inMatrix)
{
    bool finite = true;
    double largest = 0.0;
    for (std::int32_t j = begin; j < end; ++j) {
        finite &= std::isfinite(values[j]);
        largest = std::max(largest, std::fabs(values[j]));
    }
    if (!finite) {
        m_overflow.store(true, std::memory_order_relaxed);
    }
    if (inMatrix) {
        raiseTo(m_largestStored, largest);
    }
}

// Row p takes the pivots of block b it has not had yet, up to (not including) upTo, in the
// block's columns only; this yields its factors for those pivots.
void BlockedElimination::advancePanel(std::int32_t b, std::int32_t p, std::int32_t upTo)
{
    const Block block = blockOf(b);
    double* row = m_rows[p];
    double* factors = factorsOf(b, p);
    const bool keep = m_setup.zeroPivot == ZeroPivot::Keep;
    bool changed = false;
    for (std::int32_t i = std::max(m_panelDone[p], block.begin); i < upTo; ++i) {
        const double* pivotRow = m_rows[i];
        const double pivot = pivotRow[i];
        double f = 0.0;
        if (pivot != 0.0) {
            f = static_cast<double>(Extended(row[i]) / Extended(pivot));
        } else if (keep) {
            f = row[i];
        }
        factors[i - block.begin] = f;
        if (f == 0.0) {
            continue; // subtracting multiples of zero changes no non-zero value
        }
        if (!keep && !std::isfinite(f)) {
            m_overflow.store(true, std::memory_order_relaxed);
        }
        changed = true;
        const Extended factor = f;
        for (std::int32_t j = keep ? i + 1 : i; j < block.end; ++j) {
            row[j] = static_cast<double>(Extended(row[j]) - Extended(pivotRow[j]) * factor);
        }
    }
    m_panelDone[p] = std::max(m_panelDone[p], upTo);
    // Read first: every panel row would otherwise write the one shared line.
    if (changed && !m_changed.load(std::memory_order_relaxed)) {
        m_changed.store(true, std::memory_order_relaxed);
    }
}

void BlockedElimination::exchange(std::int32_t i, std::int32_t r)
{
    std::swap(m_rows[i], m_rows[r]);
    std::swap(m_panelDone[i], m_panelDone[r]);
    std::swap(m_origin[i], m_origin[r]);
    if (m_setup.keepFactors) {
        std::swap(m_factorRows[i], m_factorRows[r]);
    } else {
        for (std::vector<double*>& table : m_blockFactors) {
            std::swap(table[i], table[r]);
        }
    }
    if (m_unit != nullptr) {
        std::swap(m_unit[i], m_unit[r]);
        std::swap(m_first[i], m_first[r]);
        std::swap(m_last[i], m_last[r]);
    }
}

// The pivot rows of block b take the block's own pivots in the block's columns, from column
// `from` on, up to the block's end, or up to a zero pivot that needs an exchange when
// exchanges are not allowed now, or up to a column without a pivot when the elimination stops
// there.
BlockedElimination::Diagonal
BlockedElimination::factorDiagonalBlock(std::int32_t b, std::int32_t from, bool mayExchange)
{
    const Block block = blockOf(b);
    for (std::int32_t i = from; i < block.end; ++i) {
        advancePanel(b, i, i);
        if (m_setup.zeroPivot == ZeroPivot::Exchange && m_rows[i][i] == 0.0 && i < m_n - 1) {
            // The search brings lower rows forward, which other workers may still be updating.
            if (!mayExchange) {
                return {i};
            }
            std::int32_t r = i + 1;
            for (; r < m_n; ++r) {
                advancePanel(b, r, i);
                if (m_rows[r][i] != 0.0) {
                    break;
                }
            }
            if (r == m_n) {
                if (m_outcome.zeroColumn < 0) {
                    m_outcome.zeroColumn = i;
                }
                if (m_setup.atZero == AtZeroColumn::Stop) {
                    return {i, true};
                }
                continue; // its factors are all zero: the column is passed over
            }
            exchange(i, r);
            ++m_outcome.exchanges;
            m_changed.store(true, std::memory_order_relaxed);
        }
        noteUnitColumns(b, i, i);
    }
    return {block.end};
}

void BlockedElimination::startBlock(std::int32_t b)
{
    const Block block = blockOf(b);
    // At least one chunk: chunk 0 also tests the pivot rows' columns before the block's end.
    m_panelRows = std::max<std::int32_t>(
        kPanelChunkRows / 4,
        std::min<std::int32_t>(kPanelChunkRows, (m_n - block.end) / (4 * m_workers) + 1));
    m_panelChunks = std::max<std::int32_t>(1, (m_n - block.end + m_panelRows - 1) / m_panelRows);
}

void BlockedElimination::panelChunk(std::int32_t b, std::int32_t chunk)
{
    const Block block = blockOf(b);
    if (chunk == 0) {
        // The pivot rows are final in their columns up to the block's end.
        for (std::int32_t i = block.begin; i < block.end; ++i) {
            checkFinite(m_rows[i], 0, block.end);
        }
    }
    const std::int32_t first = block.end + chunk * m_panelRows;
    const std::int32_t last = std::min(m_n, first + m_panelRows);
    for (std::int32_t p = first; p < last; ++p) {
        advancePanel(b, p, block.end);
        noteUnitColumns(b, p, block.end);
    }
}

// Row p, whose factors of block b are complete up to pivot upTo, will take the right-hand
// parts of the pivot rows of its non-zero factors.
void BlockedElimination::noteUnitColumns(std::int32_t b, std::int32_t p, std::int32_t upTo)
{
    if (m_unit == nullptr) {
        return;
    }
    const Block block = blockOf(b);
    const double* factors = factorsOf(b, p);
    for (std::int32_t k = block.begin; k < upTo; ++k) {
        if (factors[k - block.begin] != 0.0) {
            m_first[p] = std::min(m_first[p], m_first[k]);
            m_last[p] = std::max(m_last[p], m_last[k]);
        }
    }
}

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

// Leaves the rows as the column order leaves them when it stops at the column m_stopColumn of
// block b: the pivot rows up to it final (and tested), the lower rows' factors of the pivots
// before it computed (and tested).
void BlockedElimination::finishToStop(std::int32_t b)
{
    const Block block = blockOf(b);
    const std::int32_t stop = m_stopColumn;
    for (std::int32_t p = stop + 1; p < m_n; ++p) {
        advancePanel(b, p, stop);
    }
    const double* factors[1];
    for (std::int32_t i = block.begin + 1; i <= stop; ++i) {
        factors[0] = factorsOf(b, i);
        accumulateTerms(Term::Subtract, m_rows + i, 1, m_rows + block.begin, {factors},
                        i - block.begin, block.end, m_n);
        if (m_unit != nullptr) {
            accumulateTerms(Term::Subtract, m_unit + i, 1, m_unit + block.begin, {factors},
                            i - block.begin, 0, m_unitWidth);
        }
    }
    for (std::int32_t i = block.begin; i <= stop; ++i) {
        checkFinite(m_rows[i], 0, m_n);
        if (m_unit != nullptr) {
            checkFinite(m_unit[i], 0, m_unitWidth, false);
        }
    }
}

// After block b: the next block's diagonal block finished where it waited for an exchange,
// or the elimination stopped. Returns whether the elimination is over.
bool BlockedElimination::finishBlock(std::int32_t b)
{
    const UpdatePlan& plan = planOf(b);
    if (m_setup.zeroPivot == ZeroPivot::Exchange && m_overflow.load()) {
        m_stoppedByFault = true;
        return true;
    }
    if (b + 1 >= m_blocks) {
        return true;
    }
    if (m_setup.pivoting == Pivoting::Partial) {
        // The next block's panel was factored during the update.
        if (!makePanelExchanges()) {
            return true;
        }
        prepareUpdate(b + 1);
        m_panelDoneInUpdate = true;
        return false;
    }
    // Unless the next block's pivots were all factored during the update (and with them every
    // lower row's panel, and its plan laid out), its panel is finished at a meeting of its own.
    m_panelDoneInUpdate = plan.nextPanelLimit == blockOf(b + 1).end;
    m_stopColumn = plan.stopColumn;
    if (plan.resumeAt >= 0) {
        const Diagonal stopped = factorDiagonalBlock(b + 1, plan.resumeAt, true);
        if (stopped.stop) {
            m_stopColumn = stopped.at;
        }
    }
    if (m_stopColumn >= 0) {
        finishToStop(b + 1);
        return true;
    }
    startBlock(b + 1);
    return false;
}

// The meeting points: one after the copy of the source, then one after each block's update,
// and one after its panel where that was not done in the update before. What runs at them runs
// on one worker while the others wait (or look ahead into the next block), and throws nothing.
class BlockedElimination::Phases
{
public:
    Phases(BlockedElimination& e, ChunkQueue& panel) : m_e(&e), m_panel(&panel) {}

    void operator()() noexcept
    {
        switch (m_phase) {
        case Phase::Copy:
            m_phase = m_e->startElimination() ? Phase::Panel : Phase::Finished;
            if (m_phase == Phase::Panel) {
                m_panel->reset(m_e->m_panelChunks);
            }
            return;
        case Phase::Panel:
            m_e->prepareUpdate(m_block);
            m_phase = Phase::Update;
            return;
        case Phase::Update:
            if (m_cancelled || m_e->finishBlock(m_block)) {
                m_phase = Phase::Finished;
                return;
            }
            ++m_block;
            if (m_e->m_panelDoneInUpdate) {
                return; // laid out by the tile that factored its pivots
            }
            m_panel->reset(m_e->m_panelChunks);
            m_phase = Phase::Panel;
            return;
        case Phase::Finished:
            return; // the meeting after a stop for a fault
        }
    }

    BlockedElimination* m_e;
    ChunkQueue* m_panel;
    std::int32_t m_block = 0;
    Phase m_phase = Phase::Copy;
    bool m_cancelled = false; // set by worker 0 before it arrives
};

// The first diagonal block; returns whether blocks follow.
bool BlockedElimination::startElimination()
{
    if (m_setup.pivoting == Pivoting::Partial) {
        factorPanel(0);
        m_panelChunks = 0; // the panel is done
        return makePanelExchanges();
    }
    const Diagonal stopped = factorDiagonalBlock(0, 0, true);
    if (stopped.stop) {
        m_stopColumn = stopped.at;
        finishToStop(0);
        return false;
    }
    startBlock(0);
    return true;
}

void BlockedElimination::copyChunk(std::int32_t chunk)
{
    const std::int32_t first = chunk * kCopyChunkRows;
    const std::int32_t last = std::min(m_n, first + kCopyChunkRows);
    double largest = 0.0;
    for (std::int32_t p = first; p < last; ++p) {
        if (m_source != nullptr) {
            std::copy(m_source[p], m_source[p] + m_n, m_rows[p]);
        }
        largest = std::max(largest, largestMagnitude(m_rows[p], m_n));
        if (m_unitSource != nullptr) {
            std::copy(m_unitSource[p], m_unitSource[p] + m_unitWidth, m_unit[p]);
        } else if (m_unit != nullptr) {
            std::fill(m_unit[p], m_unit[p] + m_n, 0.0);
            if (!m_unitInPivotOrder) {
                m_unit[p][p] = 1.0;
            }
        }
    }
    raiseTo(m_largestOperand, largest);
}

// Partial pivoting's panel of block b, by one worker: column by column, the pivot is the first
// row of the largest magnitude from the diagonal down; every lower row takes it in the block's
// columns, which gives its factor. Other workers may still update the rows in the columns from
// the block's end on, so the rows stay where they are: the exchanges are applied to the order
// m_panelOrder and kept for the meeting. Faults are recorded, never read here: the outcome must
// not depend on what the other workers have done so far.
void BlockedElimination::factorPanel(std::int32_t b)
{
    const Block block = blockOf(b);
    std::vector<std::int32_t>& order = m_panelOrder;
    std::iota(order.begin() + block.begin, order.end(), block.begin);
    m_panelExchanges.clear();
    m_panelStop = -1;
    bool changed = false;
    // In steps of a few columns: each column's pivot updates the lower rows in the step's
    // columns only; the step's pivots then update the panel's later columns together, as the
    // update does, with the inner loop shared by four rows.
    for (std::int32_t step = block.begin; step < block.end && m_panelStop < 0;
         step += kPanelStepColumns) {
        const std::int32_t stepEnd = std::min(block.end, step + kPanelStepColumns);
        for (std::int32_t i = step; i < stepEnd; ++i) {
            std::int32_t best = i;
            double largest = std::fabs(m_rows[order[i]][i]);
            for (std::int32_t q = i + 1; q < m_n; ++q) {
                const double magnitude = std::fabs(m_rows[order[q]][i]);
                if (magnitude > largest) {
                    largest = magnitude;
                    best = q;
                }
            }
            // The last diagonal entry pivots nothing, so it needs no search.
            if (i < m_n - 1 && largest == 0.0) {
                if (m_outcome.zeroColumn < 0) {
                    m_outcome.zeroColumn = i;
                }
                if (m_setup.atZero == AtZeroColumn::Stop) {
                    m_panelStop = i;
                    break;
                }
                // Passed over: the column's entries from row i on are zero, and so are its
                // factors.
            } else if (best != i) {
                std::swap(order[i], order[best]);
                m_panelExchanges.emplace_back(i, best);
                ++m_outcome.exchanges;
                changed = true;
            }
            const std::int32_t pivotAt = order[i];
            if (m_unitInPivotOrder) {
                m_unit[pivotAt][i] = 1.0;
                m_first[pivotAt] = std::min(m_first[pivotAt], i);
                m_last[pivotAt] = std::max(m_last[pivotAt], i);
            }
            const double* pivotRow = m_rows[pivotAt];
            const Extended pivot = pivotRow[i];
            for (std::int32_t q = i + 1; q < m_n; ++q) {
                double* row = m_rows[order[q]];
                const double f = pivot != 0.0 ? static_cast<double>(Extended(row[i]) / pivot) : 0.0;
                factorsOf(b, order[q])[i - block.begin] = f;
                if (f == 0.0) {
                    continue; // subtracting multiples of zero changes no non-zero value
                }
                if (!std::isfinite(f)) {
                    m_overflow.store(true, std::memory_order_relaxed);
                }
                changed = true;
                const Extended factor = f;
                for (std::int32_t j = i; j < stepEnd; ++j) {
                    row[j] = static_cast<double>(Extended(row[j]) - Extended(pivotRow[j]) * factor);
                }
            }
        }
        if (m_panelStop >= 0 || stepEnd == block.end) {
            continue;
        }
        const double* pivotRows[kPanelStepColumns];
        for (std::int32_t k = step; k < stepEnd; ++k) {
            pivotRows[k - step] = m_rows[order[k]];
        }
        double* targets[kAccumulateRows];
        const double* factors[kAccumulateRows];
        // The step's pivot rows, each taking the step's pivots before it.
        for (std::int32_t k = step + 1; k < stepEnd; ++k) {
            targets[0] = m_rows[order[k]];
            factors[0] = factorsOf(b, order[k]) + (step - block.begin);
            accumulateTerms(Term::Subtract, targets, 1, pivotRows, {factors}, k - step, stepEnd,
                            block.end);
        }
        for (std::int32_t q = stepEnd; q < m_n; q += kAccumulateRows) {
            const std::int32_t count = std::min(kAccumulateRows, m_n - q);
            for (std::int32_t r = 0; r < count; ++r) {
                targets[r] = m_rows[order[q + r]];
                factors[r] = factorsOf(b, order[q + r]) + (step - block.begin);
            }
            accumulateTerms(Term::Subtract, targets, count, pivotRows, {factors}, stepEnd - step,
                            stepEnd, block.end);
        }
    }
    const std::int32_t end = m_panelStop >= 0 ? m_panelStop : block.end;
    for (std::int32_t i = block.begin; i < end; ++i) {
        checkFinite(m_rows[order[i]], 0, block.end);
    }
    if (m_unit != nullptr && m_panelStop < 0) {
        // Each row will take the right-hand parts of the pivot rows of its non-zero factors.
        for (std::int32_t q = block.begin + 1; q < m_n; ++q) {
            const std::int32_t at = order[q];
            const double* factors = factorsOf(b, at);
            for (std::int32_t k = block.begin; k < std::min(q, block.end); ++k) {
                if (factors[k - block.begin] != 0.0) {
                    m_first[at] = std::min(m_first[at], m_first[order[k]]);
                    m_last[at] = std::max(m_last[at], m_last[order[k]]);
                }
            }
        }
    }
    if (changed) {
        m_changed.store(true, std::memory_order_relaxed);
    }
}

// At the meeting after a panel's factoring, while no worker runs: its exchanges, in order.
// Returns whether the elimination goes on.
bool BlockedElimination::makePanelExchanges()
{
    for (const auto& [i, r] : m_panelExchanges) {
        exchange(i, r);
    }
    m_panelExchanges.clear();
    return m_panelStop < 0;
}

BlockedOutcome BlockedElimination::run(const ProgressReporter& reporter,
                                       const EliminationEpilogue& epilogue)
{
    reporter.report(0.0);
    if (m_n == 0) {
        return m_outcome;
    }
    const double n = m_n;
    // The unit columns of an inverse are zero above their diagonal entry; right-hand sides are
    // full.
    const double right = m_unit == nullptr         ? 0.0
                         : m_unitSource == nullptr ? n * n * n / 6.0
                                                   : n * n * m_unitWidth / 2.0;
    const double steps = n * n * n / 3.0 + right;
    m_workers = workersFor(steps);
    m_grid = WorkerGrid::of(m_workers);
    // The copy of the source and the unit rows' filling are shared out too: on many workers a
    // serial pass (with the page faults of fresh rows) would take longer than a tenth of the
    // elimination.
    // The copy also finds the operand's largest magnitude.
    ChunkQueue copying((m_n + kCopyChunkRows - 1) / kCopyChunkRows);
    ChunkQueue panel;
    ChunkQueue after(epilogue.chunks);
    Phases phases(*this, panel);
    SpinBarrier meet(m_workers, std::ref(phases));
    std::exception_ptr stopped;
    Team team(m_workers);
    team.run([&](std::int32_t worker) {
        OwnTiles own;
        for (std::int32_t c = copying.next(); c >= 0; c = copying.next()) {
            copyChunk(c);
        }
        meet.arriveAndWait();
        while (phases.m_phase != Phase::Finished) {
            const std::int32_t b = phases.m_block;
            if (phases.m_phase == Phase::Panel) {
                for (std::int32_t c = panel.next(); c >= 0; c = panel.next()) {
                    panelChunk(b, c);
                }
                meet.arriveAndWait();
                continue;
            }
            updateTiles(b, worker, own);
            if (worker == 0) {
                try {
                    reporter.report(eliminationProgress(blockOf(b).end, m_n));
                } catch (...) {
                    stopped = std::current_exception();
                    phases.m_cancelled = true;
                }
            }
            lookAhead(b + 1, worker, meet.arrive(), own);
        }
        if (m_stoppedByFault) {
            // Others may still be updating tiles of the next block.
            meet.arriveAndWait();
        }
        if (!phases.m_cancelled) {
            for (std::int32_t c = after.next(); c >= 0; c = after.next()) {
                epilogue.job(c);
            }
        }
    });
    if (stopped) {
        std::rethrow_exception(stopped);
    }
    m_outcome.changed = m_outcome.changed || m_changed.load();
    m_outcome.overflow = m_overflow.load();
    m_outcome.largestStored = m_largestStored.load();
    m_outcome.largestOperand = m_largestOperand.load();
    return m_outcome;
}

} // namespace mathmatrix::detail
