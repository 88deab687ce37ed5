// Design pixels to screen pixels. The window's layout is drawn for a screen of 120 pixels per
// inch; every size, position and font height goes through Scaling so that the layout keeps its
// proportions on the screen it is created on.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QScreen;

namespace shell {

class Scaling
{
public:
    static constexpr double kDesignDpi = 120.0;

    // logicalDpi: the screen's logical dots per inch (96 on most desktops, giving 0.8).
    explicit Scaling(double logicalDpi);
    // The primary screen's logical resolution, or the design resolution without a screen.
    static Scaling forScreen(const QScreen* screen);

    double factor() const { return m_factor; }
    int px(int design) const;
    QRect rect(int x, int y, int width, int height) const;
    QSize size(int width, int height) const;

    // The design font "MS Sans Serif" where it is installed, else the desktop's sans font, at
    // the given design pixel height.
    QFont font(int designHeight, bool bold = false) const;

private:
    double m_factor;
};

// The family used for "MS Sans Serif": that font if present, else the desktop's general font.
QString designFontFamily();

} // namespace shell
