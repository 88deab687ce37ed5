#include "main/controls.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace workspace {
namespace {

class RecordingObserver : public StringGrid::Observer
{
public:
    void cellChanged(int col, int row) override
    {
        events.push_back("cell " + std::to_string(col) + "," + std::to_string(row));
    }
    void blockChanged(int cols, int rows) override
    {
        events.push_back("block " + std::to_string(cols) + "x" + std::to_string(rows));
    }
    void sizeChanged(int cols, int rows) override
    {
        events.push_back("size " + std::to_string(cols) + "x" + std::to_string(rows));
    }
    std::vector<std::string> events;
};

TEST(StringGrid, TextsSurviveShrinkingAndCellsOutsideTheSize)
{
    StringGrid grid;
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.colCount(), 1);
    grid.setRowCount(3);
    grid.setColCount(3);
    grid.setCell(2, 2, "corner");
    grid.setCell(50, 7, "outside");
    grid.setRowCount(2);
    grid.setColCount(2);
    EXPECT_EQ(grid.cell(2, 2), "corner");
    grid.setRowCount(3);
    grid.setColCount(3);
    EXPECT_EQ(grid.cell(2, 2), "corner");
    EXPECT_EQ(grid.cell(50, 7), "outside");
    EXPECT_EQ(grid.filledCells(), 2u);

    grid.setRowCount(0);
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST(StringGrid, ReportsChangedCellsSizesAndOneBlockPerBulkUpdate)
{
    StringGrid grid;
    RecordingObserver observer;
    grid.setObserver(&observer);
    grid.setCell(0, 0, "a");
    grid.setCell(0, 0, "a"); // unchanged: no report
    grid.setRowCount(4);
    grid.setRowCount(4);
    grid.setColCount(5);
    {
        const StringGrid::BulkUpdate outer(grid);
        grid.setCell(2, 1, "b");
        {
            const StringGrid::BulkUpdate inner(grid);
            grid.setCell(0, 3, "c");
        }
        grid.setCell(1, 0, "d");
    }
    {
        const StringGrid::BulkUpdate unchanged(grid);
        grid.setCell(2, 1, "b");
    }
    grid.setCell(7, 0, "hidden"); // outside the table: nothing to redraw
    {
        const StringGrid::BulkUpdate partly(grid);
        grid.setCell(9, 9, "hidden");
        grid.setCell(0, 1, "e");
    }
    EXPECT_EQ(observer.events, (std::vector<std::string>{"cell 0,0", "size 1x4", "size 5x4",
                                                         "block 3x4", "block 5x4"}));
}

TEST(SpinEdit, ClampsAndRunsItsHandlerExactlyOnChange)
{
    SpinEdit spin(1, 10000, 1);
    std::vector<int> seen;
    spin.onChange = [&] { seen.push_back(spin.value()); };
    spin.setValue(1);
    spin.setValue(5);
    spin.setValue(5);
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
    EXPECT_EQ(static_cast<mathmatrix::MatrixSingle&>(*taken).Value, 2.5);
}

} // namespace
} // namespace workspace
