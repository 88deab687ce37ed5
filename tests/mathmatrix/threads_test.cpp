#include "reference.h"
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mathmatrix {
namespace {

using testing::throwsExactly;

// Operands large enough that the work is split among the workers, with signed zeros and
// zero pivots (row exchanges) among them.
class ThreadCounts : public ::testing::Test
{
protected:
    static constexpr std::int32_t kN = 300;

    // What one run leaves behind: result matrices, plain numbers such as determinants, or an error
    // text. The error stays empty when the operation returns, and a run that throws has neither
    // matrices nor numbers.
    struct Outcome
    {
        std::vector<std::unique_ptr<Matrix>> values;
        std::vector<double> numbers;
        std::string error;
    };

    // An operation can be run again and again: each call of run builds a fresh Outcome, so the
    // same entry serves every worker count.
    struct Operation
    {
        const char* name;
        std::function<Outcome()> run;
    };

    static std::unique_ptr<Matrix> withZeroPivots(std::unique_ptr<Matrix> m)
    {
        // With 300 rows this clears the diagonal at 0, 37, 74 and so on up to 296. The zero at (0,
        // 0) is met as a pivot at once; the later ones are changed by the elimination steps before
        // their turn, so they need not still be zero then.
        for (std::int32_t i = 0; i < m->Rows; i += 37) {
            m->Entries[i][i] = 0.0;
        }
        return m;
    }

    // A column of zeros: the elimination finds no pivot there.
    static std::unique_ptr<Matrix> withZeroColumn(std::unique_ptr<Matrix> m, std::int32_t col)
    {
        for (std::int32_t p = 0; p < m->Rows; ++p) {
            m->Entries[p][col] = 0.0;
        }
        return m;
    }

    // Entries so large that the updates of lower rows overflow.
    static std::unique_ptr<Matrix> withHugeRow(std::unique_ptr<Matrix> m, std::int32_t row)
    {
        for (std::int32_t j = 0; j < m->Cols; ++j) {
            // Quotients in the other rows reach 32767 in size, and a multiplier of 18 or more
            // already takes 1e307 past the largest double, about 1.8e308. The alternating signs
            // give overflows in both directions.
            m->Entries[row][j] = j % 2 == 0 ? 1e307 : -1e307;
        }
        return m;
    }

    // Runs an operation, keeping what it throws as the outcome's error.
    static Outcome guarded(const std::function<Outcome()>& run)
    {
        // Only the message survives a throw. Matrices that the run had begun to fill are destroyed
        // with its own Outcome, so two failed runs are equal when their texts are.
        try {
            return run();
        } catch (const std::exception& e) {
            Outcome outcome;
            outcome.error = e.what();
            return outcome;
        } catch (const FloatingPointError& e) {
            Outcome outcome;
            outcome.error = e.what();
            return outcome;
        }
    }

    static Outcome factors(const Matrix& a)
    {
        Outcome outcome;
        outcome.values.push_back(std::make_unique<Matrix>(a.Rows));
        outcome.values.push_back(std::make_unique<Matrix>(a.Rows));
        // The factors are written into the two square matrices made above, which must already have
        // the order of a.
        a.DecomposeLU(*outcome.values[0], *outcome.values[1]);
        return outcome;
    }

    std::vector<Operation> operations()
    {
        // Determinant and Inverse mostly run on temporary copies, so nothing that a run leaves in
        // its operand, such as a cached determinant, can reach the next run and spare it the work.
        // The lambdas hold this, so the list must not outlive the fixture.
        return {
            {"Multiply", [this] { return single(m_a->Multiply(*m_b)); }},
            {"Multiply integers", [this] { return single(m_whole->Multiply(*m_whole)); }},
            {"Triangular", [this] { return single(m_pivots->Triangular()); }},
            {"Triangular sparse", [this] { return single(m_sparse->Triangular()); }},
            {"Determinant",
             [this] {
                 // The factor is 1/256. As a power of two it changes only the exponents of the
                 // entries, while a determinant of order 300 shrinks by 2 to the power 2400, which
                 // keeps it away from overflow.
                 const auto scaled = m_pivots->MultiplyByNumber(0x1p-8);
                 return Outcome{{}, {scaled->Determinant()}, {}};
             }},
            {"DecomposeLU", [this] { return factors(*m_a); }},
            {"DecomposeLU zero column", [this] { return factors(*m_zeroColumn); }},
            {"DecomposeLU refused", [this] { return factors(*m_pivots); }},
            {"DecomposeLU overflow", [this] { return factors(*m_huge); }},
            {"Inverse", [this] { return single(Matrix(*m_pivots).Inverse()); }},
            {"Inverse sparse", [this] { return single(Matrix(*m_sparse).Inverse()); }},
            {"Inverse zero column", [this] { return single(Matrix(*m_zeroColumn).Inverse()); }},
            {"Inverse overflow", [this] { return single(Matrix(*m_huge).Inverse()); }},
            {"Triangular zero column", [this] { return single(m_zeroColumn->Triangular()); }},
            {"Triangular overflow", [this] { return single(m_huge->Triangular()); }},
            {"Determinant zero column",
             [this] {
                 return Outcome{{}, {Matrix(*m_zeroColumn).Determinant()}, {}};
             }},
            {"Determinant overflow",
             [this] {
                 return Outcome{{}, {Matrix(*m_huge).Determinant()}, {}};
             }},
        };
    }

    static Outcome single(std::unique_ptr<Matrix> m)
    {
        Outcome outcome;
        outcome.values.push_back(std::move(m));
        return outcome;
    }

    std::unique_ptr<Matrix> m_a = testing::randomMatrix(kN, kN, 40, 0.1);
    // The 307 columns make the product non-square and leave a remainder when columns are grouped
    // by eight.
    std::unique_ptr<Matrix> m_b = testing::randomMatrix(kN, kN + 7, 41, 0.1);
    // Each entry of the integer product sums 300 terms of at most 32767 squared, so it stays below
    // about 3.3e11. That is far under 2 to the power 53, and all the sums are exact in double.
    std::unique_ptr<Matrix> m_whole = testing::randomIntegerMatrix(kN, kN, 42, 32767);
    std::unique_ptr<Matrix> m_pivots = withZeroPivots(testing::randomMatrix(kN, kN, 43));
    std::unique_ptr<Matrix> m_sparse = withZeroPivots(testing::randomMatrix(kN, kN, 44, 0.7));
    std::unique_ptr<Matrix> m_zeroColumn = withZeroColumn(testing::randomMatrix(kN, kN, 48), 100);
    std::unique_ptr<Matrix> m_huge = withHugeRow(testing::randomMatrix(kN, kN, 49), 200);
};

TEST_F(ThreadCounts, EveryCountGivesTheSameBits)
{
    for (const Operation& operation : operations()) {
        Outcome alone;
        {
            // The inner block ends this override before the loop starts its own. The destructor
            // sets the count to 0 and not to the earlier value, so nested overrides would not
            // restore the outer one.
            const testing::ThreadCountOverride count(1);
            alone = guarded(operation.run);
        }
        for (const std::int32_t threads : testing::kThreadCounts) {
            SCOPED_TRACE(std::string(operation.name) + ", threads " + std::to_string(threads) +
                         ", alone: " + (alone.error.empty() ? "no error" : alone.error));
            const testing::ThreadCountOverride count(threads);
            const Outcome shared = guarded(operation.run);
            EXPECT_EQ(shared.error, alone.error);
            // The sizes are asserted because the loop below indexes both lists. Two failed runs
            // have empty lists, and only their error texts are compared.
            ASSERT_EQ(shared.values.size(), alone.values.size());
            for (std::size_t v = 0; v < alone.values.size(); ++v) {
                EXPECT_TRUE(testing::sameEntries(*shared.values[v], *alone.values[v]));
                EXPECT_EQ(shared.values[v]->DeterminantStale, alone.values[v]->DeterminantStale);
            }
            ASSERT_EQ(shared.numbers.size(), alone.numbers.size());
            for (std::size_t v = 0; v < alone.numbers.size(); ++v) {
                EXPECT_TRUE(testing::sameBits(shared.numbers[v], alone.numbers[v]));
            }
        }
    }
}

// The outcomes that the table above compares must be the ones meant.
TEST_F(ThreadCounts, OperandsMeetTheirCases)
{
    // The comparison between counts would also pass if every count gave the same unintended
    // result, so each special operand is checked here for the result or error it was built to
    // cause.
    EXPECT_EQ(Matrix(*m_zeroColumn).Determinant(), 0.0);
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { Matrix(*m_zeroColumn).Inverse(); },
                                                testing::kNullDeterminant));
    EXPECT_TRUE(
        throwsExactly<FloatingPointError>([&] { m_huge->Triangular(); }, testing::kOverflow));
    EXPECT_TRUE(
        throwsExactly<FloatingPointError>([&] { Matrix(*m_huge).Inverse(); }, testing::kOverflow));
    // Entry (0, 0) of m_pivots is zero while the entries below it are not, so the first step
    // already needs a row exchange, which DecomposeLU refuses.
    Matrix l(kN);
    Matrix u(kN);
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { m_pivots->DecomposeLU(l, u); },
                                        "Unable to decompose this matrix without row exchanges."));
}

// The column order with its row exchanges, zero pivots in and across blocks. The sparse
// operand's elimination grows too much without pivot search: it takes partial pivoting.
TEST_F(ThreadCounts, EqualTheColumnOrderWithExchanges)
{
    for (const Matrix* a : {m_pivots.get(), m_sparse.get(), m_zeroColumn.get()}) {
        const auto reference = a == m_sparse.get() ? testing::referenceTriangularPivoting(*a)
                                                   : testing::referenceTriangularExchanging(*a);
        for (const std::int32_t threads : testing::kThreadCounts) {
            // Triangular is called through a pointer to const, so one operand and one reference
            // serve all the counts.
            SCOPED_TRACE("threads " + std::to_string(threads));
            const testing::ThreadCountOverride count(threads);
            EXPECT_TRUE(testing::sameEntries(*a->Triangular(), *reference));
        }
    }
}

// From about order 500 on, the factors themselves are also built by several workers: values,
// stale marks over filled factors, and the first refusal of the row-by-row order when a later
// row would be refused too.
TEST_F(ThreadCounts, LargeFactorsAndTheirFirstRefusalOnEveryCount)
{
    constexpr std::int32_t n = 520;
    auto sparse = testing::randomMatrix(n, n, 60, 0.7);
    // With a zero share of 0.7 most of the diagonal would be zero. The values 1 to 520 replace it,
    // because this case expects the factors to be built without a refusal.
    for (std::int32_t i = 0; i < n; ++i) {
        sparse->Entries[i][i] = 1.0 + i;
    }
    // Row 301 finds a zero pivot above a non-zero entry: row 300 is zero up to its diagonal.
    const auto needsExchangeAt301 = [](std::unique_ptr<Matrix> m) {
        // Zeros in columns 0 to 299 give the row zero multipliers, so no earlier pivot row changes
        // it and its zero at column 300 is still there when it serves as the pivot.
        for (std::int32_t j = 0; j <= 300; ++j) {
            m->Entries[300][j] = 0.0;
        }
        return m;
    };
    // The refusal at row 301 comes before the huge row 450, so the exchange error has to win even
    // if another worker meets the overflow sooner.
    const auto exchangeFirst =
        withHugeRow(needsExchangeAt301(testing::randomMatrix(n, n, 61)), 450);
    // Here the huge row 200 lies above row 301, so the overflow is the first refusal. The zeroing
    // touches only row 300 and leaves the huge row intact.
    const auto overflowFirst =
        needsExchangeAt301(withHugeRow(testing::randomMatrix(n, n, 62), 200));
    const auto filledL = testing::randomMatrix(n, n, 63);
    const auto filledU = testing::randomMatrix(n, n, 64);
    struct Case
    {
        const char* name;
        const Matrix* a;
        const char* error;
    };
    const Case cases[] = {
        {"sparse", sparse.get(), ""},
        {"exchange first", exchangeFirst.get(),
         "Unable to decompose this matrix without row exchanges."},
        {"overflow first", overflowFirst.get(), testing::kOverflow},
    };
    for (const Case& c : cases) {
        for (const bool filled : {false, true}) {
            // Each run gets new destinations, either zero or copies of the filled matrices. Old
            // values in a destination must therefore leave no trace in the factors, and no run
            // sees the output of another.
            const auto run = [&] {
                Outcome outcome;
                outcome.values.push_back(filled ? std::make_unique<Matrix>(*filledL)
                                                : std::make_unique<Matrix>(n));
                outcome.values.push_back(filled ? std::make_unique<Matrix>(*filledU)
                                                : std::make_unique<Matrix>(n));
                c.a->DecomposeLU(*outcome.values[0], *outcome.values[1]);
                return outcome;
            };
            Outcome alone;
            {
                const testing::ThreadCountOverride count(1);
                alone = guarded(run);
            }
            // Ties the single-worker result to the expected error first, so that agreement between
            // counts means agreement on the right outcome.
            EXPECT_EQ(alone.error, c.error) << c.name;
            for (const std::int32_t threads : testing::kThreadCounts) {
                SCOPED_TRACE(std::string(c.name) + (filled ? ", filled" : ", zero") + ", threads " +
                             std::to_string(threads));
                const testing::ThreadCountOverride count(threads);
                const Outcome shared = guarded(run);
                EXPECT_EQ(shared.error, alone.error);
                ASSERT_EQ(shared.values.size(), alone.values.size());
                for (std::size_t v = 0; v < alone.values.size(); ++v) {
                    EXPECT_TRUE(testing::sameEntries(*shared.values[v], *alone.values[v]));
                    EXPECT_EQ(shared.values[v]->DeterminantStale,
                              alone.values[v]->DeterminantStale);
                }
            }
        }
    }
}

// The row-by-row loops, on operands that need no row exchange, for every count.
TEST_F(ThreadCounts, EqualTheRowByRowLoops)
{
    auto a = testing::randomMatrix(kN, kN, 45, 0.3);
    // Replaces the diagonal, where a zero share of 0.3 would leave zeros, with the values 2 to
    // 301.
    for (std::int32_t i = 0; i < kN; ++i) {
        a->Entries[i][i] = 2.0 + i;
    }
    const auto triangular = testing::referenceTriangular(*a);
    Matrix l(kN);
    Matrix u(kN);
    testing::referenceDecomposeLU(*a, l, u);
    for (const std::int32_t threads : testing::kThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const testing::ThreadCountOverride count(threads);
        EXPECT_TRUE(testing::sameEntries(*a->Triangular(), *triangular));
        Matrix lower(kN);
        Matrix upper(kN);
        a->DecomposeLU(lower, upper);
        EXPECT_TRUE(testing::sameEntries(lower, l));
        EXPECT_TRUE(testing::sameEntries(upper, u));
    }
}

// Cancels at every report in turn. Only the calling thread reports, after the chunks it has
// finished itself, so how many reports a run makes depends on how the workers share the
// chunks; the test counts reports instead: a run whose Progress answers false at report k
// throws Cancelled, having asked exactly k reports, and a run that makes fewer reports than
// the cancel waits for gives the result of a run never cancelled. The operands stay as they
// were either way, and every run ends: a stopped worker holds no one up.
TEST_F(ThreadCounts, CancelStopsEveryWorkerAndLeavesTheOperands)
{
    const testing::ThreadCountOverride count(8);
    const Matrix aBefore(*m_a);
    const Matrix bBefore(*m_b);
    // DecomposeLU's factors, made anew for every run.
    std::unique_ptr<Matrix> l;
    std::unique_ptr<Matrix> u;
    const std::vector<std::pair<const char*, std::function<Outcome(const Progress&)>>> runs = {
        {"Multiply", [this](const Progress& p) { return single(m_a->Multiply(*m_b, p)); }},
        {"Divide", [this](const Progress& p) { return single(m_a->Divide(*m_pivots, p)); }},
        {"Determinant",
         [this](const Progress& p) {
             return Outcome{{}, {m_a->Determinant(p)}, {}};
         }},
        {"Triangular", [this](const Progress& p) { return single(m_a->Triangular(p)); }},
        {"Inverse", [this](const Progress& p) { return single(m_a->Inverse(p)); }},
        {"DecomposeLU",
         [&](const Progress& p) {
             m_a->DecomposeLU(*l, *u, p);
             Outcome outcome;
             outcome.values.push_back(std::make_unique<Matrix>(*l));
             outcome.values.push_back(std::make_unique<Matrix>(*u));
             return outcome;
         }},
    };
    // Far more than the about a hundred reports of the longest of them.
    constexpr int kMostReports = 1000;
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        m_a->DeterminantStale = 1;
        l = std::make_unique<Matrix>(kN);
        u = std::make_unique<Matrix>(kN);
        const Outcome whole = guarded([&] { return run(Progress{}); });
        int cancelled = 0;
        bool finished = false;
        for (int allowed = 0; allowed < kMostReports && !finished; ++allowed) {
            SCOPED_TRACE("cancel after " + std::to_string(allowed) + " reports");
            m_a->DeterminantStale = 1;
            l = std::make_unique<Matrix>(kN);
            u = std::make_unique<Matrix>(kN);
            int calls = 0;
            const Progress cancel = [&](double) { return calls++ < allowed; };
            try {
                const Outcome outcome = guarded([&] { return run(cancel); });
                finished = true;
                EXPECT_LE(calls, allowed) << "told to cancel, it went on";
                EXPECT_EQ(outcome.error, whole.error);
                ASSERT_EQ(outcome.values.size(), whole.values.size());
                for (std::size_t v = 0; v < whole.values.size(); ++v) {
                    EXPECT_TRUE(testing::sameEntries(*outcome.values[v], *whole.values[v]));
                }
                EXPECT_EQ(outcome.numbers, whole.numbers);
            } catch (const Cancelled& e) {
                EXPECT_STREQ(e.what(), "Cancelled");
                EXPECT_EQ(calls, allowed + 1) << "asked for reports after the cancel";
                EXPECT_EQ(m_a->DeterminantStale, 1);
                EXPECT_TRUE(testing::sameEntries(*l, Matrix(kN)));
                EXPECT_TRUE(testing::sameEntries(*u, Matrix(kN)));
                ++cancelled;
            }
            EXPECT_TRUE(testing::sameEntries(*m_a, aBefore));
            EXPECT_TRUE(testing::sameEntries(*m_b, bBefore));
        }
        EXPECT_TRUE(finished) << "still reporting after " << kMostReports << " reports";
        // Every operation reports once before its work, so that a cancel always meets it.
        EXPECT_GE(cancelled, 1);
    }
}

TEST_F(ThreadCounts, OverflowIsReportedWhicheverWorkerMeetsIt)
{
    // Only entry (299, 299) of the product overflows, through the term 1e300 times 1e300.
    // Elsewhere 1e300 meets at most 32767, which gives about 3.3e304, so a single worker meets the
    // error and it still has to reach the caller.
    auto big = testing::randomMatrix(kN, kN, 46);
    big->Entries[kN - 1][kN - 1] = 1e300;
    auto factor = testing::randomMatrix(kN, kN, 47);
    factor->Entries[kN - 1][kN - 1] = 1e300;
    for (const std::int32_t threads : testing::kThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const testing::ThreadCountOverride count(threads);
        EXPECT_TRUE(
            throwsExactly<FloatingPointError>([&] { big->Multiply(*factor); }, testing::kOverflow));
    }
}

} // namespace
} // namespace mathmatrix
