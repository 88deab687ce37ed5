/*
 * Reads and writes the user's settings, one value or list per pair of functions. Nothing is cached
 * here: each call makes its own short-lived QSettings, which writes its changes out when it is
 * destroyed. The saving functions store what they are given, and the checks are made on reading,
 * since the file can be edited or damaged between two runs.
 */
#include "shell/window_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace shell {
namespace {

// The part before the slash is the section of the ini file. Changing a key makes the value users
// have stored under the old one unreachable.
const QString kPlaceKey = QStringLiteral("window/geometry");
const QString kStepsPlaceKey = QStringLiteral("stepsWindow/geometry");
const QString kCellWidthKey = QStringLiteral("editor/cellWidth");
const QString kExactKey = QStringLiteral("editor/exact");
const QString kFunctionDialogSizeKey = QStringLiteral("functionDialog/size");
const QString kLastFolderKey = QStringLiteral("files/lastFolder");
const QString kRecentSessionsKey = QStringLiteral("files/recentSessions");

// The ini format everywhere, so the file reads the same on every desktop and tests can point
// the user's settings folder elsewhere (QSettings::setPath).
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tabulon"),
                     QStringLiteral("Tabulon"));
}

// A missing entry, empty bytes and bytes that restoreGeometry refuses all end in false, so the
// caller can fall back to its default place.
bool restorePlace(QWidget* window, const QString& key)
{
    const QVariant saved = userSettings().value(key);
    if (!saved.canConvert<QByteArray>())
        return false;
    const QByteArray place = saved.toByteArray();
    return !place.isEmpty() && window->restoreGeometry(place);
}

} // namespace

bool restoreWindowPlace(QWidget* window)
{
    return restorePlace(window, kPlaceKey);
}

void saveWindowPlace(const QWidget* window)
{
    userSettings().setValue(kPlaceKey, window->saveGeometry());
}

bool restoreStepsWindowPlace(QWidget* window)
{
    return restorePlace(window, kStepsPlaceKey);
}

void saveStepsWindowPlace(const QWidget* window)
{
    userSettings().setValue(kStepsPlaceKey, window->saveGeometry());
}

std::optional<QSize> savedFunctionDialogSize()
{
    const QSize size = userSettings().value(kFunctionDialogSizeKey).toSize();
    // A missing entry reads as -1 by -1, which is not valid; 0 by 300 counts as valid in Qt but is
    // empty, so both tests are needed.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

void saveFunctionDialogSize(const QSize& size)
{
    userSettings().setValue(kFunctionDialogSizeKey, size);
}

QString lastFileFolder()
{
    const QString folder = userSettings().value(kLastFolderKey).toString();
    // The folder may have been deleted, or its drive unmounted, since it was saved.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

void rememberFileFolder(const QString& filePath)
{
    // Keeps the folder and drops the file name, so "/data/a.txt" stores "/data"; a relative path
    // is first resolved against the current directory.
    userSettings().setValue(kLastFolderKey, QFileInfo(filePath).absolutePath());
}

QList<QByteArray> recentSessions()
{
    QList<QByteArray> paths;
    for (const QVariant& path : userSettings().value(kRecentSessionsKey).toList()) {
        const QByteArray bytes = path.toByteArray();
        // Of equal paths the first, and so the newest, stays. The cap holds here too, in case the
        // file lists more than kRecentSessions.
        if (!bytes.isEmpty() && !paths.contains(bytes) && paths.size() < kRecentSessions)
            paths.append(bytes);
    }
    return paths;
}

void rememberRecentSession(const QByteArray& path)
{
    // A path already listed moves to the front instead of appearing twice: A, B, C becomes B, A, C
    // after B. With 8 stored, a new path makes 9 and mid cuts off the oldest.
    QList<QByteArray> paths = recentSessions();
    paths.removeAll(path);
    paths.prepend(path);
    QVariantList kept;
    for (const QByteArray& recent : paths.mid(0, kRecentSessions))
        kept.append(recent);
    userSettings().setValue(kRecentSessionsKey, kept);
}

std::optional<int> savedCellWidth()
{
    // Without the flag, a missing or unreadable entry would pass for a width of 0.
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
    // QVariant::toBool would be too lenient here: it takes nearly any text other than "0" and
    // "false" for true.
    return saved == QStringLiteral("true");
}

void saveExactMode(bool exact)
{
    userSettings().setValue(kExactKey, exact);
}

} // namespace shell
