/*
 * Drives the matrix grid with simulated clicks and keys and checks what ends up in the cells. The
 * main fixture starts from a 2 x 2 grid whose current cell holds "73", so a click on that cell
 * lands on one already selected and may start an edit once the double click interval has passed.
 * Tests either type before that delay ends or wait past it, then compare the cell's text and the
 * focus widget, which is the grid itself when no editor is open. The last test uses the plain
 * program fixture, to see the state at start.
 */
#include "program_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QStyleHints>
#include <QTest>

#include <vector>

namespace shell::testing {
namespace {

class GridViewTest : public ProgramFixture
{
public:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        typeSpin("CSpinEditMatrixRows", 2);
        typeSpin("CSpinEditMatrixCols", 2);
        typeCell(0, 0, QStringLiteral("73"));
        // Later clicks on (0, 0) count as clicks on the selected cell only because it is made
        // current here.
        grid()->setCurrentIndex(grid()->model()->index(0, 0));
    }

    // Takes the column first, while the model's index takes the row first. The point is in
    // viewport coordinates, so clicks must be sent to the viewport and not to the grid.
    QPoint cellCentre(int col, int row)
    {
        return grid()->visualRect(grid()->model()->index(row, col)).center();
    }

    void clickCell(int col, int row)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(col, row));
    }

    // Expects a cell editor open on the current cell, appends text at its end and commits.
    void appendInOpenEditor(const QString& text)
    {
        QWidget* editor = QApplication::focusWidget();
        // With no editor open the grid has the focus and would receive the keys itself. The
        // assertion leaves just this helper; the calling test goes on to its own checks.
        ASSERT_NE(editor, grid()) << "no cell editor is open";
        // End drops a selection that typing would replace, so "73" with "1" appended gives "731".
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, text);
        pressInEditor(Qt::Key_Return);
    }

    // Longer than any delayed edit a click could have started.
    static void waitPastDoubleClick()
    {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
    }
};

TEST_F(GridViewTest, TypingRightAfterAClickOnTheSelectedCellReplacesItsText)
{
    // The rounds share one cell: "502" must replace "73", then "9" must replace "502", and so on,
    // with nothing left of the former text.
    for (const char* typed : {"502", "9", "-1,5E3"}) {
        SCOPED_TRACE(typed);
        clickCell(0, 0);
        typeText(grid(), QString::fromLatin1(typed));
        pressInEditor(Qt::Key_Return);
        EXPECT_EQ(cell(0, 0), typed);
        // The click's delayed edit must be gone by now; were it still pending, it would open an
        // editor after the commit.
        waitPastDoubleClick();
        EXPECT_EQ(QApplication::focusWidget(), grid()) << "an editor opened late";
        EXPECT_EQ(cell(0, 0), typed);
    }
}

TEST_F(GridViewTest, TypingWhileTheClickIsStillPendingKeepsEveryKey)
{
    clickCell(0, 0);
    typeText(grid(), QStringLiteral("50"));
    waitPastDoubleClick();
    // The wait falls between the keys, so the delayed edit would come due while "50" is still in
    // the editor. Had it restarted the edit, the last key would not simply extend the text to
    // "502".
    typeText(grid(), QStringLiteral("2"));
    pressInEditor(Qt::Key_Return);
    EXPECT_EQ(cell(0, 0), "502");
}

TEST_F(GridViewTest, AClickOnTheSelectedCellStillEditsInPlaceWhenNothingIsTyped)
{
    clickCell(0, 0);
    waitPastDoubleClick();
    appendInOpenEditor(QStringLiteral("1"));
    EXPECT_EQ(cell(0, 0), "731");
}

TEST_F(GridViewTest, DoubleClickAndF2EditInPlace)
{
    // A user's double click: press and release, then a second press that arrives as a
    // double click, and its release.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
    appendInOpenEditor(QStringLiteral("4"));
    EXPECT_EQ(cell(0, 0), "734");

    QTest::keyClick(grid(), Qt::Key_F2);
    appendInOpenEditor(QStringLiteral("5"));
    EXPECT_EQ(cell(0, 0), "7345");
    // Neither the clicks nor F2 may leave a delayed edit behind that changes the committed text.
    waitPastDoubleClick();
    EXPECT_EQ(cell(0, 0), "7345");
}

TEST_F(GridViewTest, AClickOnAnotherCellOnlyMovesThere)
{
    clickCell(1, 1);
    EXPECT_EQ(grid()->currentIndex(), grid()->model()->index(1, 1));
    waitPastDoubleClick();
    EXPECT_EQ(QApplication::focusWidget(), grid());
    typeText(grid(), QStringLiteral("6"));
    pressInEditor(Qt::Key_Return);
    EXPECT_EQ(cell(1, 1), "6");
}

} // namespace
} // namespace shell::testing

namespace shell::testing {
namespace {

TEST_F(GridViewTest, ShiftArrowsSelectABlockThatDeleteClearsInOneUndoStep)
{
    typeSpin("CSpinEditMatrixRows", 3);
    typeSpin("CSpinEditMatrixCols", 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            typeCell(c, r, QString::number(3 * r + c + 1));
    grid()->setFocus();
    // The index is row 0, column 1. Shift+Right and Shift+Down extend it to columns 1 to 2 and
    // rows 0 to 1, the block holding 2, 3, 5 and 6; 1 and 9 lie outside and must survive.
    grid()->setCurrentIndex(grid()->model()->index(0, 1));
    QTest::keyClick(grid(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(grid(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(cell(2, 1), "");
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(2, 2), "9");
    // Backspace on the one current cell, not edited, clears it too.
    grid()->setCurrentIndex(grid()->model()->index(2, 2));
    QTest::keyClick(grid(), Qt::Key_Backspace);
    EXPECT_EQ(cell(2, 2), "");
    QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(2, 2), "9");
    // This undoes just the Backspace. The cell was already cleared when that step was recorded, so
    // it comes back as "0" and not as its first value, "2".
    EXPECT_EQ(cell(1, 0), "0");
}

TEST_F(GridViewTest, DeleteClearsUnderTheBusyCursor)
{
    // Clearing reads the whole editor for Undo first: on a full 10000 x 10000 editor that
    // takes seconds, which must not pass with the arrow cursor.
    std::vector<const QCursor*> cursors;
    QObject::connect(grid()->model(), &QAbstractItemModel::dataChanged, grid(),
                     [&cursors] { cursors.push_back(QApplication::overrideCursor()); });
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(0, 0));
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(cell(0, 0), "");
    // Without a reported change the loop below would check nothing and still pass.
    ASSERT_FALSE(cursors.empty());
    for (const QCursor* cursor : cursors) {
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class FirstStartTest : public ProgramFixture
{
};

// No cell is clicked or made current first: the grid must have the focus by itself, and the first
// key must reach cell (0, 0).
TEST_F(FirstStartTest, TypingAtStartGoesIntoTheEditor)
{
    EXPECT_EQ(QApplication::focusWidget(), grid());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    pressInEditor(Qt::Key_Return);
    EXPECT_EQ(cell(0, 0), "4");
}

} // namespace
} // namespace shell::testing
