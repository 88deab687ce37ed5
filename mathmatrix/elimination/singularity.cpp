#include "mathmatrix/elimination/singularity.h"

#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mathmatrix::detail {

double smallestPivotRatio(const double* pivots, const double* rowScales, std::int32_t n)
{
    // n x 2^-53 is exact in double for any order the library holds.
    const double unit = std::ldexp(double(n), -53);
    double smallest = std::numeric_limits<double>::infinity();
    for (std::int32_t k = 0; k < n; ++k) {
        const double pivot = std::fabs(pivots[k]);
        if (pivot == 0.0) {
            return 0.0;
        }
        // Carried in Extended: unit x scale would underflow to zero for rows of denormals.
        const Extended ratio = Extended(pivot) / (Extended(unit) * Extended(rowScales[k]));
        smallest = std::min(smallest, double(std::min(ratio, Extended(smallest))));
    }
    return smallest;
}

bool singularToWorkingPrecision(const double* pivots, const double* rowScales, std::int32_t n)
{
    return smallestPivotRatio(pivots, rowScales, n) <= kSingularPivotFactor;
}

} // namespace mathmatrix::detail
