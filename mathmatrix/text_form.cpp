#include "mathmatrix/mathmatrix.h"

#include <charconv>
#include <system_error>

namespace mathmatrix {

namespace {

// printf "%f" with "." whatever the process locale: to_chars is defined as printf in the
// C locale. The largest double has 309 integer digits.
void appendFixed(std::string& text, double value)
{
    char buffer[400];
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
            if (j > 0) {
                text += ';';
            }
            appendFixed(text, Entries[i][j]);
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
