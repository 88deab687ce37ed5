/*
 * Computes sums, differences, scalings and quotients of matrices into new matrices, leaving the
 * operands unchanged. The entrywise operations hand a small function to one shared loop, which
 * checks, stores and reports progress. Each entry is computed in Extended and then converted to
 * double. Matrix division instead chains an inversion and a multiplication.
 */
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {
namespace {

bool sameSize(const Matrix& a, const Matrix& b)
{
    return a.Rows == b.Rows && a.Cols == b.Cols;
}

// Builds a matrix of a's size whose entry (i, j) is op(a(i, j)), written as SetCell writes into
// a fresh matrix: a computed zero leaves +0.0, any other value marks the cache stale.
template <class Op>
std::unique_ptr<Matrix> mapEntries(const Matrix& a, Op op, const Progress& progress = {})
{
    const detail::ProgressReporter reporter(progress);
    const std::int32_t stride = detail::ProgressReporter::stride(a.Rows);
    auto result = std::make_unique<Matrix>(a.Rows, a.Cols);
    bool changed = false;
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        if (i % stride == 0) {
            // Reached only with at least one row, so the division is never by zero.
            reporter.report(double(i) / a.Rows);
        }
        double* target = result->Entries[i];
        for (std::int32_t j = 0; j < a.Cols; ++j) {
            const double value = op(i, j);
            // Tested before the store; a value that is refused here never enters the result.
            detail::requireFinite(value);
            // Negative zero also equals 0.0 and is skipped, so -1 times 0 leaves the fresh
            // matrix's +0.0 in place.
            if (value != 0.0) {
                target[j] = value;
                changed = true;
            }
        }
    }
    // A result of zeros alone equals the fresh matrix, so its cached determinant is not marked
    // stale.
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace

std::unique_ptr<Matrix> Matrix::Add(const Matrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument("Summation isn't allowed for matrixes with different sizes.");
    }
    // Here other only supplies the size, which the test above has shown to be the same for both
    // operands.
    return mapEntries(
        other,
        [this, &other](std::int32_t i, std::int32_t j) {
            return detail::toDouble(Extended(Entries[i][j]) + Extended(other.Entries[i][j]));
        },
        progress);
}

std::unique_ptr<Matrix> Matrix::Subtract(const Matrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument(
            "Substraction isn't allowed for matrixes with different sizes.");
    }
    return mapEntries(
        other,
        [this, &other](std::int32_t i, std::int32_t j) {
            return detail::toDouble(Extended(Entries[i][j]) - Extended(other.Entries[i][j]));
        },
        progress);
}

std::unique_ptr<Matrix> Matrix::MultiplyByNumber(double x) const
{
    return mapEntries(*this, [this, x](std::int32_t i, std::int32_t j) {
        return detail::toDouble(Extended(Entries[i][j]) * Extended(x));
    });
}

std::unique_ptr<Matrix> Matrix::DivideByNumber(double x) const
{
    // Catches -0.0 too, which compares equal to 0.0.
    if (x == 0.0) {
        throw std::logic_error("Unable to divide by zero.");
    }
    return mapEntries(*this, [this, x](std::int32_t i, std::int32_t j) {
        return detail::toDouble(Extended(Entries[i][j]) / Extended(x));
    });
}

// Right-hand division: this x inverse of other, never the other way round.
std::unique_ptr<Matrix> Matrix::Divide(const Matrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument("Division isn't allowed for matrixes with different sizes.");
    }
    const detail::ProgressReporter reporter(progress);
    // The inversion reports over the first half of the progress and the multiplication over the
    // second, so the caller sees one continuous run.
    const std::unique_ptr<Matrix> inverse = other.Inverse(reporter.part(0.0, 0.5));
    return Multiply(*inverse, reporter.part(0.5, 1.0));
}

} // namespace mathmatrix
