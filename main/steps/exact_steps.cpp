/*
 * Builds the step document for a matrix of exact fractions. exactSteps refuses an oversized matrix
 * first, then one with entries too long to read, and only then copies the operands row by row into
 * StepInputs and runs procedureDocument on ExactArithmetic. splitSystem is a separate entry that
 * cuts an editor matrix [A | B] into the two operands that a Solve request takes.
 */
#include "main/steps/compute.h"
#include "main/steps/exact_arithmetic.h"
#include "main/steps/procedure_document.h"
#include "main/steps/step_input.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace workspace::steps {
namespace {

StepInput<exact::Rational> inputOf(const exact::RationalMatrix& m)
{
    StepInput<exact::Rational> input;
    input.rows = m.rows();
    input.cols = m.cols();
    // Both factors are widened before the multiplication, so the product isn't formed in 32 bits.
    input.entries.reserve(std::size_t(m.rows()) * std::size_t(m.cols()));
    for (std::int32_t i = 0; i < m.rows(); ++i) {
        for (std::int32_t j = 0; j < m.cols(); ++j) {
            input.entries.push_back(m.at(i, j));
        }
    }
    return input;
}

// The longer of its numerator's and denominator's digits.
std::size_t digitsOf(const exact::Rational& x)
{
    // The minus sign is a character of the numerator's text but not a digit: -120/7 gives max(4 -
    // 1, 1) = 3.
    return std::max(x.numeratorText().size() - (x.sign() < 0 ? 1 : 0), x.denominatorText().size());
}

// Every step shows every entry, and elimination makes them about n times as long as the
// operand's: a matrix of numbers of 100000 digits (as "1e99999" is) would make gigabytes of
// text. firstCol is the editor's column of m's first one.
void requireReadableNumbers(const exact::RationalMatrix& m, std::int32_t firstCol)
{
    for (std::int32_t i = 0; i < m.rows(); ++i) {
        for (std::int32_t j = 0; j < m.cols(); ++j) {
            const std::size_t digits = digitsOf(m.at(i, j));
            if (digits > kMaxStepsDigits) {
                throw std::length_error(
                    "Steps are shown for numbers of up to " + std::to_string(kMaxStepsDigits) +
                    " digits above and below the fraction bar; row " + std::to_string(i + 1) +
                    ", column " + std::to_string(firstCol + j + 1) + " has " +
                    std::to_string(digits) + ".");
            }
        }
    }
}

} // namespace

// The sign goes into its own flag, so the digits come from the absolute value. The separator is
// unused, since a fraction is written without a decimal point.
NumberText ExactArithmetic::text(const Number& x, char)
{
    NumberText text;
    text.negative = x.sign() < 0;
    text.digits = x.abs().numeratorText();
    if (!x.isInteger()) {
        text.denominator = x.denominatorText();
    }
    return text;
}

// The first n columns, n being the row count, go to a and the rest to b: a 2 x 3 editor gives a 2
// x 2 and a 2 x 1 matrix. editor must not be a or b, which are replaced before it is read.
void splitSystem(const exact::RationalMatrix& editor, exact::RationalMatrix& a,
                 exact::RationalMatrix& b)
{
    const std::int32_t n = editor.rows();
    requireSystem(n, editor.cols());
    a = exact::RationalMatrix(n, n);
    b = exact::RationalMatrix(n, editor.cols() - n);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < editor.cols(); ++j) {
            if (j < n) {
                a.set(i, j, editor.at(i, j));
            } else {
                b.set(i, j - n, editor.at(i, j));
            }
        }
    }
}

StepsDocument exactSteps(const StepsRequest& request, const exact::RationalMatrix& a,
                         const exact::RationalMatrix* b, const mathmatrix::Progress& progress)
{
    const bool solve = request.procedure == Procedure::Solve && b != nullptr;
    requireStepsSize(request.procedure, a.rows(), a.cols() + (solve ? b->cols() : 0));
    requireReadableNumbers(a, 0);
    if (solve) {
        // B's columns follow A's in the editor, so with a 3 x 3 A the first column of B is
        // reported as column 4.
        requireReadableNumbers(*b, a.cols());
    }
    // Held in a local because procedureDocument gets a pointer into it; it stays empty for every
    // procedure but Solve.
    const std::optional<StepInput<exact::Rational>> right =
        solve ? std::optional(inputOf(*b)) : std::nullopt;
    return detail::procedureDocument<ExactArithmetic>(request, inputOf(a),
                                                      right ? &*right : nullptr, progress);
}

} // namespace workspace::steps
