/*
 * Checks that the labels in the status bar follow the program: the pending operation, the place
 * and text of the current cell, and the note that LU leaves. The tests type and click, or set a
 * cell in the model, and then read the labels back. ElidingLabel has two texts to compare: text()
 * is the whole one, shownText() the one drawn in the space there is. Some tests change the default
 * locale or the window's size, which the checks after them depend on.
 */
#include "program_fixture.h"

#include "shell/eliding_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>

namespace shell::testing {
namespace {

class StatusBindingTest : public ProgramFixture
{
public:
    // Returns the label's whole text, so checks made through it do not depend on the window's
    // width or the font.
    QString shown(const char* part) { return widget<QLabel>(part)->text(); }

    // Takes the column count from the first row, so rows must not be empty and its rows should be
    // equally long. The size is set first so that the cells exist, and typeCell takes the column
    // before the row.
    void typeRows(const std::vector<std::vector<QString>>& rows)
    {
        typeSpin("CSpinEditMatrixRows", static_cast<int>(rows.size()));
        typeSpin("CSpinEditMatrixCols", static_cast<int>(rows.front().size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                typeCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    }
};

TEST_F(StatusBindingTest, PendingOperationShowsFromItsOperatorUntilEquals)
{
    EXPECT_EQ(shown("StatusPending"), QString());
    typeRows({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    click("BitBtn3");
    EXPECT_EQ(shown("StatusPending"), QStringLiteral("3 x 3 matrix +"));
    click("BtnIs");
    EXPECT_EQ(shown("StatusPending"), QString());
    // The operator leaves the matrix in the editor, so equals adds it to itself: 9 + 9 in the last
    // cell.
    EXPECT_EQ(cell(2, 2), "18");
}

TEST_F(StatusBindingTest, SingleNumberUnderACommaLocale)
{
    // The default locale holds for the whole process. The label is read while German is still set,
    // and the locale is changed back before the check.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* single = widget<QCheckBox>("CBSingle");
    QTest::mouseClick(single, Qt::LeftButton);
    typeCell(0, 0, QStringLiteral("2,5"));
    click("BitBtn3");
    const QString pending = shown("StatusPending");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(pending, QStringLiteral("2,5 +"));
}

TEST_F(StatusBindingTest, CurrentCellShowsItsPlaceAndWholeText)
{
    EXPECT_EQ(shown("StatusCell"), QStringLiteral("Row 1, column 1"));
    EXPECT_EQ(widget<QLabel>("StatusCell")->accessibleName(), QStringLiteral("Current cell"));
    typeRows({{"1", "3"}, {"0", "0"}});
    // index() takes the row first, the other way round from typeCell: this is row 1, column 2.
    grid()->setCurrentIndex(grid()->model()->index(0, 1));
    EXPECT_EQ(shown("StatusCell"), QStringLiteral("Row 1, column 2: 3"));
    // Inv rewrites the current cell: the status follows.
    typeCell(0, 1, QStringLiteral("2"));
    // The matrix is now 1, 3 / 2, 0 with determinant -6. The lower left entry of its inverse is -2
    // / -6, or 0.333333333333333.
    click("BtnInv");
    ASSERT_EQ(grid()->currentIndex(), grid()->model()->index(1, 0));
    EXPECT_EQ(cell(0, 1), "0.333333333333333");
    EXPECT_EQ(shown("StatusCell"), QStringLiteral("Row 2, column 1: 0.333333333333333"));
    // A long text is cut by the label, not the window widened by it.
    const int width = window().width();
    typeCell(0, 1, QString(300, QLatin1Char('7')));
    EXPECT_EQ(shown("StatusCell"), QStringLiteral("Row 2, column 1: ") + QString(300, '7'));
    EXPECT_EQ(window().width(), width);
}

TEST_F(StatusBindingTest, ALongCellTextIsElidedInTheMiddleNeverCut)
{
    // Cut at its end, 1.797693134862315708e+308 read as ...e+30: another number.
    const QString texts[] = {QStringLiteral("1.797693134862315708e+308"),
                             QStringLiteral("-0.000000000000000000e+00"),
                             QString(200, QLatin1Char('7')) + QStringLiteral("e+308")};
    auto* label = widget<ElidingLabel>("StatusCell");
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        typeCell(0, 0, text);
        const QString whole = QStringLiteral("Row 1, column 1: ") + text;
        ASSERT_EQ(label->text(), whole);
        EXPECT_EQ(label->toolTip(), whole);
        const QString shown = label->shownText();
        // Whether a text fits depends on the font, so a text shown whole is accepted too.
        if (shown == whole)
            continue;
        // U+2026 is the ellipsis. What stands before it must begin the whole text and what follows
        // must end it, so only the middle may be left out.
        const qsizetype mark = shown.indexOf(QChar(0x2026));
        ASSERT_GE(mark, 0) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.left(mark)));
        EXPECT_TRUE(whole.endsWith(shown.mid(mark + 1)));
    }
    // The 200-digit number does not fit: its exponent stays in sight.
    EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("e+308")));
    // The label still holds the last text of the loop, which guarantees that at least one text was
    // really shortened.
    EXPECT_NE(label->shownText(), label->text());
}

TEST_F(StatusBindingTest, ACellTextWithTabsAndLineEndsStaysOnItsLine)
{
    // Edit > Paste keeps a spreadsheet's tabs and LF line ends in the cell: the bar, one line
    // high, would show the text's second line cut through.
    window().resize(1600, window().height());
    // Set in the model directly, since typed keys would not put tabs and line ends into a cell.
    form().SGMatrix.setCell(0, 0, "1,5\t2\r\n3\t4\n");
    auto* label = widget<ElidingLabel>("StatusCell");
    const QString whole = QStringLiteral("Row 1, column 1: 1,5\t2\r\n3\t4\n");
    ASSERT_EQ(label->text(), whole);
    EXPECT_EQ(label->shownText(),
              QStringLiteral("Row 1, column 1: 1,5\u21E52\u21B53\u21E54\u21B5"));
    // The tool tip can span several lines and keeps the real tab.
    EXPECT_TRUE(label->toolTip().contains(QStringLiteral("3\t4")));
}

TEST_F(StatusBindingTest, LUNoteStaysUntilTheNextKey)
{
    // The names in the note are built from this one: A gives A_MatrixL and A_MatrixU.
    QTest::keyClicks(widget<QLineEdit>("EditName"), QStringLiteral("A"));
    typeRows({{"2", "1"}, {"4", "3"}});
    click("BtnLU");
    EXPECT_EQ(shown("StatusNote"),
              QStringLiteral("L and U added to the list as A_MatrixL and A_MatrixU"));
    click("BtnTran");
    EXPECT_EQ(shown("StatusNote"), QString());
}

} // namespace
} // namespace shell::testing

namespace shell::testing {
namespace {

TEST_F(StatusBindingTest, TheBarShowsItsTextsWithTheirDescenders)
{
    auto* note = widget<QLabel>("StatusNote");
    // A font's height covers both ascent and descent, so a label at least this high has room for
    // the tails of letters such as g and p.
    const int textHeight = QFontMetrics(note->font()).height();
    EXPECT_GE(note->height(), textHeight);
    EXPECT_GE(window().statusBar()->height(), textHeight + 4);
}

} // namespace
} // namespace shell::testing

namespace shell::testing {
namespace {

// The README's example: an operator takes the editor as its first operand.
TEST_F(StatusBindingTest, ChainedOperatorsTakeTheEditorAsTheFirstOperand)
{
    QTest::mouseClick(widget<QCheckBox>("CBSingle"), Qt::LeftButton);
    const auto press = [this](const char* number, const char* key) {
        typeCell(0, 0, QString::fromLatin1(number));
        click(key);
    };
    press("1", "BitBtn3");
    EXPECT_EQ(shown("StatusPending"), QStringLiteral("1 +"));
    press("2", "BitBtn3");
    // The second operator does not work out 1 + 2. It takes the 2 in the editor as a new first
    // operand, and the 1 is dropped.
    EXPECT_EQ(shown("StatusPending"), QStringLiteral("2 +"));
    press("3", "BtnIs");
    EXPECT_EQ(cell(0, 0), "5"); // 2 + 3

    press("1", "BitBtn3");
    press("2", "BtnIs");
    // Equals has put the sum 3 into the editor, so the operator pressed now carries it on.
    click("BitBtn3");
    EXPECT_EQ(shown("StatusPending"), QStringLiteral("3 +"));
    press("3", "BtnIs");
    EXPECT_EQ(cell(0, 0), "6"); // (1 + 2) + 3
}

} // namespace
} // namespace shell::testing
