// One operation of the value library on operands of a pool, run so that its outcome can be
// compared between runs: what it returned, what it changed in place, and what it threw.
#pragma once

#include "choices.h"

#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace reliability {

using MatrixPool = std::vector<std::unique_ptr<mathmatrix::Matrix>>;

enum class LibraryOperation
{
    Add,
    Subtract,
    Multiply,
    Divide,
    MultiplyByNumber,
    DivideByNumber,
    ToText,
    Determinant,
    Triangular,
    Transpose,
    Identity,
    DecomposeLU,
    StepForm,
    Solve,
    Inverse,
    ControlColumn,
    RemoveLessThan,
    FillRandomIntegers,
    FillRandomReals,
    Access,
    SingleNumbers,
    Count
};

const char* operationName(LibraryOperation operation);

// DecomposeLU's factors of A's order, all zero as the workspace passes them or filled.
inline constexpr std::int32_t kZeroFactor = -1;
inline constexpr std::int32_t kFilledFactor = -2;

// Everything an operation needs besides the pool, drawn before it runs, so that every run of
// the step does the same.
struct LibraryStep
{
    LibraryOperation operation = LibraryOperation::Add;
    std::size_t left = 0;  // pool index of the operand
    std::size_t right = 0; // pool index of the second operand (also b of StepForm and Solve)
    double number = 0.0;   // the by-number operand, the diagonal, the threshold, a cell value
    double other = 0.0;    // the second single number
    std::int32_t row = 0;  // the cell of Access
    std::int32_t col = 0;
    // The orders of the factors of DecomposeLU, or one of the two codes below; filled
    // factors take their hard values from seed.
    std::int32_t factorL = kZeroFactor;
    std::int32_t factorU = kZeroFactor;
    std::uint64_t seed = 0;
};

// A double from the table of values that arithmetic finds hard: signed zeros, the smallest
// subnormal, 1e-300, 1, 2^53, 1e300, the largest double, small integers, plain fractions.
double hardValue(Choices& choices);
// rows x cols entries: small integers only (the integer product's path), or hard values with
// many zeros.
std::unique_ptr<mathmatrix::Matrix> hardMatrix(Choices& choices, std::int32_t rows,
                                               std::int32_t cols);

LibraryStep drawStep(Choices& choices, std::size_t poolSize);

struct LibraryOutcome
{
    std::string error; // "" or the exception's kind and what()
    // The results; first the in-place targets (DecomposeLU's L and U, StepForm's b, the
    // matrix an in-place operation changes), whose state before the operation is in `targets`.
    std::vector<std::unique_ptr<mathmatrix::Matrix>> matrices;
    std::vector<std::unique_ptr<mathmatrix::Matrix>> targets;
    std::vector<double> numbers;
    std::string text;
};

// Runs the step on pool (a copy of it for each run: Determinant and Inverse refresh their
// operand's cache). The fills depend on the clock, so their entries are checked apart.
LibraryOutcome runStep(const LibraryStep& step, MatrixPool& pool);

} // namespace reliability
