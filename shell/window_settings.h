// What the window keeps across starts, in the user's settings file (an ini file under the
// desktop's configuration folder, Tabulon/Tabulon.ini): the main window's size and place, and
// the editor's column width, and whether exact mode is on. Values read back are checked before use;
// a missing or damaged entry gives the designed default.
#pragma once

#include <QByteArray>

#include <optional>

class QWidget;

namespace shell {

// Sets the window's saved size and place; false (and nothing changed) when none is saved or
// it does not read back.
bool restoreWindowPlace(QWidget* window);
void saveWindowPlace(const QWidget* window);

// The saved column width in design pixels, unchecked against the view's steps.
std::optional<int> savedCellWidth();
void saveCellWidth(int designWidth);

// Whether exact mode was on when it was last saved; false when nothing readable is saved.
bool savedExactMode();
void saveExactMode(bool exact);

} // namespace shell
