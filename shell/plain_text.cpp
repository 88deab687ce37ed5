/*
 * Escapes only text that Qt would render as rich; "<b>" becomes "&lt;b&gt;" and stays visible.
 */
#include "shell/plain_text.h"

#include <QTextDocument>

namespace shell {

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace shell
