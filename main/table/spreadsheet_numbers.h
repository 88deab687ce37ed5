// Numbers in the forms spreadsheets write that the editor's conversion does not read: a
// Unicode minus, a percentage, digit grouping. Paste as Table and Import put a table's fields
// into the cells as texts, and the next calculation reads each with the editor's conversion,
// where "−42" (U+2212, as Gnumeric writes a negative number "as displayed") or "25 %" would
// read as 0 without a word. So after a table is read, each field the editor would not read
// is looked at once more:
//   - U+2212 (minus sign) and U+2012 (figure dash) read as "-";
//   - a trailing "%", after optional blanks, no-break spaces (U+00A0) or narrow no-break
//     spaces (U+202F), divides by 100: "25.00%" -> 0.25;
//   - digit grouping of the locale, where it cannot be read otherwise: "1.234,5" and
//     "1.000.000" under a comma, "1,234.5" under a point (groups of three digits, the first of
//     one to three). "1.234" alone is left to the editor (1,234 under a comma), unless another
//     field of the table reads only grouped: beside "1.000.000" it is 1234, as a spreadsheet
//     column in a grouped format holds both.
// A fraction "p/q" (main/text/exact_text.h) is a number too: the floating mode rewrites it as
// the shortest text of the double nearest to p/q, exact mode keeps it as it is.
// A field read so is rewritten as the editor reads it; what is still no number is counted,
// and stays as it is.
#pragma once

#include "main/table/table_text.h"
#include "mathmatrix/progress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace workspace {

struct TableNumbers
{
    struct Rewrite
    {
        int row;
        int col;
        std::string text;
    };
    std::vector<Rewrite> rewrites; // in row-major order
    std::size_t nonNumbers = 0;    // non-empty fields that read as no number
    // The first few of them, (row, col) from 0, in row-major order.
    std::vector<std::pair<int, int>> firstNonNumbers;
};

inline constexpr std::size_t kNonNumbersNamed = 3;

// Looks at every field of table as above. decimalSeparator is the locale's. pointFields: the
// fields were split at commas in a comma locale because every one is a point-decimal number
// (see tableOfPointNumbers); each is then rewritten with the locale's separator, "1.5" ->
// "1,5". Runs on several threads for large tables; progress as for readTable.
enum class FractionFields : std::uint8_t
{
    Nearest, // rewritten as the double nearest to them (the floating mode)
    Kept     // kept, for exact mode
};
TableNumbers readSpreadsheetNumbers(const TextTable& table, char decimalSeparator, bool pointFields,
                                    const mathmatrix::Progress& progress = {},
                                    FractionFields fractions = FractionFields::Nearest);

// For a comma locale, where ',' is the decimal separator and so splits no fields: whether the
// text holds no tab and no ';', and split at ',' gives fields that all read as numbers with a
// point ("1.5,2.5" LF "3.5,4.5", as an English program writes a CSV), so that it should be
// read with ',' between fields. A text whose every line is one number of the comma locale
// ("1,5" LF "2,25", one column as a spreadsheet or Copy as Table puts it) is not such a table.
// Does not change text.
bool isTableOfPointNumbers(const std::string& text);

// The status bar's note on the non-numbers: "3 cells are not numbers and count as 0: row 1,
// column 3, row 2, column 1, row 2, column 2 ..."; "" when there are none. Without
// countAsZero (exact mode, which refuses them) "3 cells are not numbers: row 1, ...".
std::string nonNumbersNote(const TableNumbers& numbers, bool countAsZero = true);

} // namespace workspace
