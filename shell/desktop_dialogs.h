// The desktop's modal file dialogs and the unsaved-changes question. Like ErrorBox, each can be
// answered by a hook instead, so that tests and offscreen runs never wait for a person.
#pragma once

#include "main/form/platform.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace shell {

class DesktopDialogs
{
public:
    enum class FileMode
    {
        Open,
        Save
    };
    // Receives the mode, caption, filter and suggested path; returns the chosen path or
    // std::nullopt for a cancel.
    using FileHook = std::function<std::optional<QString>(
        FileMode, const QString& caption, const QString& filter, const QString& suggested)>;
    using QuestionHook = std::function<workspace::SaveChangesAnswer(const QString& question)>;

    void setParentWidget(QWidget* parent) { m_parent = parent; }
    void setFileHook(FileHook hook) { m_fileHook = std::move(hook); }
    void setQuestionHook(QuestionHook hook) { m_questionHook = std::move(hook); }

    // Starts in the folder of the last file chosen (lastFileFolder) unless suggested is a
    // whole path, and remembers the chosen file's folder.
    std::optional<QString> chooseFile(FileMode mode, const QString& caption, const QString& filter,
                                      const QString& suggested = {});
    workspace::SaveChangesAnswer askSaveChanges(const QString& question);

private:
    std::optional<QString> askFile(FileMode mode, const QString& caption, const QString& filter,
                                   const QString& suggested);

    QPointer<QWidget> m_parent;
    FileHook m_fileHook;
    QuestionHook m_questionHook;
};

} // namespace shell
