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

// Doolittle's factorisation, computing only what the factors keep:
//   U[k][l] = A[k][l] - L[k][0] U[0][l] - ... - L[k][k-1] U[k-1][l]          for l >= k
//   L[k][l] = (A[k][l] - L[k][0] U[0][l] - ... - L[k][l-1] U[l-1][l]) / U[l][l]  for l < k
// Row k is built in one working row w: once L[k][j] is final, it is subtracted from every later
// position of the row at once (j outer, l inner), so each position still takes its terms in the
// order j = 0, 1, ... with one rounding per store, and the loops walk rows of U. L and U are
// marked stale when a first store or a division wrote, or when an entry ends up changed.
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
    const detail::ProgressReporter reporter(progress);
    const std::int32_t stride = detail::ProgressReporter::stride(n);
    // Built aside and swapped in at the end: a refusal or a cancel leaves L and U untouched.
    Matrix lower(n, n);
    Matrix upper(n, n);
    bool lowerWritten = false;
    bool upperWritten = false;
    std::vector<double> w(static_cast<std::size_t>(n));
    std::vector<std::int32_t> nonZeroLower;
    for (std::int32_t k = 0; k < n; ++k) {
        if (k % stride == 0) {
            const double done = double(k) / n;
            reporter.report(done * done * done);
        }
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
        std::copy(a, a + n, w.begin());
        double* lowerRow = lower.Entries[k];
        nonZeroLower.clear();
        for (std::int32_t j = 0; j < k; ++j) {
            detail::requireFinite(w[j]);
            const double pivot = upper.Entries[j][j];
            if (pivot != 0.0) {
                lowerWritten |=
                    detail::storeIfChanged(w[j], detail::toDouble(Extended(w[j]) / pivot));
                detail::requireFinite(w[j]);
            } else if (w[j] != 0.0) {
                // Left undivided, this entry would make L x U differ from the matrix.
                throw std::logic_error("Unable to decompose this matrix without row exchanges.");
            }
            lowerRow[j] = w[j];
            if (w[j] == 0.0) {
                continue; // subtracting multiples of zero changes nothing
            }
            nonZeroLower.push_back(j);
            const Extended factor = w[j];
            const double* upperRow = upper.Entries[j];
            for (std::int32_t l = j + 1; l < n; ++l) {
                w[l] = detail::toDouble(Extended(w[l]) - Extended(upperRow[l]) * factor);
            }
        }
        lowerRow[k] = 1.0;
        double* upperRow = upper.Entries[k];
        for (std::int32_t l = k; l < n; ++l) {
            upperRow[l] = w[l];
        }
        detail::requireFinite(upperRow + k, n - k);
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
    std::swap(L.Entries, lower.Entries);
    std::swap(U.Entries, upper.Entries);
    if (lowerWritten) {
        L.DeterminantStale = 1;
    }
    if (upperWritten) {
        U.DeterminantStale = 1;
    }
}

} // namespace mathmatrix
