// The main menu: File (Open Session, Save Session, Save Session As, Import Matrix, Export
// Matrix, Recent Sessions, Exit), Edit (Undo, Copy, Paste, Copy as Table, Paste as Table) and Help
// (Contents, About). Every Edit command, chosen with the mouse or by its shortcut, first runs
// File1Click and then runs only if File1Click left its item enabled.
#pragma once

#include "main/form/main.h"
#include "shell/dispatch.h"

#include <QByteArray>

#include <functional>

class QMainWindow;

namespace shell {

struct WindowCommands
{
    std::function<void()> exit;  // Exit1
    std::function<void()> about; // About1
    std::function<void()> help;  // Contents1 and F1
    // Runs after each File command, once its handler has returned (the caption follows the
    // session).
    std::function<void()> afterFileCommand;
    // A session of File > Recent Sessions, as the file system's bytes.
    std::function<void(const QByteArray& path)> openRecent;
    // Runs before every File and Edit command, by mouse or by shortcut, before its handler:
    // ends the edit of a cell, which a menu or a shortcut leaves open.
    std::function<void()> beforeCommand;
};

void buildMainMenu(QMainWindow* window, workspace::TFormMain& form, Dispatcher& dispatcher,
                   WindowCommands commands);

} // namespace shell
