// The editor's text work on large blocks of cells, spread over the worker threads: reading
// cell texts into numbers (ReadEditor) and writing numbers as cell texts (ShowValue). Workers
// only read the grid, or write cells through StringGrid::setShortTexts, which keeps them on
// tiles of their own; every other grid write, and every report to the grid's observer,
// happens on the calling thread after the workers have finished.
#pragma once

#include "main/controls/controls.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

// Below kMinParallelCells cells the text work stays on the calling thread; above, every
// worker gets at least kMinCellsPerWorker cells (tens of microseconds of work against a
// thread's start), up to mathmatrix::ThreadCount() workers.
inline constexpr std::size_t kMinParallelCells = 50000;
inline constexpr std::size_t kMinCellsPerWorker = 10000;
std::int32_t textWorkers(std::size_t cells);

// A runner for StringGrid::setShortTexts on up to `workers` threads.
CellStore::BandRunner bandRunner(std::int32_t workers);

// Cells to be rewritten, with their new texts, in the order added.
class TextRewrites
{
public:
    void add(int col, int row, std::string_view text);
    bool empty() const { return m_cells.empty(); }
    // grid.setCell for each cell, in the order added.
    void writeTo(StringGrid& grid) const;

private:
    struct Rewrite
    {
        std::int32_t col;
        std::int32_t row;
        std::size_t end; // the text is m_texts[previous end, end)
    };
    std::string m_texts;
    std::vector<Rewrite> m_cells;
};

// What reading a block of cell texts gives besides the numbers.
struct BlockReading
{
    bool entriesChanged = false;            // some entry was written
    std::vector<TextRewrites> chunks;       // the cells to rewrite, by chunks of rows in row order
    void writeBack(StringGrid& grid) const; // the rewrites, in row-major order
};

// Reads the cells 0..cols-1 x 0..rows-1 of grid on up to `workers` threads, each cell by
// readCellText (main/text/cell_reader.h), as ReadEditor reads one. entries[r][c]
// takes the number of cell (c, r) under Matrix::SetCell's rule: written only when it differs
// (so -0 over 0 writes nothing). The grid is only read; writeBack applies the rewrites.
BlockReading readTextBlock(const StringGrid& grid, int cols, int rows, double* const* entries,
                           char separator, char wrong, char right, std::int32_t workers);

} // namespace workspace
