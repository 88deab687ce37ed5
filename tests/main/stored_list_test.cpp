/*
 * Drives the form's list of stored values through adding, selecting, saving and removing, and
 * checks the captions, the two size columns and the item that Save writes to. A test fills the
 * editor with type() or typeSingle(), stores the value with BtnAddClick() and calls it back with
 * userSelect(). ButtonSaveChangesClick() then writes over selectedItem(), or adds when that is
 * null. selectedItem() is kept apart from the list's own selection and focus, and several cases
 * turn on that difference. Timer1Timer() has to run before the Save button's caption is checked.
 */
#include "workspace_fixture.h"

#include <gtest/gtest.h>

namespace workspace {
namespace {

class StoredListTest : public WorkspaceTest
{
protected:
    // Stores what the editor holds at that moment, so a test types the value first. The name stays
    // in EditName for the next add or save; a name already taken gets digits, so the caption may
    // differ from it.
    void addNamed(const std::string& name)
    {
        form->EditName.setText(name);
        form->BtnAddClick();
    }

    // The index is a position and must exist, as the pointer is dereferenced; after a removal the
    // same index can mean another item.
    ListItem& item(int index) const { return *form->LVMatrix.item(index); }
};

TEST_F(StoredListTest, DefaultNamesAreMadeUniqueInOrder)
{
    form->BtnAddClick();
    form->BtnAddClick();
    form->BtnAddClick();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Matrix", "Matrix1", "Matrix2"}));
    // The field ends with the plain name, not the last one given. Were it "Matrix2", the next add
    // would find that taken and try "Matrix21".
    EXPECT_EQ(form->EditName.text(), "Matrix");
    EXPECT_EQ(form->selectedItem(), nullptr);
    EXPECT_EQ(form->LVMatrix.selected(), nullptr);
}

TEST_F(StoredListTest, SingleModeNamesSingle)
{
    typeSingle(2.5);
    form->BtnAddClick();
    EXPECT_EQ(item(0).caption(), "Single");
    EXPECT_EQ(item(0).subItems(), (std::vector<std::string>{"-", "-"}));
    EXPECT_TRUE(isSingleValue(item(0).value(), 2.5));
}

TEST_F(StoredListTest, UniqueNamesTryNameThenDigitsAndRespectCase)
{
    addNamed("A");
    addNamed("A2");
    // "A" is taken, so digits are tried from 1, and "A1" is free. The add after it finds "A1"
    // taken and becomes "A11": the digit goes behind the whole name, it does not count on to 2.
    addNamed("A");
    addNamed("A1");
    addNamed("Matrix");
    addNamed("matrix");
    EXPECT_EQ(captions(), (std::vector<std::string>{"A", "A2", "A1", "A11", "Matrix", "matrix"}));
}

TEST_F(StoredListTest, SelectingShowsTheValueAndNamesTheSaveTarget)
{
    type(Rows{{1, 2}, {3, 4}});
    addNamed("A");
    // Different content in the editor, so that the check below can pass only if selecting loads
    // the stored value.
    type(Rows{{9}});
    form->LVMatrix.userSelect(&item(0));
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(form->EditName.text(), "A");
    EXPECT_EQ(form->selectedItem(), &item(0));
    form->Timer1Timer();
    EXPECT_EQ(form->ButtonSaveChanges.caption(), "Save A");
}

TEST_F(StoredListTest, SaveOverwritesTheSelectedItemWithTheEditorAndName)
{
    type(Rows{{1, 2}, {3, 4}});
    addNamed("A");
    form->LVMatrix.userSelect(&item(0));
    type(Rows{{7, 8, 9}});
    form->EditName.setText("B");
    form->BtnAddClick(); // adding does not move the Save target
    form->EditName.setText("Renamed");
    form->ButtonSaveChangesClick();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Renamed", "B"}));
    EXPECT_EQ(entriesOf(item(0).value()), (Rows{{7, 8, 9}}));
    // Columns come first: one row of three numbers gives 3 and 1, where the 2 by 2 value had 2 and
    // 2.
    EXPECT_EQ(item(0).subItems(), (std::vector<std::string>{"3", "1"}));

    form->EditName.setText("");
    form->ButtonSaveChangesClick();
    EXPECT_EQ(item(0).caption(), "");
    EXPECT_EQ(form->LVMatrix.count(), 2);
}

TEST_F(StoredListTest, SaveKeepsTheNameAsTypedAlsoOneAnotherItemHas)
{
    // P, Q in the list; P called back and saved under Q's name is a second Q, as typed.
    type(Rows{{1}});
    addNamed("P");
    addNamed("Q");
    form->LVMatrix.userSelect(&item(0));
    form->EditName.setText("Q");
    form->ButtonSaveChangesClick();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Q", "Q"}));
}

TEST_F(StoredListTest, SaveWithoutASelectedItemAdds)
{
    form->ButtonSaveChangesClick();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Matrix"}));
    // The first Save did not make its new item the target, so this one adds again and the name
    // needs a digit.
    form->ButtonSaveChangesClick();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Matrix", "Matrix1"}));
}

TEST_F(StoredListTest, DeselectingRenamingOrMovingTheFocusKeepsTheEditor)
{
    type(Rows{{1, 2}});
    addNamed("A");
    addNamed("B");
    form->LVMatrix.userSelect(&item(0));
    type(Texts{{"5", "6"}}); // edits not saved yet
    form->LVMatrix.userSelect(nullptr);
    form->LVMatrix.userRename(&item(0), "A renamed");
    form->LVMatrix.userFocus(&item(1));
    EXPECT_EQ(shown(), (Texts{{"5", "6"}}));
    // The rename changed the item's caption alone; the name field takes it over at the next
    // selection.
    EXPECT_EQ(form->EditName.text(), "A");
    EXPECT_EQ(form->selectedItem(), &item(0));
    // Selecting the item anew does show it.
    form->LVMatrix.userSelect(&item(0));
    EXPECT_EQ(shown(), (Texts{{"1", "2"}}));
    EXPECT_EQ(form->EditName.text(), "A renamed");
}

TEST_F(StoredListTest, RemoveTakesTheFocusedItemEvenAfterDeselection)
{
    addNamed("A");
    addNamed("B");
    form->LVMatrix.userSelect(&item(0));
    // Clears the selection but leaves the focus on "A", and the focus decides what Remove takes.
    form->LVMatrix.userSelect(nullptr);
    type(Texts{{"edited"}});
    form->BtnRemoveClick();
    EXPECT_EQ(captions(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(form->selectedItem(), nullptr);
    EXPECT_EQ(shown(), (Texts{{"edited"}}));
    EXPECT_EQ(form->EditName.text(), "A");
    form->Timer1Timer();
    EXPECT_EQ(form->ButtonSaveChanges.caption(), "Save A");
    form->ButtonSaveChangesClick(); // adds, as nothing is selected
    // "A" left the list with the removed item, so the name is free again and gets no digit.
    EXPECT_EQ(captions(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(StoredListTest, RemoveWithoutAFocusedItemDoesNothing)
{
    addNamed("A");
    form->BtnRemoveClick();
    EXPECT_EQ(form->LVMatrix.count(), 1);
}

TEST_F(StoredListTest, RemovingAnotherItemKeepsTheSaveTarget)
{
    addNamed("A");
    addNamed("B");
    form->LVMatrix.userSelect(&item(1));
    form->LVMatrix.userFocus(&item(0));
    form->BtnRemoveClick();
    // "B" moved from index 1 to 0 when "A" went: the target follows the item, not its position.
    EXPECT_EQ(form->selectedItem(), &item(0));
    EXPECT_EQ(item(0).caption(), "B");
}

TEST_F(StoredListTest, SaveButtonNamesWhatItWillDo)
{
    form->Timer1Timer();
    EXPECT_EQ(form->ButtonSaveChanges.caption(), "Save");
    // The caption follows the name field, not the selection: nothing is selected here.
    form->EditName.setText("X");
    form->Timer1Timer();
    EXPECT_EQ(form->ButtonSaveChanges.caption(), "Save X");
}

TEST_F(StoredListTest, AChangeReportWithoutAValueIsIgnored)
{
    type(Texts{{"3"}});
    // An item added this way has no value to show, so the "3" in the editor must outlast its
    // report as well as the null one.
    ListItem& empty = form->LVMatrix.addItem();
    form->LVMatrixChange(&empty);
    form->LVMatrixChange(nullptr);
    EXPECT_EQ(form->selectedItem(), nullptr);
    EXPECT_EQ(shown(), (Texts{{"3"}}));
}

// "Width" is the column count and "Height" the row count of the item's value.
class ListSizeTest : public LocaleTest
{
protected:
    const std::vector<std::string>& sizes(int index) const
    {
        return form->LVMatrix.item(index)->subItems();
    }
};

TEST_P(ListSizeTest, WidthIsTheColumnCountAndHeightTheRowCount)
{
    type(Rows{{1, 2, 3}, {4, 5, 6}});
    form->BtnAddClick();
    EXPECT_EQ(sizes(0), (std::vector<std::string>{"3", "2"}));
    type(Rows{{1}});
    form->BtnAddClick();
    EXPECT_EQ(sizes(1), (std::vector<std::string>{"1", "1"}));
    typeSingle(2.5);
    form->BtnAddClick();
    EXPECT_EQ(sizes(2), (std::vector<std::string>{"-", "-"}));
    type(Rows{{4, 3}, {6, 3}});
    // One click appends two items, at indexes 3 and 4, each 2 by 2 like the matrix typed.
    form->BtnLUClick();
    EXPECT_EQ(sizes(3), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(sizes(4), (std::vector<std::string>{"2", "2"}));
}

TEST_P(ListSizeTest, SaveUpdatesBothSizes)
{
    type(Rows{{1, 2, 3}, {4, 5, 6}});
    form->BtnAddClick();
    form->LVMatrix.userSelect(form->LVMatrix.item(0));
    typeSingle(0.5);
    form->ButtonSaveChangesClick();
    EXPECT_EQ(sizes(0), (std::vector<std::string>{"-", "-"}));
    form->CBSingle.setChecked(false);
    type(Rows{{1}, {2}, {3}});
    // The item is still the target after the first Save, so it needs no new selection, and its
    // dashes turn back into numbers: three rows of one give 1 and 3.
    form->ButtonSaveChangesClick();
    EXPECT_EQ(sizes(0), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(entriesOf(form->LVMatrix.item(0)->value()), (Rows{{1}, {2}, {3}}));
}

INSTANTIATE_TEST_SUITE_P(Locales, ListSizeTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
