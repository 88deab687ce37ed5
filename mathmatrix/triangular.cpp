#include "mathmatrix/detail/elimination.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

std::unique_ptr<Matrix> Matrix::Triangular(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const detail::ProgressReporter reporter(progress);
    auto result = std::make_unique<Matrix>(*this);
    detail::NoRightSide none;
    const detail::EliminationOutcome outcome = detail::eliminate<detail::Writes::AsSetCell>(
        result->Entries, Rows, detail::AtZeroColumn::Skip, none, reporter);
    // The copy took over this matrix's cache, which still describes it if nothing was written.
    if (outcome.changed) {
        result->DeterminantStale = 1;
    }
    return result;
}

} // namespace mathmatrix
