#include "main/steps/compute.h"
#include "main/steps/document_builder.h"
#include "main/steps/exact_arithmetic.h"
#include "main/steps/step_elimination.h"

#include <stdexcept>

namespace workspace::steps {
namespace {

StepInput<exact::Rational> inputOf(const exact::RationalMatrix& m)
{
    StepInput<exact::Rational> input;
    input.rows = m.rows();
    input.cols = m.cols();
    input.entries.reserve(std::size_t(m.rows()) * std::size_t(m.cols()));
    for (std::int32_t i = 0; i < m.rows(); ++i) {
        for (std::int32_t j = 0; j < m.cols(); ++j) {
            input.entries.push_back(m.at(i, j));
        }
    }
    return input;
}

} // namespace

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
    using A = ExactArithmetic;
    const std::int32_t cols =
        a.cols() + (request.procedure == Procedure::Solve && b ? b->cols() : 0);
    requireStepsSize(request.procedure, a.rows(), cols);
    const StepInput<exact::Rational> input = inputOf(a);
    Trace<exact::Rational> trace;
    switch (request.procedure) {
    case Procedure::Triangular:
        trace = triangularSteps<A>(input, request.rule, request.control, progress);
        break;
    case Procedure::Determinant:
        trace = determinantSteps<A>(input, request.rule, request.control, progress);
        break;
    case Procedure::Inverse:
        trace = inverseSteps<A>(input, request.rule, request.control, progress);
        break;
    case Procedure::Solve:
        if (!b) {
            throw std::invalid_argument("Solving isn't allowed for this matrixes.");
        }
        trace = solveSteps<A>(input, inputOf(*b), request.rule, request.control, progress);
        break;
    case Procedure::ReducedEchelon:
        trace = reducedEchelonSteps<A>(input, request.rule, request.control, progress);
        break;
    }
    return makeDocument<A>(trace, request.checkTolerance, request.decimalSeparator);
}

} // namespace workspace::steps
