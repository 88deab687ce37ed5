/*
 * Drives a whole Program through its widgets and checks what happens to session files: saving,
 * opening, dropping, the recent list, the question on closing and the caption. The fixture answers
 * file dialogs and the save question through hooks, so a test sets m_answer or calls saveAs()
 * before the action that asks, and reads m_asked and m_errors afterwards. Files go to a temporary
 * folder that lives as long as the fixture. The closing test builds a Program for each case, and
 * the command line test at the end calls the parser alone, without a window.
 */
#include "program_fixture.h"

#include "shell/command_line.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace shell::testing {
namespace {

using workspace::SaveChangesAnswer;

// The window with its file dialogs and question answered by the test.
class SessionWindowTest : public ProgramFixture
{
public:
    // Both hooks write the text they were given to m_asked before they answer, so the list holds
    // dialogs and questions in the order they came. The ASSERT on the folder comes before them
    // because file() has no usable path without it.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_program.desktopDialogs().setFileHook([this](DesktopDialogs::FileMode,
                                                      const QString& caption, const QString&,
                                                      const QString&) -> std::optional<QString> {
            m_asked << caption;
            return m_fileAnswer;
        });
        // The answer is read when the question comes, not when the hook is set. It starts as
        // Cancel, so a test that wants to get past the question has to set m_answer first.
        m_program.desktopDialogs().setQuestionHook([this](const QString& question) {
            m_asked << question;
            return m_answer;
        });
    }

    // Only joins the folder and the name; the file need not exist.
    QString file(const QString& name) const { return m_folder.filePath(name); }

    // Leaves the text in the top left cell and adds an entry to LVMatrix. That entry is what makes
    // the session count as having unsaved work.
    void storeOne(const QString& text)
    {
        typeCell(0, 0, text);
        click("BtnAdd");
    }

    // The file name is offered only while the action runs. Once it is reset, a dialog that comes
    // up unexpectedly later gets nullopt, as if the user had cancelled it, and cannot write over a
    // test's file.
    void saveAs(const QString& name)
    {
        m_fileAnswer = file(name);
        widget<QAction>("SaveSessionAs1")->trigger();
        m_fileAnswer.reset();
    }

    // The caption as the desktop shows it: the modified marker replaced by "*" or nothing.
    QString shownCaption()
    {
        // Refreshed here so that the result does not depend on when the window does it by itself.
        // windowTitle() returns Qt's placeholder unreplaced: "work.tabulon[*] - Tabulon 1.4"
        // becomes "work.tabulon* - Tabulon 1.4" when the window is modified.
        window().updateCaption();
        QString caption = window().windowTitle();
        return caption.replace(QStringLiteral("[*]"),
                               window().isWindowModified() ? QStringLiteral("*") : QString());
    }

    QTemporaryDir m_folder;
    std::optional<QString> m_fileAnswer;
    SaveChangesAnswer m_answer = SaveChangesAnswer::Cancel;
    // Grows through the whole test; clear it right before the action whose questions are to be
    // checked.
    QStringList m_asked;
};

TEST_F(SessionWindowTest, CaptionNamesTheFileAndMarksUnsavedChanges)
{
    EXPECT_EQ(shownCaption(), "Tabulon 1.4");
    // An editor change alone is nothing closing would ask for; a stored value is.
    typeCell(0, 0, QStringLiteral("4"));
    EXPECT_EQ(shownCaption(), "Tabulon 1.4");
    storeOne(QStringLiteral("5"));
    EXPECT_EQ(shownCaption(), "Untitled - Tabulon 1.4*");
    saveAs(QStringLiteral("work.tabulon"));
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(shownCaption(), "work.tabulon - Tabulon 1.4");
    // After a save, a cell edit alone does mark the session, unlike at the start of the test: the
    // file holds the editor's cells too, and they now differ from it.
    typeCell(0, 0, QStringLiteral("6"));
    EXPECT_EQ(shownCaption(), "work.tabulon* - Tabulon 1.4");
    // Ctrl+S saves to the file without asking.
    m_asked.clear();
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(shownCaption(), "work.tabulon - Tabulon 1.4");
}

// Ctrl+S takes no focus from a name being edited in the list: the save ends the edit first and
// writes the name the list shows.
TEST_F(SessionWindowTest, CtrlSSavesANameStillBeingEdited)
{
    // The session gets its file first, so that Ctrl+S further down has a path to write to and
    // needs no dialog.
    storeOne(QStringLiteral("5"));
    saveAs(QStringLiteral("names.tabulon"));
    auto* list = widget<QAbstractItemView>("LVMatrix");
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    list->edit(list->currentIndex());
    // The view gives the focus to the editor it opens, so the focus widget is the way to reach it.
    // The check for null stops the test if the list had refused the edit.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no name editor opened";
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Renamed"));
    // Sent to the line edit itself, with no Return before it: the new name is still uncommitted
    // when the save begins.
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_errors.empty());
    QFile saved(file(QStringLiteral("names.tabulon")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compares raw text, so it also depends on how the file is laid out, with one space after the
    // colon.
    EXPECT_TRUE(saved.readAll().contains("\"name\": \"Renamed\""));
}

TEST_F(SessionWindowTest, RecentSessionsListsSavedAndOpenedFilesNewestFirst)
{
    auto* recent = widget<QMenu>("RecentSessions1");
    const auto shown = [recent] {
        // A real menu sends this signal just before it opens. Sending it by hand lets the entries
        // be brought up to date before they are read, without showing a popup.
        emit recent->aboutToShow();
        QStringList entries;
        for (const QAction* action : recent->actions())
            entries << action->text() + (action->isEnabled() ? "" : " (greyed)");
        return entries;
    };
    // With no sessions known, the menu holds one disabled entry in place of a list.
    EXPECT_EQ(shown(), QStringList{"(none) (greyed)"});
    storeOne(QStringLiteral("5"));
    saveAs(QStringLiteral("one.tabulon"));
    saveAs(QStringLiteral("two.tabulon"));
    // Both files come from the same session saved twice; the later save stands first. The
    // ampersand makes the number the entry's access key.
    EXPECT_EQ(shown(), (QStringList{"&1 two.tabulon", "&2 one.tabulon"}));
    // Chosen again, a session moves to the top; a file that is gone is greyed out.
    m_answer = SaveChangesAnswer::Discard;
    // Index 1 is "&2 one.tabulon", as the call of shown() just above left the menu.
    recent->actions().at(1)->trigger();
    EXPECT_EQ(form().sessionPath(), file(QStringLiteral("one.tabulon")).toStdString());
    // The entry for the removed file keeps its place and is only disabled, which is noticed at the
    // next aboutToShow.
    QFile::remove(file(QStringLiteral("two.tabulon")));
    EXPECT_EQ(shown(), (QStringList{"&1 one.tabulon", "&2 two.tabulon (greyed)"}));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(SessionWindowTest, CloseAsksOnlyWhenStoredWorkWouldBeLost)
{
    struct Case
    {
        const char* name;
        bool store;
        std::optional<SaveChangesAnswer> answer; // nullopt: no question expected
        bool closes;
    };
    const Case cases[] = {
        {"EmptyList", false, std::nullopt, true},
        {"Cancel", true, SaveChangesAnswer::Cancel, false},
        {"Discard", true, SaveChangesAnswer::Discard, true},
        {"SaveToTheFile", true, SaveChangesAnswer::Save, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Program for each case: closing ends its session, and a list filled by one case
        // would change whether the next one is asked.
        Program program;
        QStringList asked;
        program.desktopDialogs().setQuestionHook([&asked, &c](const QString& question) {
            asked << question;
            // In the case that expects no question, an unexpected one is answered with Cancel. The
            // window then stays open, and the check of its visibility fails along with the count.
            return c.answer.value_or(SaveChangesAnswer::Cancel);
        });
        // The session has no file yet, so answering Save leads on to the file dialog, which gets
        // its name here.
        program.desktopDialogs().setFileHook(
            [this](DesktopDialogs::FileMode, const QString&, const QString&,
                   const QString&) -> std::optional<QString> { return file("close.tabulon"); });
        program.mainWindow().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainWindow()));
        // Set in all cases, also in EmptyList: a value that is only in the editor must not bring
        // up the question.
        program.form().SGMatrix.setCell(0, 0, "3");
        if (c.store)
            program.mainWindow().findChild<QPushButton*>(QStringLiteral("BtnAdd"))->click();
        // Takes away what an earlier case may have saved, so that the check for the file below
        // speaks of this case alone.
        QFile::remove(file("close.tabulon"));

        program.mainWindow().close();
        EXPECT_EQ(asked.size(), c.answer ? 1 : 0);
        EXPECT_EQ(program.mainWindow().isVisible(), !c.closes);
        // After a close the entry is still in the list but its value is gone. With Cancel the
        // value is still there, and with EmptyList there is no entry, so both sides are false.
        EXPECT_EQ(program.form().LVMatrix.count() > 0 && !program.form().LVMatrix.item(0)->value(),
                  c.closes && c.store); // FormDestroy ran
        // An empty optional compares unequal to Save, so EmptyList expects no file as well.
        EXPECT_EQ(QFile::exists(file("close.tabulon")), c.answer == SaveChangesAnswer::Save);
        // After Cancel the window is still open. Answering Discard lets it close before the
        // Program goes out of scope.
        if (!c.closes) {
            program.desktopDialogs().setQuestionHook(
                [](const QString&) { return SaveChangesAnswer::Discard; });
            program.mainWindow().close();
        }
    }
}

TEST_F(SessionWindowTest, DroppedSessionFileOpensAfterTheQuestion)
{
    storeOne(QStringLiteral("7"));
    saveAs(QStringLiteral("drop.tabulon"));
    // The file holds one entry and the list now two, so a count of 1 after the drop shows that the
    // file's list replaced this one.
    click("BtnAdd");
    ASSERT_EQ(form().LVMatrix.count(), 2);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file("drop.tabulon"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_answer = SaveChangesAnswer::Discard;
    m_asked.clear();
    QApplication::sendEvent(&window(), &drop);
    // Runs whatever the drop left waiting in the event queue before the results are checked.
    QApplication::processEvents();
    EXPECT_EQ(m_asked, QStringList{"Save changes to the session?"});
    EXPECT_EQ(form().LVMatrix.count(), 1);
    EXPECT_EQ(shownCaption(), "drop.tabulon - Tabulon 1.4");
}

// A drop takes no focus from a cell being edited either: answered with Save, the question before
// the dropped session opens saves what the cell shows.
TEST_F(SessionWindowTest, SavingBeforeADroppedSessionTakesAnOpenEdit)
{
    storeOne(QStringLiteral("7"));
    saveAs(QStringLiteral("first.tabulon"));
    click("BtnAdd"); // a change that makes the question come
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(0, 0));
    typeText(grid(), QStringLiteral("99"));
    // Without an open editor the test would pass through the drop with nothing uncommitted and
    // prove nothing.
    ASSERT_NE(QApplication::focusWidget(), grid()) << "typing did not open the cell editor";

    QMimeData data;
    // The dropped file is the session's own file, which at this point holds "7" and one entry.
    // Finding "99" and two entries after the drop is possible only if the save came first and took
    // in the open edit.
    data.setUrls({QUrl::fromLocalFile(file("first.tabulon"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_answer = SaveChangesAnswer::Save;
    m_asked.clear();
    QApplication::sendEvent(&window(), &drop);
    QApplication::processEvents();
    EXPECT_EQ(m_asked, QStringList{"Save changes to the session?"});
    EXPECT_EQ(cell(0, 0), "99"); // saved, then opened again
    EXPECT_EQ(form().LVMatrix.count(), 2);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(SessionWindowTest, OnlyOneLocalSessionFileCountsAsADrop)
{
    // The mime data lives only for the call, so the result is taken out as a value.
    const auto dropped = [](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        return MainWindow::droppedSession(&data);
    };
    const QUrl session = QUrl::fromLocalFile(QStringLiteral("/home/a/m.tabulon"));
    EXPECT_EQ(dropped({session}), "/home/a/m.tabulon");
    // The ending is matched without regard to case, while the path comes back spelled as it was
    // given.
    EXPECT_EQ(dropped({QUrl::fromLocalFile(QStringLiteral("/home/a/M.TABULON"))}),
              "/home/a/M.TABULON");
    EXPECT_EQ(dropped({QUrl::fromLocalFile(QStringLiteral("/home/a/m.csv"))}), "");
    // Two addresses are refused even when both name the same file.
    EXPECT_EQ(dropped({session, session}), "");
    // The ending alone is not enough: the address must be a local file.
    EXPECT_EQ(dropped({QUrl(QStringLiteral("https://example.org/m.tabulon"))}), "");
    EXPECT_EQ(MainWindow::droppedSession(nullptr), "");
}

TEST_F(SessionWindowTest, RefusedStartFileShowsTheErrorAndLeavesTheWindowEmpty)
{
    QFile bad(file("bad.tabulon"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{\"format\": \"tabulon-session\", \"version\": 9}");
    // Closing writes out the buffered text; openSession would otherwise read an empty or partial
    // file.
    bad.close();
    window().openSession(file("bad.tabulon"));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].message, "Cannot open \"bad.tabulon\". This session was written by a "
                                   "newer version of Tabulon.");
    EXPECT_EQ(form().LVMatrix.count(), 0);
    // The refused file must not become the session's file, so its name stays out of the caption.
    EXPECT_EQ(shownCaption(), "Tabulon 1.4");
}

TEST_F(SessionWindowTest, SessionOpenedByPathComesBackWholeAndRelativePathsAreResolved)
{
    storeOne(QStringLiteral("2,5"));
    saveAs(QStringLiteral("start.tabulon"));
    click("BtnAdd");
    m_answer = SaveChangesAnswer::Discard;
    const QString previous = QDir::currentPath();
    // The current directory belongs to the whole process, so it is put back right after the call.
    // The path checked at the end must therefore have been made absolute while the session was
    // being opened.
    QDir::setCurrent(m_folder.path());
    window().openSession(QStringLiteral("start.tabulon"));
    QDir::setCurrent(previous);
    EXPECT_TRUE(m_errors.empty());
    ASSERT_EQ(form().LVMatrix.count(), 1);
    // Typed with a decimal comma, the number reads with a point once the session is opened again.
    EXPECT_EQ(cell(0, 0), "2.5");
    EXPECT_EQ(QString::fromStdString(form().sessionPath()), file("start.tabulon"));
}

// Outside texts are shown as they are, tags and all: the name of a session file, the name of a
// matrix stored in it, a cell text, in the list, the caption, the tool tips and an error box.
TEST_F(SessionWindowTest, TagsInFileMatrixAndCellTextsAreShownAsTheyAre)
{
    const QString name = QStringLiteral("<b>A</b> <img src=\"x.png\">");
    typeCell(0, 0, QStringLiteral("3"));
    form().EditName.setText(name.toStdString());
    click("BtnAdd");
    typeCell(0, 0, QStringLiteral("<i>3</i>"));
    saveAs(QStringLiteral("<i>s.tabulon"));
    click("BtnAdd");
    m_answer = SaveChangesAnswer::Discard;
    window().openSession(file(QStringLiteral("<i>s.tabulon")));
    ASSERT_TRUE(m_errors.empty()) << m_errors[0].message.toStdString();

    EXPECT_EQ(shownCaption(), "<i>s.tabulon - Tabulon 1.4");
    auto* list = widget<QTreeView>("LVMatrix");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), name);
    // Gives the text a user would see in a tool tip. Qt renders a tip as HTML when it looks like
    // rich text, so an unescaped "<i>3</i>" would come out as "3" and fail the comparison.
    const auto shownAsRichText = [](const QString& tip) {
        QTextDocument document;
        document.setHtml(tip);
        return Qt::mightBeRichText(tip) ? document.toPlainText() : tip;
    };
    const QModelIndex first = grid()->model()->index(0, 0);
    EXPECT_EQ(shownAsRichText(first.data(Qt::ToolTipRole).toString()), "<i>3</i>");
    grid()->setCurrentIndex(first);
    const auto* status = widget<QLabel>("StatusCell");
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_TRUE(status->text().contains(QStringLiteral("<i>3</i>")))
        << status->text().toStdString();
    EXPECT_EQ(shownAsRichText(status->toolTip()), status->text());

    // The error box itself, not its hook: a folder "<b>bold</b>.tabulon" is no session.
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("<b>bold</b>.tabulon")));
    m_program.errorBox().setHook(nullptr);
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // Declared after the variables the lambda writes to, so it is destroyed before them. If no box
    // opens, that cancels the pending call, which would otherwise touch dead locals.
    const QObject context;
    // Has to be queued before openSession, which does not return while the modal box is open. The
    // box's own event loop runs the lambda, and accept() ends that loop.
    QTimer::singleShot(0, &context, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        format = box->textFormat();
        box->accept();
    });
    // The slash in "</b>" splits the name: mkpath made a folder "<b>bold<" with a folder
    // "b>.tabulon" in it. The path opened here is the inner one.
    window().openSession(file(QStringLiteral("<b>bold</b>.tabulon")));
    EXPECT_EQ(shown, QStringLiteral("Cannot read \"%1\": it is not a regular file.")
                         .arg(file(QStringLiteral("<b>bold</b>.tabulon"))));
    EXPECT_EQ(format, Qt::PlainText);
}

// A file whose name is not UTF-8 opens by its bytes; the caption shows the odd byte escaped.
TEST_F(SessionWindowTest, FileNameThatIsNotUtf8OpensAndShowsEscaped)
{
    storeOne(QStringLiteral("4"));
    saveAs(QStringLiteral("plain.tabulon"));
    const std::string folder = QFile::encodeName(m_folder.path()).toStdString();
    // Renamed with the C function because the byte E9 followed by a dot is not valid UTF-8, and a
    // QString cannot carry it unchanged. openSessionFile below takes the path as bytes for the
    // same reason.
    ASSERT_EQ(::rename((folder + "/plain.tabulon").c_str(), (folder + "/lat\xE9.tabulon").c_str()),
              0);
    m_answer = SaveChangesAnswer::Discard;
    window().openSessionFile(folder + "/lat\xE9.tabulon");
    EXPECT_TRUE(m_errors.empty()) << m_errors[0].message.toStdString();
    EXPECT_EQ(form().sessionPath(), folder + "/lat\xE9.tabulon");
    EXPECT_EQ(shownCaption(), "lat\\xE9.tabulon - Tabulon 1.4");
    // As the desktop's dialogs and drops give it: decoded, with U+FFFD for the byte.
    window().openSession(QFile::decodeName(QByteArray::fromStdString(folder + "/lat\xE9.tabulon")));
    // The decoded name no longer holds the byte E9, so encoding it again does not give the file's
    // name. No error here means that the file was found all the same.
    EXPECT_TRUE(m_errors.empty()) << m_errors[0].message.toStdString();
}

TEST(CommandLineTest, AnswersHelpVersionAndWrongLinesAndTakesOneFile)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> arguments;
        // nullopt means that the program goes on to start; a number means that it ends with that
        // exit code.
        std::optional<int> exitCode;
        // Only the beginning is compared, so an empty string matches whatever output there is.
        QString outputStart;
        QByteArray sessionFile;
    };
    // The values after -platform and -style belong to those options and must not be taken for a
    // session file: "offscreen" is passed over and "w.tabulon" is the file.
    const Case cases[] = {
        {"Nothing", {"tabulon"}, std::nullopt, "", ""},
        {"File", {"tabulon", "work.tabulon"}, std::nullopt, "", "work.tabulon"},
        {"QtOption",
         {"tabulon", "-platform", "offscreen", "w.tabulon"},
         std::nullopt,
         "",
         "w.tabulon"},
        {"Help", {"tabulon", "--help"}, 0, "Usage: ", ""},
        {"Version", {"tabulon", "--version"}, 0, "Tabulon 1.4.0.14\n", ""},
        {"ShortVersion", {"tabulon", "-v"}, 0, "Tabulon 1.4.0.14\n", ""},
        {"TwoFiles",
         {"tabulon", "a.tabulon", "b.tabulon"},
         1,
         "Only one session can be opened at a time.",
         ""},
        {"Unknown", {"tabulon", "--colour"}, 1, "Unknown option 'colour'.", ""},
        // Names are bytes: one that is not UTF-8 comes through as it is.
        {"NotUtf8", {"tabulon", "lat\xE9.tabulon"}, std::nullopt, "", "lat\xE9.tabulon"},
        {"NotUtf8AfterAnOption",
         {"tabulon", "-style", "a\xFE", "a\xFF"},
         std::nullopt,
         "",
         "a\xFF"},
    };
    const QString version = QCoreApplication::applicationVersion();
    // The version output is built from this application-wide value. It is set for the table's
    // expectations and put back after the loop, so that other tests see what was there before.
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kFileVersion));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.exitCode, c.exitCode);
        EXPECT_EQ(line.output.left(c.outputStart.size()), c.outputStart);
        EXPECT_EQ(line.sessionFile, c.sessionFile);
    }
    QCoreApplication::setApplicationVersion(version);
}

} // namespace
} // namespace shell::testing
