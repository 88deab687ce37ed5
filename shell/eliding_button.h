// A push button whose caption may be longer than the button (Save with a long stored name):
// the caption is shortened at its end, so that its verb and the start of the name stay
// readable, and the tool tip then leads with the whole caption. Qt's own button centres a long
// caption and clips both its ends, so "Save AVeryLongName" would read "VeryLongNa".
#pragma once

#include <QPushButton>

namespace shell {

class ElidingButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // What the button shows at its present width: text() itself where it fits.
    QString shownText() const;
    // What its tool tip shows: toolTip(), led by the whole caption while that is shortened.
    QString shownToolTip() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace shell
