// Exact results against Python's fractions module (fractions_oracle.py), on random matrices of
// integers and of fractions, with zeros that force row exchanges, singular ones and
// non-square ones. Skipped where python3 is missing.
#include "exact_test_support.h"

#include "exact/exact.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace exact {
namespace {

using testing::notation;
using testing::randomMatrix;

// One question put to both sides. The input names the operation and its operands, separated by
// spaces. The library's side is a function, so it runs only when the answers are compared, and
// whatever it captures by reference must live until then.
struct Case
{
    std::string input;                 // the oracle's line
    std::function<std::string()> ours; // the library's answer in the oracle's notation
};

// Importing the module tests both the interpreter and the library the oracle needs. The shell
// itself reports a missing python3 with a nonzero status, and the redirections keep its message
// out of the test output.
bool havePython()
{
    return std::system("python3 -c 'import fractions' >/dev/null 2>&1") == 0;
}

// Asks all cases in a single Python run, one line each, and returns the output lines in the same
// order, so answer i belongs to case i. A failed run is only recorded here, because gtest's fatal
// assertions need a function returning void; callers must compare the counts before they index the
// result.
std::vector<std::string> askOracle(const std::vector<Case>& cases)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    const std::string stem = "exact_oracle_" + std::to_string(::getpid());
    const std::filesystem::path in = folder / (stem + ".in");
    const std::filesystem::path out = folder / (stem + ".out");
    {
        // The inner scope closes the stream, which flushes it, before the command reads the file.
        std::ofstream file(in);
        for (const Case& c : cases) {
            file << c.input << '\n';
        }
    }
    // The macro must expand to a string literal, since it is joined to its neighbours at compile
    // time.
    const std::string command =
        "python3 '" TABULON_FRACTIONS_ORACLE "' < '" + in.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> answers;
    std::ifstream file(out);
    for (std::string line; std::getline(file, line);) {
        answers.push_back(line);
    }
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return answers;
}

// The library's answer, or "refused" when it throws a std::exception.
template <class F> std::string answer(F f)
{
    try {
        return f();
    } catch (const std::exception&) {
        // The exception's type and message are dropped: the comparison shows only that both sides
        // refuse the same input.
        return "refused";
    }
}

// Four random matrices for each of eight orders, with seeds counting up from 1, then five fixed
// ones for special pivot patterns: 37 in all. Inserting a matrix earlier in the loop shifts the
// seeds of all later ones.
std::vector<RationalMatrix> squareOperands()
{
    std::vector<RationalMatrix> operands;
    std::uint32_t seed = 1;
    for (const std::int32_t n : {1, 2, 3, 4, 5, 7, 12, 30}) {
        operands.push_back(randomMatrix(n, n, seed++));          // integers
        operands.push_back(randomMatrix(n, n, seed++, 99, 9));   // fractions
        operands.push_back(randomMatrix(n, n, seed++, 5, 3, 2)); // many zeros
        RationalMatrix singular = randomMatrix(n, n, seed++, 9, 4);
        if (n > 1) { // the last row the sum of the first two
            for (std::int32_t j = 0; j < n; ++j) {
                singular.set(n - 1, j, singular.at(0, j) + singular.at(1 % n, j));
            }
        }
        operands.push_back(std::move(singular));
    }
    operands.push_back(testing::matrixOf({{"0", "1"}, {"1", "1"}}));
    // Exchanging the first and last rows makes this upper triangular with diagonal 4, 2, 1. The
    // exchange flips the sign, so the determinant is -8, which catches a lost sign.
    operands.push_back(testing::matrixOf({{"0", "0", "1"}, {"0", "2", "3"}, {"4", "5", "6"}}));
    // The first column has no pivot at all, so elimination must move on to the second column; the
    // rank is 2.
    operands.push_back(testing::matrixOf({{"0", "1", "2"}, {"0", "3", "4"}, {"0", "5", "7"}}));
    // Singular without any zero to show it: the last row is twice the second minus the first, for
    // example 2 * 4 - 1 = 7.
    operands.push_back(testing::matrixOf({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
    operands.push_back(testing::matrixOf({{"0", "0"}, {"0", "0"}}));
    return operands;
}

TEST(ExactAgainstFractions, SquareOperations)
{
    if (!havePython()) {
        GTEST_SKIP() << "python3 is missing";
    }
    // The cases below capture references to elements of this vector, so it must not grow or be
    // reordered until the last comparison.
    std::vector<RationalMatrix> operands = squareOperands();
    std::vector<Case> cases;
    for (std::size_t k = 0; k < operands.size(); ++k) {
        const RationalMatrix& a = operands[k];
        const std::string m = notation(a);
        // No refusal is expected here even for a singular matrix, so the call is not wrapped in
        // answer(); an exception would fail the test.
        cases.push_back({"Determinant " + m, [&a] { return a.Determinant().text(); }});
        cases.push_back({"Triangular " + m, [&a] { return notation(a.Triangular()); }});
        cases.push_back({"DecomposeLU " + m, [&a] {
                             return answer([&a] {
                                 RationalMatrix l(a.rows(), a.rows());
                                 RationalMatrix u(a.rows(), a.rows());
                                 a.DecomposeLU(l, u);
                                 return notation(l) + " " + notation(u);
                             });
                         }});
        cases.push_back(
            {"Inverse " + m, [&a] { return answer([&a] { return notation(a.Inverse()); }); }});
        // The neighbour serves as second factor, with the last operand wrapping round to the
        // first. Where the order changes, as from operand 3 (order 1) to operand 4 (order 2), the
        // product is left out.
        const RationalMatrix& b = operands[(k + 1) % operands.size()];
        if (b.rows() == a.rows()) {
            cases.push_back({"Multiply " + m + " " + notation(b),
                             [&a, &b] { return notation(a.Multiply(b)); }});
        }
        const RationalMatrix rhs =
            randomMatrix(a.rows(), 2, 100 + static_cast<std::uint32_t>(k), 20, 6);
        // The right-hand side dies with this iteration, so the outer lambda copies it. The inner
        // one runs at once and may refer to that copy.
        cases.push_back({"Solve " + m + " " + notation(rhs), [&a, rhs] {
                             return answer([&a, &rhs] { return notation(a.Solve(rhs)); });
                         }});
        cases.push_back(
            {"ReducedRowEchelonForm " + m, [&a] { return notation(a.ReducedRowEchelonForm()); }});
        cases.push_back({"Rank " + m, [&a] { return std::to_string(a.Rank()); }});
        // The column count is appended because an empty basis has hardly any text: three rows
        // without columns read "||", followed here by 0.
        cases.push_back({"NullSpace " + m, [&a] {
                             const RationalMatrix basis = a.NullSpace();
                             return notation(basis) + " " + std::to_string(basis.cols());
                         }});
        // Powers are limited to small orders. The exponent -3 also goes through the inverse, so a
        // singular operand must be refused by both sides.
        if (a.rows() <= 5) {
            for (const int power : {-3, 2, 5}) {
                cases.push_back({"Power " + m + " " + std::to_string(power), [&a, power] {
                                     return answer(
                                         [&a, power] { return notation(a.Power(power)); });
                                 }});
            }
        }
    }
    const std::vector<std::string> expected = askOracle(cases);
    // Fatal on purpose: with fewer lines than cases, expected[i] would read past the end.
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The input is cut because an operand of order 30 alone writes 900 entries.
        SCOPED_TRACE(cases[i].input.substr(0, 200));
        EXPECT_EQ(cases[i].ours(), expected[i]);
    }
}

TEST(ExactAgainstFractions, NonSquareOperations)
{
    if (!havePython()) {
        GTEST_SKIP() << "python3 is missing";
    }
    std::vector<RationalMatrix> operands;
    std::uint32_t seed = 500;
    for (const auto& [rows, cols] :
         std::vector<std::pair<int, int>>{{1, 4}, {4, 1}, {3, 5}, {6, 4}, {8, 11}}) {
        operands.push_back(randomMatrix(rows, cols, seed++, 9, 5));
        operands.push_back(randomMatrix(rows, cols, seed++, 3, 2, 2));
    }
    // The second row is twice the first: rank 1, and a null space of two vectors.
    operands.push_back(testing::matrixOf({{"1", "2", "3"}, {"2", "4", "6"}}));
    std::vector<Case> cases;
    for (std::size_t k = 0; k < operands.size(); ++k) {
        const RationalMatrix& a = operands[k];
        const std::string m = notation(a);
        cases.push_back(
            {"ReducedRowEchelonForm " + m, [&a] { return notation(a.ReducedRowEchelonForm()); }});
        cases.push_back({"Rank " + m, [&a] { return std::to_string(a.Rank()); }});
        cases.push_back({"NullSpace " + m, [&a] {
                             const RationalMatrix basis = a.NullSpace();
                             return notation(basis) + " " + std::to_string(basis.cols());
                         }});
        // The second factor takes its row count from the columns of the first, so a 3 x 5 operand
        // gets a 5 x 3 partner. It is local to the iteration and therefore captured by copy.
        const RationalMatrix b =
            randomMatrix(a.cols(), 3, 900 + static_cast<std::uint32_t>(k), 50, 7);
        cases.push_back(
            {"Multiply " + m + " " + notation(b), [&a, b] { return notation(a.Multiply(b)); }});
    }
    const std::vector<std::string> expected = askOracle(cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].input.substr(0, 200));
        EXPECT_EQ(cases[i].ours(), expected[i]);
    }
}

} // namespace
} // namespace exact
