// The inverse of a rational matrix in integer form, shared by Inverse and ConditionNumber.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/modular.h"
#include "exact/detail/reporter.h"

namespace exact::detail {

// A = S^-1 B with B integer (S clears the rows of A), so A^-1 = B^-1 S = adj(B) S / det B:
// entry (i, j) of A^-1 is adjugate(i, j) scales[j] / det.
struct IntegerInverse
{
    explicit IntegerInverse(slong n) : integer(n, n), adjugate(n, n) {}
    IntegerRows integer;
    IntegerMatrix adjugate;
    Integer det;
};

// Fills inverse from a (square, not empty). Throws ResultTooLarge before the work when the
// inverse would not fit into memory, std::logic_error "Matrix determinant is null. Matrix
// can't be inverted." when det A = 0, Cancelled on a cancel.
void integerInverse(IntegerInverse& inverse, const fmpq_mat_struct* a, const Reporter& reporter);

} // namespace exact::detail
