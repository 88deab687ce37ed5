// Numbers of a JSON document read exactly: the nearest double of any number text, for the
// texts that simdjson does not read or may misread, and a number's value as a whole number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace workspace::session_json {

// The number token that starts at text: its characters up to the first that no number holds.
// The document's bytes after a token always hold such a character (a blank, a bracket, a comma).
std::string_view numberToken(const char* text);

struct ExactNumber
{
    enum class Status : std::uint8_t
    {
        Read,
        Malformed,    // not a JSON number ("01", "1.", ".5", "+1", "-", "1e")
        BeyondDoubles // finite in JSON, but its nearest double would be infinite
    };
    Status status;
    double value; // when Read: the nearest double (1e-400 reads as 0, -1e-400 as -0.0)
};
ExactNumber readExactly(std::string_view token);

// Whether the decimals at text, after their leading zeros, are more than 19 digits.
bool countsMoreThan19Digits(const char* text);

// Whether simdjson 3.0's fast reading may be wrong for the number at text: it misreads "0."
// and "-0." followed by more than 19 significant digits ("0.95000000000000000000" as
// 0.0276...), whose digits overflow its 64-bit accumulator unnoticed.
inline bool mayBeMisread(const char* text)
{
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    return text[sign] == '0' && text[sign + 1] == '.' && countsMoreThan19Digits(text + sign + 2);
}

// The value of an integer token (no '.', no exponent) within 64 bits, one beyond the int64
// range clamped to its largest value; nothing for other tokens, as a JSON reader with 64-bit
// integers and doubles would tell them apart.
std::optional<std::int64_t> wholeValue(std::string_view token);

// Whether the token is an integer: "-0" is the integer 0, whose double is +0.0.
bool isIntegerToken(std::string_view token);

} // namespace workspace::session_json
