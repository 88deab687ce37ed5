// Tool tips for every key and control of the main window: what it does, on which operands, and
// its keys. Each tip is also the control's accessible description, so a screen reader gives
// the same help.
#pragma once

class QWidget;

namespace shell {

// Gives each named control among window's children its tip. A name that is not found is
// skipped, so a control that goes away leaves no error behind.
void applyToolTips(QWidget* window);

} // namespace shell
