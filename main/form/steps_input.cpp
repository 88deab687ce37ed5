/*
 * Turns the form's state into matrices and settings for the step computation, through a const form
 * that it never writes to. readFunctionInputs goes through the dialog's matrix inputs, takes each
 * from the editor by readEditorForSteps or from the list by readStored, and then tests the size of
 * the whole. Input that cannot be used is reported by an exception, whose text
 * StepsPanel::readInput shows as its message.
 */
#include "main/form/steps_input.h"

#include "main/controls/exact_values.h"
#include "main/controls/function_catalogue.h"
#include "main/controls/values.h"
#include "main/steps/compute.h"
#include "main/steps/joined.h"
#include "main/text/cell_reader.h"
#include "main/text/exact_text.h"
#include "main/text/number_text.h"

#include <algorithm>
#include <stdexcept>

namespace workspace::steps {
namespace {

// Whether every character is a blank: such a cell reads as 0, as in the keypad.
bool blank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Either separator reads as the locale's, as ReadEditor normalises it, and a fraction as the
// double nearest to it, as ReadEditor reads it.
std::optional<double> readNumber(std::string_view text, char separator)
{
    std::string normal(text);
    // Only the other separator is exchanged: with ',' as the locale's, "1.5" becomes "1,5" and
    // "1,5" stays as it is.
    std::replace(normal.begin(), normal.end(), separator == ',' ? '.' : ',', separator);
    if (const std::optional<double> number = textToNumber(normal, separator)) {
        return number;
    }
    return fractionNumber(text);
}

std::unique_ptr<mathmatrix::MatrixObject>
readStored(const TFormMain& form, const FunctionDialog::InputRow& row, const std::string& name)
{
    const ListItem* item = form.storedChoice(row.choice);
    const std::string chosen = row.choice.text();
    if (!item) {
        throw std::logic_error(joined("The stored matrix \"", chosen, "\" chosen for ", name,
                                      " is no longer in the list."));
    }
    if (!hasMatrixShape(*item->value())) {
        throw std::logic_error(
            joined(name, " must be a matrix, and \"", chosen, "\" holds a single number."));
    }
    // The steps own this copy, so they can be computed again after the list's item is changed or
    // removed.
    return copyValue(*item->value());
}

} // namespace

std::unique_ptr<mathmatrix::MatrixObject> readEditorForSteps(const TFormMain& form,
                                                             Procedure procedure, char separator)
{
    if (form.CBSingle.checked()) {
        throw std::invalid_argument("Steps are for a matrix: the editor holds a single number.");
    }
    const int rows = form.CSpinEditMatrixRows.value();
    const int cols = form.CSpinEditMatrixCols.value();
    requireStepsSize(procedure, rows, cols);
    const bool exactMode = form.CBExact.checked();
    // Only the holder for the present mode gets the editor's size; the other is 0 x 0. The size
    // test above comes first, so that no oversized matrix is allocated.
    auto matrix = std::make_unique<mathmatrix::Matrix>(exactMode ? 0 : rows, exactMode ? 0 : cols);
    exact::RationalMatrix fractions(exactMode ? rows : 0, exactMode ? cols : 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // The grid takes the column first, as CellTextError does; set and SetCell below take
            // the row first.
            const std::string_view text = form.SGMatrix.cell(c, r);
            if (blank(text)) {
                continue;
            }
            if (exactMode) {
                const std::optional<exact::Rational> value = readExactText(text);
                if (!value) {
                    throw CellTextError(c, r, text);
                }
                fractions.set(r, c, *value);
            } else {
                const std::optional<double> value = readNumber(text, separator);
                if (!value) {
                    throw CellTextError(c, r, text);
                }
                matrix->SetCell(r, c, *value);
            }
        }
    }
    if (exactMode) {
        return std::make_unique<ExactMatrix>(std::move(fractions));
    }
    return matrix;
}

double checkToleranceOf(const TFormMain& form, char separator)
{
    const std::optional<double> eps = readNumber(form.EditEPS.text(), separator);
    // Both bounds are excluded: 0.001 is taken, while 0, 1 and a text that is no number give the
    // default. A NaN fails the comparisons.
    return eps && *eps > 0.0 && *eps < 1.0 ? *eps : kDefaultCheckTolerance;
}

// Compares the whole name with the table. A function renamed in the catalogue but not here gets
// nullopt, and StepsPanel::functionHasSteps then reports no steps for it, without an error.
std::optional<FunctionSteps> stepsOfFunction(const std::string& functionName)
{
    static const std::pair<const char*, FunctionSteps> kFunctions[] = {
        {"Solve A·X = B", {Procedure::Solve, PivotRule::Partial}},
        {"Inverse (partial pivoting)", {Procedure::Inverse, PivotRule::Partial}},
        {"Determinant (partial pivoting)", {Procedure::Determinant, PivotRule::Partial}},
        // The rank and the null space are read from the reduced echelon form.
        {"Reduced row echelon form", {Procedure::ReducedEchelon, PivotRule::Partial}},
        {"Rank", {Procedure::ReducedEchelon, PivotRule::Partial}},
        {"Null space", {Procedure::ReducedEchelon, PivotRule::Partial}},
    };
    for (const auto& [name, steps] : kFunctions) {
        if (functionName == name) {
            return steps;
        }
    }
    return std::nullopt;
}

FunctionInputs readFunctionInputs(const TFormMain& form, Procedure procedure, char separator)
{
    const FunctionDialog& dialog = form.FormFunctionCall;
    const std::vector<FunctionEntry>& catalogue = functionCatalogue();
    if (dialog.entryIndex() < 0 || dialog.entryIndex() >= static_cast<int>(catalogue.size())) {
        throw std::logic_error("No function is chosen.");
    }
    const FunctionEntry& entry = catalogue[static_cast<std::size_t>(dialog.entryIndex())];
    FunctionInputs inputs;
    // Stops once B is filled, so at most the first two matrix inputs are used; inputs of other
    // kinds are passed over.
    for (int i = 0; i < dialog.inputCount() && !inputs.b; ++i) {
        const FunctionDialog::InputRow& row = dialog.input(i);
        if (row.kind != InputKind::Matrix) {
            continue;
        }
        const std::string& name = entry.inputs.at(static_cast<std::size_t>(i)).name;
        // Index 0 or less means the editor. It is tested against the widest limit here, because
        // the procedure's own limit is tested below, once both inputs are known.
        std::unique_ptr<mathmatrix::MatrixObject> matrix =
            row.choice.itemIndex() <= 0
                ? readEditorForSteps(form, Procedure::ReducedEchelon, separator)
                : readStored(form, row, name);
        (inputs.a ? inputs.b : inputs.a) = std::move(matrix);
    }
    if (!inputs.a) {
        throw std::logic_error("The function has no matrix to show the steps of.");
    }
    // For Solve the columns of A and B count together: a 3 x 3 A with a 3 x 1 B is tested as 3 x
    // 4. Without B, A alone is tested, as it then holds the whole system.
    const std::int32_t cols = colsOf(*inputs.a) + (inputs.b ? colsOf(*inputs.b) : 0);
    requireStepsSize(procedure, rowsOf(*inputs.a),
                     procedure == Procedure::Solve ? cols : colsOf(*inputs.a));
    return inputs;
}

} // namespace workspace::steps
