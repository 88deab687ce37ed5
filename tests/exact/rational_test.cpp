/*
 * Checks single exact numbers: how they are read from text and from doubles, how they are written
 * back, and how they compute. Most checks build a value from a text or two integers and compare
 * its reduced text, so parse() and text() carry much of the rest and are tied together by a round
 * trip over random fractions. Conversion to double is held against std::from_chars as an
 * independent reference. Random inputs come from generators with fixed seeds, and no test depends
 * on another having run.
 */
#include "exact_test_support.h"
#include "throws.h"

#include "exact/exact.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace exact {
namespace {

using tabulon::testing::throwsExactly;

struct ParseCase
{
    const char* text;
    const char* value; // as Rational::text, or nullptr when refused
};

TEST(RationalParse, ReadsIntegersDecimalsAndFractionsExactly)
{
    // Point and comma both serve as decimal mark, and blanks are allowed at the ends and around
    // the slash. The expected texts are reduced: "-2,50" is -250/100, hence -5/2, and "-1.25E-2"
    // is -125/10000, hence -1/80.
    const ParseCase cases[] = {
        {"12", "12"},
        {"-3", "-3"},
        {"+7", "7"},
        {"  42  ", "42"},
        {"0", "0"},
        {"-0", "0"},
        {"007", "7"},
        {"0.125", "1/8"},
        {"0,1", "1/10"},
        {"0.1", "1/10"},
        {"-2,50", "-5/2"},
        {"1.", "1"},
        {".5", "1/2"},
        {",5", "1/2"},
        {"1.5E3", "1500"},
        {"1e-3", "1/1000"},
        {"2,5e+2", "250"},
        {"-1.25E-2", "-1/80"},
        {"0e5", "0"},
        {"4/6", "2/3"},
        {"-1/3", "-1/3"},
        {"+3/4", "3/4"},
        {"3 / 4", "3/4"},
        {" -10/ 4 ", "-5/2"},
        {"0/5", "0"},
        {"12345678901234567890123/1", "12345678901234567890123"},
        {"100000000000000000000000000001/3", "100000000000000000000000000001/3"},
        {"1e100000", nullptr}, // exact, but checked below by its length
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // In this table a null value marks a text that is accepted but too long to spell out; it
        // is checked after the loop.
        if (c.value == nullptr) {
            continue;
        }
        const std::optional<Rational> value = Rational::parse(c.text);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->text(), c.value);
    }
    const std::optional<Rational> large = Rational::parse("1e100000");
    ASSERT_TRUE(large.has_value());
    // A one and 100000 zeros. This is the largest exponent accepted; 1e100001 is among the refused
    // texts below.
    EXPECT_EQ(large->text(), "1" + std::string(100000, '0'));
}

TEST(RationalParse, RefusesEverythingElse)
{
    // Several entries sit just beyond an accepted form: a sign is allowed only directly before the
    // first digits and not in the denominator, a fraction takes integers only, and a tab does not
    // count as a blank. "1,000,000" fails because the comma is a decimal mark and may appear once.
    // The exponent of twenty nines does not fit into 64 bits, so it must be refused without
    // wrapping round.
    const char* const refused[] = {
        "",
        " ",
        ".",
        ",",
        "-",
        "+",
        "abc",
        "1a",
        "1.2.3",
        "1,2.3",
        "1..2",
        "1e",
        "1e+",
        "e5",
        "1/0",
        "1/00",
        "1/",
        "/2",
        "1/-2",
        "- 3/4",
        "1.5/2",
        "1/2.5",
        "1/2/3",
        "1 2",
        "1,000,000",
        "0x10",
        "1e100001",
        "1e-100001",
        "1e99999999999999999999",
        "--1",
        "+-1",
        "\t1",
        "1/ ",
        "inf",
        "nan",
        "1e5.5",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // A refusal is an empty optional, not an exception.
        EXPECT_FALSE(Rational::parse(text).has_value());
    }
}

TEST(RationalText, WritesIntegersAsThemselvesAndFractionsReduced)
{
    EXPECT_EQ(Rational(-3).text(), "-3");
    // The sign ends up in the numerator and the common factor 2 is divided out.
    EXPECT_EQ(Rational(4, -6).text(), "-2/3");
    EXPECT_EQ(Rational(0, -5).text(), "0");
    EXPECT_EQ(Rational(std::numeric_limits<std::int64_t>::min(), 1).text(), "-9223372036854775808");
    // The smallest 64-bit integer has no positive counterpart in its type. Moving the sign to the
    // numerator therefore has to happen in wider arithmetic, or the denominator
    // 9223372036854775808 would overflow.
    EXPECT_EQ(Rational(1, std::numeric_limits<std::int64_t>::min()).text(),
              "-1/9223372036854775808");
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([] { Rational(1, 0); }, "Unable to divide by zero."));
    std::string out = "x=";
    // The text is added to what the string already holds.
    Rational(7, 3).appendText(out);
    EXPECT_EQ(out, "x=7/3");
    EXPECT_EQ(Rational(-7, 3).numeratorText(), "-7");
    EXPECT_EQ(Rational(-7, 3).denominatorText(), "3");
}

TEST(RationalText, EveryTextReadsBack)
{
    std::mt19937_64 generator(5);
    for (int i = 0; i < 2000; ++i) {
        // The shift runs through 0 to 63, so denominators of all lengths occur, down to 1. Setting
        // the lowest bit keeps the denominator from being 0, which the constructor refuses.
        const Rational x(static_cast<std::int64_t>(generator()),
                         static_cast<std::int64_t>(generator() >> (i % 64)) | 1);
        SCOPED_TRACE(x.text());
        const std::optional<Rational> back = Rational::parse(x.text());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, x);
    }
}

struct DecimalCase
{
    const char* value;
    const char* decimal;
};

TEST(RationalDecimalText, FifteenSignificantDigitsInTheEditorsForm)
{
    // The table covers both forms and the change between them: 1/10000 is still written out,
    // 1/80000 becomes 1.25E-5. 9999999999999999/10 is 999999999999999.9; rounding to 15 digits
    // carries into a sixteenth place, so it turns into 1E15. In the ties, 100000000000000.5 goes
    // down to ...000 and 100000000000001.5 up to ...002.
    const DecimalCase cases[] = {
        {"0", "0"},
        {"-1/3", "-0.333333333333333"},
        {"2/3", "0.666666666666667"},
        {"5/7", "0.714285714285714"},
        {"-3/7", "-0.428571428571429"},
        {"1/7", "0.142857142857143"},
        {"2", "2"},
        {"1/8", "0.125"},
        {"1/10000", "0.0001"},
        {"1/80000", "1.25E-5"},
        {"9/100000", "9E-5"},
        {"100000000000000000000", "1E20"},
        {"999999999999999", "999999999999999"},
        {"9999999999999999/10", "1E15"},
        {"123456789012345678", "1.23456789012346E17"},
        {"1/3000000000000000000000", "3.33333333333333E-22"},
        // Ties go to the even digit: ...5 exactly halfway.
        {"1000000000000005/10", "100000000000000"},
        {"1000000000000015/10", "100000000000002"},
        {"-1000000000000025/10000000000000000", "-0.100000000000002"},
    };
    for (const DecimalCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(testing::number(c.value).decimalText(), c.decimal);
    }
    const Rational huge = *Rational::parse("-7e400");
    // These two values lie far outside the range of a double, so the digits must come from the
    // exact value.
    EXPECT_EQ(huge.decimalText(), "-7E400");
    EXPECT_EQ((Rational(2, 3) * testing::number("1e-500")).decimalText(), "6.66666666666667E-501");
}

// A decimal text whose value is the exact binary value of a double gives that double; any
// other value the nearest, so the double of a text is what from_chars reads.
TEST(RationalToDouble, IsCorrectlyRounded)
{
    // Includes both ends of the normal range, subnormal numbers, and 2^53 + 1, which is no double
    // itself, so the literal already becomes 9007199254740992.
    const double values[] = {
        0.1,
        -2.5,
        1.0 / 3.0,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(),
        4.9406564584124654e-324 * 3,
        9007199254740993.0,
        1e300,
        -1e-300,
    };
    for (const double value : values) {
        SCOPED_TRACE(value);
        // The way back needs correct rounding: 0.1 becomes exactly 1/10, which is not the binary
        // value of the double, and only the nearest double to 1/10 is the one started from.
        EXPECT_EQ(Rational::fromDouble(value).toDouble(), value);
    }
    std::mt19937_64 generator(11);
    for (int i = 0; i < 3000; ++i) {
        // Random decimal texts of up to 25 digits, exponents -330 .. 330.
        std::string text = std::to_string(generator() % 10);
        const int digits = static_cast<int>(generator() % 25);
        text += '.';
        for (int d = 0; d < digits; ++d) {
            text += static_cast<char>('0' + generator() % 10);
        }
        // Exponents up to 330 either way pass both limits of a double, about 1.8e308 and 4.9e-324,
        // so overflow, underflow and subnormal results all come up.
        text += 'e' + std::to_string(static_cast<int>(generator() % 661) - 330);
        SCOPED_TRACE(text);
        double expected = 0.0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
        const double got = Rational::parse(text)->toDouble();
        // from_chars leaves its output unchanged in this case and does not say which limit was
        // passed, so zero and infinity are both accepted.
        if (result.ec == std::errc::result_out_of_range) {
            EXPECT_TRUE(got == 0.0 || std::isinf(got));
        } else {
            EXPECT_EQ(got, expected);
        }
    }
    // Halfway between 1 and the next double: ties to even.
    const Rational half = Rational(1) + Rational(1) / *Rational::parse("9007199254740992");
    // 9007199254740992 is 2^53, and the doubles just above 1 are 2^-52 apart, so the value lies
    // exactly in the middle; 1 has the even last bit.
    EXPECT_EQ(half.toDouble(), 1.0);
    EXPECT_EQ(testing::number("1e400").toDouble(), HUGE_VAL);
    EXPECT_EQ(testing::number("-1e400").toDouble(), -HUGE_VAL);
    EXPECT_EQ(testing::number("1e-400").toDouble(), 0.0);
    // A negative value too small for a double becomes -0.0. That compares equal to 0.0, so only
    // the sign bit can show it.
    EXPECT_TRUE(std::signbit(testing::number("-1e-400").toDouble()));
}

TEST(RationalFromDouble, TakesTheShortestDecimalText)
{
    EXPECT_EQ(Rational::fromDouble(0.1).text(), "1/10");
    // The shortest text of this sum is 0.30000000000000004, that is 30000000000000004/10^17,
    // reduced by 4. The exact binary value would be a different fraction.
    EXPECT_EQ(Rational::fromDouble(0.1 + 0.2).text(), "7500000000000001/25000000000000000");
    // An exact zero has no sign, so the one of -0.0 is dropped.
    EXPECT_EQ(Rational::fromDouble(-0.0).text(), "0");
    EXPECT_EQ(Rational::fromDouble(1e-9).text(), "1/1000000000");
    EXPECT_EQ(Rational::fromDouble(9007199254740992.0).text(), "9007199254740992");
    EXPECT_EQ(Rational::fromDouble(1e300).text(), "1" + std::string(300, '0'));
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [] { Rational::fromDouble(std::numeric_limits<double>::infinity()); },
        "Only a finite number has an exact value."));
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [] { Rational::fromDouble(std::numeric_limits<double>::quiet_NaN()); },
        "Only a finite number has an exact value."));
}

TEST(RationalArithmetic, SingleNumbers)
{
    EXPECT_EQ((Rational(1, 3) + Rational(1, 6)).text(), "1/2");
    // Exactly 3/10, unlike the same sum in doubles above.
    EXPECT_EQ((testing::number("0.1") + testing::number("0.2")).text(), "3/10");
    EXPECT_EQ((Rational(1, 3) - Rational(1, 2)).text(), "-1/6");
    EXPECT_EQ((Rational(2, 3) * Rational(3, 4)).text(), "1/2");
    EXPECT_EQ((Rational(2, 3) / Rational(-4, 9)).text(), "-3/2");
    // A default-constructed value is 0, so this is a division by zero.
    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Rational(1).Divide(Rational()); },
                                                "Unable to divide by zero."));
    EXPECT_LT(Rational(1, 3), Rational(1, 2));
    EXPECT_EQ(Rational(-2, 4).abs(), Rational(1, 2));
    EXPECT_EQ(Rational(-2, 4).sign(), -1);
    EXPECT_TRUE(Rational(4, 2).isInteger());
    // A moved-from value is 0 and can be assigned again.
    Rational a(5, 7);
    Rational b(std::move(a));
    EXPECT_TRUE(a.isZero());
    a = b;
    EXPECT_EQ(a, Rational(5, 7));
    Rational c;
    c = std::move(b);
    EXPECT_TRUE(b.isZero());
    EXPECT_EQ(c, Rational(5, 7));
}

} // namespace
} // namespace exact
