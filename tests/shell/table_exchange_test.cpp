/*
 * Drives the real window to check how a matrix enters and leaves the grid: over the clipboard,
 * through the import and export menu items, and by dropping files. Input goes in as typed text,
 * key presses and drag events, and results are read back from the cells, the clipboard or files in
 * a temporary folder. Errors shown by the program gather in m_errors, so a test that provokes one
 * has to clear the list before counting the next.
 */
#include "program_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace shell::testing {
namespace {

class TableExchangeTest : public ProgramFixture
{
public:
    // Sets the size with the spinners and types each text into its cell.
    void typeTable(const std::vector<std::vector<QString>>& rows)
    {
        typeSpin("CSpinEditMatrixRows", static_cast<int>(rows.size()));
        // The column count comes from the first row alone, so rows must not be empty (front()
        // would be undefined) and no later row may be longer than the first.
        typeSpin("CSpinEditMatrixCols", static_cast<int>(rows.front().size()));
        // typeCell takes the column before the row, the reverse of rows[r][c].
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                typeCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    }

    void press(Qt::Key key)
    {
        grid()->setFocus();
        QTest::keyClick(grid(), key, Qt::ControlModifier | Qt::ShiftModifier);
    }

    QString write(const QString& name, const QByteArray& content)
    {
        // The QFile closes as the function returns, so the content is written out before the
        // caller uses the path.
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Drags a file over the grid and, if the grid takes it, drops it there; returns whether
    // the grid took the drag.
    bool dropOnGrid(const QString& path)
    {
        // Both events below keep only a pointer to this object, so it must outlive them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // A scroll area receives its drag events on the viewport, not on the outer widget.
        QWidget* target = grid()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QApplication::processEvents(); // the import is queued after the drop
        return drop.isAccepted();
    }

    QAction* action(const char* name) { return widget<QAction>(name); }

    // Each test gets a new fixture and so a new folder, which is deleted with it; file names
    // cannot clash between tests.
    QTemporaryDir m_folder;
};

TEST_F(TableExchangeTest, TheMenusShowTheTableCommands)
{
    // Hidden items are skipped, so the positions given to mid() count only what a user sees: 3 and
    // 4 are the fourth and fifth visible items.
    QStringList file;
    for (const QAction* item : widget<QMenu>("File")->actions())
        if (item->isVisible())
            file << item->text();
    // After the session items, before the separator and Exit.
    EXPECT_EQ(file.mid(3, 2), (QStringList{"Import Matrix...", "Export Matrix..."}));
    // Qt draws the part of an item's text after the tab in the menu's shortcut column.
    EXPECT_EQ(action("CopyTable1")->text(), QStringLiteral("Copy as Table\tCtrl+Shift+C"));
    EXPECT_EQ(action("PasteTable1")->text(), QStringLiteral("Paste as Table\tCtrl+Shift+V"));
}

TEST_F(TableExchangeTest, CopyAsTablePutsPlainTextAndAnHtmlTable)
{
    // -3e-9 is expected back as -3e-09: the copy carries the number as the program formats it, not
    // the characters typed.
    typeTable({{"0.1", "2"}, {"-3e-9", "4.5"}});
    press(Qt::Key_C);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("0.1\t2\n-3e-09\t4.5\n"));
    EXPECT_EQ(data->html(), QStringLiteral("<table>\n<tr><td>0.1</td><td>2</td></tr>\n"
                                           "<tr><td>-3e-09</td><td>4.5</td></tr>\n</table>\n"));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(TableExchangeTest, PasteAsTableTakesASpreadsheetsCells)
{
    // The last row ends in CR LF too, yet this must give two rows, without an empty third one and
    // without a CR left in "3" or "6".
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\t3\r\n4\t5\t6\r\n"));
    press(Qt::Key_V);
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"1", "2", "3"}, {"4", "5", "6"}}));
    EXPECT_EQ(grid()->model()->columnCount(), 3);
    EXPECT_EQ(grid()->model()->rowCount(), 2);

    QGuiApplication::clipboard()->clear();
    press(Qt::Key_V); // disabled without text: nothing happens
    EXPECT_EQ(form().SGMatrix.colCount(), 3);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(TableExchangeTest, ImportAndExportGoThroughTheFileDialogs)
{
    const QString source = write(QStringLiteral("in.csv"), "1.5,2\n3,4\n");
    const QString target = m_folder.filePath(QStringLiteral("out.txt"));
    QStringList captions;
    // Open gets the source and any other mode the target. The hook holds these locals by
    // reference, so no file dialog may open after the test body ends.
    m_program.desktopDialogs().setFileHook([&](DesktopDialogs::FileMode mode,
                                               const QString& caption, const QString&,
                                               const QString&) -> std::optional<QString> {
        captions << caption;
        return mode == DesktopDialogs::FileMode::Open ? source : target;
    });
    // No events are processed before the cells are compared, so the import must be complete when
    // trigger() returns.
    action("ImportMatrix1")->trigger();
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"1.5", "2"}, {"3", "4"}}));
    action("ExportMatrix1")->trigger();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The values came in separated by commas and go out to the .txt file separated by spaces.
    EXPECT_EQ(file.readAll(), QByteArray("1.5 2\n3 4\n"));
    EXPECT_EQ(captions, (QStringList{"Import Matrix", "Export Matrix"}));
    EXPECT_TRUE(m_errors.empty());
}

// A shortcut or a menu takes no focus from the cell being edited, so the command itself must end
// the edit: it reads what the cell shows, not what it held before.
TEST_F(TableExchangeTest, CommandsTakeTheTextOfACellStillBeingEdited)
{
    typeTable({{"7"}});
    // The assertion returns from this lambda only, and it needs the lambda to return void.
    const auto startEditing = [this](const QString& text) {
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(0, 0));
        typeText(grid(), text);
        ASSERT_NE(QApplication::focusWidget(), grid()) << "typing did not open the cell editor";
    };
    startEditing(QStringLiteral("34"));
    // The keys go to the open cell editor, which now has the focus, and not to the grid as press()
    // would send them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("34\n"));
    // The edit must also have reached the matrix, replacing the 7, and not just the clipboard.
    EXPECT_EQ(cell(0, 0), "34");

    const QString target = m_folder.filePath(QStringLiteral("edited.txt"));
    m_program.desktopDialogs().setFileHook(
        [&](DesktopDialogs::FileMode, const QString&, const QString&,
            const QString&) -> std::optional<QString> { return target; });
    startEditing(QStringLiteral("56"));
    action("ExportMatrix1")->trigger();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("56\n"));

    // A size typed into a spinner without Enter, likewise.
    auto* rows = widget<QSpinBox>("CSpinEditMatrixRows");
    rows->setFocus();
    // With the old 1 selected, the typed 2 replaces it instead of being added to it.
    rows->selectAll();
    QTest::keyClicks(rows, QStringLiteral("2"));
    QTest::keyClick(rows, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The second 0 row exists only if the copy first applied the pending row count of 2.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("56\n0\n"));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(TableExchangeTest, DroppedTableFilesImportOthersPassOn)
{
    // The upper-case extension checks that the file type is recognised whatever its case.
    EXPECT_TRUE(dropOnGrid(write(QStringLiteral("m.TXT"), "7 8 9\n")));
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"7", "8", "9"}}));
    // A session file passes on to the window, which opens sessions (and refuses this one).
    dropOnGrid(write(QStringLiteral("s.tabulon"), "{}"));
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"7", "8", "9"}}));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].message.indexOf(QStringLiteral("Tabulon session")), -1)
        << m_errors[0].message.toStdString();
    m_errors.clear();

    // A bad file is refused in the error box; the editor stays.
    EXPECT_TRUE(dropOnGrid(write(QStringLiteral("bad.csv"), QByteArray("1\0", 2))));
    // The drop itself was accepted; the error comes from the queued import, which dropOnGrid lets
    // run before it returns.
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(
        m_errors[0].message,
        QStringLiteral("\"bad.csv\" cannot be imported. The text holds a NUL byte on line 1."));
    // A refused import leaves the earlier matrix untouched.
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"7", "8", "9"}}));
}

} // namespace
} // namespace shell::testing
