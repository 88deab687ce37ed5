/*
 * Checks what a newly built Program leaves behind (application names, icon, hidden dialogs) and
 * how runGuarded turns the outcome of a start-up body into an exit code and at most one message.
 * The two tests share no objects. The second records the messages through the hook of a local
 * ErrorBox.
 */
#include "shell/program.h"

#include <QTest>

#include <gtest/gtest.h>
#include <stdexcept>

namespace shell {
namespace {

TEST(Program, StartsWithItsNamesAndThreeForms)
{
    Program program;
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Tabulon 1.2"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Tabulon 1.2"));
    EXPECT_EQ(program.mainWindow().windowTitle(), QStringLiteral("Tabulon 1.4"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // The dialogs made at start-up stay hidden; the window is shown by the caller.
    EXPECT_FALSE(program.functionCall().isVisible());
    EXPECT_FALSE(program.aboutBox().isVisible());
    // Showing comes first because windowHandle() is null until the widget has a native window.
    program.mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainWindow()));
    EXPECT_EQ(program.mainWindow().windowHandle()->title(), QStringLiteral("Tabulon 1.4"));
    EXPECT_FALSE(program.functionCall().isVisible());
}

struct GuardedCase
{
    const char* name;
    std::function<int()> body;
    int exitCode;
    const char* message; // nullptr: no box
};

TEST(Program, AFailedStartIsShownAndEndsWithANonZeroCode)
{
    // Covers the three ways a body can end: by returning, by throwing a std::exception, whose
    // what() becomes the message, and by throwing something else, here an int, which carries no
    // text.
    const GuardedCase cases[] = {
        {"normal end", [] { return 0; }, 0, nullptr},
        {"std::exception", []() -> int { throw std::runtime_error("no screen"); }, 1, "no screen"},
        {"anything else", []() -> int { throw 42; }, 1, "Unknown error"},
    };
    for (const GuardedCase& guarded : cases) {
        SCOPED_TRACE(guarded.name);
        ErrorBox box;
        QStringList shown;
        box.setHook([&shown](const QString& title, const QString& message) {
            EXPECT_EQ(title, QStringLiteral("Tabulon 1.2"));
            shown << message;
        });
        // The list is compared as a whole afterwards, so a second box for one failure would fail
        // the case too.
        EXPECT_EQ(runGuarded(box, guarded.body), guarded.exitCode);
        if (guarded.message == nullptr)
            EXPECT_TRUE(shown.isEmpty());
        else
            EXPECT_EQ(shown, QStringList{QString::fromLatin1(guarded.message)});
    }
}

} // namespace
} // namespace shell
