// Helpers shared by the hot loops: writing an entry the way SetCell does, and the finiteness
// checks that turn a non-finite result into a FloatingPointError.
#pragma once

#include "mathmatrix/errors.h"

#include <cmath>
#include <cstdint>

namespace mathmatrix::detail {

// Stores value unless it compares equal to the entry, as SetCell does: a zero written over a
// zero keeps the entry's sign. Returns whether the entry changed.
inline bool storeCell(double& entry, double value)
{
    if (value != entry) {
        entry = value;
        return true;
    }
    return false;
}

// The value an entry of a new all-zero result holds after SetCell(value): +0.0 for either zero.
// Adding +0.0 maps -0.0 to +0.0 and leaves every other finite value as it is.
inline double freshCell(double value)
{
    return value + 0.0;
}

// Every value that enters a matrix is finite, so a non-finite result of + - * or of a division
// by a non-zero divisor can only come from an overflow.
inline void requireFinite(double value)
{
    if (!std::isfinite(value)) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
}

inline void requireFiniteRange(const double* first, std::int32_t count)
{
    bool finite = true;
    for (std::int32_t j = 0; j < count; ++j) {
        finite &= std::isfinite(first[j]);
    }
    if (!finite) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
}

inline void requireFiniteRows(double* const* rows, std::int32_t rowCount, std::int32_t cols)
{
    for (std::int32_t i = 0; i < rowCount; ++i) {
        requireFiniteRange(rows[i], cols);
    }
}

} // namespace mathmatrix::detail
