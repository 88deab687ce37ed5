#include "exact/detail/modular_lu.h"

#include "exact/detail/parallel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace exact::detail {
namespace {

// The work of the tiles between two reports: a product of r x k by k x c counts r k c.
double tileUnits()
{
    return unitsPerReport();
}

// The side of square tiles whose product with an inner dimension k costs about tileUnits().
slong tileSide(slong inner)
{
    const double side = std::sqrt(tileUnits() / static_cast<double>(std::max<slong>(inner, 1)));
    return std::max<slong>(64, static_cast<slong>(side));
}

} // namespace

ModularLU::ModularLU(nmod_mat_struct* a, const Reporter& reporter, slong directOrder)
    : m_a(a), m_n(a->r), m_permutation(static_cast<std::size_t>(a->r))
{
    std::iota(m_permutation.begin(), m_permutation.end(), slong(0));
    if (m_n <= directOrder) {
        factorDirect();
        reporter.report(1.0);
    } else {
        factorInPanels(reporter);
    }
}

void ModularLU::factorDirect()
{
    const slong rank = nmod_mat_lu(m_permutation.data(), m_a, 1);
    m_singular = rank < m_n;
}

// Right-looking blocked elimination: the panel of columns [k, k + b) is factored with its row
// exchanges, which are then made on whole rows (FLINT exchanges row pointers, in the panel's
// window as in the matrix); U's block row to the right solves with the panel's unit lower
// triangle, and the trailing matrix takes the product of the panel's lower part and that block
// row, tile by tile.
void ModularLU::factorInPanels(const Reporter& reporter)
{
    const slong n = m_n;
    const double total = static_cast<double>(n) * n * n / 3.0;
    double done = 0.0;
    std::vector<slong> panelPermutation(static_cast<std::size_t>(n));
    std::vector<mp_limb_t*> rows(static_cast<std::size_t>(n));
    for (slong k = 0; k < n; k += kPanel) {
        const slong b = std::min(kPanel, n - k);
        const slong below = n - k;
        {
            ModularWindow panel(m_a, k, k, n, k + b);
            const slong rank = nmod_mat_lu(panelPermutation.data(), panel, 1);
            if (rank < b) {
                m_singular = true;
                return;
            }
        }
        for (slong i = 0; i < below; ++i) {
            rows[i] = m_a->rows[k + panelPermutation[i]];
        }
        std::vector<slong> permuted(static_cast<std::size_t>(below));
        for (slong i = 0; i < below; ++i) {
            permuted[i] = m_permutation[k + panelPermutation[i]];
        }
        for (slong i = 0; i < below; ++i) {
            m_a->rows[k + i] = rows[i];
            m_permutation[k + i] = permuted[i];
        }
        done += static_cast<double>(below) * b * b;
        reporter.report(done / total);
        updateRightOfPanel(m_a, k, b, done, total, reporter);
    }
}

void updateRightOfPanel(nmod_mat_struct* a, slong k, slong b, double& done, double total,
                        const Reporter& reporter, bool parallel)
{
    const slong n = a->r;
    const slong first = k + b;
    const slong right = n - first;
    if (right == 0) {
        return;
    }
    // The strips and the tiles are independent of each other: they run on the workers unless
    // this runs on a worker itself.
    const auto each = [&](slong count, double unitsPerItem,
                          const std::function<double(slong)>& item, double units) {
        const double from = done / total;
        done += units;
        if (parallel) {
            Meter meter(reporter);
            forEachMetered(0, count, unitsPerItem, item, meter, from, done / total);
        } else {
            for (slong i = 0; i < count; ++i) {
                item(i);
                reporter.report(from + (done / total - from) * static_cast<double>(i + 1) / count);
            }
        }
    };
    // U's block row: L11^-1 A12, in strips of columns.
    ModularWindow lower11(a, k, k, first, first);
    const slong stripWidth =
        std::max<slong>(16, static_cast<slong>(tileUnits() / (static_cast<double>(b) * b)));
    const slong strips = (right + stripWidth - 1) / stripWidth;
    each(
        strips, static_cast<double>(b) * b * stripWidth / 2.0,
        [&](slong s) {
            const slong c = first + s * stripWidth;
            const slong c2 = std::min(n, c + stripWidth);
            ModularWindow strip(a, k, c, first, c2);
            nmod_mat_solve_tril(strip, lower11, strip, 1);
            return static_cast<double>(b) * b * (c2 - c) / 2.0;
        },
        static_cast<double>(b) * b * right / 2.0);
    // The trailing matrix, tile by tile.
    const slong side = tileSide(b);
    const slong across = (right + side - 1) / side;
    each(
        across * across, static_cast<double>(side) * side * b,
        [&](slong t) {
            const slong r = first + (t / across) * side;
            const slong c = first + (t % across) * side;
            const slong r2 = std::min(n, r + side);
            const slong c2 = std::min(n, c + side);
            ModularWindow lower21(a, r, k, r2, first);
            ModularWindow upper12(a, k, c, first, c2);
            ModularWindow tile(a, r, c, r2, c2);
            nmod_mat_submul(tile, tile, lower21, upper12);
            return static_cast<double>(r2 - r) * (c2 - c) * b;
        },
        static_cast<double>(right) * right * b);
}

mp_limb_t ModularLU::determinant() const
{
    if (m_singular) {
        return 0;
    }
    const nmod_t mod = m_a->mod;
    mp_limb_t d = 1 % mod.n;
    for (slong i = 0; i < m_n; ++i) {
        d = nmod_mul(d, nmod_mat_entry(m_a, i, i), mod);
    }
    // The sign of the permutation: each cycle of length c takes c - 1 exchanges.
    std::vector<char> seen(static_cast<std::size_t>(m_n), 0);
    slong exchanges = 0;
    for (slong i = 0; i < m_n; ++i) {
        if (seen[i]) {
            continue;
        }
        slong length = 0;
        for (slong j = i; !seen[j]; j = m_permutation[j]) {
            seen[j] = 1;
            ++length;
        }
        exchanges += length - 1;
    }
    return exchanges % 2 == 0 ? d : nmod_neg(d, mod);
}

// strip := U^-1 L^-1 strip, for a strip whose rows are already in the order of P a.
void ModularLU::solveStrip(nmod_mat_struct* strip) const
{
    nmod_mat_solve_tril(strip, m_a, strip, 1);
    nmod_mat_solve_triu(strip, m_a, strip, 0);
}

void ModularLU::solve(nmod_mat_struct* x, const nmod_mat_struct* b, const Reporter& reporter) const
{
    const slong n = m_n;
    const slong cols = b->c;
    // The rows of P b, into a working copy (x may be b).
    ModularMatrix permuted(n, cols, m_a->mod.n);
    for (slong i = 0; i < n; ++i) {
        std::copy(b->rows[m_permutation[i]], b->rows[m_permutation[i]] + cols,
                  permuted.get()->rows[i]);
    }
    const slong stripWidth = std::max<slong>(
        1, static_cast<slong>(tileUnits() / std::max(1.0, static_cast<double>(n) * n)));
    for (slong c = 0; c < cols; c += stripWidth) {
        const slong c2 = std::min(cols, c + stripWidth);
        ModularWindow strip(permuted, 0, c, n, c2);
        solveStrip(strip);
        reporter.report(static_cast<double>(c2) / cols);
    }
    nmod_mat_set(x, permuted);
}

void ModularLU::inverse(nmod_mat_struct* inverse, const Reporter& reporter) const
{
    const slong n = m_n;
    // The columns of P (the identity with P's rows) in strips: column j has its 1 in the row i
    // with m_permutation[i] == j.
    std::vector<slong> rowOf(static_cast<std::size_t>(n));
    for (slong i = 0; i < n; ++i) {
        rowOf[m_permutation[i]] = i;
    }
    nmod_mat_zero(inverse);
    const slong stripWidth = std::max<slong>(
        1, static_cast<slong>(tileUnits() / std::max(1.0, static_cast<double>(n) * n)));
    for (slong c = 0; c < n; c += stripWidth) {
        const slong c2 = std::min(n, c + stripWidth);
        ModularWindow strip(inverse, 0, c, n, c2);
        for (slong j = c; j < c2; ++j) {
            nmod_mat_entry(inverse, rowOf[j], j) = 1;
        }
        solveStrip(strip);
        reporter.report(static_cast<double>(c2) / n);
    }
}

} // namespace exact::detail
