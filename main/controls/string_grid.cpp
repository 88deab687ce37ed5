/*
 * Joins a cell store to a visible table size, a revision counter and one observer. A write goes to
 * the store first; if a text changed, the revision grows and a report follows, either at once or,
 * inside a BulkUpdate, when the outermost one ends. Size changes and replaceCells report at once
 * even then.
 */
#include "main/controls/string_grid.h"

#include <algorithm>
#include <utility>

namespace workspace {

StringGrid::BulkUpdate::BulkUpdate(StringGrid& grid) : m_grid(grid)
{
    ++m_grid.m_bulkDepth;
}

StringGrid::BulkUpdate::~BulkUpdate()
{
    if (--m_grid.m_bulkDepth > 0) {
        return;
    }
    const int cols = m_grid.m_bulkCols;
    const int rows = m_grid.m_bulkRows;
    // Reset before the observer is called, so that a bulk update begun inside the callback starts
    // from an empty extent.
    m_grid.m_bulkCols = 0;
    m_grid.m_bulkRows = 0;
    // Texts written outside the table are not shown: the report covers the table only.
    if (cols > 0 && rows > 0 && m_grid.m_observer) {
        m_grid.m_observer->blockChanged(std::min(cols, m_grid.m_cols),
                                        std::min(rows, m_grid.m_rows));
    }
}

StringGrid::StringGrid() : m_store(std::make_unique<CellStore>())
{
}

StringGrid::~StringGrid() = default;

void StringGrid::setRowCount(int rows)
{
    resize(m_cols, std::max(rows, 1));
}

void StringGrid::setColCount(int cols)
{
    resize(std::max(cols, 1), m_rows);
}

void StringGrid::resize(int cols, int rows)
{
    if (cols == m_cols && rows == m_rows) {
        return;
    }
    m_cols = cols;
    m_rows = rows;
    ++m_revision;
    if (m_observer) {
        m_observer->sizeChanged(m_cols, m_rows);
    }
}

void StringGrid::setCell(int col, int row, std::string_view text)
{
    if (!m_store->set(col, row, text)) {
        return;
    }
    ++m_revision;
    if (m_bulkDepth > 0) {
        // Indexes become counts: a change at column 4, row 2 needs a block of 5 x 3.
        markChanged(col + 1, row + 1);
    } else if (m_observer && col < m_cols && row < m_rows) {
        m_observer->cellChanged(col, row);
    }
}

void StringGrid::setShortTexts(int cols, int rows, const CellStore::ShortText& text,
                               const CellStore::BandRunner& runBands)
{
    // markChanged only records; this object's destructor sends the report, also while an exception
    // leaves the function.
    const BulkUpdate bulk(*this);
    try {
        const CellStore::Extent changed = m_store->setShortTexts(cols, rows, text, runBands);
        markChanged(changed.cols, changed.rows);
    } catch (...) {
        markChanged(cols, rows);
        throw;
    }
}

void StringGrid::clearOutside(int cols, int rows)
{
    if (!m_store->clearOutside(cols, rows)) {
        return;
    }
    ++m_revision;
    // The table lies wholly inside the kept block, so only hidden texts were cleared and there is
    // nothing to redraw.
    if (cols >= m_cols && rows >= m_rows) {
        return;
    }
    if (m_bulkDepth > 0) {
        markChanged(m_cols, m_rows);
    } else if (m_observer) {
        m_observer->blockChanged(m_cols, m_rows);
    }
}

void StringGrid::replaceCells(std::unique_ptr<CellStore> cells)
{
    m_store = std::move(cells);
    ++m_revision;
    if (m_observer) {
        m_observer->blockChanged(m_cols, m_rows);
    }
}

void StringGrid::markChanged(int cols, int rows)
{
    if (cols > 0 && rows > 0) {
        ++m_revision;
    }
    // The extent is one rectangle from (0, 0): changes at (4, 0) and (0, 2) give 5 x 3, unchanged
    // cells included.
    m_bulkCols = std::max(m_bulkCols, cols);
    m_bulkRows = std::max(m_bulkRows, rows);
}

std::size_t StringGrid::filledCells() const
{
    return m_store->filledCells();
}

std::size_t StringGrid::storeBytes() const
{
    return m_store->storeBytes();
}

} // namespace workspace
