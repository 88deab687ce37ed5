#include "mathmatrix/elimination/blocked_elimination.h"
#include "mathmatrix/elimination/elimination.h"
#include "mathmatrix/lapack/lu_factors.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mathmatrix {
namespace {

double determinant2(const double* const* a)
{
    const Extended d = Extended(a[0][0]) * a[1][1] - Extended(a[0][1]) * a[1][0];
    return detail::toDouble(d);
}

// Products left to right as written, the three terms of each bracket added left to right, one
// rounding at the end.
double determinant3(const double* const* a)
{
    const Extended plus = Extended(a[0][0]) * a[1][1] * a[2][2] +
                          Extended(a[0][1]) * a[1][2] * a[2][0] +
                          Extended(a[1][0]) * a[0][2] * a[2][1];
    const Extended minus = Extended(a[0][0]) * a[1][2] * a[2][1] +
                           Extended(a[0][1]) * a[1][0] * a[2][2] +
                           Extended(a[0][2]) * a[1][1] * a[2][0];
    return detail::toDouble(plus - minus);
}

// The determinant of the elimination with partial pivoting: 0.0 when a column has no pivot.
// Throws FloatingPointError on overflow.
double pivotedDeterminant(const Matrix& a, const detail::ProgressReporter& reporter)
{
    const std::int32_t n = a.Rows;
    Matrix work(n, n, Matrix::Unfilled{});
    detail::BlockedSetup setup;
    setup.pivoting = detail::Pivoting::Partial;
    detail::BlockedElimination elimination(work.Entries, n, setup, {}, a.Entries);
    const detail::BlockedOutcome outcome = elimination.run(reporter);
    if (outcome.overflow) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
    return detail::determinantAfterElimination(outcome, work.Entries, n);
}

// The diagonal product of the elimination. Plain stores give every non-zero entry; only a zero
// last diagonal entry, whose sign becomes the sign of the zero determinant, needs the writes of
// SetCell, so that rare case is eliminated once more. Where the elimination grew too much or
// found no pivot for a column, partial pivoting gives the determinant, unless it finds no pivot
// either.
double eliminatedDeterminant(const Matrix& a, const Progress& progress)
{
    const detail::ProgressReporter reporter(progress);
    const std::int32_t n = a.Rows;
    Matrix work(n, n, Matrix::Unfilled{});
    detail::BlockedElimination elimination(work.Entries, n, {}, {}, a.Entries);
    const detail::BlockedOutcome outcome = elimination.run(reporter);
    if (outcome.overflow) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
    const bool grew = detail::grewTooMuch(outcome);
    if (grew || !detail::hasEveryPivot(outcome, work.Entries, n)) {
        const double pivoted = pivotedDeterminant(a, reporter);
        if (pivoted != 0.0 || grew) {
            return pivoted;
        }
    }
    if (outcome.zeroColumn < 0 && work.Entries[n - 1][n - 1] == 0.0) {
        Matrix exact(a);
        detail::NoRightSide none;
        const Progress silent;
        const detail::EliminationOutcome replayed = detail::eliminate<detail::Writes::AsSetCell>(
            exact.Entries, n, detail::AtZeroColumn::Stop, none, detail::ProgressReporter(silent));
        return detail::determinantAfterElimination(replayed, exact.Entries, n);
    }
    return detail::determinantAfterElimination(outcome, work.Entries, n);
}

} // namespace

// Exactly zero below the diagonal: an entry that merely looks small is not zero.
bool Matrix::IsUpperTriangular() const
{
    for (std::int32_t i = 1; i < Rows; ++i) {
        const double* row = Entries[i];
        for (std::int32_t j = 0; j < i && j < Cols; ++j) {
            if (row[j] != 0.0) {
                return false;
            }
        }
    }
    return true;
}

double Matrix::Determinant(const Progress& progress) const
{
    if (Rows == 0 || Cols == 0) {
        throw std::logic_error("Unable to calculate determinate for the non-existing matrix.");
    }
    if (Rows != Cols) {
        throw std::logic_error("Unable to calculate determinate for the non-square matrix.");
    }
    if (DeterminantStale == 0) {
        return DeterminantCache;
    }
    const std::int32_t n = Rows;
    double d = 0.0;
    if (IsUpperTriangular()) {
        d = detail::diagonalProduct(Entries, n);
    } else if (n == 2) {
        d = determinant2(Entries);
    } else if (n == 3) {
        d = determinant3(Entries);
    } else {
        d = eliminatedDeterminant(*this, progress);
    }
    detail::requireFinite(d);
    DeterminantCache = d;
    DeterminantStale = 0;
    return d;
}

// The pivots' product carried in Extended, its binary exponent kept apart so that no partial
// product over- or underflows, and rounded once: only a determinant itself beyond the double
// range overflows (and one below it becomes 0.0 or a subnormal).
double Matrix::DeterminantPivoting(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("Unable to calculate determinate for the non-square matrix.");
    }
    const lapack::LuFactors lu(*this, detail::ProgressReporter(progress));
    Extended fraction = lu.oddExchanges() ? -1.0L : 1.0L;
    std::int64_t exponent = 0;
    for (std::int32_t k = 0; k < lu.order(); ++k) {
        int scale = 0;
        fraction = std::frexp(fraction * Extended(lu.pivot(k)), &scale);
        exponent += scale;
    }
    // Beyond these the result is infinite or zero whatever the fraction.
    constexpr std::int64_t kBeyond = 1 << 20;
    const auto clamped = static_cast<int>(std::clamp<std::int64_t>(exponent, -kBeyond, kBeyond));
    const double d = detail::toDouble(std::ldexp(fraction, clamped));
    detail::requireFinite(d);
    return d;
}

} // namespace mathmatrix
