/*
 * Checks what becomes of an exception that leaves a handler run by the dispatcher, when the busy
 * cursor shows, and that shutting down ends the running of handlers. The fixture hooks the error
 * box, so a message the dispatcher reports lands in two string lists that the tests compare. A
 * handler goes in through run(), and afterwards the dispatcher must be idle with no override
 * cursor left.
 */
#include "main/text/number_text.h"
#include "mathmatrix/errors.h"
#include "shell/dispatch.h"

#include <QApplication>
#include <QGuiApplication>

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace shell {
namespace {

struct Escape
{
    const char* name;
    std::function<void()> handler;
    const char* message; // nullptr: nothing is shown
};

class DispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_errorBox.setHook([this](const QString& title, const QString& message) {
            m_titles << title;
            m_messages << message;
        });
    }

    ErrorBox m_errorBox;
    // Built on m_errorBox, so it must stay declared after it.
    Dispatcher m_dispatcher{m_errorBox};
    QStringList m_titles;
    QStringList m_messages;
};

TEST_F(DispatchTest, WhateverEscapesAHandlerIsShownAndStopsThere)
{
    using mathmatrix::FloatingPointError;
    const Escape cases[] = {
        {"nothing", [] {}, nullptr},
        {"FloatingPointError",
         [] { throw FloatingPointError(FloatingPointError::Fault::DivisionByZero); },
         "Floating point division by zero"},
        {"ConversionError",
         [] { throw workspace::ConversionError("'x' is not a valid floating point value"); },
         "'x' is not a valid floating point value"},
        {"std::logic_error", [] { throw std::logic_error("Unable to divide by zero."); },
         "Unable to divide by zero."},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"Cancelled", [] { throw mathmatrix::Cancelled(); }, nullptr},
        {"an int", [] { throw 7; }, "Unknown error"},
    };
    for (const Escape& escape : cases) {
        SCOPED_TRACE(escape.name);
        m_titles.clear();
        m_messages.clear();
        // The busy cursor is asked for so that the checks below also show it is taken off again
        // when the handler throws, not just when it returns.
        EXPECT_NO_THROW(m_dispatcher.run(escape.handler, Dispatcher::Cursor::Busy));
        // Two cases expect silence: the handler that throws nothing, and Cancelled, which is
        // swallowed without a message.
        if (escape.message == nullptr) {
            EXPECT_TRUE(m_messages.isEmpty());
        } else {
            EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(escape.message)});
            EXPECT_EQ(m_titles, QStringList{QGuiApplication::applicationDisplayName()});
        }
        EXPECT_FALSE(m_dispatcher.busy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(DispatchTest, BusyCursorOnlyWhileALongHandlerRuns)
{
    const QCursor* during = nullptr;
    bool busy = false;
    m_dispatcher.run(
        [&] {
            during = QApplication::overrideCursor();
            busy = m_dispatcher.busy();
        },
        Dispatcher::Cursor::Busy);
    ASSERT_NE(during, nullptr);
    EXPECT_TRUE(busy);
    // The pointer still holds the first run's cursor, so null afterwards proves that this handler
    // ran and that a run without the Busy argument sets no cursor.
    m_dispatcher.run([&] { during = QApplication::overrideCursor(); });
    EXPECT_EQ(during, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DispatchTest, NothingRunsAfterShutDown)
{
    int runs = 0;
    m_dispatcher.run([&] { ++runs; });
    m_dispatcher.shutDown();
    m_dispatcher.run([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace shell
