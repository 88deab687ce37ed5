#include "mathmatrix/lapack/lu_factors.h"
#include "mathmatrix/lapack/refinement.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

// One LU factorisation serves every column of b; each column is then refined on its own.
std::unique_ptr<Matrix> Matrix::SolvePivoting(const Matrix& b, const Progress& progress,
                                              Refinement* refinement) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (b.Rows != Rows) {
        throw std::invalid_argument("Solving isn't allowed for this matrixes.");
    }
    const detail::ProgressReporter reporter(progress);
    const lapack::LuFactors lu(*this, detail::ProgressReporter(reporter.part(0.0, 0.8)));
    if (lu.singular()) {
        throw std::logic_error("Unable to made steps from this matrix");
    }
    return lapack::refinedSolution(*this, lu, &b, refinement,
                                   detail::ProgressReporter(reporter.part(0.8, 1.0)));
}

} // namespace mathmatrix
