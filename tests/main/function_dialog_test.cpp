/*
 * Checks a dialog that shows one function's description, input rows and output rows, and the combo
 * box its matrix inputs choose from. A helper builds a sample entry; the dialog tests open it with
 * stored names and a selected index, then read back what is displayed. Results replace the output
 * rows and change the button caption until the dialog is opened again. The combo box is also
 * tested alone.
 */
#include "main/controls/function_dialog.h"

#include <gtest/gtest.h>

namespace workspace {
namespace {

FunctionEntry twoMatricesAndANumber()
{
    FunctionEntry entry;
    entry.name = "Mix";
    entry.description = "Mixes A and B k times.";
    entry.inputs = {{"A", InputKind::Matrix, {}, 0, 0},
                    {"B", InputKind::Matrix, {}, 0, 0},
                    {"k", InputKind::Number, "3", 0, 9}};
    entry.outputs = {"Mixed", "Left"};
    return entry;
}

TEST(FunctionDialog, OpenShowsTheEntry)
{
    FunctionDialog dialog;
    int redraws = 0;
    dialog.viewChanged = [&] { ++redraws; };
    EXPECT_FALSE(dialog.visible());
    // The last argument counts within the stored names, so 1 is Q, although Q comes third in A's
    // choice, after Editor and P.
    dialog.open(4, twoMatricesAndANumber(), {"P", "Q"}, 1);
    EXPECT_TRUE(dialog.visible());
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(dialog.entryIndex(), 4);
    EXPECT_EQ(dialog.caption(), "Mix");
    EXPECT_EQ(dialog.description(), "Mixes A and B k times.");
    ASSERT_EQ(dialog.inputCount(), 3);
    EXPECT_EQ(dialog.input(0).label, "A:");
    EXPECT_EQ(dialog.input(0).choice.items(), (std::vector<std::string>{"Editor", "P", "Q"}));
    // The editor for A, the selected stored item Q for B.
    EXPECT_EQ(dialog.input(0).choice.text(), "Editor");
    EXPECT_EQ(dialog.input(1).choice.text(), "Q");
    EXPECT_EQ(dialog.input(2).kind, InputKind::Number);
    EXPECT_EQ(dialog.input(2).number.text(), "3");
    EXPECT_EQ(dialog.outputs(), (FunctionDialog::OutputRows{{"Mixed", ""}, {"Left", ""}}));
    EXPECT_EQ(dialog.okCaption(), "OK");
}

TEST(FunctionDialog, ResultsTurnOKIntoCloseUntilTheNextOpen)
{
    FunctionDialog dialog;
    // With no stored names and -1 for no selection, B falls back to the editor.
    dialog.open(0, twoMatricesAndANumber(), {}, -1);
    EXPECT_EQ(dialog.input(1).choice.text(), "Editor");
    dialog.showResults({{"Mixed", "2"}});
    EXPECT_TRUE(dialog.showsResults());
    EXPECT_EQ(dialog.okCaption(), "Close");
    EXPECT_EQ(dialog.outputs(), (FunctionDialog::OutputRows{{"Mixed", "2"}}));
    dialog.close();
    EXPECT_FALSE(dialog.visible());
    dialog.open(0, twoMatricesAndANumber(), {}, -1);
    EXPECT_FALSE(dialog.showsResults());
    EXPECT_EQ(dialog.okCaption(), "OK");
    EXPECT_EQ(dialog.outputs()[0].value, "");
}

TEST(ComboBox, ChoosesWithinItsItems)
{
    ComboBox box;
    EXPECT_EQ(box.itemIndex(), -1);
    EXPECT_EQ(box.text(), "");
    int redraws = 0;
    box.viewChanged = [&] { ++redraws; };
    box.setItems({"x", "y"});
    EXPECT_EQ(box.text(), "x");
    box.setItemIndex(1);
    EXPECT_EQ(box.text(), "y");
    box.setItemIndex(1);
    // Three calls but two redraws, as choosing index 1 again changes nothing.
    EXPECT_EQ(redraws, 2);
    // Past the end of two items: the choice is cleared, not kept at 1.
    box.setItemIndex(2);
    EXPECT_EQ(box.itemIndex(), -1);
    box.setItems({});
    EXPECT_EQ(box.itemIndex(), -1);
}

} // namespace
} // namespace workspace
