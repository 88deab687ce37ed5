// References for the cell-number conversions of main/text/number_text.h, built on the C library's
// correctly rounded strtod and printf rather than on the workspace's own code.
#pragma once

#include <string>
#include <string_view>

namespace reliability {

// value rounded to 15 significant digits, as a double.
double roundedTo15(double value);

// The general-format text of a finite value: 15 significant digits without trailing zeros,
// fixed notation for 0.0001 <= |x| < 1E15, otherwise d.dddE-x; zero (either sign) is "0".
std::string referenceNumberText(double value, char separator);

// "" when textToNumber and textToNumberOrThrow agree with each other and every text that
// converts gives a finite double; for texts made of digits, signs, E, separators and spaces,
// also that the text converts exactly when it follows the number grammar and to strtod's value
// (a number up to 1.79769313486232E308, the text of the largest double, reads as that double).
std::string findConversionMismatch(std::string_view text, char separator);

// "" when numberToText, appendNumberText and writeNumberText of the finite value agree with
// referenceNumberText and the text converts back to roundedTo15(value), or to the largest
// double where that rounding lies beyond it.
std::string findFormatMismatch(double value, char separator);

} // namespace reliability
