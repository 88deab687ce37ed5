#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

// The control sum drops the fraction of the running sum after every addition (toward zero); it
// is kept as a 64-bit integer so that sums beyond the 32-bit range stay right.
std::unique_ptr<Matrix> Matrix::ControlColumn() const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const std::int32_t n = Rows;
    auto result = std::make_unique<Matrix>(n, n + 1);
    bool changed = false;
    // 2^63 and -2^63 - 1 are exact in Extended; a sum strictly between them truncates into the
    // 64-bit range.
    constexpr Extended kUpper = 9223372036854775808.0L;
    constexpr Extended kLower = -9223372036854775809.0L;
    for (std::int32_t i = 0; i < n; ++i) {
        const double* source = Entries[i];
        double* target = result->Entries[i];
        std::int64_t sum = 0;
        for (std::int32_t j = 0; j < n; ++j) {
            target[j] = detail::freshStore(source[j]);
            const Extended next = Extended(sum) + Extended(source[j]);
            if (!(next > kLower && next < kUpper)) {
                throw FloatingPointError(FloatingPointError::Fault::InvalidOperation);
            }
            sum = static_cast<std::int64_t>(next);
        }
        target[n] = detail::freshStore(static_cast<double>(sum));
        for (std::int32_t j = 0; j <= n && !changed; ++j) {
            changed = target[j] != 0.0;
        }
    }
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace mathmatrix
