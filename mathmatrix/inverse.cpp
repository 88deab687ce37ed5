#include "mathmatrix/elimination/back_substitution.h"
#include "mathmatrix/elimination/blocked_elimination.h"
#include "mathmatrix/elimination/elimination_singularity.h"
#include "mathmatrix/elimination/pivoted_inverse.h"
#include "mathmatrix/lapack/lu_factors.h"
#include "mathmatrix/lapack/refinement.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mathmatrix {
namespace {

[[noreturn]] void throwNullDeterminant()
{
    throw std::logic_error("Matrix determinant is null. Matrix can't be inverted.");
}

[[noreturn]] void throwNoSteps()
{
    throw std::logic_error("Unable to made steps from this matrix");
}

// Whether a determinant refuses the inverse. A determinant too large for a double is no
// reason to refuse: it is certainly not zero, and the inverse itself may be well within range.
bool isZero(const std::optional<double>& determinant)
{
    return determinant.has_value() && *determinant == 0.0;
}

// The determinant, or none when it is beyond the double range.
std::optional<double> determinantInRange(const Matrix& a)
{
    try {
        return a.Determinant();
    } catch (const FloatingPointError& error) {
        if (error.fault() != FloatingPointError::Fault::Overflow) {
            throw;
        }
    }
    return std::nullopt;
}

// What the elimination without pivot search would refuse the inverse with.
enum class Refusal
{
    None,
    NullDeterminant,
    NoSteps
};

// Column i of the solutions goes into column i of a fresh matrix as SetCell would write it,
// which the solutions are once their zeros are +0.0.
std::unique_ptr<Matrix> substituteBack(const Matrix& work, Matrix& columns,
                                       const detail::ProgressReporter& reporter)
{
    const bool changed =
        detail::backSubstitute(work.Entries, columns.Entries, work.Rows, columns.Cols, reporter);
    auto result = std::make_unique<Matrix>(0, 0);
    result->swapEntries(columns);
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace

namespace detail {

// Kept factors cost a matrix of memory, but the error scales of the rows need all of them.
PivotedInverse pivotedInverse(const Matrix& a, const Progress& progress)
{
    const std::int32_t n = a.Rows;
    Matrix work(n, n, Matrix::Unfilled{});
    Matrix columns(n, n, Matrix::Unfilled{});
    BlockedSetup setup;
    setup.pivoting = Pivoting::Partial;
    setup.keepFactors = true;
    BlockedElimination elimination(work.Entries, n, setup, {columns.Entries, n}, a.Entries);
    const BlockedOutcome outcome = elimination.run(ProgressReporter(progress, 0.0, 0.5));
    if (outcome.overflow) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
    if (!hasEveryPivot(outcome, work.Entries, n)) {
        return {nullptr, Invertibility::ZeroPivot};
    }
    if (isSingular(elimination, work.Entries, n)) {
        return {nullptr, Invertibility::Singular};
    }
    std::unique_ptr<Matrix> inverse =
        substituteBack(work, columns, ProgressReporter(progress, 0.5, 1.0));
    if (elimination.unitColumnsInPivotOrder()) {
        // Column k solved unit column origin(k).
        std::vector<double> row(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            double* entries = inverse->Entries[i];
            std::copy(entries, entries + n, row.begin());
            for (std::int32_t k = 0; k < n; ++k) {
                entries[elimination.origin(k)] = row[k];
            }
        }
    }
    return {std::move(inverse), Invertibility::Invertible};
}

} // namespace detail

// Every column x_i of the inverse solves this x = e_i. The forward elimination depends on the
// matrix alone, so it is done once with all n unit columns as right-hand sides; each column then
// gets exactly the row operations and the back substitution that Solve(e_i) would apply to it.
// The zero signs of the unit columns are not kept: the result writes only non-zero entries, and
// no non-zero value depends on the sign of a zero.
// Where that elimination grows too much, finds no pivot, leaves a matrix singular to working
// precision, or the determinant refuses, the inverse comes from partial pivoting; the refusal
// stands only where that finds no pivot or a singular matrix too.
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
    Refusal refusal = Refusal::None;
    bool grew = false;
    if (!determinantFromHere) {
        determinant = determinantInRange(*this);
        if (isZero(determinant)) {
            refusal = Refusal::NullDeterminant;
        }
    }
    if (refusal == Refusal::None) {
        Matrix work(n, n, Matrix::Unfilled{});
        Matrix columns(n, n, Matrix::Unfilled{});
        detail::BlockedSetup setup;
        setup.keepFactors = true; // for the singularity test
        detail::BlockedElimination elimination(work.Entries, n, setup, {columns.Entries, n},
                                               Entries);
        const detail::BlockedOutcome outcome =
            elimination.run(detail::ProgressReporter(progress, 0.0, 0.5));
        if (outcome.overflow) {
            throw FloatingPointError(FloatingPointError::Fault::Overflow);
        }
        grew = detail::grewTooMuch(outcome);
        if (!detail::hasEveryPivot(outcome, work.Entries, n)) {
            // Without a pivot the determinant of this elimination is zero.
            refusal = determinantFromHere ? Refusal::NullDeterminant : Refusal::NoSteps;
        } else if (!grew) {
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
                    refusal = Refusal::NullDeterminant;
                }
            }
            if (refusal == Refusal::None) {
                if (detail::isSingular(elimination, work.Entries, n)) {
                    refusal = Refusal::NullDeterminant;
                } else {
                    return substituteBack(work, columns,
                                          detail::ProgressReporter(progress, 0.5, 1.0));
                }
            }
        }
    }
    // The cache is refreshed as Determinant computes it, which may itself pivot.
    if (determinantFromHere) {
        determinantInRange(*this);
    }
    detail::PivotedInverse pivoted = detail::pivotedInverse(*this, progress);
    if (pivoted.inverse) {
        return std::move(pivoted.inverse);
    }
    if (refusal == Refusal::NoSteps && pivoted.verdict == detail::Invertibility::ZeroPivot) {
        throwNoSteps();
    }
    throwNullDeterminant();
}

// The inverse's columns are the solutions of this x = e_i, refined as SolvePivoting refines.
std::unique_ptr<Matrix> Matrix::InversePivoting(const Progress& progress,
                                                Refinement* refinement) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const detail::ProgressReporter reporter(progress);
    const lapack::LuFactors lu(*this, detail::ProgressReporter(reporter.part(0.0, 0.4)));
    if (lu.singular()) {
        throwNullDeterminant();
    }
    return lapack::refinedSolution(*this, lu, nullptr, refinement,
                                   detail::ProgressReporter(reporter.part(0.4, 1.0)));
}

} // namespace mathmatrix
