#include "mathmatrix/mathmatrix.h"

#include <charconv>
#include <string>

namespace mathmatrix {
namespace {

// printf "%f" in the C locale: std::to_chars never consults the process locale, so the decimal
// point stays "." whatever the user's regional settings (the window sets the locale).
void appendFixed(std::string& text, double value)
{
    char buffer[400]; // the largest double has 309 integer digits
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
}

} // namespace

std::string Matrix::ToText() const
{
    std::string text;
    for (std::int32_t i = 0; i < Rows; ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        for (std::int32_t j = 0; j < Cols; ++j) {
            appendFixed(text, Entries[i][j]);
            if (j < Cols - 1) {
                text += ';';
            }
        }
    }
    return text;
}

std::string MatrixSingle::ToText() const
{
    std::string text;
    appendFixed(text, Value);
    return text;
}

} // namespace mathmatrix
