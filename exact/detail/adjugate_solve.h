// det(a) a^-1 b for an invertible integer matrix a: an integer matrix, found modulo primes.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/reporter.h"

namespace exact::detail {

// y := det a x a^-1 x b (y is a's order x b's columns), or the adjugate det a x a^-1 when b is
// null. det is det a (not 0); every entry of y must lie within +-bound.
void adjugateSolve(IntegerMatrix& y, const fmpz_mat_struct* a, const fmpz_mat_struct* b,
                   const fmpz_t det, const fmpz_t bound, const Reporter& reporter);

} // namespace exact::detail
