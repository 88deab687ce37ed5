// The modal error message box with one OK button. Both the workspace's ShowError and the
// window's default error box (whatever escapes a handler) go through one ErrorBox, so tests
// can put a recorder in place of the modal box and nothing waits for a person.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace shell {

class ErrorBox
{
public:
    using Hook = std::function<void(const QString& title, const QString& message)>;

    // Centres the box over parent (may be null, and set later).
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    // While a hook is set, show() calls it instead of opening the modal box.
    void setHook(Hook hook) { m_hook = std::move(hook); }

    // Returns when the user has closed the box.
    void show(const QString& title, const QString& message);

private:
    QPointer<QWidget> m_parent;
    Hook m_hook;
};

} // namespace shell
