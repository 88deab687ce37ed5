#include "main/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace workspace {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The shape of a text that passed the grammar: where its parts are, so that the number can be
// handed to std::from_chars (which knows only '.', no '+' and no blanks).
struct NumberShape
{
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    bool hasSeparator = false;
    std::string_view exponent; // sign and digits after E/e, empty when there is none
};

std::optional<NumberShape> scan(std::string_view text, char separator)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;

    NumberShape shape;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        shape.negative = text[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < end && isDigit(text[i]))
        ++i;
    shape.intDigits = text.substr(start, i - start);
    if (i < end && text[i] == separator) {
        shape.hasSeparator = true;
        start = ++i;
        while (i < end && isDigit(text[i]))
            ++i;
        shape.fracDigits = text.substr(start, i - start);
    }
    if (shape.intDigits.empty() && shape.fracDigits.empty() && !shape.hasSeparator)
        return std::nullopt;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        start = ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t digitsStart = i;
        while (i < end && isDigit(text[i]))
            ++i;
        if (i == digitsStart)
            return std::nullopt;
        shape.exponent = text.substr(start, i - start);
    }
    if (i != end)
        return std::nullopt;
    return shape;
}

// Decimal exponent of the leading non-zero digit, saturated; only its sign matters: it tells
// an underflow (reads as zero) from an overflow (does not convert) when from_chars reports a
// result out of range.
long magnitude(const NumberShape& shape)
{
    constexpr long kSaturation = 1'000'000;
    long exponent = 0;
    bool exponentNegative = false;
    std::size_t i = 0;
    if (!shape.exponent.empty() && (shape.exponent[0] == '+' || shape.exponent[0] == '-')) {
        exponentNegative = shape.exponent[0] == '-';
        ++i;
    }
    for (; i < shape.exponent.size(); ++i)
        exponent = std::min(kSaturation, exponent * 10 + (shape.exponent[i] - '0'));
    if (exponentNegative)
        exponent = -exponent;

    const std::size_t firstInt = shape.intDigits.find_first_not_of('0');
    if (firstInt != std::string_view::npos)
        return exponent + static_cast<long>(shape.intDigits.size() - firstInt) - 1;
    const std::size_t firstFrac = shape.fracDigits.find_first_not_of('0');
    return exponent - static_cast<long>(firstFrac) - 1;
}

std::optional<double> convert(const NumberShape& shape, char* buffer)
{
    if (shape.intDigits.empty() && shape.fracDigits.empty()) // the separator alone
        return shape.negative ? -0.0 : 0.0;
    char* out = buffer;
    if (shape.negative)
        *out++ = '-';
    out = std::copy(shape.intDigits.begin(), shape.intDigits.end(), out);
    if (!shape.fracDigits.empty()) {
        *out++ = '.';
        out = std::copy(shape.fracDigits.begin(), shape.fracDigits.end(), out);
    }
    if (!shape.exponent.empty()) {
        *out++ = 'e';
        out = std::copy(shape.exponent.begin(), shape.exponent.end(), out);
    }
    double value = 0.0;
    const auto result = std::from_chars(buffer, out, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        if (magnitude(shape) < 0)
            return shape.negative ? -0.0 : 0.0;
        // The largest doubles are written "1.79769313486232E308", which rounds above the
        // largest double: that text (and anything up to it) reads back as the largest double,
        // so that a shown value survives the next reading.
        long double wide = 0.0L;
        const auto again = std::from_chars(buffer, out, wide, std::chars_format::general);
        constexpr long double kLargestText = 1.79769313486232e308L;
        if (again.ec == std::errc() && std::fabs(wide) <= kLargestText)
            return shape.negative ? -std::numeric_limits<double>::max()
                                  : std::numeric_limits<double>::max();
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != out)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> textToNumber(std::string_view text, char decimalSeparator)
{
    const auto shape = scan(text, decimalSeparator);
    if (!shape)
        return std::nullopt;
    // The rewritten number is never longer than the text plus the 'e' that replaces E.
    constexpr std::size_t kSmall = 64;
    if (text.size() < kSmall) {
        std::array<char, kSmall> buffer;
        return convert(*shape, buffer.data());
    }
    std::string buffer(text.size() + 1, '\0');
    return convert(*shape, buffer.data());
}

double textToNumberOrThrow(std::string_view text, char decimalSeparator)
{
    if (const auto value = textToNumber(text, decimalSeparator))
        return *value;
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

std::size_t writeNumberText(char* out, double value, char decimalSeparator)
{
    char* const start = out;
    if (value == 0.0) {
        *out = '0';
        return 1;
    }
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
        const std::size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return length;
    }

    // Rounded to 15 significant digits first: the rounding decides the notation, so
    // 999999999999999.9 becomes 1E15 and 0.000099999999999999999 becomes 0.0001.
    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, value,
                                      std::chars_format::scientific, 14);
    const char* p = scientific;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[15];
    int count = 0;
    digits[count++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p != 'e')
            digits[count++] = *p++;
    }
    ++p; // 'e'
    int exponent = 0;
    std::from_chars(*p == '+' ? p + 1 : p, result.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;
    const int e = exponent + 1; // the value is 0.d1d2... x 10^e

    if (negative)
        *out++ = '-';
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            *out++ = '0';
            *out++ = decimalSeparator;
            out = std::fill_n(out, -e, '0');
            out = std::copy(digits, digits + count, out);
        } else {
            const int whole = std::min(e, count);
            out = std::copy(digits, digits + whole, out);
            out = std::fill_n(out, e - whole, '0');
            if (count > e) {
                *out++ = decimalSeparator;
                out = std::copy(digits + e, digits + count, out);
            }
        }
    } else {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = decimalSeparator;
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'E';
        if (exponent < 0)
            *out++ = '-';
        out = std::to_chars(out, out + 4, exponent < 0 ? -exponent : exponent).ptr;
    }
    return static_cast<std::size_t>(out - start);
}

std::string numberToText(double value, char decimalSeparator)
{
    std::string text;
    appendNumberText(text, value, decimalSeparator);
    return text;
}

void appendNumberText(std::string& out, double value, char decimalSeparator)
{
    char buffer[kNumberTextCapacity];
    out.append(buffer, writeNumberText(buffer, value, decimalSeparator));
}

} // namespace workspace
