// The workspace's machine services on Qt: the system clipboard's plain text, the modal error
// box, the locale's decimal separator, the clock and long jobs on a worker thread.
#pragma once

#include "main/platform.h"
#include "shell/error_box.h"
#include "shell/long_job.h"

namespace shell {

class QtPlatform final : public workspace::Platform
{
public:
    QtPlatform(ErrorBox& errorBox, LongJob& longJob) : m_errorBox(errorBox), m_longJob(longJob) {}

    bool clipboardHasText() override;
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() override;
    void showError(const std::string& message) override;
    char decimalSeparator() const override;
    std::int64_t clockSeconds() const override;
    void runLong(const std::string& what,
                 const std::function<void(const mathmatrix::Progress&)>& job) override;

private:
    ErrorBox& m_errorBox;
    LongJob& m_longJob;
};

} // namespace shell
