#include "mathmatrix/detail/cells.h"
#include "mathmatrix/detail/progress_scope.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace mathmatrix {

namespace {

// Whether writing the new entries over the old ones through SetCell leaves the cache stale.
// Every position is first written with A's entry, then with its final value.
bool staleAfter(const Matrix& old, const Matrix& fresh, const Matrix& a)
{
    if (old.DeterminantStale != 0) {
        return true;
    }
    for (std::int32_t k = 0; k < old.Rows; ++k) {
        for (std::int32_t l = 0; l < old.Cols; ++l) {
            if (a.Entries[k][l] != old.Entries[k][l] || fresh.Entries[k][l] != old.Entries[k][l]) {
                return true;
            }
        }
    }
    return false;
}

// The chain of one entry starts with A's entry written over the caller's one, as SetCell would.
double firstWrite(double a, double old)
{
    return a != old ? a : old;
}

} // namespace

// Doolittle's scheme, row by row: row k of the working vector starts as row k of A; for each
// j < k in turn, its entry j is divided by U[j][j] into L[k][j] and then L[k][j] x U[j][l] is
// taken off every later entry l. Each entry of L and U so sees the terms of its sum in the order
// j = 0, 1, ..., one rounding per step, as when every position is computed on its own; the
// entries the clean-up would overwrite (U below, L on and above the diagonal) are not computed.
void Matrix::DecomposeLU(Matrix& L, Matrix& U, const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (!L.IsSquare() || L.Rows != Rows) {
        throw std::logic_error("Matrix L has the different size with the source matrix.");
    }
    if (!U.IsSquare() || U.Rows != Rows) {
        throw std::logic_error("Matrix U has the different size with the source matrix.");
    }
    const std::int32_t n = Rows;
    detail::ProgressScope scope(progress);
    Matrix lower(n);
    Matrix upper(n);
    std::vector<double> w(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        const double done = static_cast<double>(k) / n;
        scope.report(done * done * (1.5 - 0.5 * done));
        const double* const a = Entries[k];
        for (std::int32_t l = 0; l < n; ++l) {
            w[l] = firstWrite(a[l], l < k ? L.Entries[k][l] : U.Entries[k][l]);
        }
        for (std::int32_t j = 0; j < k; ++j) {
            detail::requireFinite(w[j]);
            const double pivot = upper.Entries[j][j];
            if (pivot != 0.0) {
                detail::storeCell(w[j], static_cast<double>(static_cast<Extended>(w[j]) /
                                                            static_cast<Extended>(pivot)));
                detail::requireFinite(w[j]);
            } else if (w[j] != 0.0) {
                // Leaving L[k][j] undivided would make L x U differ from this matrix.
                throw std::logic_error("Unable to decompose this matrix without row exchanges.");
            }
            lower.Entries[k][j] = w[j];
            if (w[j] == 0.0) {
                continue;
            }
            const Extended factor = w[j];
            const double* const uj = upper.Entries[j];
            for (std::int32_t l = j + 1; l < n; ++l) {
                detail::storeCell(
                    w[l], static_cast<double>(static_cast<Extended>(w[l]) - uj[l] * factor));
            }
        }
        lower.Entries[k][k] = 1.0;
        double* const uk = upper.Entries[k];
        for (std::int32_t l = k; l < n; ++l) {
            uk[l] = w[l];
        }
        detail::requireFiniteRange(uk + k, n - k);
    }
    lower.DeterminantStale = staleAfter(L, lower, *this) ? 1 : 0;
    upper.DeterminantStale = staleAfter(U, upper, *this) ? 1 : 0;
    lower.DeterminantCache = L.DeterminantCache;
    upper.DeterminantCache = U.DeterminantCache;
    std::swap(L.Entries, lower.Entries);
    std::swap(U.Entries, upper.Entries);
    L.DeterminantStale = lower.DeterminantStale;
    U.DeterminantStale = upper.DeterminantStale;
}

} // namespace mathmatrix
