#include "temp_folder.h"
#include "workspace_fixture.h"

#include "main/files/file_io.h"
#include "main/session/document.h"

#include <algorithm>
#include <bit>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace workspace {
namespace {

class SessionCommandsTest : public WorkspaceTest
{
protected:
    // Two stored items and a 2 x 2 editor with a text that is no number.
    void fillSession()
    {
        // The -0 is there because state() compares bits, so a sign lost in the file would show.
        type(Texts{{"1", "-0"}, {"abc", "4,5"}});
        form->EditName.setText("A");
        form->BtnAddClick();
        typeSingle(-0.0);
        form->EditName.setText("s");
        form->BtnAddClick();
        // Not square, so that the list's Width and Height tell columns from rows.
        type(Texts{{"1", "2", "3"}});
        form->EditName.setText("row");
        form->BtnAddClick();
        // The editor is left with an empty cell and with texts such as "x y" and "1e3", which must
        // come back exactly as typed and not as numbers.
        type(Texts{{"7", "x y"}, {"", "1e3"}});
        // Both settings matter later: tests check the box again or type another eps, and expect
        // that to count as a change.
        form->CBAutoEPS.setChecked(false);
        form->EditEPS.setText("0,5");
    }

    // Saves through Save As under name (as typed into the dialog).
    void saveAs(const std::string& name)
    {
        // The answer has to be in place before the click, because the dialog is asked for during
        // the call.
        platform.answerSaveFile(folder.file(name));
        form->SaveSessionAs1Click();
    }

    // With unsaved changes, the question about them comes before the file dialog, so tests in that
    // state set answerSaveChanges first.
    void openFile(const std::string& name)
    {
        platform.answerOpenFile(folder.file(name));
        form->OpenSession1Click();
    }

    // Everything a session holds, as text for comparison.
    std::string state() const { return stateOf(*form); }
    // Static and given the form, so that it can also describe a second window. It covers the list,
    // the visible editor cells and the settings. Operands, the pending operation, undo and the
    // selection are not part of it, and tests that depend on them check them separately.
    static std::string stateOf(const TFormMain& f)
    {
        std::string text;
        for (int i = 0; i < f.LVMatrix.count(); ++i) {
            const ListItem& item = *f.LVMatrix.item(i);
            text +=
                item.caption() + "|" + item.subItems().at(0) + "x" + item.subItems().at(1) + "|";
            const mathmatrix::MatrixObject* value = item.value();
            if (value->Kind == mathmatrix::kKindSingle) {
                // The bits are written and not a decimal text, so that -0 differs from 0 and a
                // change in the last digit is seen.
                text += std::to_string(std::bit_cast<std::uint64_t>(
                    static_cast<const mathmatrix::MatrixSingle*>(value)->Value));
            } else {
                for (const auto& row : entriesOf(value))
                    for (double x : row)
                        text += std::to_string(std::bit_cast<std::uint64_t>(x)) + ",";
            }
            text += "\n";
        }
        // Goes only as far as the current size. Texts left in cells outside it do not appear until
        // the editor is enlarged.
        for (int r = 0; r < f.CSpinEditMatrixRows.value(); ++r)
            for (int c = 0; c < f.CSpinEditMatrixCols.value(); ++c) {
                // The brackets keep neighbouring cells apart: without them "1", "23" and "12", "3"
                // would give the same text.
                text += '[';
                text += f.SGMatrix.cell(c, r);
                text += ']';
            }
        text += f.CBSingle.checked() ? " single" : " matrix";
        text += f.CBAutoEPS.checked() ? " auto " : " manual ";
        text += f.EditEPS.text();
        return text;
    }

    TempFolder folder;
};

TEST_F(SessionCommandsTest, SavedSessionOpensInAFreshWindowAsItWas)
{
    fillSession();
    const std::string before = state();
    saveAs("work");
    EXPECT_TRUE(platform.errors().empty()) << platform.errors().at(0);
    // Comparing the whole folder shows two things: the typed name "work" gained its extension, and
    // no helper file stayed behind.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"work.tabulon"});
    EXPECT_EQ(form->sessionPath(), folder.file("work.tabulon"));
    EXPECT_FALSE(form->sessionModified());

    // A second window with its own platform starts empty, so what it shows can only come from the
    // file.
    MemoryPlatform otherPlatform;
    TFormMain other(otherPlatform);
    otherPlatform.answerOpenFile(folder.file("work.tabulon"));
    other.OpenSession1Click();
    EXPECT_TRUE(otherPlatform.errors().empty());
    EXPECT_EQ(stateOf(other), before);
    EXPECT_EQ(other.sessionPath(), folder.file("work.tabulon"));
    EXPECT_FALSE(other.sessionModified());
}

TEST_F(SessionCommandsTest, SaveAsKeepsATypedExtensionAndSuggestsTheFile)
{
    fillSession();
    saveAs("work.json");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"work.json"});
    // Without a session file, a default name is suggested; once there is one, its full path takes
    // over.
    EXPECT_EQ(platform.lastSuggested(), "Session.tabulon");
    form->SaveSessionAs1Click(); // the dialog answers the same path again
    EXPECT_EQ(platform.lastSuggested(), folder.file("work.json"));
}

TEST_F(SessionCommandsTest, SaveWritesToTheSessionFileWithoutAsking)
{
    fillSession();
    saveAs("work.tabulon");
    // fillSession() cleared this box, so checking it is a real change.
    form->CBAutoEPS.setChecked(true);
    EXPECT_TRUE(form->sessionModified());
    platform.clearAsked();
    // Should Save ask for a name after all, it would get a cancel, and the session would stay
    // modified.
    platform.answerSaveFile(std::nullopt);
    form->SaveSesion1Click();
    EXPECT_TRUE(platform.asked().empty());
    EXPECT_FALSE(form->sessionModified());
    EXPECT_NE(folder.read("work.tabulon").find("\"auto\": true"), std::string::npos);
}

TEST_F(SessionCommandsTest, FirstSaveAsksForANameAndCancelWritesNothing)
{
    fillSession();
    platform.answerSaveFile(std::nullopt);
    form->SaveSesion1Click();
    EXPECT_EQ(platform.asked(), std::vector<std::string>{"Save Session As"});
    EXPECT_TRUE(folder.entries().empty());
    // A cancelled dialog must not clear the mark for unsaved changes, or they could later be
    // dropped without a question.
    EXPECT_TRUE(form->sessionModified());
}

TEST_F(SessionCommandsTest, OpenStartsAFreshCalculation)
{
    fillSession();
    saveAs("work.tabulon");
    // Builds up everything an open has to clear: a first operand with a pending operation, a
    // further calculation and a selected item.
    type(Rows{{1, 2}, {3, 4}});
    form->BtnPlusClick();
    form->BtnTranClick();
    form->LVMatrix.userSelect(form->LVMatrix.item(0));
    // Guards the test itself, since the null check after the open would prove nothing if there had
    // been no operand before it.
    ASSERT_NE(form->firstOperand(), nullptr);
    // The editor has changed since the save, so the open first asks about the changes.
    platform.answerSaveChanges(SaveChangesAnswer::Discard);
    openFile("work.tabulon");
    EXPECT_EQ(form->firstOperand(), nullptr);
    EXPECT_EQ(form->secondOperand(), nullptr);
    EXPECT_EQ(form->pendingOperation(), Operation::None);
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_EQ(form->redoValue(), nullptr);
    EXPECT_EQ(form->selectedItem(), nullptr);
    EXPECT_EQ(captions(), (std::vector<std::string>{"A", "s", "row"}));
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Pending), "");
    EXPECT_EQ(shown(), (Texts{{"7", "x y"}, {"", "1e3"}}));
}

TEST_F(SessionCommandsTest, OpenReplacesTextsOutsideTheEditorToo)
{
    fillSession();
    saveAs("work.tabulon");
    // Larger than the 2 x 2 editor in the file, so five of these texts lie outside the area that
    // the file describes.
    type(Texts{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    platform.answerSaveChanges(SaveChangesAnswer::Discard);
    openFile("work.tabulon");
    // Enlarging the editor uncovers the cells beyond the file's 2 x 2. They must be empty and not
    // show the 3, 6, 7, 8 and 9 typed before the open.
    form->CSpinEditMatrixRows.setValue(3);
    form->CSpinEditMatrixCols.setValue(3);
    EXPECT_EQ(shown(), (Texts{{"7", "x y", ""}, {"", "1e3", ""}, {"", "", ""}}));
}

TEST_F(SessionCommandsTest, RepeatedNamesOpenAsTheyWereSaved)
{
    // Renaming in place takes the text as typed, a repeated name too; such a list saves and
    // opens as it was, not as A, A1.
    form->EditName.setText("A");
    form->BtnAddClick();
    form->EditName.setText("B");
    form->BtnAddClick();
    form->LVMatrix.userRename(form->LVMatrix.item(1), "A");
    saveAs("twice.tabulon");
    openFile("twice.tabulon");
    EXPECT_EQ(captions(), (std::vector<std::string>{"A", "A"}));
    // Add still makes a name unique among them.
    form->EditName.setText("A");
    form->BtnAddClick();
    EXPECT_EQ(captions(), (std::vector<std::string>{"A", "A", "A1"}));
}

TEST_F(SessionCommandsTest, NamesOpenExactlyAsTheFileHoldsThem)
{
    // The file already holds an A1 after two items named A. If opening made names unique as Add
    // does, the second A would become A1 and push the real A1 to yet another name.
    folder.write("names.tabulon",
                 R"({"format": "tabulon-session", "version": 1, "matrices": [
                    {"name": "A", "single": 1}, {"name": "A", "single": 2},
                    {"name": "A1", "single": 3}, {"name": "", "single": 4}],
                    "editor": {"rows": 1, "cols": 1, "single": true, "cells": [["4"]]},
                    "removeLessThan": {"auto": true, "eps": "0,000001"}})");
    openFile("names.tabulon");
    EXPECT_EQ(captions(), (std::vector<std::string>{"A", "A", "A1", ""}));
    EXPECT_TRUE(form->CBSingle.checked());
    EXPECT_TRUE(form->CBSingle.enabled());
}

// Every kind of refusal leaves the list, the editor, the settings and the calculation as they
// were, and says in the error box which file and what is wrong.
TEST_F(SessionCommandsTest, RefusedFilesChangeNothing)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::string message;
    };
    const std::string good = R"({"format": "tabulon-session", "version": 1, "matrices": [],
"editor": {"rows": 1, "cols": 1, "single": false, "cells": [["1"]]},
"removeLessThan": {"auto": true, "eps": "0,000001"}})";
    // The newer file holds a text where the matrices should be, so the expected message also
    // proves that the version is judged before the content. In the short file the row with 3 of
    // its 4 entries stands on the third line, the one the message names.
    const std::vector<Case> cases = {
        {"other.tabulon", R"({"name": "a spreadsheet"})",
         "Cannot open \"other.tabulon\". This is not a Tabulon session."},
        {"newer.tabulon",
         R"({"format": "tabulon-session", "version": 2, "matrices": "in a new shape"})",
         "Cannot open \"newer.tabulon\". This session was written by a newer version of "
         "Tabulon."},
        {"cut.tabulon", good.substr(0, good.size() / 2),
         "Cannot open \"cut.tabulon\". Line 2: the session ends too early; the file may be cut "
         "off."},
        {"short.tabulon",
         R"({"format": "tabulon-session", "version": 1,
"matrices": [{"name": "B", "rows": 1, "cols": 4, "entries": [
[1, 2, 3]]}],
"editor": {"rows": 1, "cols": 1, "single": false, "cells": [["1"]]},
"removeLessThan": {"auto": true, "eps": "0,000001"}})",
         "Cannot open \"short.tabulon\". Line 3: a matrix row has 3 entries, 4 expected."},
    };
    fillSession();
    saveAs("work.tabulon");
    // Makes the window differ from the saved file and starts a sum, so that a refused open has
    // both something to overwrite and a calculation to lose.
    type(Rows{{5}});
    form->BtnPlusClick();
    const std::string before = state();
    // Kept as a pointer, because the operand must remain the same object and not merely an equal
    // one.
    const auto* first = form->firstOperand();
    // A refused open leaves the changes unsaved, so the question is due again in each round;
    // Discard lets the open go on to the file.
    platform.answerSaveChanges(SaveChangesAnswer::Discard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(c.name, c.content);
        platform.clearErrors();
        openFile(c.name);
        ASSERT_EQ(platform.errors().size(), 1u);
        EXPECT_EQ(platform.errors()[0], c.message);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(form->firstOperand(), first);
        EXPECT_EQ(form->pendingOperation(), Operation::Sum);
        // The path must stay too, or the next Save would write over the file that was refused.
        EXPECT_EQ(form->sessionPath(), folder.file("work.tabulon"));
    }
    platform.clearErrors();
    openFile("missing.tabulon");
    ASSERT_EQ(platform.errors().size(), 1u);
    // A file that cannot be opened is named with its full path, while the messages about content
    // above give the file name alone.
    EXPECT_EQ(platform.errors()[0],
              "Cannot open \"" + folder.file("missing.tabulon") + "\": No such file or directory.");
    EXPECT_EQ(state(), before);
}

TEST_F(SessionCommandsTest, CancelledOpenAndSaveChangeNothing)
{
    fillSession();
    saveAs("work.tabulon");
    const std::string saved = folder.read("work.tabulon");
    type(Rows{{9}});
    const std::string before = state();

    // Stays in force for the rest of the test, so it stops the open further down as well as this
    // save.
    platform.cancelAfter(0);
    form->SaveSesion1Click();
    EXPECT_EQ(folder.read("work.tabulon"), saved);
    // The file keeps its old content and no half-written file is left beside it.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"work.tabulon"});
    EXPECT_TRUE(form->sessionModified());

    platform.answerSaveChanges(SaveChangesAnswer::Discard);
    openFile("work.tabulon");
    EXPECT_EQ(state(), before);
    // A cancel is the user's choice and must not be reported as an error.
    EXPECT_TRUE(platform.errors().empty());
}

// A session of megabytes: the open reports its progress as the file is read, from the
// first window on, not only at its start and end.
TEST_F(SessionCommandsTest, OpenShowsProgressThroughTheReading)
{
    // The 90,000 numbers go into the file twice, as entries of M and as texts of the editor, which
    // takes it past the 1 MiB required below.
    form->CSpinEditMatrixRows.setValue(300);
    form->CSpinEditMatrixCols.setValue(300);
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 300; ++c)
            form->SGMatrix.setCell(c, r, std::to_string(r * 1000 + c) + ",125");
    form->EditName.setText("M");
    form->BtnAddClick();
    saveAs("big.tabulon");
    const std::size_t bytes = folder.read("big.tabulon").size();
    ASSERT_GT(bytes, std::size_t{1} << 20);

    std::vector<double> fractions;
    platform.watchProgress([&fractions](double fraction) { fractions.push_back(fraction); });
    platform.answerSaveChanges(SaveChangesAnswer::Discard);
    openFile("big.tabulon");
    ASSERT_TRUE(platform.errors().empty()) << platform.errors().front();
    // A report for each window of the file, rising steadily.
    const auto within = [&](double low, double high) {
        // Both ends are left out, so reports of exactly 0, 0.5 or 1 do not count. The checks below
        // therefore need reports from within each half.
        return std::count_if(fractions.begin(), fractions.end(),
                             [&](double f) { return f > low && f < high; });
    };
    // The division rounds down, so a last window that is only partly filled needs no report of its
    // own.
    EXPECT_GE(fractions.size(), bytes / kSessionWindowBytes);
    EXPECT_GT(within(0.0, 0.5), 2);
    EXPECT_GT(within(0.5, 1.0), 2);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
}

TEST_F(SessionCommandsTest, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    fillSession();
    saveAs("work.tabulon");
    const std::string saved = folder.read("work.tabulon");
    form->EditEPS.setText("0,25");

    // A disk that fills up mid-write, as the file size limit makes it (also for root).
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
    // write fails with an error instead, and that is the message expected below.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    form->SaveSesion1Click();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Limit and handler are restored before the next assertion, because a failing ASSERT leaves
    // the function at once and later tests would inherit them.
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(platform.errors().size(), 1u);
    EXPECT_EQ(platform.errors()[0],
              "Cannot write \"" + folder.file("work.tabulon") + "\": File too large.");
    // The old content must survive whole, which rules out emptying the file before the new content
    // is written.
    EXPECT_EQ(folder.read("work.tabulon"), saved);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"work.tabulon"});
    EXPECT_TRUE(form->sessionModified());

    platform.clearErrors();
    // The folder "gone" does not exist, so this save fails before there is a file to write to.
    saveAs("gone/work.tabulon");
    ASSERT_EQ(platform.errors().size(), 1u);
    EXPECT_EQ(platform.errors()[0], "Cannot write \"" + folder.file("gone/work.tabulon") +
                                        "\": No such file or directory.");
    // After a failed Save As the session still belongs to its former file.
    EXPECT_EQ(form->sessionPath(), folder.file("work.tabulon"));
}

TEST_F(SessionCommandsTest, ReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into a read-only folder";
    fillSession();
    saveAs("work.tabulon");
    const std::string saved = folder.read("work.tabulon");
    form->EditEPS.setText("0,25");
    // Takes the write permission from the folder and not from the file. The file itself could
    // still be written, but no entry could be created or replaced beside it, and the message
    // therefore names the folder. The mode is set back right after the save, since nothing could
    // be removed from the folder either while it stays at 0500.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0500), 0);
    form->SaveSesion1Click();
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(platform.errors(),
              std::vector<std::string>{"Cannot write \"" + folder.file("work.tabulon") +
                                       "\": its folder \"" + folder.path() +
                                       "\" is not writable (Permission denied)."});
    EXPECT_EQ(folder.read("work.tabulon"), saved);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"work.tabulon"});
}

TEST_F(SessionCommandsTest, SaveAsksBeforeReplacingAReadOnlySession)
{
    fillSession();
    saveAs("work.tabulon");
    const std::string saved = folder.read("work.tabulon");
    // The folder stays writable, so the file can be replaced in spite of its own mode, and that is
    // why Save has to ask.
    ASSERT_EQ(::chmod(folder.file("work.tabulon").c_str(), 0444), 0);
    form->EditEPS.setText("0,25");
    platform.clearAsked();
    // No answer to the confirmation has been set yet; the platform then says no, as the unchanged
    // file below shows.
    form->SaveSesion1Click();
    EXPECT_EQ(platform.asked(),
              std::vector<std::string>{"work.tabulon is read-only. Replace it anyway?"});
    EXPECT_EQ(folder.read("work.tabulon"), saved);
    EXPECT_TRUE(form->sessionModified());

    platform.answerConfirm(true);
    form->SaveSesion1Click();
    EXPECT_FALSE(form->sessionModified());
    EXPECT_NE(folder.read("work.tabulon"), saved);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(folder.file("work.tabulon").c_str(), &status), 0);
    // The mask drops the file type bits. The replaced file must have the old one's mode, so it is
    // still read-only and the next save would ask again.
    EXPECT_EQ(status.st_mode & 0777, 0444u);
    EXPECT_TRUE(platform.errors().empty());
}

// Save writes the file a symbolic link points to; the session keeps the link's name.
TEST_F(SessionCommandsTest, SaveThroughASymbolicLinkWritesTheLinkedFile)
{
    fillSession();
    saveAs("real.tabulon");
    const std::string old = folder.read("real.tabulon");
    // The target is a relative name, which the system looks up from the folder that holds the
    // link.
    ASSERT_EQ(::symlink("real.tabulon", folder.file("link.tabulon").c_str()), 0);
    form->EditEPS.setText("0,25");
    saveAs("link.tabulon");
    EXPECT_TRUE(platform.errors().empty());
    EXPECT_NE(folder.read("real.tabulon"), old);
    EXPECT_NE(folder.read("real.tabulon").find("0,25"), std::string::npos);
    struct stat status
    {
    };
    // lstat describes the link itself, where stat would follow it. This shows that the save did
    // not put a regular file in the link's place.
    ASSERT_EQ(::lstat(folder.file("link.tabulon").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(form->sessionPath(), folder.file("link.tabulon"));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.tabulon", "real.tabulon"}));
}

// A name that is not UTF-8 saves and opens; messages show its odd byte escaped.
TEST_F(SessionCommandsTest, NamesThatAreNotUtf8SaveOpenAndShowEscaped)
{
    fillSession();
    const std::string before = state();
    // The single byte E9 is no valid UTF-8 sequence. The escape ends at the point, because a point
    // is no hexadecimal digit.
    saveAs("lat\xE9.tabulon");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"lat\xE9.tabulon"});
    // The doubled backslash stands for four visible characters, \xE9, in place of the raw byte.
    EXPECT_EQ(platform.lastLongJob(), "Saving the session to lat\\xE9.tabulon");

    MemoryPlatform otherPlatform;
    TFormMain other(otherPlatform);
    otherPlatform.answerOpenFile(folder.file("lat\xE9.tabulon"));
    other.OpenSession1Click();
    EXPECT_TRUE(otherPlatform.errors().empty());
    EXPECT_EQ(stateOf(other), before);
    EXPECT_EQ(otherPlatform.lastLongJob(), "Opening the session lat\\xE9.tabulon");
    EXPECT_EQ(otherPlatform.fileJobs(), 1);

    // This is valid JSON but no session, so the file is read and then refused, and its name
    // appears in an error message.
    folder.write("bad\xFF.tabulon", "[]");
    otherPlatform.answerOpenFile(folder.file("bad\xFF.tabulon"));
    other.OpenSession1Click();
    ASSERT_EQ(otherPlatform.errors().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the message and leaves the reason open.
    EXPECT_EQ(otherPlatform.errors()[0].rfind("Cannot open \"bad\\xFF.tabulon\". ", 0), 0u)
        << otherPlatform.errors()[0];
}

TEST_F(SessionCommandsTest, OpenRefusesAFifoAtOnce)
{
    // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody does
    // so here, so an open without care would hang the test.
    ASSERT_EQ(::mkfifo(folder.file("x.tabulon").c_str(), 0600), 0);
    openFile("x.tabulon");
    EXPECT_EQ(platform.errors(),
              std::vector<std::string>{"Cannot read \"" + folder.file("x.tabulon") +
                                       "\": it is not a regular file."});
    EXPECT_EQ(form->sessionPath(), "");
}

// The question before the session's changes are dropped, by close and by Open, in each case.
TEST_F(SessionCommandsTest, UnsavedChangesQuestion)
{
    struct Case
    {
        const char* name;
        bool storeItem;
        // Applies whether or not the case saved a file before.
        bool changeAfterSave;
        bool saved;                              // a session file exists
        std::optional<SaveChangesAnswer> answer; // nullopt: no question expected
        bool mayClose;
        // Tells whether answering the question on close writes the session file.
        bool fileUpdated;
    };
    // With an empty list no question is due, even though the editor has changed. Choosing Save
    // without a session file leads on to Save As, and as that dialog is cancelled, the window must
    // stay open.
    const Case cases[] = {
        {"EmptyListChangedEditor", false, true, false, std::nullopt, true, false},
        {"NothingChangedSinceSave", true, false, true, std::nullopt, true, false},
        {"SaveToTheSessionFile", true, true, true, SaveChangesAnswer::Save, true, true},
        {"SaveWithoutFileNameCancelled", true, true, false, SaveChangesAnswer::Save, false, false},
        {"Discard", true, true, true, SaveChangesAnswer::Discard, true, false},
        {"Cancel", true, true, true, SaveChangesAnswer::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without files, or the one saved by the case before would pass for its
        // own.
        for (const std::string& name : folder.entries())
            std::remove(folder.file(name).c_str());
        form = std::make_unique<TFormMain>(platform);
        if (c.storeItem) {
            type(Rows{{1}});
            form->BtnAddClick();
        }
        if (c.saved)
            saveAs("s.tabulon");
        // In cases without a session file, this and the later read must give the same result,
        // which counts as not updated.
        const std::string saved = folder.read("s.tabulon");
        if (c.changeAfterSave)
            type(Rows{{2, 3}});
        platform.clearAsked();
        platform.answerSaveFile(std::nullopt);
        // Where no question is expected, the answer is Cancel, so a question asked by mistake
        // would also keep the window from closing.
        platform.answerSaveChanges(c.answer.value_or(SaveChangesAnswer::Cancel));

        const std::string before = state();
        EXPECT_EQ(form->FormCloseQuery(), c.mayClose);
        std::vector<std::string> expected;
        if (c.answer)
            expected.push_back("Save changes to the session?");
        // An empty answer compares unequal to Save, so the cases without a question add nothing
        // here.
        if (c.answer == SaveChangesAnswer::Save && !c.saved)
            expected.push_back("Save Session As");
        EXPECT_EQ(platform.asked(), expected);
        EXPECT_EQ(folder.read("s.tabulon") != saved, c.fileUpdated);
        EXPECT_EQ(state(), before);

        // Open asks the same unless the close saved, and shows its dialog only when the
        // window could have closed.
        std::vector<std::string> openExpected;
        // After SaveToTheSessionFile nothing is left unsaved, so Open goes straight to its own
        // dialog. After SaveWithoutFileNameCancelled the changes are still there, and both
        // questions come again.
        if (c.answer && !(c.answer == SaveChangesAnswer::Save && c.mayClose))
            openExpected = expected;
        if (c.mayClose)
            openExpected.push_back("Open Session");
        platform.clearAsked();
        platform.answerOpenFile(std::nullopt);
        form->OpenSession1Click();
        EXPECT_EQ(platform.asked(), openExpected);
    }
}

TEST_F(SessionCommandsTest, ChangesAreTrackedInTheListTheEditorAndTheSettings)
{
    fillSession();
    saveAs("work.tabulon");
    // The changes run in this order and build on each other. Items are looked up when a change
    // runs and not when the table is built, so after "remove" has taken A away, "rename" works on
    // the item that moved to the front.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"cell", [this] { form->SGMatrix.setCell(0, 0, "8"); }},
        {"size", [this] { form->CSpinEditMatrixCols.setValue(3); }},
        {"add", [this] { form->BtnAddClick(); }},
        {"remove",
         [this] {
             // The button removes the focused item, so the focus has to be set first.
             form->LVMatrix.userFocus(form->LVMatrix.item(0));
             form->BtnRemoveClick();
         }},
        {"rename", [this] { form->LVMatrix.userRename(form->LVMatrix.item(0), "Z"); }},
        {"auto", [this] { form->CBAutoEPS.setChecked(true); }},
        {"eps", [this] { form->EditEPS.setText("1"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Saving clears the mark left by the previous change. Without that, the check after the
        // next change would pass whatever the change did.
        form->SaveSesion1Click();
        ASSERT_FALSE(form->sessionModified());
        change();
        EXPECT_TRUE(form->sessionModified());
    }
    form->SaveSesion1Click();
    // Neither moving the focus nor writing the same text into a cell alters what would be saved,
    // so neither may count as a change.
    form->LVMatrix.userFocus(form->LVMatrix.item(0));
    form->SGMatrix.setCell(0, 0, form->SGMatrix.cell(0, 0)); // the same text again
    EXPECT_FALSE(form->sessionModified());
}

} // namespace
} // namespace workspace
