/*
 * Checks the Qt model that shows the program's string grid in a table view. Changes made in the
 * grid must reach the view as dataChanged signals, and edits made through the model must land in
 * the grid. The last test puts a counting proxy between model and view to show that a table of
 * 10000 x 10000 costs neither requests nor storage in proportion to its size. The grid names a
 * cell by column and row, the model by row and column, so the pairs appear swapped throughout.
 */
#include "counting_proxy.h"

#include "shell/grid_model.h"
#include "shell/grid_view.h"
#include "shell/scaling.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace shell {
namespace {

class GridModelTest : public ::testing::Test
{
protected:
    ErrorBox m_errorBox;
    Dispatcher m_dispatcher{m_errorBox};
    workspace::StringGrid m_grid;
    // Refers to the grid and the dispatcher, so it is declared last and destroyed first.
    GridModel m_model{m_grid, m_dispatcher};
};

TEST_F(GridModelTest, FollowsTheGridsTextsAndSize)
{
    // Watches the model for the whole test and aborts it when a signal or an index breaks Qt's
    // rules for item models.
    const QAbstractItemModelTester tester(&m_model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(m_model.rowCount(), 1);
    EXPECT_EQ(m_model.columnCount(), 1);

    m_grid.setRowCount(3);
    m_grid.setColCount(2);
    EXPECT_EQ(m_model.rowCount(), 3);
    EXPECT_EQ(m_model.columnCount(), 2);

    const QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    m_grid.setCell(1, 2, "1,5");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), m_model.index(2, 1));
    EXPECT_EQ(m_model.index(2, 1).data().toString(), QStringLiteral("1,5"));
    EXPECT_EQ(m_model.index(2, 1).data(Qt::EditRole).toString(), QStringLiteral("1,5"));
    EXPECT_EQ(m_model.index(2, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("1,5"));
    // An invalid value leaves the text colour to the view.
    EXPECT_FALSE(m_model.index(2, 1).data(Qt::ForegroundRole).isValid());

    // A text outside the shown size is kept and shows when the grid grows back over it.
    m_grid.setRowCount(1);
    m_grid.setCell(1, 2, "kept");
    // The cell lies outside the single row shown, so no second signal may go out for it.
    EXPECT_EQ(changed.count(), 1);
    m_grid.setRowCount(3);
    EXPECT_EQ(m_model.index(2, 1).data().toString(), QStringLiteral("kept"));
}

TEST_F(GridModelTest, EditsGoIntoTheGrid)
{
    m_grid.setColCount(2);
    EXPECT_TRUE(m_model.flags(m_model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(m_model.setData(m_model.index(0, 1), QStringLiteral("2.5")));
    EXPECT_EQ(m_grid.cell(1, 0), "2.5");
    // Only the edit role writes; any text offered under the display role is refused and the cell
    // stays.
    EXPECT_FALSE(m_model.setData(m_model.index(0, 1), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_EQ(m_grid.cell(1, 0), "2.5");
}

TEST_F(GridModelTest, ABlockIsSignalledOnce)
{
    m_grid.setRowCount(100);
    m_grid.setColCount(100);
    const QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    {
        // The bulk update lasts to the closing brace, so the 10000 changes have been signalled by
        // the time the count is read.
        const workspace::StringGrid::BulkUpdate bulk(m_grid);
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 100; ++c)
                m_grid.setCell(c, r, "1");
    }
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), m_model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), m_model.index(99, 99));
}

TEST_F(GridModelTest, HugeGridOpensScrollsAndEditsWithoutDelayOrMemory)
{
    GridView view(Scaling(96));
    testing::CountingProxy asked(&m_model);
    view.setModel(&asked);
    view.resize(600, 400);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    // Taken before the grid grows, so that the later comparison covers both the resizing and the
    // painting.
    const std::size_t emptyStore = m_grid.storeBytes();
    m_grid.setRowCount(10000);
    m_grid.setColCount(10000);
    EXPECT_EQ(asked.rowCount(), 10000);
    EXPECT_EQ(asked.columnCount(), 10000);
    const QModelIndex last = asked.index(9999, 9999);
    view.setCurrentIndex(last);
    view.scrollTo(last);
    view.viewport()->repaint();
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(last)));
    // Reading cells for the paint stored nothing.
    EXPECT_EQ(m_grid.filledCells(), 0u);
    EXPECT_EQ(m_grid.storeBytes(), emptyStore);

    view.setFocus();
    // The first key goes to the view and opens the cell's editor; the next ones go to the focus
    // widget, which is then that editor.
    QTest::keyClicks(&view, QStringLiteral("4"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the view commits the edit in the next round
    EXPECT_EQ(m_grid.cell(9999, 9999), "42");
    view.viewport()->repaint();
    // The view asked only for what it showed: walking all the rows or all the columns (to
    // size them, say) would ask at least once per row.
    EXPECT_LT(asked.asked(), 10000);

    // Only the edited cell holds text, far from the 800 MB a dense table would take.
    EXPECT_EQ(m_grid.filledCells(), 1u);
    // One filled cell of a hundred million must stay under 1 MiB.
    EXPECT_LT(m_grid.storeBytes(), 1u << 20);
}

} // namespace
} // namespace shell
