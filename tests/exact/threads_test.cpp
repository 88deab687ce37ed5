// Results never depend on the worker count, and a Cancel stops the workers too.
#include "exact_test_support.h"

#include "exact/exact.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace exact {
namespace {

class ExactThreads : public ::testing::Test
{
protected:
    // The worker count is set outside the fixture and would carry over into later tests. TearDown
    // also runs after a failed assertion.
    void TearDown() override { SetThreadCount(0); }

    // Large enough that the eliminations, the inverse's primes and its reduction run on
    // several threads.
    RationalMatrix m_a = testing::randomMatrix(150, 150, 31, 99, 9);
    // As many rows as m_a, so that it can be the right side of Solve.
    RationalMatrix m_b = testing::randomMatrix(150, 40, 32, 99, 9);
    RationalMatrix m_wide = testing::randomMatrix(40, 150, 33, 99, 9);
};

TEST_F(ExactThreads, SameResultsOnOneAndManyWorkers)
{
    const std::vector<std::pair<const char*, std::function<RationalMatrix()>>> operations = {
        {"Triangular", [&] { return m_a.Triangular(); }},
        {"Inverse", [&] { return m_a.Inverse(); }},
        {"Solve", [&] { return m_a.Solve(m_b); }},
        {"ReducedRowEchelonForm", [&] { return m_wide.ReducedRowEchelonForm(); }},
        {"DecomposeLU",
         [&] {
             // L and U come back through parameters, so their sum stands for both in the
             // comparison.
             RationalMatrix l(150, 150);
             RationalMatrix u(150, 150);
             m_a.DecomposeLU(l, u);
             return l.Add(u);
         }},
    };
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        SetThreadCount(1);
        // The result of one worker is the reference, and rationals compare exactly, without a
        // tolerance.
        const RationalMatrix one = run();
        SetThreadCount(4);
        EXPECT_EQ(run(), one);
    }
    EXPECT_EQ(ThreadCount(), 4);
    // A negative count must still leave at least one worker.
    SetThreadCount(-3);
    EXPECT_GE(ThreadCount(), 1);
}

TEST_F(ExactThreads, ACancelStopsTheWorkersAndLeavesTheOperand)
{
    SetThreadCount(4);
    const RationalMatrix before = m_a;
    for (const auto& run : std::vector<std::function<void(const Progress&)>>{
             [&](const Progress& p) { m_a.Triangular(p); },
             [&](const Progress& p) { m_a.Inverse(p); }}) {
        int total = 0;
        // This run never cancels; it counts the progress calls. The next run refuses at the middle
        // one: with a total of 10, calls 1 to 4 continue and call 5 cancels, and no call may
        // follow it.
        run([&](double) { return ++total > 0; });
        ASSERT_GT(total, 2);
        int calls = 0;
        EXPECT_THROW(run([&](double) { return ++calls < total / 2; }), Cancelled);
        EXPECT_EQ(calls, total / 2);
        EXPECT_EQ(m_a, before);
    }
}

} // namespace
} // namespace exact
