// Back substitution of many right-hand columns at once against one step form.
#pragma once

#include "mathmatrix/detail/numeric.h"

#include <cstdint>

namespace mathmatrix::detail {

// Every column c of the n rows x (of `columns` entries each) is solved against the n x n step
// form u in the order of Solve:
// for i = n-1 down to 0, x[i][c] -= x[j][c] * u[i][j] for j = n-1 down to i+1, then
// x[i][c] /= u[i][i], one rounding per store. The columns are independent, so the workers
// take blocks of columns. Throws FloatingPointError on a non-finite result, Cancelled when the
// reporter says so.
// Then every zero of x is made +0.0, as SetCell leaves a fresh matrix where it is given a zero
// of either sign, so that x can become such a matrix as it is; returns whether any entry is
// not zero.
bool backSubstitute(const double* const* u, double** x, std::int32_t n, std::int32_t columns,
                    const ProgressReporter& reporter);

} // namespace mathmatrix::detail
