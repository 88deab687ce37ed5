/*
 * Drives the whole program through its real widgets, with key presses and mouse clicks, and checks
 * both what the widgets show and the state of the form behind them. The calculation tests fill the
 * editor with typeMatrix or typeSingle, press keypad buttons and then read cells() or the errors
 * collected in m_errors. A new name reaches the save button's caption with a tick of Timer1, not
 * with the keystroke, so tests of the caption wait for it. Tests with several scenarios walk a
 * table in one loop. The last two tests build their own Program, since closing its window is what
 * they check.
 */
#include "counting_proxy.h"
#include "program_fixture.h"

#include "shell/eliding_button.h"
#include "shell/scaling.h"

#include <QAction>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace shell::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The helpers are public because the lambdas in the UnguardedCase table call them on a
// MainWindowTest reference. An ASSERT inside a helper ends only that helper: the test that called
// it runs on.
class MainWindowTest : public ProgramFixture
{
public:
    // Sets the size first, so that each cell exists before typeCell moves to it. The column count
    // comes from the first row alone, so rows must not be empty and its rows must be equally long:
    // {{"9", "8", "7"}} sets 1 row and 3 columns.
    void typeMatrix(const Rows& rows)
    {
        typeSpin("CSpinEditMatrixRows", static_cast<int>(rows.size()));
        typeSpin("CSpinEditMatrixCols", static_cast<int>(rows.front().size()));
        // Rows come first in the nested vectors but the column comes first in typeCell, so the two
        // indices swap places in the call: rows[0][1] goes to cell (1, 0).
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                typeCell(static_cast<int>(c), static_cast<int>(r),
                         QString::fromStdString(rows[r][c]));
    }

    // Shrinks the editor to one cell, ticks "Single" and types the number as a user would.
    void typeSingle(const QString& number)
    {
        typeSpin("CSpinEditMatrixRows", 1);
        typeSpin("CSpinEditMatrixCols", 1);
        // A click toggles the box, so it is clicked only while unticked; a second call in the same
        // test would otherwise switch it off again.
        auto* single = widget<QCheckBox>("CBSingle");
        if (!single->isChecked())
            QTest::mouseClick(single, Qt::LeftButton);
        // Compares with the form's own view of the box, which the calculation code sees, and not
        // just with the Qt widget.
        ASSERT_TRUE(form().CBSingle.checked());
        typeCell(0, 0, number);
    }
};

TEST_F(MainWindowTest, StartsWithOneEmptyCellAndTheDefaults)
{
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Tabulon 1.4"));
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(grid()->model()->columnCount(), 1);
    // A null QString equals an empty one, so a model that returns no data for the cell passes as
    // well as one that returns "".
    EXPECT_EQ(grid()->model()->index(0, 0).data().toString(), QString());
    EXPECT_EQ(widget<QSpinBox>("CSpinEditMatrixRows")->value(), 1);
    EXPECT_EQ(widget<QSpinBox>("CSpinEditMatrixCols")->value(), 1);
    auto* single = widget<QCheckBox>("CBSingle");
    EXPECT_FALSE(single->isChecked());
    EXPECT_TRUE(single->isEnabled());
    EXPECT_EQ(single->text(), QStringLiteral("Single"));
    EXPECT_EQ(widget<QTreeView>("LVMatrix")->model()->rowCount(), 0);
    auto* autoEps = widget<QCheckBox>("CBAutoEPS");
    EXPECT_TRUE(autoEps->isChecked());
    EXPECT_EQ(autoEps->text(), QStringLiteral("Remove less then"));
    EXPECT_EQ(widget<QLineEdit>("EditEPS")->text(), QStringLiteral("0,000001"));
    EXPECT_EQ(widget<QLineEdit>("EditName")->text(), QString());
    EXPECT_EQ(widget<QPushButton>("ButtonSaveChanges")->text(), QStringLiteral("Save"));
    // Covers errors from the moment SetUp hooks the error box, not those raised while m_program
    // was being constructed.
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(MainWindowTest, TimerNamesTheSaveTargetWithinItsTick)
{
    auto* save = widget<QPushButton>("ButtonSaveChanges");
    QTest::keyClicks(widget<QLineEdit>("EditName"), QStringLiteral("Q"));
    // The form has the name at once, while the caption is checked only after the tick.
    EXPECT_EQ(form().EditName.text(), "Q");
    waitForTick();
    EXPECT_EQ(save->text(), QStringLiteral("Save Q"));
}

TEST_F(MainWindowTest, SaveButtonShortensALongTargetNameAfterItsVerb)
{
    auto* save = widget<ElidingButton>("ButtonSaveChanges");
    const QString name = QStringLiteral("AVeryLongMatrixNameThatDoesNotFit");
    QTest::keyClicks(widget<QLineEdit>("EditName"), name);
    const QString caption = QStringLiteral("Save ") + name;
    // Polls for the caption instead of counting ticks, and stops the test if it does not arrive:
    // the checks below make sense only for the long name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return save->text() == caption; }, 500));
    // Centred and clipped on both sides, the caption would read "LongMatrixNameThat".
    const QString shown = save->shownText();
    // text() keeps the full caption while shownText() gives what is painted. The cut has to fall
    // at the end, so the verb and the start of the name stay readable and U+2026 closes the text.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Save AVery"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(save->fontMetrics().horizontalAdvance(shown), save->width());
    // While the caption is cut, the tool tip opens with the whole caption as a paragraph of its
    // own and the button's usual tip follows.
    EXPECT_EQ(save->shownToolTip(), QStringLiteral("<p>") + caption + "</p>" + save->toolTip());

    // Ctrl+A selects the old name, so the typed Q replaces it instead of being appended.
    QTest::keyClick(widget<QLineEdit>("EditName"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(widget<QLineEdit>("EditName"), QStringLiteral("Q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return save->text() == QStringLiteral("Save Q"); }, 500));
    // A caption that fits is shown uncut, and the tool tip falls back to the usual one, without
    // the extra paragraph.
    EXPECT_EQ(save->shownText(), QStringLiteral("Save Q"));
    EXPECT_EQ(save->shownToolTip(), save->toolTip());
}

TEST_F(MainWindowTest, TimerTickNeverInterruptsAHandler)
{
    auto* save = widget<QPushButton>("ButtonSaveChanges");
    bool renamedDuringHandler = false;
    // Runs the lambda as the program runs its own event handlers. The waits inside it turn the
    // event loop, so Timer1 really fires while the handler is still at work; the spy in
    // waitForTick sees the timeouts even though the caption must not change.
    m_program.dispatcher().run([&] {
        form().EditName.setText("Q");
        // A handler waiting in a modal box lets the event loop run meanwhile: ticks come and
        // are let pass.
        waitForTick();
        waitForTick();
        // Recorded here, because once the handler has returned the next tick may rename the button
        // and the evidence would be gone.
        renamedDuringHandler = save->text() != QStringLiteral("Save");
    });
    EXPECT_FALSE(renamedDuringHandler);
    // The ticks let pass are not made up for at once; the first one after the handler brings the
    // new name.
    waitForTick();
    EXPECT_EQ(save->text(), QStringLiteral("Save Q"));
}

// One keypad key as designed: position and height are in unscaled design units, and Scaling turns
// them into pixels for the screen in use. Widths are not listed because the keys share a width of
// 49.
struct KeyPlace
{
    const char* name;
    const char* caption;
    int x;
    int y;
    int height;
    QColor colour; // invalid: the normal text colour
};

TEST_F(MainWindowTest, KeypadSitsAtItsScaledPlacesWithItsColours)
{
    const QColor red(0xFF, 0, 0);
    const QColor blue(0, 0, 0xFF);
    // BtnIs is the one tall key. It spans the rows at 304 and 360 and ends level with BitBtn3 and
    // BtnDef: 304 + 105 = 360 + 49 = 409.
    const KeyPlace keys[] = {
        {"BtnE", "E", 16, 128, 49, {}},
        {"BtnRndInt", "Rnd", 88, 128, 49, {}},
        {"BtnRndFloat", "RndF", 144, 128, 49, {}},
        {"BtnDiv", "/", 16, 192, 49, red},
        {"BtnTran", "Tran", 88, 192, 49, blue},
        {"BtnInv", "Inv", 144, 192, 49, blue},
        {"BtnMult", "*", 16, 248, 49, red},
        {"BtnCtrl", "Ctrl", 88, 248, 49, blue},
        {"BtnLU", "LU", 144, 248, 49, blue},
        {"BtnMin", "-", 16, 304, 49, red},
        {"BtnTri", "Tri", 88, 304, 49, blue},
        {"BtnIs", "=", 144, 304, 105, red},
        {"BitBtn3", "+", 16, 360, 49, red},
        {"BtnDef", "Det", 88, 360, 49, blue},
    };
    const Scaling scaling = Scaling::forScreen(window().screen());
    auto* group = widget<QGroupBox>("GroupBoxOperations");
    // Keys without a colour of their own are expected to show the group box's button text colour,
    // so the test holds under any desktop palette.
    const QColor normal = group->palette().color(QPalette::ButtonText);
    QStringList accessibleNames;
    for (const KeyPlace& key : keys) {
        SCOPED_TRACE(key.name);
        auto* button = widget<QPushButton>(key.name);
        // widget() reports a missing button but still returns null, so the test has to stop here
        // before the pointer is used.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), group);
        EXPECT_EQ(button->text(), QString::fromLatin1(key.caption));
        EXPECT_EQ(button->geometry(), scaling.rect(key.x, key.y, 49, key.height));
        EXPECT_TRUE(button->font().bold());
        // At most the design height, and never a caption wider than its key.
        EXPECT_LE(button->font().pixelSize(), scaling.px(17));
        // Four pixels of the key's width must stay free beside the caption, measured with the font
        // the key really uses.
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()),
                  button->width() - 4);
        EXPECT_EQ(button->palette().color(QPalette::ButtonText),
                  key.colour.isValid() ? key.colour : normal);
        EXPECT_FALSE(button->accessibleName().isEmpty());
        accessibleNames << button->accessibleName();
    }
    // Two keys that share an accessible name would leave fewer than 14 entries, one for each row
    // of the table.
    accessibleNames.removeDuplicates();
    EXPECT_EQ(accessibleNames.size(), 14);
}

TEST_F(MainWindowTest, PanelsAreDockedAtTheirDesignSizes)
{
    const Scaling scaling = Scaling::forScreen(window().screen());
    EXPECT_EQ(widget<QWidget>("GroupBoMatrixList")->width(), scaling.px(225));
    EXPECT_EQ(widget<QWidget>("GroupBoxOperations")->width(), scaling.px(213));
    EXPECT_EQ(widget<QWidget>("PanelMatrixUp")->height(), scaling.px(41));
    EXPECT_EQ(widget<QWidget>("PanelMatrixDown")->height(), scaling.px(41));
    EXPECT_EQ(widget<QWidget>("GroupBoxFunction")->height(), scaling.px(95));
    // The editor fills what the two group boxes leave.
    const int left = widget<QWidget>("GroupBoMatrixList")->geometry().right();
    const int right = widget<QWidget>("GroupBoxOperations")->geometry().left();
    // QRect::right() is the last column inside the rectangle, x + width - 1, hence the + 1 and -
    // 1. With a list from 0 to 224 and the keypad starting at 700, the editor begins at 225 and is
    // 700 - 224 - 1 = 475 wide.
    EXPECT_EQ(widget<QWidget>("PanelMatrixMain")->geometry(),
              QRect(left + 1, 0, right - left - 1, widget<QWidget>("PanelMatrixMain")->height()));

    auto* list = widget<QTreeView>("LVMatrix");
    EXPECT_EQ(list->header()->sectionSize(0), scaling.px(90));
    EXPECT_EQ(list->header()->sectionSize(1), scaling.px(52));
    EXPECT_EQ(list->header()->sectionSize(2), scaling.px(52));
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));

    QTableView* view = grid();
    EXPECT_FALSE(view->horizontalHeader()->isVisible());
    EXPECT_FALSE(view->verticalHeader()->isVisible());
    EXPECT_EQ(view->columnWidth(0), scaling.px(68));
    EXPECT_EQ(view->rowHeight(0), scaling.px(34));
    // Fixed sections keep their size whatever the user drags or the cells contain.
    EXPECT_EQ(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(view->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_FALSE(view->accessibleName().isEmpty());
}

TEST_F(MainWindowTest, SumTypedIntoTheGridAndComputedWithTheKeypad)
{
    typeMatrix({{"1", "2"}, {"3", "4"}});
    // The operator key takes the editor's matrix as first operand, so the editor can then be
    // overwritten with the second.
    click("BitBtn3");
    typeMatrix({{"10", "20"}, {"30", "40.5"}});
    click("BtnIs");
    EXPECT_EQ(cells(), (Rows{{"11", "22"}, {"33", "44.5"}}));
    // "=" again applies the same operation with the same second operand.
    click("BtnIs");
    // The result has become the first operand: 11 + 10 = 21 in the first cell, 44.5 + 40.5 = 85 in
    // the last.
    EXPECT_EQ(cells(), (Rows{{"21", "42"}, {"63", "85"}}));
    EXPECT_EQ(grid()->model()->index(1, 1).data().toString(), QStringLiteral("85"));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(MainWindowTest, LibraryRefusalGoesToTheWorkspaceErrorBox)
{
    typeMatrix({{"1", "2"}, {"3", "4"}});
    click("BitBtn3");
    // One row of three against two rows of two, so the sizes differ in both directions.
    typeMatrix({{"1", "2", "3"}});
    click("BtnIs");
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].title, QStringLiteral("Error"));
    EXPECT_EQ(m_errors[0].message,
              QStringLiteral("Summation isn't allowed for matrixes with different sizes."));
}

// Rounding leaves a pivot of about 1e-16 where the exact one is zero: Inv refuses instead of
// showing entries of 1e16, and the editor keeps what was typed.
TEST_F(MainWindowTest, InvOfASingularMatrixShowsTheErrorAndKeepsTheMatrix)
{
    // The first and third rows add up to twice the second, so the exact determinant is zero: 1 *
    // (45 - 48) - 2 * (36 - 42) + 3 * (32 - 35) = -3 + 12 - 9.
    const Rows typed{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
    typeMatrix(typed);
    click("BtnInv");
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].title, QStringLiteral("Error"));
    EXPECT_EQ(m_errors[0].message,
              QStringLiteral("Matrix determinant is null. Matrix can't be inverted."));
    EXPECT_EQ(cells(), typed);
    EXPECT_EQ(widget<QSpinBox>("CSpinEditMatrixRows")->value(), 3);
    EXPECT_EQ(widget<QSpinBox>("CSpinEditMatrixCols")->value(), 3);
}

TEST_F(MainWindowTest, SelectingAStoredMatrixShowsItsValue)
{
    // Two rows and one column, not a square, so that swapped counts in the list's columns would
    // show.
    typeMatrix({{"5"}, {"6"}});
    QTest::keyClicks(widget<QLineEdit>("EditName"), QStringLiteral("A"));
    click("BtnAdd");
    auto* list = widget<QTreeView>("LVMatrix");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("A"));
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("1")); // columns
    EXPECT_EQ(list->model()->index(0, 2).data().toString(), QStringLiteral("2")); // rows

    // Leaves other contents, another size and another name in the editor, so everything checked
    // after the click has to come from the stored item. B is not added, and the list keeps its one
    // row.
    typeMatrix({{"9", "8", "7"}});
    widget<QLineEdit>("EditName")->clear();
    QTest::keyClicks(widget<QLineEdit>("EditName"), QStringLiteral("B"));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the tree
    // view itself.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());

    EXPECT_EQ(cells(), (Rows{{"5"}, {"6"}}));
    EXPECT_EQ(widget<QSpinBox>("CSpinEditMatrixRows")->value(), 2);
    EXPECT_EQ(widget<QSpinBox>("CSpinEditMatrixCols")->value(), 1);
    EXPECT_EQ(widget<QLineEdit>("EditName")->text(), QStringLiteral("A"));
    EXPECT_EQ(form().selectedItem(), form().LVMatrix.item(0));
    waitForTick();
    EXPECT_EQ(widget<QPushButton>("ButtonSaveChanges")->text(), QStringLiteral("Save A"));
}

// One scenario that ends in an error: act receives the fixture as an argument, so the table's
// lambdas need no captures, and message is the exact text expected in the box.
struct UnguardedCase
{
    const char* name;
    std::function<void(MainWindowTest&)> act;
    const char* message;
};

TEST_F(MainWindowTest, UnguardedErrorsReachTheDefaultErrorBoxAndTheProgramGoesOn)
{
    const UnguardedCase cases[] = {
        {"matrix / single 0",
         [](MainWindowTest& t) {
             t.typeMatrix({{"1", "2"}, {"3", "4"}});
             t.click("BtnDiv");
             t.typeSingle(QStringLiteral("0"));
             t.click("BtnIs");
         },
         "Unable to divide by zero."},
        {"single 1 / single 0",
         [](MainWindowTest& t) {
             t.typeSingle(QStringLiteral("1"));
             t.click("BtnDiv");
             // The editor is still a single cell here, so the second operand is simply typed over
             // the first.
             t.typeCell(0, 0, QStringLiteral("0"));
             t.click("BtnIs");
         },
         "Floating point division by zero"},
        {"E with a top-left text that is no number",
         [](MainWindowTest& t) {
             t.typeMatrix({{"abc", "1"}, {"2", "3"}});
             t.click("BtnE");
         },
         "'abc' is not a valid floating point value"},
    };
    for (const UnguardedCase& unguarded : cases) {
        SCOPED_TRACE(unguarded.name);
        // The cases run one after another in the same program, so each starts with an empty record
        // but with whatever editor state the previous one left.
        m_errors.clear();
        unguarded.act(*this);
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_EQ(m_errors[0].title, QStringLiteral("Tabulon 1.2"));
        EXPECT_EQ(m_errors[0].message, QString::fromLatin1(unguarded.message));
        // No modal box may be left open, since it would block the input of the next case.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // The program takes the next event: a fresh calculation works.
    m_errors.clear();
    typeSingle(QStringLiteral("2"));
    click("BitBtn3");
    typeCell(0, 0, QStringLiteral("5"));
    click("BtnIs");
    EXPECT_EQ(cell(0, 0), "7");
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(MainWindowTest, GridKeyboardMovesBetweenCellsAndEditsInPlace)
{
    typeSpin("CSpinEditMatrixRows", 2);
    typeSpin("CSpinEditMatrixCols", 2);
    QTableView* view = grid();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    typeText(view, QStringLiteral("12"));
    pressInEditor(Qt::Key_Tab); // commits and moves on
    EXPECT_EQ(cell(0, 0), "12");
    // Model indices name the row first and cell() the column first: Tab has moved from row 0,
    // column 0 to row 0, column 1.
    EXPECT_EQ(view->currentIndex(), view->model()->index(0, 1));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 1));
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(view->currentIndex(), view->model()->index(0, 0));

    // Typing replaces the text; F2 edits it; Escape drops the edit.
    QTest::keyClicks(view, QStringLiteral("7"));
    pressInEditor(Qt::Key_Return);
    EXPECT_EQ(cell(0, 0), "7");
    QTest::keyClick(view, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // F2 has to hand the focus to a cell editor; otherwise the next keys would go to the grid and
    // start a new text. That the result is read from (0, 0) also shows that Enter left the current
    // cell where it was.
    ASSERT_NE(editor, view);
    // End drops any selection and puts the cursor behind the 7, so the 5 is appended and gives 75.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("5"));
    pressInEditor(Qt::Key_Return);
    EXPECT_EQ(cell(0, 0), "75");
    typeText(view, QStringLiteral("99"));
    pressInEditor(Qt::Key_Escape);
    EXPECT_EQ(cell(0, 0), "75");
    // Leaving the cell editor for another control commits it.
    QTest::keyClicks(view, QStringLiteral("3"));
    widget<QLineEdit>("EditName")->setFocus();
    // The view takes the edit in a later round of the event loop, so the cell is read only after
    // this.
    QApplication::processEvents();
    EXPECT_EQ(cell(0, 0), "3");
}

TEST_F(MainWindowTest, HugeEditorOpensAndEditsAtItsFarCorner)
{
    QTableView* view = grid();
    // Between the editor and its model, to count what the editor asks for.
    auto* asked = new testing::CountingProxy(view->model(), view);
    // Installed while the grid is still one cell, so requests made as it grows are counted too.
    view->setModel(asked);
    typeSpin("CSpinEditMatrixRows", 10000);
    typeSpin("CSpinEditMatrixCols", 10000);
    ASSERT_EQ(view->model()->rowCount(), 10000);
    ASSERT_EQ(view->model()->columnCount(), 10000);
    view->setFocus();
    // Ctrl+End goes to the last cell; indices count from 0, so that is (9999, 9999).
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex(), view->model()->index(9999, 9999));
    typeText(view, QStringLiteral("8"));
    pressInEditor(Qt::Key_Return);
    // Paints at once, so that the requests of a paint are counted before the limit is checked.
    view->viewport()->repaint();
    EXPECT_EQ(cell(9999, 9999), "8");
    // Of the hundred million cells, just the typed one counts as filled.
    EXPECT_EQ(form().SGMatrix.filledCells(), 1u);
    // Only what the editor showed was asked for, not a request per row or per column.
    EXPECT_LT(asked->asked(), 10000);
}

// One way to close the program. The window is passed in because each pass of the loop makes a new
// Program.
struct CloseCase
{
    const char* name;
    std::function<void(MainWindow&)> close;
};

TEST_F(MainWindowTest, ClosingRunsFormDestroy)
{
    const CloseCase cases[] = {
        {"close box", [](MainWindow& window) { window.close(); }},
        {"File, Exit",
         [](MainWindow& window) {
             window.findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
         }},
    };
    for (const CloseCase& closing : cases) {
        SCOPED_TRACE(closing.name);
        Program program;
        // This Program is not the one SetUp prepared, so it needs its own hooks. Its errors go
        // into the fixture's m_errors.
        program.errorBox().setHook([this](const QString& title, const QString& message) {
            m_errors.push_back({title, message});
        });
        // Answers the question about unsaved changes, so that closing does not wait for a user.
        program.desktopDialogs().setQuestionHook(
            [](const QString&) { return workspace::SaveChangesAnswer::Discard; });
        program.mainWindow().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainWindow()));
        // Stores a matrix in the list and sets a first operand. Both are checked to exist before
        // closing, or finding them null afterwards would prove nothing.
        program.mainWindow().findChild<QPushButton*>(QStringLiteral("BtnAdd"))->click();
        program.mainWindow().findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
        ASSERT_NE(program.form().firstOperand(), nullptr);
        ASSERT_NE(program.form().LVMatrix.item(0)->value(), nullptr);

        closing.close(program.mainWindow());
        EXPECT_FALSE(program.mainWindow().isVisible());
        EXPECT_EQ(program.form().firstOperand(), nullptr);
        // The list row itself outlives the close; its value is what has been released.
        EXPECT_EQ(program.form().LVMatrix.item(0)->value(), nullptr);
        EXPECT_TRUE(m_errors.empty());
    }
}

// Uses no fixture, because the window shown by SetUp would still be open and this one would not be
// the last.
TEST(MainWindowAlone, ClosingTheLastWindowEndsTheMessageLoopWithZero)
{
    Program program;
    program.mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainWindow()));
    // Queued for the first round of exec(), because a close before the loop runs could not end it.
    QTimer::singleShot(0, &program.mainWindow(), [&program] { program.mainWindow().close(); });
    // Should the loop not end by itself, this ends it with a code the test refuses.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(program.mainWindow().isVisible());
}

} // namespace
} // namespace shell::testing
