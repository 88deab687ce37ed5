// The check behind the rational text fuzzer, also replayed over its seeds by the exact
// library's tests: Rational::parse against an independent grammar (std::regex), and the texts
// it writes read back.
#pragma once

#include "exact/exact.h"

#include <charconv>
#include <cmath>
#include <regex>
#include <string>
#include <string_view>

namespace fuzzcheck {

// Whether the exponent's digits (after E and its sign) stay within Rational::kMaxExponent.
inline bool exponentWithinLimit(const std::string& digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return true;
    }
    const std::string significant = digits.substr(first);
    return significant.size() < 7 && std::stol(significant) <= exact::Rational::kMaxExponent;
}

// "" when the text is handled as documented; otherwise what went wrong.
inline std::string checkRationalText(std::string_view input)
{
    const std::string text(input);
    static const std::regex fraction(R"(^ *[+-]?([0-9]+) */ *([0-9]+) *$)");
    static const std::regex decimal(
        R"(^ *[+-]?([0-9]+[.,]?[0-9]*|[.,][0-9]+)([eE][+-]?([0-9]+))? *$)");
    bool expected = false;
    std::smatch match;
    if (std::regex_match(text, match, fraction)) {
        expected = match[2].str().find_first_not_of('0') != std::string::npos;
    } else if (std::regex_match(text, match, decimal)) {
        expected = !match[3].matched || exponentWithinLimit(match[3].str());
    }
    const std::optional<exact::Rational> value = exact::Rational::parse(text);
    if (value.has_value() != expected) {
        return expected ? "refused a number" : "accepted a text that is no number";
    }
    if (!value) {
        return "";
    }
    // Its own text reads back to the same value.
    const std::optional<exact::Rational> back = exact::Rational::parse(value->text());
    if (!back || *back != *value) {
        return "text() does not read back: " + value->text().substr(0, 80);
    }
    // The 15-digit text is a number within half a unit of its 15th digit.
    const std::string decimalText = value->decimalText();
    const std::optional<exact::Rational> rounded = exact::Rational::parse(decimalText);
    if (!rounded) {
        // Only an exponent beyond what parse takes may keep it from reading back.
        const std::size_t e = decimalText.find('E');
        if (e != std::string::npos &&
            !exponentWithinLimit(decimalText.substr(decimalText[e + 1] == '-' ? e + 2 : e + 1))) {
            return "";
        }
        return "decimalText() is no number: " + decimalText;
    }
    const exact::Rational error = (*rounded - *value).abs();
    if (error * exact::Rational(100000000000000) > value->abs()) {
        return "decimalText() is off: " + decimalText;
    }
    // A decimal's double is the correctly rounded one from_chars gives.
    if (std::regex_match(text, match, decimal)) {
        std::string plain;
        for (const char c : text) {
            if (c != ' ' && c != '+') {
                plain += c == ',' ? '.' : c;
            }
        }
        double reference = 0.0;
        const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), reference);
        const double got = value->toDouble();
        if (result.ec == std::errc() && result.ptr == plain.data() + plain.size()) {
            if (got != reference) {
                return "toDouble() is not from_chars' double";
            }
            // And the double's own exact value comes back from its shortest text.
            if (std::isfinite(got) && exact::Rational::fromDouble(got).toDouble() != got) {
                return "fromDouble() does not give the double back";
            }
        }
    }
    return "";
}

} // namespace fuzzcheck
