#include "shell/eliding_label.h"

#include <QPainter>
#include <QStyle>

namespace shell {

namespace {

// The text on one line: a line end shows as "↵" and a tab as "⇥", as a cell may hold them
// (Edit > Paste keeps a spreadsheet's).
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"));
    text.replace(QLatin1Char('\r'), QChar(0x21B5));
    text.replace(QLatin1Char('\n'), QChar(0x21B5));
    text.replace(QLatin1Char('\t'), QChar(0x21E5));
    return text;
}

} // namespace

QString ElidingLabel::shownText() const
{
    return fontMetrics().elidedText(oneLine(text()), Qt::ElideMiddle, contentsRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

} // namespace shell
