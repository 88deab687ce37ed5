// Partial pivoting's panel in the blocked elimination: factored column by column by one worker,
// its exchanges kept for the meeting and made there.
#include "mathmatrix/detail/accumulate.h"
#include "mathmatrix/elimination/blocked_elimination.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace mathmatrix::detail {

namespace {

// Columns of a partial-pivoting panel whose pivots update the panel's later columns together.
constexpr std::int32_t kPanelStepColumns = 8;

} // namespace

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

} // namespace mathmatrix::detail
