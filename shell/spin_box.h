// A size spinner bound to its SpinEdit model. The model changes when the user commits a value
// (arrow keys, the step buttons, the wheel, Enter or leaving the field), never while digits are
// still being typed; the model's own change handler then runs inside the dispatcher.
//
// Typing accepts an optional sign and digits only. A committed number outside the range goes
// to the nearest bound ("20000" gives 10000, "0" and "-5" give 1), and a text that is no
// integer (empty, a lone sign) reads as the minimum, 1.
#pragma once

#include "main/controls/controls.h"
#include "shell/dispatch.h"

#include <QSpinBox>

namespace shell {

class SpinBox final : public QSpinBox
{
    Q_OBJECT

public:
    SpinBox(workspace::SpinEdit& model, Dispatcher& dispatcher, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    // Plain ASCII digits whatever the locale, as in the cells.
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;

private:
    workspace::SpinEdit& m_model;
    Dispatcher& m_dispatcher;
};

} // namespace shell
