#include "mathmatrix/detail/blocked_elimination.h"
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mathmatrix {
namespace {

bool differs(const Matrix& a, const Matrix& b)
{
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        for (std::int32_t j = 0; j < a.Cols; ++j) {
            if (a.Entries[i][j] != b.Entries[i][j]) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

namespace {

// The first refusal the row-by-row order meets: row k is built from j = 0 on, testing each
// entry before its division (finite; a zero pivot needs a zero entry) and after it (finite),
// then the finished upper part of the row.
void requireDecomposable(const detail::BlockedElimination& e, const double* const* work,
                         std::int32_t n)
{
    for (std::int32_t k = 0; k < n; ++k) {
        const double* undivided = work[k];
        const double* lower = e.factors(k);
        for (std::int32_t j = 0; j < k; ++j) {
            detail::requireFinite(undivided[j]);
            if (work[j][j] == 0.0) {
                if (undivided[j] != 0.0) {
                    throw std::logic_error(
                        "Unable to decompose this matrix without row exchanges.");
                }
            } else {
                detail::requireFinite(lower[j]);
            }
        }
        detail::requireFinite(work[k] + k, n - k);
    }
}

} // namespace

// Doolittle's factorisation, computing only what the factors keep:
//   U[k][l] = A[k][l] - L[k][0] U[0][l] - ... - L[k][k-1] U[k-1][l]          for l >= k
//   L[k][l] = (A[k][l] - L[k][0] U[0][l] - ... - L[k][l-1] U[l-1][l]) / U[l][l]  for l < k
// which is Gaussian elimination without exchanges: U is the eliminated upper part and L[k][j]
// the factor of row k for pivot j, each position taking its terms in the order j = 0, 1, ...
// with one rounding per store. So the blocked elimination serves it, keeping every factor.
// L and U are marked stale when a first store or a division wrote, or when an entry ends up
// changed.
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
    // Built aside and swapped in at the end: a refusal or a cancel leaves L and U untouched.
    Matrix work(*this);
    detail::BlockedSetup setup;
    setup.zeroPivot = detail::ZeroPivot::Keep;
    setup.keepFactors = true;
    detail::BlockedElimination elimination(work.Entries, n, setup);
    elimination.run(detail::ProgressReporter(progress));
    requireDecomposable(elimination, work.Entries, n);

    Matrix lower(n, n);
    Matrix upper(n, n);
    bool lowerWritten = false;
    bool upperWritten = false;
    std::vector<std::int32_t> nonZeroLower;
    for (std::int32_t k = 0; k < n; ++k) {
        // The first store of each position writes A[k][l] over what the caller's factor held.
        const double* a = Entries[k];
        const double* oldLower = L.Entries[k];
        const double* oldUpper = U.Entries[k];
        for (std::int32_t l = 0; l < k; ++l) {
            lowerWritten |= a[l] != oldLower[l];
        }
        for (std::int32_t l = k; l < n; ++l) {
            upperWritten |= a[l] != oldUpper[l];
        }
        const double* factors = elimination.factors(k);
        const double* undivided = work.Entries[k];
        double* lowerRow = lower.Entries[k];
        nonZeroLower.clear();
        for (std::int32_t j = 0; j < k; ++j) {
            lowerRow[j] = factors[j];
            lowerWritten |= work.Entries[j][j] != 0.0 && factors[j] != undivided[j];
            if (factors[j] != 0.0) {
                nonZeroLower.push_back(j);
            }
        }
        lowerRow[k] = 1.0;
        double* upperRow = upper.Entries[k];
        for (std::int32_t l = k; l < n; ++l) {
            upperRow[l] = work.Entries[k][l];
        }
        // The stores above are plain; a zero may so have the other sign than SetCell's writes
        // would leave, so zero entries are written once more the way SetCell does.
        for (std::int32_t l = 0; l < n; ++l) {
            double& entry = l < k ? lowerRow[l] : upperRow[l];
            if (entry != 0.0) {
                continue;
            }
            double value = l < k ? oldLower[l] : oldUpper[l];
            detail::storeIfChanged(value, a[l]);
            for (const std::int32_t j : nonZeroLower) {
                if (j >= std::min(l, k)) {
                    break;
                }
                detail::storeIfChanged(
                    value, detail::toDouble(Extended(value) -
                                            Extended(upper.Entries[j][l]) * lowerRow[j]));
            }
            if (l < k && upper.Entries[l][l] != 0.0) {
                detail::storeIfChanged(value,
                                       detail::toDouble(Extended(value) / upper.Entries[l][l]));
            }
            entry = value;
        }
    }
    lowerWritten = lowerWritten || differs(lower, L);
    upperWritten = upperWritten || differs(upper, U);
    L.swapEntries(lower);
    U.swapEntries(upper);
    if (lowerWritten) {
        L.DeterminantStale = 1;
    }
    if (upperWritten) {
        U.DeterminantStale = 1;
    }
}

} // namespace mathmatrix
