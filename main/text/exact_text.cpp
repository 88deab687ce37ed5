/*
 * Turns cell texts into exact rationals and builds the texts shown about them. Blank cells become
 * 0 before the parser is asked, and a text it rejects comes back as an empty optional, which
 * leaves the refusal to the caller; CellTextError words that refusal. Descriptions parse the
 * cell's text again to add its decimal value.
 */
#include "main/text/exact_text.h"

#include <algorithm>

namespace workspace {
namespace {

bool onlyBlanks(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string refusalText(int col, int row, std::string_view text)
{
    std::string quoted(text.substr(0, kQuotedTextLength));
    if (text.size() > kQuotedTextLength) {
        quoted += "...";
    }
    return "Row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1) + ": \"" +
           quoted + "\" is not a number.";
}

} // namespace

CellTextError::CellTextError(int col, int row, std::string_view text)
    : std::invalid_argument(refusalText(col, row, text))
{
}

std::optional<exact::Rational> readExactText(std::string_view text)
{
    if (onlyBlanks(text)) {
        return exact::Rational();
    }
    return exact::Rational::parse(text);
}

std::int64_t exponentDigits(std::string_view text)
{
    constexpr std::int64_t kSaturated = 1'000'000'000;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 'e' && text[i] != 'E') {
            continue;
        }
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        std::int64_t exponent = 0;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) {
            // Saturating at each digit keeps the product within 64 bits however long the exponent
            // is. The sign was skipped, so "1e5/2E-3" adds up to 5 + 3 = 8.
            exponent = std::min(kSaturated, exponent * 10 + (text[j] - '0'));
        }
        total += exponent;
    }
    return total;
}

std::string exactDecimalText(const exact::Rational& value, char decimalSeparator)
{
    std::string text = value.decimalText();
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

std::string exactCellDescription(std::string_view text, char decimalSeparator)
{
    std::string description(text);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return description;
    }
    const std::string_view trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (const auto value = exact::Rational::parse(text)) {
        const std::string decimal = exactDecimalText(*value, decimalSeparator);
        // Compared without the outer blanks and with the locale's separator in place, so " 7 "
        // gains nothing, while "1/3" under a comma becomes "1/3 = 0,333333333333333".
        if (decimal != trimmed) {
            description += " = ";
            description += decimal;
        }
    }
    return description;
}

} // namespace workspace
