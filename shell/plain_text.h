// Texts from outside (file names, matrix names, cell texts, parts of a file) are shown as they
// are. QLabel, QMessageBox and tool tips guess rich text from any tag before the first line
// break, which would apply "<b>" and hide it; labels and boxes therefore set Qt::PlainText,
// and a tool tip, which has no such setting, gets its text escaped.
#pragma once

#include <QString>

namespace shell {

// text as a tool tip shows it as it is: unchanged where Qt would take it as plain text anyway,
// else escaped inside a paragraph that keeps its blanks and line breaks.
QString plainToolTip(const QString& text);

} // namespace shell
