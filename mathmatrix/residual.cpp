/*
 * Measures how well x solves this * x = b: the result is the largest absolute entry of this * x -
 * b, summed in Extended and rounded to double only at the end. Each band keeps its own running
 * sums and writes only its rows' slots of a shared vector, so the workers need no lock. The
 * overall maximum is taken once runBands has returned.
 */
#include "mathmatrix/detail/bands.h"
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace mathmatrix {

// Every row of the product is summed on its own, so rows are shared out among the workers and
// the result has the same bits for every worker count.
double Matrix::Residual(const Matrix& x, const Matrix& b, const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (x.Rows != Rows || b.Rows != Rows || x.Cols != b.Cols) {
        throw std::invalid_argument("Residual isn't allowed for matrixes with these sizes.");
    }
    const std::int32_t n = Rows;
    const std::int32_t m = b.Cols;
    std::vector<Extended> largest(static_cast<std::size_t>(n), 0.0L);
    detail::runBands(n, double(n) * m, detail::ProgressReporter(progress),
                     [&](std::int32_t begin, std::int32_t end) {
                         std::vector<Extended> sums(static_cast<std::size_t>(m));
                         for (std::int32_t i = begin; i < end; ++i) {
                             // Starting from -b leaves the difference itself in sums: row (1, 3)
                             // with x = (1, 1) and b = 5 gives -5 + 1 + 3 = -1, a row maximum of
                             // 1.
                             for (std::int32_t j = 0; j < m; ++j) {
                                 sums[j] = -Extended(b.Entries[i][j]);
                             }
                             // k runs outside j so that the inner loop walks along one row of x.
                             for (std::int32_t k = 0; k < n; ++k) {
                                 const Extended aik = Entries[i][k];
                                 const double* xk = x.Entries[k];
                                 for (std::int32_t j = 0; j < m; ++j) {
                                     sums[j] += aik * Extended(xk[j]);
                                 }
                             }
                             Extended rowLargest = 0.0L;
                             for (std::int32_t j = 0; j < m; ++j) {
                                 rowLargest = std::max(rowLargest, std::fabs(sums[j]));
                             }
                             largest[i] = rowLargest;
                         }
                     });
    const auto result = std::max_element(largest.begin(), largest.end());
    // Only a matrix without rows ends here.
    if (result == largest.end()) {
        return 0.0;
    }
    const double value = detail::toDouble(*result);
    detail::requireFinite(value);
    return value;
}

} // namespace mathmatrix
