#include "fuzz_inputs.h"
#include "invariants.h"
#include "memory_platform.h"
#include "paste_check.h"

#include "main/form/main.h"
#include "main/text/cell_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace reliability {
namespace {

// Reading builds a rows x cols matrix; beyond this many cells a fuzz run would spend its time
// converting instead of exploring (the reliability tests read the large editors).
constexpr long kReadBudget = 1 << 12;
constexpr int kOldSide = 3;

// Small sizes mostly; every size up to 10000 now and then, and the maximum and its neighbours.
int sideFrom(std::uint16_t code)
{
    const int rest = code / 8;
    switch (code % 8) {
    case 4:
        return 1 + rest % 100;
    case 5:
        return 1 + rest % workspace::kMaxGridSize;
    case 6:
        return workspace::kMaxGridSize;
    case 7:
        return workspace::kMaxGridSize - rest % 4;
    default:
        return 1 + rest % 12;
    }
}

std::string oldText(int col, int row)
{
    return "old" + std::to_string(col) + "," + std::to_string(row);
}

// The number of fields of each of the first kOldSide lines (0 for a line that is missing).
std::vector<int> leadingFieldCounts(std::string_view text)
{
    std::vector<int> counts(kOldSide, 0);
    for (int line = 0; line < kOldSide; ++line) {
        const std::size_t end = text.find("\r\n");
        const std::string_view content = text.substr(0, end);
        counts[static_cast<std::size_t>(line)] =
            static_cast<int>(std::count(content.begin(), content.end(), ';')) + 1;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    return counts;
}

std::string cellName(int col, int row)
{
    return "cell (" + std::to_string(col) + ", " + std::to_string(row) + ")";
}

} // namespace

std::string checkPasteInput(std::span<const std::uint8_t> input)
{
    constexpr std::size_t kHeader = 5;
    if (input.size() < kHeader)
        return {};
    const int rows = sideFrom(static_cast<std::uint16_t>(input[0] | input[1] << 8));
    const int cols = sideFrom(static_cast<std::uint16_t>(input[2] | input[3] << 8));
    const bool single = (input[4] & 1) != 0;
    const char separator = (input[4] & 2) != 0 ? ',' : '.';
    std::string text(reinterpret_cast<const char*>(input.data() + kHeader), input.size() - kHeader);
    std::erase(text, '\0'); // the text clipboard holds no NUL

    workspace::MemoryPlatform platform(separator);
    workspace::TFormMain form(platform);
    form.CSpinEditMatrixRows.setValue(rows);
    form.CSpinEditMatrixCols.setValue(cols);
    if (single && form.CBSingle.enabled())
        form.CBSingle.setChecked(true);
    for (int r = 0; r < kOldSide; ++r)
        for (int c = 0; c < kOldSide; ++c)
            form.SGMatrix.setCell(c, r, oldText(c, r));

    platform.setClipboardText(text);
    form.File1Click();
    if (!form.Paste1.enabled())
        return "Paste is disabled with text on the clipboard";
    form.Paste1Click();

    if (std::string problem = findViolation(form); !problem.empty())
        return problem;
    if (std::string problem = findPasteMismatch(form, text, cols); !problem.empty())
        return problem;
    const std::vector<int> fields = leadingFieldCounts(text);
    for (int r = 0; r < kOldSide; ++r)
        for (int c = fields[static_cast<std::size_t>(r)]; c < kOldSide; ++c)
            if (form.SGMatrix.cell(c, r) != oldText(c, r))
                return cellName(c, r) + " lost its text though no field reached it";

    const int rowsAfter = form.CSpinEditMatrixRows.value();
    const int colsAfter = form.CSpinEditMatrixCols.value();
    if (static_cast<long>(rowsAfter) * colsAfter > kReadBudget)
        return {};
    // Copy reads the editor: every cell then holds a text that the next reading takes as it
    // stands (a number, or a fraction, which reads as its nearest double), and a second
    // reading gives the same value.
    form.Copy1Click();
    const std::string copied = platform.clipboardText();
    const char wrong = separator == ',' ? '.' : ',';
    std::string scratch;
    if (std::string problem =
            findCopyShapeMismatch(copied, rowsAfter, colsAfter, form.CBSingle.checked());
        !problem.empty())
        return "Copy after the paste: " + problem;
    for (int r = 0; r < rowsAfter; ++r)
        for (int c = 0; c < colsAfter; ++c)
            if (workspace::readCellText(form.SGMatrix.cell(c, r), separator, wrong, separator,
                                        scratch)
                    .rewrite)
                return cellName(c, r) + " does not convert after a reading";
    form.Copy1Click();
    if (platform.clipboardText() != copied)
        return "a second reading of the editor gives another value";
    return findViolation(form);
}

} // namespace reliability
