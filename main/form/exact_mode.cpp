#include "main/controls/exact_values.h"
#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/table/rounds.h"
#include "main/text/bulk_text.h"
#include "main/text/number_text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace workspace {
namespace {

// Rows per piece of the conversion: about this many cells, so that every worker gets some
// and the progress moves between rounds of pieces.
constexpr int kCellsPerPiece = 16384;

} // namespace

void TFormMain::CBExactClick()
{
    if (CBExact.checked()) {
        return; // decimals read at their exact value, fractions as typed
    }
    // The floating mode would read a fraction as its nearest double but show it as typed: each
    // becomes the text of that double, as ShowValue writes numbers. A fraction beyond the
    // double range, and every other text, stays as it is.
    //
    // A large editor of fractions takes seconds, so the texts are made in a long job (busy
    // cursor, progress, Cancel) that only reads the grid while the window waits, and written
    // here once it has finished; a cancel or a failure writes nothing and returns to exact
    // mode, so the state is as before the click.
    const char separator = m_platform.decimalSeparator();
    const int rows = CSpinEditMatrixRows.value();
    const int cols = CSpinEditMatrixCols.value();
    const int rowsPerPiece = std::max(1, kCellsPerPiece / cols);
    const auto pieces = static_cast<std::size_t>((rows - 1) / rowsPerPiece + 1);
    std::vector<TextRewrites> rewrites(pieces);
    bool written = false;
    runCommand(policy::kModeSwitch,
               {.what = "Writing the fractions of a " + std::to_string(rows) + " x " +
                        std::to_string(cols) + " editor as decimals",
                .compute = [&](mathmatrix::MatrixObject*,
                               const mathmatrix::Progress& progress) -> Command::Value {
                    const std::thread::id caller = std::this_thread::get_id();
                    const std::size_t cells =
                        static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
                    table_rounds::runRounds(
                        textWorkers(cells), pieces, progress, 0.0, 1.0, [&](std::size_t piece) {
                            const WorkerNumbers numbers(caller);
                            const int first = static_cast<int>(piece) * rowsPerPiece;
                            const int last = std::min(rows, first + rowsPerPiece);
                            char text[kNumberTextCapacity];
                            for (int row = first; row < last; ++row) {
                                for (int col = 0; col < cols; ++col) {
                                    const std::string_view cell = SGMatrix.cell(col, row);
                                    if (cell.find('/') == std::string_view::npos) {
                                        continue;
                                    }
                                    const auto value = exact::Rational::parse(cell);
                                    if (!value) {
                                        continue;
                                    }
                                    const double nearest = value->toDouble();
                                    if (std::isfinite(nearest)) {
                                        rewrites[piece].add(
                                            col, row,
                                            {text, writeNumberText(text, nearest, separator)});
                                    }
                                }
                            }
                        });
                    return nullptr;
                },
                .deliver =
                    [&](Command::Value) {
                        const StringGrid::BulkUpdate bulk(SGMatrix);
                        for (const TextRewrites& piece : rewrites) {
                            piece.writeTo(SGMatrix);
                        }
                        written = true;
                    }});
    if (!written) {
        CBExact.setChecked(true);
    }
}

} // namespace workspace
