#include "mathmatrix/detail/back_substitution.h"
#include "mathmatrix/detail/blocked_elimination.h"
#include "mathmatrix/mathmatrix.h"

#include <optional>
#include <stdexcept>

namespace mathmatrix {
namespace {

[[noreturn]] void throwNullDeterminant()
{
    throw std::logic_error("Matrix determinant is null. Matrix can't be inverted.");
}

// Whether a determinant refuses the inverse. A determinant too large for a double is no
// reason to refuse: it is certainly not zero, and the inverse itself may be well within range.
bool isZero(const std::optional<double>& determinant)
{
    return determinant.has_value() && *determinant == 0.0;
}

} // namespace

// Every column x_i of the inverse solves this x = e_i. The forward elimination depends on the
// matrix alone, so it is done once with all n unit columns as right-hand sides; each column then
// gets exactly the row operations and the back substitution that Solve(e_i) would apply to it.
// The zero signs of the unit columns are not kept: the result writes only non-zero entries, and
// no non-zero value depends on the sign of a zero.
std::unique_ptr<Matrix> Matrix::Inverse(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const std::int32_t n = Rows;
    // From order 4 a stale determinant comes from this very elimination, so it is taken from
    // there instead of eliminating twice.
    const bool determinantFromHere = DeterminantStale != 0 && n >= 4 && !IsUpperTriangular();
    std::optional<double> determinant;
    if (!determinantFromHere) {
        try {
            determinant = Determinant();
        } catch (const FloatingPointError& error) {
            if (error.fault() != FloatingPointError::Fault::Overflow) {
                throw;
            }
        }
        if (isZero(determinant)) {
            throwNullDeterminant();
        }
    }

    Matrix work(n, n, Matrix::Unfilled{});
    Matrix columns(n, n, Matrix::Unfilled{});
    detail::BlockedElimination elimination(work.Entries, n, {}, columns.Entries, Entries);
    const detail::BlockedOutcome outcome =
        elimination.run(detail::ProgressReporter(progress, 0.0, 0.5));
    if (outcome.overflow) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }

    // A zero last diagonal entry means a zero determinant; its sign is left to Determinant,
    // as the plain stores of this elimination may have given it the other one.
    if (determinantFromHere && outcome.zeroColumn < 0 && work.Entries[n - 1][n - 1] == 0.0) {
        throwNullDeterminant();
    }
    if (determinantFromHere) {
        try {
            determinant = detail::determinantAfterElimination(outcome, work.Entries, n);
            DeterminantCache = *determinant;
            DeterminantStale = 0;
        } catch (const FloatingPointError& error) {
            if (error.fault() != FloatingPointError::Fault::Overflow) {
                throw;
            }
        }
        if (isZero(determinant)) {
            throwNullDeterminant();
        }
    }
    if (outcome.zeroColumn >= 0 || work.Entries[n - 1][n - 1] == 0.0) {
        throw std::logic_error("Unable to made steps from this matrix");
    }
    // Column i of the solutions goes into column i of a fresh matrix as SetCell would write it,
    // which the solutions are once their zeros are +0.0.
    const bool changed = detail::backSubstitute(work.Entries, columns.Entries, n,
                                                detail::ProgressReporter(progress, 0.5, 1.0));
    auto result = std::make_unique<Matrix>(0, 0);
    result->swapEntries(columns);
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace mathmatrix
