// Compact storage of the editor's cell texts.
//
// Cells live in lazily allocated tiles of 8 x 8; a tile is freed again when its last text is
// cleared, so empty regions cost nothing but their slot in the tile directory. A cell is 23
// bytes: texts of up to 22 characters (every text numberToText writes) are kept inline, longer
// texts out of line in a side table. Lookup is constant time: two vector indexes and one tile.
// Coordinates are any non-negative int; the directory grows with the largest index written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace workspace {

class CellStore
{
public:
    static constexpr int kTileShift = 3;
    static constexpr int kTileSide = 1 << kTileShift;
    static constexpr std::size_t kInlineCapacity = 22;

    // "" for a cell never written. The view stays valid until this cell is written again.
    // Inline: the window's table view asks for thousands of cells per paint.
    std::string_view get(int col, int row) const
    {
        if (col < 0 || row < 0)
            return {};
        const auto tileRow = static_cast<std::size_t>(row >> kTileShift);
        if (tileRow >= m_tiles.size())
            return {};
        const TileRow& line = m_tiles[tileRow];
        const auto tileCol = static_cast<std::size_t>(col >> kTileShift);
        if (tileCol >= line.size() || !line[tileCol])
            return {};
        return textOf(cellOf(*line[tileCol], col, row), col, row);
    }
    // Returns whether the text changed.
    bool set(int col, int row, std::string_view text);

    std::size_t filledCells() const { return m_filled; }
    // Bytes held for the texts: tiles, the tile directory and the out-of-line texts.
    std::size_t storeBytes() const;

private:
    struct Cell
    {
        // bytes[kInlineCapacity] holds the length, or kOutOfLine for a text in m_longTexts.
        std::array<char, kInlineCapacity + 1> bytes{};
    };
    static_assert(sizeof(Cell) == kInlineCapacity + 1);
    static constexpr unsigned char kOutOfLine = 0xFF;

    struct Tile
    {
        std::array<Cell, kTileSide * kTileSide> cells{};
        std::uint16_t filled = 0;
    };
    using TileRow = std::vector<std::unique_ptr<Tile>>;

    static std::uint64_t key(int col, int row)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
               static_cast<std::uint32_t>(col);
    }
    static Cell& cellOf(Tile& tile, int col, int row)
    {
        return tile.cells[((row & (kTileSide - 1)) << kTileShift) | (col & (kTileSide - 1))];
    }
    std::string_view textOf(const Cell& cell, int col, int row) const
    {
        const auto length = static_cast<unsigned char>(cell.bytes[kInlineCapacity]);
        if (length == kOutOfLine)
            return longText(col, row);
        return {cell.bytes.data(), length};
    }
    std::string_view longText(int col, int row) const;

    std::vector<TileRow> m_tiles; // [row / kTileSide][col / kTileSide]
    std::unordered_map<std::uint64_t, std::string> m_longTexts;
    std::size_t m_filled = 0;
};

} // namespace workspace
