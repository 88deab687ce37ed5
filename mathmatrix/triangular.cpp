#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/elimination/blocked_elimination.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace mathmatrix {
namespace {

// The value that entry (p, j) of the triangular form gets when every update is written as
// SetCell writes it. The elimination stored plainly, which gives the same non-zero values
// (see Writes) but may leave a zero with the other sign, so zero entries are replayed: the
// row's original entry takes the updates of the pivots i <= j in order, each with the row's
// factor and the final pivot row (a pivot row's zero sign never matters: a zero update of a
// zero entry stores nothing, of a non-zero entry leaves it as it is).
double replayZero(const Matrix& a, const Matrix& t, const detail::BlockedElimination& e,
                  const std::vector<std::int32_t>& nonZeroFactors, std::int32_t p, std::int32_t j)
{
    double value = a.Entries[e.origin(p)][j];
    const double* factors = e.factors(p);
    for (const std::int32_t i : nonZeroFactors) {
        if (i > j) {
            break;
        }
        detail::storeIfChanged(
            value, detail::toDouble(Extended(value) - Extended(t.Entries[i][j]) * factors[i]));
    }
    return value;
}

struct Replayed
{
    std::int32_t row;
    std::int32_t col;
    double value;
};

// Zero entries of rows first .. last-1 whose writes by SetCell may have left the other sign.
// Collected, not written, while other rows are still read as pivot rows.
void replayZeroRows(const Matrix& a, const Matrix& t, const detail::BlockedElimination& e,
                    std::int32_t first, std::int32_t last, std::vector<Replayed>& replayed)
{
    const std::int32_t n = a.Rows;
    std::vector<std::int32_t> nonZeroFactors;
    for (std::int32_t p = first; p < last; ++p) {
        const double* row = t.Entries[p];
        const double* factors = e.factors(p);
        nonZeroFactors.clear();
        bool listed = false;
        for (std::int32_t j = 0; j < n; ++j) {
            // Below the diagonal the last update comes from pivot j; with a non-zero factor it
            // turned a non-zero entry into this one, which SetCell writes as well.
            if (row[j] != 0.0 || (j < p && factors[j] != 0.0)) {
                continue;
            }
            if (!listed) {
                for (std::int32_t i = 0; i < p; ++i) {
                    if (factors[i] != 0.0) {
                        nonZeroFactors.push_back(i);
                    }
                }
                listed = true;
            }
            replayed.push_back({p, j, replayZero(a, t, e, nonZeroFactors, p, j)});
        }
    }
}

struct Triangle
{
    std::unique_ptr<Matrix> form;
    detail::BlockedOutcome outcome;
};

// The triangular form of a by the given pivot choice, its zeros as SetCell leaves them.
Triangle triangularForm(const Matrix& a, detail::Pivoting pivoting,
                        const detail::ProgressReporter& reporter)
{
    const std::int32_t n = a.Rows;
    // A copy of this matrix, made by the elimination's workers.
    auto result = std::make_unique<Matrix>(n, n, Matrix::Unfilled{});
    result->Eps = a.Eps;
    result->DeterminantStale = a.DeterminantStale;
    result->DeterminantCache = a.DeterminantCache;
    detail::BlockedSetup setup;
    setup.atZero = detail::AtZeroColumn::Skip;
    setup.keepFactors = true;
    setup.pivoting = pivoting;
    detail::BlockedElimination elimination(result->Entries, n, setup, {}, a.Entries);
    // The zeros are replayed by the elimination's workers once it is over (in vain when it
    // overflowed).
    const std::int32_t chunkRows = 64;
    const std::int32_t chunks = (n + chunkRows - 1) / chunkRows;
    std::vector<std::vector<Replayed>> replayed(static_cast<std::size_t>(chunks));
    const detail::BlockedOutcome outcome = elimination.run(
        reporter, {chunks, [&](std::int32_t chunk) {
                       replayZeroRows(a, *result, elimination, chunk * chunkRows,
                                      std::min(n, (chunk + 1) * chunkRows), replayed[chunk]);
                   }});
    if (outcome.overflow) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
    for (const std::vector<Replayed>& chunk : replayed) {
        for (const Replayed& entry : chunk) {
            result->Entries[entry.row][entry.col] = entry.value;
        }
    }
    // The copy took over this matrix's cache, which still describes it if nothing was written.
    if (outcome.changed) {
        result->DeterminantStale = 1;
    }
    return {std::move(result), outcome};
}

} // namespace

// Where the elimination without pivot search grows too much or finds no pivot for a column,
// the form is that of partial pivoting (of the exchanged rows), unless it finds no pivot either.
std::unique_ptr<Matrix> Matrix::Triangular(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const detail::ProgressReporter reporter(progress);
    Triangle plain = triangularForm(*this, detail::Pivoting::OnlyAtZero, reporter);
    const bool grew = detail::grewTooMuch(plain.outcome);
    if (grew || plain.outcome.zeroColumn >= 0) {
        Triangle pivoted = triangularForm(*this, detail::Pivoting::Partial, reporter);
        if (grew || pivoted.outcome.zeroColumn < 0) {
            return std::move(pivoted.form);
        }
    }
    return std::move(plain.form);
}

} // namespace mathmatrix
