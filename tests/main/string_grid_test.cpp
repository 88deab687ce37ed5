/*
 * Checks that StringGrid keeps its texts by column and row whatever the table's size, and that it
 * reports to its observer just what needs redrawing. RecordingObserver writes each report as a
 * line of text, so a test compares the whole sequence at once, and a missing, extra or misplaced
 * report fails it.
 */
#include "main/controls/string_grid.h"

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
    // In the order of arrival; columns come before rows in every entry.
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
    // Counts the hidden text at column 50, row 7 too, although the table is 3 by 3.
    EXPECT_EQ(grid.filledCells(), 2u);

    // A table has at least one row, so 0 becomes 1.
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
            // The end of a nested update reports nothing; the outermost one reports for all. The
            // block runs from the top left cell to the furthest change: columns up to 2 and rows
            // up to 3 give "block 3x4".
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
        // The hidden cell stretches the block past the table, so it is cut to the table's 5 by 4;
        // the cell at 0,1 alone would need 1 by 2.
        grid.setCell(9, 9, "hidden");
        grid.setCell(0, 1, "e");
    }
    EXPECT_EQ(observer.events, (std::vector<std::string>{"cell 0,0", "size 1x4", "size 5x4",
                                                         "block 3x4", "block 5x4"}));
}

TEST(StringGrid, ClearingOutsideReportsOnlyTheTablesCells)
{
    StringGrid grid;
    grid.setRowCount(4);
    grid.setColCount(4);
    grid.setCell(3, 3, "in the table");
    grid.setCell(9, 9, "hidden");
    RecordingObserver observer;
    // Set after the filling, so the events start empty.
    grid.setObserver(&observer);
    grid.clearOutside(4, 4); // only a hidden text goes: nothing to redraw
    grid.clearOutside(4, 4); // nothing left to clear
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(grid.cell(9, 9), "");
    // Now the text at 3,3 goes, which is inside the table, and the block reaches from the top left
    // to it: 4 by 4.
    grid.clearOutside(2, 2);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"block 4x4"}));
    EXPECT_EQ(grid.cell(3, 3), "");
    EXPECT_EQ(grid.filledCells(), 0u);
}

} // namespace
} // namespace workspace
