/*
 * Keeps one text for each part and calls viewChanged, if set, after storing a different one, so
 * writing the same text again causes no redraw; also words a cell's position and content.
 */
#include "main/controls/status_bar.h"

#include <utility>

namespace workspace {

void StatusBar::setText(Part part, std::string text)
{
    std::string& shown = m_texts[static_cast<std::size_t>(part)];
    if (shown == text) {
        return;
    }
    shown = std::move(text);
    if (viewChanged) {
        viewChanged();
    }
}

std::string cellStatusText(int col, int row, std::string_view text)
{
    std::string status = "Row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1);
    if (!text.empty()) {
        status += ": ";
        status += text;
    }
    return status;
}

} // namespace workspace
