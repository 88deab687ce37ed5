/*
 * Goes over the filled cells once more after the entries were read and restores the minus sign
 * that a zero lost on the way.
 */
#include "main/text/negative_zeros.h"

#include "main/text/cell_reader.h"

#include <cmath>
#include <string>

namespace workspace {

void keepNegativeZeros(const StringGrid& grid, mathmatrix::MatrixObject& value, char separator,
                       bool commaDecimal)
{
    if (value.Kind != mathmatrix::kKindMatrix) {
        return;
    }
    auto& matrix = static_cast<mathmatrix::Matrix&>(value);
    const char wrong = commaDecimal ? '.' : ',';
    const char right = commaDecimal ? ',' : '.';
    std::string scratch;
    grid.forEachFilled([&](int col, int row, std::string_view text) {
        if (col >= matrix.Cols || row >= matrix.Rows || text.find('-') == std::string_view::npos ||
            matrix.Entries[row][col] != 0.0) {
            return;
        }
        const double read = readCellText(text, separator, wrong, right, scratch).value;
        // Since -0.0 == 0.0 holds, only the sign bit tells the two apart; a text such as "a-b"
        // reads as +0.0 and is passed over.
        if (read == 0.0 && std::signbit(read)) {
            matrix.Entries[row][col] = -0.0;
            matrix.DeterminantStale = 1;
        }
    });
}

} // namespace workspace
