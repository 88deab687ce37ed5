/*
 * Simulates a desktop in memory: a clipboard spread over several fields, jobs that run on the
 * caller's thread, and dialogs that record what they were asked and return a preset answer. Each
 * clipboard change passes through setClipboardText or clearClipboard, which drop the HTML and raw
 * bytes of the old content.
 */
#include "memory_platform.h"

#include "main/text/utf8.h"

namespace workspace {

void MemoryPlatform::setClipboardText(const std::string& text)
{
    m_clipboard = text;
    m_html.clear();
    m_bytes.reset();
    m_hasText = true;
}

std::string MemoryPlatform::clipboardBytes()
{
    return m_bytes ? *m_bytes : clipboardText();
}

void MemoryPlatform::setClipboardBytes(std::string bytes)
{
    // As a desktop decodes it: each byte outside a valid sequence becomes U+FFFD.
    std::string decoded;
    for (std::size_t i = 0; i < bytes.size();) {
        // A length of 0 means that no valid sequence starts at i. The bytes 61 FF 62 thus decode
        // to 61 EF BF BD 62, the loop moving on by one byte after the FF.
        const std::size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            decoded += "\xEF\xBF\xBD";
            ++i;
        } else {
            decoded.append(bytes, i, length);
            i += length;
        }
    }
    // This call resets m_bytes, so the raw bytes can be stored only after it.
    setClipboardText(decoded);
    m_bytes = std::move(bytes);
}

void MemoryPlatform::setClipboardTable(const std::string& plain, const std::string& html)
{
    // Must come before m_html is set, because it clears that field.
    setClipboardText(plain);
    m_html = html;
}

void MemoryPlatform::clearClipboard()
{
    m_clipboard.clear();
    m_html.clear();
    m_bytes.reset();
    m_hasText = false;
}

void MemoryPlatform::runLong(const std::string& what,
                             const std::function<void(const mathmatrix::Progress&)>& job)
{
    ++m_longRuns;
    m_lastLongJob = what;
    m_progressCalls = 0;
    const mathmatrix::Progress progress = [this](double fraction) {
        ++m_progressCalls;
        if (m_progressWatcher) {
            m_progressWatcher(fraction);
        }
        // After cancelAfter(2), calls 1 and 2 return true and call 3 returns false; the watcher
        // still sees the third fraction.
        return !m_cancelAfter || m_progressCalls <= *m_cancelAfter;
    };
    job(progress);
}

void MemoryPlatform::runFileJob(const std::string& what,
                                std::function<void(const mathmatrix::Progress&)> job)
{
    // A file job also counts as a long run, since runLong does the work.
    ++m_fileJobs;
    runLong(what, job);
}

bool MemoryPlatform::confirm(const std::string& question, const std::string&)
{
    m_asked.push_back(question);
    return m_confirmAnswer;
}

std::optional<std::string> MemoryPlatform::chooseOpenFile(const std::string& caption,
                                                          const std::string&)
{
    m_asked.push_back(caption);
    return m_openAnswer;
}

std::optional<std::string> MemoryPlatform::chooseSaveFile(const std::string& caption,
                                                          const std::string&,
                                                          const std::string& suggested)
{
    m_asked.push_back(caption);
    m_lastSuggested = suggested;
    return m_saveAnswer;
}

SaveChangesAnswer MemoryPlatform::askSaveChanges(const std::string& question)
{
    m_asked.push_back(question);
    return m_saveChangesAnswer;
}

} // namespace workspace
