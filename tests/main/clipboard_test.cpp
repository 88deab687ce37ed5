/*
 * Drives the form's Copy and Paste handlers through a platform object whose clipboard the tests
 * fill and inspect. Copy reads the editor into numbers and writes them as text; Paste splits the
 * clipboard text into cells without converting it, so numbers appear only when the editor is read
 * later. Reading rewrites cells, which is why tests look at the shown texts before they read the
 * matrix. The parameterised tests run once with a decimal point and once with a comma.
 */
#include "workspace_fixture.h"

#include <gtest/gtest.h>

namespace workspace {
namespace {

class ClipboardTest : public LocaleTest
{
};

TEST_P(ClipboardTest, CopyPutsTheTextFormWithPointsAndSixDecimals)
{
    type(Texts{{"1", "-2,5", "0"}, {"1000", "0.125", "x"}});
    form->Copy1Click();
    // Fields are joined by semicolons and rows by CR LF, with no break after the last row. "-2,5"
    // comes out with a point in both locales, and "x" reads as zero.
    EXPECT_EQ(platform.clipboardText(),
              "1.000000;-2.500000;0.000000\r\n1000.000000;0.125000;0.000000");
    EXPECT_EQ(form->SGMatrix.cell(2, 1), "0"); // the reading rewrote the cell
    // Copy changes cell texts by reading them, yet it records nothing to undo.
    EXPECT_EQ(form->undoValue(), nullptr);

    typeSingle(3.25);
    form->Copy1Click();
    EXPECT_EQ(platform.clipboardText(), "3.250000");
}

TEST_P(ClipboardTest, CopyThenPasteRoundsToSixDecimals)
{
    type(Rows{{1.0 / 3.0, 2}, {1234.56789, 0.0000004}});
    form->Copy1Click();
    // The editor is cut down to one other value first, so the table checked below can only have
    // come from the clipboard.
    type(Rows{{0}});
    form->Paste1Click();
    // The cells keep the pasted points under the comma locale too, since nothing has read them
    // yet. 0.0000004 was lost on copying, as it rounds to 0.000000.
    EXPECT_EQ(shown(), (Texts{{"0.333333", "2.000000"}, {"1234.567890", "0.000000"}}));
    EXPECT_EQ(readMatrix(), (Rows{{0.333333, 2}, {1234.56789, 0}}));
}

TEST_P(ClipboardTest, PasteSplitsLinesAndFieldsAsTheyCome)
{
    struct Case
    {
        const char* name;
        std::string clipboard;
        int rows;
        int cols; // starting from a 1 x 1 editor
        Texts cells;
    };
    // Only CR LF ends a row and only a semicolon ends a field; tabs and lone CR or LF stay in the
    // cell. A final CR LF opens one more, empty row, so "1;2" with a line break gives two rows.
    const Case cases[] = {
        {"TrailingLineBreak", "1;2\r\n", 2, 2, {{"1", "2"}, {"", ""}}},
        {"Ragged", "1;2;3\r\n4", 2, 3, {{"1", "2", "3"}, {"4", "", ""}}},
        {"EmptyField", "1;;3", 1, 3, {{"1", "", "3"}}},
        {"Tabs", "1\t2\r\n3\t4", 2, 1, {{"1\t2"}, {"3\t4"}}},
        {"LoneCrAndLf", "1\r2\n3;4", 1, 2, {{"1\r2\n3", "4"}}},
        {"Empty", "", 1, 1, {{""}}},
        {"Spaces", " 1 ; x ", 1, 2, {{" 1 ", " x "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Paste never lowers the column count, so each case needs a new 1 x 1 editor. The old form
        // is destroyed before the next one is built on the same platform.
        form.reset();
        form = std::make_unique<TFormMain>(platform);
        platform.setClipboardText(c.clipboard);
        form->Paste1Click();
        EXPECT_EQ(form->CSpinEditMatrixRows.value(), c.rows);
        EXPECT_EQ(form->CSpinEditMatrixCols.value(), c.cols);
        EXPECT_EQ(form->SGMatrix.rowCount(), c.rows);
        EXPECT_EQ(form->SGMatrix.colCount(), c.cols);
        EXPECT_EQ(shown(), c.cells);
    }
}

TEST_P(ClipboardTest, PasteOfATableTextSaysThatPasteAsTableSplitsIt)
{
    // A spreadsheet's cells land whole in the first cell of each row, where they read as 0:
    // the status bar says what splits them.
    const std::string hint = "Paste as Table (Ctrl+Shift+V) splits the tabs and line ends "
                             "that Paste kept in the cells.";
    for (const char* text : {"1\t2\r\n3\t4", "1;2\n3;4\n", "7\r8"}) {
        SCOPED_TRACE(text);
        // Without this, the hint left by the previous text would satisfy the check.
        form->StatusBar1.clear(StatusBar::Part::Note);
        platform.setClipboardText(text);
        form->Paste1Click();
        EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note), hint);
    }
    // Text that Paste splits as it is meant to carries no hint.
    platform.setClipboardText("1;2\r\n3;4\r\n");
    // The note still holds the hint from the loop, so this paste has to remove it.
    form->Paste1Click();
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note), "");
}

TEST_P(ClipboardTest, PasteWritesOnlyTheCellsItsFieldsReach)
{
    type(Texts{{"a", "b", "c"}, {"d", "e", "f"}});
    // The second line has one field, so it replaces "d" and leaves "e" and "f" alone.
    platform.setClipboardText("1;2;3\r\n4");
    form->Paste1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "2", "3"}, {"4", "e", "f"}}));

    type(Texts{{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    platform.setClipboardText("1;2\r\n3;4");
    form->Paste1Click();
    // The row count follows the clipboard down from 3 to 2, but the column count stays at 3, which
    // keeps "c" and "f" in view.
    EXPECT_EQ(form->CSpinEditMatrixCols.value(), 3);
    EXPECT_EQ(shown(), (Texts{{"1", "2", "c"}, {"3", "4", "f"}}));
    EXPECT_EQ(form->SGMatrix.cell(0, 2), "g"); // the third row is only hidden
}

TEST_P(ClipboardTest, PastedTextsAreReadInEitherSeparator)
{
    platform.setClipboardText("1,5;1.5;abc");
    form->Paste1Click();
    EXPECT_EQ(readMatrix(), (Rows{{1.5, 1.5, 0}}));
}

TEST_P(ClipboardTest, PasteOfOneFieldIntoSingleModeGivesTheNumber)
{
    type(Texts{{"x", "y"}, {"z", "w"}});
    platform.setClipboardText("5");
    form->Paste1Click();
    // One field sets one row while the two columns stay, so "y" remains and Single is not
    // available on the 1 x 2 editor.
    EXPECT_EQ(shown(), (Texts{{"5", "y"}}));
    EXPECT_TRUE(form->CBSingle.enabled() == false);

    type(Texts{{"1"}});
    form->CBSingle.setChecked(true);
    // The clipboard still holds "5". On a 1 x 1 editor the paste keeps Single checked, so the
    // operand is a number and not a 1 x 1 matrix.
    form->Paste1Click();
    EXPECT_TRUE(form->CBSingle.checked());
    form->BtnPlusClick();
    EXPECT_TRUE(isSingleValue(form->firstOperand(), 5));
}

TEST_P(ClipboardTest, PasteDropsTheSecondOperandOnlyBySizeChange)
{
    type(Rows{{1, 2}});
    form->BtnPlusClick();
    form->BtnIsClick();
    ASSERT_NE(form->secondOperand(), nullptr);
    // This is 1 x 2 like the editor, so no size changes and the operand stays. The next text has
    // two lines, and the new row count drops it.
    platform.setClipboardText("3;4");
    form->Paste1Click();
    EXPECT_NE(form->secondOperand(), nullptr);
    platform.setClipboardText("3;4\r\n5");
    form->Paste1Click();
    EXPECT_EQ(form->secondOperand(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Locales, ClipboardTest, ::testing::Values('.', ','), localeName);

TEST_F(WorkspaceTest, PasteBeyondTheSizeLimitWritesOutsideTheTable)
{
    // The first line has 10,003 fields and 199,999 lines of one field follow, so the text passes
    // the limit of 10,000 in both directions. The table is clamped, but the cells beyond it are
    // still written.
    std::string text = "x";
    for (int c = 1; c < 10003; ++c)
        text.append(";").append(std::to_string(c));
    for (int r = 1; r < 200000; ++r)
        text.append("\r\n").append(std::to_string(r));
    platform.setClipboardText(text);
    form->Paste1Click();
    EXPECT_EQ(form->CSpinEditMatrixRows.value(), 10000);
    EXPECT_EQ(form->CSpinEditMatrixCols.value(), 10000);
    EXPECT_EQ(form->SGMatrix.rowCount(), 10000);
    EXPECT_EQ(form->SGMatrix.cell(10002, 0), "10002");
    EXPECT_EQ(form->SGMatrix.cell(0, 199999), "199999");
    EXPECT_EQ(form->SGMatrix.filledCells(), 10003u + 199999u);
    // Linear in what was pasted: a few hundred bytes per line of one field at most.
    EXPECT_LT(form->SGMatrix.storeBytes(), 200000u * 256u);
}

TEST_F(WorkspaceTest, PasteWithoutTextOnTheClipboardGivesOneEmptyCell)
{
    type(Texts{{"a", "b"}, {"c", "d"}});
    platform.clearClipboard();
    form->Paste1Click();
    EXPECT_EQ(form->CSpinEditMatrixRows.value(), 1);
    // A clipboard without text acts like one empty field: it sets one row, empties the first cell
    // and leaves "b" in the second column.
    EXPECT_EQ(shown(), (Texts{{"", "b"}}));
    EXPECT_EQ(readMatrix(), (Rows{{0, 0}}));
}

} // namespace
} // namespace workspace
