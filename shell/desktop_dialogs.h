// The desktop's modal file dialogs, the unsaved-changes question and the questions that confirm
// an action. Like ErrorBox, each can be answered by a hook instead, so that tests and offscreen
// runs never wait for a person. Questions show their text as plain text.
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
    // Receives the question and the action's caption; returns whether to go ahead.
    using ConfirmHook = std::function<bool(const QString& question, const QString& action)>;

    void setParentWidget(QWidget* parent) { m_parent = parent; }
    void setFileHook(FileHook hook) { m_fileHook = std::move(hook); }
    void setQuestionHook(QuestionHook hook) { m_questionHook = std::move(hook); }
    void setConfirmHook(ConfirmHook hook) { m_confirmHook = std::move(hook); }

    // Starts in the folder of the last file chosen (lastFileFolder) unless suggested is a
    // whole path, and remembers the chosen file's folder.
    std::optional<QString> chooseFile(FileMode mode, const QString& caption, const QString& filter,
                                      const QString& suggested = {});
    workspace::SaveChangesAnswer askSaveChanges(const QString& question);
    // A modal question with the buttons action and Cancel; closing it counts as Cancel.
    bool confirm(const QString& question, const QString& action);

private:
    std::optional<QString> askFile(FileMode mode, const QString& caption, const QString& filter,
                                   const QString& suggested);

    QPointer<QWidget> m_parent;
    FileHook m_fileHook;
    QuestionHook m_questionHook;
    ConfirmHook m_confirmHook;
};

} // namespace shell
