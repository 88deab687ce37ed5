// The one way from a widget's event into the workspace. Every signal of the window runs its
// handler through Dispatcher::run, which catches whatever escapes the handler and shows it in
// the default error box; the program then takes the next event with the workspace's state as
// the handler left it. Nothing escapes into Qt's event loop.
#pragma once

#include "shell/error_box.h"

#include <functional>

namespace shell {

class Dispatcher
{
public:
    // Handlers that may take a while (they read or write the whole editor) run under the busy
    // cursor; quick ones (typing a cell, a timer tick) do not, so the cursor does not flicker.
    enum class Cursor
    {
        Normal,
        Busy
    };

    explicit Dispatcher(ErrorBox& errorBox) : m_errorBox(errorBox) {}
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Runs handler unless dispatching has been shut down. Shows the message of what escapes:
    // FloatingPointError, ConversionError and std::exception by their what(), anything else
    // as "Unknown error"; a Cancelled command is no error and shows nothing.
    void run(const std::function<void()>& handler, Cursor cursor = Cursor::Normal);

    // True while a handler runs (also during a modal box that the handler opened).
    bool busy() const { return m_depth > 0; }

    // Stops all further dispatching; the window calls it when it is taken down.
    void shutDown() { m_shutDown = true; }
    bool stopped() const { return m_shutDown; }

private:
    void report(const char* message) noexcept;

    ErrorBox& m_errorBox;
    int m_depth = 0;
    bool m_shutDown = false;
};

} // namespace shell
