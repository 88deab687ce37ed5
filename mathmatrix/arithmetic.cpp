#include "mathmatrix/detail/cells.h"
#include "mathmatrix/detail/progress_scope.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

namespace {

// Builds a new matrix of the operand's size from op(entry) of every entry, each step carried in
// Extended and rounded once into the result. The result gets its cache flag as SetCell writes
// into a zero matrix would set it, and a computed -0.0 leaves the +0.0 there.
template <typename Op>
std::unique_ptr<Matrix> entrywise(const Matrix& source, const Progress& progress, Op op)
{
    detail::ProgressScope scope(progress);
    auto result = std::make_unique<Matrix>(source.Rows, source.Cols);
    bool changed = false;
    for (std::int32_t i = 0; i < source.Rows; ++i) {
        scope.report(static_cast<double>(i) / source.Rows);
        double* out = result->Entries[i];
        for (std::int32_t j = 0; j < source.Cols; ++j) {
            const double value = static_cast<double>(op(i, j));
            out[j] = detail::freshCell(value);
            changed |= value != 0.0;
        }
        detail::requireFiniteRange(out, source.Cols);
    }
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

bool sameSize(const Matrix& a, const Matrix& b)
{
    return a.Rows == b.Rows && a.Cols == b.Cols;
}

} // namespace

std::unique_ptr<Matrix> Matrix::Add(const Matrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument("Summation isn't allowed for matrixes with different sizes.");
    }
    return entrywise(*this, progress, [this, &other](std::int32_t i, std::int32_t j) {
        return static_cast<Extended>(Entries[i][j]) + static_cast<Extended>(other.Entries[i][j]);
    });
}

std::unique_ptr<Matrix> Matrix::Subtract(const Matrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument(
            "Substraction isn't allowed for matrixes with different sizes.");
    }
    return entrywise(*this, progress, [this, &other](std::int32_t i, std::int32_t j) {
        return static_cast<Extended>(Entries[i][j]) - static_cast<Extended>(other.Entries[i][j]);
    });
}

std::unique_ptr<Matrix> Matrix::MultiplyByNumber(double x) const
{
    const Extended factor = x;
    return entrywise(*this, {}, [this, factor](std::int32_t i, std::int32_t j) {
        return static_cast<Extended>(Entries[i][j]) * factor;
    });
}

std::unique_ptr<Matrix> Matrix::DivideByNumber(double x) const
{
    if (x == 0.0) {
        throw std::logic_error("Unable to divide by zero.");
    }
    const Extended divisor = x;
    return entrywise(*this, {}, [this, divisor](std::int32_t i, std::int32_t j) {
        return static_cast<Extended>(Entries[i][j]) / divisor;
    });
}

// Right-hand division: this x Inverse(other), never the other way round.
std::unique_ptr<Matrix> Matrix::Divide(const Matrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument("Division isn't allowed for matrixes with different sizes.");
    }
    const Progress inverseProgress = [&](double f) { return !progress || progress(f * 0.6); };
    const Progress productProgress = [&](double f) { return !progress || progress(0.6 + f * 0.4); };
    const auto inverse = other.Inverse(progress ? inverseProgress : Progress{});
    return Multiply(*inverse, progress ? productProgress : Progress{});
}

} // namespace mathmatrix
