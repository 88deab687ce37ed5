// The status bar StatusBar1 bound to its model: one label a part, left to right the pending
// operation, the current cell and the last command's note.
#pragma once

#include "main/controls/controls.h"
#include "main/controls/status_bar.h"

#include <functional>
#include <string>
#include <string_view>

class QAbstractItemView;
class QStatusBar;

namespace shell {

void bindStatusBar(QStatusBar* bar, workspace::StatusBar& model);

// Keeps the model's cell part on the view's current cell and its text, also while the
// workspace rewrites the cell.
// describe gives what the part shows of a text (TFormMain::cellDescription).
void followCurrentCell(QAbstractItemView* view, const workspace::StringGrid& grid,
                       workspace::StatusBar& model,
                       std::function<std::string(std::string_view)> describe = {});

} // namespace shell
