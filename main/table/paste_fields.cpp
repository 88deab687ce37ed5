/*
 * Cuts text by shrinking a view from the front, copying no characters, so the caller's buffer must
 * outlive the pieces.
 */
#include "main/table/paste_fields.h"

namespace workspace {

std::vector<std::string_view> splitPasteLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t end = text.find("\r\n"); end != std::string_view::npos;
         end = text.find("\r\n")) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    lines.push_back(text);
    return lines;
}

std::string_view PasteFields::next()
{
    const std::size_t end = m_rest.find(';');
    // Without a ';' end is npos and substr takes the whole rest: "a;" gives "a", then "" with
    // atEnd() true.
    const std::string_view field = m_rest.substr(0, end);
    if (end == std::string_view::npos) {
        m_atEnd = true;
        m_rest = {};
    } else {
        m_rest.remove_prefix(end + 1);
    }
    return field;
}

} // namespace workspace
