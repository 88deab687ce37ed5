/*
 * Moves the editor's value to and from the clipboard as text. Pasting splits the text at CRLF into
 * rows and at semicolons into fields, then writes them straight into the grid.
 */
#include "main/main.h"
#include "main/values.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace workspace {

void TFormMain::Copy1Click()
{
    const std::unique_ptr<mathmatrix::MatrixObject> value = ReadEditor();
    m_platform.setClipboardText(isMatrix(*value) ? asMatrix(*value).ToText()
                                                 : asSingle(*value).ToText());
}

void TFormMain::Paste1Click()
{
    const std::string text = m_platform.clipboardText();
    std::vector<std::string_view> lines;
    // The views in lines point into text, which must outlive them.
    std::string_view rest = text;
    for (std::size_t end = rest.find("\r\n"); end != std::string_view::npos;
         end = rest.find("\r\n")) {
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
    // The remainder counts as a line even when empty: "1\r\n2\r\n" gives three lines and an empty
    // text gives one.
    lines.push_back(rest);

    CSpinEditMatrixRows.setValue(
        static_cast<int>(std::min<std::size_t>(lines.size(), kMaxGridSize)));
    const StringGrid::BulkUpdate bulk(SGMatrix);
    for (std::size_t r = 0; r < lines.size(); ++r) {
        std::string_view line = lines[r];
        for (int c = 0;; ++c) {
            // A field right of the grid widens it; past the spinner's maximum the field still
            // lands in its cell, outside the table.
            if (CSpinEditMatrixCols.value() == c) {
                CSpinEditMatrixCols.setValue(c + 1);
            }
            const std::size_t end = line.find(';');
            // Without a further semicolon end is npos and substr takes the whole rest, so "1;2;"
            // writes three fields, the last one empty.
            SGMatrix.setCell(c, static_cast<int>(r), line.substr(0, end));
            if (end == std::string_view::npos) {
                break;
            }
            line.remove_prefix(end + 1);
        }
    }
}

} // namespace workspace
