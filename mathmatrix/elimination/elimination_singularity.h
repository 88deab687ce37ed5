// The singularity rule of singularity.h on the library's own eliminations: the blocked one
// (which keeps its factors for it) and the column-by-column one of elimination.h (which
// follows the error scales as it goes).
#pragma once

#include "mathmatrix/elimination/blocked_elimination.h"
#include "mathmatrix/elimination/elimination.h"
#include "mathmatrix/elimination/singularity.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace mathmatrix::detail {

// After a run with keepFactors that found every pivot; rows are the eliminated rows (in pivot
// order).
bool isSingular(const BlockedElimination& elimination, const double* const* rows, std::int32_t n);

// A right-hand side for eliminate() that passes every row operation on to `inner` and keeps
// the error scale of each row on the way: its operand row's largest magnitude, plus |f| times
// the largest magnitude of the final pivot row for every factor f the row takes.
template <class RightSide> class ErrorScaleTracking
{
public:
    // rows: the matrix's rows as eliminate() works on them, before it starts.
    ErrorScaleTracking(RightSide& inner, double* const* rows, std::int32_t n)
        : m_inner(inner), m_rows(rows), m_n(n), m_scales(static_cast<std::size_t>(n)),
          m_taken(static_cast<std::size_t>(n), 0.0L), m_pivotRowLargest(0.0)
    {
        for (std::int32_t p = 0; p < n; ++p) {
            m_scales[p] = largestMagnitude(rows[p], n);
        }
    }

    void exchange(std::int32_t i, std::int32_t r)
    {
        std::swap(m_scales[i], m_scales[r]);
        std::swap(m_taken[i], m_taken[r]);
        m_inner.exchange(i, r);
    }
    void reduce(std::int32_t p, std::int32_t i, double f)
    {
        m_taken[p] += std::fabs(Extended(f)) * Extended(m_pivotRowLargest);
        m_inner.reduce(p, i, f);
    }
    void pivotRowDone(std::int32_t i)
    {
        m_pivotRowLargest = largestMagnitude(m_rows[i] + i, m_n - i);
        m_inner.pivotRowDone(i);
    }

    // Once the elimination has run through with every pivot.
    bool singular() const
    {
        std::vector<double> pivots(static_cast<std::size_t>(m_n));
        std::vector<double> scales(static_cast<std::size_t>(m_n));
        for (std::int32_t k = 0; k < m_n; ++k) {
            pivots[k] = m_rows[k][k];
            scales[k] = std::max(m_scales[k], double(m_taken[k]));
        }
        return singularToWorkingPrecision(pivots.data(), scales.data(), m_n);
    }

private:
    RightSide& m_inner;
    double* const* m_rows;
    std::int32_t m_n;
    std::vector<double> m_scales;
    std::vector<Extended> m_taken;
    double m_pivotRowLargest;
};

} // namespace mathmatrix::detail
