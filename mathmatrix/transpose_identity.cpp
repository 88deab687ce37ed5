#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

// Both results are written straight into storage (signed zeros copied as they are) and carry a
// stale determinant cache, so that Determinant computes it from the new entries.

std::unique_ptr<Matrix> Matrix::Transpose() const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    auto result = std::make_unique<Matrix>(Rows, Cols);
    for (std::int32_t i = 0; i < Rows; ++i) {
        double* target = result->Entries[i];
        for (std::int32_t j = 0; j < Cols; ++j) {
            target[j] = Entries[j][i];
        }
    }
    result->DeterminantStale = 1;
    return result;
}

std::unique_ptr<Matrix> Matrix::Identity(double diagonal) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    auto result = std::make_unique<Matrix>(Rows, Cols);
    for (std::int32_t i = 0; i < Rows; ++i) {
        result->Entries[i][i] = diagonal;
    }
    result->DeterminantStale = 1;
    return result;
}

} // namespace mathmatrix
