/*
 * Checks the workspace's number reading and writing against models built on the C library.
 * findConversionMismatch compares the two readers with each other and then, for texts of plain
 * grammar characters, with referenceValue. findFormatMismatch compares the three writers with
 * referenceNumberText and reads the text back. Both stop at the first difference and describe it.
 * referenceValue hands strtod a '.', so the numeric locale in force must use that as its decimal
 * point.
 */
#include "number_text_check.h"

#include "main/text/number_text.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace reliability {
namespace {

// The largest double, 1.7976931348623157e308, rounded to 15 digits. It lies beyond the double
// range, so it needs a long double with a wider exponent range.
constexpr long double kLargestText = 1.79769313486232e308L;

// Direct comparison stays defined for negative char values, for which std::isdigit is not.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The characters whose meaning the grammar fixes; only texts made of them are held to the
// exact acceptance rule (what else counts as a blank is the platform's choice).
bool onlyGrammarCharacters(std::string_view text, char separator)
{
    for (const char c : text)
        if (!isDigit(c) && c != '+' && c != '-' && c != 'e' && c != 'E' && c != ' ' && c != '.' &&
            c != ',' && c != separator)
            return false;
    return true;
}

// Some(value) when text is a number of the grammar, None when it is not or does not fit a
// double.
std::optional<double> referenceValue(std::string_view text, char separator)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    // Collects the text in strtod's spelling while the grammar is checked: with ',' as separator,
    // "-1,5" becomes "-1.5".
    std::string number;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    std::size_t mantissaDigits = 0;
    for (; i < end && isDigit(text[i]); ++i, ++mantissaDigits)
        number += text[i];
    bool separatorSeen = false;
    if (i < end && text[i] == separator) {
        separatorSeen = true;
        number += '.';
        for (++i; i < end && isDigit(text[i]); ++i, ++mantissaDigits)
            number += text[i];
    }
    // A separator without digits passes, so "," goes on to read as 0, while "", "-" and "e5" are
    // refused.
    if (mantissaDigits == 0 && !separatorSeen)
        return std::nullopt;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        number += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            number += text[i++];
        std::size_t exponentDigits = 0;
        for (; i < end && isDigit(text[i]); ++i, ++exponentDigits)
            number += text[i];
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Leftover characters refuse the whole text: "1 2" stops at the blank, and "1.5" stops at the
    // point when the separator is ','.
    if (i != end)
        return std::nullopt;
    // Reached only after the exponent has been checked, so ",e3" is also 0 but ",e" is refused.
    if (mantissaDigits == 0)
        return 0.0; // the separator alone
    // strtod sets errno only on an error, so an old value must be cleared first. Underflow may
    // report ERANGE too; the isinf test keeps 1e-400 a valid number near zero.
    errno = 0;
    const double value = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value)) {
        // The largest doubles are shown as 1.79769313486232E308, just beyond the double range;
        // up to that text a number reads as the largest double, so that what the editor shows
        // survives the next reading.
        const long double wide = std::strtold(number.c_str(), nullptr);
        // 1.79769313486232e308 passes and becomes the largest double, while 1.8e308 is refused.
        // The infinite value still carries the sign that copysign needs.
        if (std::fabs(wide) <= kLargestText)
            return std::copysign(std::numeric_limits<double>::max(), value);
        return std::nullopt;
    }
    return value;
}

std::string describe(double value)
{
    // 17 significant digits tell any two different doubles apart in a message.
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

} // namespace

double roundedTo15(double value)
{
    // One digit before the point and 14 after it make 15. Rounding up near the largest double can
    // give infinity, which findFormatMismatch handles.
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.14e", value);
    return std::strtod(buffer.data(), nullptr);
}

std::string referenceNumberText(double value, char separator)
{
    // Returning early also drops the sign of negative zero.
    if (value == 0.0)
        return "0";
    // Rounding comes before the choice of notation, since it can raise the exponent:
    // 999999999999999.9 becomes 1.00000000000000e+15 and is written "1E15".
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.14e", value);
    const std::string_view scientific = buffer.data();
    const bool negative = scientific.front() == '-';
    const std::size_t mantissaStart = negative ? 1 : 0;
    const std::size_t exponentAt = scientific.find('e');
    std::string digits;
    for (std::size_t i = mantissaStart; i < exponentAt; ++i)
        if (isDigit(scientific[i]))
            digits += scientific[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(buffer.data() + exponentAt + 1); // x = d.ddd x 10^exponent
    const int e = exponent + 1;                                     // x = 0.dddd x 10^e
    const auto count = static_cast<int>(digits.size());

    std::string text = negative ? "-" : "";
    // With ',' as separator, 1234.5 has digits 12345 and e = 4, giving "1234,5"; 0.00012 has e =
    // -3, giving "0,00012"; 1200 has digits 12 and e = 4, so two zeros are appended. 1.5e-5 has e
    // = -4 and becomes "1,5E-5".
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            text += '0';
            text += separator;
            text.append(static_cast<std::size_t>(-e), '0');
            text += digits;
        } else if (count <= e) {
            text += digits;
            text.append(static_cast<std::size_t>(e - count), '0');
        } else {
            text += digits.substr(0, static_cast<std::size_t>(e));
            text += separator;
            text += digits.substr(static_cast<std::size_t>(e));
        }
    } else {
        text += digits.front();
        if (count > 1) {
            text += separator;
            text += digits.substr(1);
        }
        text += 'E';
        text += std::to_string(exponent);
    }
    return text;
}

std::string findConversionMismatch(std::string_view text, char separator)
{
    const std::optional<double> converted = workspace::textToNumber(text, separator);
    if (converted && !std::isfinite(*converted))
        return "converts to the non-finite " + describe(*converted);

    bool threw = false;
    try {
        const double value = workspace::textToNumberOrThrow(text, separator);
        // The negated equality also reports a NaN, which a plain != would report as well, but it
        // lets 0 and -0 count as equal.
        if (!converted || !(value == *converted))
            return "textToNumberOrThrow gives " + describe(value) + " where textToNumber " +
                   (converted ? "gives " + describe(*converted) : "fails");
    } catch (const workspace::ConversionError& error) {
        threw = true;
        const std::string expected =
            "'" + std::string(text) + "' is not a valid floating point value";
        // what() is a C string: a NUL typed into the text ends it there.
        if (std::string_view(error.what()) != std::string_view(expected.c_str()))
            return "the conversion error reads \"" + std::string(error.what()) + "\"";
    }
    if (threw && converted)
        return "textToNumberOrThrow throws where textToNumber gives " + describe(*converted);

    if (!onlyGrammarCharacters(text, separator))
        return {};
    const std::optional<double> expected = referenceValue(text, separator);
    if (expected.has_value() != converted.has_value())
        return expected ? "does not convert, but reads as " + describe(*expected)
                        : "converts to " + describe(*converted) + " but is no number";
    if (expected && !(*expected == *converted))
        return "converts to " + describe(*converted) + ", not " + describe(*expected);
    return {};
}

std::string findFormatMismatch(double value, char separator)
{
    if (!std::isfinite(value))
        return {};
    const std::string text = workspace::numberToText(value, separator);
    const std::string reference = referenceNumberText(value, separator);
    if (text != reference)
        return describe(value) + " is written \"" + text + "\", not \"" + reference + "\"";

    std::array<char, workspace::kNumberTextCapacity> buffer{};
    const std::size_t length = workspace::writeNumberText(buffer.data(), value, separator);
    if (length > buffer.size() || std::string_view(buffer.data(), length) != text)
        return "writeNumberText differs from numberToText for " + describe(value);
    // The leading "x" shows whether appending keeps what the string already held.
    std::string appended = "x";
    workspace::appendNumberText(appended, value, separator);
    if (appended != "x" + text)
        return "appendNumberText differs from numberToText for " + describe(value);

    const std::optional<double> back = workspace::textToNumber(text, separator);
    const double rounded = roundedTo15(value);
    // Above 1.797693134862315E308 the 15-digit rounding lies beyond the largest double; the
    // text then reads back as the largest double.
    const double expected =
        std::isfinite(rounded) ? rounded : std::copysign(std::numeric_limits<double>::max(), value);
    // The comparison is with the rounded value because digits past the 15th are lost in the text.
    if (!back || !(*back == expected))
        return "\"" + text + "\" reads back as " + (back ? describe(*back) : "nothing") + ", not " +
               describe(expected);
    return {};
}

} // namespace reliability
