#include "mathmatrix/detail/bands.h"
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/elimination/pivoted_inverse.h"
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

double Matrix::ConditionNumber(const Progress& progress) const
{
    const detail::ProgressReporter reporter(progress);
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const detail::PivotedInverse pivoted = detail::pivotedInverse(*this, reporter.part(0.0, 0.95));
    switch (pivoted.verdict) {
    case detail::Invertibility::ZeroPivot:
        throw std::logic_error("Matrix determinant is null. Matrix can't be inverted.");
    case detail::Invertibility::Singular:
        // The inverse exists only in exact arithmetic: no figure would mean anything.
        reporter.report(1.0);
        return std::numeric_limits<double>::infinity();
    case detail::Invertibility::Invertible:
        break;
    }
    const Extended product = Extended(NormOne(reporter.part(0.95, 0.975))) *
                             Extended(pivoted.inverse->NormOne(reporter.part(0.975, 1.0)));
    return roundedOnce(product);
}

} // namespace mathmatrix
