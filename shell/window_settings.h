// What the window keeps across starts, in the user's settings file (an ini file under the
// desktop's configuration folder, Tabulon/Tabulon.ini): the main window's and the Steps
// window's size and place, the editor's column width, the function dialog's size, the last
// folder, the recent sessions and whether exact mode is on. Values read back are checked before
// use; a missing or damaged entry gives the designed default.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace shell {

// Sets the window's saved size and place; false (and nothing changed) when none is saved or
// it does not read back.
bool restoreWindowPlace(QWidget* window);
void saveWindowPlace(const QWidget* window);

// The same for the Steps window.
bool restoreStepsWindowPlace(QWidget* window);
void saveStepsWindowPlace(const QWidget* window);

// The function dialog's size as the user left it; nullopt when none is saved or it is not a
// positive size.
std::optional<QSize> savedFunctionDialogSize();
void saveFunctionDialogSize(const QSize& size);

// The folder of the file last opened or saved through a dialog or from the command line; the
// home folder at first (or when that folder is gone). File dialogs start there.
QString lastFileFolder();
void rememberFileFolder(const QString& filePath);

// The sessions last opened or saved, newest first, at most kRecentSessions, as the file
// system's bytes (QFile::encodeName), so a name that is not UTF-8 comes back as it was.
inline constexpr int kRecentSessions = 8;
QList<QByteArray> recentSessions();
void rememberRecentSession(const QByteArray& path);

// The saved column width in design pixels, unchecked against the view's steps.
std::optional<int> savedCellWidth();
void saveCellWidth(int designWidth);

// Whether exact mode was on when it was last saved; false when nothing readable is saved.
bool savedExactMode();
void saveExactMode(bool exact);

} // namespace shell
