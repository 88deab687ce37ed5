#include "mathmatrix/elimination/singularity.h"

#include "mathmatrix/detail/bands.h"
#include "mathmatrix/elimination/elimination.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace mathmatrix::detail {

double smallestPivotRatio(const double* pivots, const double* rowScales, std::int32_t n)
{
    // n x 2^-53 is exact in double for any order the library holds.
    const double unit = std::ldexp(double(n), -53);
    Extended smallest = std::numeric_limits<Extended>::infinity();
    for (std::int32_t k = 0; k < n; ++k) {
        const double pivot = std::fabs(pivots[k]);
        if (pivot == 0.0) {
            return 0.0;
        }
        // Carried in Extended: unit x scale would underflow to zero in double for rows of
        // denormals, and let any residue of theirs pass.
        smallest = std::min(smallest, Extended(pivot) / (Extended(unit) * Extended(rowScales[k])));
    }
    return double(smallest);
}

bool singularToWorkingPrecision(const double* pivots, const double* rowScales, std::int32_t n)
{
    return smallestPivotRatio(pivots, rowScales, n) <= kSingularPivotFactor;
}

void rowErrorScales(const double* const* u, const double* const* factors, std::int32_t n,
                    double* scales)
{
    // Each row's sum is its own, so the bands give the same values on any number of workers.
    std::vector<double> largest(static_cast<std::size_t>(n));
    runBands(n, 0.5 * n, ProgressReporter({}), [&](std::int32_t begin, std::int32_t end) {
        for (std::int32_t i = begin; i < end; ++i) {
            largest[i] = largestMagnitude(u[i] + i, n - i);
        }
    });
    runBands(n, 0.5 * n, ProgressReporter({}), [&](std::int32_t begin, std::int32_t end) {
        for (std::int32_t k = begin; k < end; ++k) {
            const double* l = factors[k];
            Extended sum = 0.0L;
            for (std::int32_t i = 0; i < k; ++i) {
                sum += std::fabs(Extended(l[i])) * Extended(largest[i]);
            }
            scales[k] = std::max(scales[k], double(sum));
        }
    });
}

void rowErrorScalesColumnMajor(const double* lu, std::int32_t ld, std::int32_t n, double* scales)
{
    std::vector<double> largest(static_cast<std::size_t>(n), 0.0);
    std::vector<Extended> sums(static_cast<std::size_t>(n), 0.0L);
    // Column by column, so that memory is read along the columns.
    for (std::int32_t j = 0; j < n; ++j) {
        const double* column = lu + std::ptrdiff_t(j) * ld;
        for (std::int32_t i = 0; i <= j; ++i) {
            largest[i] = std::max(largest[i], std::fabs(column[i]));
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const double* column = lu + std::ptrdiff_t(i) * ld;
        const Extended rowLargest = largest[i];
        for (std::int32_t k = i + 1; k < n; ++k) {
            sums[k] += std::fabs(Extended(column[k])) * rowLargest;
        }
    }
    for (std::int32_t k = 0; k < n; ++k) {
        scales[k] = std::max(scales[k], double(sums[k]));
    }
}

} // namespace mathmatrix::detail
