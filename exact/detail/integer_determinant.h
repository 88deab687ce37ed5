// The determinant of an integer matrix by reduction modulo word-size primes.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/reporter.h"

namespace exact::detail {

// det := det a (a square).
void integerDeterminant(fmpz_t det, const fmpz_mat_struct* a, const Reporter& reporter);

} // namespace exact::detail
