/*
 * Delimits, checks and converts number texts in steps that callers combine. A token is first cut
 * by its character set alone, then held against JSON's grammar, and only then handed to strtod for
 * its double. The integer reading is separate: it skips the grammar check and relies on from_chars
 * consuming the whole token.
 */
#include "main/session/json_number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace workspace::session_json {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// JSON's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view token)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < token.size() && isDigit(token[i]))
            ++i;
        return i - from;
    };
    if (i < token.size() && token[i] == '-')
        ++i;
    // After a leading 0 no further digit is consumed, so "01" stops at index 1 and fails the final
    // length check.
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (digits() == 0) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == token.size();
}

} // namespace

std::string_view numberToken(const char* text)
{
    std::size_t length = 0;
    for (;;) {
        // "1-2" comes out whole as one token, which the grammar check then rejects.
        const char c = text[length];
        if (!isDigit(c) && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
            return {text, length};
        ++length;
    }
}

ExactNumber readExactly(std::string_view token)
{
    // strtod alone would also take "+1", "0x10", "inf" or leading blanks.
    if (!isJsonNumber(token))
        return {ExactNumber::Status::Malformed, 0.0};
    // strtod rounds correctly, for every length of mantissa and exponent; it wants its text
    // ended by a NUL.
    const std::string text(token);
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    // Underflow passes as a value; only overflow gives an infinity here.
    if (std::isinf(value))
        return {ExactNumber::Status::BeyondDoubles, 0.0};
    return {ExactNumber::Status::Read, value};
}

bool countsMoreThan19Digits(const char* text)
{
    std::size_t i = 0;
    while (text[i] == '0')
        ++i;
    std::size_t significant = 0;
    // Zeros after the first other digit count too: 95 followed by 18 zeros makes 20.
    while (isDigit(text[i])) {
        ++i;
        ++significant;
    }
    return significant > 19;
}

bool isIntegerToken(std::string_view token)
{
    return token.find_first_of(".eE") == std::string_view::npos;
}

std::optional<std::int64_t> wholeValue(std::string_view token)
{
    if (!isIntegerToken(token))
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = token.data() + token.size();
    if (const auto [at, error] = std::from_chars(token.data(), end, value);
        error == std::errc() && at == end)
        return value;
    // 9223372036854775808 fails above but fits here, so it is clamped. An unsigned read takes no
    // '-', so -9223372036854775809 yields nothing, as does 18446744073709551616.
    std::uint64_t large = 0;
    if (const auto [at, error] = std::from_chars(token.data(), end, large);
        error == std::errc() && at == end)
        return std::numeric_limits<std::int64_t>::max();
    return std::nullopt;
}

} // namespace workspace::session_json
