/*
 * Gathers each eliminated row's pivot, operand magnitude and kept factors, then judges the pivots
 * against the error scales built from them.
 */
#include "mathmatrix/elimination/elimination_singularity.h"

namespace mathmatrix::detail {

bool isSingular(const BlockedElimination& elimination, const double* const* rows, std::int32_t n)
{
    std::vector<double> pivots(static_cast<std::size_t>(n));
    std::vector<double> scales(static_cast<std::size_t>(n));
    std::vector<const double*> factors(static_cast<std::size_t>(n));
    // Index k must mean the same row, in pivot order, in all three sources.
    for (std::int32_t k = 0; k < n; ++k) {
        pivots[k] = rows[k][k];
        scales[k] = elimination.operandRowLargest(k);
        factors[k] = elimination.factors(k);
    }
    // Has to come before the verdict: until here scales holds only the operand rows' magnitudes.
    rowErrorScales(rows, factors.data(), n, scales.data());
    return singularToWorkingPrecision(pivots.data(), scales.data(), n);
}

} // namespace mathmatrix::detail
