// Edit > Paste's own splitting of text into lines and fields: lines at CR LF, fields at ';',
// nothing else, and every piece kept as it came (the readers of main/table/table_text.h
// take what other programs write; Paste takes only its own format).
#pragma once

#include <string_view>
#include <vector>

namespace workspace {

// Edit > Paste's lines: the pieces between CR LF pairs; a text with k pairs has k + 1 lines,
// the last possibly empty. The views point into text.
std::vector<std::string_view> splitPasteLines(std::string_view text);

// Edit > Paste's fields of one line, the pieces between ';' characters: a line with m ';' has
// m + 1 fields, possibly empty.
class PasteFields
{
public:
    explicit PasteFields(std::string_view line) : m_rest(line) {}
    // The next field; after the line's last field atEnd() is true.
    std::string_view next();
    bool atEnd() const { return m_atEnd; }

private:
    std::string_view m_rest;
    bool m_atEnd = false;
};

} // namespace workspace
