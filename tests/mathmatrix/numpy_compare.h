// Comparing a result with numpy's at the tolerance of rounding: numpy rounds every operation
// to double where the library carries Extended, so the two agree to a few units of the
// result's scale, not bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <vector>

namespace mathmatrix::testing {

inline ::testing::AssertionResult closeToOracle(const std::vector<double>& actual,
                                                const std::vector<double>& expected,
                                                double relativeTolerance)
{
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " values against numpy's " << expected.size();
    }
    double scale = 0.0;
    for (const double x : expected) {
        scale = std::max(scale, std::fabs(x));
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= relativeTolerance * scale)) {
            return ::testing::AssertionFailure()
                   << "value " << i << ": " << actual[i] << " against numpy's " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Equality with numpy's values, bit for bit, for results both round once from the exact value.
inline ::testing::AssertionResult sameAsOracle(const std::vector<double>& actual,
                                               const std::vector<double>& expected)
{
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " values against numpy's " << expected.size();
    }
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (!(actual[i] == expected[i]) && differing++ == 0) {
            first = i;
        }
    }
    if (differing > 0) {
        return ::testing::AssertionFailure()
               << differing << " of " << actual.size() << " values differ, the first " << first
               << ": " << actual[first] << " against numpy's " << expected[first];
    }
    return ::testing::AssertionSuccess();
}

} // namespace mathmatrix::testing
