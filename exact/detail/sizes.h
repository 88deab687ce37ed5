// Sizes of the numbers in a matrix, for the memory estimates and the work meters.
#pragma once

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

// Units of work (about word operations) of one addition or multiplication of entries.
inline double entryUnits(const fmpq* x)
{
    return 1.0 + static_cast<double>(fmpz_size(fmpq_numref(x)) + fmpz_size(fmpq_denref(x)));
}

} // namespace exact::detail
