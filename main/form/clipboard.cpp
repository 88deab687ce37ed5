#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/table/paste_fields.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace workspace {

void TFormMain::Copy1Click()
{
    const std::unique_ptr<mathmatrix::MatrixObject> value = ReadEditor();
    if (isExactMatrix(*value)) {
        m_platform.setClipboardText(asExactMatrix(*value).ToText());
    } else if (isExactSingle(*value)) {
        m_platform.setClipboardText(asExactSingle(*value).text());
    } else {
        m_platform.setClipboardText(isMatrix(*value) ? asMatrix(*value).ToText()
                                                     : asSingle(*value).ToText());
    }
}

namespace {

// Whether text holds what Paste leaves inside its cells, as a spreadsheet's or a text
// editor's table does: a tab, or a line end other than CR LF.
bool holdsTableText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t' || (c == '\n' && (i == 0 || text[i - 1] != '\r')) ||
            (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            return true;
    }
    return false;
}

} // namespace

void TFormMain::Paste1Click()
{
    const std::string text = m_platform.clipboardText();
    const std::vector<std::string_view> lines = splitPasteLines(text);

    CSpinEditMatrixRows.setValue(
        static_cast<int>(std::min<std::size_t>(lines.size(), kMaxGridSize)));
    const StringGrid::BulkUpdate bulk(SGMatrix);
    for (std::size_t r = 0; r < lines.size(); ++r) {
        PasteFields fields(lines[r]);
        for (int c = 0; !fields.atEnd(); ++c) {
            // A field right of the grid widens it; past the spinner's maximum the field still
            // lands in its cell, outside the table.
            if (CSpinEditMatrixCols.value() == c) {
                CSpinEditMatrixCols.setValue(c + 1);
            }
            SGMatrix.setCell(c, static_cast<int>(r), fields.next());
        }
    }
    // What to do first: the bar shortens a long note in its middle.
    StatusBar1.setText(StatusBar::Part::Note,
                       holdsTableText(text)
                           ? "Paste as Table (Ctrl+Shift+V) splits the tabs and line "
                             "ends that Paste kept in the cells."
                           : "");
}

} // namespace workspace
