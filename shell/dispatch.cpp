#include "shell/dispatch.h"

#include "main/form/escaped_error.h"

#include <QApplication>
#include <QGuiApplication>

namespace shell {
namespace {

class DepthCount
{
public:
    explicit DepthCount(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthCount() { --m_depth; }
    DepthCount(const DepthCount&) = delete;
    DepthCount& operator=(const DepthCount&) = delete;

private:
    int& m_depth;
};

class BusyCursor
{
public:
    explicit BusyCursor(bool active) : m_active(active)
    {
        if (m_active)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_active;
};

} // namespace

void Dispatcher::run(const std::function<void()>& handler, Cursor cursor)
{
    if (m_shutDown || !handler)
        return;
    const DepthCount depth(m_depth);
    const BusyCursor busyCursor(cursor == Cursor::Busy);
    try {
        handler();
    } catch (...) {
        // A cancelled command has already put its state back: nothing to tell.
        const workspace::EscapedError escaped = workspace::describeEscapedError();
        if (escaped.kind != workspace::EscapedError::Kind::Cancel) {
            report(escaped.message);
        }
    }
}

void Dispatcher::report(const char* message) noexcept
{
    try {
        // The default error box is titled with the application's name.
        m_errorBox.show(QGuiApplication::applicationDisplayName(), QString::fromUtf8(message));
    } catch (...) {
        // Out of memory for the box itself: there is nothing left to tell the user with.
    }
}

} // namespace shell
