/*
 * Checks that the form's computing commands run as long jobs on the platform, and that cancelling
 * one leaves the form as it was. The fake platform counts the jobs and cancels them after a set
 * number of progress calls. State is compared before and after: the editor's texts, and the
 * operands and the undo value by address, so even an equal copy put in their place would be
 * noticed.
 */
#include "workspace_fixture.h"

#include <gtest/gtest.h>

namespace workspace {
namespace {

// A well-conditioned n x n matrix with one tiny entry that a clean-up would zero.
Rows sample(int n)
{
    Rows rows(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    // The diagonal runs from n to 2n - 1, while the other entries are at most 1/2. Each diagonal
    // entry outweighs the rest of its row, so the matrix has an inverse and elimination meets no
    // zero pivot.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            rows[i][j] = i == j ? n + i : 1.0 / (1 + i + 2 * j);
    // Needs n of at least 2.
    rows[0][1] = 1e-9;
    return rows;
}

class LongCommandsTest : public WorkspaceTest
{
protected:
    // The order must be large enough for the cancelled commands to report progress, which the test
    // below checks with progressCalls().
    static constexpr int kOrder = 40;
    using Command = void (TFormMain::*)();

    // The editor's texts, to check that a cancelled command left them alone.
    Texts typeSample()
    {
        type(sample(kOrder));
        return shown();
    }
};

TEST_F(LongCommandsTest, EveryComputingCommandRunsItsLibraryCallAsALongJob)
{
    const std::pair<const char*, Command> commands[] = {
        {"Tran", &TFormMain::BtnTranClick},
        {"Tri", &TFormMain::BtnTriClick},
        {"LU", &TFormMain::BtnLUClick},
        {"Det", &TFormMain::BtnDefClick},
        {"Inv", &TFormMain::BtnInvClick},
        {"Ctrl", &TFormMain::BtnCtrlClick},
        {"Rnd", &TFormMain::BtnRndIntClick},
        {"RndF", &TFormMain::BtnRndFloatClick},
        {"RemoveLess", &TFormMain::BtnByEPSClick},
    };
    // The automatic clean-up is a long job of its own and would make the count two per command.
    form->CBAutoEPS.setChecked(false);
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        type(Rows{{2, 1}, {1, 3}});
        const int before = platform.longRuns();
        (form.get()->*command)();
        EXPECT_EQ(platform.longRuns(), before + 1);
    }
    type(Rows{{2, 1}, {1, 3}});
    form->BtnPlusClick();
    const int before = platform.longRuns();
    form->BtnIsClick();
    EXPECT_EQ(platform.longRuns(), before + 1);
    form->CBAutoEPS.setChecked(true);
    form->BtnIsClick(); // and the clean-up after it
    // One run for the first sum, then two more for the repeated sum and its clean-up.
    EXPECT_EQ(platform.longRuns(), before + 3);
    EXPECT_TRUE(platform.errors().empty());
}

TEST_F(LongCommandsTest, ACancelledCommandLeavesEverythingAsItWas)
{
    const std::pair<const char*, Command> commands[] = {
        {"Tri", &TFormMain::BtnTriClick},
        {"Det", &TFormMain::BtnDefClick},
        {"Inv", &TFormMain::BtnInvClick},
        {"LU", &TFormMain::BtnLUClick},
    };
    // Transposing first gives the form an undo value, so the loop can tell an untouched one from
    // one that was dropped or replaced.
    type(Rows{{1}});
    form->BtnTranClick();
    const auto* undo = form->undoValue();
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        const Texts before = typeSample();
        platform.cancelAfter(0);
        (form.get()->*command)();
        // Cancelling is switched off again before the next round, so that only the command under
        // test meets it.
        platform.cancelAfter(std::nullopt);
        EXPECT_GT(platform.progressCalls(), 0);
        EXPECT_EQ(shown(), before); // nothing shown, no clean-up
        EXPECT_EQ(form->undoValue(), undo);
        EXPECT_EQ(form->LVMatrix.count(), 0);
        EXPECT_TRUE(platform.errors().empty());
    }
}

TEST_F(LongCommandsTest, ACancelledEqualsRestoresTheOperands)
{
    const Texts before = typeSample();
    form->BtnMultClick();
    const auto* first = form->firstOperand();
    platform.cancelAfter(0);
    form->BtnIsClick(); // Armed: the second operand read is dropped again
    EXPECT_EQ(form->secondOperand(), nullptr);
    EXPECT_EQ(form->firstOperand(), first);
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_EQ(shown(), before);

    // The same press now succeeds, with the first operand that survived the cancelled one and the
    // editor's text as the second.
    platform.cancelAfter(std::nullopt);
    form->BtnIsClick();
    const auto* second = form->secondOperand();
    const auto* undo = form->undoValue();
    const Texts product = shown();
    ASSERT_NE(second, nullptr);
    platform.cancelAfter(1); // a little progress, then cancel
    form->BtnIsClick();      // Repeating: the previous first operand comes back
    // A repeated equals takes the product in the editor as its new first operand, so cancelling
    // has to put the earlier pointer back.
    EXPECT_EQ(form->firstOperand(), first);
    EXPECT_EQ(form->secondOperand(), second);
    EXPECT_EQ(form->undoValue(), undo);
    EXPECT_EQ(shown(), product);
    EXPECT_TRUE(platform.errors().empty());
}

} // namespace
} // namespace workspace
