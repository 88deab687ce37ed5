// The steps of a procedure on a matrix, as a document: the floating mode on the value
// library's doubles, the exact mode on the exact library's rationals.
#pragma once

#include "exact/exact.h"
#include "main/steps/document.h"
#include "main/steps/trace.h"
#include "mathmatrix/mathmatrix.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace workspace::steps {

// Steps are for matrices a person reads: A up to 12 x 12, and for Solve and the reduced
// echelon form up to 12 columns more on the right.
inline constexpr std::int32_t kMaxStepsSize = 12;
// And the exact mode's numbers up to 100 digits in numerator and denominator: the steps of a
// 12 x 12 inverse of such numbers are some 60 MB of text.
inline constexpr std::size_t kMaxStepsDigits = 100;

// The floating mode's control checks hold within this much of a row's largest magnitude
// (the clean-up's default threshold) unless the request says otherwise.
inline constexpr double kDefaultCheckTolerance = 1e-6;

struct StepsRequest
{
    Procedure procedure = Procedure::Triangular;
    PivotRule rule = PivotRule::Diagonal;
    bool control = true;
    double checkTolerance = kDefaultCheckTolerance;
    char decimalSeparator = '.';
};

// Refuses, with std::length_error naming the limit and the size, a matrix larger than steps
// are made for: "Steps are shown for matrices of up to 12 x 12 (with the right-hand sides of
// Solve and the reduced echelon form: up to 12 x 24); this one is 20 x 20.".
void requireStepsSize(Procedure procedure, std::int32_t rows, std::int32_t cols);

// The steps of request.procedure on a (for Solve, a is A and b is B; elsewhere b is unused
// and may be null). Throws what the procedure refuses (std::logic_error "This matrix isn't
// square.", the size limit), FloatingPointError on overflow, Cancelled when progress asks to
// stop.
StepsDocument floatingSteps(const StepsRequest& request, const mathmatrix::Matrix& a,
                            const mathmatrix::Matrix* b, const mathmatrix::Progress& progress);

// The same in the exact mode: every number a fraction, every control check holding. Throws
// what the procedure refuses, std::length_error for a number beyond kMaxStepsDigits ("Steps
// are shown for numbers of up to 100 digits above and below the fraction bar; row 1, column 2
// has 201."), exact::Cancelled when progress asks to stop.
StepsDocument exactSteps(const StepsRequest& request, const exact::RationalMatrix& a,
                         const exact::RationalMatrix* b, const mathmatrix::Progress& progress);

// Refuses a matrix that cannot be [A | B] for Solve (no column beyond A), as splitSystem.
void requireSystem(std::int32_t rows, std::int32_t cols);

// The editor's matrix as [A | B] for Solve: A is its first `rows` columns, B the rest.
// Throws std::invalid_argument when it has no column beyond A:
// "Solve takes the editor as [A | B]: 3 rows and more than 3 columns; it holds 3 x 3."
void splitSystem(const mathmatrix::Matrix& editor, std::unique_ptr<mathmatrix::Matrix>& a,
                 std::unique_ptr<mathmatrix::Matrix>& b);
void splitSystem(const exact::RationalMatrix& editor, exact::RationalMatrix& a,
                 exact::RationalMatrix& b);

} // namespace workspace::steps
