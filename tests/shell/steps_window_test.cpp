// The Steps window in the program: opened by View > Steps... (Ctrl+T) and by the function
// dialog's Steps button, worked by keyboard, showing the steps' matrices with their marks,
// and its buttons reaching the editor and the clipboard; scaled with the screen.
#include "memory_platform.h"
#include "program_fixture.h"

#include "main/steps/formats.h"
#include "shell/steps_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>

namespace shell::testing {
namespace {

class StepsWindowTest : public ProgramFixture
{
public:
    StepsWindow& steps() { return m_program.stepsWindow(); }

    template <typename W> W* part(const char* objectName)
    {
        W* found = steps().findChild<W*>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    // The user's matrix, typed into the editor's model.
    void enter(const std::vector<std::vector<std::string>>& rows)
    {
        form().CSpinEditMatrixRows.setValue(static_cast<int>(rows.size()));
        form().CSpinEditMatrixCols.setValue(static_cast<int>(rows[0].size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                form().SGMatrix.setCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    }

    // Ctrl+T in the editor of the active main window; the Steps window comes up active, as
    // the desktop makes it.
    void openByKey()
    {
        activateMain();
        QTest::keyClick(grid(), Qt::Key_T, Qt::ControlModifier);
        ASSERT_TRUE(steps().isVisible());
        activate();
    }

    void activateMain()
    {
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    void activate()
    {
        QApplication::setActiveWindow(&steps());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&steps()));
    }

    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    QString matrixText(int row, int col)
    {
        const QTableWidgetItem* item = part<QTableWidget>("StepMatrix")->item(row, col);
        return item != nullptr ? item->text() : QString();
    }

    QString rowLabel(int row)
    {
        return part<QTableWidget>("StepMatrix")->verticalHeaderItem(row)->text();
    }
};

TEST_F(StepsWindowTest, CtrlTShowsTheEditorsStepsAndTheKeysWalkThem)
{
    enter({{"3", "1", "2"}, {"1", "2", "1"}, {"2", "1", "3"}});
    EXPECT_FALSE(steps().isVisible());
    openByKey();
    auto* list = part<QListWidget>("StepList");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Start"));
    EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("Step 1: R2 ← R2 − 0.333333333333333·R1"));
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_TRUE(part<QLabel>("StepsHeading")->text().contains("Floating mode"));
    // The start: three columns, the control value and its check.
    auto* matrix = part<QTableWidget>("StepMatrix");
    EXPECT_EQ(matrix->rowCount(), 3);
    EXPECT_EQ(matrix->columnCount(), 5);
    EXPECT_EQ(matrixText(0, 3), QStringLiteral("6"));
    EXPECT_EQ(matrixText(0, 4), QString::fromUtf8("✓"));
    EXPECT_EQ(rowLabel(1), QStringLiteral("R2"));
    // Down: the first step, its row marked.
    key(Qt::Key_Down);
    EXPECT_EQ(m_program.stepsPanel().selected(), 1);
    EXPECT_EQ(rowLabel(1), QString::fromUtf8("→ R2"));
    EXPECT_EQ(matrixText(1, 1), QStringLiteral("1.66666666666667"));
    key(Qt::Key_End);
    EXPECT_EQ(m_program.stepsPanel().selected(), 3);
    EXPECT_TRUE(part<QLabel>("StepsResult")->text().contains("triangular form"));
    // Esc closes it; Ctrl+T in the main window brings it back.
    key(Qt::Key_Escape);
    EXPECT_FALSE(steps().isVisible());
    openByKey();
}

TEST_F(StepsWindowTest, ChoicesButtonsEditorAndClipboard)
{
    enter({{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}});
    openByKey();
    // The procedure by keyboard: Alt+P to its chooser, Down twice to Inverse.
    auto* procedure = part<QComboBox>("ProcedureChoice");
    procedure->setFocus();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(procedure->currentText(), QStringLiteral("Inverse"));
    EXPECT_EQ(m_program.stepsPanel().procedure(), workspace::steps::Procedure::Inverse);
    auto* matrix = part<QTableWidget>("StepMatrix");
    EXPECT_EQ(matrix->columnCount(), 3 + 3 + 2);

    // Without the control column.
    QTest::mouseClick(part<QCheckBox>("ControlColumn"), Qt::LeftButton);
    EXPECT_FALSE(m_program.stepsPanel().control());
    EXPECT_EQ(matrix->columnCount(), 6);

    // Copy: the text and the page.
    QTest::mouseClick(part<QPushButton>("StepsCopy"), Qt::LeftButton);
    const workspace::steps::StepsDocument& d = *m_program.stepsPanel().document();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(data->text().toStdString(), workspace::steps::plainText(d));
    EXPECT_EQ(data->html().toStdString(), workspace::steps::htmlPage(d));

    // The last step into the editor, and Undo.
    auto* list = part<QListWidget>("StepList");
    list->setFocus();
    key(Qt::Key_End);
    QTest::mouseClick(part<QPushButton>("StepsPut"), Qt::LeftButton);
    EXPECT_EQ(form().CSpinEditMatrixCols.value(), 6);
    EXPECT_EQ(cell(3, 0), "0.714285714285714");
    EXPECT_EQ(cell(4, 0), "-0.428571428571429");
    EXPECT_TRUE(m_errors.empty());
    activateMain();
    QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cells(), (std::vector<std::vector<std::string>>{
                           {"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}}));
}

TEST_F(StepsWindowTest, FollowsTheExactBoxWithFractions)
{
    enter({{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}});
    openByKey();
    EXPECT_TRUE(part<QComboBox>("RuleChoice")->isEnabled());
    EXPECT_EQ(part<QListWidget>("StepList")->item(1)->text(),
              QString::fromUtf8("Step 1: R2 ← R2 − 0.5·R1"));
    key(Qt::Key_Down); // the first step stays chosen in either mode
    activateMain();
    QTest::mouseClick(widget<QCheckBox>("CBExact"), Qt::LeftButton);
    ASSERT_TRUE(form().CBExact.checked());
    EXPECT_FALSE(part<QComboBox>("RuleChoice")->isEnabled());
    EXPECT_EQ(part<QListWidget>("StepList")->item(1)->text(),
              QString::fromUtf8("Step 1: R2 ← R2 − (1/2)·R1"));
    EXPECT_EQ(matrixText(1, 1), QStringLiteral("3/2"));
    EXPECT_TRUE(part<QLabel>("StepsHeading")->text().contains("Exact mode"));
    QTest::mouseClick(widget<QCheckBox>("CBExact"), Qt::LeftButton);
    EXPECT_EQ(matrixText(1, 1), QStringLiteral("1.5"));
    EXPECT_TRUE(m_errors.empty());
}

// The file dialog and the error box belong to the main window, and closing them activates it;
// a keyboard user who saved from the Steps window goes on there.
TEST_F(StepsWindowTest, SavingLeavesTheStepsWindowActive)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    enter({{"2", "1"}, {"1", "2"}});
    openByKey();
    QString answer = folder.filePath(QStringLiteral("steps.tex"));
    m_program.desktopDialogs().setFileHook([&](DesktopDialogs::FileMode, const QString&,
                                               const QString&,
                                               const QString&) -> std::optional<QString> {
        activateMain();
        return answer;
    });
    QTest::mouseClick(part<QPushButton>("StepsSave"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_TRUE(m_errors.empty());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&steps()));
    // A name it cannot save as is refused in a box over the main window; again the Steps
    // window is where the user goes on.
    activate();
    answer = folder.filePath(QStringLiteral("steps.pdf"));
    QTest::mouseClick(part<QPushButton>("StepsSave"), Qt::LeftButton);
    ASSERT_EQ(m_errors.size(), 1U);
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&steps()));
}

TEST_F(StepsWindowTest, RefusalIsShownInTheWindow)
{
    form().CSpinEditMatrixRows.setValue(13);
    form().CSpinEditMatrixCols.setValue(13);
    openByKey();
    EXPECT_TRUE(part<QLabel>("StepsMessage")->isVisible());
    EXPECT_TRUE(part<QLabel>("StepsMessage")
                    ->text()
                    .startsWith(QStringLiteral("Steps are shown for matrices of up to 12 x 12")));
    EXPECT_FALSE(part<QPushButton>("StepsCopy")->isEnabled());
    EXPECT_FALSE(part<QPushButton>("StepsPut")->isEnabled());
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(StepsWindowTest, FunctionDialogShowsStepsForThePivotingFunctions)
{
    enter({{"4", "3"}, {"6", "3"}});
    TFormFunctionCall& dialog = m_program.functionCall();
    auto* stepsButton = dialog.findChild<QPushButton*>(QStringLiteral("BtnSteps"));
    ASSERT_NE(stepsButton, nullptr);
    const auto call = [&](const std::string& name) {
        auto* operation = widget<QComboBox>("ComBOperation");
        operation->setCurrentText(QString::fromStdString(name));
        form().ComBOperation.setItemIndex(operation->currentIndex());
        click("BtnCall");
        ASSERT_TRUE(dialog.isVisible());
    };
    call("Trace");
    EXPECT_FALSE(stepsButton->isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    call("Inverse (partial pivoting)");
    ASSERT_TRUE(stepsButton->isVisible());
    QTest::mouseClick(stepsButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(steps().isVisible());
    activate();
    EXPECT_EQ(part<QComboBox>("ProcedureChoice")->currentText(), QStringLiteral("Inverse"));
    EXPECT_EQ(part<QComboBox>("RuleChoice")->currentText(), QStringLiteral("Partial pivoting"));
    // Partial pivoting exchanges 4 and 6 first.
    EXPECT_EQ(part<QListWidget>("StepList")->item(1)->text(),
              QString::fromUtf8("Step 1: R1 ↔ R2 (largest entry of column 1)"));
}

// Moves and sizes the window as the desktop does when the user drags it: through its native
// window, so the widget gets no place of its own set by the program.
QRect dragTo(QWidget& window, const QRect& place)
{
    window.windowHandle()->setGeometry(place);
    QApplication::processEvents();
    return window.geometry();
}

TEST_F(StepsWindowTest, OpensAgainWhereTheUserLeftIt)
{
    enter({{"2", "1"}, {"1", "3"}});
    openByKey();
    const QRect first = steps().geometry();
    const QRect left = dragTo(
        steps(), first.translated(-first.left() + 37, -first.top() + 41).adjusted(0, 0, 90, 60));
    ASSERT_NE(left, first);
    key(Qt::Key_Escape);
    ASSERT_FALSE(steps().isVisible());
    openByKey();
    EXPECT_EQ(steps().geometry(), left);
    // Closed by its button, and opened from the function dialog's way in.
    part<QPushButton>("StepsClose")->click();
    ASSERT_FALSE(steps().isVisible());
    m_program.stepsPanel().openFromEditor();
    EXPECT_TRUE(steps().isVisible());
    EXPECT_EQ(steps().geometry(), left);
}

TEST(StepsWindowSettings, PlaceComesBackAtTheNextStartAndDamageGivesTheDefault)
{
    const QRect wanted(60, 70, 800, 500);
    for (const bool closedFirst : {true, false}) {
        SCOPED_TRACE(closedFirst ? "closed before the end" : "open at the end");
        QRect place;
        {
            Program first;
            first.mainWindow().show();
            first.stepsPanel().openFromEditor();
            ASSERT_TRUE(first.stepsWindow().isVisible());
            place = dragTo(first.stepsWindow(), wanted);
            if (closedFirst)
                first.stepsWindow().reject();
            first.mainWindow().close();
        }
        Program second;
        second.mainWindow().show();
        second.stepsPanel().openFromEditor();
        EXPECT_EQ(second.stepsWindow().geometry(), place);
    }
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tabulon"),
              QStringLiteral("Tabulon"))
        .setValue(QStringLiteral("stepsWindow/geometry"), QByteArray("not a geometry"));
    Program damaged;
    EXPECT_EQ(damaged.stepsWindow().size(), Scaling::forScreen(nullptr).size(1060, 640));
}

TEST(StepsWindowScaling, FontsAndSizesFollowTheScreen)
{
    workspace::MemoryPlatform platform;
    workspace::TFormMain form(platform);
    workspace::steps::StepsPanel panel(form, platform);
    ErrorBox errors;
    Dispatcher dispatcher(errors);
    StepsWindow at96(panel, dispatcher, Scaling(96));
    const QSize size96 = at96.size();
    const int font96 = at96.font().pixelSize();
    StepsWindow at144(panel, dispatcher, Scaling(144));
    EXPECT_EQ(font96, 10);
    EXPECT_EQ(at144.font().pixelSize(), 16);
    EXPECT_NEAR(double(at144.width()) / size96.width(), 1.5, 0.01);
    EXPECT_NEAR(double(at144.height()) / size96.height(), 1.5, 0.01);
    // Every button's text fits it at both sizes.
    for (const StepsWindow* window : {&at96, &at144}) {
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            EXPECT_GE(button->sizeHint().width(),
                      QFontMetrics(button->font()).horizontalAdvance(button->text().remove('&')))
                << button->text().toStdString();
        }
        EXPECT_LE(window->minimumSizeHint().width(), window->width());
        EXPECT_LE(window->minimumSizeHint().height(), window->height());
    }
}

} // namespace
} // namespace shell::testing
