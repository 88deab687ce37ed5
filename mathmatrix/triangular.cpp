#include "mathmatrix/detail/elimination.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

// Row exchanges only where a pivot is exactly 0.0, so that the result is upper triangular for
// every square matrix; the small residues the elimination leaves below the diagonal are kept
// as computed.
std::unique_ptr<Matrix> Matrix::Triangular(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    auto result = std::make_unique<Matrix>(*this);
    detail::ProgressScope scope(progress);
    detail::Elimination job;
    job.rows = result->Entries;
    job.n = Rows;
    job.zeroColumn = detail::ZeroColumn::Skip;
    if (detail::eliminate(job, scope).changed) {
        result->DeterminantStale = 1;
    }
    return result;
}

} // namespace mathmatrix
