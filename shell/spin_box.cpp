#include "shell/spin_box.h"

#include "shell/view_hook.h"

#include <QSignalBlocker>

namespace shell {

SpinBox::SpinBox(workspace::SpinEdit& model, Dispatcher& dispatcher, QWidget* parent)
    : QSpinBox(parent), m_model(model), m_dispatcher(dispatcher)
{
    setRange(model.minValue(), model.maxValue());
    // The validator refuses characters that cannot belong to the number; committing an empty
    // or unfinished text gives the nearest bound, so "" reads as the minimum, 1.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(false);
    setFocusPolicy(Qt::StrongFocus);

    connect(this, &QSpinBox::valueChanged, this, [this](int value) {
        m_dispatcher.run([this, value] { m_model.setValue(value); });
        // The model may have refused or changed the value; show what it holds.
        if (this->value() != m_model.value()) {
            const QSignalBlocker blocker(this);
            setValue(m_model.value());
        }
    });
    bindView(m_model.viewChanged, this, [this] {
        const QSignalBlocker blocker(this);
        setValue(m_model.value());
    });
}

} // namespace shell
