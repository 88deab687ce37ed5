/*
 * Builds the step document for a matrix of doubles, and holds the size and shape checks that the
 * exact mode calls too. floatingSteps checks the size, copies the operands into StepInputs and
 * runs procedureDocument on FloatingArithmetic. splitSystem prepares the operands of Solve from
 * one editor matrix [A | B], after requireSystem has accepted its shape.
 */
#include "main/steps/compute.h"
#include "main/steps/floating_arithmetic.h"
#include "main/steps/procedure_document.h"
#include "main/steps/step_input.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace workspace::steps {
namespace {

StepInput<double> inputOf(const mathmatrix::Matrix& m)
{
    StepInput<double> input;
    input.rows = m.Rows;
    input.cols = m.Cols;
    input.entries.reserve(std::size_t(m.Rows) * std::size_t(m.Cols));
    for (std::int32_t i = 0; i < m.Rows; ++i) {
        // Entries holds one pointer per row, so each row is appended as a range; the result is row
        // by row, as in the exact mode.
        input.entries.insert(input.entries.end(), m.Entries[i], m.Entries[i] + m.Cols);
    }
    return input;
}

std::string shape(std::int32_t rows, std::int32_t cols)
{
    return std::to_string(rows) + " x " + std::to_string(cols);
}

} // namespace

void requireStepsSize(Procedure procedure, std::int32_t rows, std::int32_t cols)
{
    // For Solve the callers pass the columns of A and B together, hence the doubled column limit;
    // the row limit stays the same.
    const bool wide = procedure == Procedure::Solve || procedure == Procedure::ReducedEchelon;
    if (rows > kMaxStepsSize || cols > (wide ? 2 : 1) * kMaxStepsSize) {
        throw std::length_error(
            "Steps are shown for matrices of up to " + shape(kMaxStepsSize, kMaxStepsSize) +
            " (with the right-hand sides of Solve and the reduced echelon "
            "form: up to " +
            shape(kMaxStepsSize, 2 * kMaxStepsSize) + "); this one is " + shape(rows, cols) + ".");
    }
}

void requireSystem(std::int32_t rows, std::int32_t cols)
{
    // At least one column must remain for B: 3 x 4 passes with one right-hand side, 3 x 3 is
    // refused.
    if (cols <= rows) {
        throw std::invalid_argument("Solve takes the editor as [A | B]: " + std::to_string(rows) +
                                    " rows and more than " + std::to_string(rows) +
                                    " columns; it holds " + shape(rows, cols) + ".");
    }
}

// a and b receive newly allocated matrices, and whatever they owned before is freed, so editor
// must not be one of those. A refused shape throws before either is touched.
void splitSystem(const mathmatrix::Matrix& editor, std::unique_ptr<mathmatrix::Matrix>& a,
                 std::unique_ptr<mathmatrix::Matrix>& b)
{
    const std::int32_t n = editor.Rows;
    requireSystem(n, editor.Cols);
    a = std::make_unique<mathmatrix::Matrix>(n, n);
    b = std::make_unique<mathmatrix::Matrix>(n, editor.Cols - n);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < editor.Cols; ++j) {
            (j < n ? a->Entries[i][j] : b->Entries[i][j - n]) = editor.Entries[i][j];
        }
    }
}

StepsDocument floatingSteps(const StepsRequest& request, const mathmatrix::Matrix& a,
                            const mathmatrix::Matrix* b, const mathmatrix::Progress& progress)
{
    // b counts only for Solve; with any other procedure it is neither measured nor copied.
    const bool solve = request.procedure == Procedure::Solve && b != nullptr;
    requireStepsSize(request.procedure, a.Rows, a.Cols + (solve ? b->Cols : 0));
    const std::optional<StepInput<double>> right =
        solve ? std::optional(inputOf(*b)) : std::nullopt;
    return detail::procedureDocument<FloatingArithmetic>(request, inputOf(a),
                                                         right ? &*right : nullptr, progress);
}

} // namespace workspace::steps
