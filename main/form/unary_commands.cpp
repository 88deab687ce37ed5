/*
 * Runs the commands that act on one operand: transpose, triangular form, determinant, control
 * column, inverse, identity, LU and random filling. A handler describes its job as callbacks and
 * hands them with a policy to runCommand, which supplies the operand; the callback usually picks
 * exact or floating arithmetic from the operand's type. A callback that makes a new value returns
 * it, while LU and random filling return nullptr, because their results sit in captured pointers
 * or in the operand itself. State shared between callbacks lives in locals captured by reference,
 * so the callbacks must be done before the handler returns.
 */
#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/form/residues.h"
#include "main/text/exact_text.h"
#include "main/text/number_text.h"
#include "mathmatrix/random.h"

#include <cmath>
#include <flint/fmpz.h>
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
    // The fraction goes first, then the whole multiples of 2^32: 4294967301.7 becomes 4294967301
    // and then 5.
    double low = std::fmod(std::trunc(value), kTwo32);
    // fmod keeps the sign of its first argument, and converting a negative double to an unsigned
    // type is undefined, so the remainder is moved up into the unsigned range: -3 becomes
    // 4294967293.
    if (low < 0) {
        low += kTwo32;
    }
    // The step through the unsigned type keeps the 32 bits and lets the upper half read as
    // negative: 4294967293 gives -3 again, and 3000000000 gives -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low));
}

// The same bits of an exact number, exactly at every size.
std::int32_t truncatedLow32(const exact::Rational& value)
{
    fmpz_t whole;
    fmpz_t low;
    fmpz_init(whole);
    fmpz_init(low);
    // This division rounds toward zero as std::trunc does, so -7/2 gives -3. Rounding down would
    // give -4 and a bound that differs from the floating mode's.
    fmpz_tdiv_q(whole, fmpq_numref(value.raw()), fmpq_denref(value.raw()));
    // The floor remainder is never negative, so it fits the unsigned read that follows: -3 becomes
    // 4294967293, which the final cast turns back into -3.
    fmpz_fdiv_r_2exp(low, whole, 32);
    const auto bits = static_cast<std::uint32_t>(fmpz_get_ui(low));
    fmpz_clear(whole);
    fmpz_clear(low);
    return static_cast<std::int32_t>(bits);
}

// Exact mode's Rnd and RndF, from the workspace's one generator. Rnd draws as the floating
// mode does (integers -32767..32767; a number n becomes 0..n-1 by the low 32 bits of n truncated);
// RndF draws fractions n/d with small terms, |n| <= 99 and 1 <= d <= 9, so that results stay
// readable (a single number's n from 0 to 99, never negative as in the floating mode).
void fillExactRandomly(MatrixObject& value, bool fractions)
{
    if (isExactSingle(value)) {
        exact::Rational& number = asExactSingle(value);
        if (!fractions) {
            mathmatrix::MatrixSingle drawn;
            // The old value is the bound for the draw, so it has to be read before the drawn
            // number replaces it.
            drawn.FillRandomIntegers(truncatedLow32(number));
            number = exact::Rational(static_cast<std::int64_t>(drawn.Value));
            return;
        }
        // This branch draws from the generator directly, without a Fill method, so it has to
        // reseed by itself.
        mathmatrix::detail::reseedFromClock();
        // The numerator gets its own statement because C++ leaves the order of evaluating function
        // arguments open; two draws in one call could swap places between compilers.
        const std::int64_t numerator = mathmatrix::detail::shortDraw() % 100;
        // Adding 1 keeps the denominator off zero: a draw of 17 gives 17 % 9 + 1 = 9.
        number = exact::Rational(numerator, mathmatrix::detail::shortDraw() % 9 + 1);
        return;
    }
    exact::RationalMatrix& matrix = asExactMatrix(value);
    if (!fractions) {
        // The integers are drawn into a floating matrix of the same shape and then converted.
        // Nothing is rounded, since a double holds integers of this size exactly.
        Matrix drawn(matrix.rows(), matrix.cols());
        drawn.FillRandomIntegers();
        matrix = exactMatrixOf(drawn);
        return;
    }
    // One reseeding serves the whole matrix. Inside the loops it would restart the sequence, and
    // cells filled within the same clock second would come out equal.
    mathmatrix::detail::reseedFromClock();
    for (std::int32_t r = 0; r < matrix.rows(); ++r) {
        for (std::int32_t c = 0; c < matrix.cols(); ++c) {
            // The remainder 0..198 is shifted down to -99..99: a draw of 250 gives 51 - 99 = -48.
            const std::int64_t numerator = mathmatrix::detail::shortDraw() % 199 - 99;
            matrix.set(r, c, numerator, mathmatrix::detail::shortDraw() % 9 + 1);
        }
    }
}

} // namespace

// The exact branch wraps the rational matrix in an ExactMatrix so that it can travel as a Value;
// the floating result converts by itself. Neither call takes the Progress.
void TFormMain::BtnTranClick()
{
    runCommand(policy::kTransform,
               {.what = "Transpose", .compute = [](MatrixObject* a, const Progress&) -> Value {
                    if (isExactMatrix(*a)) {
                        return std::make_unique<ExactMatrix>(asExactMatrix(*a).Transpose());
                    }
                    return asMatrix(*a).Transpose();
                }});
}

// Both branches hand the Progress on, so a cancelled run leaves the callback as an exception and
// yields no value.
void TFormMain::BtnTriClick()
{
    runCommand(policy::kTransform,
               {.what = "Triangular form",
                .compute = [](MatrixObject* a, const Progress& progress) -> Value {
                    if (isExactMatrix(*a)) {
                        return std::make_unique<ExactMatrix>(
                            asExactMatrix(*a).Triangular(progress));
                    }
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
                    if (isExactMatrix(*a)) {
                        return std::make_unique<ExactSingle>(
                            asExactMatrix(*a).Determinant(progress));
                    }
                    const Matrix& matrix = asMatrix(*a);
                    auto determinant = std::make_unique<MatrixSingle>(matrix.Determinant(progress));
                    // Set only after a floating determinant has succeeded. An exact determinant
                    // leaves the scale empty, so determinantScale then returns no value, and it
                    // must not be asked before compute has run.
                    scale = logRowScale(matrix);
                    return determinant;
                },
                .determinantScale = [&scale] { return scale; }});
}

void TFormMain::BtnCtrlClick()
{
    runCommand(policy::kTransform,
               {.what = "Control column", .compute = [](MatrixObject* a, const Progress&) -> Value {
                    if (isExactMatrix(*a)) {
                        return std::make_unique<ExactMatrix>(asExactMatrix(*a).ControlColumn());
                    }
                    return asMatrix(*a).ControlColumn();
                }});
}

void TFormMain::BtnInvClick()
{
    runCommand(
        policy::kInverse,
        {.what = "Inverse", .compute = [](MatrixObject* a, const Progress& progress) -> Value {
             if (isExactMatrix(*a)) {
                 return std::make_unique<ExactMatrix>(asExactMatrix(*a).Inverse(progress));
             }
             return asMatrix(*a).Inverse(progress);
         }});
}

// The top left cell chooses the diagonal: empty or "0" gives ones, another text is read as the
// number to put there, so "2" gives twice the identity. With CBSingle checked the click does
// nothing.
void TFormMain::BtnEClick()
{
    if (CBSingle.checked()) {
        return;
    }
    const std::string topLeft(SGMatrix.cell(0, 0));
    // The comparison is textual. A cell holding "00" passes on to the number reading below and
    // asks for a diagonal of zeros.
    if (topLeft.empty() || topLeft == "0") {
        runCommand(policy::kIdentity,
                   {.what = "Identity", .compute = [](MatrixObject* a, const Progress&) -> Value {
                        if (isExactMatrix(*a)) {
                            return std::make_unique<ExactMatrix>(
                                asExactMatrix(*a).Identity(exact::Rational(1)));
                        }
                        return asMatrix(*a).Identity(1.0);
                    }});
        return;
    }
    if (CBExact.checked()) {
        // Refused before anything changed, as the floating text's failure is.
        std::optional<exact::Rational> diagonal = readExactText(topLeft);
        if (!diagonal) {
            throw CellTextError(0, 0, topLeft);
        }
        // The checkbox alone chose this branch, so the callback relies on the operand being an
        // exact matrix and does not test it again.
        runCommand(
            policy::kScaledIdentity,
            {.what = "Identity", .compute = [&diagonal](MatrixObject* a, const Progress&) -> Value {
                 return std::make_unique<ExactMatrix>(asExactMatrix(*a).Identity(*diagonal));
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

// The work is split in three: prepare checks the shape and allocates both factors, compute fills
// them, and deliver moves them into the list. The two pointers carry the factors from step to
// step, so the steps must run in this order.
void TFormMain::BtnLUClick()
{
    std::unique_ptr<MatrixObject> lower;
    std::unique_ptr<MatrixObject> upper;
    runCommand(policy::kDecomposition,
               {.what = "LU decomposition",
                .prepare =
                    [&](MatrixObject* a) {
                        // The shape first: the two factors of a 10000 x 2 editor would take
                        // 1.6 GB only to be refused.
                        if (rowsOf(*a) != colsOf(*a)) {
                            throw std::logic_error("This matrix isn't square.");
                        }
                        if (isExactMatrix(*a)) {
                            const int n = rowsOf(*a);
                            lower = std::make_unique<ExactMatrix>(exact::RationalMatrix(n, n));
                            upper = std::make_unique<ExactMatrix>(exact::RationalMatrix(n, n));
                            return;
                        }
                        lower = std::make_unique<Matrix>(asMatrix(*a).Rows);
                        upper = std::make_unique<Matrix>(asMatrix(*a).Rows);
                    },
                .compute = [&](MatrixObject* a, const Progress& progress) -> Value {
                    if (isExactMatrix(*a)) {
                        asExactMatrix(*a).DecomposeLU(asExactMatrix(*lower), asExactMatrix(*upper),
                                                      progress);
                        // There is no value to return, as the factors were written through the
                        // references to lower and upper.
                        return nullptr;
                    }
                    asMatrix(*a).DecomposeLU(asMatrix(*lower), asMatrix(*upper), progress);
                    return nullptr;
                },
                .deliver =
                    [&](Value) {
                        // L goes in before U because the note below finds them by position: with 3
                        // items before, the list has 5, and items 3 and 4 are L and U. The moves
                        // empty both pointers, so deliver can run only once.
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

// Fills the operand in place, with fractions or reals when the flag is set and integers otherwise.
// As compute returns nullptr, showsOperand is what marks the operand itself as the thing to show.
void TFormMain::randomFill(bool reals)
{
    const bool single = CBSingle.checked();
    runCommand(single ? policy::kSingleInPlace : policy::kRandomMatrix,
               {.what = "Random filling",
                .compute = [reals](MatrixObject* value, const Progress&) -> Value {
                    // Tested first because it covers exact numbers and exact matrices alike; the
                    // casts further down are for floating values only.
                    if (isExact(*value)) {
                        fillExactRandomly(*value, reals);
                        return nullptr;
                    }
                    if (isSingle(*value)) {
                        MatrixSingle& number = asSingle(*value);
                        if (reals) {
                            number.FillRandomReals();
                        } else {
                            // The number now in the editor serves as the bound and is read before
                            // the call overwrites it.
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
