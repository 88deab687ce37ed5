/*
 * Carries the window's two-operand arithmetic from the operator buttons to the result of "=". An
 * operator button reads the editor as the first operand and notes the operation; "=" reads the
 * editor again, picks a job for the operands' kinds and the mode, and hands it to runCommand. The
 * jobs hold references to the operands, so these have to stay alive until runCommand returns.
 * FirstOperand, SecondOperand and PendingOperation keep their values between clicks, which lets a
 * further "=" repeat the operation.
 */
#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/form/pending_text.h"

#include <stdexcept>
#include <utility>

namespace workspace {
namespace {

using mathmatrix::MatrixObject;
using mathmatrix::Progress;
using Job = std::function<std::unique_ptr<MatrixObject>(const Progress&)>;

// The cell of the dispatch table for the operands' kinds and the operation; an empty job for
// a cell that computes nothing.
Job operationFor(const MatrixObject& first, const MatrixObject& second, Operation operation)
{
    if (isMatrix(first) && isMatrix(second)) {
        const auto& f = asMatrix(first);
        const auto& s = asMatrix(second);
        switch (operation) {
        case Operation::Sum:
            return [&](const Progress& p) { return f.Add(s, p); };
        case Operation::Difference:
            return [&](const Progress& p) { return f.Subtract(s, p); };
        case Operation::Product:
            return [&](const Progress& p) { return f.Multiply(s, p); };
        case Operation::Quotient:
            return [&](const Progress& p) { return f.Divide(s, p); };
        case Operation::None:
            break;
        }
        return {};
    }
    if (isSingle(first) && isSingle(second)) {
        const auto& f = asSingle(first);
        const auto& s = asSingle(second);
        switch (operation) {
        case Operation::Sum:
            return [&](const Progress&) { return f.Add(s); };
        case Operation::Difference:
            return [&](const Progress&) { return f.Subtract(s); };
        case Operation::Product:
            return [&](const Progress&) { return f.Multiply(s); };
        case Operation::Quotient:
            return [&](const Progress&) { return f.Divide(s); };
        case Operation::None:
            break;
        }
        return {};
    }
    if (isMatrix(first)) {
        const auto& f = asMatrix(first);
        // The number is copied into the job, while the matrix is only referred to.
        const double number = asSingle(second).Value;
        // A matrix and a number can be multiplied or divided; their sum or difference gets the
        // empty job.
        if (operation == Operation::Product) {
            return [&f, number](const Progress&) { return f.MultiplyByNumber(number); };
        }
        if (operation == Operation::Quotient) {
            return [&f, number](const Progress&) { return f.DivideByNumber(number); };
        }
        return {};
    }
    const auto& s = asMatrix(second);
    const double number = asSingle(first).Value;
    // With the number first only the product is left, computed with the operands exchanged: 2 * A
    // runs A.MultiplyByNumber(2), and 2 / A computes nothing.
    if (operation == Operation::Product) {
        return [&s, number](const Progress&) { return s.MultiplyByNumber(number); };
    }
    return {};
}

// The same table in exact mode: each operand enters as its exact value, converted inside the
// job (a large matrix of doubles takes a while).
Job exactOperationFor(const MatrixObject& first, const MatrixObject& second, Operation operation)
{
    const bool firstMatrix = hasMatrixShape(first);
    const bool secondMatrix = hasMatrixShape(second);
    // Two matrices or two numbers allow each operation but None; a mixed pair allows the product,
    // and the quotient only with the matrix first. So A / 2 passes, while 2 / A and A + 2 do not.
    const bool computes =
        firstMatrix == secondMatrix
            ? operation != Operation::None
            : operation == Operation::Product || (firstMatrix && operation == Operation::Quotient);
    // The refusal has to come here, since the job's branches below take for granted that the pair
    // computes something.
    if (!computes) {
        return {};
    }
    return [&first, &second, operation](const Progress& p) -> std::unique_ptr<MatrixObject> {
        const ExactOperand f(first);
        const ExactOperand s(second);
        if (f.isMatrix() && s.isMatrix()) {
            const exact::RationalMatrix& a = f.matrix();
            const exact::RationalMatrix& b = s.matrix();
            switch (operation) {
            case Operation::Sum:
                return std::make_unique<ExactMatrix>(a.Add(b, p));
            case Operation::Difference:
                return std::make_unique<ExactMatrix>(a.Subtract(b, p));
            case Operation::Product:
                return std::make_unique<ExactMatrix>(a.Multiply(b, p));
            // This is the quotient: None was turned away by the computes test.
            default:
                return std::make_unique<ExactMatrix>(a.Divide(b, p));
            }
        }
        if (!f.isMatrix() && !s.isMatrix()) {
            const exact::Rational& a = f.number();
            const exact::Rational& b = s.number();
            switch (operation) {
            case Operation::Sum:
                return std::make_unique<ExactSingle>(a.Add(b));
            case Operation::Difference:
                return std::make_unique<ExactSingle>(a.Subtract(b));
            case Operation::Product:
                return std::make_unique<ExactSingle>(a.Multiply(b));
            default:
                return std::make_unique<ExactSingle>(a.Divide(b));
            }
        }
        // For a matrix followed by a number, what is no product can only be a quotient here.
        if (f.isMatrix()) {
            return std::make_unique<ExactMatrix>(operation == Operation::Product
                                                     ? f.matrix().MultiplyByNumber(s.number(), p)
                                                     : f.matrix().DivideByNumber(s.number(), p));
        }
        return std::make_unique<ExactMatrix>(s.matrix().MultiplyByNumber(f.number(), p));
    };
}

// "Product of 3000 x 2000 and 2000 x 3000", for the progress dialog.
std::string jobText(const MatrixObject& first, const MatrixObject& second, Operation operation)
{
    static constexpr const char* kNames[] = {"", "Sum", "Difference", "Product", "Quotient"};
    // The operation's numeric value is the index, so the names have to stay in the enumeration's
    // order.
    return std::string(kNames[static_cast<int>(operation)]) + " of " + shapeText(first) + " and " +
           shapeText(second);
}

} // namespace

void TFormMain::BtnPlusClick()
{
    operatorClick(Operation::Sum);
}

void TFormMain::BtnMinClick()
{
    operatorClick(Operation::Difference);
}

void TFormMain::BtnMultClick()
{
    operatorClick(Operation::Product);
}

void TFormMain::BtnDivClick()
{
    operatorClick(Operation::Quotient);
}

void TFormMain::operatorClick(Operation operation)
{
    FirstOperand = ReadEditor();
    // A second operand left by an earlier "=" would make the next one repeat instead of reading
    // the editor for it, so it is dropped here. One that IsStored recognises stays, and the next
    // "=" takes it as the right-hand operand.
    if (SecondOperand && !IsStored(SecondOperand.get())) {
        SecondOperand.reset();
    }
    PendingOperation = static_cast<std::uint8_t>(operation);
    static constexpr char kSymbols[] = {' ', '+', '-', '*', '/'};
    StatusBar1.setText(StatusBar::Part::Pending,
                       pendingOperationText(*FirstOperand, kSymbols[static_cast<int>(operation)],
                                            m_platform.decimalSeparator()));
}

void TFormMain::BtnIsClick()
{
    if (!FirstOperand) {
        return;
    }
    // Kept aside so that a cancelled computation leaves the state as it was before "=".
    std::unique_ptr<MatrixObject> previousFirst;
    // A second operand still held means that "=" repeats: for 10 - 3 the first "=" reads 3 as the
    // second operand and shows 7; the next one reads 7 as the first operand, keeps the 3 and shows
    // 4.
    const bool repeating = SecondOperand != nullptr;
    if (!repeating) {
        SecondOperand = ReadEditor();
    } else {
        // ReadEditor runs before the exchange, so a reading that throws leaves FirstOperand as it
        // was.
        previousFirst = std::exchange(FirstOperand, ReadEditor());
    }
    const auto operation = static_cast<Operation>(PendingOperation);
    // The mode decides the library; an exact operand left from exact mode enters the floating
    // mode as doubles.
    std::unique_ptr<MatrixObject> firstInDoubles;
    std::unique_ptr<MatrixObject> secondInDoubles;
    // These point at the operands themselves or at their copies in doubles, which live to the end
    // of this method and so outlast the job.
    const MatrixObject* first = FirstOperand.get();
    const MatrixObject* second = SecondOperand.get();
    const bool exactMode = CBExact.checked();
    if (!exactMode && isExact(*first)) {
        firstInDoubles = floatingValueOf(*first);
        first = firstInDoubles.get();
    }
    if (!exactMode && isExact(*second)) {
        secondInDoubles = floatingValueOf(*second);
        second = secondInDoubles.get();
    }
    const Job job = exactMode ? exactOperationFor(*first, *second, operation)
                              : operationFor(*first, *second, operation);
    // A cancelled "=" leaves the operation pending, as it was before.
    bool cancelled = false;
    // The operand just read from the editor is the one given, so the Undo record holds what the
    // editor had before the result.
    Command command{
        .describe =
            [&](const MatrixObject*) { return jobText(*FirstOperand, *SecondOperand, operation); },
        .given = repeating ? FirstOperand.get() : SecondOperand.get(),
        .onCancel =
            [&] {
                cancelled = true;
                if (repeating) {
                    FirstOperand = std::move(previousFirst);
                } else {
                    // Null again, so that the next "=" reads the editor for it instead of taking
                    // the click for a repetition.
                    SecondOperand.reset();
                }
            }};
    if (job) {
        command.compute = [&job](MatrixObject*, const Progress& progress) { return job(progress); };
    }
    // Every quotient is unguarded: its refusals reach the window's default error box.
    runCommand(operation == Operation::Quotient ? policy::kEvaluateQuotient : policy::kEvaluate,
               command);
    // An exception that leaves runCommand, such as a quotient's refusal, skips this step too, and
    // the pending text stays.
    if (!cancelled) {
        StatusBar1.clear(StatusBar::Part::Pending);
    }
}

} // namespace workspace
