/*
 * Reads the determinant off the eliminated rows as their diagonal product, negated when the number
 * of row exchanges is odd.
 */
#include "mathmatrix/elimination/elimination.h"

namespace mathmatrix::detail {

double diagonalProduct(const double* const* rows, std::int32_t n)
{
    // Read unconditionally, so n must be at least 1.
    double d = rows[0][0];
    for (std::int32_t i = 1; i < n; ++i) {
        d = toDouble(Extended(rows[i][i]) * Extended(d));
        requireFinite(d);
    }
    return d;
}

double determinantAfterElimination(const EliminationOutcome& outcome, const double* const* rows,
                                   std::int32_t n)
{
    // A zero last pivot is not recorded in zeroColumn; the product itself becomes zero then.
    if (outcome.zeroColumn >= 0) {
        return 0.0;
    }
    const double d = diagonalProduct(rows, n);
    return outcome.exchanges % 2 == 0 ? d : -d;
}

} // namespace mathmatrix::detail
