#include "mathmatrix/elimination/singularity.h"
#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace mathmatrix::detail {
namespace {

// The pivot that sits exactly on the threshold for a row of the given scale in order n.
double thresholdPivot(double scale, std::int32_t n)
{
    return kSingularPivotFactor * std::ldexp(double(n), -53) * scale;
}

TEST(SingularityRule, EmptyMatrixIsNotSingular)
{
    EXPECT_FALSE(singularToWorkingPrecision(nullptr, nullptr, 0));
    EXPECT_EQ(smallestPivotRatio(nullptr, nullptr, 0), std::numeric_limits<double>::infinity());
}

TEST(SingularityRule, ExactZeroPivotIsSingular)
{
    const std::vector<double> pivots{3.0, -0.0, 1.0};
    const std::vector<double> scales{3.0, 5.0, 1.0};
    EXPECT_TRUE(singularToWorkingPrecision(pivots.data(), scales.data(), 3));
    EXPECT_EQ(smallestPivotRatio(pivots.data(), scales.data(), 3), 0.0);
}

TEST(SingularityRule, ThresholdIsInclusive)
{
    struct Case
    {
        const char* name;
        double scale;
    };
    // Powers of two keep the threshold exact, from denormal rows to the largest ones.
    const Case cases[] = {{"unit rows", 1.0},
                          {"large rows", std::ldexp(1.0, 1000)},
                          {"tiny rows", std::ldexp(1.0, -1000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double at = thresholdPivot(c.scale, 4);
        const std::vector<double> scales{c.scale, c.scale, c.scale, c.scale};
        const std::vector<double> onThreshold{c.scale, -c.scale, -at, c.scale};
        const std::vector<double> above{
            c.scale, -c.scale, -std::nextafter(at, std::numeric_limits<double>::infinity()),
            c.scale};
        EXPECT_TRUE(singularToWorkingPrecision(onThreshold.data(), scales.data(), 4));
        EXPECT_FALSE(singularToWorkingPrecision(above.data(), scales.data(), 4));
    }
}

// Each pivot is measured against its own row: a small pivot of a small row is no residue.
TEST(SingularityRule, EachPivotAgainstItsOwnRow)
{
    const std::vector<double> pivots{1e150, 1.0, 1e-150};
    const std::vector<double> scales{1e150, 1.0, 1e-150};
    EXPECT_FALSE(singularToWorkingPrecision(pivots.data(), scales.data(), 3));
    EXPECT_DOUBLE_EQ(smallestPivotRatio(pivots.data(), scales.data(), 3),
                     1.0 / std::ldexp(3.0, -53));
    const std::vector<double> residue{1e150, 1.0, 1e-150 * 1e-15};
    EXPECT_TRUE(singularToWorkingPrecision(residue.data(), scales.data(), 3));
}

// A row of denormals: n x 2^-53 x its scale underflows to zero in double, which would let any
// residue pass.
TEST(SingularityRule, DenormalRowsKeepTheirThreshold)
{
    const std::vector<double> scales{1.0, 1e-310};
    const std::vector<double> residue{1.0, 1e-323};
    EXPECT_TRUE(singularToWorkingPrecision(residue.data(), scales.data(), 2));
    const std::vector<double> pivots{1.0, -1e-310};
    EXPECT_FALSE(singularToWorkingPrecision(pivots.data(), scales.data(), 2));
}

} // namespace
} // namespace mathmatrix::detail
