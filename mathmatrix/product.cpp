#include "mathmatrix/detail/cells.h"
#include "mathmatrix/detail/progress_scope.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

// Each entry is the sum over k = 0, 1, ... in this order, the running sum rounded to double and
// stored after every term. The loops run i-k-j so that the inner loop walks rows of both the
// result and the right operand; every entry still sees its terms in the order of k.
std::unique_ptr<Matrix> Matrix::Multiply(const Matrix& other, const Progress& progress) const
{
    if (Cols != other.Rows) {
        throw std::invalid_argument("Multiplication isn't allowed for this matrixes.");
    }
    detail::ProgressScope scope(progress);
    auto result = std::make_unique<Matrix>(Rows, other.Cols);
    const std::int32_t inner = Cols;
    const std::int32_t width = other.Cols;
    bool changed = false;
    for (std::int32_t i = 0; i < Rows; ++i) {
        scope.report(static_cast<double>(i) / Rows);
        const double* left = Entries[i];
        double* out = result->Entries[i];
        for (std::int32_t k = 0; k < inner; ++k) {
            // A zero factor adds a zero to every entry of the row, which SetCell would not
            // store: skipping it changes no bit.
            if (left[k] == 0.0) {
                continue;
            }
            const Extended a = left[k];
            const double* right = other.Entries[k];
            for (std::int32_t j = 0; j < width; ++j) {
                const double sum =
                    static_cast<double>(static_cast<Extended>(out[j]) + a * right[j]);
                changed |= detail::storeCell(out[j], sum);
            }
        }
        // A non-finite partial sum stays non-finite through the later terms, so checking the
        // finished row catches every overflow.
        detail::requireFiniteRange(out, width);
    }
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace mathmatrix
