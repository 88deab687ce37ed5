// Progress and Cancel of the long operations: reports are counted, never timed. Reports come
// after a fixed amount of work, lowered here so that small operands see many of them.
#include "exact_test_support.h"

#include "exact/detail/reporter.h"
#include "exact/exact.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace exact {
namespace {

// Holds the operands, copies of them for comparison, and the list of operations that each test
// runs through. GoogleTest builds a new fixture for each test, so changes to the matrices do not
// carry over from one test to the next.
class ExactCancel : public ::testing::Test
{
protected:
    // The setting lives outside the fixture, so TearDown has to put it back, or tests run later in
    // the same process would report at the lowered amount.
    void SetUp() override { detail::setUnitsPerReport(500.0); }
    void TearDown() override { detail::setUnitsPerReport(0.0); }

    // One operation with its operands bound; its result is thrown away, as only the reports and
    // the operands matter here.
    struct Operation
    {
        const char* name;
        std::function<void(const Progress&)> run;
    };

    // The lambdas capture this and work on the fixture's own matrices, so that a test can compare
    // those afterwards; the list must not outlive the fixture.
    std::vector<Operation> operations()
    {
        return {
            {"Add", [this](const Progress& p) { m_a.Add(m_b, p); }},
            {"Subtract", [this](const Progress& p) { m_a.Subtract(m_b, p); }},
            {"Hadamard", [this](const Progress& p) { m_a.Hadamard(m_b, p); }},
            {"MultiplyByNumber",
             [this](const Progress& p) { m_a.MultiplyByNumber(Rational(3, 7), p); }},
            {"DivideByNumber",
             [this](const Progress& p) { m_a.DivideByNumber(Rational(3, 7), p); }},
            {"Kronecker", [this](const Progress& p) { m_small.Kronecker(m_small, p); }},
            {"Multiply", [this](const Progress& p) { m_a.Multiply(m_b, p); }},
            {"Divide", [this](const Progress& p) { m_a.Divide(m_b, p); }},
            {"Determinant", [this](const Progress& p) { m_a.Determinant(p); }},
            {"Triangular", [this](const Progress& p) { m_a.Triangular(p); }},
            {"DecomposeLU", [this](const Progress& p) { m_a.DecomposeLU(m_l, m_u, p); }},
            {"Inverse", [this](const Progress& p) { m_a.Inverse(p); }},
            {"Solve", [this](const Progress& p) { m_a.Solve(m_column, p); }},
            {"Power", [this](const Progress& p) { m_small.Power(-5, p); }},
            {"ConditionNumber", [this](const Progress& p) { m_a.ConditionNumber(p); }},
            {"Rank", [this](const Progress& p) { m_a.Rank(p); }},
            {"ReducedRowEchelonForm", [this](const Progress& p) { m_a.ReducedRowEchelonForm(p); }},
            {"NullSpace", [this](const Progress& p) { m_a.NullSpace(p); }},
        };
    }

    void expectOperandsUnchanged()
    {
        EXPECT_EQ(m_a, m_aBefore);
        EXPECT_EQ(m_b, m_bBefore);
        EXPECT_EQ(m_column, m_columnBefore);
        // The outputs of DecomposeLU must still be as newly made, so a cancelled run may not leave
        // a partial L or U. This holds only if the test resets both after each run that completes.
        EXPECT_EQ(m_l, RationalMatrix(kN, kN));
        EXPECT_EQ(m_u, RationalMatrix(kN, kN));
    }

    static constexpr std::int32_t kN = 40;
    RationalMatrix m_a = testing::randomMatrix(kN, kN, 20, 99, 9);
    RationalMatrix m_b = testing::randomMatrix(kN, kN, 21, 99, 9);
    RationalMatrix m_small = testing::randomMatrix(12, 12, 22, 9, 3);
    RationalMatrix m_column = testing::randomMatrix(kN, 1, 23, 99, 9);
    // The copies must be declared after their originals, because members are initialised in the
    // order of declaration.
    RationalMatrix m_aBefore = m_a;
    RationalMatrix m_bBefore = m_b;
    RationalMatrix m_columnBefore = m_column;
    RationalMatrix m_l{kN, kN};
    RationalMatrix m_u{kN, kN};
};

TEST_F(ExactCancel, ReportsRiseWithinZeroToOne)
{
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        std::vector<double> fractions;
        operation.run([&](double f) {
            fractions.push_back(f);
            return true;
        });
        // Fewer than three reports would leave the check for rising values next to nothing to
        // compare.
        EXPECT_GE(fractions.size(), 3U);
        for (std::size_t i = 0; i < fractions.size(); ++i) {
            EXPECT_GE(fractions[i], 0.0);
            EXPECT_LE(fractions[i], 1.0);
            if (i > 0) {
                // Equal neighbours are accepted; only a step back fails.
                EXPECT_GE(fractions[i], fractions[i - 1]);
            }
        }
        // DecomposeLU has filled both by now; new ones give the next operation the same start.
        m_l = RationalMatrix(kN, kN);
        m_u = RationalMatrix(kN, kN);
    }
}

TEST_F(ExactCancel, StopsAtTheReportThatCancelsAndLeavesTheOperands)
{
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        int total = 0;
        // The answer is true at each call, so this run goes to its end and total becomes the
        // number of reports.
        operation.run([&](double) { return ++total > 0; });
        m_l = RationalMatrix(kN, kN);
        m_u = RationalMatrix(kN, kN);
        // Cancels at the first, a middle and the last report: a total of 9 gives k = 0, 4 and 8.
        // The last one matters because nearly all the work is done by then and the operands must
        // still be untouched.
        for (const int k : {0, total / 2, total - 1}) {
            SCOPED_TRACE(k);
            int calls = 0;
            bool cancelled = false;
            try {
                // Agrees to k reports and refuses the next. With k = 4, calls 1 to 4 see 0 to 3
                // and return true, and the fifth sees 4 and returns false.
                operation.run([&](double) { return calls++ < k; });
            } catch (const Cancelled&) {
                cancelled = true;
            }
            EXPECT_TRUE(cancelled);
            // One more than k also shows that no report follows the refusal, since each further
            // one would raise the count.
            EXPECT_EQ(calls, k + 1);
            expectOperandsUnchanged();
        }
    }
}

TEST_F(ExactCancel, AnEmptyProgressIsNeverCalled)
{
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // The braces pass a Progress with no function in it; each operation must then run to its
        // end without throwing, Cancelled included.
        EXPECT_NO_THROW(operation.run({}));
        m_l = RationalMatrix(kN, kN);
        m_u = RationalMatrix(kN, kN);
    }
}

} // namespace
} // namespace exact
