/*
 * Writes cell texts into the tiled store and adds up the memory it holds. A write finds or creates
 * the cell's tile, compares the new text with the old one, then keeps it inline or in the side
 * table under the cell's key. The length byte tells a later read where to look, so it and the side
 * table must change together.
 */
#include "main/cell_store.h"

#include <algorithm>
#include <cstring>

namespace workspace {

// The entry must exist, because the result of find is dereferenced unchecked; textOf calls this
// only when the length byte is kOutOfLine.
std::string_view CellStore::longText(int col, int row) const
{
    return m_longTexts.find(key(col, row))->second;
}

bool CellStore::set(int col, int row, std::string_view text)
{
    if (col < 0 || row < 0)
        return false;
    const auto tileRow = static_cast<std::size_t>(row >> kTileShift);
    const auto tileCol = static_cast<std::size_t>(col >> kTileShift);
    Tile* tile = nullptr;
    if (tileRow < m_tiles.size() && tileCol < m_tiles[tileRow].size())
        tile = m_tiles[tileRow][tileCol].get();
    if (!tile) {
        // Clearing a cell whose tile is absent changes nothing, so no tile is allocated for it.
        if (text.empty())
            return false;
        if (tileRow >= m_tiles.size())
            m_tiles.resize(tileRow + 1);
        TileRow& line = m_tiles[tileRow];
        if (tileCol >= line.size())
            line.resize(tileCol + 1);
        line[tileCol] = std::make_unique<Tile>();
        tile = line[tileCol].get();
    }

    // Column 10, row 3 lies in tile row 0, tile column 1, at index (3 << 3) | 2 = 26.
    Cell& cell = cellOf(*tile, col, row);
    const std::string_view old = textOf(cell, col, row);
    if (old == text)
        return false;
    // Taken before the old text is overwritten or erased, since old only views it.
    const bool wasFilled = !old.empty();
    if (static_cast<unsigned char>(cell.bytes[kInlineCapacity]) == kOutOfLine)
        m_longTexts.erase(key(col, row));
    if (text.size() <= kInlineCapacity) {
        std::memcpy(cell.bytes.data(), text.data(), text.size());
        cell.bytes[kInlineCapacity] = static_cast<char>(text.size());
    } else {
        m_longTexts.insert_or_assign(key(col, row), std::string(text));
        cell.bytes[kInlineCapacity] = static_cast<char>(kOutOfLine);
    }

    const bool isFilled = !text.empty();
    if (wasFilled != isFilled) {
        if (isFilled) {
            ++tile->filled;
            ++m_filled;
        } else {
            --tile->filled;
            --m_filled;
        }
    }
    // Frees the tile, so cell and tile must not be used after this.
    if (tile->filled == 0)
        m_tiles[tileRow][tileCol].reset();
    return true;
}

std::size_t CellStore::storeBytes() const
{
    std::size_t bytes = m_tiles.capacity() * sizeof(TileRow);
    for (const TileRow& line : m_tiles) {
        bytes += line.capacity() * sizeof(TileRow::value_type);
        bytes += static_cast<std::size_t>(std::count_if(
                     line.begin(), line.end(), [](const auto& t) { return t != nullptr; })) *
                 sizeof(Tile);
    }
    // An out-of-line text: its characters, the map node (key, string, link) and its bucket.
    for (const auto& [k, text] : m_longTexts)
        bytes += text.capacity() + 1 + sizeof(std::pair<const std::uint64_t, std::string>) +
                 sizeof(void*);
    if (!m_longTexts.empty())
        bytes += m_longTexts.bucket_count() * sizeof(void*);
    return bytes;
}

} // namespace workspace
