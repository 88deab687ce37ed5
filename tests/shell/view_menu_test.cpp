/*
 * Checks the View menu's column width commands and the settings that carry the width and the
 * window's place from one start to the next. Menu items and keys change one width shared by the
 * columns: cellWidth() gives it in design units, columnWidth() in screen pixels, and px() converts
 * the first into the second. The ViewSettings tests build Program objects themselves, so that they
 * can prepare the stored settings or start the program twice.
 */
#include "program_fixture.h"

#include "shell/grid_view.h"
#include "shell/window_settings.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <memory>

namespace shell::testing {
namespace {

// Format, scope and names must match those the program reads with, or the values planted here
// would not reach it. QSettings cannot be copied; returning the temporary directly needs no copy.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tabulon"),
                     QStringLiteral("Tabulon"));
}

class ViewMenuTest : public ProgramFixture
{
public:
    GridView* view() { return widget<GridView>("SGMatrix"); }
    int shownWidth() { return view()->columnWidth(0); }
    int px(int design) { return Scaling::forScreen(nullptr).px(design); }

    // Sends the key to whatever has the focus, so it reaches the grid or an open cell editor
    // alike; some widget must have the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

TEST_F(ViewMenuTest, SitsBeforeHelpWithItsShortcuts)
{
    QStringList menus;
    for (const QAction* menu : window().menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "View", "Help"}));
    QStringList items;
    for (const QAction* item : widget<QMenu>("ViewMenu")->actions())
        items << item->text() + QLatin1Char(' ') + item->shortcut().toString();
    // The lone " " is the separator, whose text and shortcut are both empty.
    EXPECT_EQ(items, (QStringList{"Wider columns Ctrl++", "Narrower columns Ctrl+-",
                                  "Standard column width Ctrl+0", " ", "Steps... Ctrl+T"}));
}

TEST_F(ViewMenuTest, KeysOnTheGridWidenNarrowAndResetEveryColumn)
{
    typeSpin("CSpinEditMatrixCols", 3);
    grid()->setFocus();
    // The widths here lie 34 apart: two steps up from 68 give 136, one step down gives 102, and
    // the reset returns to 68.
    EXPECT_EQ(shownWidth(), px(68));
    press(Qt::Key_Plus);
    press(Qt::Key_Equal); // the unshifted key of "+"
    EXPECT_EQ(view()->cellWidth(), 136);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(view()->columnWidth(col), px(136)) << col;
    press(Qt::Key_Minus);
    EXPECT_EQ(shownWidth(), px(102));
    press(Qt::Key_0);
    EXPECT_EQ(shownWidth(), px(68));
    // Also while a cell is being edited; the edit stays open and keeps its text.
    typeText(grid(), QStringLiteral("12"));
    ASSERT_NE(QApplication::focusWidget(), grid());
    press(Qt::Key_Plus);
    EXPECT_EQ(shownWidth(), px(102));
    // Return commits the edit; a "12" in the cell shows that Ctrl and + added nothing to the text.
    pressInEditor(Qt::Key_Return);
    EXPECT_EQ(cell(0, 0), "12");
}

TEST_F(ViewMenuTest, WidthStopsAtItsLimitsAndTheItemsSaySo)
{
    auto* wider = widget<QAction>("WiderColumns");
    auto* narrower = widget<QAction>("NarrowerColumns");
    // The maximum must lie within ten steps of the starting width, and the minimum within ten of
    // the maximum. Surplus rounds do no harm, since triggering a disabled action does nothing.
    for (int i = 0; i < 10; ++i)
        wider->trigger();
    EXPECT_EQ(view()->cellWidth(), GridView::kMaxCellWidth);
    EXPECT_FALSE(wider->isEnabled());
    EXPECT_TRUE(narrower->isEnabled());
    for (int i = 0; i < 10; ++i)
        narrower->trigger();
    EXPECT_EQ(view()->cellWidth(), GridView::kMinCellWidth);
    EXPECT_FALSE(narrower->isEnabled());
    EXPECT_TRUE(wider->isEnabled());
}

TEST_F(ViewMenuTest, TheWidestColumnsShowTheLongestNumberWhole)
{
    typeCell(0, 0, QStringLiteral("-1.23456789012345E-308"));
    const QFontMetrics metrics(view()->font());
    const int needed = metrics.horizontalAdvance(QStringLiteral("-1.23456789012345E-308"));
    // The number must not fit at the starting width, or the check after widening would prove
    // nothing.
    EXPECT_LT(shownWidth(), needed);
    while (widget<QAction>("WiderColumns")->isEnabled())
        widget<QAction>("WiderColumns")->trigger();
    // The cell also needs room for a margin on each side of the text.
    EXPECT_GT(shownWidth(),
              needed + 2 * view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin));
    // The cell's tool tip has the whole text at any width.
    EXPECT_EQ(grid()->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("-1.23456789012345E-308"));
}

TEST(ViewSettings, WidthAndWindowPlaceComeBackAtTheNextStart)
{
    QRect place;
    {
        // The inner block destroys the first program before the second is built, so only stored
        // settings link the two.
        Program first;
        first.mainWindow().show();
        first.mainWindow().setGeometry(QRect(40, 50, 900, 520));
        QApplication::processEvents();
        // The place is read back after events have run, because the window system may adjust the
        // requested rectangle.
        place = first.mainWindow().geometry();
        first.mainWindow().findChild<QAction*>(QStringLiteral("WiderColumns"))->trigger();
        first.mainWindow().close();
    }
    Program second;
    // One step up from 68 is 102.
    EXPECT_EQ(second.mainWindow().findChild<GridView*>(QStringLiteral("SGMatrix"))->cellWidth(),
              102);
    second.mainWindow().show();
    QApplication::processEvents();
    EXPECT_EQ(second.mainWindow().geometry(), place);
}

TEST(ViewSettings, DamagedSettingsGiveTheDesignedDefaults)
{
    // 69 falls between the steps 68 and 102. The temporary QSettings writes its change out when
    // destroyed at the end of the statement, before the Program starts.
    userSettings().setValue(QStringLiteral("editor/cellWidth"), 69);
    userSettings().setValue(QStringLiteral("window/geometry"), QByteArray("not a geometry"));
    Program program;
    EXPECT_EQ(program.mainWindow().findChild<GridView*>(QStringLiteral("SGMatrix"))->cellWidth(),
              GridView::kDefaultCellWidth);
    const Scaling scaling = Scaling::forScreen(nullptr);
    EXPECT_EQ(program.mainWindow().size(), scaling.size(952 - 8, 510 - 34));

    userSettings().setValue(QStringLiteral("editor/cellWidth"), QStringLiteral("wide"));
    EXPECT_EQ(savedCellWidth(), std::nullopt);
    // A number far out of range must give the default width, not the nearest limit.
    userSettings().setValue(QStringLiteral("editor/cellWidth"), 100000);
    Program again;
    EXPECT_EQ(again.mainWindow().findChild<GridView*>(QStringLiteral("SGMatrix"))->cellWidth(),
              GridView::kDefaultCellWidth);
}

} // namespace
} // namespace shell::testing
