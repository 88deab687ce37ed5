// A size spinner bound to its SpinEdit model. The model changes when the user commits a value
// (arrow keys, the step buttons, the wheel, Enter or leaving the field), never while digits are
// still being typed; the model's own change handler then runs inside the dispatcher.
#pragma once

#include "main/controls.h"
#include "shell/dispatch.h"

#include <QSpinBox>

namespace shell {

class SpinBox final : public QSpinBox
{
    Q_OBJECT

public:
    SpinBox(workspace::SpinEdit& model, Dispatcher& dispatcher, QWidget* parent = nullptr);

private:
    workspace::SpinEdit& m_model;
    Dispatcher& m_dispatcher;
};

} // namespace shell
