#include "mathmatrix/detail/cells.h"
#include "mathmatrix/detail/elimination.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>
#include <vector>

namespace mathmatrix {

namespace {

void requireColumn(const Matrix& a, const Matrix& b)
{
    if (!a.IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (b.Rows < a.Rows || (a.Rows > 0 && b.Cols < 1)) {
        throw std::range_error("This cell is out of matrix range.");
    }
}

} // namespace

// The elimination works on a copy of column 0 of b, written back only when it succeeds: a
// failure or a cancel leaves b as it was.
std::unique_ptr<Matrix> Matrix::StepForm(Matrix& b, const Progress& progress) const
{
    requireColumn(*this, b);
    const std::int32_t n = Rows;
    auto result = std::make_unique<Matrix>(*this);
    std::vector<double> column(static_cast<std::size_t>(n));
    std::vector<double*> columnRows(static_cast<std::size_t>(n));
    for (std::int32_t p = 0; p < n; ++p) {
        column[p] = b.Entries[p][0];
        columnRows[p] = &column[p];
    }
    detail::ProgressScope scope(progress);
    detail::Elimination job;
    job.rows = result->Entries;
    job.n = n;
    job.rhs = columnRows.data();
    job.rhsWidth = 1;
    job.zeroColumn = detail::ZeroColumn::Fail;
    const detail::EliminationOutcome outcome = detail::eliminate(job, scope);
    if (outcome.changed) {
        result->DeterminantStale = 1;
    }
    for (std::int32_t p = 0; p < n; ++p) {
        b.Entries[p][0] = *columnRows[p];
    }
    if (outcome.rhsChanged) {
        b.DeterminantStale = 1;
    }
    return result;
}

// Back substitution from the last row up; every diagonal entry of the step form is non-zero.
std::unique_ptr<Matrix> Matrix::Solve(const Matrix& b, const Progress& progress) const
{
    requireColumn(*this, b);
    const std::int32_t n = Rows;
    const Progress eliminationProgress = [&](double f) { return progress(f * 0.9); };
    auto x = std::make_unique<Matrix>(b);
    const auto u = StepForm(*x, progress ? eliminationProgress : Progress{});
    bool changed = false;
    for (std::int32_t i = n - 1; i >= 0; --i) {
        const double* const ui = u->Entries[i];
        double value = x->Entries[i][0];
        for (std::int32_t j = n - 1; j > i; --j) {
            if (ui[j] != 0.0) {
                changed |= detail::storeCell(
                    value, static_cast<double>(static_cast<Extended>(value) -
                                               static_cast<Extended>(x->Entries[j][0]) * ui[j]));
            }
        }
        changed |= detail::storeCell(value, static_cast<double>(static_cast<Extended>(value) /
                                                                static_cast<Extended>(ui[i])));
        detail::requireFinite(value);
        x->Entries[i][0] = value;
    }
    if (changed) {
        x->DeterminantStale = 1;
    }
    return x;
}

} // namespace mathmatrix
