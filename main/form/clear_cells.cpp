#include "main/form/main.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace workspace {

void TFormMain::SGMatrixClearCells(int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, SGMatrix.colCount() - 1);
    bottom = std::min(bottom, SGMatrix.rowCount() - 1);
    // Only the filled cells are visited: a selection of the whole 10000 x 10000 editor costs
    // what its texts cost.
    std::vector<std::pair<int, int>> filled;
    SGMatrix.forEachFilled([&](int col, int row, std::string_view) {
        if (col >= left && col <= right && row >= top && row <= bottom) {
            filled.emplace_back(col, row);
        }
    });
    if (filled.empty()) {
        return;
    }
    // Read before anything changes: a reading that runs out of memory clears nothing.
    UndoValue = ReadEditor();
    const StringGrid::BulkUpdate bulk(SGMatrix);
    for (const auto& [col, row] : filled) {
        SGMatrix.setCell(col, row, {});
    }
}

} // namespace workspace
