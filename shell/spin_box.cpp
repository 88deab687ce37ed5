/*
 * Keeps a spin box and its model in step in both directions: a committed value goes to the model
 * through the dispatcher, and the model's value is written back with signals blocked, so that it
 * is not committed a second time. The text rules rest on parse(): validate() judges the text while
 * it is typed, fixup() repairs one that is not acceptable at commit, and valueFromText() reads the
 * number.
 */
#include "shell/spin_box.h"

#include "shell/view_hook.h"

#include <QSignalBlocker>

#include <algorithm>

namespace shell {
namespace {

// More digits than this cannot be an int: such a number is beyond either bound.
constexpr qsizetype kMaxDigits = 9;

struct Typed
{
    bool negative = false;
    QString digits;
    bool wellFormed = false; // an optional sign and nothing but ASCII digits
};

Typed parse(const QString& input)
{
    Typed typed;
    QString text = input.trimmed();
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        typed.negative = text.front() == QLatin1Char('-');
        text.remove(0, 1);
    }
    typed.digits = text;
    // all_of is true for an empty text, so an empty field or a lone sign is well formed with no
    // digits; callers test the digits separately.
    typed.wellFormed =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return typed;
}

} // namespace

SpinBox::SpinBox(workspace::SpinEdit& model, Dispatcher& dispatcher, QWidget* parent)
    : QSpinBox(parent), m_model(model), m_dispatcher(dispatcher)
{
    // Set before bindView() shows the model's value, which QSpinBox would otherwise clamp to its
    // default range of 0 to 99.
    setRange(model.minValue(), model.maxValue());
    setKeyboardTracking(false);
    setFocusPolicy(Qt::StrongFocus);

    connect(this, &QSpinBox::valueChanged, this, [this](int value) {
        m_dispatcher.run([this, value] { m_model.setValue(value); });
        // The model may hold another value than the one committed; show the model's.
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

QValidator::State SpinBox::validate(QString& input, int&) const
{
    const Typed typed = parse(input);
    if (!typed.wellFormed)
        return QValidator::Invalid;
    if (typed.digits.isEmpty())
        return QValidator::Intermediate;
    const int value = valueFromText(input);
    if (typed.digits.size() <= kMaxDigits && value >= minimum() && value <= maximum() &&
        !typed.negative)
        return QValidator::Acceptable;
    // Intermediate lets the typing go on and leaves the number to fixup(); Invalid would refuse
    // the keystroke.
    return QValidator::Intermediate;
}

void SpinBox::fixup(QString& input) const
{
    const Typed typed = parse(input);
    if (!typed.wellFormed || typed.digits.isEmpty()) {
        input = textFromValue(minimum());
        return;
    }
    input = textFromValue(std::clamp(valueFromText(input), minimum(), maximum()));
}

QString SpinBox::textFromValue(int value) const
{
    return QString::number(value);
}

int SpinBox::valueFromText(const QString& text) const
{
    const Typed typed = parse(text);
    if (!typed.wellFormed || typed.digits.isEmpty())
        return minimum();
    // Ten digits or more are not converted, as toInt() returns 0 on overflow: "3000000000" reads
    // as the maximum, "-3000000000" as the minimum.
    if (typed.digits.size() > kMaxDigits)
        return typed.negative ? minimum() : maximum();
    const int magnitude = typed.digits.toInt();
    return typed.negative ? -magnitude : magnitude;
}

} // namespace shell
