/*
 * Eliminates over the integers without fractions: each step cross-multiplies the rows below the
 * pivot and divides them by the previous pivot, exactly, because the entries are then minors of
 * the input up to sign. Columns go one after the other, since a step needs the rows and the pivot
 * left by the last one, while the rows within a step are independent of each other. A separate
 * estimate bounds the memory for such entries from the row norms.
 */
#include "exact/detail/fraction_free.h"

#include "exact/detail/diagonal_elimination.h"
#include "exact/detail/memory.h"
#include "exact/detail/modular.h"
#include "exact/detail/parallel.h"

#include <stdexcept>
#include <utility>

namespace exact::detail {

// Sets row[j] to (pivot * row[j] - factor * source[j]) / previous. From rows (2 1 1), (4 3 3), (8
// 7 9) the first step leaves (2 2) and (6 10), the second (2 * 10 - 6 * 2) / 2 = 4, the
// determinant.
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

void fractionFreeIntegers(EliminationIntegers& out, const fmpz_mat_struct* b, bool lower,
                          bool exchangesRefused, const Reporter& reporter)
{
    fmpz_mat_struct* m = out.values;
    fmpz_mat_set(m, b);
    const slong n = m->r;
    ModularElimination& e = out.steps;
    for (slong i = 0; i < n; ++i) {
        e.origin[i] = i;
    }
    Integer previous;
    fmpz_one(previous);
    Meter meter(reporter);
    for (slong k = 0; k < n; ++k) {
        e.pivotRows[k] = k;
        if (fmpz_is_zero(fmpz_mat_entry(m, k, k))) {
            slong r = k + 1;
            while (r < n && fmpz_is_zero(fmpz_mat_entry(m, r, k))) {
                ++r;
            }
            e.pivotRows[k] = r;
            // Here r == n stays in pivotRows as the mark of a missing pivot, and previous keeps
            // the last pivot that was not 0.
            if (r == n) {
                continue; // no pivot in this column: passed over
            }
            if (exchangesRefused) {
                throw std::logic_error("Unable to decompose this matrix without row exchanges.");
            }
            fmpz_mat_swap_rows(m, nullptr, k, r);
            std::swap(e.origin[k], e.origin[r]);
        }
        // A row whose factor is 0 is scaled by pivot / previous all the same, as the next
        // step divides every row below by this pivot. With lower, the entry below the pivot
        // stays: it is the multiplier times the pivot.
        forEachMetered(
            k + 1, n, rowUnits(n - k, fmpz_mat_entry(m, k, k)),
            [&](slong p) {
                Integer factor;
                fmpz_set(factor, fmpz_mat_entry(m, p, k));
                const double units = eliminateRow(m, p, k, k, k + 1, previous);
                if (lower) {
                    fmpz_swap(fmpz_mat_entry(m, p, k), factor);
                }
                return units;
            },
            meter, eliminationProgress(k, n), eliminationProgress(k + 1, n));
        // Set only after the loop, as every row of this step divides by the old value.
        fmpz_set(previous, fmpz_mat_entry(m, k, k));
    }
    reporter.report(1.0);
}

double eliminationBytes(const fmpz_mat_struct* m)
{
    HadamardBound bound;
    // Zero rows are left out of the product: one of them would make it 0, though other minors need
    // not be.
    hadamardBound(bound, m, false);
    const double entries = static_cast<double>(m->r) * m->c;
    return entries * integerBytes(static_cast<double>(fmpz_bits(bound.nonZeroProduct)) + 1.0);
}

} // namespace exact::detail
