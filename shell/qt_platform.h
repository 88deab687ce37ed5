// The workspace's machine services on Qt: the system clipboard's plain text, the modal error
// box, the locale's decimal separator, the clock, long jobs on a worker thread, and the file
// dialogs and the questions.
#pragma once

#include "main/form/platform.h"
#include "shell/desktop_dialogs.h"
#include "shell/error_box.h"
#include "shell/long_job.h"

namespace shell {

class QtPlatform final : public workspace::Platform
{
public:
    QtPlatform(ErrorBox& errorBox, LongJob& longJob, DesktopDialogs& dialogs)
        : m_errorBox(errorBox), m_longJob(longJob), m_dialogs(dialogs)
    {
    }

    bool clipboardHasText() override;
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() override;
    std::string clipboardBytes() override;
    void setClipboardTable(const std::string& plain, const std::string& html) override;
    void showError(const std::string& message) override;
    char decimalSeparator() const override;
    std::int64_t clockSeconds() const override;
    void runLong(const std::string& what,
                 const std::function<void(const mathmatrix::Progress&)>& job) override;
    void runFileJob(const std::string& what,
                    std::function<void(const mathmatrix::Progress&)> job) override;
    std::optional<std::string> chooseOpenFile(const std::string& caption,
                                              const std::string& filter) override;
    std::optional<std::string> chooseSaveFile(const std::string& caption, const std::string& filter,
                                              const std::string& suggested) override;
    workspace::SaveChangesAnswer askSaveChanges(const std::string& question) override;
    bool confirm(const std::string& question, const std::string& action) override;

private:
    ErrorBox& m_errorBox;
    LongJob& m_longJob;
    DesktopDialogs& m_dialogs;
};

} // namespace shell
