// main/table/: tables as text: the reader, the writers and Edit > Paste's splitting.
//
// Tables as text: the one home of how the editor's tables are split from text and written as
// text, for Edit > Paste, Copy as Table, Paste as Table, Import Matrix and Export Matrix.
//
// Edit > Paste splits its own way (lines at CR LF, fields at ';', nothing else) and keeps
// every piece as it came: splitPasteLines and PasteFields (main/table/paste_fields.h).
//
// The table reader (readTable) takes what spreadsheets, text editors and numeric environments
// write. Rows end at CR LF, LF or CR; blank lines at the end (and with them one final line
// end) add no row. Fields are tab-separated if the text holds a tab; else ';'-separated if it
// holds a ';'; else ','-separated if it holds a ',' and a comma may separate (the decimal
// separator is not ',') or a '"' stands beside a ',' (a CSV of a comma locale, its decimals
// quoted: "1,5",2); else separated by runs of blanks, where blanks at the start or end of
// a line separate nothing. A field that starts with '"' is quoted as in CSV: it ends at the
// next lone '"' of its line, and "" inside stands for one '"'. Fields are trimmed of blanks.
//
//   "1;2\n3;4\n"          -> 2 x 2: 1 2 / 3 4
//   " 1.5  -2 \r\n3"      -> 2 x 2: 1.5 -2 / 3 ""
//   "\"1,5\",2"           -> 1 x 2: 1,5 2   (comma may separate)
//
// The writers put each number as its shortest text that reads back as the same double
// (exactNumberText), every row ended by LF.
#pragma once

#include "exact/exact.h"
#include "main/controls/grid_limits.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/progress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

// A text that is not a table the editor can take; what() is a sentence for the error box:
// "Line 3: the quote that opens field 2 does not close."
class TableError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class FieldSeparator : char
{
    Tab = '\t',
    Semicolon = ';',
    Comma = ',',
    Blanks = ' '
};

// Texts longer than this are refused: field positions are kept in 32 bits.
inline constexpr std::size_t kMaxTableBytes = 0xFFFF'FFFFu;

// A table read from text: rows x cols fields, each trimmed and unquoted. Owns its text.
class TextTable
{
public:
    int rows() const { return static_cast<int>(m_rows.size()); }
    int cols() const { return m_cols; }
    FieldSeparator separator() const { return m_separator; }
    // The fields that row holds; columns beyond read as "".
    int fieldCount(int row) const { return static_cast<int>(m_rows[row].count); }
    // The lengths of the shortest and the longest field that the rows hold.
    std::size_t shortestField() const { return m_shortest; }
    std::size_t longestField() const { return m_longest; }
    // row in 0..rows()-1; "" for col at or past fieldCount(row).
    std::string_view field(int row, int col) const
    {
        const Row& line = m_rows[static_cast<std::size_t>(row)];
        if (col < 0 || static_cast<std::uint32_t>(col) >= line.count)
            return {};
        const Chunk& chunk = m_chunks[line.chunk];
        const Field& f = chunk.fields[line.first + static_cast<std::uint32_t>(col)];
        const std::uint32_t length = f.length & ~kUnescapedBit;
        if (f.length & kUnescapedBit)
            return std::string_view(chunk.unescaped).substr(f.start, length);
        return std::string_view(m_text).substr(f.start, length);
    }

private:
    friend TextTable readTable(std::string text, bool commaSeparates,
                               const mathmatrix::Progress& progress);
    static constexpr std::uint32_t kUnescapedBit = 0x8000'0000u;
    // A field's text: m_text[start, start + length), or, with kUnescapedBit in length, the
    // quoted field with its "" made one '"' in its chunk's unescaped texts.
    struct Field
    {
        std::uint32_t start;
        std::uint32_t length;
    };
    struct Chunk
    {
        std::vector<Field> fields;
        std::string unescaped;
        std::uint32_t shortest = 0xFFFF'FFFFu;
        std::uint32_t longest = 0;
    };
    struct Row
    {
        std::uint32_t chunk;
        std::uint32_t first; // index of the row's first field in its chunk
        std::uint32_t count;
    };

    std::string m_text;
    std::vector<Row> m_rows;
    std::vector<Chunk> m_chunks;
    int m_cols = 0;
    std::size_t m_shortest = 0;
    std::size_t m_longest = 0;
    FieldSeparator m_separator = FieldSeparator::Blanks;
};

// Reads text as a table (see above), skipping a UTF-8 byte-order mark. commaSeparates: a ','
// may separate fields. Several threads split large texts; progress, if given, is called on
// the calling thread and cancels by returning false (then this throws mathmatrix::Cancelled).
// Throws TableError, with the line where it can say one, when the text
//   - holds a NUL byte or is not UTF-8 ("The text holds a NUL byte on line 3."),
//   - holds only blanks and line ends ("The text holds no table: it is empty."),
//   - has more than kMaxGridSize rows or columns ("The table has 12000 rows; at most 10000
//     fit in the editor."),
//   - has a quote that does not close on its line, or text after a closing quote,
//   - is longer than kMaxTableBytes.
TextTable readTable(std::string text, bool commaSeparates,
                    const mathmatrix::Progress& progress = {});

// The matrix as rows of fields: fieldSeparator between the fields, every row ended by LF, each
// number exactNumberText(entry, decimalSeparator). Large matrices are written on several
// threads; progress as for readTable.
std::string matrixTableText(const mathmatrix::Matrix& matrix, char fieldSeparator,
                            char decimalSeparator, const mathmatrix::Progress& progress = {});

// The same numbers as an HTML table, the clipboard flavour spreadsheets prefer:
// "<table>\n<tr><td>1</td><td>2</td></tr>\n</table>\n".
std::string matrixHtmlTable(const mathmatrix::Matrix& matrix, char decimalSeparator);

// An exact matrix the same way, each entry as its text ("1/3", "-2"), which readTable's fields
// give back to exact mode exactly (and to the floating mode as the double nearest to them).
std::string exactTableText(const exact::RationalMatrix& matrix, char fieldSeparator,
                           const mathmatrix::Progress& progress = {});
// The exact matrix as an HTML table of its decimal values (15 significant digits, the given
// separator), which a spreadsheet can compute with: 1/3 -> "<td>0.333333333333333</td>".
std::string exactHtmlTable(const exact::RationalMatrix& matrix, char decimalSeparator);

// A field that is a fraction "p/q" as the floating mode takes it: the shortest text of the
// double nearest to p/q (decimalSeparator), so that the editor reads p/q rounded once; nothing
// for any other field, and for a fraction beyond the double range.
std::optional<std::string> floatingFractionText(std::string_view field, char decimalSeparator);

} // namespace workspace
