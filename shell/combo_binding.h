// Binds a QComboBox to its drop-down model: the box shows the items and the choice, and the
// user's choice goes through the dispatcher into the model.
#pragma once

#include "main/controls/combo_box.h"
#include "shell/dispatch.h"

#include <functional>

class QComboBox;

namespace shell {

// Shows the model's items and choice, without reporting it as the user's choice.
void showComboBox(QComboBox* box, const workspace::ComboBox& model);

// Shows the model now and whenever it changes; a choice by the user runs choose(index) through
// the dispatcher. The model must outlive box.
void bindComboBox(QComboBox* box, workspace::ComboBox& model, Dispatcher& dispatcher);

// For a model that may go before box: shows it once; a choice by the user runs choose(index)
// through the dispatcher.
void connectComboBox(QComboBox* box, Dispatcher& dispatcher, std::function<void(int)> choose);

} // namespace shell
