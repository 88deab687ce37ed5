// The steps as the window and the formats show them: every number as its text, every row's
// control check decided, the notes that say how the elimination went. Made from a Trace by
// makeDocument (main/steps/document_builder.h); read by the plain text, HTML and LaTeX
// formats (main/steps/formats.h) and by the window.
#pragma once

#include "main/steps/trace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace workspace::steps {

// A number's text in parts, so that each format can write it its own way: "-5/3" is negative,
// digits "5", denominator "3"; "1.5E-7" is digits "1.5", exponent "-7". The digits carry the
// editor's decimal separator.
struct NumberText
{
    bool negative = false;
    std::string digits = "0";
    std::string denominator; // empty unless a fraction
    std::string exponent;    // empty unless in E notation

    // "-5/3", "1.5E-7", "0".
    std::string plain() const;
    // The same without the sign.
    std::string magnitude() const;
    bool operator==(const NumberText&) const = default;
};

// The editor's text of x (15 significant digits, numberToText), in parts.
NumberText numberText(double x, char decimalSeparator);

struct RowCheck
{
    bool holds = true;
    NumberText difference; // carried control value minus the row's sum, where it does not hold
};

struct DocumentStep
{
    StepKind kind = StepKind::Start;
    std::int32_t target = -1; // rows and columns counted from 0
    std::int32_t source = -1;
    std::int32_t column = -1;
    NumberText factor;
    ExchangeReason reason = ExchangeReason::None;
    // Det: the exchange changes the determinant's sign.
    bool changesSign = false;

    std::vector<std::vector<NumberText>> rows; // rows x width
    std::vector<NumberText> control;           // one per row, or none
    std::vector<RowCheck> checks;              // one per row with a control column
    std::vector<bool> changed;                 // one per row: the step wrote it
    // The floating mode's entries, rows x width row by row, for "Put into editor".
    std::vector<double> values;
};

// "det = -1 · 3 · 5/3 · 2/5 = -2".
struct DeterminantLine
{
    bool upperTriangular = false;
    bool noPivot = false;              // det = 0: a column without a pivot
    bool negated = false;              // an odd number of exchanges
    std::vector<NumberText> pivots;    // the diagonal after the elimination
    NumberText value;                  // the pivots' product
    std::optional<NumberText> formula; // Det's closed formula, where its value differs
};

struct StepsDocument
{
    Procedure procedure = Procedure::Triangular;
    PivotRule rule = PivotRule::Diagonal;
    bool exact = false;
    std::int32_t rows = 0;
    std::int32_t columns = 0;   // left of the bar
    std::int32_t augmented = 0; // right of the bar
    bool control = false;

    std::string title;              // "Triangular form of a 3 x 3 matrix"
    std::vector<std::string> notes; // the pivot rule, the arithmetic, the fallback
    std::vector<DocumentStep> steps;
    std::optional<DeterminantLine> determinant;
    Ending ended = Ending::Done; // how the procedure ended
    std::string ending;          // what the last matrix is, or why the procedure stopped

    std::int32_t width() const { return columns + augmented; }
    // Whether every control check of every step holds.
    bool everyCheckHolds() const;
};

// What the steps are called: "Triangular form", "Determinant", "Inverse", "Solve A·X = B",
// "Reduced row echelon form".
std::string procedureName(Procedure procedure);

// The parts of a document that depend on the trace's outcome only (not on its numbers).
void describe(StepsDocument& document, Fallback fallback, std::int32_t fallbackColumn,
              double growth, Ending ending, std::int32_t endColumn, std::int32_t rank,
              double checkTolerance, char decimalSeparator);

} // namespace workspace::steps
