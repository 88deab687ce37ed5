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
}

} // namespace workspace
