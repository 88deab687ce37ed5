// Where the Steps window's matrices come from: the editor, read as the keypad reads it but
// without touching its cells, or the inputs chosen in the function dialog.
#pragma once

#include "main/form/main.h"
#include "main/steps/trace.h"
#include "mathmatrix/mathmatrix.h"

#include <memory>
#include <optional>
#include <string>

namespace workspace::steps {

// The editor's matrix as the keypad reads it in the present mode: in exact mode an ExactMatrix
// of the fractions, else a Matrix of doubles (either decimal separator); an empty cell is 0.
// Within the procedure's size limit (main/steps/compute.h). A text that is no number is
// refused in both modes (CellTextError: "Row 2, column 3: \"abc\" is not a number."), never
// read as 0, and no cell changes. Refuses a single number ("Steps are for a matrix: the
// editor holds a single number.") and a matrix beyond the limit (std::length_error) before
// reading any cell.
std::unique_ptr<mathmatrix::MatrixObject> readEditorForSteps(const TFormMain& form,
                                                             Procedure procedure, char separator);

// The floating mode's tolerance of the control checks: the clean-up's EPS where it reads as
// a number between 0 and 1 (in either decimal separator), else kDefaultCheckTolerance.
double checkToleranceOf(const TFormMain& form, char separator);

// The steps a function of the Function group has: its procedure and pivot rule.
struct FunctionSteps
{
    Procedure procedure;
    PivotRule rule;
};
std::optional<FunctionSteps> stepsOfFunction(const std::string& functionName);

// The matrices chosen in the function dialog as the steps' input: A and, for Solve, B, each
// a copy of the stored value (exact or not) or the editor as readEditorForSteps reads it.
// Throws std::logic_error where a chosen stored matrix is gone or holds a single number (the
// dialog's own messages).
struct FunctionInputs
{
    std::unique_ptr<mathmatrix::MatrixObject> a;
    std::unique_ptr<mathmatrix::MatrixObject> b;
};
FunctionInputs readFunctionInputs(const TFormMain& form, Procedure procedure, char separator);

} // namespace workspace::steps
