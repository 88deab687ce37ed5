/*
 * Draws a library operation with all its parameters, runs it on a pool of matrices and gathers
 * what came of it in one LibraryOutcome. drawStep makes every random decision, so running the same
 * step on equal pools repeats the same call, except that the fills bring random entries of their
 * own. run picks the library call and stores matrices, numbers or text; runStep turns an exception
 * that escapes it into the error text. hardValue and hardMatrix supply the awkward numbers for
 * operands and parameters.
 */
#include "library_steps.h"

#include <cfloat>
#include <exception>
#include <functional>
#include <stdexcept>
#include <typeinfo>

namespace reliability {
namespace {

using mathmatrix::Matrix;

// Values at the edges of double arithmetic: signed zeros, the smallest subnormals, the largest
// finite numbers, and fractions without an exact binary form. DBL_MAX + DBL_MAX overflows, and
// 0x1p53 + 1.0 rounds back to 0x1p53.
constexpr double kHardValues[] = {
    0.0,   -0.0,   0x1p-1074, -0x1p-1074, 1e-300,  -1e-300,  1.0,    -1.0,   0x1p53, -0x1p53,
    1e300, -1e300, DBL_MAX,   -DBL_MAX,   DBL_MIN, 2.0,      -2.0,   3.0,    -7.0,   0.5,
    -0.25, 0.1,    1.0 / 3,   1e-6,       32767.0, 1e15 + 1, -1e-17, 4e-300,
};

constexpr const char* kOperationNames[] = {
    "Add",
    "Subtract",
    "Multiply",
    "Divide",
    "MultiplyByNumber",
    "DivideByNumber",
    "ToText",
    "Determinant",
    "Triangular",
    "Transpose",
    "Identity",
    "DecomposeLU",
    "StepForm",
    "Solve",
    "Inverse",
    "ControlColumn",
    "RemoveLessThan",
    "FillRandomIntegers",
    "FillRandomReals",
    "Access",
    "SingleNumbers",
};
// Compares the counts only. The names are looked up by enumerator value, so a new one must also
// stand at the same position as in the enum.
static_assert(std::size(kOperationNames) == std::size_t(LibraryOperation::Count));

// What an operation threw, named by its exact class.
std::string describeCurrentException()
{
    // Rethrows the exception being handled, so this may be called only from inside a catch block;
    // elsewhere the bare throw ends the program. invalid_argument must be caught before
    // logic_error, its base class.
    try {
        throw;
    } catch (const std::invalid_argument& e) {
        return std::string("invalid_argument: ") + e.what();
    } catch (const std::range_error& e) {
        return std::string("range_error: ") + e.what();
    } catch (const std::logic_error& e) {
        // Other classes derived from logic_error, such as std::out_of_range, land here too and are
        // marked as unexpected instead of passing for a plain logic_error.
        if (typeid(e) != typeid(std::logic_error)) {
            return std::string("unexpected ") + typeid(e).name() + ": " + e.what();
        }
        return std::string("logic_error: ") + e.what();
    } catch (const mathmatrix::FloatingPointError& e) {
        return std::string("FloatingPointError: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("unexpected ") + typeid(e).name() + ": " + e.what();
    } catch (...) {
        return "unexpected exception of an unknown type";
    }
}

std::unique_ptr<Matrix> factor(std::int32_t size, std::int32_t order, std::uint64_t seed)
{
    if (size == kZeroFactor) {
        return std::make_unique<Matrix>(order);
    }
    // A generator of its own, started from the step's seed: each run builds its factors afresh,
    // and both must get the same entries. A size that is neither constant is taken as it is and
    // may differ from the order.
    SeededChoices choices(seed);
    const std::int32_t n = size == kFilledFactor ? order : size;
    return hardMatrix(choices, n, n);
}

void singleNumbers(const LibraryStep& step, LibraryOutcome& outcome)
{
    const mathmatrix::MatrixSingle a(step.number);
    const mathmatrix::MatrixSingle b(step.other);
    using Operation = std::unique_ptr<mathmatrix::MatrixSingle> (mathmatrix::MatrixSingle::*)(
        const mathmatrix::MatrixSingle&) const;
    for (const Operation operation :
         {&mathmatrix::MatrixSingle::Add, &mathmatrix::MatrixSingle::Subtract,
          &mathmatrix::MatrixSingle::Multiply, &mathmatrix::MatrixSingle::Divide}) {
        // Caught one by one, so that a throw from one operation does not skip the rest. The
        // description goes into text, which leaves error empty and is compared between the runs.
        try {
            const auto result = (a.*operation)(b);
            outcome.numbers.push_back(result->Value);
            outcome.text += result->ToText() + ";";
        } catch (...) {
            outcome.text += describeCurrentException() + ";";
        }
    }
}

void run(const LibraryStep& step, MatrixPool& pool, LibraryOutcome& outcome)
{
    // Not const, because Determinant and Inverse may refresh the cache. left and right may be the
    // same index, and then a and b are one object.
    Matrix& a = *pool[step.left];
    const Matrix& b = *pool[step.right];
    auto& results = outcome.matrices;
    // In-place targets are copies, kept in the outcome before the operation runs, so that what
    // a refusal leaves of them is compared too.
    const auto target = [&](const Matrix& source) -> Matrix& {
        // One copy stays untouched for comparison, the other is worked on. Both are pushed
        // together so that their indices match.
        outcome.targets.push_back(std::make_unique<Matrix>(source));
        results.push_back(std::make_unique<Matrix>(source));
        // Stays valid when later results are pushed: the vector may move its pointers, but not the
        // matrices they own.
        return *results.back();
    };
    switch (step.operation) {
    case LibraryOperation::Add:
        results.push_back(a.Add(b));
        break;
    case LibraryOperation::Subtract:
        results.push_back(a.Subtract(b));
        break;
    case LibraryOperation::Multiply:
        results.push_back(a.Multiply(b));
        break;
    case LibraryOperation::Divide:
        results.push_back(a.Divide(b));
        break;
    case LibraryOperation::MultiplyByNumber:
        results.push_back(a.MultiplyByNumber(step.number));
        break;
    case LibraryOperation::DivideByNumber:
        results.push_back(a.DivideByNumber(step.number));
        break;
    case LibraryOperation::ToText:
        outcome.text = a.ToText();
        break;
    case LibraryOperation::Determinant:
        outcome.numbers.push_back(a.Determinant());
        break;
    case LibraryOperation::Triangular:
        results.push_back(a.Triangular());
        break;
    case LibraryOperation::Transpose:
        results.push_back(a.Transpose());
        break;
    case LibraryOperation::Identity:
        results.push_back(a.Identity(step.number));
        break;
    case LibraryOperation::DecomposeLU: {
        Matrix& l = target(*factor(step.factorL, a.Rows, step.seed));
        // The next seed gives the second factor entries of its own. Both targets are stored before
        // the call, so a throw leaves two full pairs to compare.
        Matrix& u = target(*factor(step.factorU, a.Rows, step.seed + 1));
        a.DecomposeLU(l, u);
        break;
    }
    case LibraryOperation::StepForm: {
        // StepForm gets a copy of b to change, which becomes matrices[0]; the returned matrix
        // follows as matrices[1].
        Matrix& column = target(b);
        results.push_back(a.StepForm(column));
        break;
    }
    case LibraryOperation::Solve:
        results.push_back(a.Solve(b));
        break;
    case LibraryOperation::Inverse:
        results.push_back(a.Inverse());
        break;
    case LibraryOperation::ControlColumn:
        results.push_back(a.ControlColumn());
        break;
    case LibraryOperation::RemoveLessThan:
        target(a).RemoveLessThan(step.number);
        break;
    case LibraryOperation::FillRandomIntegers:
        target(a).FillRandomIntegers();
        break;
    case LibraryOperation::FillRandomReals:
        target(a).FillRandomReals();
        break;
    case LibraryOperation::Access: {
        Matrix& copy = target(a);
        // Reads before it writes: if GetCell throws, SetCell is not reached and the copy must
        // equal its target.
        outcome.numbers.push_back(copy.GetCell(step.row, step.col));
        copy.SetCell(step.row, step.col, step.number);
        break;
    }
    case LibraryOperation::SingleNumbers:
        singleNumbers(step, outcome);
        break;
    case LibraryOperation::Count:
        break;
    }
}

} // namespace

const char* operationName(LibraryOperation operation)
{
    // Not range-checked: Count itself would read past the end of the table.
    return kOperationNames[std::size_t(operation)];
}

double hardValue(Choices& choices)
{
    // One byte picks the value when the choices come from bytes: with 28 entries, 30 gives index
    // 2, which is 0x1p-1074. A longer table changes what stored bytes stand for.
    return kHardValues[choices.below(std::size(kHardValues))];
}

std::unique_ptr<Matrix> hardMatrix(Choices& choices, std::int32_t rows, std::int32_t cols)
{
    auto m = std::make_unique<Matrix>(rows, cols);
    // Decided once for the whole matrix, as is the share of zeros, 0 to 59 percent. A byte source
    // already dry here answers 0 throughout: integers is true, no zeros are drawn, and every entry
    // becomes -9.
    const bool integers = choices.percent(40);
    const std::uint32_t zeroChance = choices.below(60);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < cols; ++j) {
            if (choices.percent(zeroChance)) {
                m->Entries[i][j] = choices.percent(50) ? 0.0 : -0.0;
            } else {
                m->Entries[i][j] = integers ? double(choices.between(-9, 9)) : hardValue(choices);
            }
        }
    }
    // Written around SetCell: the size constructor's cached 0.0 no longer holds.
    m->DeterminantStale = 1;
    return m;
}

LibraryStep drawStep(Choices& choices, std::size_t poolSize)
{
    LibraryStep step;
    step.operation = LibraryOperation(choices.below(std::uint32_t(LibraryOperation::Count)));
    // The pool must not be empty: below(0) answers 0, which would then index nothing.
    step.left = choices.below(std::uint32_t(poolSize));
    step.right = choices.below(std::uint32_t(poolSize));
    // Drawn whether or not the operation uses it, like the other fields, so changing the operation
    // byte leaves the meaning of the later bytes alone.
    step.number = hardValue(choices);
    step.other = hardValue(choices);
    // Reaches past both ends on purpose: for a 40x40 operand the last index is 39, so -1, 40 and
    // 41 lie outside.
    step.row = choices.between(-1, 41);
    step.col = choices.between(-1, 41);
    for (std::int32_t* size : {&step.factorL, &step.factorU}) {
        // Of eight draws, 0 to 4 give a zero factor of the right order, 5 and 6 a filled one, and
        // 7 a free size that often does not fit.
        const std::uint32_t kind = choices.below(8);
        *size = kind < 5 ? kZeroFactor : kind < 7 ? kFilledFactor : choices.between(0, 41);
    }
    step.seed = choices.bits();
    return step;
}

LibraryOutcome runStep(const LibraryStep& step, MatrixPool& pool)
{
    LibraryOutcome outcome;
    try {
        // Fills the outcome by reference, so whatever was stored before a throw, the targets above
        // all, is returned along with the error.
        run(step, pool, outcome);
    } catch (...) {
        outcome.error = describeCurrentException();
    }
    return outcome;
}

} // namespace reliability
