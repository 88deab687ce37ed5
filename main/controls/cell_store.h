// Compact storage of the editor's cell texts.
//
// Cells live in lazily allocated tiles of 8 x 8; a tile is freed again when its last text is
// cleared, so empty regions cost nothing but their slot in the tile directory. A cell is 23
// bytes: texts of up to 22 characters (every text numberToText writes) are kept inline. Texts of
// up to 32 characters (a double written in full: numpy's "%.18e" writes up to 26) go to a block
// of 32-byte slots beside the tile, made with the tile's first such text and freed with its last,
// so that a table of them costs no allocation per cell; longer texts go out of line to a side
// table. Lookup is constant time: two vector indexes and one tile.
// Coordinates are any non-negative int; the directory grows with the largest index written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    static constexpr std::size_t kWideCapacity = 32;

    // "" for a cell never written. The view stays valid until this cell is written again.
    // Inline: the window's table view asks for thousands of cells per paint.
    std::string_view get(int col, int row) const
    {
        if (col < 0 || row < 0) {
            return {};
        }
        const auto tileRow = static_cast<std::size_t>(row >> kTileShift);
        if (tileRow >= m_tiles.size()) {
            return {};
        }
        const TileRow& line = m_tiles[tileRow];
        const auto tileCol = static_cast<std::size_t>(col >> kTileShift);
        if (tileCol >= line.size() || !line[tileCol]) {
            return {};
        }
        return textOf(cellOf(*line[tileCol], col, row), col, row);
    }
    // Returns whether the text changed.
    bool set(int col, int row, std::string_view text);

    // Bulk writing of short texts, built for several threads at once.
    //
    // setShortTexts writes a text into every cell of 0..cols-1 x 0..rows-1, with the result of
    // set() for each cell: text(col, row, out) writes the cell's text, 1..kInlineCapacity
    // characters, to out (kShortTextRoom bytes) and returns its length. The tile directory is
    // made ready on the calling thread; then runBands(count, band) must run band(i) once for
    // every i in 0..count-1 and return when all have run, on any threads and at the same time:
    // band i writes rows 8i..8i+7 only, which no other band's tiles hold, and never the side
    // table of long texts (short texts always fit inline). Returns the extent of the cells whose
    // text changed: cols = largest such column + 1, rows = largest such row + 1 (0 x 0 when
    // none did). When text or runBands throws, the store stays consistent (counts, freed tiles,
    // long texts) with whatever was written, and the exception passes.
    static constexpr std::size_t kShortTextRoom = 32;
    struct Extent
    {
        int cols = 0;
        int rows = 0;
    };
    using ShortText = std::function<std::size_t(int col, int row, char* out)>;
    using BandRunner = std::function<void(int count, const std::function<void(int band)>& band)>;
    Extent setShortTexts(int cols, int rows, const ShortText& text, const BandRunner& runBands);

    // Clears every text outside 0..cols-1 x 0..rows-1 and frees the tiles left empty; returns
    // whether a text was cleared.
    bool clearOutside(int cols, int rows);

    // Calls visit(col, row, text) for every cell holding a non-empty text, row by row from row
    // 0, each row from column 0. visit must not write the store.
    void
    forEachFilled(const std::function<void(int col, int row, std::string_view text)>& visit) const;

    // "" while the store is consistent, otherwise the first fault found: a tile's count of
    // filled cells or the store's total differs from its cells, an empty tile is still held, an
    // inline length exceeds kInlineCapacity, an out-of-line cell has no long text or one short
    // enough to be inline, or a long text belongs to no out-of-line cell.
    std::string checkInvariants() const;

    std::size_t filledCells() const { return m_filled; }
    // Bytes held for the texts: tiles, the tile directory and the out-of-line texts.
    std::size_t storeBytes() const;

private:
    struct Cell
    {
        // bytes[kInlineCapacity] holds the length, kWide for a text in the tile's wide block
        // (its length in bytes[0]), or kOutOfLine for a text in m_longTexts.
        std::array<char, kInlineCapacity + 1> bytes{};
    };
    static_assert(sizeof(Cell) == kInlineCapacity + 1);
    static constexpr unsigned char kOutOfLine = 0xFF;
    static constexpr unsigned char kWide = 0xFE;
    static_assert(kWideCapacity < kWide);

    struct Tile
    {
        std::array<Cell, kTileSide * kTileSide> cells{};
        std::uint16_t filled = 0;
    };
    using TileRow = std::vector<std::unique_ptr<Tile>>;

    // The wide texts of one tile, slot by slot as the tile's cells. Beside the tile rather than
    // in it, so that a tile of short texts costs no pointer more.
    struct WideBlock
    {
        // Not named "slots": the window's files see Qt's macro of that name.
        std::array<std::array<char, kWideCapacity>, kTileSide * kTileSide> texts;
        std::uint16_t filled = 0;
    };
    using WideRow = std::vector<std::unique_ptr<WideBlock>>;

    static std::uint64_t key(int col, int row)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
               static_cast<std::uint32_t>(col);
    }
    static std::size_t cellIndex(int col, int row)
    {
        return static_cast<std::size_t>(((row & (kTileSide - 1)) << kTileShift) |
                                        (col & (kTileSide - 1)));
    }
    static Cell& cellOf(Tile& tile, int col, int row) { return tile.cells[cellIndex(col, row)]; }
    static const Cell& cellOf(const Tile& tile, int col, int row)
    {
        return tile.cells[cellIndex(col, row)];
    }
    std::string_view textOf(const Cell& cell, int col, int row) const
    {
        const auto length = static_cast<unsigned char>(cell.bytes[kInlineCapacity]);
        if (length == kWide) {
            return {wideBlock(col, row).texts[cellIndex(col, row)].data(),
                    static_cast<unsigned char>(cell.bytes[0])};
        }
        if (length == kOutOfLine) {
            return longText(col, row);
        }
        return {cell.bytes.data(), length};
    }
    std::string_view longText(int col, int row) const;
    const WideBlock& wideBlock(int col, int row) const
    {
        return *m_wide[static_cast<std::size_t>(row >> kTileShift)]
                      [static_cast<std::size_t>(col >> kTileShift)];
    }
    // The wide block of the cell's tile, made where it has none.
    WideBlock& takeWideBlock(int col, int row);
    // The cell no longer holds a wide text; the block goes with the tile's last one. Touches
    // only the slot of the cell's tile, so bands of tiles may release at the same time.
    void releaseWide(int col, int row);

    // What one band of setShortTexts did, summed up by the calling thread afterwards.
    struct BandResult
    {
        std::size_t newlyFilled = 0;
        bool replacedLongText = false;
        Extent changed;
    };
    void prepareDirectory(int cols, int rows);
    void writeBand(int band, int cols, int rows, const ShortText& text, BandResult& result);
    void finishBlock(int cols, int rows, const std::vector<BandResult>& results);

    std::vector<TileRow> m_tiles; // [row / kTileSide][col / kTileSide]
    // As m_tiles, reaching only as far as the tiles that hold wide texts.
    std::vector<WideRow> m_wide;
    std::unordered_map<std::uint64_t, std::string> m_longTexts;
    std::size_t m_filled = 0;
};

} // namespace workspace
