#include "mathmatrix/elimination/singularity.h"

#include "mathmatrix/elimination/elimination.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace mathmatrix::detail {
namespace {

// The sums are estimates of a scale, not results: double is ample for them, and lets the
// additions overlap, which matters next to a parallel elimination. Only a sum beyond the double
// range (entries near it, many terms) is taken again in Extended.
template <class Factor>
double takenIn(std::int32_t k, const std::vector<double>& largest, double sum, Factor factor)
{
    if (std::isfinite(sum)) {
        return sum;
    }
    Extended wide = 0.0L;
    for (std::int32_t i = 0; i < k; ++i) {
        wide += std::fabs(Extended(factor(i))) * Extended(largest[i]);
    }
    // Beyond the double range still: the largest double says as much for the comparison.
    return double(std::min(wide, Extended(std::numeric_limits<double>::max())));
}

// sum_{i<k} |l[i]| x largest[i], in four running sums so that the additions need not wait
// for each other.
double weightedSum(const double* l, const std::vector<double>& largest, std::int32_t k)
{
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    std::int32_t i = 0;
    for (; i + 4 <= k; i += 4) {
        for (std::int32_t t = 0; t < 4; ++t) {
            sums[t] += std::fabs(l[i + t]) * largest[i + t];
        }
    }
    for (; i < k; ++i) {
        sums[0] += std::fabs(l[i]) * largest[i];
    }
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

} // namespace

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

// Both passes together read one matrix's worth of memory once, about half a millisecond at
// order 1000: on one thread, as starting workers for it was measured to cost more than it saves.
void rowErrorScales(const double* const* u, const double* const* factors, std::int32_t n,
                    double* scales)
{
    std::vector<double> largest(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        largest[i] = largestMagnitude(u[i] + i, n - i);
    }
    for (std::int32_t k = 1; k < n; ++k) {
        const double* l = factors[k];
        const double sum =
            takenIn(k, largest, weightedSum(l, largest, k), [l](std::int32_t i) { return l[i]; });
        scales[k] = std::max(scales[k], sum);
    }
}

void rowErrorScalesColumnMajor(const double* lu, std::int32_t ld, std::int32_t n, double* scales)
{
    std::vector<double> largest(static_cast<std::size_t>(n), 0.0);
    std::vector<double> sums(static_cast<std::size_t>(n), 0.0);
    // Column by column, so that memory is read along the columns.
    for (std::int32_t j = 0; j < n; ++j) {
        const double* column = lu + std::ptrdiff_t(j) * ld;
        for (std::int32_t i = 0; i <= j; ++i) {
            largest[i] = std::max(largest[i], std::fabs(column[i]));
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const double* column = lu + std::ptrdiff_t(i) * ld;
        for (std::int32_t k = i + 1; k < n; ++k) {
            sums[k] += std::fabs(column[k]) * largest[i];
        }
    }
    for (std::int32_t k = 0; k < n; ++k) {
        const double sum = takenIn(k, largest, sums[k], [lu, ld, k](std::int32_t i) {
            return lu[k + std::ptrdiff_t(i) * ld];
        });
        scales[k] = std::max(scales[k], sum);
    }
}

} // namespace mathmatrix::detail
