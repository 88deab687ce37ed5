/*
 * Tests the view that shows a workspace list and carries the user's selection, focus and renames
 * back into it. The fixture holds both ends, a list of three items and the view bound to it, so a
 * test can act on one and check the other. Clicks and keys enter through the view and must reach
 * the list, whose callback records the items it reports. Changes made on the list directly must
 * appear in the view's model, selection and current index.
 */
#include "shell/list_binding.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <vector>

namespace shell {
namespace {

using workspace::ListItem;

class ListBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests compare the record as a whole, so adding the items below must not put anything
        // into it.
        m_list.onItemChange = [this](ListItem* item) { m_reported.push_back(item); };
        for (const char* name : {"A", "B", "C"}) {
            ListItem& item = m_list.addItem();
            item.setCaption(name);
            // The two sub-items fill columns 1 and 2, after the caption in column 0.
            item.addSubItem("2");
            item.addSubItem("3");
        }
        m_view.resize(300, 300);
        m_view.show();
        QApplication::setActiveWindow(&m_view);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_view));
    }

    QPoint rowCentre(int row) { return m_view.visualRect(m_view.model()->index(row, 0)).center(); }
    void clickRow(int row)
    {
        QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, rowCentre(row));
    }
    // Clicks 5 pixels above the viewport's lower edge. The three rows must end higher than that in
    // the 300 pixel view, or the click would hit an item.
    void clickEmptyPart()
    {
        QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {},
                          QPoint(10, m_view.viewport()->height() - 5));
    }
    // Gives -1 when nothing is selected, and otherwise the first selected row.
    int shownSelection()
    {
        const QModelIndexList rows = m_view.selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    ErrorBox m_errorBox;
    Dispatcher m_dispatcher{m_errorBox};
    workspace::ListView m_list;
    std::vector<ListItem*> m_reported;
    // Built from the list and the dispatcher, so it must be declared after both: members are
    // initialised in this order and destroyed in reverse.
    StoredListView m_view{m_list, m_dispatcher};
};

TEST_F(ListBindingTest, ShowsTheItemsAndFollowsChanges)
{
    // Checks the model's consistency whenever it signals a change and aborts on a violation, so
    // the deletion below must also be announced correctly, not just end in the right rows.
    const QAbstractItemModelTester tester(m_view.model(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(m_view.model()->rowCount(), 3);
    EXPECT_EQ(m_view.model()->index(1, 0).data().toString(), QStringLiteral("B"));
    EXPECT_EQ(m_view.model()->index(1, 1).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(m_view.model()->index(1, 2).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(m_view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Height"));

    m_list.deleteItem(0);
    ASSERT_EQ(m_view.model()->rowCount(), 2);
    EXPECT_EQ(m_view.model()->index(0, 0).data().toString(), QStringLiteral("B"));
    // With "A" deleted, item 1 is the former "C"; the row below it in number, "B", is now 0.
    m_list.item(1)->setCaption("Z");
    EXPECT_EQ(m_view.model()->index(1, 0).data().toString(), QStringLiteral("Z"));
}

TEST_F(ListBindingTest, NameToolTipHoldsTheWholeNameAsPlainText)
{
    const QString name = QStringLiteral("<b>a very long name</b> & more than the column shows");
    m_list.item(0)->setCaption(name.toStdString());
    const QString tip = m_view.model()->index(0, 0).data(Qt::ToolTipRole).toString();
    // Shown as rich text, the escaped name reads back as itself: no tag is applied.
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), name);
    // The other columns offer no tool tip.
    EXPECT_FALSE(m_view.model()->index(0, 1).data(Qt::ToolTipRole).isValid());
}

TEST_F(ListBindingTest, ClickSelectsAndReportsOnlyANewSelection)
{
    clickRow(1);
    EXPECT_EQ(m_list.selected(), m_list.item(1));
    EXPECT_EQ(m_list.focused(), m_list.item(1));
    EXPECT_EQ(m_reported, std::vector<ListItem*>{m_list.item(1)});
    EXPECT_EQ(shownSelection(), 1);

    // Keyboard moves select as well.
    m_view.setFocus();
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_EQ(m_list.selected(), m_list.item(2));
    // Down moves from row 1 to row 2, which adds one report to that of the click.
    EXPECT_EQ(m_reported.size(), 2u);
}

TEST_F(ListBindingTest, ClickOnAnEmptyPartClearsTheSelectionAndKeepsTheFocus)
{
    clickRow(0);
    clickEmptyPart();
    EXPECT_EQ(m_list.selected(), nullptr);
    EXPECT_EQ(m_list.focused(), m_list.item(0));
    EXPECT_EQ(shownSelection(), -1);
    EXPECT_EQ(m_view.currentIndex().row(), 0);
    // Still the one report from the click on row 0: clearing the selection is not reported.
    EXPECT_EQ(m_reported.size(), 1u);
}

TEST_F(ListBindingTest, WorkspaceSelectionAndFocusAreShown)
{
    // Selects on the list's side, without a click, so the view has to follow by itself. Deleting
    // that same item must then leave neither a selected nor a current row.
    m_list.userSelect(m_list.item(2));
    EXPECT_EQ(shownSelection(), 2);
    EXPECT_EQ(m_view.currentIndex().row(), 2);
    m_list.deleteItem(2);
    EXPECT_EQ(shownSelection(), -1);
    EXPECT_FALSE(m_view.currentIndex().isValid());
    // The selection stays visible without the focus.
    EXPECT_EQ(m_view.palette().color(QPalette::Inactive, QPalette::Highlight),
              m_view.palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(ListBindingTest, SecondClickRenamesInPlace)
{
    // The order matters: the Escape case starts from the "renamed" that the Enter case left, and
    // its "dropped" must not replace it.
    const struct
    {
        Qt::Key key;
        const char* caption;
    } cases[] = {{Qt::Key_Return, "renamed"}, {Qt::Key_Escape, "renamed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key == Qt::Key_Return ? "Enter accepts" : "Escape cancels");
        clickRow(0);
        // Without this pause the next click would count as the second half of a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        clickRow(0); // the second click on the selected item opens the editor
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // The editor opens some time after the click, so the focus widget is read again until it
        // is a line edit. The long limit matters only when none appears.
        ASSERT_TRUE(QTest::qWaitFor(
            [&editor] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())); },
            30000));
        // Typing then replaces the old caption instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, c.key == Qt::Key_Return ? QStringLiteral("renamed")
                                                         : QStringLiteral("dropped"));
        QTest::keyClick(editor, c.key);
        QApplication::processEvents(); // the view takes the edit in the next round
        EXPECT_EQ(m_list.item(0)->caption(), c.caption);
        EXPECT_EQ(m_view.model()->index(0, 0).data().toString(), QString::fromLatin1(c.caption));
    }
    // Only the caption column is edited.
    EXPECT_FALSE(m_view.model()->flags(m_view.model()->index(0, 1)).testFlag(Qt::ItemIsEditable));
}

} // namespace
} // namespace shell

namespace shell {
namespace {

TEST_F(ListBindingTest, RowsLeaveRoomForDescendersAboveTheGridLine)
{
    // The window's list font at 96 and 144 dots per inch, and a large one.
    for (const int pixels : {10, 16, 24}) {
        SCOPED_TRACE(pixels);
        QFont font = m_view.font();
        font.setPixelSize(pixels);
        m_view.setFont(font);
        m_list.item(0)->setCaption("A_MatrixL");
        // Lets the events caused by the new font and caption be handled before the row is
        // measured.
        QApplication::processEvents();
        const QFontMetrics metrics(font);
        const QRect row = m_view.visualRect(m_view.model()->index(0, 0));
        // The text's full height, a margin of at least 2 above and below, and the line.
        EXPECT_GE(row.height(), metrics.height() + 2 * 2 + 1);
        // Rows touch without a gap. QRect's bottom is top + height - 1, so a row at 0 with height
        // 21 ends at 20 and the next starts at 21.
        EXPECT_EQ(m_view.visualRect(m_view.model()->index(1, 0)).top(), row.bottom() + 1);
    }
}

} // namespace
} // namespace shell
