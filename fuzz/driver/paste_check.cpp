/*
 * Splits a pasted or copied text again at CR LF and ";" and compares the pieces with the editor's
 * cells and size, or with the shape a copied matrix must have. Both finders only read their
 * arguments, walk the text by shortening a view of it, and return the first difference or an empty
 * string.
 */
#include "paste_check.h"

#include <algorithm>
#include <cstddef>

namespace reliability {
namespace {

std::string quoted(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

// The column comes first, in the order in which cell() takes its arguments.
std::string where(std::size_t col, std::size_t row)
{
    std::string text = std::to_string(col);
    text.insert(text.begin(), '(');
    return text + ", " + std::to_string(row) + ")";
}

} // namespace

std::string findPasteMismatch(const workspace::TFormMain& form, std::string_view text,
                              int colsBefore)
{
    std::size_t lines = 0;
    std::size_t widest = 0;
    // The line count includes what follows the last CR LF: "a;b\r\n" is two lines, the second with
    // one empty field, and an empty text is one line with one empty field.
    for (;;) {
        const std::size_t lineEnd = text.find("\r\n");
        std::string_view line = text.substr(0, lineEnd);
        for (std::size_t col = 0;; ++col) {
            const std::size_t fieldEnd = line.find(';');
            const std::string_view field = line.substr(0, fieldEnd);
            const std::string_view cell =
                form.SGMatrix.cell(static_cast<int>(col), static_cast<int>(lines));
            if (cell != field)
                return "cell " + where(col, lines) + " holds " + quoted(cell) + ", not " +
                       quoted(field);
            // The field without a following ";" is the last one, and col + 1 is the line's field
            // count: "a;;b" has three, the middle one empty.
            if (fieldEnd == std::string_view::npos) {
                widest = std::max(widest, col + 1);
                break;
            }
            line.remove_prefix(fieldEnd + 1);
        }
        ++lines;
        if (lineEnd == std::string_view::npos)
            break;
        text.remove_prefix(lineEnd + 2);
    }

    const auto limit = static_cast<std::size_t>(workspace::kMaxGridSize);
    const std::size_t rows = std::min(lines, limit);
    // With 5 columns before and a widest line of 3 the editor stays at 5; with 2 before it grows
    // to 3. The limit is applied last, so it caps either case.
    const std::size_t cols =
        std::min(std::max(static_cast<std::size_t>(colsBefore), widest), limit);
    const auto shownRows = static_cast<std::size_t>(form.CSpinEditMatrixRows.value());
    const auto shownCols = static_cast<std::size_t>(form.CSpinEditMatrixCols.value());
    if (shownRows != rows || shownCols != cols)
        return "the editor is " + std::to_string(shownRows) + " x " + std::to_string(shownCols) +
               " after pasting " + std::to_string(lines) + " lines of up to " +
               std::to_string(widest) + " fields into " + std::to_string(colsBefore) + " columns";
    return {};
}

std::string findCopyShapeMismatch(std::string_view text, int rows, int cols, bool single)
{
    // rows and cols are ignored for a single number.
    if (single) {
        if (text.find_first_of(";\r\n") != std::string_view::npos)
            return "the text of a single number holds a separator: " + quoted(text);
        return {};
    }
    int lines = 0;
    for (;;) {
        const std::size_t lineEnd = text.find("\r\n");
        const std::string_view line = text.substr(0, lineEnd);
        const auto fields = static_cast<int>(std::count(line.begin(), line.end(), ';')) + 1;
        if (fields != cols)
            return "line " + std::to_string(lines) + " has " + std::to_string(fields) +
                   " fields, not " + std::to_string(cols);
        // The split has already removed the CR LF pairs, so a CR or LF found here stands alone.
        if (line.find_first_of("\r\n") != std::string_view::npos)
            return "line " + std::to_string(lines) + " holds a lone CR or LF";
        ++lines;
        if (lineEnd == std::string_view::npos)
            break;
        text.remove_prefix(lineEnd + 2);
    }
    if (lines != rows)
        return "the text has " + std::to_string(lines) + " lines, not " + std::to_string(rows);
    return {};
}

} // namespace reliability
