/*
 * Cuts the caption to the button's present width anew for each paint and each tool tip request, so
 * no stored copy can go stale after a resize or a new caption.
 */
#include "shell/eliding_button.h"

#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QToolTip>

namespace shell {

QString ElidingButton::shownText() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int room =
        contents.width() - style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
    // The caption is a button text: "&&" stands for one '&'.
    return fontMetrics().elidedText(text(), Qt::ElideRight, room, Qt::TextShowMnemonic);
}

QString ElidingButton::shownToolTip() const
{
    // Equal texts mean nothing was cut, so the tip needs no caption.
    if (shownText() == text())
        return toolTip();
    // "Save A&&B" leads the tip as "Save A&B", as the button draws it.
    const QString whole = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (toolTip().isEmpty())
        return whole;
    // One paragraph before the tip, in the tip's own kind of text.
    if (Qt::mightBeRichText(toolTip()))
        return QStringLiteral("<p>%1</p>").arg(whole.toHtmlEscaped()) + toolTip();
    return whole + QLatin1Char('\n') + toolTip();
}

bool ElidingButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString tip = shownToolTip();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // An ignored tool tip event goes on to the parent widget, whose own tip may then show.
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        }
        // The base class would show toolTip() without the caption.
        return true;
    }
    return QPushButton::event(event);
}

void ElidingButton::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the option's copy is shortened; text() stays whole for shownToolTip.
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace shell
