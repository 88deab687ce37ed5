#include "mathmatrix/detail/bands.h"
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/lapack/lu_factors.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace mathmatrix {
namespace {

// The one rounding of a result carried in Extended; one beyond the double range is an overflow.
double roundedOnce(Extended sum)
{
    const double value = detail::toDouble(sum);
    detail::requireFinite(value);
    return value;
}

} // namespace

double Matrix::Trace() const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    Extended sum = 0.0L;
    for (std::int32_t i = 0; i < Rows; ++i) {
        sum += Entries[i][i];
    }
    return roundedOnce(sum);
}

// Each column's sum runs down the rows in order; the workers take bands of columns and walk
// each row's stretch of the band, so memory is read along the rows.
double Matrix::NormOne(const Progress& progress) const
{
    std::vector<Extended> sums(static_cast<std::size_t>(Cols), 0.0L);
    detail::runBands(Cols, Rows, detail::ProgressReporter(progress),
                     [&](std::int32_t begin, std::int32_t end) {
                         for (std::int32_t i = 0; i < Rows; ++i) {
                             const double* row = Entries[i];
                             for (std::int32_t j = begin; j < end; ++j) {
                                 sums[j] += std::fabs(Extended(row[j]));
                             }
                         }
                     });
    const auto largest = std::max_element(sums.begin(), sums.end());
    return largest == sums.end() ? 0.0 : roundedOnce(*largest);
}

double Matrix::NormInfinity(const Progress& progress) const
{
    std::vector<Extended> sums(static_cast<std::size_t>(Rows), 0.0L);
    detail::runBands(Rows, Cols, detail::ProgressReporter(progress),
                     [&](std::int32_t begin, std::int32_t end) {
                         for (std::int32_t i = begin; i < end; ++i) {
                             const double* row = Entries[i];
                             Extended sum = 0.0L;
                             for (std::int32_t j = 0; j < Cols; ++j) {
                                 sum += std::fabs(Extended(row[j]));
                             }
                             sums[i] = sum;
                         }
                     });
    const auto largest = std::max_element(sums.begin(), sums.end());
    return largest == sums.end() ? 0.0 : roundedOnce(*largest);
}

// One running sum over all entries in index order, so it stays on the calling thread: splitting
// it among workers would change the order of the additions and so the bits. Squares of doubles
// stay far inside Extended's range, so the sum itself cannot overflow.
double Matrix::NormFrobenius(const Progress& progress) const
{
    const detail::ProgressReporter reporter(progress);
    const std::int32_t stride = detail::ProgressReporter::stride(Rows);
    Extended sum = 0.0L;
    for (std::int32_t i = 0; i < Rows; ++i) {
        if (i % stride == 0) {
            reporter.report(double(i) / Rows);
        }
        const double* row = Entries[i];
        for (std::int32_t j = 0; j < Cols; ++j) {
            const Extended x = row[j];
            sum += x * x;
        }
    }
    return roundedOnce(std::sqrt(sum));
}

// The inverse's columns come from the LU factors alone: a condition number needs a few right
// digits, not the refined ones.
double Matrix::ConditionNumber(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const detail::ProgressReporter reporter(progress);
    const lapack::LuFactors lu(*this, detail::ProgressReporter(reporter.part(0.0, 0.4)));
    // As the 80-bit paths judge it: a row of zeros refuses the inverse, a pivot within the
    // rounding errors of its row leaves no finite condition number.
    if (lu.hasEmptyPivotRow()) {
        throw std::logic_error("Matrix determinant is null. Matrix can't be inverted.");
    }
    if (lu.singular()) {
        reporter.report(1.0);
        return std::numeric_limits<double>::infinity();
    }
    const std::int32_t n = Rows;
    lapack::DenseRows inverse(n, n);
    for (std::int32_t k = 0; k < n; ++k) {
        double* row = inverse.row(k);
        std::fill(row, row + n, 0.0);
        row[lu.origin(k)] = 1.0;
    }
    lu.solve(inverse.row(0), inverse.stride(), n,
             detail::ProgressReporter(reporter.part(0.4, 0.95)));
    std::vector<Extended> sums(static_cast<std::size_t>(n), 0.0L);
    for (std::int32_t i = 0; i < n; ++i) {
        const double* row = inverse.row(i);
        for (std::int32_t j = 0; j < n; ++j) {
            sums[static_cast<std::size_t>(j)] += std::fabs(Extended(row[j]));
        }
    }
    const auto largest = std::max_element(sums.begin(), sums.end());
    const double inverseNorm = largest == sums.end() ? 0.0 : roundedOnce(*largest);
    const Extended product = Extended(NormOne(reporter.part(0.95, 1.0))) * Extended(inverseNorm);
    return roundedOnce(product);
}

} // namespace mathmatrix
