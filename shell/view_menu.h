// The View menu: wider, narrower and standard columns for the editor grid (Ctrl++, Ctrl+-,
// Ctrl+0), placed before the Help menu. The chosen width is kept across starts.
#pragma once

class QMainWindow;

namespace shell {

class GridView;

// Builds the menu into window's menu bar and gives grid the width saved last time.
void buildViewMenu(QMainWindow* window, GridView* grid);

} // namespace shell
