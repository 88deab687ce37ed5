// Sizes of the numbers in a matrix, for the memory estimates and the work meters.
#pragma once

#include "exact/detail/reporter.h"

#include <flint/fmpq.h>
#include <flint/fmpq_mat.h>

namespace exact::detail {

struct EntrySizes
{
    double numeratorBits = 0.0;   // the largest
    double denominatorBits = 0.0; // the largest
    double totalBits = 0.0;       // of all numerators and denominators together
};

EntrySizes entrySizes(const fmpq_mat_struct* a);

// Units of work (about word operations, reporter.h) of an addition or a multiplication of
// two entries: products of their parts and the gcd that reduces the result.
inline double entryUnits(const fmpq* x, const fmpq* y)
{
    const double a = static_cast<double>(fmpz_size(fmpq_numref(x)) + fmpz_size(fmpq_denref(x)));
    const double b = static_cast<double>(fmpz_size(fmpq_numref(y)) + fmpz_size(fmpq_denref(y)));
    return 2.0 * productUnits(a, b) + gcdUnits(a + b);
}

} // namespace exact::detail
