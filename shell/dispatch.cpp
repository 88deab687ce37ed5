#include "shell/dispatch.h"

#include "main/number_text.h"
#include "mathmatrix/errors.h"

#include <QApplication>
#include <QGuiApplication>

#include <exception>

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
    } catch (const mathmatrix::FloatingPointError& error) {
        report(error.what());
    } catch (const workspace::ConversionError& error) {
        report(error.what());
    } catch (const mathmatrix::Cancelled&) {
        // The user asked to stop; the command has already put its state back.
    } catch (const std::exception& error) {
        report(error.what());
    } catch (...) {
        report("Unknown error");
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
