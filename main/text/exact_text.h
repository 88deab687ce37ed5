// Cell texts of exact mode: what a cell reads as, the refusal of a text that is no number, and
// the decimal value that the tool tip and the status bar add to a fraction.
//
// A cell reads as Rational::parse reads it (integers, exact decimals with either separator and
// an exponent, fractions "p/q"), a cell of blanks or none at all as 0; every other text is
// refused, never read as 0, so that a typo cannot silently become a number.
#pragma once

#include "exact/exact.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace workspace {

// A cell text that is no number, in exact mode: what() names the cell, counted from 1, and
// quotes the text (cut after kQuotedTextLength characters): Row 2, column 3: "abc" is not a
// number. A std::exception, so a guarded block shows it; it is thrown before anything changes.
class CellTextError : public std::invalid_argument
{
public:
    CellTextError(int col, int row, std::string_view text);
};
inline constexpr std::size_t kQuotedTextLength = 40;

// The number a cell text stands for in exact mode; nothing for a text that is none.
std::optional<exact::Rational> readExactText(std::string_view text);

// The digits the exponents of text stand for: the sum of |e| over its "e" or "E" parts
// (saturated at 10^9 each), which a reading of it writes out in full: "1e99999" is 8 bytes
// and a number of 100000 digits. A few such cells are fine; a table of them would fill the
// memory before any computation could refuse its size, so the editor limits their sum.
std::int64_t exponentDigits(std::string_view text);
inline constexpr std::int64_t kMostExponentDigits = 10'000'000;

// The decimal text of value (15 significant digits, Rational::decimalText) with the locale's
// decimal separator: -1/3 -> "-0,333333333333333" under a comma.
std::string exactDecimalText(const exact::Rational& value, char decimalSeparator);

// What the tool tip and the status bar show of a cell in exact mode: the text, and where its
// decimal value reads differently, " = " and that value: "-1/3 = -0.333333333333333",
// "7" stays "7"; a text that is no number stays as it is.
std::string exactCellDescription(std::string_view text, char decimalSeparator);

} // namespace workspace
