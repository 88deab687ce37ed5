/*
 * Runs the commands that take the editor's value as their one operand. Transpose, triangular form,
 * determinant and control column share one path: read the editor, keep a copy for undo, run the
 * job under the platform's progress, show the result. Inverse, identity, LU decomposition and
 * random filling have their own handlers, because they differ in when undo is set, where the
 * result goes or whether a single number is accepted. A cancelled job must leave UndoValue as it
 * was before the command.
 */
#include "main/main.h"
#include "main/number_text.h"
#include "main/values.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace workspace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using mathmatrix::MatrixSingle;
using mathmatrix::Progress;

namespace {

// The low 32 bits of the number truncated toward zero, as a signed 32-bit number. fmod is
// exact, so this holds for every magnitude, also beyond the 64-bit integers.
std::int32_t randomBound(double value)
{
    constexpr double kTwo32 = 4294967296.0;
    // fmod keeps the sign of its first argument, so a negative number needs the shift below: -1
    // becomes 4294967295, which the casts turn back into -1. 4294967301 gives 5.
    double low = std::fmod(std::trunc(value), kTwo32);
    if (low < 0)
        low += kTwo32;
    // The step through the unsigned type matters: converting a double above 2147483647 straight to
    // a signed 32-bit integer is undefined. 3000000000 becomes -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low));
}

} // namespace

// Does nothing in single-number mode, which also makes the asMatrix cast below valid. Only a
// cancellation is caught here, and it skips the final autoCleanUp.
void TFormMain::transformEditor(const std::string& what, const MatrixCommand& command)
{
    if (CBSingle.checked())
        return;
    // Declared outside the try block so that the handler for a cancellation can still reach it.
    std::unique_ptr<MatrixObject> previousUndo;
    try {
        runGuarded([&] {
            const std::unique_ptr<MatrixObject> operand = ReadEditor();
            // Undo gets a copy because the command still reads the operand. The old undo value is
            // kept until the job can no longer be cancelled.
            previousUndo = std::exchange(UndoValue, copyValue(*operand));
            std::unique_ptr<MatrixObject> result;
            m_platform.runLong(jobText(what, *operand), [&](const Progress& progress) {
                result = command(asMatrix(*operand), progress);
            });
            ShowValue(result.get());
        });
    } catch (const mathmatrix::Cancelled&) {
        // The editor was not changed yet, so undo must again hold what it held before the command.
        UndoValue = std::move(previousUndo);
        return;
    }
    autoCleanUp();
}

void TFormMain::BtnTranClick()
{
    transformEditor("Transpose", [](const Matrix& a, const Progress&) { return a.Transpose(); });
}

void TFormMain::BtnTriClick()
{
    transformEditor("Triangular form", [](const Matrix& a, const Progress& progress) {
        return a.Triangular(progress);
    });
}

void TFormMain::BtnDefClick()
{
    // The determinant is a plain number, so it is wrapped as a MatrixSingle to pass through the
    // same result pointer as a matrix.
    transformEditor("Determinant", [](const Matrix& a, const Progress& progress) {
        return std::make_unique<MatrixSingle>(a.Determinant(progress));
    });
}

void TFormMain::BtnCtrlClick()
{
    transformEditor("Control column",
                    [](const Matrix& a, const Progress&) { return a.ControlColumn(); });
}

// Unlike transformEditor, this sets undo only once the inverse exists. A cancelled or failed
// inversion therefore leaves UndoValue untouched, and the handler has nothing to restore.
void TFormMain::BtnInvClick()
{
    if (CBSingle.checked())
        return;
    try {
        runGuarded([&] {
            const std::unique_ptr<MatrixObject> operand = ReadEditor();
            std::unique_ptr<MatrixObject> inverse;
            m_platform.runLong(jobText("Inverse", *operand), [&](const Progress& progress) {
                inverse = asMatrix(*operand).Inverse(progress);
            });
            UndoValue = copyValue(*operand);
            ShowValue(inverse.get());
        });
    } catch (const mathmatrix::Cancelled&) {
        return;
    }
    autoCleanUp();
}

void TFormMain::BtnEClick()
{
    if (CBSingle.checked())
        return;
    const std::string topLeft(SGMatrix.cell(0, 0));
    // Compares the text, not the number: an empty cell or exactly "0" selects the ordinary
    // identity with 1 on the diagonal. Other text is parsed as the diagonal's value.
    if (topLeft.empty() || topLeft == "0") {
        runGuarded([&] {
            const std::unique_ptr<MatrixObject> operand = ReadEditor();
            UndoValue = copyValue(*operand);
            const auto identity = asMatrix(*operand).Identity(1.0);
            ShowValue(identity.get());
        });
        return;
    }
    // The text as typed, in the locale's own format; a failure is no std::exception and leaves
    // the handler before anything changed.
    const double diagonal = textToNumberOrThrow(topLeft, m_platform.decimalSeparator());
    runGuarded([&] {
        const std::unique_ptr<MatrixObject> operand = ReadEditor();
        const auto identity = asMatrix(*operand).Identity(diagonal);
        ShowValue(identity.get());
    });
}

void TFormMain::BtnLUClick()
{
    if (CBSingle.checked())
        return;
    const std::unique_ptr<MatrixObject> operand = ReadEditor();
    // Refers into operand, which therefore has to outlive the job and the rest of the handler.
    const Matrix& a = asMatrix(*operand);
    std::unique_ptr<MatrixObject> previousUndo;
    try {
        runGuarded([&] {
            previousUndo = std::exchange(UndoValue, copyValue(a));
            // The shape first: the two factors of a 10000 x 2 editor would take 1.6 GB only to
            // be refused.
            if (!a.IsSquare())
                throw std::logic_error("This matrix isn't square.");
            auto lower = std::make_unique<Matrix>(a.Rows);
            auto upper = std::make_unique<Matrix>(a.Rows);
            m_platform.runLong(jobText("LU decomposition", a), [&](const Progress& progress) {
                a.DecomposeLU(*lower, *upper, progress);
            });
            // The factors join the list only after the whole decomposition, so a cancelled one
            // adds neither.
            AddToList(std::move(lower), EditName.text() + "_MatrixL");
            AddToList(std::move(upper), EditName.text() + "_MatrixU");
            // The names the list gave them, which a clash may have numbered.
            const int count = LVMatrix.count();
            // Relies on the two factors being the last items, L before U: with 7 items, L is item
            // 5 and U is item 6.
            StatusBar1.setText(StatusBar::Part::Note, "L and U added to the list as " +
                                                          LVMatrix.item(count - 2)->caption() +
                                                          " and " +
                                                          LVMatrix.item(count - 1)->caption());
        });
    } catch (const mathmatrix::Cancelled&) {
        UndoValue = std::move(previousUndo);
        return;
    }
    autoCleanUp();
}

void TFormMain::BtnRndIntClick()
{
    randomFill(false);
}

void TFormMain::BtnRndFloatClick()
{
    randomFill(true);
}

void TFormMain::randomFill(bool reals)
{
    if (CBSingle.checked()) {
        const std::unique_ptr<MatrixObject> value = ReadEditor();
        // The number in the editor serves as the bound for random integers and is then overwritten
        // in place. This branch sets no undo value.
        MatrixSingle& single = asSingle(*value);
        if (reals)
            single.FillRandomReals();
        else
            single.FillRandomIntegers(randomBound(single.Value));
        ShowValue(value.get());
        return;
    }
    const std::unique_ptr<MatrixObject> value = ReadEditor();
    std::unique_ptr<MatrixObject> previousUndo;
    try {
        runGuarded([&] {
            // The filling overwrites value itself, so the copy for undo must be taken first.
            previousUndo = std::exchange(UndoValue, copyValue(*value));
            Matrix& matrix = asMatrix(*value);
            m_platform.runLong(jobText("Random filling", matrix), [&](const Progress&) {
                if (reals)
                    matrix.FillRandomReals();
                else
                    matrix.FillRandomIntegers();
            });
            ShowValue(value.get());
        });
    } catch (const mathmatrix::Cancelled&) {
        UndoValue = std::move(previousUndo);
    }
}

} // namespace workspace
