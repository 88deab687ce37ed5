/*
 * Checks how long matrix operations report progress and how they behave when the callback asks
 * them to stop. A callback receives a fraction between 0 and 1 and returns whether to go on; a
 * false answer surfaces as a Cancelled exception. The fixture owns the operands together with
 * copies taken beforehand, and runs each operation through one common signature, so the same
 * checks apply to the whole list.
 */
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace mathmatrix {
namespace {

using testing::throwsExactly;

// Operands of the long operations; every test checks they come out of a cancel unchanged.
class ProgressOfLongOperations : public ::testing::Test
{
protected:
    static constexpr std::int32_t kN = 120;

    struct Operation
    {
        const char* name;
        std::function<void(const Progress&)> run;
    };

    // The lambdas capture the fixture and look up its pointers only when they run, so a test may
    // replace m_l, m_u or m_column between two operations of the same list.
    std::vector<Operation> operations()
    {
        return {
            {"Add", [this](const Progress& p) { m_a->Add(*m_b, p); }},
            {"Subtract", [this](const Progress& p) { m_a->Subtract(*m_b, p); }},
            {"Multiply", [this](const Progress& p) { m_a->Multiply(*m_b, p); }},
            {"Divide", [this](const Progress& p) { m_a->Divide(*m_b, p); }},
            {"Determinant", [this](const Progress& p) { m_a->Determinant(p); }},
            {"Triangular", [this](const Progress& p) { m_a->Triangular(p); }},
            {"DecomposeLU", [this](const Progress& p) { m_a->DecomposeLU(*m_l, *m_u, p); }},
            {"StepForm", [this](const Progress& p) { m_a->StepForm(*m_column, p); }},
            {"Solve", [this](const Progress& p) { m_a->Solve(*m_column, p); }},
            {"Inverse", [this](const Progress& p) { m_a->Inverse(p); }},
        };
    }

    // Entries and cache flags are both checked: a cancelled Determinant must not mark its result
    // as cached, and an output or right-hand side must not have been written even for a moment
    // that leaves only the flag changed.
    void expectOperandsUnchanged()
    {
        EXPECT_TRUE(testing::sameEntries(*m_a, *m_aBefore));
        EXPECT_EQ(m_a->DeterminantStale, 1);
        EXPECT_TRUE(testing::sameEntries(*m_b, *m_bBefore));
        EXPECT_TRUE(testing::sameEntries(*m_l, Matrix(kN)));
        EXPECT_TRUE(testing::sameEntries(*m_u, Matrix(kN)));
        EXPECT_EQ(m_l->DeterminantStale, 0);
        EXPECT_TRUE(testing::sameEntries(*m_column, *m_columnBefore));
        EXPECT_EQ(m_column->DeterminantStale, 0);
    }

    std::unique_ptr<Matrix> m_a = testing::randomMatrix(kN, kN, 20);
    std::unique_ptr<Matrix> m_b = testing::randomMatrix(kN, kN, 21);
    // Members are initialised in the order of declaration, so the copies have to stay below the
    // matrices they are made from.
    std::unique_ptr<Matrix> m_aBefore = std::make_unique<Matrix>(*m_a);
    std::unique_ptr<Matrix> m_bBefore = std::make_unique<Matrix>(*m_b);
    std::unique_ptr<Matrix> m_l = std::make_unique<Matrix>(kN);
    std::unique_ptr<Matrix> m_u = std::make_unique<Matrix>(kN);
    std::unique_ptr<Matrix> m_column = testing::randomMatrix(kN, 1, 22);
    std::unique_ptr<Matrix> m_columnBefore = std::make_unique<Matrix>(*m_column);

    // Clearing the flag makes a write visible: an operation that touched the column and then
    // restored its entries could still leave the flag at 1.
    void SetUp() override { m_column->DeterminantStale = 0; }
};

TEST(ProgressPart, MapsReportsIntoItsRangeAndPassesTheAnswerBack)
{
    std::vector<double> reported;
    bool answer = true;
    const Progress whole = [&](double fraction) {
        reported.push_back(fraction);
        return answer;
    };
    // A part maps f to from + f * (to - from). Here 0.5 becomes 0.5 + 0.5 * 0.5 = 0.75, and for
    // the middle part 0.25 becomes 0.25 + 0.25 * 0.5 = 0.375.
    const Progress second = progressPart(whole, 0.5, 1.0);
    const Progress middle = progressPart(whole, 0.25, 0.75);
    EXPECT_TRUE(second(0.0));
    EXPECT_TRUE(second(0.5));
    EXPECT_TRUE(middle(0.25));
    answer = false;
    EXPECT_FALSE(second(1.0)); // a cancel of the whole cancels the part
    EXPECT_EQ(reported, (std::vector<double>{0.5, 0.75, 0.375, 1.0}));
    // The answer is still false at this point, so reporting through the part throws. It comes
    // after the comparison of the list because it adds one more report to it.
    EXPECT_THROW(reportProgress(progressPart(whole, 0.0, 0.8), 0.5), Cancelled);
    EXPECT_FALSE(progressPart(Progress{}, 0.0, 0.5)); // nothing to report to
}

TEST_F(ProgressOfLongOperations, ReportsRisingFractionsNowAndThen)
{
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        std::vector<double> fractions;
        operation.run([&](double fraction) {
            fractions.push_back(fraction);
            return true;
        });
        ASSERT_GE(fractions.size(), 2u);
        // The upper bound keeps reports rare: an operation that called back for each row and
        // column would exceed it at this size.
        EXPECT_LE(fractions.size(), 110u);
        for (std::size_t i = 0; i < fractions.size(); ++i) {
            EXPECT_GE(fractions[i], 0.0);
            EXPECT_LE(fractions[i], 1.0);
            if (i > 0) {
                // Equal neighbours are allowed; only a step backwards is an error.
                EXPECT_GE(fractions[i], fractions[i - 1]);
            }
        }
        // Leave the operands as the cancel test expects them.
        m_a->DeterminantStale = 1;
        // DecomposeLU fills l and u and StepForm rewrites the column when they succeed, so fresh
        // operands are put in place before the next operation runs.
        m_l = std::make_unique<Matrix>(kN);
        m_u = std::make_unique<Matrix>(kN);
        m_column = std::make_unique<Matrix>(*m_columnBefore);
        m_column->DeterminantStale = 0;
    }
}

TEST_F(ProgressOfLongOperations, CancelLeavesTheOperandsAsTheyWere)
{
    for (const bool midway : {false, true}) {
        for (const Operation& operation : operations()) {
            SCOPED_TRACE(std::string(operation.name) + (midway ? " midway" : " at once"));
            int calls = 0;
            // At once, the first report already gets false, since 1 < 1 fails. Midway, reports 1
            // and 2 get true and the third gets false, so an operation with fewer than three
            // reports would finish and fail the test.
            const Progress cancel = [&](double) { return ++calls < (midway ? 3 : 1); };
            EXPECT_TRUE(throwsExactly<Cancelled>([&] { operation.run(cancel); }, "Cancelled"));
            // Checked after each operation and not once at the end, so a damaged operand is traced
            // to the operation named in the scope.
            expectOperandsUnchanged();
        }
    }
}

} // namespace
} // namespace mathmatrix
