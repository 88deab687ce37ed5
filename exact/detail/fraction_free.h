// Fraction-free (Bareiss) elimination on integer rows: every entry stays an integer, a minor
// of the matrix, and each step divides exactly by the previous pivot. Serves the reduced row
// echelon form (and the rank and null space found with it); its working matrix's size also
// bounds that of the triangular form's integers, which are found on primes.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/reporter.h"

#include <vector>

namespace exact::detail {

// Row p := (pivot x row p - m(p, c) x pivot row) / previous over the columns [from, cols) but
// c, where pivot = m(pivotRow, c); then m(p, c) := 0. The division is exact. Returns the units
// of work done. Rows other than p and the pivot row are not touched, so the rows of one step
// may be eliminated on several threads at once.
double eliminateRow(fmpz_mat_struct* m, slong p, slong pivotRow, slong c, slong from,
                    const fmpz_t previous);

// The expected units of eliminating one row of the given length against a pivot row whose
// entries have about the pivot's size.
inline double rowUnits(slong length, const fmpz* pivot)
{
    const double limbs = static_cast<double>(fmpz_size(pivot));
    return static_cast<double>(length) * 3.0 * productUnits(limbs, limbs);
}

// The fraction of an elimination's work done before step k of n.
inline double eliminationProgress(slong k, slong n)
{
    const double left = n > 0 ? static_cast<double>(n - k) / static_cast<double>(n) : 0.0;
    return 1.0 - left * left * left;
}

// The bytes of the elimination's working matrix: every entry is at most the product of the
// row norms (integer ceilings, those of zero rows left out).
double eliminationBytes(const fmpz_mat_struct* m);

} // namespace exact::detail
