#include "shell/error_box.h"

#include <QApplication>
#include <QMessageBox>

namespace shell {

void ErrorBox::show(const QString& title, const QString& message)
{
    if (m_hook) {
        m_hook(title, message);
        return;
    }
    // Over the dialog the error is about (the function dialog's inputs), else the main window.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr || !parent->isVisible())
        parent = m_parent.data();
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
    // File names, matrix names and cell texts stay as they are: QMessageBox would guess rich
    // text from any tag before the first line break.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // A handler may have set the busy cursor; the box wants the normal one.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
}

} // namespace shell
