/*
 * Scans a rational matrix once for its widest numerator, widest denominator and total bit count.
 */
#include "exact/detail/sizes.h"

#include <algorithm>

namespace exact::detail {

EntrySizes entrySizes(const fmpq_mat_struct* a)
{
    EntrySizes sizes;
    for (slong i = 0; i < a->r; ++i) {
        for (slong j = 0; j < a->c; ++j) {
            const fmpq* x = fmpq_mat_entry(a, i, j);
            // fmpz_bits ignores the sign and gives 0 for zero, so an entry 0/1 adds 1 to
            // totalBits.
            const double numerator = static_cast<double>(fmpz_bits(fmpq_numref(x)));
            const double denominator = static_cast<double>(fmpz_bits(fmpq_denref(x)));
            sizes.numeratorBits = std::max(sizes.numeratorBits, numerator);
            sizes.denominatorBits = std::max(sizes.denominatorBits, denominator);
            sizes.totalBits += numerator + denominator;
        }
    }
    return sizes;
}

} // namespace exact::detail
