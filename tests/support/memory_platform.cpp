#include "memory_platform.h"

namespace workspace {

void MemoryPlatform::setClipboardText(const std::string& text)
{
    m_clipboard = text;
    m_hasText = true;
}

void MemoryPlatform::clearClipboard()
{
    m_clipboard.clear();
    m_hasText = false;
}

void MemoryPlatform::runLong(const std::string& what,
                             const std::function<void(const mathmatrix::Progress&)>& job)
{
    ++m_longRuns;
    m_lastLongJob = what;
    m_progressCalls = 0;
    const mathmatrix::Progress progress = [this](double) {
        ++m_progressCalls;
        return !m_cancelAfter || m_progressCalls <= *m_cancelAfter;
    };
    job(progress);
}

} // namespace workspace
