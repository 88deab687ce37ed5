// Comparing a result with numpy's at the tolerance of rounding: numpy rounds every operation
// to double where the library carries Extended, so the two agree to a few units of the
// result's scale, not bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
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

} // namespace mathmatrix::testing
