// Fraction-free (Bareiss) elimination on integer rows: every entry stays an integer, a minor
// of the matrix, and each step divides exactly by the previous pivot. Serves the forms that
// follow one particular elimination order: the triangular form, LU and the reduced row echelon
// form.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/reporter.h"

#include <vector>

namespace exact::detail {

// Row p := (pivot x row p - m(p, c) x pivot row) / previous over the columns [from, cols) but
// c, where pivot = m(pivotRow, c); then m(p, c) := 0. The division is exact.
void eliminateRow(fmpz_mat_struct* m, slong p, slong pivotRow, slong c, slong from,
                  const fmpz_t previous, Meter& meter);

// The bytes of the elimination's working matrix: every entry is at most the product of the
// row norms (integer ceilings, those of zero rows left out).
double eliminationBytes(const fmpz_mat_struct* m);

} // namespace exact::detail
