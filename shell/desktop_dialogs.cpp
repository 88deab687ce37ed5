#include "shell/desktop_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace shell {

std::optional<QString> DesktopDialogs::chooseFile(FileMode mode, const QString& caption,
                                                  const QString& filter, const QString& suggested)
{
    if (m_fileHook)
        return m_fileHook(mode, caption, filter, suggested);
    // A handler may have set the busy cursor; the dialog wants the normal one.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const QString path =
        mode == FileMode::Open
            ? QFileDialog::getOpenFileName(m_parent.data(), caption, suggested, filter)
            : QFileDialog::getSaveFileName(m_parent.data(), caption, suggested, filter);
    QApplication::restoreOverrideCursor();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

workspace::SaveChangesAnswer DesktopDialogs::askSaveChanges(const QString& question)
{
    if (m_questionHook)
        return m_questionHook(question);
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    m_parent.data());
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    QApplication::restoreOverrideCursor();
    switch (answer) {
    case QMessageBox::Save:
        return workspace::SaveChangesAnswer::Save;
    case QMessageBox::Discard:
        return workspace::SaveChangesAnswer::Discard;
    default:
        return workspace::SaveChangesAnswer::Cancel;
    }
}

} // namespace shell
