#include "mathmatrix/row_echelon.h"

#include "mathmatrix/detail/bands.h"
#include "mathmatrix/detail/numeric.h"

#include <algorithm>
#include <cmath>

namespace mathmatrix {
namespace {

constexpr double kUnitRoundoff = 0x1p-53;

// The largest magnitude of each row: the scale its pivots and its zeros are judged against.
std::vector<double> rowScales(const Matrix& a)
{
    std::vector<double> scales(static_cast<std::size_t>(a.Rows), 0.0);
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        for (std::int32_t j = 0; j < a.Cols; ++j) {
            scales[static_cast<std::size_t>(i)] =
                std::max(scales[static_cast<std::size_t>(i)], std::fabs(a.Entries[i][j]));
        }
    }
    return scales;
}

} // namespace

RowEchelon ReducedRowEchelon(const Matrix& a, const Progress& progress)
{
    const detail::ProgressReporter reporter(progress);
    RowEchelon result;
    result.reduced = std::make_unique<Matrix>(a);
    Matrix& r = *result.reduced;
    r.DeterminantStale = 1;
    std::vector<double> scales = rowScales(a);
    // What each row took in from the pivot rows subtracted from it.
    std::vector<Extended> taken(static_cast<std::size_t>(a.Rows), 0.0L);
    const double relative = kSingularPivotFactor * double(std::max(a.Rows, a.Cols)) * kUnitRoundoff;
    const auto errorScale = [&](std::int32_t i) {
        return std::max(scales[static_cast<std::size_t>(i)],
                        detail::toDouble(taken[static_cast<std::size_t>(i)]));
    };
    const Progress none;
    const detail::ProgressReporter quiet(none);
    const std::int32_t stride = detail::ProgressReporter::stride(a.Cols);

    std::int32_t row = 0;
    for (std::int32_t col = 0; col < a.Cols && row < a.Rows; ++col) {
        if (col % stride == 0) {
            reporter.report(double(col) / a.Cols);
        }
        // Scaled partial pivoting: the largest candidate relative to its row's scale.
        std::int32_t pivot = -1;
        double best = 0.0;
        for (std::int32_t i = row; i < a.Rows; ++i) {
            const double magnitude = std::fabs(r.Entries[i][col]);
            const double scale = errorScale(i);
            if (magnitude <= relative * scale) {
                continue; // zero to working precision
            }
            const double ratio = magnitude / scale;
            if (ratio > best) {
                best = ratio;
                pivot = i;
            }
        }
        if (pivot < 0) {
            for (std::int32_t i = row; i < a.Rows; ++i) {
                r.Entries[i][col] = 0.0;
            }
            continue;
        }
        std::swap(r.Entries[pivot], r.Entries[row]);
        std::swap(scales[static_cast<std::size_t>(pivot)], scales[static_cast<std::size_t>(row)]);
        std::swap(taken[static_cast<std::size_t>(pivot)], taken[static_cast<std::size_t>(row)]);

        double* const pivotRow = r.Entries[row];
        const Extended divisor = pivotRow[col];
        for (std::int32_t j = col + 1; j < a.Cols; ++j) {
            pivotRow[j] = detail::toDouble(Extended(pivotRow[j]) / divisor);
        }
        pivotRow[col] = 1.0;
        detail::requireFinite(pivotRow + col, a.Cols - col);
        double pivotRowLargest = 0.0;
        for (std::int32_t j = col; j < a.Cols; ++j) {
            pivotRowLargest = std::max(pivotRowLargest, std::fabs(pivotRow[j]));
        }

        // Every other row loses its entry in this column; the entries left of it are zero in
        // the pivot row, so only those right of it change.
        const std::int32_t pivotIndex = row;
        detail::runBands(
            a.Rows, double(a.Cols - col), quiet, [&](std::int32_t begin, std::int32_t end) {
                for (std::int32_t i = begin; i < end; ++i) {
                    double* const target = r.Entries[i];
                    const Extended factor = target[col];
                    if (i == pivotIndex || factor == 0.0L) {
                        continue;
                    }
                    for (std::int32_t j = col + 1; j < a.Cols; ++j) {
                        target[j] =
                            detail::toDouble(Extended(target[j]) - factor * Extended(pivotRow[j]));
                    }
                    target[col] = 0.0;
                    detail::requireFinite(target + col, a.Cols - col);
                    taken[static_cast<std::size_t>(i)] += std::fabs(factor) * pivotRowLargest;
                }
            });
        result.pivotColumns.push_back(col);
        ++row;
    }
    // Columns after the last pivot row hold no candidates any more: rows below it are zero to
    // working precision, and are set to zero in every column left.
    for (std::int32_t i = row; i < a.Rows; ++i) {
        std::fill(r.Entries[i], r.Entries[i] + a.Cols, 0.0);
    }
    reporter.report(1.0);
    return result;
}

std::int32_t Rank(const Matrix& a, const Progress& progress)
{
    return static_cast<std::int32_t>(ReducedRowEchelon(a, progress).pivotColumns.size());
}

std::unique_ptr<Matrix> NullSpace(const Matrix& a, const Progress& progress)
{
    const RowEchelon echelon = ReducedRowEchelon(a, progress);
    const Matrix& r = *echelon.reduced;
    const auto rank = static_cast<std::int32_t>(echelon.pivotColumns.size());
    auto basis = std::make_unique<Matrix>(a.Cols, a.Cols - rank);
    std::int32_t next = 0; // the next pivot column's index in pivotColumns
    std::int32_t free = 0; // the basis column of the next free column
    for (std::int32_t col = 0; col < a.Cols; ++col) {
        if (next < rank && echelon.pivotColumns[static_cast<std::size_t>(next)] == col) {
            ++next;
            continue;
        }
        basis->Entries[col][free] = 1.0;
        for (std::int32_t i = 0; i < next; ++i) {
            const double entry = r.Entries[i][col];
            basis->Entries[echelon.pivotColumns[static_cast<std::size_t>(i)]][free] =
                entry == 0.0 ? 0.0 : -entry;
        }
        ++free;
    }
    basis->DeterminantStale = 1;
    return basis;
}

} // namespace mathmatrix
