#include "exact/detail/diagonal_elimination.h"
#include "exact/detail/modular.h"
#include "exact/detail/modular_lu.h"

#include <algorithm>
#include <flint/nmod_vec.h>
#include <numeric>

namespace exact::detail {
namespace {

// The exchanges that give a permutation (row i of the result is row permutation[i]) when made
// one step after the other: step k brings the row that ends at k up from where it stands then.
void exchangesOf(const std::vector<slong>& permutation, ModularElimination& e)
{
    const slong n = static_cast<slong>(permutation.size());
    std::vector<slong> at(static_cast<std::size_t>(n));    // row at each position
    std::vector<slong> where(static_cast<std::size_t>(n)); // position of each row
    std::iota(at.begin(), at.end(), slong(0));
    std::iota(where.begin(), where.end(), slong(0));
    for (slong k = 0; k < n; ++k) {
        const slong r = where[permutation[k]];
        e.pivotRows[k] = r;
        std::swap(at[k], at[r]);
        where[at[k]] = k;
        where[at[r]] = r;
    }
    e.origin = permutation;
}

// The rule on the columns [k0, k1) of all rows from k0 down; the rest of the rows waits for
// updateRightOfPanel. Exchanges are made on whole rows (row pointers), as FLINT does.
void eliminatePanel(nmod_mat_struct* a, ModularElimination& e, slong k0, slong k1)
{
    const slong n = a->r;
    const nmod_t mod = a->mod;
    for (slong k = k0; k < k1; ++k) {
        slong r = k;
        while (r < n && a->rows[r][k] == 0) {
            ++r;
        }
        e.pivotRows[k] = r;
        if (r == n) {
            continue;
        }
        std::swap(a->rows[k], a->rows[r]);
        std::swap(e.origin[k], e.origin[r]);
        const mp_limb_t* pivotRow = a->rows[k];
        const mp_limb_t inverse = nmod_inv(pivotRow[k], mod);
        for (slong i = k + 1; i < n; ++i) {
            mp_limb_t* row = a->rows[i];
            if (row[k] == 0) {
                continue;
            }
            row[k] = nmod_mul(row[k], inverse, mod);
            _nmod_vec_scalar_addmul_nmod(row + k + 1, pivotRow + k + 1, k1 - k - 1,
                                         nmod_neg(row[k], mod), mod);
        }
    }
}

void eliminateInPanels(nmod_mat_struct* a, ModularElimination& e, const Reporter& reporter,
                       slong panel, bool parallel)
{
    const slong n = a->r;
    std::iota(e.origin.begin(), e.origin.end(), slong(0));
    const double total = std::max(1.0, static_cast<double>(n) * n * n / 3.0);
    double done = 0.0;
    for (slong k = 0; k < n; k += panel) {
        const slong b = std::min(panel, n - k);
        eliminatePanel(a, e, k, k + b);
        done += static_cast<double>(n - k) * b * b / 2.0;
        reporter.report(done / total);
        updateRightOfPanel(a, k, b, done, total, reporter, parallel);
    }
}

} // namespace

void eliminateModulo(nmod_mat_struct* a, const fmpz_mat_struct* b, ModularElimination& e,
                     bool tryFlint, const Reporter& reporter, slong directOrder, slong panel)
{
    const Progress none;
    // Small matrices run whole between two reports of the caller's; large ones report inside.
    const bool direct = b->r <= directOrder;
    const Reporter inside = direct ? Reporter(none) : reporter;
    reduce(a, b, inside.part(0.0, 0.01));
    if (tryFlint) {
        const ModularLU lu(a, inside.part(0.01, 0.5), directOrder);
        if (!lu.singular()) {
            exchangesOf(lu.permutation(), e);
            reporter.report(1.0);
            return;
        }
        // A column without pivot: FLINT stopped there, so the elimination starts again.
        reduce(a, b, inside.part(0.5, 0.51));
    }
    // A direct elimination may run on a worker: it starts no workers of its own.
    eliminateInPanels(a, e, inside.part(tryFlint ? 0.51 : 0.01, 1.0), panel, !direct);
    reporter.report(1.0);
}

} // namespace exact::detail
