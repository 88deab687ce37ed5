#include "mathmatrix/detail/cells.h"
#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <stdexcept>

namespace mathmatrix {

namespace {

constexpr Extended kTwoTo63 = 9223372036854775808.0L;

} // namespace

// The running sum is cut toward zero after every addition, so the control value equals the row
// sum only for rows of whole numbers. It is kept as a 64-bit integer: a sum of 2^63 or more
// cannot be truncated and is an invalid operation.
std::unique_ptr<Matrix> Matrix::ControlColumn() const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const std::int32_t n = Rows;
    auto result = std::make_unique<Matrix>(n, n + 1);
    bool changed = false;
    for (std::int32_t i = 0; i < n; ++i) {
        const double* source = Entries[i];
        double* out = result->Entries[i];
        std::int64_t sum = 0;
        for (std::int32_t j = 0; j < n; ++j) {
            out[j] = detail::freshCell(source[j]);
            changed |= source[j] != 0.0;
            const Extended next = std::trunc(static_cast<Extended>(sum) + source[j]);
            if (!(next >= -kTwoTo63 && next < kTwoTo63)) {
                throw FloatingPointError(FloatingPointError::Fault::InvalidOperation);
            }
            sum = static_cast<std::int64_t>(next);
        }
        out[n] = detail::freshCell(static_cast<double>(sum));
        changed |= sum != 0;
    }
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace mathmatrix
