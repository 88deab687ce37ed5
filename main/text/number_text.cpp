#include "main/text/number_text.h"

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
    while (begin < end && text[begin] == ' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] == ' ') {
        --end;
    }

    NumberShape shape;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        shape.negative = text[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < end && isDigit(text[i])) {
        ++i;
    }
    shape.intDigits = text.substr(start, i - start);
    if (i < end && text[i] == separator) {
        shape.hasSeparator = true;
        start = ++i;
        while (i < end && isDigit(text[i])) {
            ++i;
        }
        shape.fracDigits = text.substr(start, i - start);
    }
    if (shape.intDigits.empty() && shape.fracDigits.empty() && !shape.hasSeparator) {
        return std::nullopt;
    }
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        start = ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t digitsStart = i;
        while (i < end && isDigit(text[i])) {
            ++i;
        }
        if (i == digitsStart) {
            return std::nullopt;
        }
        shape.exponent = text.substr(start, i - start);
    }
    if (i != end) {
        return std::nullopt;
    }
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
    for (; i < shape.exponent.size(); ++i) {
        exponent = std::min(kSaturation, exponent * 10 + (shape.exponent[i] - '0'));
    }
    if (exponentNegative) {
        exponent = -exponent;
    }

    const std::size_t firstInt = shape.intDigits.find_first_not_of('0');
    if (firstInt != std::string_view::npos) {
        return exponent + static_cast<long>(shape.intDigits.size() - firstInt) - 1;
    }
    const std::size_t firstFrac = shape.fracDigits.find_first_not_of('0');
    return exponent - static_cast<long>(firstFrac) - 1;
}

std::optional<double> convert(const NumberShape& shape, char* buffer)
{
    if (shape.intDigits.empty() && shape.fracDigits.empty()) { // the separator alone
        return shape.negative ? -0.0 : 0.0;
    }
    char* out = buffer;
    if (shape.negative) {
        *out++ = '-';
    }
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
        if (magnitude(shape) < 0) {
            return shape.negative ? -0.0 : 0.0;
        }
        // The largest doubles are written "1.79769313486232E308", which rounds above the
        // largest double: that text (and anything up to it) reads back as the largest double,
        // so that a shown value survives the next reading.
        long double wide = 0.0L;
        const auto again = std::from_chars(buffer, out, wide, std::chars_format::general);
        constexpr long double kLargestText = 1.79769313486232e308L;
        if (again.ec == std::errc() && std::fabs(wide) <= kLargestText) {
            return shape.negative ? -std::numeric_limits<double>::max()
                                  : std::numeric_limits<double>::max();
        }
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != out) {
        return std::nullopt;
    }
    return value;
}

// The common case in one call of from_chars: no blanks, no '+', a digit first. from_chars
// reads exactly this grammar then, with '.' as its separator; a text in a comma locale is
// copied with the comma turned into a point (and refused here if it holds a point of its own).
// Anything else, and every failure, takes the full path.
std::optional<double> quickConvert(std::string_view text, char separator)
{
    constexpr std::size_t kQuickLength = 40;
    if (text.empty() || text.size() > kQuickLength) {
        return std::nullopt;
    }
    const std::size_t first = text[0] == '-' ? 1 : 0;
    if (first >= text.size() || !isDigit(text[first])) {
        return std::nullopt;
    }
    char buffer[kQuickLength];
    const char* begin = text.data();
    if (separator != '.') {
        // One pass without early exits: the texts are short and the compiler keeps it branch
        // free. A second separator becomes a second point, which stops from_chars: refused.
        bool hasPoint = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            hasPoint |= c == '.';
            buffer[i] = c == separator ? '.' : c;
        }
        if (hasPoint) {
            return std::nullopt;
        }
        begin = buffer;
    }
    const char* const end = begin + text.size();
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

// The digits of x (x != 0, finite) in scientific form: d1 d2 ... dn x 10^exponent with d1 at
// 10^exponent; count n of at most 17.
int scientificDigits(const char* text, const char* end, char* digits, int& exponent)
{
    const char* p = text;
    if (*p == '-') {
        ++p;
    }
    int count = 0;
    digits[count++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p != 'e') {
            digits[count++] = *p++;
        }
    }
    ++p; // 'e'
    std::from_chars(*p == '+' ? p + 1 : p, end, exponent);
    return count;
}

// x rounded to 15 significant digits, trailing zeros dropped: returns the digit count, the
// digits and the decimal exponent of the first digit.
//
// The exact rounding (to_chars with a precision) costs about three times the shortest
// round-trip form, so the shortest form is used where it decides the rounding alike. For a
// normal double a shortest form of at most 15 digits is the 15-digit rounding itself (every
// 15-digit decimal survives the trip through a double). A longer shortest form S lies in the
// interval of decimals that read as x; a 15-digit rounding midpoint (16 digits, ending in 5)
// strictly between x and S would itself be a shorter or closer candidate, so rounding S gives
// the rounding of x, unless S is that midpoint: 16 digits ending in 5 take the exact path.
int roundedDigits(double x, char* digits, int& exponent)
{
    char text[32];
    if (std::fabs(x) >= std::numeric_limits<double>::min()) {
        const auto shortest =
            std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
        int count = scientificDigits(text, shortest.ptr, digits, exponent);
        if (count <= 15) {
            return count;
        }
        if (!(count == 16 && digits[15] == '5')) {
            const bool up = digits[15] >= '5';
            count = 15;
            if (up) {
                int i = count - 1;
                while (i >= 0 && digits[i] == '9') {
                    digits[i--] = '0';
                }
                if (i < 0) {
                    digits[0] = '1';
                    ++exponent;
                } else {
                    ++digits[i];
                }
            }
            while (count > 1 && digits[count - 1] == '0') {
                --count;
            }
            return count;
        }
    }
    const auto exact =
        std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 14);
    int count = scientificDigits(text, exact.ptr, digits, exponent);
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }
    return count;
}

} // namespace

std::optional<double> textToNumber(std::string_view text, char decimalSeparator)
{
    if (const auto quick = quickConvert(text, decimalSeparator)) {
        return quick;
    }
    const auto shape = scan(text, decimalSeparator);
    if (!shape) {
        return std::nullopt;
    }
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
    if (const auto value = textToNumber(text, decimalSeparator)) {
        return *value;
    }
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
    char digits[17];
    int exponent = 0;
    const int count = roundedDigits(value, digits, exponent);
    const int e = exponent + 1; // the value is 0.d1d2... x 10^e

    if (value < 0) {
        *out++ = '-';
    }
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
        if (exponent < 0) {
            *out++ = '-';
        }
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

std::string exactNumberText(double value, char decimalSeparator)
{
    std::string text;
    appendExactNumberText(text, value, decimalSeparator);
    return text;
}

void appendExactNumberText(std::string& out, double value, char decimalSeparator)
{
    // "-1.2345678901234567e-308" is 24 characters, the longest shortest form.
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) {
        return;
    }
    const std::size_t start = out.size();
    out.append(buffer.data(), end);
    if (decimalSeparator != '.') {
        for (std::size_t i = start; i < out.size(); ++i) {
            if (out[i] == '.') {
                out[i] = decimalSeparator;
            }
        }
    }
}

} // namespace workspace
