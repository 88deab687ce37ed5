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

// A row at the bottom of the double range: n x 2^-53 x its scale underflows to zero in double,
// which would let even the smallest residue pass.
TEST(SingularityRule, TinyRowsKeepTheirThreshold)
{
    const std::vector<double> scales{1.0, 1e-308};
    const std::vector<double> residue{1.0, std::numeric_limits<double>::denorm_min()};
    EXPECT_TRUE(singularToWorkingPrecision(residue.data(), scales.data(), 2));
    const std::vector<double> pivots{1.0, -1e-310};
    EXPECT_FALSE(singularToWorkingPrecision(pivots.data(), scales.data(), 2));
}

// Row 2 took 3 x row 0 and -2 x row 1 of U: its error scale is 3 x 8 + 2 x 3, far above its
// own entries; rows 0 and 1 keep their operand's scale where that is larger.
TEST(SingularityRule, ErrorScalesAddWhatTheRowsTookIn)
{
    const double u0[] = {2.0, 4.0, -8.0};
    const double u1[] = {99.0, 1.0, 3.0}; // 99 sits below the diagonal and is not read
    const double u2[] = {99.0, 99.0, 0.5};
    const double l0[] = {99.0, 99.0, 99.0};
    const double l1[] = {0.5, 99.0, 99.0};
    const double l2[] = {3.0, -2.0, 99.0};
    const double* const u[] = {u0, u1, u2};
    const double* const factors[] = {l0, l1, l2};
    std::vector<double> scales{8.0, 1.0, 1.0};
    rowErrorScales(u, factors, 3, scales.data());
    EXPECT_EQ(scales, (std::vector<double>{8.0, 4.0, 30.0}));

    // The same factors as getrf stores them: column-major, L below the diagonal.
    const double lu[] = {2.0, 0.5, 3.0, 4.0, 1.0, -2.0, -8.0, 3.0, 0.5};
    std::vector<double> columnScales{8.0, 1.0, 1.0};
    rowErrorScalesColumnMajor(lu, 3, 3, columnScales.data());
    EXPECT_EQ(columnScales, scales);
    const double pivots[] = {2.0, 1.0, 0.5};
    EXPECT_FALSE(singularToWorkingPrecision(pivots, scales.data(), 3));
    const double residue[] = {2.0, 1.0, 30.0 * std::ldexp(3.0, -53)};
    EXPECT_TRUE(singularToWorkingPrecision(residue, scales.data(), 3));
}

} // namespace
} // namespace mathmatrix::detail
