// The keypad in exact mode as a table of results: against Python's fractions module (the exact
// library's oracle, skipped where python3 is missing) and against the floating mode's results,
// rounded, on one worker and on eight.
#include "workspace_fixture.h"

#include "main/controls/values.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <unistd.h>

namespace workspace {
namespace {

using Command = void (TFormMain::*)();

// Entries n / d with |n| <= numerators and 1 <= d <= denominators, about every zeroEvery-th 0.
Texts randomTexts(int rows, int cols, std::uint32_t seed, int numerators, int denominators,
                  int zeroEvery = 0)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> numerator(-numerators, numerators);
    std::uniform_int_distribution<int> denominator(1, denominators);
    std::uniform_int_distribution<int> zero(0, std::max(0, zeroEvery - 1));
    Texts texts(static_cast<std::size_t>(rows));
    for (auto& row : texts) {
        for (int c = 0; c < cols; ++c) {
            const int n = numerator(generator);
            const int d = denominator(generator);
            const bool isZero = zeroEvery > 0 && zero(generator) == 0;
            row.push_back(isZero ? "0" : exact::Rational(n, d).text());
        }
    }
    return texts;
}

// The oracle's notation: rows joined by '|', entries by ','.
std::string notation(const Texts& texts)
{
    std::string out;
    for (std::size_t r = 0; r < texts.size(); ++r) {
        out += r > 0 ? "|" : "";
        for (std::size_t c = 0; c < texts[r].size(); ++c) {
            out += (c > 0 ? "," : "") + texts[r][c];
        }
    }
    return out;
}

bool havePython()
{
    return std::system("python3 -c 'import fractions' >/dev/null 2>&1") == 0;
}

std::vector<std::string> askOracle(const std::vector<std::string>& lines)
{
    const std::filesystem::path folder = ::testing::TempDir();
    const std::string stem = "workspace_oracle_" + std::to_string(::getpid());
    const std::filesystem::path in = folder / (stem + ".in");
    const std::filesystem::path out = folder / (stem + ".out");
    {
        std::ofstream file(in);
        for (const std::string& line : lines)
            file << line << '\n';
    }
    const std::string command =
        "python3 '" TABULON_FRACTIONS_ORACLE "' < '" + in.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> answers;
    std::ifstream file(out);
    for (std::string line; std::getline(file, line);)
        answers.push_back(line);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return answers;
}

struct Key
{
    const char* oracle; // the oracle's name of the operation
    Command command;
};

constexpr Key kKeys[] = {
    {"Determinant", &TFormMain::BtnDefClick},
    {"Triangular", &TFormMain::BtnTriClick},
    {"Inverse", &TFormMain::BtnInvClick},
};

class ExactOracleTest : public WorkspaceTest, public ::testing::WithParamInterface<int>
{
protected:
    ExactOracleTest() : m_threads(GetParam()) {}
    ~ExactOracleTest() override { mathmatrix::SetThreadCount(0); }

    // What the keypad shows for command on typed, exact or not; "refused" for an error box.
    std::string keypad(const Texts& typed, Command command, bool exactMode)
    {
        form->CBExact.setChecked(exactMode);
        form->CBSingle.setChecked(false);
        platform.clearErrors();
        type(typed);
        (form.get()->*command)();
        if (!platform.errors().empty())
            return "refused";
        return notation(shown());
    }

    // The operands: integers, fractions, many zeros (row exchanges), singular ones.
    static std::vector<Texts> operands()
    {
        std::vector<Texts> all;
        std::uint32_t seed = 24;
        for (const int n : {1, 2, 3, 4, 6}) {
            all.push_back(randomTexts(n, n, seed++, 9, 1));
            all.push_back(randomTexts(n, n, seed++, 20, 7));
            all.push_back(randomTexts(n, n, seed++, 5, 3, 2));
            Texts singular = randomTexts(n, n, seed++, 9, 4);
            for (int j = 0; j < n && n > 1; ++j)
                singular[n - 1][j] = (*exact::Rational::parse(singular[0][j]) +
                                      *exact::Rational::parse(singular[1][j]))
                                         .text();
            all.push_back(singular);
        }
        all.push_back({{"0", "1"}, {"1", "1"}});
        all.push_back({{"0", "0", "1"}, {"0", "2", "3"}, {"4", "5", "6"}});
        return all;
    }

private:
    struct Threads
    {
        explicit Threads(int count) { mathmatrix::SetThreadCount(count); }
    } m_threads;
};

TEST_P(ExactOracleTest, KeysAgreeWithPythonFractions)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is missing";
    std::vector<std::string> lines;
    std::vector<std::string> ours;
    for (const Texts& a : operands()) {
        for (const Key& key : kKeys) {
            lines.push_back(std::string(key.oracle) + " " + notation(a));
            ours.push_back(keypad(a, key.command, true));
        }
    }
    const std::vector<std::string> expected = askOracle(lines);
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(ours[i], expected[i]);
    }
}

// Exact results rounded to doubles are what the floating mode computes, to its rounding.
TEST_P(ExactOracleTest, KeysAgreeWithTheFloatingModeRounded)
{
    for (const Texts& a : operands()) {
        for (const Key& key : kKeys) {
            SCOPED_TRACE(std::string(key.oracle) + " " + notation(a));
            const std::string exactResult = keypad(a, key.command, true);
            const Texts exactTexts = shown();
            // The floating mode is given each entry as the double nearest to it.
            Texts decimals = a;
            for (auto& row : decimals)
                for (std::string& entry : row)
                    entry = exactNumberText(exact::Rational::parse(entry)->toDouble(), '.');
            keypad(decimals, key.command, false);
            const Texts floating = shown();
            const bool refused = !platform.errors().empty();
            // Exactly singular: the rounded operand is singular only to working precision, which
            // the floating mode's own rule judges.
            if (exactResult == "refused") {
                continue;
            }
            ASSERT_FALSE(refused);
            // The floating texts hold 15 digits; compare them with the exact values' doubles.
            ASSERT_EQ(exactTexts.size(), floating.size());
            double largest = 1.0;
            for (const auto& row : exactTexts)
                for (const std::string& entry : row)
                    largest =
                        std::max(largest, std::fabs(exact::Rational::parse(entry)->toDouble()));
            for (std::size_t r = 0; r < floating.size(); ++r) {
                for (std::size_t c = 0; c < floating[r].size(); ++c) {
                    const double e = exact::Rational::parse(exactTexts[r][c])->toDouble();
                    const double f = *textToNumber(floating[r][c], '.');
                    EXPECT_NEAR(f, e, 1e-9 * largest) << "entry " << r << ", " << c;
                }
            }
        }
    }
}

// An editor large enough for the reading and the writing of cells to share out the work.
TEST_P(ExactOracleTest, LargeEditorsReadAndShowAlikeOnEveryWorkerCount)
{
    const Texts a = randomTexts(240, 240, 7, 99, 9, 5);
    form->CBExact.setChecked(true);
    type(a);
    form->BtnTranClick();
    const Texts transposed = shown();
    for (std::size_t r = 0; r < a.size(); r += 37)
        for (std::size_t c = 0; c < a.size(); c += 41)
            EXPECT_EQ(transposed[c][r], a[r][c]);
    form->BtnCtrlClick();
    const Texts controlled = shown();
    ASSERT_EQ(controlled[0].size(), 241u);
    for (std::size_t r = 0; r < a.size(); r += 59) {
        exact::Rational sum;
        for (std::size_t c = 0; c < a.size(); ++c)
            sum = sum + *exact::Rational::parse(transposed[r][c]);
        EXPECT_EQ(controlled[r][240], sum.text());
    }
    // A refusal is found in reading order, whichever worker reads the cell.
    Texts typo = a;
    typo[200][3] = "3/";
    typo[230][1] = "x";
    type(typo);
    form->BtnTranClick();
    EXPECT_EQ(platform.errors(),
              std::vector<std::string>{"Row 201, column 4: \"3/\" is not a number."});
}

INSTANTIATE_TEST_SUITE_P(Workers, ExactOracleTest, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Workers" + std::to_string(info.param);
                         });

} // namespace
} // namespace workspace
