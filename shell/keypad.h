// The keypad of the operations group: fourteen buttons at their design positions, each bound to
// its Button model and to the workspace handler it runs.
#pragma once

#include "main/form/main.h"
#include "shell/dispatch.h"
#include "shell/scaling.h"

class QWidget;

namespace shell {

// Creates the keypad buttons as children of group (positions are within the group).
void buildKeypad(QWidget* group, workspace::TFormMain& form, Dispatcher& dispatcher,
                 const Scaling& scaling);

} // namespace shell
