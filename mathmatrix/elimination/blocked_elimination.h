// Gaussian elimination in blocks of pivots, shared by a team of workers; serves Determinant,
// Triangular, DecomposeLU, Inverse and the solutions with partial pivoting.
//
// Every entry T[p][j] takes the updates T[p][j] := T[p][j] - T[i][j] * f[p][i] of the pivots
// i = 0, 1, ... in increasing order, f[p][i] = T[p][i] / T[i][i] rounded to double and each
// store rounded to double, exactly as in the column-by-column order of elimination.h; only
// when the updates happen changes. For a block of kBlockPivots pivots [i0, i1):
//   - the diagonal block: the pivot rows i0 .. i1-1 take the block's own pivots in their
//     columns i0 .. i1-1; here a zero pivot is exchanged (or a column found without one);
//   - the panel: every lower row takes the block's pivots in the columns i0 .. i1-1, which
//     gives its factors of the block (rows split among the workers); normally done by the
//     previous block's update, row range by row range, as soon as the diagonal block is
//     factored;
//   - the update: every row from i0+1 on takes the block's pivots in the columns from i1 on,
//     the pivot rows first and in order (columns split among the workers, so that one pass
//     over a column range serves several rows and the pivot rows' ranges stay in cache).
// A row exchange swaps whole rows, which are at that moment in the same state (the block's
// pivots so far applied to the panel columns only), so exchanged rows are finished alike.
// The workers meet once per block (twice when a zero pivot needs an exchange), never once per
// pivot; a worker that waits at a meeting meanwhile updates the next block's tiles whose rows
// and columns the present block is done with.
//
// Stores are plain: a computed zero may have the other sign than SetCell's writes would leave
// it, which changes no non-zero value (see Writes in elimination.h); the callers that show
// zeros replay them. Faults are recorded rather than thrown, at the entries the column order
// tests them (each pivot row once final, each factor), so that the outcome is the same for
// every number of workers.
//
// With partial pivoting the diagonal block cannot be factored from its own rows: the pivot of
// column i is the largest entry of the column among all rows from i on, so the whole panel is
// factored column by column, by one worker, as soon as the update before it is done in the
// block's columns (which come first), while the others go on with the rest of that update.
// That worker leaves the rows where they are, working through the order its exchanges give
// them, and the exchanges are made at the meeting.
#pragma once

#include "mathmatrix/elimination/elimination.h"
#include "mathmatrix/elimination/tile_plan.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace mathmatrix::detail {

// Raises `largest` to value if that is larger.
inline void raiseTo(std::atomic<double>& largest, double value)
{
    double seen = largest.load(std::memory_order_relaxed);
    while (value > seen && !largest.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// What happens at a pivot that is exactly 0.0.
enum class ZeroPivot
{
    // Exchanged with the first lower row whose entry in its column is non-zero (the last
    // diagonal entry pivots nothing and is left alone); a column without one is handled as
    // AtZeroColumn says.
    Exchange,
    // Left in place (Doolittle's factors): the factors of its column are the undivided
    // entries, and column i of a row keeps its value before the division.
    Keep
};

struct BlockedSetup
{
    ZeroPivot zeroPivot = ZeroPivot::Exchange;
    AtZeroColumn atZero = AtZeroColumn::Stop;
    bool keepFactors = false; // every factor kept for factor(), else only a block's at a time
    Pivoting pivoting = Pivoting::OnlyAtZero; // Partial: with ZeroPivot::Exchange only
};

struct BlockedOutcome : EliminationOutcome
{
    bool overflow = false; // a pivot row or factor the elimination used is not finite
};

// Columns carried alongside the matrix, given the same row operations (their zero signs are
// not kept): the unit columns of an inverse, or the right-hand sides of a system.
struct RightColumns
{
    double** rows = nullptr; // n rows of `width` entries, or null for none
    std::int32_t width = 0;
    // Copied into rows by run(), on all its workers; null: run() fills the n unit columns.
    const double* const* source = nullptr;
};

// Work for the elimination's workers once it is over (never after a cancel): the chunks
// 0 .. chunks-1 of job, in any order and on any worker; what it throws leaves run() once all
// workers are done. It saves starting a second team for what a caller does with every row
// afterwards.
struct EliminationEpilogue
{
    std::int32_t chunks = 0;
    std::function<void(std::int32_t chunk)> job;
};

class BlockedElimination
{
public:
    // rows: the n rows of the working copy, eliminated in place (row pointers exchanged).
    // right: the columns carried alongside, filled by run() first.
    // source: null, or n rows that run() first copies into rows, on all its workers.
    BlockedElimination(double** rows, std::int32_t n, const BlockedSetup& setup,
                       const RightColumns& right = {}, const double* const* source = nullptr);

    // Reports fractions of the reporter's range and throws Cancelled when asked to stop.
    // Never throws a FloatingPointError: see BlockedOutcome::overflow.
    BlockedOutcome run(const ProgressReporter& reporter, const EliminationEpilogue& epilogue = {});

    // The factor of row p (its present position) for pivot i < p; with keepFactors only.
    double factor(std::int32_t p, std::int32_t i) const { return m_factorRows[p][i]; }
    const double* factors(std::int32_t p) const { return m_factorRows[p]; }
    // Which row of the matrix ended at position p.
    std::int32_t origin(std::int32_t p) const { return m_origin[p]; }
    // The largest magnitude in the operand's row that ended at position p, as run() found it.
    double operandRowLargest(std::int32_t p) const { return m_operandRowLargest[m_origin[p]]; }
    // With partial pivoting the unit columns are kept in the order of the pivots: column k of
    // the right-hand rows is unit column origin(k), so that each row's part stays in the
    // columns up to its own, as without exchanges.
    bool unitColumnsInPivotOrder() const { return m_unitInPivotOrder; }

private:
    struct Block
    {
        std::int32_t begin;
        std::int32_t end;
    };
    struct Columns
    {
        double** rows; // the matrix's rows or the right-hand rows
        std::int32_t begin;
        std::int32_t end;
    };
    // Where the factoring of a diagonal block ended: at its end, or at a column that waits for
    // an exchange, or (stop) at a column without a pivot where the elimination stops.
    struct Diagonal
    {
        std::int32_t at;
        bool stop = false;
    };
    // The tiles of one block's update and how far they are. A block's plan is laid out while
    // the block before it still runs (see lookAhead), so a few are kept, used by turns.
    struct UpdatePlan
    {
        TilePlan layout;
        // Per column range: its pivot rows are final.
        std::unique_ptr<std::atomic<bool>[]> pivotTileDone;
        std::unique_ptr<std::atomic<bool>[]> tileTaken; // per tile: a worker has it
        std::unique_ptr<std::atomic<bool>[]> tileDone;
        // Written by the worker that factors the next diagonal block, read after the meeting.
        std::int32_t resumeAt = -1; // the next diagonal block waits for an exchange here
        std::int32_t stopColumn = -1;
        // The lower rows may take the next block's pivots up to here (set before the flag).
        std::int32_t nextPanelLimit = -1;
        std::atomic<bool> nextPivotsFactored{false};
        // Partial pivoting: tiles of the lower rows in the next block's columns still to do.
        std::atomic<std::int32_t> nextColumnsLeft{0};
        // The block this plan is laid out for, once it is (-1 before).
        std::atomic<std::int32_t> block{-1};
    };
    // A worker's own tiles of one block's update, in the queue's order.
    struct OwnTiles
    {
        std::int32_t block = -1;
        std::vector<std::int32_t> tiles;
        std::vector<std::int32_t> putOff;
    };
    class Phases;

    // Plans in use at once: the block being updated, the next one (looked ahead into), the
    // one after it (laid out by the next one's tiles), and the one before, which a worker
    // late out of its meeting may still be reading.
    static constexpr std::int32_t kPlans = 4;
    // Factor tables in use at once, for the same reason, without the one before.
    static constexpr std::int32_t kFactorTables = 3;

    Block blockOf(std::int32_t b) const;
    UpdatePlan& planOf(std::int32_t b) { return m_plans[b % kPlans]; }
    const UpdatePlan& planOf(std::int32_t b) const { return m_plans[b % kPlans]; }
    double* factorsOf(std::int32_t b, std::int32_t p) const;
    void advancePanel(std::int32_t b, std::int32_t p, std::int32_t upTo);
    Diagonal factorDiagonalBlock(std::int32_t b, std::int32_t from, bool mayExchange);
    void exchange(std::int32_t i, std::int32_t r);
    bool startElimination();
    void copyChunk(std::int32_t chunk);
    void startBlock(std::int32_t b);
    void panelChunk(std::int32_t b, std::int32_t chunk);
    void prepareUpdate(std::int32_t b);
    Columns columnChunk(std::int32_t b, std::int32_t chunk) const;
    void listOwnTiles(std::int32_t b, std::int32_t worker, OwnTiles& own) const;
    bool takeTile(std::int32_t b, std::int32_t tile);
    bool tilesDoneOver(std::int32_t b, std::int32_t rowChunk, const Columns& columns) const;
    bool tileReady(std::int32_t b, std::int32_t tile, bool blockBeforeRuns) const;
    void updateTiles(std::int32_t b, std::int32_t worker, OwnTiles& own);
    void lookAhead(std::int32_t b, std::int32_t worker, const std::atomic<bool>& released,
                   OwnTiles& own);
    bool updateReadyTile(std::int32_t b, const OwnTiles& own);
    void updateTile(std::int32_t b, std::int32_t tile);
    bool finishBlock(std::int32_t b);
    void finishToStop(std::int32_t b);
    void factorPanel(std::int32_t b);
    bool makePanelExchanges();
    void noteUnitColumns(std::int32_t b, std::int32_t p, std::int32_t upTo);
    void checkFinite(const double* values, std::int32_t begin, std::int32_t end,
                     bool inMatrix = true);

    double** m_rows;
    double** m_unit; // the right-hand rows
    std::int32_t m_unitWidth;
    const double* const* m_unitSource;
    const double* const* m_source;
    std::int32_t m_n;
    BlockedSetup m_setup;
    std::int32_t m_blocks;

    std::unique_ptr<double[]> m_factorStore;
    // keepFactors: row p's factors by pivot; otherwise tables of one block's factors each,
    // used by turns, so that later blocks' diagonal blocks may be factored while the present
    // block's factors are still read.
    std::vector<double*> m_factorRows;
    std::vector<double*> m_blockFactors[kFactorTables];
    std::vector<std::int32_t> m_panelDone; // pivots applied to a row's panel columns
    std::vector<std::int32_t> m_origin;
    std::vector<double> m_operandRowLargest; // by the row's index in the operand
    std::vector<std::int32_t> m_first;       // unit rows: columns outside [first, last] hold +0.0
    std::vector<std::int32_t> m_last;

    // Set while no worker runs.
    std::int32_t m_panelRows = 0;
    std::int32_t m_panelChunks = 0;
    UpdatePlan m_plans[kPlans];
    std::int32_t m_workers = 1;
    WorkerGrid m_grid;                // for the tiles' owners
    std::int32_t m_stopColumn = -1;   // set while no worker runs
    bool m_panelDoneInUpdate = false; // set while no worker runs
    bool m_stoppedByFault = false;    // set while no worker runs

    // Partial pivoting, written by the worker that factors a panel and read at the meeting:
    // the rows' positions in the panel's order, its exchanges, the column where it stopped.
    bool m_unitInPivotOrder = false;
    std::vector<std::int32_t> m_panelOrder;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_panelExchanges;
    std::int32_t m_panelStop = -1;

    BlockedOutcome m_outcome;
    std::atomic<bool> m_overflow{false};
    std::atomic<bool> m_changed{false};
    std::atomic<double> m_largestStored{0.0};
    std::atomic<double> m_largestOperand{0.0};
};

} // namespace mathmatrix::detail
