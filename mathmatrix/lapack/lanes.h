// Loops over a row of doubles in eight independent lanes, so that the steps need not wait for
// each other and the compiler can keep them in vector registers; the order is fixed, so the
// bits are too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mathmatrix::lapack {

inline constexpr std::int32_t kLanes = 8;

// The largest |values[j]| (the entries are finite, so the order of the comparisons does not
// matter).
inline double largestMagnitude(const double* values, std::int32_t count)
{
    double lanes[kLanes] = {};
    std::int32_t j = 0;
    for (; j + kLanes <= count; j += kLanes) {
        for (std::int32_t l = 0; l < kLanes; ++l) {
            const double magnitude = std::fabs(values[j + l]);
            lanes[l] = magnitude > lanes[l] ? magnitude : lanes[l];
        }
    }
    double largest = 0.0;
    for (; j < count; ++j) {
        largest = std::max(largest, std::fabs(values[j]));
    }
    for (const double lane : lanes) {
        largest = std::max(largest, lane);
    }
    return largest;
}

// a[0] x[0] + ... + a[n-1] x[n-1], each lane summing every eighth product.
inline double laneDot(const double* a, const double* x, std::int32_t n)
{
    double lanes[kLanes] = {};
    std::int32_t j = 0;
    for (; j + kLanes <= n; j += kLanes) {
        for (std::int32_t l = 0; l < kLanes; ++l) {
            lanes[l] += a[j + l] * x[j + l];
        }
    }
    double sum = 0.0;
    for (const double lane : lanes) {
        sum += lane;
    }
    for (; j < n; ++j) {
        sum += a[j] * x[j];
    }
    return sum;
}

} // namespace mathmatrix::lapack
