#include "workspace_fixture.h"

#include "main/controls/status_bar.h"
#include "main/form/pending_text.h"

namespace workspace {
namespace {

using Part = StatusBar::Part;

TEST(StatusBar, ReportsOnlyAChangedText)
{
    StatusBar bar;
    int reports = 0;
    bar.viewChanged = [&reports] { ++reports; };
    bar.setText(Part::Note, "done");
    bar.setText(Part::Note, "done");
    // The second, equal text brings no report.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(bar.text(Part::Note), "done");
    EXPECT_EQ(bar.text(Part::Pending), "");
    bar.clear(Part::Note);
    bar.clear(Part::Note);
    // Clearing counts as one change, and clearing an empty part as none.
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(bar.text(Part::Note), "");
}

TEST(StatusBar, TextsOfTheCellAndThePendingOperation)
{
    // Indexes count from 0 and the shown row and column from 1, so (1, 2) reads as row 3, column
    // 2: the column is the first argument.
    EXPECT_EQ(cellStatusText(1, 2, "0,333333333333333"), "Row 3, column 2: 0,333333333333333");
    EXPECT_EQ(cellStatusText(0, 0, ""), "Row 1, column 1");
    EXPECT_EQ(cellStatusText(9999, 9999, "x"), "Row 10000, column 10000: x");

    // The constructor takes columns before rows, and the text keeps that order.
    const mathmatrix::Matrix wide(3, 2);
    EXPECT_EQ(pendingOperationText(wide, '+', '.'), "3 x 2 matrix +");
    EXPECT_EQ(pendingOperationText(mathmatrix::MatrixSingle(2.5), '*', ','), "2,5 *");
    EXPECT_EQ(pendingOperationText(mathmatrix::MatrixSingle(-1e-7), '/', '.'), "-1E-7 /");
}

class StatusBarTest : public LocaleTest
{
protected:
    const std::string& status(Part part) const { return form->StatusBar1.text(part); }
};

TEST_P(StatusBarTest, AnOperatorShowsItsFirstOperandUntilEqualsCompletesIt)
{
    type(Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    form->BtnPlusClick();
    EXPECT_EQ(status(Part::Pending), "3 x 3 matrix +");
    // The pending text follows the latest operator.
    form->BtnMultClick(); // a second operator takes the editor again
    EXPECT_EQ(status(Part::Pending), "3 x 3 matrix *");
    form->BtnIsClick();
    EXPECT_EQ(status(Part::Pending), "");

    typeSingle(2.5);
    form->BtnMinClick();
    EXPECT_EQ(status(Part::Pending), comma() ? "2,5 -" : "2.5 -");
    typeSingle(1);
    form->BtnIsClick();
    EXPECT_EQ(status(Part::Pending), "");
    EXPECT_EQ(shown(), (Texts{{text(1.5)}}));
}

// An error also ends the operation, so the bar must not go on showing it.
TEST_P(StatusBarTest, ARefusedOperationIsCompletedToo)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnPlusClick();
    type(Rows{{1, 2, 3}});
    form->BtnIsClick();
    EXPECT_EQ(platform.errors().size(), 1u);
    EXPECT_EQ(status(Part::Pending), "");
}

TEST_P(StatusBarTest, ACancelledEqualsLeavesTheOperationPending)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnMultClick();
    // Cancels the calculation at once; nullopt below lifts this again.
    platform.cancelAfter(0);
    form->BtnIsClick();
    EXPECT_EQ(status(Part::Pending), "2 x 2 matrix *");
    platform.cancelAfter(std::nullopt);
    form->BtnIsClick();
    EXPECT_EQ(status(Part::Pending), "");
    // The right product shows that the first operand survived the cancelled attempt.
    EXPECT_EQ(shown(), (Texts{{"7", "10"}, {"15", "22"}}));
}

TEST_P(StatusBarTest, LUNamesTheItemsItAdded)
{
    form->EditName.setText("A");
    type(Rows{{2, 1}, {4, 3}});
    form->BtnLUClick();
    EXPECT_EQ(status(Part::Note), "L and U added to the list as A_MatrixL and A_MatrixU");
    form->BtnLUClick();
    // Both names were taken by the first run, so each gets a digit.
    EXPECT_EQ(status(Part::Note), "L and U added to the list as A_MatrixL1 and A_MatrixU1");

    // Emptied first, so that a note from the refused run would show.
    form->StatusBar1.clear(Part::Note);
    type(Rows{{0, 1}, {1, 1}}); // needs a row exchange: refused, nothing added
    form->BtnLUClick();
    EXPECT_EQ(platform.errors().size(), 1u);
    EXPECT_EQ(status(Part::Note), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, StatusBarTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
