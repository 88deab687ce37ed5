#include "mathmatrix/elimination/elimination.h"
#include "mathmatrix/elimination/elimination_singularity.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace mathmatrix {
namespace {

// Column 0, rows 0 .. n-1 of b take part; the rest of b is carried unchanged.
void requireRightSide(const Matrix& b, std::int32_t n)
{
    if (n > 0 && (b.Rows < n || b.Cols < 1)) {
        throw std::range_error("This cell is out of matrix range.");
    }
}

std::vector<double> firstColumn(const Matrix& b, std::int32_t n)
{
    std::vector<double> column(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        column[i] = b.Entries[i][0];
    }
    return column;
}

void storeFirstColumn(Matrix& b, const std::vector<double>& column, bool changed)
{
    for (std::size_t i = 0; i < column.size(); ++i) {
        b.Entries[i][0] = column[i];
    }
    if (changed) {
        b.DeterminantStale = 1;
    }
}

} // namespace

// Where the elimination without pivot search grows too much, finds no pivot or leaves a matrix
// singular to working precision, the step form and b come from partial pivoting (of the
// exchanged rows); a matrix without a pivot or singular there too is refused.
std::unique_ptr<Matrix> Matrix::StepForm(Matrix& b, const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const std::int32_t n = Rows;
    requireRightSide(b, n);
    const detail::ProgressReporter reporter(progress);
    // b is worked on in a copy and written back only on success: a failure or a cancel leaves
    // it as it was.
    const auto eliminated = [&](detail::Pivoting pivoting, std::vector<double>& column,
                                bool& columnChanged) {
        auto result = std::make_unique<Matrix>(*this);
        column = firstColumn(b, n);
        detail::ColumnRightSide columnSide(column);
        detail::ErrorScaleTracking rhs(columnSide, result->Entries, n);
        const detail::EliminationOutcome outcome = detail::eliminate<detail::Writes::AsSetCell>(
            result->Entries, n, detail::AtZeroColumn::Stop, rhs, reporter, pivoting);
        // The last diagonal entry is tested too: back substitution divides by every one of
        // them.
        const bool usable =
            detail::hasEveryPivot(outcome, result->Entries, n) &&
            (pivoting == detail::Pivoting::Partial || !detail::grewTooMuch(outcome)) &&
            !rhs.singular();
        if (outcome.changed) {
            result->DeterminantStale = 1;
        }
        columnChanged = columnSide.changed();
        return usable ? std::move(result) : nullptr;
    };
    std::vector<double> column;
    bool columnChanged = false;
    std::unique_ptr<Matrix> result =
        eliminated(detail::Pivoting::OnlyAtZero, column, columnChanged);
    if (!result) {
        result = eliminated(detail::Pivoting::Partial, column, columnChanged);
    }
    if (!result) {
        throw std::logic_error("Unable to made steps from this matrix");
    }
    storeFirstColumn(b, column, columnChanged);
    return result;
}

std::unique_ptr<Matrix> Matrix::Solve(const Matrix& b, const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const std::int32_t n = Rows;
    auto x = std::make_unique<Matrix>(b);
    const std::unique_ptr<Matrix> u = StepForm(*x, progress);
    std::vector<double> column = firstColumn(*x, n);
    bool changed = false;
    for (std::int32_t i = n - 1; i >= 0; --i) {
        const double* ui = u->Entries[i];
        for (std::int32_t j = n - 1; j > i; --j) {
            changed |= detail::storeIfChanged(
                column[i], detail::toDouble(Extended(column[i]) - Extended(column[j]) * ui[j]));
        }
        changed |= detail::storeIfChanged(column[i], detail::toDouble(Extended(column[i]) / ui[i]));
        detail::requireFinite(column[i]);
    }
    storeFirstColumn(*x, column, changed);
    return x;
}

} // namespace mathmatrix
