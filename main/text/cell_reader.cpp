#include "main/text/cell_reader.h"

#include "main/text/number_text.h"

#include <algorithm>

namespace workspace {

CellReading readCellText(std::string_view text, char separator, char wrong, char right,
                         std::string& scratch)
{
    bool replaced = false;
    // Only a text holding the wrong separator changes, so only that one is copied.
    if (text.find(wrong) != std::string_view::npos) {
        scratch.assign(text);
        std::replace(scratch.begin(), scratch.end(), wrong, right);
        text = scratch;
        replaced = true;
    }
    if (const auto number = textToNumber(text, separator)) {
        return {*number, replaced ? std::optional(text) : std::nullopt};
    }
    return {0.0, std::string_view("0")};
}

} // namespace workspace
