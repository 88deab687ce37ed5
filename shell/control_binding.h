// Binds the plain widgets to their control models: a widget shows its model's state, and the
// user's input goes through the dispatcher into the model or the workspace's handler.
#pragma once

#include "main/controls/controls.h"
#include "shell/dispatch.h"

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLineEdit;

namespace shell {

// The button shows the model's caption; a click runs handler under the busy cursor.
void bindButton(QAbstractButton* button, workspace::Button& model, Dispatcher& dispatcher,
                std::function<void()> handler);

// The box shows caption, checked and enabled; a click by the user sets the model's checked.
void bindCheckBox(QCheckBox* box, workspace::CheckBox& model, Dispatcher& dispatcher);
// The same, and a click by the user then runs handler, in the same dispatch under the busy
// cursor.
void bindCheckBox(QCheckBox* box, workspace::CheckBox& model, Dispatcher& dispatcher,
                  std::function<void()> handler);

// The edit shows the model's text; every change by the user goes into the model.
void bindEdit(QLineEdit* edit, workspace::Edit& model, Dispatcher& dispatcher);

} // namespace shell
