// An in-memory Platform for tests, fuzzers and benchmarks: a clipboard string (and the raw bytes
// beside its decoded text, as a desktop clipboard has them), a record of the error boxes shown,
// a settable decimal separator and clock, runLong and runFileJob that run the job inline with a
// Progress that can be told to cancel, and file dialogs and questions answered from what the
// test has set, with a record of what was asked.
#pragma once

#include "main/form/platform.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace workspace {

class MemoryPlatform : public Platform
{
public:
    explicit MemoryPlatform(char decimalSeparator = '.') : m_separator(decimalSeparator) {}

    bool clipboardHasText() override { return m_hasText; }
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() override { return m_hasText ? m_clipboard : std::string(); }
    std::string clipboardBytes() override;
    void setClipboardTable(const std::string& plain, const std::string& html) override;
    void showError(const std::string& message) override { m_errors.push_back(message); }
    char decimalSeparator() const override { return m_separator; }
    std::int64_t clockSeconds() const override { return m_clock; }
    void runLong(const std::string& what,
                 const std::function<void(const mathmatrix::Progress&)>& job) override;
    std::optional<std::string> chooseOpenFile(const std::string& caption,
                                              const std::string& filter) override;
    std::optional<std::string> chooseSaveFile(const std::string& caption, const std::string& filter,
                                              const std::string& suggested) override;
    SaveChangesAnswer askSaveChanges(const std::string& question) override;
    void runFileJob(const std::string& what,
                    std::function<void(const mathmatrix::Progress&)> job) override;
    bool confirm(const std::string& question, const std::string& action) override;

    // A clipboard holding something that is not text (a picture) or nothing at all.
    void clearClipboard();
    // A clipboard as another program fills it: raw bytes that need not be UTF-8, which
    // clipboardBytes gives as they are and clipboardText as a desktop decodes them (each byte
    // that is not UTF-8 becomes U+FFFD).
    void setClipboardBytes(std::string bytes);
    void setDecimalSeparator(char separator) { m_separator = separator; }
    void setClock(std::int64_t seconds) { m_clock = seconds; }

    // The HTML flavour of the last setClipboardTable; "" after any other clipboard change.
    const std::string& clipboardHtml() const { return m_html; }
    const std::vector<std::string>& errors() const { return m_errors; }
    void clearErrors() { m_errors.clear(); }

    // From now on the Progress of each runLong answers true to its first `calls` calls and
    // false (cancel) afterwards; std::nullopt never cancels.
    void cancelAfter(std::optional<int> calls) { m_cancelAfter = calls; }
    int longRuns() const { return m_longRuns; }
    // What the file dialogs and the question answer from now on (initially: cancelled).
    void answerOpenFile(std::optional<std::string> path) { m_openAnswer = std::move(path); }
    void answerSaveFile(std::optional<std::string> path) { m_saveAnswer = std::move(path); }
    void answerSaveChanges(SaveChangesAnswer answer) { m_saveChangesAnswer = answer; }
    // What confirm answers from now on (initially: Cancel, false).
    void answerConfirm(bool answer) { m_confirmAnswer = answer; }
    // Captions and questions in the order they were asked; what chooseSaveFile was suggested.
    const std::vector<std::string>& asked() const { return m_asked; }
    void clearAsked() { m_asked.clear(); }
    const std::string& lastSuggested() const { return m_lastSuggested; }

    // Progress calls made during the last runLong.
    int progressCalls() const { return m_progressCalls; }
    // Called with the fraction of every progress report from now on (benchmarks print them).
    void watchProgress(std::function<void(double fraction)> watcher)
    {
        m_progressWatcher = std::move(watcher);
    }
    // What the last runLong or runFileJob said it runs.
    const std::string& lastLongJob() const { return m_lastLongJob; }
    // How many of the long runs were file jobs.
    int fileJobs() const { return m_fileJobs; }

private:
    std::string m_clipboard;
    std::string m_html;
    std::optional<std::string> m_bytes; // set: the raw flavour differs from the decoded text
    bool m_hasText = false;
    std::vector<std::string> m_errors;
    char m_separator;
    std::int64_t m_clock = 1'000'000;
    std::optional<int> m_cancelAfter;
    int m_longRuns = 0;
    int m_fileJobs = 0;
    int m_progressCalls = 0;
    std::function<void(double)> m_progressWatcher;
    std::string m_lastLongJob;
    std::optional<std::string> m_openAnswer;
    std::optional<std::string> m_saveAnswer;
    SaveChangesAnswer m_saveChangesAnswer = SaveChangesAnswer::Cancel;
    bool m_confirmAnswer = false;
    std::vector<std::string> m_asked;
    std::string m_lastSuggested;
};

} // namespace workspace
