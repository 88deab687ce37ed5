/*
 * Drives the Exact check box of the main window with mouse and keys and checks the form behind it,
 * the cell texts and the tool tips. With the box checked, the inverse comes out in fractions whose
 * decimals the tool tips add; a text that is no number is refused by its position. The last test
 * builds whole programs one after another to see the mode carried over through the user settings,
 * so it does without the fixture.
 */
#include "program_fixture.h"

#include <QImage>
#include <QLabel>
#include <QSettings>

namespace shell::testing {
namespace {

// Opens the same user settings the program reads at its start, so a test can plant a value there.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tabulon"),
                     QStringLiteral("Tabulon"));
}

class ExactModeTest : public ProgramFixture
{
public:
    // Needs at least one row, since the first gives the column count. The size is typed before the
    // cells because a cell must be in the table before it can be typed into.
    void typeRows(const std::vector<std::vector<QString>>& rows)
    {
        typeSpin("CSpinEditMatrixRows", static_cast<int>(rows.size()));
        typeSpin("CSpinEditMatrixCols", static_cast<int>(rows.front().size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                typeCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    }

    // Takes the column first, as the grid's cells do, and swaps the two for the model's index.
    QString toolTip(int col, int row)
    {
        return grid()->model()->index(row, col).data(Qt::ToolTipRole).toString();
    }
};

TEST_F(ExactModeTest, CheckBoxSitsBesideSingleOffAtStart)
{
    auto* exact = widget<QCheckBox>("CBExact");
    auto* single = widget<QCheckBox>("CBSingle");
    EXPECT_EQ(exact->text(), QStringLiteral("Exact"));
    EXPECT_FALSE(exact->isChecked());
    EXPECT_FALSE(form().CBExact.checked());
    EXPECT_EQ(exact->parentWidget(), single->parentWidget());
    // The two positions compare directly only because both boxes have the same parent, checked
    // just above.
    EXPECT_GT(exact->geometry().left(), single->geometry().right());
    EXPECT_EQ(exact->geometry().top(), single->geometry().top());
    EXPECT_TRUE(exact->toolTip().contains(QStringLiteral("fractions")));
}

// The box stays drawn as itself, checked, after a click on it or on the other check boxes: no
// control of the window covers it and the window's picture holds the box's own picture there.
TEST_F(ExactModeTest, CheckBoxStaysDrawnAfterClicks)
{
    auto* exact = widget<QCheckBox>("CBExact");
    // CBExact is clicked only once, so it must stay checked through the later clicks, which switch
    // the other two boxes there and back.
    for (const char* clicked : {"CBExact", "CBSingle", "CBAutoEPS", "CBSingle", "CBAutoEPS"}) {
        SCOPED_TRACE(clicked);
        QTest::mouseClick(widget<QCheckBox>(clicked), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(exact->isVisible());
        EXPECT_TRUE(exact->isChecked());
        EXPECT_TRUE(form().CBExact.checked());
        // The box's rectangle in window coordinates, the common ground for comparing widgets that
        // have different parents.
        const QRect place(exact->mapTo(&window(), QPoint(0, 0)), exact->size());
        EXPECT_TRUE(exact->parentWidget()->rect().contains(exact->geometry()));
        EXPECT_EQ(window().childAt(place.center()), exact);
        for (QWidget* other : window().findChildren<QWidget*>()) {
            // Ancestors and children overlap the box by nature, hidden widgets cover nothing, and
            // separate windows have a place of their own.
            if (other == exact || !other->isVisible() || other->isAncestorOf(exact) ||
                exact->isAncestorOf(other) || other->isWindow())
                continue;
            const QRect otherPlace(other->mapTo(&window(), QPoint(0, 0)), other->size());
            EXPECT_FALSE(otherPlace.intersects(place)) << other->objectName().toStdString();
        }
        // Both pictures are brought to one pixel format, so that the comparison is of colours
        // alone.
        const QImage shown = window().grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage own = exact->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown == own) << "the window shows something else where the box is";
    }
}

TEST_F(ExactModeTest, KeysComputeFractionsAndCellsTellTheirDecimal)
{
    QTest::mouseClick(widget<QCheckBox>("CBExact"), Qt::LeftButton);
    ASSERT_TRUE(form().CBExact.checked());
    // The determinant is 2*(2*3 - 1*1) - 1*(1*3 - 1*0) = 7, which is why the inverse is in
    // sevenths; its first cell is (2*3 - 1*1)/7 = 5/7.
    typeRows({{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}});
    click("BtnInv");
    EXPECT_EQ(cells(),
              (std::vector<std::vector<std::string>>{
                  {"5/7", "-3/7", "1/7"}, {"-3/7", "6/7", "-2/7"}, {"1/7", "-2/7", "3/7"}}));
    EXPECT_EQ(toolTip(1, 0), QStringLiteral("-3/7 = -0.428571428571429"));
    // Row 0, column 1 of the model is the same cell as toolTip(1, 0); the status line counts from
    // 1.
    grid()->setCurrentIndex(grid()->model()->index(0, 1));
    EXPECT_EQ(widget<QLabel>("StatusCell")->toolTip(),
              QStringLiteral("Row 1, column 2: -3/7 = -0.428571428571429"));
    EXPECT_TRUE(m_errors.empty());

    // Leaving exact mode shows decimals, and the tool tips say no more than the text.
    QTest::mouseClick(widget<QCheckBox>("CBExact"), Qt::LeftButton);
    EXPECT_FALSE(form().CBExact.checked());
    EXPECT_EQ(cell(0, 0), "0.714285714285714");
    EXPECT_EQ(toolTip(0, 0), QStringLiteral("0.714285714285714"));
}

TEST_F(ExactModeTest, ATypoIsRefusedNamingItsCell)
{
    QTest::mouseClick(widget<QCheckBox>("CBExact"), Qt::LeftButton);
    typeRows({{"1", "2"}, {"3", "abc"}});
    click("BtnDef");
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].message, QStringLiteral("Row 2, column 2: \"abc\" is not a number."));
    EXPECT_EQ(cell(1, 1), "abc");
}

TEST_F(ExactModeTest, ALongTextShowsWholeInItsToolTip)
{
    QTest::mouseClick(widget<QCheckBox>("CBExact"), Qt::LeftButton);
    const std::string digits(200, '7');
    // 200 sevens are about 7.78E199, and a third of that is the 2.59E199 expected below.
    m_program.dispatcher().run([&] { form().SGMatrix.setCell(0, 0, digits + "/3"); });
    const QString tip = toolTip(0, 0);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("<p")));
    QString plain = tip;
    // The tip breaks the long text into lines, so the breaks come out before the search for the
    // unbroken digits.
    plain.remove(QStringLiteral("<br>"));
    EXPECT_TRUE(plain.contains(QString::fromStdString(digits + "/3 = 2.59259259259259E199")));
}

TEST(ExactModeSettings, TheModeComesBackAtTheNextStart)
{
    {
        // The inner scope destroys the first program before the second is built, as a real restart
        // would.
        Program first;
        first.mainWindow().show();
        QTest::mouseClick(first.mainWindow().findChild<QCheckBox*>(QStringLiteral("CBExact")),
                          Qt::LeftButton);
        first.mainWindow().close();
    }
    Program second;
    EXPECT_TRUE(second.form().CBExact.checked());
    EXPECT_TRUE(second.mainWindow().findChild<QCheckBox*>(QStringLiteral("CBExact"))->isChecked());

    // The temporary settings object is destroyed at the end of the statement, which hands the
    // value on before the next program reads it. A value that is neither true nor false must leave
    // the mode off.
    userSettings().setValue(QStringLiteral("editor/exact"), QStringLiteral("maybe"));
    Program damaged;
    EXPECT_FALSE(damaged.form().CBExact.checked());
}

} // namespace
} // namespace shell::testing
