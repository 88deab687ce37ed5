#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/text/exact_text.h"
#include "main/text/number_text.h"

#include <cmath>
#include <utility>
#include <vector>

namespace workspace {

void TFormMain::CBExactClick()
{
    if (CBExact.checked()) {
        return; // decimals read at their exact value, fractions as typed
    }
    // The floating mode would read a fraction as 0: each becomes the text of the double nearest
    // to it, as ShowValue writes numbers. A fraction beyond the double range, and every other
    // text, stays as it is.
    const char separator = m_platform.decimalSeparator();
    const int rows = CSpinEditMatrixRows.value();
    const int cols = CSpinEditMatrixCols.value();
    std::vector<std::pair<std::pair<int, int>, std::string>> rewrites;
    SGMatrix.forEachFilled([&](int col, int row, std::string_view text) {
        if (col >= cols || row >= rows || text.find('/') == std::string_view::npos) {
            return;
        }
        if (const auto value = exact::Rational::parse(text)) {
            const double nearest = value->toDouble();
            if (std::isfinite(nearest)) {
                rewrites.push_back({{col, row}, numberToText(nearest, separator)});
            }
        }
    });
    const StringGrid::BulkUpdate bulk(SGMatrix);
    for (const auto& [cell, text] : rewrites) {
        SGMatrix.setCell(cell.first, cell.second, text);
    }
}

} // namespace workspace
