// main/steps/: the steps of an elimination as data, and their text, HTML and LaTeX forms.
//
// A trace is what one elimination did, in the numbers it computed with: every elementary row
// operation in order, each with the matrix after it and the control column carried alongside.
// The procedures that record it (main/steps/triangular_steps.h, gauss_jordan_steps.h and
// reduced_echelon_steps.h, on the elimination of forward_elimination.h) are generic over their
// arithmetic, so the same code runs on the floating library's doubles and on exact rationals;
// main/steps/document.h turns a trace into texts for the window and the formats.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace workspace::steps {

// What the steps compute.
enum class Procedure : std::uint8_t
{
    Triangular,    // the triangular form, as Tri computes it
    Determinant,   // the determinant, as Det computes it
    Inverse,       // Gauss-Jordan on [A | E]
    Solve,         // Gauss-Jordan on [A | B]
    ReducedEchelon // Gauss-Jordan on the whole matrix
};

// How a column's pivot is chosen.
enum class PivotRule : std::uint8_t
{
    // The diagonal entry (the next row for the reduced echelon form), exchanged only where it
    // is 0 with the first lower row whose entry is not. In the floating mode the keypad's
    // guard applies: where that elimination grows too much or finds no pivot, the keypad
    // takes partial pivoting, and so do the steps.
    Diagonal,
    // The entry of largest magnitude on or below the diagonal, the first such row on a tie
    // (the Function group's pivoting functions). Floating mode only.
    Partial
};

enum class StepKind : std::uint8_t
{
    Start,       // the matrix as given
    Exchange,    // rows target and source exchanged
    Scale,       // row target divided by factor (its pivot)
    AddMultiple, // row target := row target - factor * row source
    // Entries of column `column` (of every column for -1) from row target down set to 0: the
    // rounding residues of a column without a pivot, or below the last pivot row.
    ClearResidues
};

enum class ExchangeReason : std::uint8_t
{
    None,
    ZeroPivot,   // the pivot was 0
    LargestEntry // partial pivoting
};

template <class Number> struct Step
{
    StepKind kind = StepKind::Start;
    std::int32_t target = -1; // rows counted from 0
    std::int32_t source = -1;
    std::int32_t column = -1; // the pivot's column
    Number factor{};
    ExchangeReason reason = ExchangeReason::None;
    // The matrix after the step, row by row (rows x width), and the control values.
    std::vector<Number> entries;
    std::vector<Number> control;
    // Floating mode: per row, the largest magnitude it has held or taken from a pivot row (its
    // control value included), for the control check's relative rule.
    std::vector<double> scales;
};

// Why the keypad's elimination gave way to partial pivoting (floating mode).
enum class Fallback : std::uint8_t
{
    None,
    Growth,          // the entries grew beyond the guard's limit
    NoPivot,         // a column had no pivot
    ZeroDeterminant, // Inv: Det's value is 0
    Singular         // singular to working precision
};

// How the procedure ended.
enum class Ending : std::uint8_t
{
    Done,
    NoPivot, // a column has no pivot: no inverse, no unique solution, det = 0
    // Floating mode: every pivot found, but one within rounding of 0 (the value library's rule
    // for a matrix singular to working precision): no inverse, no unique solution.
    Singular
};

template <class Number> struct DeterminantOutcome
{
    // Det takes an upper triangular matrix's diagonal product without eliminating.
    bool upperTriangular = false;
    std::vector<Number> pivots; // the diagonal after the elimination
    std::int32_t exchanges = 0;
    // The determinant as the steps compute it: the pivots' product (each product rounded in
    // the floating mode), its sign changed for an odd number of exchanges; 0 without a pivot.
    Number value{};
    // Det's closed formula for orders 2 and 3, which is what Det shows there.
    std::optional<Number> formula;
};

template <class Number> struct Trace
{
    Procedure procedure = Procedure::Triangular;
    PivotRule rule = PivotRule::Diagonal; // the rule the steps below follow
    bool exact = false;
    std::int32_t rows = 0;
    std::int32_t columns = 0;   // left of the bar
    std::int32_t augmented = 0; // right of the bar (E or B)
    bool control = false;
    std::vector<Step<Number>> steps;

    Fallback fallback = Fallback::None;
    std::int32_t fallbackColumn = -1; // NoPivot: the column without one; Singular: the pivot's
    double growth = 0.0;              // Growth: largest stored / largest of the operand
    Ending ending = Ending::Done;
    std::int32_t endColumn = -1; // NoPivot: the column without one
    std::optional<DeterminantOutcome<Number>> determinant;
    double tolerance = 0.0; // reduced echelon form, floating: |x| <= tolerance counts as 0
    std::int32_t rank = -1; // reduced echelon form

    std::int32_t width() const { return columns + augmented; }
};

} // namespace workspace::steps
