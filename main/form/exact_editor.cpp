#include "main/controls/exact_values.h"
#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/text/bulk_text.h"
#include "main/text/exact_text.h"
#include "mathmatrix/parallel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace workspace {

using mathmatrix::MatrixObject;

namespace {

// Rows per reading chunk of a large editor: about this many cells, so that a slowed worker
// holds no one up.
constexpr std::size_t kCellsPerChunk = 4096;

struct CellAt
{
    int col = 0;
    int row = 0;
};

} // namespace

std::unique_ptr<MatrixObject> TFormMain::readExactEditor()
{
    if (CBSingle.checked()) {
        const std::string_view text = SGMatrix.cell(0, 0);
        std::optional<exact::Rational> value = readExactText(text);
        if (!value) {
            throw CellTextError(0, 0, text);
        }
        return std::make_unique<ExactSingle>(std::move(*value));
    }
    const int rows = CSpinEditMatrixRows.value();
    const int cols = CSpinEditMatrixCols.value();
    exact::RationalMatrix matrix(rows, cols);
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const int rowsPerChunk =
        static_cast<int>(std::max<std::size_t>(1, kCellsPerChunk / static_cast<std::size_t>(cols)));
    const int chunks = (rows + rowsPerChunk - 1) / rowsPerChunk;
    // What the exponents stand for, counted before anything is read.
    std::vector<std::int64_t> digits(static_cast<std::size_t>(chunks), 0);
    mathmatrix::runChunks(textWorkers(cells), chunks, [&](std::int32_t chunk) {
        const int end = std::min(rows, (chunk + 1) * rowsPerChunk);
        std::int64_t sum = 0;
        for (int row = chunk * rowsPerChunk; row < end; ++row) {
            for (int col = 0; col < cols; ++col) {
                sum += exponentDigits(SGMatrix.cell(col, row));
            }
        }
        digits[static_cast<std::size_t>(chunk)] = sum;
    });
    std::int64_t total = 0;
    for (const std::int64_t sum : digits) {
        total += sum;
    }
    if (total > kMostExponentDigits) {
        throw std::invalid_argument(
            "The exponents of the editor's exact values stand for more than " +
            std::to_string(kMostExponentDigits) +
            " digits (\"1e99999\" is a number of 100000 digits): too many to compute with.");
    }
    // Each chunk notes its first refusal; the first of all in reading order is reported.
    std::vector<std::optional<CellAt>> refused(static_cast<std::size_t>(chunks));
    const std::thread::id caller = std::this_thread::get_id();
    mathmatrix::runChunks(textWorkers(cells), chunks, [&](std::int32_t chunk) {
        const WorkerNumbers numbers(caller);
        const int end = std::min(rows, (chunk + 1) * rowsPerChunk);
        for (int row = chunk * rowsPerChunk; row < end; ++row) {
            for (int col = 0; col < cols; ++col) {
                const std::string_view text = SGMatrix.cell(col, row);
                if (text.empty()) {
                    continue; // 0 already
                }
                const std::optional<exact::Rational> value = readExactText(text);
                if (!value) {
                    refused[static_cast<std::size_t>(chunk)] = CellAt{col, row};
                    return;
                }
                if (!value->isZero()) {
                    matrix.set(row, col, *value);
                }
            }
        }
    });
    for (const std::optional<CellAt>& cell : refused) {
        if (cell) {
            throw CellTextError(cell->col, cell->row, SGMatrix.cell(cell->col, cell->row));
        }
    }
    return std::make_unique<ExactMatrix>(std::move(matrix));
}

void TFormMain::showExactValue(const MatrixObject& value)
{
    if (isExactSingle(value)) {
        CSpinEditMatrixRows.setValue(1);
        CSpinEditMatrixCols.setValue(1);
        SGMatrix.clearOutside(1, 1);
        SGMatrix.setCell(0, 0, asExactSingle(value).text());
        CBSingle.setChecked(true);
        return;
    }
    const exact::RationalMatrix& matrix = asExactMatrix(value);
    const int rows = matrix.rows();
    const int cols = matrix.cols();
    CBSingle.setChecked(false);
    CSpinEditMatrixRows.setValue(rows);
    CSpinEditMatrixCols.setValue(cols);
    SGMatrix.clearOutside(cols, rows);
    const StringGrid::BulkUpdate bulk(SGMatrix);
    // Short texts (integers and small fractions) go straight into their cells on all workers;
    // a longer one is kept by its row, which only one band writes, and set afterwards.
    std::vector<std::vector<std::pair<int, std::string>>> longTexts(static_cast<std::size_t>(rows));
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    SGMatrix.setShortTexts(
        cols, rows,
        [&matrix, &longTexts](int col, int row, char* out) -> std::size_t {
            std::string text = matrix.entryText(row, col);
            if (text.size() <= CellStore::kInlineCapacity) {
                std::memcpy(out, text.data(), text.size());
                return text.size();
            }
            longTexts[static_cast<std::size_t>(row)].emplace_back(col, std::move(text));
            out[0] = '?';
            return 1;
        },
        bandRunner(textWorkers(cells)));
    // Each text is freed once the grid holds it, so that the two copies of a large result's
    // text (hundreds of megabytes for a 500 x 500 inverse) never exist side by side whole.
    for (int row = 0; row < rows; ++row) {
        auto& texts = longTexts[static_cast<std::size_t>(row)];
        for (auto& [col, text] : texts) {
            SGMatrix.setCell(col, row, text);
            std::string().swap(text);
        }
        decltype(longTexts)::value_type().swap(texts);
    }
}

std::string TFormMain::cellDescription(std::string_view text) const
{
    if (!CBExact.checked()) {
        return std::string(text);
    }
    return exactCellDescription(text, m_platform.decimalSeparator());
}

} // namespace workspace
