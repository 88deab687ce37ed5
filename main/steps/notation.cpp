/*
 * Spells the parts of a step in the notation asked for, each function returning a new string and
 * keeping no state. The public functions settle the wording, signs and order of the parts, and
 * small helpers supply the spelling of rows, magnitudes, symbols and parentheses. Signs are kept
 * apart from magnitudes throughout, so that a caller can turn a minus into a plus or wrap a
 * negative factor. Prose takes a separate path through wordsIn, which escapes it for the target.
 */
#include "main/steps/notation.h"

#include "main/steps/joined.h"

#include <string>
#include <string_view>

namespace workspace::steps {
namespace {

// Works byte by byte in one pass, so an inserted "&amp;" is not escaped again: "a<b" becomes
// "a&lt;b". The bytes of a multi-byte UTF-8 character are all above ASCII and pass unchanged.
std::string htmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The LaTeX of the UTF-8 symbols the notes and operations use; other text passes with its
// special characters escaped.
std::string latexEscaped(std::string_view text)
{
    // Tried in order at each position. No entry is the beginning of another, so the order does not
    // affect the result; an entry may span several characters, as "⁻¹" does.
    static constexpr std::pair<std::string_view, std::string_view> kSymbols[] = {
        {"·", "$\\cdot$"},      {"✓", "$\\checkmark$"},      {"≤", "$\\le$"},   {"−", "$-$"},
        {"←", "$\\leftarrow$"}, {"↔", "$\\leftrightarrow$"}, {"⁻¹", "$^{-1}$"}, {"‖", "$\\|$"},
    };
    std::string out;
    // i moves on by a whole symbol or by one byte, hence no increment in the loop's head.
    for (std::size_t i = 0; i < text.size();) {
        bool symbol = false;
        for (const auto& [utf8, latex] : kSymbols) {
            if (text.substr(i, utf8.size()) == utf8) {
                out += latex;
                i += utf8.size();
                symbol = true;
                break;
            }
        }
        if (symbol) {
            continue;
        }
        const char c = text[i++];
        switch (c) {
        case '\\':
            // The empty braces end the command, so that a space after it is kept and a letter
            // after it does not join its name.
            out += "\\textbackslash{}";
            break;
        case '{':
        case '}':
        case '$':
        case '&':
        case '#':
        case '%':
        case '_':
            out += '\\';
            out += c;
            break;
        case '^':
            out += "\\textasciicircum{}";
            break;
        case '~':
            out += "\\textasciitilde{}";
            break;
        case '|':
            // Set in math mode, as are < and > below, because LaTeX's default text font encoding
            // prints other characters in their place.
            out += "$|$";
            break;
        case '<':
            out += "$<$";
            break;
        case '>':
            out += "$>$";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Digits in math mode: a decimal comma must not be spaced as punctuation.
std::string latexDigits(std::string_view digits)
{
    // "1,5" becomes "1{,}5"; the braces make the comma an ordinary symbol.
    std::string out;
    for (const char c : digits) {
        if (c == ',') {
            out += "{,}";
        } else {
            out += c;
        }
    }
    return out;
}

// The number without its sign, for math mode. A denominator takes precedence over an exponent;
// with neither, the digits stand alone.
std::string latexMagnitude(const NumberText& n)
{
    if (!n.denominator.empty()) {
        return "\\frac{" + latexDigits(n.digits) + "}{" + n.denominator + "}";
    }
    if (!n.exponent.empty()) {
        return latexDigits(n.digits) + " \\cdot 10^{" + n.exponent + "}";
    }
    return latexDigits(n.digits);
}

// Leaves n.negative to the caller, which decides how the sign is shown.
std::string magnitudeIn(const NumberText& n, Notation notation)
{
    switch (notation) {
    case Notation::Plain:
        return n.magnitude();
    case Notation::Html:
        return htmlEscaped(n.magnitude());
    case Notation::Latex:
        return latexMagnitude(n);
    }
    return {};
}

// For a factor standing before "·" or after "/". An exponent form is itself a product and needs
// parentheses in every notation; a fraction needs them only where it is written with a slash,
// since \frac already groups its parts.
bool needsParentheses(const NumberText& n, Notation notation)
{
    return !n.exponent.empty() || (notation != Notation::Latex && !n.denominator.empty());
}

// \left and \right make the parentheses grow to the height of a fraction.
std::string parenthesized(const std::string& text, Notation notation)
{
    return notation == Notation::Latex ? "\\left(" + text + "\\right)" : "(" + text + ")";
}

// The spaces around a symbol belong to its string, so callers join the parts without adding any.
struct Symbols
{
    const char* assign;
    const char* exchange;
    const char* minus;
    const char* times;
};

Symbols symbolsOf(Notation notation)
{
    if (notation == Notation::Latex) {
        return {" \\leftarrow ", " \\leftrightarrow ", " - ", " \\cdot "};
    }
    return {" ← ", " ↔ ", " − ", "·"};
}

// i counts from 0, the printed row from 1.
std::string rowIn(std::int32_t i, Notation notation)
{
    const std::string n = std::to_string(i + 1);
    switch (notation) {
    case Notation::Plain:
        return "R" + n;
    case Notation::Html:
        return "R<sub>" + n + "</sub>";
    case Notation::Latex:
        return "R_{" + n + "}";
    }
    return {};
}

// Words placed after a formula. In LaTeX \text leaves math mode, which is what lets latexEscaped's
// own $...$ symbols work inside it.
std::string wordsInMath(const std::string& words, Notation notation)
{
    return notation == Notation::Latex ? "\\quad\\text{" + latexEscaped(words) + "}"
                                       : joined(" ", wordsIn(words, notation));
}

// A signed factor as it stands after "/" (5, (−5), (1/3)) or, in a product of factors, after
// "·" (5, (−5), 1/3).
enum class Operand
{
    Divisor,
    ProductFactor
};

// A negative factor is parenthesized whatever its form: −5 gives (−5). For a positive one the
// place decides: 1/3 is (1/3) as a divisor but 1/3 in a product, while an exponent form has
// parentheses in both.
std::string signedFactorIn(const NumberText& n, Notation notation, Operand operand)
{
    std::string text = magnitudeIn(n, notation);
    if (n.negative) {
        const char* minus = notation == Notation::Latex ? "-" : "−";
        return parenthesized(minus + text, notation);
    }
    const bool fraction = !n.denominator.empty() && n.exponent.empty();
    if (operand == Operand::ProductFactor && fraction) {
        return text;
    }
    return needsParentheses(n, notation) ? parenthesized(text, notation) : text;
}

} // namespace

std::string numberIn(const NumberText& number, Notation notation)
{
    std::string magnitude = magnitudeIn(number, notation);
    if (!number.negative) {
        return magnitude;
    }
    // HTML gets the true minus sign; the ASCII hyphen serves plain text and is set as a minus by
    // LaTeX's math mode.
    return (notation == Notation::Html ? "−" : "-") + magnitude;
}

std::string operationIn(const DocumentStep& step, Notation notation)
{
    const Symbols s = symbolsOf(notation);
    const std::string target = rowIn(step.target, notation);
    switch (step.kind) {
    case StepKind::Start:
        return notation == Notation::Latex ? "\\text{Start}" : "Start";
    case StepKind::Exchange: {
        std::string why = step.reason == ExchangeReason::ZeroPivot
                              ? "(pivot is 0"
                              : "(largest entry of column " + std::to_string(step.column + 1);
        // Closes the parenthesis opened in why, so both branches above must leave it open.
        why += step.changesSign ? "; det changes sign)" : ")";
        return target + s.exchange + rowIn(step.source, notation) + wordsInMath(why, notation);
    }
    case StepKind::Scale:
        return target + s.assign + target + " / " +
               signedFactorIn(step.factor, notation, Operand::Divisor);
    case StepKind::AddMultiple: {
        // The step subtracts factor times the source row, so a negative factor is shown as an
        // addition of its magnitude: factor −2 gives "R2 ← R2 + 2·R1".
        NumberText magnitude = step.factor;
        magnitude.negative = false;
        const char* sign = step.factor.negative ? " + " : s.minus;
        std::string term = rowIn(step.source, notation);
        // A factor of 1 is left out: "R2 ← R2 − R1".
        if (magnitude.plain() != "1") {
            const std::string factor = magnitudeIn(magnitude, notation);
            term =
                (needsParentheses(magnitude, notation) ? parenthesized(factor, notation) : factor) +
                s.times + term;
        }
        return target + s.assign + target + sign + term;
    }
    case StepKind::ClearResidues: {
        const bool latex = notation == Notation::Latex;
        // The LaTeX phrase lies within \text, so the row name has to return to math mode by its
        // own dollars.
        const std::string row = latex ? "$" + target + "$" : target;
        // A negative column means that whole rows were cleared, from the target row down, rather
        // than one column.
        const std::string what = step.column < 0
                                     ? joined(row, " and below: rounding residues set to 0")
                                     : joined("Column ", std::to_string(step.column + 1), " from ",
                                              row, " down: rounding residues set to 0");
        return latex ? joined("\\text{", what, "}") : what;
    }
    }
    return {};
}

std::string determinantIn(const DeterminantLine& line, Notation notation)
{
    const Symbols s = symbolsOf(notation);
    const std::string det = notation == Notation::Latex ? "\\det A = " : "det = ";
    const std::string value = numberIn(line.value, notation);
    // Without a pivot in some column there is no product to show, only the value.
    if (line.noPivot) {
        return det + value;
    }
    std::string product;
    // The sign from the row exchanges leads the product as a factor of its own, and needs no
    // parentheses in first place.
    if (line.negated) {
        product = notation == Notation::Latex ? "-1" : "−1";
    }
    for (const NumberText& pivot : line.pivots) {
        if (!product.empty()) {
            product += notation == Notation::Latex ? s.times : " · ";
        }
        product += signedFactorIn(pivot, notation, Operand::ProductFactor);
    }
    std::string text = det + product + " = " + value;
    if (line.formula) {
        const std::string order = std::to_string(line.pivots.size());
        // The LaTeX text is closed before the number and reopened for the last parenthesis,
        // because numberIn's LaTeX needs math mode.
        text += notation == Notation::Latex
                    ? "\\quad\\text{(Det's closed formula for order " + order + ": }" +
                          numberIn(*line.formula, notation) + "\\text{)}"
                    : " (Det's closed formula for order " + order + ": " +
                          numberIn(*line.formula, notation) + ")";
    }
    return text;
}

std::string wordsIn(const std::string& text, Notation notation)
{
    switch (notation) {
    case Notation::Plain:
        return text;
    case Notation::Html:
        return htmlEscaped(text);
    case Notation::Latex:
        return latexEscaped(text);
    }
    return {};
}

} // namespace workspace::steps
