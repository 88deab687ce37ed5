// The table writers: a matrix as rows of separated fields, and as an HTML table.
#include "main/table/rounds.h"
#include "main/table/table_text.h"
#include "main/text/bulk_text.h"
#include "main/text/number_text.h"

#include <algorithm>

namespace workspace {

namespace {

using table_rounds::kBytesPerField;
using table_rounds::kPieceBytes;
using table_rounds::runRounds;

// Appends to what out already holds, so a band's rows build up in one string; a matrix without
// columns gives the bare LF.
void appendRow(std::string& out, const mathmatrix::Matrix& matrix, int row, char fieldSeparator,
               char decimalSeparator)
{
    for (int col = 0; col < matrix.Cols; ++col) {
        if (col > 0) {
            out.push_back(fieldSeparator);
        }
        out.append(exactNumberText(matrix.Entries[row][col], decimalSeparator));
    }
    out.push_back('\n');
}

} // namespace

std::string matrixTableText(const mathmatrix::Matrix& matrix, char fieldSeparator,
                            char decimalSeparator, const mathmatrix::Progress& progress)
{
    const std::size_t cells =
        static_cast<std::size_t>(matrix.Rows) * static_cast<std::size_t>(matrix.Cols);
    const std::int32_t workers = textWorkers(cells);
    // Bands of rows of about kPieceBytes of text each.
    const int bandRows =
        std::max<int>(1, static_cast<int>(kPieceBytes / kBytesPerField / std::max(1, matrix.Cols)));
    // Rounded up, so a short last band still counts: 10 rows in bands of 4 give (10 + 3) / 4 = 3
    // bands. With no rows there are no bands and the result is empty.
    const std::size_t bands = static_cast<std::size_t>((matrix.Rows + bandRows - 1) / bandRows);
    // Each band writes only its own string, so the workers need no lock, and joining the strings
    // in band order restores the row order.
    std::vector<std::string> texts(bands);
    std::string out;
    out.reserve(cells * kBytesPerField);
    mathmatrix::reportProgress(progress, 0.0);
    runRounds(
        workers, bands, progress, 0.0, 1.0,
        [&](std::size_t band) {
            // The last band stops at the matrix's end: with 10 rows in bands of 4, band 2 covers
            // rows 8 and 9, since min(10, 12) is 10.
            const int endRow = static_cast<int>(std::min<std::size_t>(
                matrix.Rows, (band + 1) * static_cast<std::size_t>(bandRows)));
            for (int row = static_cast<int>(band) * bandRows; row < endRow; ++row) {
                appendRow(texts[band], matrix, row, fieldSeparator, decimalSeparator);
            }
        },
        [&](std::size_t first, std::size_t last) {
            // Each band's text is appended and freed at once, so the whole text is held once.
            for (std::size_t band = first; band < last; ++band) {
                out.append(texts[band]);
                // Swapping with a temporary gives the buffer back, where clear() would keep its
                // capacity.
                std::string().swap(texts[band]);
            }
        });
    return out;
}

// Builds the text in one pass on the calling thread. With a point or comma as separator the number
// texts hold no markup characters, so they go in unescaped.
std::string matrixHtmlTable(const mathmatrix::Matrix& matrix, char decimalSeparator)
{
    std::string out = "<table>\n";
    for (int row = 0; row < matrix.Rows; ++row) {
        out.append("<tr>");
        for (int col = 0; col < matrix.Cols; ++col) {
            out.append("<td>");
            out.append(exactNumberText(matrix.Entries[row][col], decimalSeparator));
            out.append("</td>");
        }
        out.append("</tr>\n");
    }
    out.append("</table>\n");
    return out;
}

} // namespace workspace
