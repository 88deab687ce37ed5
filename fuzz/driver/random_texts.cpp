/*
 * Turns the answers of a Choices into doubles and into texts for cells, names and the clipboard.
 * interestingDouble supplies the numbers that cellText, epsText and clipboardText write out, and
 * arbitraryText supplies raw characters. Adding, removing or reordering a draw changes what an
 * existing fuzz input or seed produces. Loop counts are drawn before their loops, so a byte source
 * that has run dry still ends them.
 */
#include "random_texts.h"

#include "main/text/number_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace reliability {
namespace {

template <std::size_t N>
std::string_view pick(Choices& choices, const std::array<std::string_view, N>& texts)
{
    return texts[choices.below(N)];
}

std::string fixedText(double value)
{
    // "%f" of 1e308 has more than 300 digits.
    std::array<char, 512> buffer{};
    // The longest result is a sign, 309 digits, a point and 6 decimals, 317 characters in all. A
    // tiny value such as 1e-9 comes out as "0.000000".
    std::snprintf(buffer.data(), buffer.size(), "%f", value);
    return buffer.data();
}

std::string digits(Choices& choices, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + choices.below(10));
    return text;
}

} // namespace

double interestingDouble(Choices& choices)
{
    switch (choices.below(4)) {
    case 0:
        // Eighths are exact in binary, so these values, from -125 to 125, carry no rounding error.
        return choices.between(-1000, 1000) / 8.0;
    case 1:
        // The top, 999 x 10^305 = 9.99e307, stays finite; at the lowest exponents pow underflows
        // to zero.
        return (choices.percent(50) ? 1.0 : -1.0) * choices.between(1, 999) *
               std::pow(10.0, choices.between(-326, 305));
    case 2: {
        const double value = std::bit_cast<double>(choices.bits());
        // Replacing NaN and infinity by 0 keeps every result of this function finite.
        return std::isfinite(value) ? value : 0.0;
    }
    default:
        return choices.between(-3, 3);
    }
}

// maxLength limits the steps, not the bytes: a step may add CR LF, so the text can grow to twice
// that length.
std::string arbitraryText(Choices& choices, std::size_t maxLength)
{
    const std::size_t length = choices.below(static_cast<std::uint32_t>(maxLength) + 1);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        switch (choices.below(8)) {
        case 0:
            text += ';';
            break;
        case 1:
            text += choices.percent(50) ? "\r\n" : (choices.percent(50) ? "\r" : "\n");
            break;
        default:
            // Starting at 1 keeps NUL out of the text.
            text += static_cast<char>(choices.between(1, 255));
        }
    }
    return text;
}

std::string cellText(Choices& choices, char separator)
{
    static constexpr std::array<std::string_view, 40> kEdgeCases = {
        "",       " ",        "0",
        "-0",     ",",        ".",
        "-",      "+",        "e5",
        "1e308",  "-1e308",   "1e309",
        "1e-320", "4.9e-324", "1,5",
        "1.5",    " 7 ",      "1.2.3",
        "1,000",  "abc",      "NaN",
        "inf",    "0x10",     "1e",
        "1e+",    "--1",      "+-1",
        "1 2",    "1e-400",   "  -0,000001  ",
        "\t3",    "3\t",      "1E99999999999",
        ",e3",    "-,",       "1.7976931348623157e308",
        "2,5e-3", "1e-3",     "123456789012345678901234567890",
        "0,1"};
    switch (choices.below(8)) {
    case 0:
        return std::to_string(choices.between(-20, 20));
    case 1:
    case 2: {
        // The editor's own 15-digit text, sometimes with the separator of the other locale.
        const char used = choices.percent(30) ? (separator == '.' ? ',' : '.') : separator;
        return workspace::numberToText(interestingDouble(choices), used);
    }
    case 3:
        return fixedText(interestingDouble(choices));
    case 4:
        return std::string(pick(choices, kEdgeCases));
    case 5: {
        // The separator is drawn without regard to the locale, and no decimals need follow it, so
        // "12," is possible.
        std::string text = digits(choices, choices.between(1, 30));
        text += choices.percent(50) ? '.' : ',';
        text += digits(choices, choices.between(0, 400));
        return text;
    }
    case 6:
        // The range straddles the double limit: 1e308 still fits, 1e309 does not.
        return "1e" + std::to_string(choices.between(100, 320));
    default:
        return arbitraryText(choices, 24);
    }
}

std::string epsText(Choices& choices, char separator)
{
    static constexpr std::array<std::string_view, 14> kTexts = {
        "0,000001", "0.000001", "1e-3",  "0,5", "0.5",  "-1", "0",
        "",         "abc",      "1e400", "100", "1E-6", "-0", "1e-320"};
    // The fixed texts mix both decimal separators, so some of them do not suit the one in use.
    switch (choices.below(3)) {
    case 0:
        return std::string(pick(choices, kTexts));
    case 1:
        return workspace::numberToText(interestingDouble(choices), separator);
    default:
        return cellText(choices, separator);
    }
}

std::string nameText(Choices& choices)
{
    static constexpr std::array<std::string_view, 10> kNames = {
        "", "A", "A1", "Matrix", "Matrix1", "matrix", "Single", "_MatrixL", "A_MatrixU", "B"};
    if (choices.percent(85))
        return std::string(pick(choices, kNames));
    return arbitraryText(choices, 12);
}

std::string clipboardText(Choices& choices, char separator, int maxSide)
{
    switch (choices.below(6)) {
    case 0:
        return arbitraryText(choices, 200);
    case 1:
        return choices.percent(50) ? "" : "\r\n";
    default:
        break;
    }
    // Most tables stay within 12 x 12; only the rest may reach maxSide in either direction.
    const bool small = choices.percent(85);
    const int rows = choices.between(1, small ? 12 : maxSide);
    const int cols = choices.between(1, small ? 12 : maxSide);
    const bool ragged = choices.percent(30);
    // Drawn once for the whole table: either every field is in "%f" form or each one comes from
    // cellText.
    const bool copyFormat = choices.percent(50);
    std::string text;
    for (int r = 0; r < rows; ++r) {
        // Paste ends lines at CR LF only, so a lone CR or LF, like the tab below, stays inside a
        // field.
        if (r > 0)
            text += choices.percent(95) ? "\r\n" : (choices.percent(50) ? "\r" : "\n");
        const int fields = ragged ? choices.between(1, cols) : cols;
        for (int c = 0; c < fields; ++c) {
            if (c > 0)
                text += choices.percent(97) ? ";" : "\t";
            text +=
                copyFormat ? fixedText(interestingDouble(choices)) : cellText(choices, separator);
        }
    }
    if (choices.percent(10))
        text += "\r\n";
    return text;
}

} // namespace reliability
