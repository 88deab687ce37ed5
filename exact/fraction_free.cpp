#include "exact/detail/fraction_free.h"

#include "exact/detail/memory.h"
#include "exact/detail/modular.h"

namespace exact::detail {

double eliminateRow(fmpz_mat_struct* m, slong p, slong pivotRow, slong c, slong from,
                    const fmpz_t previous)
{
    const fmpz* pivot = fmpz_mat_entry(m, pivotRow, c);
    fmpz* row = m->rows[p];
    const fmpz* source = m->rows[pivotRow];
    Integer factor;
    fmpz_set(factor, row + c);
    Integer t;
    const bool one = fmpz_is_one(previous);
    double units = 0.0;
    for (slong j = from; j < m->c; ++j) {
        if (j == c) {
            continue;
        }
        fmpz_mul(t, pivot, row + j);
        fmpz_submul(t, factor, source + j);
        if (one) {
            fmpz_swap(row + j, t);
        } else {
            fmpz_divexact(row + j, t, previous);
        }
        const double limbs = static_cast<double>(fmpz_size(row + j));
        units += 3.0 * productUnits(limbs, limbs);
    }
    fmpz_zero(row + c);
    return units;
}

double eliminationBytes(const fmpz_mat_struct* m)
{
    HadamardBound bound;
    hadamardBound(bound, m, false);
    const double entries = static_cast<double>(m->r) * m->c;
    return entries * integerBytes(static_cast<double>(fmpz_bits(bound.nonZeroProduct)) + 1.0);
}

} // namespace exact::detail
