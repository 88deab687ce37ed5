/*
 * Splits the reading of a grid's cell texts into chunks of rows for worker threads, and decides
 * how many workers a number of cells deserves. Each chunk converts its cells, writes differing
 * numbers straight into the entries and sets aside the cells whose text must change. The grid
 * keeps its old texts until the caller applies those rewrites through writeBack, after the reading
 * has returned.
 */
#include "main/text/bulk_text.h"

#include "main/text/cell_reader.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/parallel.h"

#include <algorithm>
#include <limits>

namespace workspace {
namespace {

// Rows per reading chunk: about this many cells, so that a slowed worker holds no one up.
constexpr int kCellsPerChunk = 4096;

} // namespace

std::int32_t textWorkers(std::size_t cells)
{
    if (cells < kMinParallelCells) {
        return 1;
    }
    // 60000 cells give at most 6 workers; the quotient is capped before the cast so that a huge
    // one cannot overflow 32 bits.
    const auto byCells = static_cast<std::int32_t>(std::min<std::size_t>(
        cells / kMinCellsPerWorker, std::numeric_limits<std::int32_t>::max()));
    return std::min(mathmatrix::ThreadCount(), byCells);
}

CellStore::BandRunner bandRunner(std::int32_t workers)
{
    return [workers](int count, const std::function<void(int)>& band) {
        mathmatrix::runChunks(workers, count, band);
    };
}

void TextRewrites::add(int col, int row, std::string_view text)
{
    // The texts are run together and only their ends are kept: after "12" and "0" the ends are 2
    // and 3, so writeTo has to walk from the first cell.
    m_texts.append(text);
    m_cells.push_back({col, row, m_texts.size()});
}

void TextRewrites::writeTo(StringGrid& grid) const
{
    std::size_t begin = 0;
    for (const Rewrite& cell : m_cells) {
        grid.setCell(cell.col, cell.row, std::string_view(m_texts).substr(begin, cell.end - begin));
        begin = cell.end;
    }
}

void BlockReading::writeBack(StringGrid& grid) const
{
    for (const TextRewrites& chunk : chunks) {
        chunk.writeTo(grid);
    }
}

BlockReading readTextBlock(const StringGrid& grid, int cols, int rows, double* const* entries,
                           char separator, char wrong, char right, std::int32_t workers)
{
    BlockReading reading;
    if (cols <= 0 || rows <= 0) {
        return reading;
    }
    const int rowsPerChunk = std::max(1, kCellsPerChunk / cols);
    // Rounds up: 100 columns give 40 rows a chunk, and 100 rows then give 99 / 40 + 1 = 3 chunks,
    // the last of 20 rows.
    const int chunks = (rows - 1) / rowsPerChunk + 1;
    reading.chunks.resize(static_cast<std::size_t>(chunks));
    // One flag per chunk, each written by one worker only; char, not vector<bool>'s shared bits.
    std::vector<char> changed(static_cast<std::size_t>(chunks), 0);
    mathmatrix::runChunks(workers, chunks, [&](std::int32_t chunk) {
        TextRewrites& rewrites = reading.chunks[static_cast<std::size_t>(chunk)];
        std::string scratch;
        bool entriesChanged = false;
        const int endRow = std::min(rows, (chunk + 1) * rowsPerChunk);
        for (int row = chunk * rowsPerChunk; row < endRow; ++row) {
            double* const entry = entries[row];
            for (int col = 0; col < cols; ++col) {
                const CellReading cell =
                    readCellText(grid.cell(col, row), separator, wrong, right, scratch);
                if (entry[col] != cell.value) {
                    entry[col] = cell.value;
                    entriesChanged = true;
                }
                if (cell.rewrite) {
                    // The rewrite may view scratch, which the next cell can overwrite, so add has
                    // to copy the text at once.
                    rewrites.add(col, row, *cell.rewrite);
                }
            }
        }
        changed[static_cast<std::size_t>(chunk)] = entriesChanged;
    });
    reading.entriesChanged = std::find(changed.begin(), changed.end(), 1) != changed.end();
    return reading;
}

} // namespace workspace
