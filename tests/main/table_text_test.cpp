/*
 * Checks both directions between text and tables: splitting a paste, reading a whole text into a
 * TextTable, and writing a matrix as delimited text or HTML. The reader tests turn the table into
 * plain strings with fieldsOf and compare them with the expected rows, so padding and trimming are
 * checked along with the splitting. Refused texts must throw a TableError with the exact message,
 * and a progress callback that returns false must end the reading with Cancelled. The last test
 * joins both halves: it writes a matrix, reads the text back and compares the bits of each number.
 */
#include "main/table/paste_fields.h"
#include "main/table/table_text.h"
#include "main/text/number_text.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace workspace {
namespace {

using Fields = std::vector<std::vector<std::string>>;

// Every row's fields up to the table's width, "" where a row is short.
Fields fieldsOf(const TextTable& table)
{
    // One empty vector per row comes first, so that the loop can append to a row by its index.
    Fields fields(static_cast<std::size_t>(table.rows()));
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.cols(); ++c)
            fields[static_cast<std::size_t>(r)].emplace_back(table.field(r, c));
    return fields;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    // The whole size is reserved up front because some tests build texts of 50 MB from pieces of a
    // few bytes.
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text.append(piece);
    return text;
}

TEST(TableTextPaste, SplitsLinesAtCrLfAndFieldsAtSemicolons)
{
    // Only CR LF ends a pasted line, so the lone LF stays inside "3\n4", and the CR LF at the end
    // opens one more, empty line.
    EXPECT_THAT(splitPasteLines("1;2\r\n3\n4\r\n"), ::testing::ElementsAre("1;2", "3\n4", ""));
    EXPECT_THAT(splitPasteLines(""), ::testing::ElementsAre(""));
    // The separators at the start and in the middle leave empty fields, and the blank in "b " is
    // kept: a paste is not trimmed, unlike the fields that readTable gives.
    PasteFields fields(";a;;b ");
    std::vector<std::string_view> got;
    while (!fields.atEnd())
        got.push_back(fields.next());
    EXPECT_THAT(got, ::testing::ElementsAre("", "a", "", "b "));
}

TEST(TableTextReader, ReadsWhatOtherProgramsWrite)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Whether an unquoted comma may separate fields. When false, "1,5 2,5" is two decimals
        // between blanks, yet a comma next to a quoted field still separates, and then does so in
        // the whole text: "-3,4E-05" in a later line becomes "-3" and "4E-05".
        bool commaSeparates;
        FieldSeparator separator;
        // Rows are given at the table's full width, so a short row is listed with "" for its
        // absent cells.
        Fields fields;
    };
    // Tabs win over semicolons, and blanks separate only where no stronger separator is found. A
    // run of blanks counts as one separator and makes no empty field at either end of a line,
    // whereas "1;;3;" has four fields, the last one opened by the final semicolon. Blank lines at
    // the end do not take part in the choice: the tab in "1;2\n \n\t\n" leaves the semicolon as
    // separator.
    const Case cases[] = {
        {"SpreadsheetTabs", "1\t2\n3\t4\n", true, FieldSeparator::Tab, {{"1", "2"}, {"3", "4"}}},
        {"TabsWinSemicolons", "1;2\t3\n", true, FieldSeparator::Tab, {{"1;2", "3"}}},
        {"EditorSemicolonsLf",
         "1;2\n3;4",
         true,
         FieldSeparator::Semicolon,
         {{"1", "2"}, {"3", "4"}}},
        {"OwnCopy",
         "1.000000;2.500000\r\n3.000000;4.000000",
         true,
         FieldSeparator::Semicolon,
         {{"1.000000", "2.500000"}, {"3.000000", "4.000000"}}},
        {"CommaSeparates", "1.5,2\n", true, FieldSeparator::Comma, {{"1.5", "2"}}},
        {"CommaIsDecimal", "1,5 2,5\n", false, FieldSeparator::Blanks, {{"1,5", "2,5"}}},
        {"NumpyBlanks",
         " 1.0e+00  -2.5e-01 \n3 4\n",
         true,
         FieldSeparator::Blanks,
         {{"1.0e+00", "-2.5e-01"}, {"3", "4"}}},
        {"OldMacLineEnds", "1 2\r3 4\r", true, FieldSeparator::Blanks, {{"1", "2"}, {"3", "4"}}},
        {"WindowsLineEnds",
         "1,2\r\n3,4\r\n",
         true,
         FieldSeparator::Comma,
         {{"1", "2"}, {"3", "4"}}},
        {"MixedLineEnds",
         "1\r\n2\n3\r4",
         true,
         FieldSeparator::Blanks,
         {{"1"}, {"2"}, {"3"}, {"4"}}},
        {"TrailingBlankLinesDropped",
         "1;2\n \n\t\n\r\n\n",
         true,
         FieldSeparator::Semicolon,
         {{"1", "2"}}},
        {"BlankLineInsideIsARow",
         "1 2\n\n3",
         true,
         FieldSeparator::Blanks,
         {{"1", "2"}, {"", ""}, {"3", ""}}},
        {"RaggedRows",
         "1;2;3\n4\n",
         true,
         FieldSeparator::Semicolon,
         {{"1", "2", "3"}, {"4", "", ""}}},
        {"EmptyFields", "1;;3;\n", true, FieldSeparator::Semicolon, {{"1", "", "3", ""}}},
        {"FieldsTrimmed", " 1 ;  x  \n", true, FieldSeparator::Semicolon, {{"1", "x"}}},
        {"QuotedCsv", "\"1,5\",\" 2 \"\n", true, FieldSeparator::Comma, {{"1,5", " 2 "}}},
        {"QuotedWithDoubledQuote",
         "\"a\"\"b\";\"\"\n",
         true,
         FieldSeparator::Semicolon,
         {{"a\"b", ""}}},
        {"QuotedInBlanks", "\"1 2\" 3\n", true, FieldSeparator::Blanks, {{"1 2", "3"}}},
        // A spreadsheet's CSV where the comma is the decimal separator: its decimals quoted.
        {"QuotedDecimalsOfACommaLocaleCsv",
         "\"1,5\",2\n-3,4E-05\n",
         false,
         FieldSeparator::Comma,
         {{"1,5", "2"}, {"-3", "4E-05"}}},
        {"CommaBeforeAQuotedDecimal", "1, \"2,5\"\n", false, FieldSeparator::Comma, {{"1", "2,5"}}},
        {"QuotedDecimalsBetweenBlanks",
         "\"1,5\" \"2,5\"\n",
         false,
         FieldSeparator::Blanks,
         {{"1,5", "2,5"}}},
        {"QuoteInsideAFieldIsText", "1\"2;3\n", true, FieldSeparator::Semicolon, {{"1\"2", "3"}}},
        {"ByteOrderMarkSkipped",
         "\xEF\xBB\xBF"
         "1;2\n",
         true,
         FieldSeparator::Semicolon,
         {{"1", "2"}}},
        {"Utf8Text",
         "\xC3\xA4;\xE2\x82\xAC;\xF0\x9F\x98\x80\n",
         true,
         FieldSeparator::Semicolon,
         {{"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextTable table = readTable(c.text, c.commaSeparates);
        EXPECT_EQ(table.separator(), c.separator);
        EXPECT_EQ(fieldsOf(table), c.fields);
    }
}

// Fields of every length from 0 to 70 bytes, so that separators fall on every byte of a word
// and past the first 32 bytes of a field, with and without blanks around the fields.
TEST(TableTextReader, FindsSeparatorsAfterFieldsOfEveryLength)
{
    for (const char separator : {'\t', ';', ','}) {
        for (const std::string_view pad : {"", " "}) {
            SCOPED_TRACE(testing::Message() << int(separator) << " pad '" << pad << "'");
            std::string text;
            std::vector<std::string> row;
            for (std::size_t length = 0; length <= 70; ++length) {
                // The letter changes with the length, so neighbouring fields differ in content as
                // well as in size and a field put in the wrong column shows up.
                row.push_back(
                    repeated(std::string(1, static_cast<char>('a' + length % 26)), length));
                // The separator goes before each field but the first, so the row has exactly 71
                // fields. The first is empty, which makes the text start with its padding or
                // directly with a separator.
                text.append(length > 0 ? std::string(1, separator) : "");
                text.append(pad).append(row.back()).append(pad);
            }
            // A second row that ends in a long field, and none at all after its separator.
            text.append("\n" + repeated("z", 45) + separator);
            Fields expected{row, {repeated("z", 45), ""}};
            // The second row has two fields of its own, and the reader pads it to the 71 columns
            // of the first.
            expected[1].resize(row.size());
            EXPECT_EQ(fieldsOf(readTable(text, true)), expected);
        }
    }
}

TEST(TableTextReader, RefusesWhatIsNoTable)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"Empty", "", "The text holds no table: it is empty."},
        {"OnlyBlanks", "  \t \r\n \n", "The text holds no table: it is empty."},
        {"OnlyByteOrderMark", "\xEF\xBB\xBF\n", "The text holds no table: it is empty."},
        {"NulByte", std::string("1;2\n3\0;4", 8), "The text holds a NUL byte on line 2."},
        {"NulAtTheEnd", std::string("1\n\n\0", 4), "The text holds a NUL byte on line 3."},
        {"Latin1Byte", "1\r\n2\r\n\xE4",
         "The text is not UTF-8: line 3 holds a byte that is no character."},
        {"Latin1ByteAfterLongAsciiRuns", repeated("1;2;3;4;5;6;7;8;9\n", 20) + "1;\xE4;2",
         "The text is not UTF-8: line 21 holds a byte that is no character."},
        {"CutSequence", "\xE2\x82",
         "The text is not UTF-8: line 1 holds a byte that is no character."},
        {"Overlong", "\xC0\xAF",
         "The text is not UTF-8: line 1 holds a byte that is no character."},
        {"Surrogate", "\xED\xA0\x80",
         "The text is not UTF-8: line 1 holds a byte that is no character."},
        {"QuoteNeverCloses", "1;2\n3;\"4\n5\"",
         "Line 2: the quote that opens field 2 does not close."},
        {"TextAfterQuote", "\"1\"2,3", "Line 1: field 1 goes on after its closing quote."},
        {"TooManyRows", repeated("1\n", 12000),
         "The table has 12000 rows; at most 10000 fit in the editor."},
        {"TwoHundredThousandLines", repeated("1 2\r\n", 200000),
         "The table has 200000 rows; at most 10000 fit in the editor."},
        {"TooManyColumns", "1\n" + repeated("1;", 11999) + "1\n2",
         "The table has 12000 columns; at most 10000 fit in the editor."},
        {"FiftyMegabyteLineOfFields", repeated("1.5,", 12'500'000),
         "The table has 12500001 columns; at most 10000 fit in the editor."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Reaching the line after this call means that nothing was thrown, which is a failure
            // in itself; without it a text that is accepted by mistake would pass unnoticed.
            readTable(c.text, true);
            ADD_FAILURE() << "read as a table";
        } catch (const TableError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(TableTextReader, TakesTheLargestTablesThatFit)
{
    // A 50 MB single line that is one field, and 10000 rows of 10000 columns at the edges.
    const TextTable line = readTable(repeated("7", 50'000'000) + "\n", true);
    EXPECT_EQ(line.rows(), 1);
    EXPECT_EQ(line.cols(), 1);
    EXPECT_EQ(line.field(0, 0).size(), 50'000'000u);

    // The text has 10002 lines, but the two blank ones at the end are dropped before the limit of
    // 10000 rows is applied.
    const TextTable tall = readTable(repeated("1\n", 10000) + "\n\n", true);
    EXPECT_EQ(tall.rows(), 10000);
    EXPECT_EQ(tall.field(9999, 0), "1");

    // 9999 tabs separate 10000 fields, exactly the limit, and the last field has no separator
    // after it.
    const TextTable wide = readTable(repeated("x\t", 9999) + "y", true);
    EXPECT_EQ(wide.cols(), 10000);
    EXPECT_EQ(wide.field(0, 9999), "y");
}

TEST(TableTextReader, SplitsLargeTextsOnTheWorkersAsOnOneThread)
{
    // Rows of different widths and quoted fields spread over many pieces of the text.
    std::string text;
    Fields expected;
    for (int r = 0; r < 3000; ++r) {
        expected.emplace_back();
        // Widths run from 1 to 300 and start again every 300 rows, so the widest rows set the
        // table's width to 300.
        for (int c = 0; c < 1 + r % 300; ++c) {
            const std::string number = std::to_string(r * 1000 + c);
            std::string field = number;
            // Every seventh field is quoted and holds a doubled quote. For r = 2 and c = 0 the
            // text gets "2000""q" with its outer quotes, and the field expected back is 2000"q.
            if (c % 7 == 0) {
                field.append("\"q");
                text.append(1, '"').append(number).append("\"\"q\"");
            } else {
                text.append(number);
            }
            // Each field is followed by a tab, and the last one is taken off after the loop. Left
            // in place, it would open an empty field and make the widest rows 301 columns wide.
            text += '\t';
            expected.back().push_back(field);
        }
        // Every kind of line end, so that pieces are cut after each.
        text.pop_back();
        text += r % 3 == 0 ? "\n" : r % 3 == 1 ? "\r\n" : "\r";
        // Shorter rows are padded with "" to the full width, as the reader pads them.
        expected.back().resize(300);
    }
    int calls = 0;
    // Starts below 0 so that a first report of 0 is accepted. From then on the fraction may repeat
    // but not fall, and it has to end at exactly 1.
    double last = -1;
    const TextTable table = readTable(text, true, [&](double fraction) {
        EXPECT_GE(fraction, last);
        last = fraction;
        ++calls;
        return true;
    });
    EXPECT_EQ(fieldsOf(table), expected);
    EXPECT_GT(calls, 2);
    EXPECT_EQ(last, 1.0);
}

TEST(TableTextReader, ProgressCancels)
{
    // The callback refuses at its first call, so this also requires that a text of only 6000 bytes
    // asks for progress at least once.
    EXPECT_THROW(readTable(repeated("1 2 3\n", 1000), true, [](double) { return false; }),
                 mathmatrix::Cancelled);
}

TEST(TableTextWriter, WritesShortestExactNumbersRowByRow)
{
    mathmatrix::Matrix matrix(2, 3);
    matrix.Entries[0][0] = 1.0 / 3.0;
    // Negative zero keeps its sign in the text, as "-0".
    matrix.Entries[0][1] = -0.0;
    matrix.Entries[0][2] = 1e-9;
    matrix.Entries[1][0] = std::numeric_limits<double>::max();
    matrix.Entries[1][1] = std::numeric_limits<double>::denorm_min();
    matrix.Entries[1][2] = 2.5;
    // The second argument separates the fields and the third is the decimal separator. Each row,
    // the last one included, ends with a line feed.
    EXPECT_EQ(matrixTableText(matrix, '\t', '.'),
              "0.3333333333333333\t-0\t1e-09\n1.7976931348623157e+308\t5e-324\t2.5\n");
    EXPECT_EQ(matrixTableText(matrix, ',', ','),
              "0,3333333333333333,-0,1e-09\n1,7976931348623157e+308,5e-324,2,5\n");
    // The HTML form takes only a decimal separator, since the cells are marked by their tags.
    EXPECT_EQ(matrixHtmlTable(matrix, ','),
              "<table>\n<tr><td>0,3333333333333333</td><td>-0</td><td>1e-09</td></tr>\n"
              "<tr><td>1,7976931348623157e+308</td><td>5e-324</td><td>2,5</td></tr>\n</table>\n");
}

TEST(TableTextWriter, LargeMatricesReadBackBitForBit)
{
    mathmatrix::Matrix matrix(700, 700);
    std::uint64_t bits = 0x9E3779B97F4A7C15ull;
    for (int r = 0; r < matrix.Rows; ++r) {
        for (int c = 0; c < matrix.Cols; ++c) {
            // Unsigned arithmetic wraps around, so this gives a repeatable series of bit patterns
            // that covers the whole range of exponents.
            bits = bits * 6364136223846793005ull + 1442695040888963407ull;
            double x;
            std::uint64_t finite = bits;
            std::memcpy(&x, &finite, sizeof x);
            // Infinities and NaNs are replaced by 1.0. With no NaN in the matrix, the NAN used
            // below for a text that is no number can never equal the expected entry.
            matrix.Entries[r][c] = std::isfinite(x) ? x : 1.0;
        }
    }
    // This is the decimal separator; the fields are separated by tabs in both rounds. The reader
    // is told that commas separate only when the decimals use a point.
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        int calls = 0;
        const TextTable table = readTable(matrixTableText(matrix, '\t', separator,
                                                          [&](double) {
                                                              ++calls;
                                                              return true;
                                                          }),
                                          separator == '.');
        // The size is asserted before the loops, which would otherwise ask for fields outside the
        // table.
        ASSERT_EQ(table.rows(), 700);
        ASSERT_EQ(table.cols(), 700);
        EXPECT_GE(calls, 2);
        // Comparing the bits tells -0 from 0, which == on doubles would not. The assertion stops
        // at the first difference instead of reporting up to 490000 of them.
        for (int r = 0; r < matrix.Rows; ++r)
            for (int c = 0; c < matrix.Cols; ++c)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(
                              textToNumber(table.field(r, c), separator).value_or(NAN)),
                          std::bit_cast<std::uint64_t>(matrix.Entries[r][c]))
                    << r << ", " << c;
    }
}

} // namespace
} // namespace workspace
