#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/form/residues.h"
#include "main/text/number_text.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace workspace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using mathmatrix::MatrixSingle;
using mathmatrix::Progress;
using Value = Command::Value;

namespace {

// The low 32 bits of the number truncated toward zero, as a signed 32-bit number. fmod is
// exact, so this holds for every magnitude, also beyond the 64-bit integers.
std::int32_t randomBound(double value)
{
    constexpr double kTwo32 = 4294967296.0;
    double low = std::fmod(std::trunc(value), kTwo32);
    if (low < 0) {
        low += kTwo32;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low));
}

} // namespace

void TFormMain::BtnTranClick()
{
    runCommand(policy::kTransform,
               {.what = "Transpose", .compute = [](MatrixObject* a, const Progress&) -> Value {
                    return asMatrix(*a).Transpose();
                }});
}

void TFormMain::BtnTriClick()
{
    runCommand(policy::kTransform,
               {.what = "Triangular form",
                .compute = [](MatrixObject* a, const Progress& progress) -> Value {
                    return asMatrix(*a).Triangular(progress);
                }});
}

void TFormMain::BtnDefClick()
{
    // The determinant is judged a residue against its operand's rows.
    std::optional<double> scale;
    runCommand(policy::kTransform,
               {.what = "Determinant",
                .compute = [&scale](MatrixObject* a, const Progress& progress) -> Value {
                    const Matrix& matrix = asMatrix(*a);
                    auto determinant = std::make_unique<MatrixSingle>(matrix.Determinant(progress));
                    scale = logRowScale(matrix);
                    return determinant;
                },
                .determinantScale = [&scale] { return scale; }});
}

void TFormMain::BtnCtrlClick()
{
    runCommand(policy::kTransform,
               {.what = "Control column", .compute = [](MatrixObject* a, const Progress&) -> Value {
                    return asMatrix(*a).ControlColumn();
                }});
}

void TFormMain::BtnInvClick()
{
    runCommand(
        policy::kInverse,
        {.what = "Inverse", .compute = [](MatrixObject* a, const Progress& progress) -> Value {
             return asMatrix(*a).Inverse(progress);
         }});
}

void TFormMain::BtnEClick()
{
    if (CBSingle.checked()) {
        return;
    }
    const std::string topLeft(SGMatrix.cell(0, 0));
    if (topLeft.empty() || topLeft == "0") {
        runCommand(policy::kIdentity,
                   {.what = "Identity", .compute = [](MatrixObject* a, const Progress&) -> Value {
                        return asMatrix(*a).Identity(1.0);
                    }});
        return;
    }
    // The text as typed, in the locale's own format; a failure is no std::exception and leaves
    // the handler before anything changed.
    const double diagonal = textToNumberOrThrow(topLeft, m_platform.decimalSeparator());
    runCommand(
        policy::kScaledIdentity,
        {.what = "Identity", .compute = [diagonal](MatrixObject* a, const Progress&) -> Value {
             return asMatrix(*a).Identity(diagonal);
         }});
}

void TFormMain::BtnLUClick()
{
    std::unique_ptr<Matrix> lower;
    std::unique_ptr<Matrix> upper;
    runCommand(policy::kDecomposition,
               {.what = "LU decomposition",
                .prepare =
                    [&](MatrixObject* a) {
                        // The shape first: the two factors of a 10000 x 2 editor would take
                        // 1.6 GB only to be refused.
                        if (!asMatrix(*a).IsSquare()) {
                            throw std::logic_error("This matrix isn't square.");
                        }
                        lower = std::make_unique<Matrix>(asMatrix(*a).Rows);
                        upper = std::make_unique<Matrix>(asMatrix(*a).Rows);
                    },
                .compute = [&](MatrixObject* a, const Progress& progress) -> Value {
                    asMatrix(*a).DecomposeLU(*lower, *upper, progress);
                    return nullptr;
                },
                .deliver =
                    [&](Value) {
                        AddToList(std::move(lower), EditName.text() + "_MatrixL");
                        AddToList(std::move(upper), EditName.text() + "_MatrixU");
                        // The names the list gave them, which a clash may have numbered.
                        const int count = LVMatrix.count();
                        StatusBar1.setText(StatusBar::Part::Note,
                                           "L and U added to the list as " +
                                               LVMatrix.item(count - 2)->caption() + " and " +
                                               LVMatrix.item(count - 1)->caption());
                    }});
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
    const bool single = CBSingle.checked();
    runCommand(single ? policy::kSingleInPlace : policy::kRandomMatrix,
               {.what = "Random filling",
                .compute = [reals](MatrixObject* value, const Progress&) -> Value {
                    if (isSingle(*value)) {
                        MatrixSingle& number = asSingle(*value);
                        if (reals) {
                            number.FillRandomReals();
                        } else {
                            number.FillRandomIntegers(randomBound(number.Value));
                        }
                    } else if (reals) {
                        asMatrix(*value).FillRandomReals();
                    } else {
                        asMatrix(*value).FillRandomIntegers();
                    }
                    return nullptr;
                },
                .showsOperand = true});
}

} // namespace workspace
