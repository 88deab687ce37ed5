// The editor's table of cell texts, the string grid SGMatrix.
#pragma once

#include "main/controls/cell_store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace workspace {

// The editor's table of cell texts, addressed (column, row) from 0. Texts live in a sparse
// store: a cell never written reads as "" and costs nothing; texts survive shrinking and show
// again when the table grows back; cells outside the table's size may be written and keep
// their text. Sizes are at least 1.
class StringGrid
{
public:
    // Told what to redraw. Calls arrive synchronously, on the thread that changed the grid.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void cellChanged(int col, int row) = 0;
        // Everything inside 0..cols-1 x 0..rows-1 may have changed.
        virtual void blockChanged(int cols, int rows) = 0;
        virtual void sizeChanged(int cols, int rows) = 0;
    };

    // Defers cell reports while it lives; then reports one blockChanged over the cells that
    // changed, cut to the table's size (nothing when no cell changed). Nests.
    class BulkUpdate
    {
    public:
        explicit BulkUpdate(StringGrid& grid);
        ~BulkUpdate();
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        StringGrid& m_grid;
    };

    StringGrid();
    ~StringGrid();
    StringGrid(const StringGrid&) = delete;
    StringGrid& operator=(const StringGrid&) = delete;

    int rowCount() const { return m_rows; }
    int colCount() const { return m_cols; }
    void setRowCount(int rows);
    void setColCount(int cols);

    // The view stays valid until the cell is written again. Negative indexes read "".
    std::string_view cell(int col, int row) const { return m_store->get(col, row); }
    // Writes the cell and, when the text changed and the cell lies inside the table, reports
    // it. Negative indexes are ignored.
    void setCell(int col, int row, std::string_view text);
    // Writes a short text into every cell of 0..cols-1 x 0..rows-1 as CellStore::setShortTexts
    // does, possibly on several threads (runBands); the cells that changed are reported as
    // setCell's would be inside a BulkUpdate, once, on the calling thread. When it throws,
    // the whole block is reported.
    void setShortTexts(int cols, int rows, const CellStore::ShortText& text,
                       const CellStore::BandRunner& runBands);
    // Clears every text outside 0..cols-1 x 0..rows-1, the hidden ones included; the table's
    // cells among them are reported as changed.
    void clearOutside(int cols, int rows);

    // Replaces every text, inside the table and outside it, by those of cells.
    void replaceCells(std::unique_ptr<CellStore> cells);

    // Grows whenever a text or the size changes, so that a later look can tell whether
    // anything changed since.
    std::uint64_t revision() const { return m_revision; }

    // Every stored non-empty text, the hidden ones included, in row-major order
    // (CellStore::forEachFilled); visit must not write the grid.
    void
    forEachFilled(const std::function<void(int col, int row, std::string_view text)>& visit) const
    {
        m_store->forEachFilled(visit);
    }
    // CellStore::checkInvariants of the texts.
    std::string checkInvariants() const { return m_store->checkInvariants(); }

    // Number of cells holding a non-empty text, and the bytes the store holds for them.
    std::size_t filledCells() const;
    std::size_t storeBytes() const;

    void setObserver(Observer* observer) { m_observer = observer; }

private:
    std::unique_ptr<CellStore> m_store;
    int m_rows = 1;
    int m_cols = 1;
    std::uint64_t m_revision = 0;
    void resize(int cols, int rows);
    void markChanged(int cols, int rows);

    Observer* m_observer = nullptr;
    int m_bulkDepth = 0;
    int m_bulkCols = 0;
    int m_bulkRows = 0;
};

} // namespace workspace
