// Clipboard texts far beyond what a user types: 20 MB of numbers, 200000 lines, a line of
// 10000 fields and cells of 20 MB each. Paste takes them as its rules say and the next
// reading of the editor works.
#include "form_fixture.h"
#include "invariants.h"
#include "paste_check.h"
#include "peak_memory.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace reliability {
namespace {

std::string fixed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Where two long texts first differ, for a failure message that does not print megabytes.
std::string firstDifference(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return {};
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return "the texts (" + std::to_string(actual.size()) + " and " +
           std::to_string(expected.size()) + " bytes) differ from byte " + std::to_string(at) +
           ": \"" + actual.substr(at, 20) + "\" for \"" + expected.substr(at, 20) + "\"";
}

TEST(LargePaste, TwentyMegabytesOfNumbersComeBackByCopy)
{
    constexpr int kSide = 1250;
    std::string text;
    for (int r = 0; r < kSide; ++r) {
        if (r > 0)
            text += "\r\n";
        for (int c = 0; c < kSide; ++c) {
            if (c > 0)
                text += ';';
            // Halves print exactly with six decimals, so Copy must give back the very text.
            text += fixed((r * kSide + c) * 0.5 - 1000.0);
        }
    }
    ASSERT_GE(text.size(), std::size_t{20} << 20);

    FormFixture f;
    const PeakMemory peak;
    f.paste(text);
    EXPECT_EQ(findPasteMismatch(f.form, text, 1), "");
    EXPECT_EQ(findViolation(f.form), "");
    EXPECT_EQ(firstDifference(f.copy(), text), "");
    peak.print("paste and copy of 20 MB, 1250 x 1250");
}

TEST(LargePaste, TwoHundredThousandLinesFillTenThousandRowsAndKeepTheRest)
{
    std::string text;
    std::string expected;
    for (int line = 0; line < 200000; ++line) {
        if (line > 0)
            text += "\r\n";
        text += std::to_string(line);
        if (line < 10000) {
            if (line > 0)
                expected += "\r\n";
            expected += fixed(line);
        }
    }
    FormFixture f;
    const PeakMemory peak;
    f.paste(text);
    // The lines beyond the 10000th are in their cells outside the table.
    EXPECT_EQ(findPasteMismatch(f.form, text, 1), "");
    EXPECT_EQ(f.form.SGMatrix.cell(0, 199999), "199999");
    EXPECT_EQ(findViolation(f.form), "");
    EXPECT_EQ(firstDifference(f.copy(), expected), "");
    peak.print("paste of 200000 lines");
}

TEST(LargePaste, LinesOfTenThousandFieldsAndMore)
{
    for (const int fields : {10000, 10001, 25000}) {
        SCOPED_TRACE(fields);
        std::string text;
        std::string expected;
        for (int c = 0; c < fields; ++c) {
            if (c > 0)
                text += ';';
            text += std::to_string(c);
            text += ",5"; // the comma, read in the point locale
            if (c > 0 && c < 10000)
                expected += ';';
            if (c < 10000)
                expected += fixed(c + 0.5);
        }
        FormFixture f;
        f.paste(text);
        EXPECT_EQ(findPasteMismatch(f.form, text, 1), "");
        EXPECT_EQ(f.form.CSpinEditMatrixCols.value(), 10000);
        EXPECT_EQ(findViolation(f.form), "");
        EXPECT_EQ(firstDifference(f.copy(), expected), "");
    }
}

TEST(LargePaste, TwentyMegabyteCellsReadAsTheirNumberOrZero)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* copied;
    };
    const std::size_t size = std::size_t{20} << 20;
    const Case cases[] = {
        {"digits beyond the double range", std::string(size, '9'), "0.000000"},
        {"a fraction of 20 MB of digits", "0." + std::string(size, '3'), "0.333333"},
        {"letters", std::string(size, 'x'), "0.000000"},
        {"separators", std::string(size, ','), "0.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormFixture f;
        f.paste(c.text);
        EXPECT_EQ(f.form.SGMatrix.cell(0, 0).size(), c.text.size());
        EXPECT_EQ(f.copy(), c.copied);
        EXPECT_EQ(findViolation(f.form), "");
    }
}

} // namespace
} // namespace reliability
