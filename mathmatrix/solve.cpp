#include "mathmatrix/elimination/back_substitution.h"
#include "mathmatrix/elimination/blocked_elimination.h"
#include "mathmatrix/elimination/elimination_singularity.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

// One elimination with partial pivoting carries all of b's columns alongside, then every column
// is solved against the same step form, as Inverse solves its unit columns. A matrix singular to
// working precision has no solution worth showing: its pivots decide before any is computed.
std::unique_ptr<Matrix> Matrix::SolvePivoting(const Matrix& b, const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (b.Rows != Rows) {
        throw std::invalid_argument("Solving isn't allowed for this matrixes.");
    }
    const std::int32_t n = Rows;
    Matrix work(n, n, Matrix::Unfilled{});
    Matrix x(n, b.Cols, Matrix::Unfilled{});
    detail::BlockedSetup setup;
    setup.pivoting = detail::Pivoting::Partial;
    setup.keepFactors = true;
    detail::BlockedElimination elimination(work.Entries, n, setup, {x.Entries, b.Cols, b.Entries},
                                           Entries);
    const detail::BlockedOutcome outcome =
        elimination.run(detail::ProgressReporter(progress, 0.0, 0.5));
    if (outcome.overflow) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
    if (!detail::hasEveryPivot(outcome, work.Entries, n) ||
        detail::isSingular(elimination, work.Entries, n)) {
        throw std::logic_error("Unable to made steps from this matrix");
    }
    // The solutions become a fresh matrix as SetCell would write them, once their zeros are
    // +0.0.
    const bool changed = detail::backSubstitute(work.Entries, x.Entries, n, x.Cols,
                                                detail::ProgressReporter(progress, 0.5, 1.0));
    auto result = std::make_unique<Matrix>(0, 0);
    result->swapEntries(x);
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace mathmatrix
