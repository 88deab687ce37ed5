#include "shell/window_settings.h"

#include <QSettings>
#include <QWidget>

namespace shell {
namespace {

const QString kPlaceKey = QStringLiteral("window/geometry");
const QString kCellWidthKey = QStringLiteral("editor/cellWidth");
const QString kExactKey = QStringLiteral("editor/exact");

// The ini format everywhere, so the file reads the same on every desktop and tests can point
// the user's settings folder elsewhere (QSettings::setPath).
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tabulon"),
                     QStringLiteral("Tabulon"));
}

} // namespace

bool restoreWindowPlace(QWidget* window)
{
    const QVariant saved = userSettings().value(kPlaceKey);
    if (!saved.canConvert<QByteArray>())
        return false;
    const QByteArray place = saved.toByteArray();
    return !place.isEmpty() && window->restoreGeometry(place);
}

void saveWindowPlace(const QWidget* window)
{
    userSettings().setValue(kPlaceKey, window->saveGeometry());
}

std::optional<int> savedCellWidth()
{
    bool ok = false;
    const int width = userSettings().value(kCellWidthKey).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return width;
}

void saveCellWidth(int designWidth)
{
    userSettings().setValue(kCellWidthKey, designWidth);
}

bool savedExactMode()
{
    // Only the texts QSettings writes for a bool count: a damaged entry leaves the mode off.
    const QString saved = userSettings().value(kExactKey).toString();
    return saved == QStringLiteral("true");
}

void saveExactMode(bool exact)
{
    userSettings().setValue(kExactKey, exact);
}

} // namespace shell
