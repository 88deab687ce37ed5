// main/text/: number texts, the cell reader, the bulk conversion of many cells and UTF-8
// checking.
//
// Cell texts <-> numbers.
//
// Conversion accepts: optional blanks, optional sign, digits with at most one decimal
// separator (the separator alone reads as 0), an optional exponent (E or e, optional sign,
// digits), optional blanks. Only the given separator is accepted; no thousands separators.
// The result is the nearest double. A number too large for a double does not convert, except
// that texts up to "1.79769313486232E308" (how the largest doubles are written) read as the
// largest double; a number too small for a double reads as 0.
//
// Formatting rounds to 15 significant digits and drops trailing zeros, then writes fixed
// notation when the rounded value is 0.0001 <= |x| < 1E15, otherwise d.ddddE-x with no "+"
// and no leading zeros in the exponent: 2 -> "2", 1/3 -> "0.333333333333333", 0.00009 ->
// "9E-5", 999999999999999.9 -> "1E15", -1.5e-7 -> "-1,5E-7" (comma). Zero (also -0) is "0".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace workspace {

// The platform's conversion error: a text that is not a number. Not a std::exception, so
// guarded blocks let it pass to the window's default error box.
class ConversionError
{
public:
    explicit ConversionError(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept { return m_message.c_str(); }

private:
    std::string m_message;
};

std::optional<double> textToNumber(std::string_view text, char decimalSeparator);

// As textToNumber; throws ConversionError "'<text>' is not a valid floating point value".
double textToNumberOrThrow(std::string_view text, char decimalSeparator);

std::string numberToText(double value, char decimalSeparator);

// The shortest text that reads back as exactly value (std::to_chars), with the given decimal
// separator, for the exchange formats that must keep every bit: 0.1 -> "0.1", 1/3 ->
// "0.3333333333333333", 1e-9 -> "1e-09", 2^53 -> "9007199254740992", -0.0 -> "-0",
// 1.5 -> "1,5" (comma). textToNumber reads each such text back to the same double.
std::string exactNumberText(double value, char decimalSeparator);
// Appends the same text to out, for bulk writing.
void appendExactNumberText(std::string& out, double value, char decimalSeparator);

// Appends the text of value to out (no allocation beyond out's growth); for bulk writing.
void appendNumberText(std::string& out, double value, char decimalSeparator);

// Room for the longest text numberToText writes: "-1.23456789012345E-308" is 22 characters.
inline constexpr std::size_t kNumberTextCapacity = 24;

// Writes the text of value to out (at least kNumberTextCapacity bytes, not terminated) and
// returns its length; writes straight into the caller's storage, without a temporary string.
std::size_t writeNumberText(char* out, double value, char decimalSeparator);

} // namespace workspace
