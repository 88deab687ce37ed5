/*
 * Turns the outcome of an elimination into English sentences and a double into the parts of its
 * text. makeDocument copies the trace's sizes, flags and steps into a StepsDocument and calls
 * describe last; describe then picks the title, notes and ending from those fields and from the
 * outcome values passed beside them. The helpers in the unnamed namespace each supply one sentence
 * or phrase and change nothing. NumberText keeps sign, digits, denominator and exponent apart, so
 * a format can set them its own way or take them joined from plain and magnitude.
 */
#include "main/steps/document.h"

#include "main/steps/joined.h"
#include "main/text/number_text.h"

#include <cmath>
#include <string>

namespace workspace::steps {
namespace {

// Prints n as given. Rows and columns are held counted from 0, so a caller naming one to the
// reader adds 1 first, while sizes and the rank go in unchanged.
std::string count(std::int32_t n)
{
    return std::to_string(n);
}

std::string shape(std::int32_t rows, std::int32_t cols)
{
    return count(rows) + " x " + count(cols);
}

// Who computes the procedure on the keypad or in the Function group, for the notes.
std::string keypadName(Procedure procedure)
{
    switch (procedure) {
    case Procedure::Triangular:
        return "Tri";
    case Procedure::Determinant:
        return "Det";
    case Procedure::Inverse:
        return "Inv";
    // These two share the neutral phrase below. It starts in lower case because fallbackNote puts
    // it in mid-sentence, after "so".
    case Procedure::Solve:
    case Procedure::ReducedEchelon:
        break;
    }
    return "the elimination";
}

// The reduced echelon form needs its own wording because its pivot row can lag behind the column:
// a column without a pivot uses up no row, so the next search starts from the same row, not from
// the diagonal. The other procedures search from the diagonal.
std::string ruleNote(const StepsDocument& d)
{
    const bool echelon = d.procedure == Procedure::ReducedEchelon;
    if (d.rule == PivotRule::Partial) {
        return echelon ? "Pivot: the entry of largest magnitude relative to its row's error "
                         "scale in its column from the next row down (scaled partial "
                         "pivoting), as the Function group's form."
                       : "Pivot: the entry of largest magnitude in its column on or below the "
                         "diagonal (partial pivoting), the first such row on a tie.";
    }
    return echelon ? "Pivot: the first non-zero entry in its column from the next row down; rows "
                     "are exchanged only where the next row's entry is 0."
                   : "Pivot: the diagonal entry; rows are exchanged only where it is 0, with the "
                     "first lower row whose entry is not.";
}

std::string orderNote(Procedure procedure)
{
    switch (procedure) {
    case Procedure::Triangular:
        return "Triangular form as Tri computes it: below the diagonal column by column, each row "
               "Rp := Rp - f·Ri with f = a(p,i) / a(i,i); the entries below the diagonal keep "
               "what the subtraction leaves.";
    case Procedure::Determinant:
        return "Determinant as Det computes it: the elimination of Tri, then the product of the "
               "pivots, its sign changed for every row exchange.";
    case Procedure::Inverse:
        return "Gauss-Jordan on [A | E]: below the pivots column by column, then from the last "
               "pivot up, each pivot row divided by its pivot and its column cleared above it. "
               "The right part ends as the inverse.";
    case Procedure::Solve:
        return "Gauss-Jordan on [A | B]: below the pivots column by column, then from the last "
               "pivot up, each pivot row divided by its pivot and its column cleared above it. "
               "The right part ends as the solution X of A·X = B.";
    case Procedure::ReducedEchelon:
        return "Gauss-Jordan, column by column: the pivot row divided by its pivot, then its "
               "column cleared in every other row; a column without a pivot is passed over.";
    }
    return {};
}

// An empty result means there was no fallback, and describe then adds no note. growth is read for
// Growth alone, column for NoPivot and Singular alone; for the other cases their values don't
// matter. Column 1 here reads as "column 2" in the text.
std::string fallbackNote(const StepsDocument& d, Fallback fallback, std::int32_t column,
                         double growth, char separator)
{
    const std::string who = keypadName(d.procedure);
    switch (fallback) {
    case Fallback::None:
        return {};
    case Fallback::Growth:
        return "Without a pivot search the entries grow by a factor of " +
               numberToText(growth, separator) +
               " (more than 2^32), which costs the results "
               "most of their digits, so " +
               who + " takes partial pivoting instead; these are its steps.";
    case Fallback::NoPivot:
        return "Without a pivot search column " + count(column + 1) + " has no pivot, so " + who +
               " takes partial pivoting instead; these are its steps.";
    case Fallback::ZeroDeterminant:
        return "Det gives 0 for this matrix, so Inv takes partial pivoting instead; these are its "
               "steps.";
    case Fallback::Singular:
        return "Without a pivot search the pivot of column " + count(column + 1) +
               " is within rounding of 0, so " + who +
               " takes partial pivoting instead; these are its steps.";
    }
    return {};
}

// column matters only when the procedure stopped early, rank only for the reduced echelon form.
std::string endingText(const StepsDocument& d, Ending ending, std::int32_t column,
                       std::int32_t rank)
{
    // Built before the procedure is looked at, so it also gets a text when the ending is Done; the
    // branches below use it only for an early stop. The bound it quotes is tiny: for n = 3, 16 · 3
    // · 2^-53 is about 5.3E-15 times the row's scale.
    const std::string where =
        ending == Ending::Singular
            ? "The pivot of column " + count(column + 1) +
                  " is within rounding of 0 (at most 16 · n · 2^-53 times its row's scale), so "
                  "the matrix counts as singular to working precision"
            : "Column " + count(column + 1) + " has no pivot";
    switch (d.procedure) {
    case Procedure::Triangular:
        return "The last matrix is the triangular form.";
    case Procedure::Determinant:
        // Only a missing pivot gets a sentence here. Otherwise the ending stays empty, and the
        // value is carried by the document's DeterminantLine.
        return ending == Ending::NoPivot ? where + ": the determinant is 0." : std::string();
    case Procedure::Inverse:
        return ending != Ending::Done
                   ? where + ": A is singular and has no inverse."
                   : "The left part is E, so the right part is the inverse of A.";
    case Procedure::Solve:
        return ending != Ending::Done
                   ? where + ": A is singular, so A·X = B has no unique solution."
                   : "The left part is E, so the right part is the solution X of A·X = B.";
    case Procedure::ReducedEchelon:
        return "The last matrix is the reduced row echelon form; its rank is " + count(rank) + ".";
    }
    return {};
}

} // namespace

// Digits "5" with denominator "3" give "5/3"; digits "1.5" with exponent "-7" give "1.5E-7". The
// exponent brings its own sign, and a default NumberText gives "0".
std::string NumberText::magnitude() const
{
    std::string text = digits;
    if (!denominator.empty()) {
        text += "/" + denominator;
    }
    if (!exponent.empty()) {
        text += "E" + exponent;
    }
    return text;
}

std::string NumberText::plain() const
{
    return negative ? joined("-", magnitude()) : magnitude();
}

// Splits the text rather than the value, so the parts joined again read the same as numberToText's
// result. "-1.5E-7" becomes negative, digits "1.5", exponent "-7". The denominator stays empty.
NumberText numberText(double x, char decimalSeparator)
{
    const std::string text = numberToText(x, decimalSeparator);
    NumberText parts;
    // A view into text, which has to outlive it; the parts are copied out as strings before
    // returning.
    std::string_view rest = text;
    // Only a leading minus is the number's sign; one after the E stays with the exponent.
    if (!rest.empty() && rest.front() == '-') {
        parts.negative = true;
        rest.remove_prefix(1);
    }
    // Without an E this is npos, and substr(0, npos) then takes all that is left as digits.
    const std::size_t e = rest.find('E');
    parts.digits = std::string(rest.substr(0, e));
    if (e != std::string_view::npos) {
        parts.exponent = std::string(rest.substr(e + 1));
    }
    return parts;
}

// True as well for a document without a control column, since its steps hold no checks.
bool StepsDocument::everyCheckHolds() const
{
    for (const DocumentStep& step : steps) {
        for (const RowCheck& check : step.checks) {
            if (!check.holds) {
                return false;
            }
        }
    }
    return true;
}

std::string procedureName(Procedure procedure)
{
    switch (procedure) {
    case Procedure::Triangular:
        return "Triangular form";
    case Procedure::Determinant:
        return "Determinant";
    case Procedure::Inverse:
        return "Inverse";
    case Procedure::Solve:
        return "Solve A·X = B";
    case Procedure::ReducedEchelon:
        return "Reduced row echelon form";
    }
    return {};
}

// Expects procedure, rule, exact, control and the sizes to be set in d already. Notes are
// appended, not replaced, so a second call on the same document would repeat them.
void describe(StepsDocument& d, Fallback fallback, std::int32_t fallbackColumn, double growth,
              Ending ending, std::int32_t endColumn, std::int32_t rank, double checkTolerance,
              char separator)
{
    switch (d.procedure) {
    // Solve names both sizes, such as "A 3 x 3, B 3 x 1", as its matrix has two parts with a
    // meaning of their own.
    case Procedure::Solve:
        d.title = "Solution of A·X = B, A " + shape(d.rows, d.columns) + ", B " +
                  shape(d.rows, d.augmented);
        break;
    case Procedure::ReducedEchelon:
        d.title = "Reduced row echelon form of a " + shape(d.rows, d.columns) + " matrix";
        break;
    default:
        d.title = procedureName(d.procedure) + " of a " + shape(d.rows, d.columns) + " matrix";
        break;
    }
    // The order of the notes is the order the reader gets: the procedure, its pivot rule, a
    // fallback if there was one, the arithmetic, then the control column.
    d.notes.push_back(orderNote(d.procedure));
    d.notes.push_back(ruleNote(d));
    if (const std::string note = fallbackNote(d, fallback, fallbackColumn, growth, separator);
        !note.empty()) {
        d.notes.push_back(note);
    }
    if (d.exact) {
        d.notes.push_back("Exact mode: every number is a fraction, computed without rounding.");
    } else {
        d.notes.push_back("Floating mode: every value is rounded to a double, as the keypad "
                          "rounds it, and shown with 15 significant digits.");
        if (d.procedure == Procedure::ReducedEchelon) {
            d.notes.push_back("An entry counts as 0 when it is zero to working precision: |x| ≤ "
                              "16 · max(m, n) · 2^-53 · the row's error scale (its largest "
                              "entry in A, or what it took in from pivot rows if more), as "
                              "the Function group's form judges it; such rounding residues "
                              "are set to 0 where a column has no pivot and below the last "
                              "pivot row.");
        }
    }
    // The tolerance is quoted for the floating mode only, since checkRow accepts nothing but a
    // zero difference in the exact mode.
    if (d.control) {
        d.notes.push_back(
            d.exact ? "Control column: each row's sum, carried through the same operations; ✓ "
                      "where it still equals the row's sum."
                    : "Control column: each row's sum, carried through the same operations; ✓ "
                      "where it still equals the row's sum within " +
                          numberToText(checkTolerance, separator) +
                          " of the largest magnitude the row has held, else the difference.");
    }
    d.ending = endingText(d, ending, endColumn, rank);
}

} // namespace workspace::steps
