#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/elimination/blocked_elimination.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace mathmatrix {
namespace {

constexpr std::int32_t kChunkRows = 16;

// Why row k of the row-by-row order is refused, if it is: row k is built from j = 0 on,
// testing each entry before its division (finite; a zero pivot needs a zero entry) and after
// it (finite), then the finished upper part of the row.
enum class Refusal
{
    None,
    Overflow,
    NeedsExchange
};

Refusal refusalOfRow(const detail::BlockedElimination& e, const double* const* work, std::int32_t n,
                     std::int32_t k)
{
    const double* undivided = work[k];
    const double* lower = e.factors(k);
    for (std::int32_t j = 0; j < k; ++j) {
        if (!std::isfinite(undivided[j])) {
            return Refusal::Overflow;
        }
        if (work[j][j] == 0.0) {
            if (undivided[j] != 0.0) {
                return Refusal::NeedsExchange;
            }
        } else if (!std::isfinite(lower[j])) {
            return Refusal::Overflow;
        }
    }
    for (std::int32_t l = k; l < n; ++l) {
        if (!std::isfinite(work[k][l])) {
            return Refusal::Overflow;
        }
    }
    return Refusal::None;
}

[[noreturn]] void throwNeedsExchanges()
{
    throw std::logic_error("Unable to decompose this matrix without row exchanges.");
}

// What the building of the factors' rows found out.
struct Written
{
    bool lower = false;
    bool upper = false;
};

// Rows k of the new factors, every entry, from the elimination: L's row from the factors, U's
// from the eliminated row. Tells whether a store of the row-by-row order wrote: its first stores
// write A[k][l] into both factors at every position (the scratch positions included), a division
// may write, and an entry may end up other than the caller's. With factors that arrive all
// zero this is exactly when that order writes; with filled ones, scratch updates that write
// and are overwritten again by the clean-up go unnoticed.
Written buildRow(const Matrix& a, const Matrix& oldL, const Matrix& oldU,
                 const detail::BlockedElimination& e, const double* const* work, Matrix& lower,
                 Matrix& upper, std::int32_t k, std::vector<std::int32_t>& nonZeroLower)
{
    const std::int32_t n = a.Rows;
    const double* source = a.Entries[k];
    const double* oldLower = oldL.Entries[k];
    const double* oldUpper = oldU.Entries[k];
    Written written;
    for (std::int32_t l = 0; l < n; ++l) {
        written.lower |= source[l] != oldLower[l];
        written.upper |= source[l] != oldUpper[l];
    }
    const double* factors = e.factors(k);
    const double* undivided = work[k];
    double* lowerRow = lower.Entries[k];
    nonZeroLower.clear();
    for (std::int32_t j = 0; j < k; ++j) {
        lowerRow[j] = factors[j];
        written.lower |= work[j][j] != 0.0 && factors[j] != undivided[j];
        if (factors[j] != 0.0) {
            nonZeroLower.push_back(j);
        }
    }
    lowerRow[k] = 1.0;
    std::fill(lowerRow + k + 1, lowerRow + n, 0.0);
    double* upperRow = upper.Entries[k];
    std::fill(upperRow, upperRow + k, 0.0);
    for (std::int32_t l = k; l < n; ++l) {
        upperRow[l] = work[k][l];
    }
    // The stores above are plain; a zero may so have the other sign than SetCell's writes
    // would leave, so zero entries are written once more the way SetCell does. The terms read
    // the eliminated rows, not U's rows: they differ only in zero signs, and a zero term
    // changes nothing here (SetCell does not store a zero over a zero).
    for (std::int32_t l = 0; l < n; ++l) {
        double& entry = l < k ? lowerRow[l] : upperRow[l];
        if (entry != 0.0) {
            continue;
        }
        double value = l < k ? oldLower[l] : oldUpper[l];
        detail::storeIfChanged(value, source[l]);
        for (const std::int32_t j : nonZeroLower) {
            if (j >= std::min(l, k)) {
                break;
            }
            detail::storeIfChanged(
                value, detail::toDouble(Extended(value) - Extended(work[j][l]) * lowerRow[j]));
        }
        if (l < k && work[l][l] != 0.0) {
            detail::storeIfChanged(value, detail::toDouble(Extended(value) / work[l][l]));
        }
        entry = value;
    }
    // The rest of the comparison with the caller's factors, U's zeros below the diagonal and
    // L's unit diagonal and zeros above it included.
    for (std::int32_t l = 0; l < k; ++l) {
        written.lower |= lowerRow[l] != oldLower[l];
        written.upper |= oldUpper[l] != 0.0;
    }
    written.lower |= oldLower[k] != 1.0;
    for (std::int32_t l = k; l < n; ++l) {
        written.upper |= upperRow[l] != oldUpper[l];
        written.lower |= l > k && oldLower[l] != 0.0;
    }
    return written;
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
    Matrix work(n, n, Matrix::Unfilled{});
    detail::BlockedSetup setup;
    setup.zeroPivot = detail::ZeroPivot::Keep;
    setup.keepFactors = true;
    detail::BlockedElimination elimination(work.Entries, n, setup, {}, Entries);

    // The elimination's workers then check and build the factors' rows, a chunk at a time; the
    // first refusal is the one of the lowest row, and the rows are built in vain after one.
    Matrix lower(n, n, Matrix::Unfilled{});
    Matrix upper(n, n, Matrix::Unfilled{});
    const std::int32_t chunks = (n + kChunkRows - 1) / kChunkRows;
    std::vector<Refusal> refusals(static_cast<std::size_t>(chunks), Refusal::None);
    std::vector<Written> written(static_cast<std::size_t>(chunks));
    const auto checkAndBuild = [&](std::int32_t c) {
        const std::int32_t first = c * kChunkRows;
        const std::int32_t last = std::min(n, first + kChunkRows);
        for (std::int32_t k = first; k < last && refusals[c] == Refusal::None; ++k) {
            refusals[c] = refusalOfRow(elimination, work.Entries, n, k);
        }
        if (refusals[c] != Refusal::None) {
            return;
        }
        std::vector<std::int32_t> nonZeroLower;
        for (std::int32_t k = first; k < last; ++k) {
            const Written row =
                buildRow(*this, L, U, elimination, work.Entries, lower, upper, k, nonZeroLower);
            written[c].lower |= row.lower;
            written[c].upper |= row.upper;
        }
    };
    const detail::BlockedOutcome outcome =
        elimination.run(detail::ProgressReporter(progress), {chunks, checkAndBuild});

    for (const Refusal refusal : refusals) {
        if (refusal == Refusal::Overflow) {
            throw FloatingPointError(FloatingPointError::Fault::Overflow);
        }
        if (refusal == Refusal::NeedsExchange) {
            throwNeedsExchanges();
        }
    }
    // Factors that grew that much have lost most of their digits: L x U is not this matrix any
    // more, and only row exchanges would keep it.
    if (detail::grewTooMuch(outcome)) {
        throwNeedsExchanges();
    }
    bool lowerWritten = false;
    bool upperWritten = false;
    for (const Written& chunk : written) {
        lowerWritten |= chunk.lower;
        upperWritten |= chunk.upper;
    }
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
