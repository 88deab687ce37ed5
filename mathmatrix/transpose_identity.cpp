#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <stdexcept>

namespace mathmatrix {

namespace {

// Square blocks keep both the rows read and the rows written in cache.
constexpr std::int32_t kTransposeBlock = 64;

} // namespace

// Entries are copied as they are (a -0.0 stays -0.0), and the result is marked stale so that
// its determinant is computed from them.
std::unique_ptr<Matrix> Matrix::Transpose() const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const std::int32_t n = Rows;
    auto result = std::make_unique<Matrix>(n);
    for (std::int32_t i0 = 0; i0 < n; i0 += kTransposeBlock) {
        const std::int32_t i1 = std::min(n, i0 + kTransposeBlock);
        for (std::int32_t j0 = 0; j0 < n; j0 += kTransposeBlock) {
            const std::int32_t j1 = std::min(n, j0 + kTransposeBlock);
            for (std::int32_t i = i0; i < i1; ++i) {
                double* out = result->Entries[i];
                for (std::int32_t j = j0; j < j1; ++j) {
                    out[j] = Entries[j][i];
                }
            }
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
    auto result = std::make_unique<Matrix>(Rows);
    for (std::int32_t i = 0; i < Rows; ++i) {
        result->Entries[i][i] = diagonal;
    }
    result->DeterminantStale = 1;
    return result;
}

} // namespace mathmatrix
