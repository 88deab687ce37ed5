// A one-line label that keeps its whole text but, where the text is wider than the label, shows
// it elided in the middle ("Row 1, column 1: 1.7976931…e+308"), so that what stays readable is
// never a different number: a cut at the end would turn 1.8e+308 into 1.8e+30. Line ends and
// tabs in the text show as "↵" and "⇥".
#pragma once

#include <QLabel>

namespace shell {

class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What the label shows at its present width: text() itself where it fits.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace shell
