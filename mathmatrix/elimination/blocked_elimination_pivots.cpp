// The blocked elimination's pivots: the diagonal block's factoring with its row exchanges, the
// lower rows' panel, the unit columns a row will take, and the end of a block or of a stop.
#include "mathmatrix/detail/accumulate.h"
#include "mathmatrix/elimination/blocked_elimination.h"

#include <algorithm>
#include <utility>

namespace mathmatrix::detail {

namespace {

// Rows per chunk of the panel: each row takes the block's pivots one after the other.
constexpr std::int32_t kPanelChunkRows = 16;

} // namespace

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

} // namespace mathmatrix::detail
