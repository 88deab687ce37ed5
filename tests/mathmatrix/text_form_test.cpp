/*
 * Checks the text form of matrices and of MatrixSingle against exact strings. Tables of small
 * cases fix the separators, the six rounded decimals and the kept minus sign of -0.0, and further
 * tests cover rows without columns, the longest possible number and a process locale with a
 * decimal comma. The locale test changes process-wide state and puts it back before it checks
 * anything.
 */
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;

TEST(MatrixToText, RowsJoinedByCrLfEntriesBySemicolon)
{
    struct Case
    {
        const char* name;
        Rows rows;
        std::string expected;
    };
    const Case cases[] = {
        {"2 x 3",
         {{1, -2.5, 0}, {1000, 0.125, 3}},
         "1.000000;-2.500000;0.000000\r\n1000.000000;0.125000;3.000000"},
        {"1 x 1", {{7}}, "7.000000"},
        {"one row", {{1, 2, 3}}, "1.000000;2.000000;3.000000"},
        {"one column", {{1}, {2}, {3}}, "1.000000\r\n2.000000\r\n3.000000"},
        {"six decimals rounded",
         {{0.0000004, 1234.56789, 0.0000006}},
         "0.000000;1234.567890;0.000001"},
        {"large", {{1e20}}, "100000000000000000000.000000"},
        {"negative zero", {{-0.0}}, "-0.000000"},
        {"no rows", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromRows(c.rows)->ToText(), c.expected);
    }
}

TEST(MatrixToText, RowsWithoutColumnsGiveOnlySeparators)
{
    // Three empty rows still need two separators between them, whereas a matrix without rows gives
    // an empty string.
    EXPECT_EQ(Matrix(3, 0).ToText(), "\r\n\r\n");
}

TEST(MatrixToText, LargestDoubleIsWrittenInFull)
{
    const std::string text = fromRows({{-1.7976931348623157e308}})->ToText();
    // One minus sign, 309 digits before the point, then the point with six decimals: 317
    // characters.
    EXPECT_EQ(text.size(), 1u + 309u + 7u);
    EXPECT_EQ(text.substr(0, 8), "-1797693");
    EXPECT_EQ(text.substr(text.size() - 7), ".000000");
}

// The window switches the process to the user's locale; the text keeps its ".".
TEST(MatrixToText, DecimalPointIgnoresTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because later setlocale calls may overwrite the buffer that previous
    // points to.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    const std::string text = fromRows({{1.5, -2.25}})->ToText();
    const std::string single = MatrixSingle(3.25).ToText();
    // Restored before the checks, so that a failing one can't leave the locale to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.500000;-2.250000");
    EXPECT_EQ(single, "3.250000");
}

TEST(MatrixSingleToText, ValueAsFixedWithSixDecimals)
{
    EXPECT_EQ(MatrixSingle(3.25).ToText(), "3.250000");
    EXPECT_EQ(MatrixSingle(-0.5).ToText(), "-0.500000");
}

} // namespace
} // namespace mathmatrix
