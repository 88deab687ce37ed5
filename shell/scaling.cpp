/*
 * Turns design pixels into screen pixels by one factor fixed at construction.
 */
#include "shell/scaling.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace shell {

// A resolution of zero or less gives factor 1, which leaves design pixels unscaled.
Scaling::Scaling(double logicalDpi) : m_factor(logicalDpi > 0 ? logicalDpi / kDesignDpi : 1.0)
{
}

Scaling Scaling::forScreen(const QScreen* screen)
{
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return Scaling(screen != nullptr ? screen->logicalDotsPerInch() : kDesignDpi);
}

int Scaling::px(int design) const
{
    // Rounds to the nearest pixel: at factor 0.8 a length of 3 is 2.4 and gives 2.
    return static_cast<int>(std::lround(design * m_factor));
}

QRect Scaling::rect(int x, int y, int width, int height) const
{
    // Position and size are rounded separately: at 0.8, x 3 and width 3 end at 2 + 2 = 4, while
    // px(6) is 5.
    return QRect(px(x), px(y), px(width), px(height));
}

QSize Scaling::size(int width, int height) const
{
    return QSize(px(width), px(height));
}

QFont Scaling::font(int designHeight, bool bold) const
{
    QFont font(designFontFamily());
    // Font heights are character heights in pixels, which is what a pixel size sets.
    font.setPixelSize(std::max(1, px(designHeight)));
    font.setBold(bold);
    return font;
}

QString designFontFamily()
{
    const QString designFamily = QStringLiteral("MS Sans Serif");
    if (QFontDatabase::families().contains(designFamily, Qt::CaseInsensitive))
        return designFamily;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace shell
