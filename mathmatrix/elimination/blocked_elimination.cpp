// The blocked elimination's setup and its workers' schedule: the tables sized once, the
// source copied, the meetings between the phases, the final tests of entries and the run.
#include "mathmatrix/elimination/blocked_elimination.h"

#include "mathmatrix/detail/accumulate.h"
#include "mathmatrix/detail/parallel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

namespace mathmatrix::detail {
namespace {

// Rows per chunk of the source's copy.
constexpr std::int32_t kCopyChunkRows = 16;

// What the workers do between two meetings: copy the source, take a block's pivots in the
// lower rows' panel columns, update the rest with them.
enum class Phase
{
    Copy,
    Panel,
    Update,
    Finished
};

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
    m_operandRowLargest.resize(size);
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
        m_operandRowLargest[p] = largestMagnitude(m_rows[p], m_n);
        largest = std::max(largest, m_operandRowLargest[p]);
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
