/*
 * Works the main window's menus through their actions, shortcuts and the system clipboard, and
 * compares the result in the cells, the form and the menu texts. Helpers type a small matrix,
 * press a shortcut with the focus on the grid, and open the Edit menu for a moment, because
 * opening it refreshes its items. The clipboard is shared by the whole process, so a test that
 * depends on its content sets or clears it first.
 */
#include "program_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>

#include <memory>

namespace shell::testing {
namespace {

class MainMenuTest : public ProgramFixture
{
public:
    QAction* action(const char* name) { return widget<QAction>(name); }

    // Hidden items are left out, and a separator appears as "-" followed by its text, so one list
    // comparison covers order, visibility and grouping.
    QStringList shownItems(const char* menuName)
    {
        QStringList texts;
        for (const QAction* item : widget<QMenu>(menuName)->actions()) {
            if (item->isVisible())
                texts << (item->isSeparator() ? QStringLiteral("-") + item->text() : item->text());
        }
        return texts;
    }

    // Opens the Edit menu as the mouse does and closes it again.
    void openEditMenu()
    {
        // The Edit menu goes by the object name File1; File is the File menu.
        auto* edit = widget<QMenu>("File1");
        // Unlike exec(), popup() returns at once, so the test can go on and hide the menu itself.
        edit->popup(window().mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
        edit->hide();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // The key is sent to the grid, so the shortcut has to work from there and not just from
        // the menu.
        grid()->setFocus();
        QTest::keyClick(grid(), static_cast<Qt::Key>(key), modifiers);
    }

    // Cells are given as column, row: the matrix has the rows 1, 2 and 3, 4.5.
    void fill2x2()
    {
        typeSpin("CSpinEditMatrixRows", 2);
        typeSpin("CSpinEditMatrixCols", 2);
        typeCell(0, 0, QStringLiteral("1"));
        typeCell(1, 0, QStringLiteral("2"));
        typeCell(0, 1, QStringLiteral("3"));
        typeCell(1, 1, QStringLiteral("4.5"));
    }
};

TEST_F(MainMenuTest, ShowsOnlyTheVisibleItemsWithTheirShortcuts)
{
    QStringList menus;
    for (const QAction* menu : window().menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "View", "Help"}));
    EXPECT_EQ(shownItems("File"),
              (QStringList{"Open Session...\tCtrl+O", "Save Session\tCtrl+S",
                           "Save Session As...\tCtrl+Shift+S", "Import Matrix...",
                           "Export Matrix...", "Recent Sessions", "-", "Exit"}));
    EXPECT_EQ(shownItems("File1"),
              (QStringList{"Undo\tCtrl+Z", "-", "Copy\tCtrl+C", "Paste\tCtrl+V",
                           "Copy as Table\tCtrl+Shift+C", "Paste as Table\tCtrl+Shift+V"}));
    EXPECT_EQ(shownItems("Help1"), (QStringList{"Contents\tF1", "-", "About"}));
}

TEST_F(MainMenuTest, OpeningTheEditMenuRefreshesItsItems)
{
    QGuiApplication::clipboard()->clear();
    openEditMenu();
    // Nothing has been recorded yet and the clipboard is empty, so both items must be off.
    EXPECT_FALSE(action("Undo1")->isEnabled());
    EXPECT_FALSE(action("Paste1")->isEnabled());

    fill2x2();
    // Transposing records a step, which gives Undo something to take back.
    click("BtnTran");
    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    openEditMenu();
    EXPECT_TRUE(action("Undo1")->isEnabled());
    EXPECT_EQ(action("Undo1")->text(), QStringLiteral("Undo\tCtrl+Z"));
    EXPECT_TRUE(action("Paste1")->isEnabled());
}

TEST_F(MainMenuTest, ShortcutOfADisabledItemRunsNothing)
{
    fill2x2();
    // A picture is no text: Paste is disabled, so Ctrl+V must not empty the editor.
    auto* picture = new QMimeData;
    picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(picture);
    press(Qt::Key_V);
    EXPECT_EQ(form().SGMatrix.rowCount(), 2);
    EXPECT_EQ(cell(1, 1), "4.5");
    EXPECT_FALSE(form().Paste1.enabled());

    // Nothing recorded yet: Ctrl+Z finds Undo disabled and leaves the editor as typed.
    press(Qt::Key_Z);
    EXPECT_FALSE(form().Undo1.enabled());
    EXPECT_EQ(form().redoValue(), nullptr);
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(MainMenuTest, CtrlZUndoesAndRedoes)
{
    fill2x2();
    click("BtnTran");
    // Transposing swaps the 2 and the 3, so this cell tells the two states apart: "3" after the
    // command, "2" after undoing it.
    ASSERT_EQ(cell(1, 0), "3");
    press(Qt::Key_Z);
    EXPECT_EQ(cell(1, 0), "2");
    openEditMenu();
    EXPECT_EQ(action("Undo1")->text(), QStringLiteral("Redo\tCtrl+Z"));
    // The same key now redoes: after an undo, the one menu item stands for Redo, and the
    // transposed matrix returns.
    press(Qt::Key_Z);
    EXPECT_EQ(cell(1, 0), "3");
}

TEST_F(MainMenuTest, CopyAndPasteGoThroughTheSystemClipboard)
{
    fill2x2();
    press(Qt::Key_C);
    // Values are written with six decimals, a semicolon between columns and CR LF between rows,
    // with none after the last row.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("1.000000;2.000000\r\n3.000000;4.500000"));

    // The lines differ in length. The first has three fields, so the editor grows from two columns
    // to three; the second has one, so it reaches just column 0 of row 1.
    QGuiApplication::clipboard()->setText(QStringLiteral("5;6;7\r\n8"));
    press(Qt::Key_V);
    EXPECT_EQ(form().SGMatrix.rowCount(), 2);
    EXPECT_EQ(form().SGMatrix.colCount(), 3);
    EXPECT_EQ(cell(0, 0), "5");
    EXPECT_EQ(cell(2, 0), "7");
    EXPECT_EQ(cell(0, 1), "8");
    EXPECT_EQ(cell(1, 1), "4.5"); // a cell the paste does not reach keeps its text
    // The view's model must report the new width too, not just the form's grid.
    EXPECT_EQ(grid()->model()->columnCount(), 3);

    // Chosen with the mouse, the command runs the same way.
    QGuiApplication::clipboard()->clear();
    action("Copy1")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("5.000000;")));
}

// Exact mode puts fractions on the clipboard; pasted or typed with the box off, each counts
// as its value, not as 0.
TEST_F(MainMenuTest, PastedAndTypedFractionsCountAsTheirValues)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("1/3;1\r\n2;7"));
    press(Qt::Key_V);
    typeCell(1, 1, QStringLiteral("1/2"));
    // The cells keep the fractions as text; they are turned into values when the determinant is
    // computed.
    ASSERT_EQ(cell(0, 0), "1/3");
    ASSERT_EQ(cell(1, 1), "1/2");
    click("BtnDef");
    // Were the fractions taken as 0, the result would be 0 - 1 x 2 = -2.
    EXPECT_EQ(cell(0, 0), "-1.83333333333333"); // 1/3 x 1/2 - 2
    EXPECT_TRUE(m_errors.empty());
}

} // namespace
} // namespace shell::testing
