// The View menu: wider, narrower and standard columns for the editor grid (Ctrl++, Ctrl+-,
// Ctrl+0), placed before the Help menu, and the Steps window (Ctrl+T). The chosen width is
// kept across starts.
#pragma once

#include <functional>

class QMainWindow;

namespace shell {

class GridView;

// Builds the menu into window's menu bar and gives grid the width saved last time.
void buildViewMenu(QMainWindow* window, GridView* grid);

// Adds "Steps..." (Ctrl+T) to the View menu of window, after buildViewMenu: open runs when it
// is chosen, by mouse or by its key wherever the focus is in the window.
void addStepsCommand(QMainWindow* window, std::function<void()> open);

} // namespace shell
