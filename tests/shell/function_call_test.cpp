/*
 * Works the function call dialog the way a user does: an entry is chosen in the main window, Call
 * opens the dialog, inputs are set by keys or mouse, and OK, Cancel, Esc or the close box ends it.
 * Matrix results replace the editor's cells, while scalar results stay in the output grid until a
 * second Return. The tests also hold the layout to the screen and to the width of its texts. The
 * helpers rely on the dialog being the active window, because keys go to whichever widget has the
 * focus.
 */
#include "program_fixture.h"

#include "shell/function_call.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QTextEdit>

namespace shell::testing {
namespace {

class FunctionCallTest : public ProgramFixture
{
public:
    TFormFunctionCall& dialog() { return m_program.functionCall(); }

    // Finds a widget of the dialog by object name. It uses EXPECT because GoogleTest's ASSERT
    // macros work only in functions that return nothing.
    template <typename W> W* part(const char* objectName)
    {
        W* found = dialog().findChild<W*>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    // Chooses the function with the keyboard, as a user without a mouse does, and presses Call.
    void call(const std::string& name)
    {
        auto* operation = widget<QComboBox>("ComBOperation");
        operation->setFocus();
        // As many Up keys as there are entries reach the first one from wherever the choice
        // stands.
        for (int i = 0; i < operation->count(); ++i)
            QTest::keyClick(operation, Qt::Key_Up);
        // The form's own text is compared, not the widget's, so the keys must have reached the
        // form. The index test ends the loop at the last entry when the name isn't in the list.
        while (form().ComBOperation.text() != name &&
               form().ComBOperation.itemIndex() + 1 < operation->count())
            QTest::keyClick(operation, Qt::Key_Down);
        ASSERT_EQ(form().ComBOperation.text(), name);
        click("BtnCall");
        ASSERT_TRUE(dialog().isVisible());
        // Without the active window the focus widget would not yet be one of the dialog's, and the
        // following keys would go astray.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog()));
    }

    // Keys go to the dialog's focused widget, as a keyboard's do.
    void key(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : &dialog(), key);
    }

    // Types the matrix into the main window's editor; the first row gives the column count, so
    // there must be one.
    void fill(const std::vector<std::vector<QString>>& rows)
    {
        typeSpin("CSpinEditMatrixRows", static_cast<int>(rows.size()));
        typeSpin("CSpinEditMatrixCols", static_cast<int>(rows[0].size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
                typeCell(c, r, rows[r][c]);
    }

    // Takes the row first, unlike typeCell. A place without an item reads as empty text, which is
    // how a result not yet computed looks.
    QString output(int row, int col)
    {
        const QTableWidgetItem* item = part<QTableWidget>("SGOutput")->item(row, col);
        return item != nullptr ? item->text() : QString();
    }
};

TEST_F(FunctionCallTest, HiddenUntilCallThenCentredOverTheWindowAndResizable)
{
    const Scaling scaling = Scaling::forScreen(nullptr);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().size(),
              scaling.size(TFormFunctionCall::kDefaultWidth, TFormFunctionCall::kDefaultHeight));
    // A minimum below and a maximum above the present width leave room to resize both ways.
    EXPECT_LT(dialog().minimumSize().width(), dialog().width());
    EXPECT_GT(dialog().maximumSize().width(), dialog().width());
    for (const char* name : {"LabelDescription", "LabelInput", "LabelOutput"})
        part<QLabel>(name);
    auto* operation = widget<QComboBox>("ComBOperation");
    EXPECT_EQ(operation->count(), static_cast<int>(form().ComBOperation.items().size()));
    EXPECT_EQ(operation->currentText(), QString::fromUtf8("Solve A·X = B"));

    call("Trace");
    const QPoint offset = dialog().frameGeometry().center() - window().frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 10); // the frame's thickness, at most
    // A size the user gave comes back at the next start.
    dialog().resize(scaling.size(700, 500));
    key(Qt::Key_Escape);
    // A second dialog over the same form stands in for the next start: it must take up the size
    // the first one had when Esc closed it.
    TFormFunctionCall again(scaling, form(), m_program.dispatcher());
    EXPECT_EQ(again.size(), scaling.size(700, 500));
}

// A size kept from a larger screen, or a window near the screen's edge, would put OK and Cancel
// out of reach: the dialog opens cut to the screen and wholly on it.
TEST_F(FunctionCallTest, ASizeFromALargerScreenIsCutToThisOne)
{
    const QRect screen = window().screen()->availableGeometry();
    // With the window in the corner, centring a dialog larger than it would push the frame past
    // the screen's top and left edges.
    window().move(screen.topLeft());
    dialog().resize(screen.width() * 3, screen.height() * 3);
    call("Trace");
    // The frame counts the title bar and borders too, so a dialog whose contents alone fit would
    // fail.
    const QRect frame = dialog().frameGeometry();
    EXPECT_TRUE(screen.contains(frame))
        << "the dialog's frame at " << frame.x() << ", " << frame.y() << ", " << frame.width()
        << " x " << frame.height();
    EXPECT_TRUE(part<QPushButton>("OK")->isVisible());
}

TEST_F(FunctionCallTest, EveryEntryShowsItsLabelsInputsAndNumbersWholeAtTheDefaultSize)
{
    // The widest number the editor writes, and a residual of it.
    fill({{"2", "0"}, {"0", "4"}});
    // Walks the catalogue itself, so an entry added there is tested here without a change.
    for (const workspace::FunctionEntry& entry : workspace::functionCatalogue()) {
        SCOPED_TRACE(entry.name);
        call(entry.name);
        const QFontMetrics metrics(dialog().font());
        for (const QLabel* label : dialog().findChildren<QLabel*>()) {
            // A label that wraps may be narrower than its text, so only single-line labels are
            // measured.
            if (!label->isVisible() || label->wordWrap())
                continue;
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
        }
        for (const QComboBox* box : dialog().findChildren<QComboBox*>()) {
            // The arrow inside the visible panel.
            const QRect inPanel(box->mapTo(part<QScrollArea>("SBInput")->viewport(), QPoint()),
                                box->size());
            EXPECT_TRUE(part<QScrollArea>("SBInput")->viewport()->rect().contains(inPanel));
        }
        auto* outputs = part<QTableWidget>("SGOutput");
        for (int row = 0; row < outputs->rowCount(); ++row) {
            if (const QTableWidgetItem* name = outputs->item(row, 0)) {
                EXPECT_LE(QFontMetrics(outputs->font()).horizontalAdvance(name->text()),
                          outputs->columnWidth(0));
            }
        }
        // The widest number the editor's text form writes.
        const QString widest = QStringLiteral("-1.79769313486232E-308");
        // The cell's text has a margin on both sides, hence twice the style's figure.
        EXPECT_LE(QFontMetrics(outputs->font()).horizontalAdvance(widest) +
                      2 * outputs->style()->pixelMetric(QStyle::PM_FocusFrameHMargin),
                  outputs->columnWidth(1));
        // The dialog is modal, so it must be closed before the next entry can be chosen in the
        // window.
        key(Qt::Key_Escape);
    }
}

TEST_F(FunctionCallTest, KeyboardOnlyPowerGoesToTheEditor)
{
    // Powers of this matrix hold Fibonacci numbers: the tenth is F11 = 89, F10 = 55 and F9 = 34,
    // the cells expected at the end.
    fill({{"1", "1"}, {"1", "0"}});
    call("Power A^k");
    EXPECT_TRUE(dialog().isModal());
    EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Power A^k"));
    EXPECT_TRUE(part<QTextEdit>("REDescription")->toPlainText().contains("A^0 is the identity"));
    // The focus starts on the first input; Tab goes on to the number.
    EXPECT_EQ(QApplication::focusWidget(), part<QComboBox>("Input0"));
    key(Qt::Key_Tab);
    auto* k = part<QLineEdit>("Input1");
    ASSERT_EQ(QApplication::focusWidget(), k);
    // Selecting first makes the typed 10 replace the number already there instead of joining it.
    k->selectAll();
    QTest::keyClicks(k, QStringLiteral("10"));
    key(Qt::Key_Return);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"89", "55"}, {"55", "34"}}));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(FunctionCallTest, ScalarResultsShowUntilClose)
{
    fill({{"1", "-2"}, {"-3", "4"}});
    call("Norms");
    // The names of the results stand in the grid before anything is computed; the values come with
    // the first Return.
    EXPECT_EQ(output(0, 0), QStringLiteral("1-norm"));
    EXPECT_EQ(output(0, 1), QString());
    key(Qt::Key_Return);
    ASSERT_TRUE(dialog().isVisible());
    EXPECT_EQ(part<QPushButton>("OK")->text(), QStringLiteral("Close"));
    // The 1-norm is the largest column sum, |-2| + |4| = 6 against 1 + 3 = 4; the infinity norm
    // below is the largest row sum, 3 + 4 = 7.
    EXPECT_EQ(output(0, 1), QStringLiteral("6"));
    EXPECT_EQ(output(1, 0), QStringLiteral("Infinity norm"));
    EXPECT_EQ(output(1, 1), QStringLiteral("7"));
    EXPECT_EQ(output(2, 0), QStringLiteral("Frobenius norm"));
    // The button now reads Close, so this Return ends the dialog and the editor keeps its matrix.
    key(Qt::Key_Return);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"1", "-2"}, {"-3", "4"}}));
}

TEST_F(FunctionCallTest, ANoteSpansTheOutputGridAndGoesAtTheNextOpening)
{
    // The rows differ by 1e-13 in one cell, which puts the condition number near 4e13: of a
    // double's roughly 16 digits only two or three survive the inversion.
    fill({{"1", "1"}, {"1", "1.0000000000001"}});
    call("Condition number");
    key(Qt::Key_Return);
    auto* grid = part<QTableWidget>("SGOutput");
    ASSERT_EQ(grid->rowCount(), 2);
    // The label's name ends in the row it stands in: row 0 has the figure, row 1 the note.
    auto* note = grid->findChild<QLabel*>(QStringLiteral("OutputNote1"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("The inverse may have lost most of its digits."));
    EXPECT_EQ(grid->columnSpan(1, 0), 2);
    // The note wraps, so its row must be as high as the text needs at the grid's full width.
    EXPECT_GE(grid->rowHeight(1), note->heightForWidth(grid->viewport()->width()));
    key(Qt::Key_Return);
    call("Condition number");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->columnSpan(0, 0), 1);
    // Qt deletes an object given to deleteLater() only when its DeferredDelete event is delivered.
    // Delivering those events here makes the old label's absence certain rather than a matter of
    // timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid->findChild<QLabel*>(QStringLiteral("OutputNote1")), nullptr);
}

TEST_F(FunctionCallTest, SingularMatrixHasNoConditionFigure)
{
    // The first and third rows add up to twice the second, so the matrix has no inverse. The note
    // then takes row 0, in place of a figure.
    fill({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    call("Condition number");
    key(Qt::Key_Return);
    auto* grid = part<QTableWidget>("SGOutput");
    ASSERT_EQ(grid->rowCount(), 1);
    auto* note = grid->findChild<QLabel*>(QStringLiteral("OutputNote0"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(),
              QStringLiteral("Singular to working precision: the condition number is infinite."));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(FunctionCallTest, StoredInputIsChosenInTheDropDown)
{
    fill({{"2", "3"}});
    click("BtnAdd"); // stored as "Matrix"
    fill({{"5", "-1"}});
    call("Hadamard product");
    auto* b = part<QComboBox>("Input1");
    ASSERT_EQ(b->count(), 2);
    EXPECT_EQ(b->itemText(1), QStringLiteral("Matrix"));
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Down);
    // The choice must have reached the form's input, not just the widget, since the form does the
    // computing.
    EXPECT_EQ(form().FormFunctionCall.input(1).choice.text(), "Matrix");
    QTest::mouseClick(part<QPushButton>("OK"), Qt::LeftButton);
    EXPECT_FALSE(dialog().isVisible());
    // Cell by cell, 5*2 = 10 and -1*3 = -3.
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"10", "-3"}}));
}

TEST_F(FunctionCallTest, EscAndCancelChangeNothingAndErrorsKeepTheDialogOpen)
{
    fill({{"1", "2", "3"}});
    call("Power A^k");
    key(Qt::Key_Escape);
    EXPECT_FALSE(dialog().isVisible());
    call("Trace");
    QTest::mouseClick(part<QPushButton>("Cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog().isVisible());
    // Neither typing the cells nor the two abandoned calls may leave something to undo.
    EXPECT_EQ(form().undoValue(), nullptr);

    call("Trace");
    key(Qt::Key_Return);
    // A 1 x 3 matrix has no trace. The message begins with the name of the input at fault, and the
    // dialog stays for another try.
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].message, QStringLiteral("A: This matrix isn't square."));
    EXPECT_TRUE(dialog().isVisible());
    dialog().close(); // the close box
    EXPECT_FALSE(dialog().isVisible());
    // The close box goes round both buttons, so the form has to learn separately that its dialog
    // is gone.
    EXPECT_FALSE(form().FormFunctionCall.visible());
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{{"1", "2", "3"}}));
}

} // namespace
} // namespace shell::testing
