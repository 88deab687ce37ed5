#include "mathmatrix/elimination/elimination_singularity.h"

#include "mathmatrix/detail/bands.h"

namespace mathmatrix::detail {

bool isSingular(const BlockedElimination& elimination, const double* const* rows,
                const double* const* source, std::int32_t n)
{
    std::vector<double> pivots(static_cast<std::size_t>(n));
    std::vector<double> scales(static_cast<std::size_t>(n));
    std::vector<const double*> factors(static_cast<std::size_t>(n));
    runBands(n, n, ProgressReporter({}), [&](std::int32_t begin, std::int32_t end) {
        for (std::int32_t k = begin; k < end; ++k) {
            pivots[k] = rows[k][k];
            scales[k] = largestMagnitude(source[elimination.origin(k)], n);
            factors[k] = elimination.factors(k);
        }
    });
    rowErrorScales(rows, factors.data(), n, scales.data());
    return singularToWorkingPrecision(pivots.data(), scales.data(), n);
}

} // namespace mathmatrix::detail
