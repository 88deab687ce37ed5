// Cell texts <-> numbers.
//
// Conversion accepts: optional blanks, optional sign, digits with at most one decimal
// separator (the separator alone reads as 0), an optional exponent (E or e, optional sign,
// digits), optional blanks. Only the given separator is accepted; no thousands separators.
// A number too large for a double does not convert.
//
// Formatting writes the general format with 15 significant digits: fixed notation for
// 0.0001 <= |x| < 1E15, otherwise d.dddE-x ("9E-5", "1E15", "-1,5E-7"); zero is "0".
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

// Appends the text of value to out (no allocation beyond out's growth); for bulk writing.
void appendNumberText(std::string& out, double value, char decimalSeparator);

// Room for the longest text numberToText writes: "-1.23456789012345E-308" is 22 characters.
inline constexpr std::size_t kNumberTextCapacity = 24;

// Writes the text of value to out (at least kNumberTextCapacity bytes, not terminated) and
// returns its length; writes straight into the caller's storage, without a temporary string.
std::size_t writeNumberText(char* out, double value, char decimalSeparator);

} // namespace workspace
