#include "memory_platform.h"

namespace workspace {

void MemoryPlatform::setClipboardText(const std::string& text)
{
    m_clipboard = text;
    m_html.clear();
    m_hasText = true;
}

void MemoryPlatform::setClipboardTable(const std::string& plain, const std::string& html)
{
    setClipboardText(plain);
    m_html = html;
}

void MemoryPlatform::clearClipboard()
{
    m_clipboard.clear();
    m_html.clear();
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
        return !m_cancelAfter || m_progressCalls <= *m_cancelAfter;
    };
    job(progress);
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
