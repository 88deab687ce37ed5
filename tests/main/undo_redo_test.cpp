/*
 * Runs the form's commands and checks what the one undo item holds and how the menu names it. A
 * recording command stores the editor's content from before it ran, and Undo1Click exchanges that
 * with the present content, so the same click serves as undo and redo in turn. Typing records
 * nothing, which lets the tests set up contents freely between commands.
 */
#include "workspace_fixture.h"

#include <gtest/gtest.h>

namespace workspace {
namespace {

class UndoRedoTest : public WorkspaceTest
{
protected:
    // The Edit menu opened: the state the window shows.
    std::string menu()
    {
        // Opening the menu comes first, so that the caption and the enabled state are read as the
        // user would see them. The suffix lets one string comparison check both.
        form->File1Click();
        if (!form->Undo1.enabled())
            return form->Undo1.caption() + " disabled";
        return form->Undo1.caption();
    }
};

TEST_F(UndoRedoTest, StartsEmptyAndDoesNothing)
{
    EXPECT_EQ(menu(), "Undo disabled");
    type(Texts{{"x"}});
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"x"}}));
    EXPECT_EQ(menu(), "Undo disabled");
}

TEST_F(UndoRedoTest, OneItemAlternatesBetweenTheTwoContents)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnTranClick();
    EXPECT_EQ(menu(), "Undo");
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(menu(), "Redo");
    // The side just used is emptied and the content it replaced moves to the other side.
    EXPECT_EQ(form->undoValue(), nullptr);
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "3"}, {"2", "4"}}));
    EXPECT_EQ(menu(), "Undo");
    EXPECT_EQ(form->redoValue(), nullptr);
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(menu(), "Redo");
}

TEST_F(UndoRedoTest, ClearingSelectedCellsIsOneStepBack)
{
    type(Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // The range is clipped to the table; the cells outside it keep their texts.
    form->SGMatrixClearCells(1, 0, 5, 1);
    // The arguments are left column, top row, right column and bottom row, all inclusive: (1, 0,
    // 5, 1) in a 3 x 3 table empties columns 1 and 2 of rows 0 and 1.
    EXPECT_EQ(shown(), (Texts{{"1", "", ""}, {"4", "", ""}, {"7", "8", "9"}}));
    EXPECT_EQ(menu(), "Undo");
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
}

TEST_F(UndoRedoTest, ClearingEmptyCellsRecordsNothing)
{
    type(Texts{{"", ""}, {"", "x"}});
    form->SGMatrixClearCells(0, 0, 1, 0);
    EXPECT_EQ(menu(), "Undo disabled");
    // Recording reads the editor as every command does: its empty cells read as 0.
    form->SGMatrixClearCells(1, 1, 1, 1);
    // The "x" was the only cell in the range. It ends up empty and not 0 because it is cleared
    // after the reading has rewritten the cells.
    EXPECT_EQ(shown(), (Texts{{"0", "0"}, {"0", ""}}));
    EXPECT_EQ(menu(), "Undo");
}

TEST_F(UndoRedoTest, RestoresSizeAndSingleModeWithoutCleanUp)
{
    type(Rows{{1, 2}, {3, 4.0000001}});
    // The determinant is 1 * 4.0000001 - 2 * 3 = -1.9999999, a single number, so the editor
    // changes to single mode.
    form->BtnDefClick();
    ASSERT_TRUE(form->CBSingle.checked());
    // The threshold is larger than every entry, so a clean-up during the undo would show in the
    // restored texts.
    form->EditEPS.setText("1000");
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"3", "4.0000001"}}));
    EXPECT_FALSE(form->CBSingle.checked());
    form->Undo1Click(); // redo: the single number again
    EXPECT_TRUE(form->CBSingle.checked());
    EXPECT_EQ(shown(), (Texts{{"-1.9999999"}}));
}

TEST_F(UndoRedoTest, AFailedCommandStillRecordsAndAFailedInverseDoesNot)
{
    type(Rows{{1, 2, 3}, {4, 5, 6}});
    form->BtnTranClick(); // fails: not square
    type(Rows{{1, 2}, {2, 4}});
    form->BtnInvClick(); // fails: records nothing
    // The item still holds the 2 x 3 matrix from the failed transposition. The singular matrix,
    // with 1 * 4 - 2 * 2 = 0, never replaced it.
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "2", "3"}, {"4", "5", "6"}}));
}

TEST_F(UndoRedoTest, UnrecordedChangesBecomeTheRedo)
{
    type(Rows{{1, 1}});
    form->BtnTranClick(); // records [[1, 1]], refused
    platform.setClipboardText("7;8\r\n9;10");
    form->Paste1Click(); // records nothing
    form->BtnByEPSClick();
    form->BtnPlusClick();
    // The item still holds [[1, 1]], while the content that goes to the redo side is the one in
    // the editor now, pasted after the recording.
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "1"}}));
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"7", "8"}, {"9", "10"}}));
}

TEST_F(UndoRedoTest, ARecordingCommandHidesAnOldRedo)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnTranClick();
    form->Undo1Click();
    ASSERT_EQ(menu(), "Redo");
    // The redo side holds the transposed matrix here; this command records [[1, 2], [3, 4]] on the
    // undo side, which the menu then offers first.
    form->BtnTriClick();
    EXPECT_EQ(menu(), "Undo");
    EXPECT_NE(form->redoValue(), nullptr); // kept, but unreachable
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"3", "4"}}));
    // The undo before this replaced the old redo, so the triangular form comes back and not the
    // transposed matrix. Its second row is 3 - 3 * 1 = 0 and 4 - 3 * 2 = -2.
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"0", "-2"}}));
}

TEST_F(UndoRedoTest, WhichCommandsRecord)
{
    struct Case
    {
        const char* name;
        void (TFormMain::*command)();
        // Has to be the text of a number, because the check of the recorded value converts it.
        // BtnEClick is listed twice because whether it records depends on this cell.
        const char* topLeft;
        bool records;
    };
    const Case cases[] = {
        {"Equals", &TFormMain::BtnIsClick, "2", true},
        {"IdentityFromZero", &TFormMain::BtnEClick, "0", true},
        {"IdentityFromANumber", &TFormMain::BtnEClick, "2.5", false},
        {"Ctrl", &TFormMain::BtnCtrlClick, "2", true},
        {"Rnd", &TFormMain::BtnRndIntClick, "2", true},
        {"RndF", &TFormMain::BtnRndFloatClick, "2", true},
        {"RemoveLess", &TFormMain::BtnByEPSClick, "2", false},
        {"Operator", &TFormMain::BtnMinClick, "2", false},
        {"Add", &TFormMain::BtnAddClick, "2", false},
        {"Copy", &TFormMain::Copy1Click, "2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old form is destroyed before the next one is built on the same platform; assigning
        // alone would have both alive for a moment. A new form starts with nothing to undo, so
        // each case stands by itself.
        form.reset();
        form = std::make_unique<TFormMain>(platform);
        type(Texts{{c.topLeft, "1"}, {"1", "1"}});
        form->BtnPlusClick(); // arms "=", records nothing itself
        (form.get()->*c.command)();
        EXPECT_EQ(menu(), c.records ? "Undo" : "Undo disabled");
        if (c.records) {
            // The recorded value is the content from before the command, whatever the command then
            // did to the editor.
            EXPECT_EQ(entriesOf(form->undoValue()),
                      (Rows{{*textToNumber(c.topLeft, '.'), 1}, {1, 1}}));
        }
    }
}

TEST_F(UndoRedoTest, PasteIsEnabledOnlyWithTextOnTheClipboard)
{
    form->File1Click();
    EXPECT_FALSE(form->Paste1.enabled());
    // An empty text still counts as text; only a clipboard without one disables the command.
    platform.setClipboardText("");
    form->File1Click();
    EXPECT_TRUE(form->Paste1.enabled());
    platform.clearClipboard();
    form->File1Click();
    EXPECT_FALSE(form->Paste1.enabled());
}

} // namespace
} // namespace workspace
