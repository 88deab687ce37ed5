// Every JSON number of a session reads as its nearest double, as strtod rounds it: the forms
// simdjson reads itself, those it misreads or cannot read, the edges of the range; "-0" is the
// integer 0. Beyond the range of doubles a number is refused.
#include "session_source.h"

#include "main/session/document.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace workspace {
namespace {

using Limits = std::numeric_limits<double>;

std::string sessionOfRow(const std::vector<std::string>& numbers)
{
    std::string row;
    for (const std::string& number : numbers)
        row += (row.empty() ? "" : ",") + number;
    return "{\"format\": \"tabulon-session\", \"version\": 1,\n\"matrices\": [{\"name\": \"A\", "
           "\"rows\": 1, \"cols\": " +
           std::to_string(numbers.size()) + ", \"entries\": [[" + row +
           "]]}],\n\"editor\": {\"rows\": 1, \"cols\": 1, \"single\": false, \"cells\": "
           "[[\"\"]]},\n\"removeLessThan\": {\"auto\": true, \"eps\": \"1\"}}\n";
}

// Numbers of every form: sign, integer digits, decimals, exponents of any length, in both
// cases, with a sign or leading zeros; finite as doubles.
std::vector<std::string> randomNumbers(std::size_t count)
{
    std::mt19937_64 random(20261224);
    const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    const auto digits = [&](unsigned n) {
        std::string text;
        for (unsigned i = 0; i < n; ++i)
            text += static_cast<char>('0' + below(10));
        return text;
    };
    std::vector<std::string> numbers;
    while (numbers.size() < count) {
        std::string text = below(2) ? "-" : "";
        if (below(3) == 0) {
            text += '0';
        } else {
            text += static_cast<char>('1' + below(9));
            text += digits(below(25));
        }
        if (below(3) != 0) {
            text += '.';
            text += digits(1 + below(40));
        }
        if (below(2) != 0) {
            text += below(2) ? 'e' : 'E';
            text += below(3) == 0 ? "+" : below(2) ? "-" : "";
            text.append(below(4) == 0 ? below(20) : 0, '0');
            text += std::to_string(below(below(4) == 0 ? 400 : 30));
        }
        if (std::abs(std::strtod(text.c_str(), nullptr)) <= Limits::max())
            numbers.push_back(text);
    }
    return numbers;
}

// strtod's double, but +0.0 for an integer "-0".
double nearest(const std::string& number)
{
    const double value = std::strtod(number.c_str(), nullptr);
    return number.find_first_of(".eE") == std::string::npos && value == 0 ? 0.0 : value;
}

void expectNearestDoubles(const std::vector<std::string>& numbers, std::size_t window)
{
    const Session session = readSession(sessionOfRow(numbers), {}, window);
    const mathmatrix::Matrix& row = matrixOf(session, 0);
    ASSERT_EQ(row.Cols, static_cast<int>(numbers.size()));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(bits(row.Entries[0][i]), bits(nearest(numbers[i]))) << numbers[i];
}

TEST(SessionNumbers, HardNumbersReadAsTheirNearestDouble)
{
    const std::vector<std::string> hard = {
        "0",
        "-0.0",
        "-0e5",
        "0e-999",
        "1e-400",
        "-1e-400",
        "5e-324",
        "2.4703282292062328e-324", // just above half the smallest denormal: rounds up to it
        "2.4703282292062327e-324", // just below: rounds to 0
        "2.2250738585072011e-308",
        "1.7976931348623157e308",
        "1.7976931348623158e308", // rounds down to the largest double
        "9007199254740993",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775809",
        "123456789012345678901234567890",
        "7.2057594037927933e16",
        "1E5",
        "1e+5",
        "1e00000000000000000001", // an exponent of 20 digits, which simdjson does not read
        "0.95000000000000000000", // 0. and more than 19 digits, which simdjson 3.0 misreads
        "0.1000000000000000055511151231257827021181583404541015625",
        "-0.12345678901234567890123",
        "0.00000000000000000000001234567890123456789012",
        "1" + std::string(400, '0') + "e-100",
        "0." + std::string(400, '0') + "1e300",
    };
    for (const std::size_t window : {kSessionWindowBytes, std::size_t{7}}) {
        SCOPED_TRACE(window);
        expectNearestDoubles(hard, window);
    }
}

TEST(SessionNumbers, RandomNumbersOfEveryFormReadAsTheirNearestDouble)
{
    const std::vector<std::string> numbers = randomNumbers(10000);
    for (const std::size_t window : {kSessionWindowBytes, std::size_t{4096}}) {
        SCOPED_TRACE(window);
        expectNearestDoubles(numbers, window);
    }
}

// "-0" is an integer, as a reader of 64-bit integers and doubles takes it: +0.0. The writer
// writes -0.0 for a negative zero.
TEST(SessionNumbers, MinusZeroWithoutAPointIsTheIntegerZero)
{
    const Session session = readSession(sessionOfRow({"-0", "-0.0", "-0E0"}));
    EXPECT_EQ(bits(matrixOf(session, 0).Entries[0][0]), bits(0.0));
    EXPECT_EQ(bits(matrixOf(session, 0).Entries[0][1]), bits(-0.0));
    EXPECT_EQ(bits(matrixOf(session, 0).Entries[0][2]), bits(-0.0));
}

// A number that simdjson cannot read is read exactly, and still counts as what its text is:
// 1e00000000000000000001 is 10, but not a whole number as a size.
TEST(SessionNumbers, NumbersSimdjsonCannotReadKeepTheirForm)
{
    std::string document = sessionOfRow({"1e00000000000000000001", "-0e00000000000000000001"});
    const Session session = readSession(document);
    EXPECT_EQ(matrixOf(session, 0).Entries[0][0], 10.0);
    EXPECT_EQ(bits(matrixOf(session, 0).Entries[0][1]), bits(-0.0));
    document.replace(document.find("\"rows\": 1"), 10, "\"rows\": 1e00000000000000000000");
    try {
        readSession(document);
        FAIL() << "accepted";
    } catch (const SessionError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Line 2: \"rows\" of a matrix must be a whole number from 0 to 10000.");
    }
}

TEST(SessionNumbers, NumbersBeyondTheRangeOfDoublesAreRefused)
{
    struct Case
    {
        std::string number;
        std::string message;
    };
    const std::string kBeyond = "Line 2: a number is beyond the range of doubles (";
    const Case cases[] = {
        {"1e309", kBeyond + "1e309)."},
        {"-1e309", kBeyond + "-1e309)."},
        {"1.7976931348623159e308", kBeyond + "1.7976931348623159e308)."},
        {"1e00000000000000000400", kBeyond + "1e00000000000000000400)."},
        {"1" + std::string(400, '0'), kBeyond + "1" + std::string(39, '0') + "...)."},
        {"01", "Line 2: this is not valid JSON (a number is malformed)."},
        {"1.", "Line 2: this is not valid JSON (a number is malformed)."},
        {"-", "Line 2: this is not valid JSON (a number is malformed)."},
        {"1e", "Line 2: this is not valid JSON (a number is malformed)."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.number);
        for (const std::size_t window : {kSessionWindowBytes, std::size_t{3}}) {
            std::string message = "accepted";
            try {
                readSession(sessionOfRow({"1", test.number}), {}, window);
            } catch (const SessionError& error) {
                message = error.what();
            }
            EXPECT_EQ(message, test.message) << window;
        }
    }
}

} // namespace
} // namespace workspace
