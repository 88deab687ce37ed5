/*
 * Looks at the form as a whole: the state it starts in, the values it gives up when destroyed, the
 * clock it lends to the random generator and the wiring from controls to handlers. The fixture
 * supplies the platform and a fresh form, and some tests end the form themselves with form.reset()
 * to see what is left behind. Apart from the hooks, which are reached by changing a control, the
 * handlers are called directly.
 */
#include "workspace_fixture.h"

#include "mathmatrix/random.h"

#include <gtest/gtest.h>

namespace workspace {
namespace {

TEST_F(WorkspaceTest, StartsInTheInitialState)
{
    EXPECT_EQ(form->SGMatrix.rowCount(), 1);
    EXPECT_EQ(form->SGMatrix.colCount(), 1);
    EXPECT_EQ(form->SGMatrix.cell(0, 0), "");
    EXPECT_EQ(form->CSpinEditMatrixRows.value(), 1);
    EXPECT_EQ(form->CSpinEditMatrixCols.value(), 1);
    EXPECT_EQ(form->CSpinEditMatrixRows.maxValue(), 10000);
    EXPECT_FALSE(form->CBSingle.checked());
    EXPECT_TRUE(form->CBSingle.enabled());
    EXPECT_TRUE(form->CBAutoEPS.checked());
    // The EPS text starts with a comma even though commaDecimal() is false at this point.
    EXPECT_EQ(form->EditEPS.text(), "0,000001");
    EXPECT_EQ(form->LVMatrix.count(), 0);
    EXPECT_EQ(form->firstOperand(), nullptr);
    EXPECT_EQ(form->secondOperand(), nullptr);
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_EQ(form->redoValue(), nullptr);
    EXPECT_EQ(form->selectedItem(), nullptr);
    EXPECT_EQ(form->pendingOperation(), Operation::None);
    EXPECT_FALSE(form->commaDecimal());
    // With no item selected, a tick of the timer must leave the plain caption without a name in
    // it.
    form->Timer1Timer();
    EXPECT_EQ(form->ButtonSaveChanges.caption(), "Save");
    EXPECT_EQ(form->Timer1.interval, 100);
    EXPECT_TRUE(form->OpenSession1.visible());
    EXPECT_EQ(form->SaveSessionAs1.shortcut(), "Ctrl+Shift+S");
    EXPECT_TRUE(form->Contents1.visible());
    EXPECT_FALSE(form->sessionModified());
    EXPECT_TRUE(form->Exit1.visible());
}

TEST_F(WorkspaceTest, FormDestroyReleasesEveryHeldValue)
{
    // This sequence is needed to have everything held at once: two list items with values, both
    // operands from BtnPlusClick and BtnIsClick, and an undo as well as a redo value from the
    // three commands after them.
    type(Rows{{1, 2}, {3, 4}});
    form->BtnAddClick();
    form->BtnAddClick();
    form->BtnPlusClick();
    form->BtnIsClick();
    form->BtnTranClick();
    form->Undo1Click();
    form->BtnTriClick();
    // Without this the null checks below could pass for values that were never there.
    ASSERT_TRUE(form->firstOperand() && form->secondOperand() && form->undoValue() &&
                form->redoValue());
    form->FormDestroy();
    EXPECT_EQ(form->firstOperand(), nullptr);
    EXPECT_EQ(form->secondOperand(), nullptr);
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_EQ(form->redoValue(), nullptr);
    // The items themselves stay in the list; only their values are released.
    EXPECT_EQ(form->LVMatrix.count(), 2);
    EXPECT_EQ(form->LVMatrix.item(0)->value(), nullptr);
    EXPECT_EQ(form->LVMatrix.item(1)->value(), nullptr);
    form.reset(); // the destructor does not release twice (checked by the sanitizer build)
}

TEST_F(WorkspaceTest, RandomFillsDrawFromThePlatformClockWhileTheFormLives)
{
    // The clock's value decides the draws, so 7 must give the same first draw both times and 8
    // another one. Each draw directly follows a reseed, because any draw in between would shift
    // the sequence.
    platform.setClock(7);
    mathmatrix::detail::reseedFromClock();
    const auto first = mathmatrix::detail::longDraw();
    platform.setClock(8);
    mathmatrix::detail::reseedFromClock();
    EXPECT_NE(mathmatrix::detail::longDraw(), first);
    platform.setClock(7);
    mathmatrix::detail::reseedFromClock();
    EXPECT_EQ(mathmatrix::detail::longDraw(), first);

    // Destroying the form has to undo the link to the platform's clock, or the generator would go
    // on asking a platform that may be gone. After that, 7 no longer brings back the first draw.
    form.reset(); // the system clock again: the platform is no longer asked
    platform.setClock(7);
    mathmatrix::detail::reseedFromClock();
    EXPECT_NE(mathmatrix::detail::longDraw(), first);
}

TEST_F(WorkspaceTest, HooksReachTheHandlers)
{
    // A second operand is set up first, because its loss shows that the handler did more than
    // resize the table.
    type(Rows{{1, 2}});
    form->BtnPlusClick();
    form->BtnIsClick();
    ASSERT_NE(form->secondOperand(), nullptr);
    // Only the control is changed here; the form's handler has to be reached through the hook.
    form->CSpinEditMatrixCols.setValue(3); // CSpinEditMatrixColsChange
    EXPECT_EQ(form->SGMatrix.colCount(), 3);
    EXPECT_EQ(form->secondOperand(), nullptr);

    ListItem& item = form->LVMatrix.addItem();
    item.setCaption("B");
    // The value is in place before the selection, since selecting an item makes the form show it.
    item.setValue(makeMatrix({{9}}));
    form->LVMatrix.userSelect(&item); // LVMatrixChange
    EXPECT_EQ(form->selectedItem(), &item);
    EXPECT_EQ(form->EditName.text(), "B");
}

} // namespace
} // namespace workspace
