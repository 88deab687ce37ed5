// The table writers of exact values: fractions as text, decimals for spreadsheets' HTML.
#include "main/table/rounds.h"
#include "main/table/table_text.h"
#include "main/text/bulk_text.h"
#include "main/text/exact_text.h"

#include <algorithm>

namespace workspace {

using table_rounds::runRounds;

std::string exactTableText(const exact::RationalMatrix& matrix, char fieldSeparator,
                           const mathmatrix::Progress& progress)
{
    const int rows = matrix.rows();
    const int cols = matrix.cols();
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // Fractions vary in length from "0" to thousands of digits: one band per row keeps the
    // pieces even enough, and progress moves row by row.
    std::vector<std::string> texts(static_cast<std::size_t>(rows));
    std::string out;
    mathmatrix::reportProgress(progress, 0.0);
    runRounds(
        textWorkers(cells), static_cast<std::size_t>(rows), progress, 0.0, 1.0,
        [&](std::size_t band) {
            std::string& text = texts[band];
            const int row = static_cast<int>(band);
            for (int col = 0; col < cols; ++col) {
                if (col > 0) {
                    text.push_back(fieldSeparator);
                }
                matrix.appendEntryText(text, row, col);
            }
            text.push_back('\n');
        },
        [&](std::size_t first, std::size_t last) {
            for (std::size_t band = first; band < last; ++band) {
                out.append(texts[band]);
                std::string().swap(texts[band]);
            }
        });
    return out;
}

std::string exactHtmlTable(const exact::RationalMatrix& matrix, char decimalSeparator)
{
    std::string out = "<table>\n";
    for (int row = 0; row < matrix.rows(); ++row) {
        out.append("<tr>");
        for (int col = 0; col < matrix.cols(); ++col) {
            out.append("<td>");
            out.append(exactDecimalText(matrix.at(row, col), decimalSeparator));
            out.append("</td>");
        }
        out.append("</tr>\n");
    }
    out.append("</table>\n");
    return out;
}

} // namespace workspace
