/*
 * Checks the conversions between doubles and text in both directions, with a point or a comma as
 * the decimal separator. Tables hold texts with a placeholder that is replaced by the separator
 * under test, so the same cases serve both locales. The 15-digit form is compared with printf's
 * rounding, and the exact form must give back the same bits. The reading function takes part in
 * the round trips too, so a fault in it can make the writing tests fail.
 */
#include "workspace_fixture.h"

#include "main/text/number_text.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <type_traits>
#include <vector>

namespace workspace {
namespace {

struct ConversionCase
{
    const char* name;
    const char* text; // with '#' where the locale's separator goes
    // Holds nullopt where the text must be refused.
    std::optional<double> expected;
};

// Changes its own copy of the text, so the table entry stays as it is: "2#5" becomes "2.5" in one
// run and "2,5" in the other.
std::string withSeparator(std::string text, char separator)
{
    for (char& c : text)
        if (c == '#')
            c = separator;
    return text;
}

// The 15-digit rounding by printf's exact "%.14e", as the reference for every double.
double roundedTo15Digits(double x)
{
    // The longest result has 22 characters: a sign, a digit, the point, 14 digits, the e, the
    // exponent's sign and three exponent digits.
    char rounded[32];
    std::snprintf(rounded, sizeof rounded, "%.14e", x);
    // DBL_MAX rounds up to 1.79769313486232e308, which is beyond the range of a double, so strtod
    // returns infinity. The minimum brings that back to DBL_MAX, the value textToNumber gives for
    // the same digits.
    return std::min(std::strtod(rounded, nullptr), DBL_MAX);
}

class TextToNumberTest : public ::testing::TestWithParam<char>
{
};

TEST_P(TextToNumberTest, FollowsTheGrammarWithTheLocalesSeparator)
{
    // Blanks are allowed at both ends, but an inner blank or a tab is refused. A number too small
    // for a double reads as 0, while one too large is refused. The one exception is
    // 1.79769313486232E308, which lies above DBL_MAX but is how numberToText writes DBL_MAX; it
    // has to read back, while 1.797693134862321E308 must not.
    const ConversionCase cases[] = {
        {"Integer", "2", 2.0},
        {"Fraction", "2#5", 2.5},
        {"LeadingSeparator", "#5", 0.5},
        {"TrailingSeparator", "5#", 5.0},
        {"SeparatorAlone", "#", 0.0},
        {"Signs", "-1#5", -1.5},
        {"PlusSign", "+7", 7.0},
        {"Exponent", "-1e3", -1000.0},
        {"ExponentUpperSigned", "2#5E-2", 0.025},
        {"ExponentPlus", "1E+2", 100.0},
        {"Blanks", "  7  ", 7.0},
        {"LeadingZeros", "0001#50", 1.5},
        {"ManyDigits", "0#1000000000000000055511151231257827", 0.1},
        {"LargestFinite", "1#7976931348623157e308", DBL_MAX},
        {"SmallestDenormal", "4#9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"UnderflowReadsZero", "1e-400", 0.0},
        {"Empty", "", std::nullopt},
        {"BlanksOnly", "   ", std::nullopt},
        {"SignAlone", "-", std::nullopt},
        {"TwoSeparators", "1#2#3", std::nullopt},
        {"Letters", "abc", std::nullopt},
        {"ExponentWithoutDigits", "1e", std::nullopt},
        {"ExponentAlone", "e5", std::nullopt},
        {"InnerBlank", "1 2", std::nullopt},
        {"Tab", "1\t", std::nullopt},
        {"Hex", "0x10", std::nullopt},
        {"Infinity", "inf", std::nullopt},
        {"NotANumber", "nan", std::nullopt},
        {"TooLarge", "1e309", std::nullopt},
        {"TooLargeByDigits", "1#8e308", std::nullopt},
        {"LargestAsShown", "1#79769313486232E308", DBL_MAX},
        {"LargestAsShownNegative", "-1#79769313486232E308", -DBL_MAX},
        {"JustAboveLargestAsShown", "1#797693134862321E308", std::nullopt},
        {"DoubleSign", "--1", std::nullopt},
    };
    const char separator = GetParam();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = textToNumber(withSeparator(c.text, separator), separator);
        // An assertion that ends the test here keeps the line below from dereferencing an empty
        // result.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (c.expected) {
            // Compared exactly and not within a tolerance, since the reading must give the nearest
            // double.
            EXPECT_EQ(*result, *c.expected);
        }
    }
}

TEST_P(TextToNumberTest, TheOtherSeparatorDoesNotConvert)
{
    const char separator = GetParam();
    const char other = separator == '.' ? ',' : '.';
    EXPECT_FALSE(textToNumber(std::string("2") + other + "5", separator));
    // The other character is not skipped as a thousands separator either: with a point as
    // separator, "1,000" is refused and not read as 1000.
    EXPECT_FALSE(textToNumber(std::string("1") + other + "000", separator));
}

TEST_P(TextToNumberTest, KeepsTheSignOfZero)
{
    const char separator = GetParam();
    // The sign bit is tested because -0.0 == 0.0 holds, so comparing values could not tell them
    // apart.
    EXPECT_TRUE(std::signbit(*textToNumber("-0", separator)));
    // A sign and a separator without digits read as -0, just as the separator alone reads as 0.
    EXPECT_TRUE(std::signbit(*textToNumber(withSeparator("-#", separator), separator)));
}

TEST_P(TextToNumberTest, ThrowingFormNamesTheText)
{
    // A handler for std::exception does not catch a type outside that hierarchy. Giving
    // ConversionError that base class would stop the build here.
    static_assert(!std::is_base_of_v<std::exception, ConversionError>,
                  "guarded blocks must let the conversion error pass");
    const char separator = GetParam();
    EXPECT_EQ(textToNumberOrThrow(withSeparator("2#5", separator), separator), 2.5);
    EXPECT_TRUE(throwsExactly<ConversionError>([&] { textToNumberOrThrow("abc", separator); },
                                               "'abc' is not a valid floating point value"));
    EXPECT_TRUE(throwsExactly<ConversionError>([&] { textToNumberOrThrow("", separator); },
                                               "'' is not a valid floating point value"));
}

// Runs each test of the suite once per separator; localeName supplies the ending of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Locales, TextToNumberTest, ::testing::Values('.', ','), localeName);

struct FormatCase
{
    const char* name;
    double value;
    const char* text; // with '#' where the locale's separator goes
};

class NumberToTextTest : public ::testing::TestWithParam<char>
{
};

TEST_P(NumberToTextTest, WritesFifteenSignificantDigitsInGeneralFormat)
{
    // Plain digits are used from 0.0001 up to below 1E15, and the exponent form outside that
    // range. The choice depends on the rounded number: 999999999999999.9 has 15 digits before the
    // point but rounds to 1E15 and is written so. The sign of zero is dropped, and 0.1 + 0.2 shows
    // as 0.3 because its error lies beyond the 15th digit.
    const FormatCase cases[] = {
        {"Two", 2.0, "2"},
        {"MinusHalf", -0.5, "-0#5"},
        {"Third", 1.0 / 3.0, "0#333333333333333"},
        {"PointOnePlusPointTwo", 0.1 + 0.2, "0#3"},
        {"TenThousandth", 0.0001, "0#0001"},
        {"NineE-5", 0.00009, "9E-5"},
        {"FifteenDigits", 123456789012345.0, "123456789012345"},
        {"TenToFifteen", 1e15, "1E15"},
        {"MinusOnePointFiveE-7", -1.5e-7, "-1#5E-7"},
        {"Zero", 0.0, "0"},
        {"NegativeZero", -0.0, "0"},
        {"RoundsUpToTenToFifteen", 999999999999999.9, "1E15"},
        {"RoundsUpToTenThousandth", 0.000099999999999999999, "0#0001"},
        {"JustBelowTenThousandth", 0.0000999999999999, "9#99999999999E-5"},
        {"FractionOfLargeNumber", 12345678901234.5, "12345678901234#5"},
        {"PaddedWithZeros", 1.5e14, "150000000000000"},
        {"LargestFinite", DBL_MAX, "1#79769313486232E308"},
        {"SmallestDenormal", std::numeric_limits<double>::denorm_min(), "4#94065645841247E-324"},
        {"NegativeTiny", -2.5e-300, "-2#5E-300"},
        {"ThousandthNegative", -0.00123, "-0#00123"},
        {"SixteenDigitsRounded", 0.12345678901234567, "0#123456789012346"},
    };
    const char separator = GetParam();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numberToText(c.value, separator), withSeparator(c.text, separator));
    }
}

TEST_P(NumberToTextTest, TextsReadBackAsTheRoundedNumber)
{
    const char separator = GetParam();
    // DBL_MAX is the hard case, since its 15-digit text stands for a number above the largest
    // double.
    for (double x : {1.0 / 3.0, -2.0 / 7.0, 1e-5 / 3.0, 6.02214076e23, DBL_MAX, 1e15 / 7.0}) {
        SCOPED_TRACE(x);
        const std::string text = numberToText(x, separator);
        EXPECT_LE(text.size(), kNumberTextCapacity);
        const auto read = textToNumber(text, separator);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, roundedTo15Digits(x));
    }
}

TEST(NumberToText, RoundsEveryKindOfDoubleLikeTheExactRounding)
{
    // The fixed seed makes a failure repeat with the same values.
    std::mt19937_64 random(12345);
    // These sit at the edges: the smallest denormal, both sides of the border between denormal and
    // normal numbers, the two places where the format changes, and digits that lie close to a
    // rounding tie.
    std::vector<double> values = {5e-324,
                                  2.2250738585072014e-308,
                                  2.225073858507201e-308,
                                  0.30000000000000004,
                                  1.0000000000000005,
                                  9.9999999999999995e-5,
                                  1.00000000000000005e15,
                                  123456789012345.65};
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns spread the values over the whole exponent range. Infinities and NaNs
        // also turn up among them and are left out below.
        const std::uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x))
            values.push_back(x);
        // Decimal-looking values too: their shortest forms are short or end in 5.
        values.push_back(static_cast<double>(random() % 100000000) / 1e6 +
                         static_cast<double>(random() % 2) * 5e-15);
    }
    for (double x : values) {
        const std::string text = numberToText(x, '.');
        const auto read = textToNumber(text, '.');
        // Stops at the first failure, as the loop may go through some 400,000 values.
        ASSERT_TRUE(read) << text;
        ASSERT_EQ(*read, x == 0 ? 0.0 : roundedTo15Digits(x)) << text << " from " << x;
    }
}

TEST(NumberToText, AppendsWithoutReplacing)
{
    std::string out = "x=";
    appendNumberText(out, -1.5e-7, ',');
    EXPECT_EQ(out, "x=-1,5E-7");
}

TEST(ExactNumberText, ShortestFormsReadBackToTheSameBits)
{
    // Unlike numberToText, this form writes as many digits as the double needs and keeps the sign
    // of zero. The smallest denormal is "5e-324" here but "4.94065645841247E-324" there, and -0.0
    // is "-0" here but "0" there.
    struct Case
    {
        double value;
        const char* point;
    };
    const Case cases[] = {{0.1, "0.1"},       {1.0 / 3.0, "0.3333333333333333"},
                          {1e-9, "1e-09"},    {9007199254740992.0, "9007199254740992"},
                          {-0.0, "-0"},       {0.0, "0"},
                          {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
                          {-2.5, "-2.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(exactNumberText(c.value, '.'), c.point);
        std::string comma = c.point;
        std::replace(comma.begin(), comma.end(), '.', ',');
        EXPECT_EQ(exactNumberText(c.value, ','), comma);
    }

    std::mt19937_64 random(777);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        // textToNumber refuses "inf" and "nan", so such values could not make the round trip.
        if (!std::isfinite(x))
            continue;
        for (const char separator : {'.', ','}) {
            const std::string text = exactNumberText(x, separator);
            const auto read = textToNumber(text, separator);
            ASSERT_TRUE(read) << text;
            // Bits are compared and not values, so that even a lost sign of zero would show.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), bits) << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberToTextTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
