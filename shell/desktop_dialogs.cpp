#include "shell/desktop_dialogs.h"

#include "shell/window_settings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace shell {
namespace {

// The extension of the filter's first pattern ("tabulon" of "Sessions (*.tabulon);;..."), or "".
QString firstExtension(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter).captured(1);
}

// The save dialog adds the filter's extension to a name typed without one, so that the file it
// asks about before replacing is the file that will be written.
QString chooseSavePath(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suggested)
{
    QFileDialog dialog(parent, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(firstExtension(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> DesktopDialogs::chooseFile(FileMode mode, const QString& caption,
                                                  const QString& filter, const QString& suggested)
{
    // A bare name starts in the folder of the last file, not in the process's working folder
    // (the source checkout, when ./run.sh started the program).
    const QString start = suggested.isEmpty() ? lastFileFolder()
                          : QFileInfo(suggested).isAbsolute()
                              ? suggested
                              : QDir(lastFileFolder()).filePath(suggested);
    const std::optional<QString> chosen = askFile(mode, caption, filter, start);
    if (chosen)
        rememberFileFolder(*chosen);
    return chosen;
}

std::optional<QString> DesktopDialogs::askFile(FileMode mode, const QString& caption,
                                               const QString& filter, const QString& suggested)
{
    if (m_fileHook)
        return m_fileHook(mode, caption, filter, suggested);
    // A handler may have set the busy cursor; the dialog wants the normal one.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const QString path =
        mode == FileMode::Open
            ? QFileDialog::getOpenFileName(m_parent.data(), caption, suggested, filter)
            : chooseSavePath(m_parent.data(), caption, filter, suggested);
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
    box.setTextFormat(Qt::PlainText);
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

bool DesktopDialogs::confirm(const QString& question, const QString& action)
{
    if (m_confirmHook)
        return m_confirmHook(question, action);
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), question,
                    QMessageBox::NoButton, m_parent.data());
    box.setTextFormat(Qt::PlainText);
    QPushButton* go = box.addButton(action, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    return box.clickedButton() == go;
}

} // namespace shell
