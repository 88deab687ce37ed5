/*
 * Checks the small control classes without a form: values go in through their setters or user
 * actions, and the tests record which callbacks run. The shared rule is that a callback reports a
 * real change only, so repeated or clamped-away values stay silent. The list view tests also cover
 * what selection, focus and item values become when items are deselected, deleted or emptied.
 */
#include "main/controls/controls.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace workspace {
namespace {

TEST(SpinEdit, ClampsAndRunsItsHandlerExactlyOnChange)
{
    SpinEdit spin(1, 10000, 1);
    std::vector<int> seen;
    // The handler reads the value back from the control, so the new value must be stored before
    // the handler runs.
    spin.onChange = [&] { seen.push_back(spin.value()); };
    spin.setValue(1);
    spin.setValue(5);
    spin.setValue(5);
    // Clamping comes before the comparison: 20000 becomes 10000 and is reported, then 10001 also
    // becomes 10000 and is not. In the same way -3 reports 1 and 0 stays silent.
    spin.setValue(20000);
    spin.setValue(10001);
    spin.setValue(-3);
    spin.setValue(0);
    EXPECT_EQ(seen, (std::vector<int>{5, 10000, 1}));
}

TEST(SpinEdit, ViewHookAloneIsEnough)
{
    SpinEdit spin(1, 10, 1);
    int redraws = 0;
    spin.viewChanged = [&] { ++redraws; };
    spin.setValue(2); // no onChange set: must not be called
    EXPECT_EQ(redraws, 1);
    // The starting value is clamped as well, from 50 to 10.
    EXPECT_EQ(SpinEdit(1, 10, 50).value(), 10);
}

TEST(SimpleControls, ReportOnlyRealChanges)
{
    int redraws = 0;
    const auto count = [&] { ++redraws; };
    CheckBox box("Single");
    Edit edit("0,000001");
    Button button("Save");
    MenuItem item("Undo", "Ctrl+Z");
    box.viewChanged = edit.viewChanged = button.viewChanged = item.viewChanged = count;

    // Six of these eleven calls change something: one setChecked, one setEnabled on the box, one
    // setText, one button caption, one item caption and one setEnabled on the item.
    box.setChecked(false);
    box.setChecked(true);
    box.setEnabled(true);
    box.setEnabled(false);
    edit.setText("0,000001");
    edit.setText("1");
    button.setCaption("Save");
    button.setCaption("Save A");
    item.setCaption("Redo");
    item.setEnabled(false);
    item.setEnabled(false);
    EXPECT_EQ(redraws, 6);
    EXPECT_TRUE(box.checked());
    EXPECT_FALSE(box.enabled());
    EXPECT_EQ(edit.text(), "1");
    EXPECT_EQ(button.caption(), "Save A");
    EXPECT_EQ(item.caption(), "Redo");
    EXPECT_EQ(item.shortcut(), "Ctrl+Z");
    EXPECT_TRUE(item.visible());
    EXPECT_FALSE(MenuItem("Contents", "F1", false).visible());
}

// Gives each test a list with two items and a record of the reported selections. The handler is
// set before the items are added, so a report caused by adding would be recorded too.
class ListViewTest : public ::testing::Test
{
protected:
    ListViewTest()
    {
        list.onItemChange = [this](ListItem* item) { reported.push_back(item); };
        a = &list.addItem();
        a->setCaption("A");
        b = &list.addItem();
        b->setCaption("B");
    }

    ListView list;
    // The list owns the items and these only point to them. The first pointer is used after the
    // second item is added, so adding must not move existing items.
    ListItem* a;
    ListItem* b;
    std::vector<ListItem*> reported;
};

TEST_F(ListViewTest, AddingSelectsNothing)
{
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.selected(), nullptr);
    EXPECT_EQ(list.focused(), nullptr);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(list.item(1), b);
    EXPECT_EQ(list.item(2), nullptr);
    EXPECT_EQ(list.item(-1), nullptr);
    EXPECT_EQ(list.indexOf(b), 1);
}

TEST_F(ListViewTest, ReportsOnlyANewSelection)
{
    list.userSelect(a);
    list.userSelect(a);       // already selected
    // Deselecting reports nothing but does end the selection, which is why selecting the same item
    // again further down counts as new.
    list.userSelect(nullptr); // deselection keeps the focus
    EXPECT_EQ(list.selected(), nullptr);
    EXPECT_EQ(list.focused(), a);
    list.userFocus(b);
    list.userRename(b, "");
    list.userSelect(a); // selected anew
    list.userSelect(b);
    EXPECT_EQ(reported, (std::vector<ListItem*>{a, a, b}));
    EXPECT_EQ(b->caption(), "");
    EXPECT_EQ(list.selected(), b);
    EXPECT_EQ(list.focused(), b);
}

TEST_F(ListViewTest, DeletingForgetsSelectionAndFocus)
{
    list.userSelect(b);
    // The item at index 1 is destroyed here, so its pointer must not be used afterwards.
    list.deleteItem(1);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.selected(), nullptr);
    EXPECT_EQ(list.focused(), nullptr);
    EXPECT_EQ(list.item(0), a);
    list.deleteItem(5); // no such item
    EXPECT_EQ(list.count(), 1);
}

TEST_F(ListViewTest, ItemsOwnTheirValuesAndSubItems)
{
    a->addSubItem("3");
    a->addSubItem("2");
    a->setValue(std::make_unique<mathmatrix::MatrixSingle>(2.5));
    EXPECT_EQ(a->subItems(), (std::vector<std::string>{"3", "2"}));
    ASSERT_NE(a->value(), nullptr);
    auto taken = a->takeValue();
    EXPECT_EQ(a->value(), nullptr);
    // The cast has no runtime check; it holds because the value stored above is a MatrixSingle.
    // takeValue hands over ownership and leaves the item without a value.
    EXPECT_EQ(static_cast<mathmatrix::MatrixSingle&>(*taken).Value, 2.5);
}

} // namespace
} // namespace workspace
