/*
 * Connects control models to widgets, through a change hook and through caption text.
 */
#include "shell/view_hook.h"

#include <QString>

namespace shell {

void bindView(std::function<void()>& hook, QObject* widget, std::function<void()> update)
{
    hook = std::move(update);
    QObject::connect(widget, &QObject::destroyed, [&hook] { hook = nullptr; });
    hook();
}

QString literalCaption(const std::string& caption)
{
    // A doubled ampersand is drawn as one: "A&B" becomes "A&&B".
    return QString::fromStdString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace shell
