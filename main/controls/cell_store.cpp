/*
 * Writes, clears and walks cell texts, with the last byte of each cell deciding which of three
 * places its text is read from. A single write goes through set(), which keeps that marker, the
 * wide blocks, the long-text map and the filled counts in step. A bulk write splits the same work:
 * the directory is sized on the calling thread, bands then write separate tile rows, possibly at
 * once, and a closing serial pass adds up the counts and drops stale long texts. checkInvariants()
 * recounts from the cells and reports the first disagreement with the stored counts.
 */
#include "main/controls/cell_store.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace workspace {

// Call only for a cell whose marker is kOutOfLine: the result of find() is dereferenced without a
// check. The view points into the map's own string, which stays in place when other entries are
// added or the table rehashes.
std::string_view CellStore::longText(int col, int row) const
{
    return m_longTexts.find(key(col, row))->second;
}

// Grows the wide directory just far enough for this tile, so m_wide may be shorter than m_tiles. A
// new block starts with a count of 0, and the caller must raise it when the cell had no wide text
// before. Growing the vectors makes this unfit for parallel bands.
CellStore::WideBlock& CellStore::takeWideBlock(int col, int row)
{
    const auto tileRow = static_cast<std::size_t>(row >> kTileShift);
    const auto tileCol = static_cast<std::size_t>(col >> kTileShift);
    if (tileRow >= m_wide.size()) {
        m_wide.resize(tileRow + 1);
    }
    WideRow& line = m_wide[tileRow];
    if (tileCol >= line.size()) {
        line.resize(tileCol + 1);
    }
    if (!line[tileCol]) {
        // Slots are read only up to their cell's length: no need to clear 2 KiB.
        line[tileCol] = std::make_unique_for_overwrite<WideBlock>();
        line[tileCol]->filled = 0;
    }
    return *line[tileCol];
}

// The block must exist and still count this cell. The cell's marker is left as it was, so the
// caller has to overwrite it, or textOf() would look for a text in a block that may be gone.
void CellStore::releaseWide(int col, int row)
{
    std::unique_ptr<WideBlock>& block = m_wide[static_cast<std::size_t>(row >> kTileShift)]
                                              [static_cast<std::size_t>(col >> kTileShift)];
    if (--block->filled == 0) {
        block.reset();
    }
}

bool CellStore::set(int col, int row, std::string_view text)
{
    if (col < 0 || row < 0) {
        return false;
    }
    const auto tileRow = static_cast<std::size_t>(row >> kTileShift);
    const auto tileCol = static_cast<std::size_t>(col >> kTileShift);
    Tile* tile = nullptr;
    if (tileRow < m_tiles.size() && tileCol < m_tiles[tileRow].size()) {
        tile = m_tiles[tileRow][tileCol].get();
    }
    // Clearing a cell in a region without a tile changes nothing, so that case returns before any
    // directory growth. A tile is therefore made only for a text that will fill it.
    if (!tile) {
        if (text.empty()) {
            return false;
        }
        if (tileRow >= m_tiles.size()) {
            m_tiles.resize(tileRow + 1);
        }
        TileRow& line = m_tiles[tileRow];
        if (tileCol >= line.size()) {
            line.resize(tileCol + 1);
        }
        line[tileCol] = std::make_unique<Tile>();
        tile = line[tileCol].get();
    }

    Cell& cell = cellOf(*tile, col, row);
    const std::string_view old = textOf(cell, col, row);
    // From here on the text really differs, so an empty new text means that the cell was filled,
    // and the count can be lowered without a check for zero.
    if (old == text) {
        return false;
    }
    // Taken now because old may view the long text or wide slot that is given up below.
    const bool wasFilled = !old.empty();
    // The markers are above 127, so the byte is compared as unsigned; a signed char would turn
    // 0xFF into -1 and match neither marker.
    const auto marker = static_cast<unsigned char>(cell.bytes[kInlineCapacity]);
    if (marker == kOutOfLine) {
        m_longTexts.erase(key(col, row));
    }
    // By length: 0 to 22 characters stay in the cell, 23 to 32 take a wide slot, and 33 or more go
    // to the map. A cell going from one wide text to another keeps its slot and its place in the
    // block's count.
    const bool wide = text.size() > kInlineCapacity && text.size() <= kWideCapacity;
    if (marker == kWide && !wide) {
        releaseWide(col, row);
    }
    if (text.size() <= kInlineCapacity) {
        // An empty view may have no data at all, which memcpy must not be given.
        if (!text.empty()) {
            std::memcpy(cell.bytes.data(), text.data(), text.size());
        }
        // For an empty text this stores 0, which alone marks the cell as empty; the old characters
        // may remain in front of it.
        cell.bytes[kInlineCapacity] = static_cast<char>(text.size());
    } else if (wide) {
        WideBlock& block = takeWideBlock(col, row);
        if (marker != kWide) {
            ++block.filled;
        }
        std::memcpy(block.texts[cellIndex(col, row)].data(), text.data(), text.size());
        // The marker takes the usual length byte, so the length of a wide text moves to the first
        // byte, which is free because the characters are in the block.
        cell.bytes[0] = static_cast<char>(text.size());
        cell.bytes[kInlineCapacity] = static_cast<char>(kWide);
    } else {
        m_longTexts.insert_or_assign(key(col, row), std::string(text));
        cell.bytes[kInlineCapacity] = static_cast<char>(kOutOfLine);
    }

    const bool isFilled = !text.empty();
    // Replacing one text by another leaves both counts alone; only a change between empty and
    // filled moves them, always by one and together.
    if (wasFilled != isFilled) {
        if (isFilled) {
            ++tile->filled;
            ++m_filled;
        } else {
            --tile->filled;
            --m_filled;
        }
    }
    // After this reset, tile and cell no longer refer to anything, so it has to come last.
    if (tile->filled == 0) {
        m_tiles[tileRow][tileCol].reset();
    }
    return true;
}

// The results vector gets one entry per band before any band starts and is not resized later, so
// each band can hold a reference to its own entry. If runBands throws, it must do so only once no
// band is running, because finishBlock() then reads the results and frees tiles.
CellStore::Extent CellStore::setShortTexts(int cols, int rows, const ShortText& text,
                                           const BandRunner& runBands)
{
    if (cols <= 0 || rows <= 0) {
        return {};
    }
    std::vector<BandResult> results;
    try {
        // Rounds up to whole tile rows without adding to rows first, which could overflow: 16 rows
        // give 15 / 8 + 1 = 2 bands, 17 rows give 3.
        results.resize(static_cast<std::size_t>((rows - 1) / kTileSide + 1));
        prepareDirectory(cols, rows);
        runBands(static_cast<int>(results.size()), [&](int band) {
            writeBand(band, cols, rows, text, results[static_cast<std::size_t>(band)]);
        });
    } catch (...) {
        // Runs even if an allocation failed before any band started; finishBlock() copes with
        // empty results and with a directory that is still too short.
        finishBlock(cols, rows, results);
        throw;
    }
    finishBlock(cols, rows, results);
    // The maximum is taken per axis, so the extent is a box from the origin: changes at (5, 0) and
    // (1, 9) give 6 columns and 10 rows.
    Extent changed;
    for (const BandResult& result : results) {
        changed.cols = std::max(changed.cols, result.changed.cols);
        changed.rows = std::max(changed.rows, result.changed.rows);
    }
    return changed;
}

// Must finish before the bands start: they index m_tiles without bounds checks, and a resize
// during their run would move rows that other threads are using.
void CellStore::prepareDirectory(int cols, int rows)
{
    const auto tileRows = static_cast<std::size_t>((rows - 1) / kTileSide + 1);
    const auto tileCols = static_cast<std::size_t>((cols - 1) / kTileSide + 1);
    if (m_tiles.size() < tileRows) {
        m_tiles.resize(tileRows);
    }
    // Only the directory here: each band makes the missing tiles of its own tile row, so that
    // the tiles of a large block are made (and their memory first touched) by all workers.
    for (std::size_t tileRow = 0; tileRow < tileRows; ++tileRow) {
        TileRow& line = m_tiles[tileRow];
        if (line.size() < tileCols) {
            line.resize(tileCols);
        }
    }
}

// Touches just the tiles of its own tile row, their wide blocks and its own result. The shared
// m_filled and m_longTexts are left to finishBlock(), so bands need no lock.
void CellStore::writeBand(int band, int cols, int rows, const ShortText& text, BandResult& result)
{
    // Summed locally: neighbouring bands' results share cache lines.
    BandResult local;
    const int firstRow = band << kTileShift;
    // The last band may be partial: with 20 rows, band 2 starts at row 16 and ends before row 20.
    const int endRow = std::min(rows, firstRow + kTileSide);
    TileRow& line = m_tiles[static_cast<std::size_t>(band)];
    char buffer[kShortTextRoom];
    try {
        // Tile by tile, so that the cells written lie together.
        for (int firstCol = 0; firstCol < cols; firstCol += kTileSide) {
            std::unique_ptr<Tile>& slot = line[static_cast<std::size_t>(firstCol >> kTileShift)];
            if (!slot) {
                slot = std::make_unique<Tile>();
            }
            Tile& tile = *slot;
            const int endCol = std::min(cols, firstCol + kTileSide);
            for (int row = firstRow; row < endRow; ++row) {
                for (int col = firstCol; col < endCol; ++col) {
                    const std::size_t length = text(col, row, buffer);
                    // A length of 0 is refused because the band only ever counts cells as newly
                    // filled, never as emptied. The upper limit is the cell's 22 characters,
                    // although the buffer has room for 32.
                    if (length == 0 || length > kInlineCapacity) {
                        throw std::length_error("short text of " + std::to_string(length) +
                                                " characters");
                    }
                    Cell& cell = cellOf(tile, col, row);
                    const auto old = static_cast<unsigned char>(cell.bytes[kInlineCapacity]);
                    // An out-of-line length never equals a short text's.
                    if (old == length && std::memcmp(cell.bytes.data(), buffer, length) == 0) {
                        continue;
                    }
                    // The old marker tells what the write displaces. An empty cell raises the
                    // counts, a wide text gives its slot back at once, and a long text is only
                    // noted, since erasing from the map here would race with other bands.
                    if (old == 0) {
                        ++tile.filled;
                        ++local.newlyFilled;
                    } else if (old == kOutOfLine) {
                        local.replacedLongText = true;
                    } else if (old == kWide) {
                        releaseWide(col, row);
                    }
                    std::memcpy(cell.bytes.data(), buffer, length);
                    cell.bytes[kInlineCapacity] = static_cast<char>(length);
                    local.changed.cols = std::max(local.changed.cols, col + 1);
                    local.changed.rows = std::max(local.changed.rows, row + 1);
                }
            }
        }
    } catch (...) {
        // Cells written before the failure stay written, so their counts must still reach
        // finishBlock().
        result = local;
        throw;
    }
    result = local;
}

// Brings the shared state back in line with the cells after the bands have stopped, whether they
// succeeded or not. It must run on one thread, as it changes m_filled and m_longTexts and may free
// tiles.
void CellStore::finishBlock(int cols, int rows, const std::vector<BandResult>& results)
{
    bool replacedLongText = false;
    for (const BandResult& result : results) {
        m_filled += result.newlyFilled;
        replacedLongText = replacedLongText || result.replacedLongText;
    }
    // Only after a failure can a created tile have stayed empty; it goes, as set() frees a tile
    // whose last text is cleared.
    const auto tileRows =
        std::min(m_tiles.size(), static_cast<std::size_t>((rows - 1) / kTileSide + 1));
    const auto tileCols = static_cast<std::size_t>((cols - 1) / kTileSide + 1);
    for (std::size_t tileRow = 0; tileRow < tileRows; ++tileRow) {
        TileRow& line = m_tiles[tileRow];
        for (std::size_t tileCol = 0; tileCol < std::min(line.size(), tileCols); ++tileCol) {
            if (line[tileCol] && line[tileCol]->filled == 0) {
                line[tileCol].reset();
            }
        }
    }
    // Spares a walk over the whole map when no long text was overwritten.
    if (!replacedLongText) {
        return;
    }
    // A long text whose cell now holds a short one is no longer reachable.
    std::erase_if(m_longTexts, [&](const auto& entry) {
        // Undoes key(): the low 32 bits are the column, the high 32 bits the row.
        const auto col = static_cast<int>(static_cast<std::uint32_t>(entry.first));
        const auto row = static_cast<int>(entry.first >> 32);
        if (col >= cols || row >= rows) {
            return false;
        }
        // The tile surely exists: its cell held a long text, and a bulk write replaces texts but
        // never empties a cell. After a failure some cells may still be marked kOutOfLine, and
        // those keep their entries.
        const Tile& tile = *m_tiles[static_cast<std::size_t>(row >> kTileShift)]
                                   [static_cast<std::size_t>(col >> kTileShift)];
        const Cell& cell = cellOf(tile, col, row);
        return static_cast<unsigned char>(cell.bytes[kInlineCapacity]) != kOutOfLine;
    });
}

// A negative or zero size keeps nothing and so clears the store. Cells are emptied first, then the
// long texts go in one sweep, and the directories shrink last because releaseWide() still indexes
// m_wide.
bool CellStore::clearOutside(int cols, int rows)
{
    const auto keptCols = static_cast<std::size_t>(std::max(cols, 0));
    const auto keptRows = static_cast<std::size_t>(std::max(rows, 0));
    const std::size_t filledBefore = m_filled;
    for (std::size_t tileRow = 0; tileRow < m_tiles.size(); ++tileRow) {
        TileRow& line = m_tiles[tileRow];
        const std::size_t firstRow = tileRow << kTileShift;
        for (std::size_t tileCol = 0; tileCol < line.size(); ++tileCol) {
            Tile* const tile = line[tileCol].get();
            const std::size_t firstCol = tileCol << kTileShift;
            // Tiles wholly inside the kept block are skipped. With 10 columns kept, the tile of
            // columns 0 to 7 passes on that axis, while the tile of columns 8 to 15 is searched
            // cell by cell.
            if (!tile || (firstRow + kTileSide <= keptRows && firstCol + kTileSide <= keptCols)) {
                continue;
            }
            for (std::size_t index = 0; index < tile->cells.size(); ++index) {
                // Splits the index into its tile position: index 19 is row 2 (19 >> 3), column 3
                // (19 & 7).
                const std::size_t row = firstRow + (index >> kTileShift);
                const std::size_t col = firstCol + (index & (kTileSide - 1));
                char& length = tile->cells[index].bytes[kInlineCapacity];
                if ((row >= keptRows || col >= keptCols) && length != 0) {
                    // A wide text must leave its block's count here. A long text needs nothing
                    // yet, as the sweep below finds it by its key.
                    if (static_cast<unsigned char>(length) == kWide) {
                        releaseWide(static_cast<int>(col), static_cast<int>(row));
                    }
                    length = 0;
                    --tile->filled;
                    --m_filled;
                }
            }
            if (tile->filled == 0) {
                line[tileCol].reset();
            }
        }
    }
    std::erase_if(m_longTexts, [&](const auto& entry) {
        const auto col = static_cast<std::uint32_t>(entry.first);
        const auto row = static_cast<std::uint32_t>(entry.first >> 32);
        return row >= keptRows || col >= keptCols;
    });
    // The directory need not reach beyond the kept block any more.
    const std::size_t tileRows = (keptRows + kTileSide - 1) >> kTileShift;
    const std::size_t tileCols = (keptCols + kTileSide - 1) >> kTileShift;
    const auto shrink = [&](auto& directory) {
        if (directory.size() > tileRows) {
            directory.resize(tileRows);
            directory.shrink_to_fit();
        }
        for (auto& line : directory) {
            if (line.size() > tileCols) {
                line.resize(tileCols);
                line.shrink_to_fit();
            }
        }
    };
    shrink(m_tiles);
    shrink(m_wide); // its blocks beyond went with their texts
    return m_filled != filledBefore;
}

void CellStore::forEachFilled(
    const std::function<void(int col, int row, std::string_view text)>& visit) const
{
    for (std::size_t tileRow = 0; tileRow < m_tiles.size(); ++tileRow) {
        const TileRow& line = m_tiles[tileRow];
        // The row loop lies outside the loop over tiles, so each tile is visited eight times;
        // finishing one tile at a time would break the row-by-row order.
        for (int rowInTile = 0; rowInTile < kTileSide; ++rowInTile) {
            const auto row = static_cast<int>((tileRow << kTileShift) + rowInTile);
            for (std::size_t tileCol = 0; tileCol < line.size(); ++tileCol) {
                if (!line[tileCol]) {
                    continue;
                }
                for (int colInTile = 0; colInTile < kTileSide; ++colInTile) {
                    const auto col = static_cast<int>((tileCol << kTileShift) + colInTile);
                    const std::string_view text =
                        textOf(cellOf(*line[tileCol], col, row), col, row);
                    if (!text.empty()) {
                        visit(col, row, text);
                    }
                }
            }
        }
    }
}

// Reads only, and stops at the first fault. Each tile is checked against its own counts before the
// totals, so a message names a position where one is known.
std::string CellStore::checkInvariants() const
{
    const auto at = [](std::size_t col, std::size_t row) {
        return " at (" + std::to_string(col) + ", " + std::to_string(row) + ")";
    };
    std::size_t filled = 0;
    std::size_t outOfLine = 0;
    std::size_t wideBlocks = 0;
    for (std::size_t tileRow = 0; tileRow < m_tiles.size(); ++tileRow) {
        const TileRow& line = m_tiles[tileRow];
        for (std::size_t tileCol = 0; tileCol < line.size(); ++tileCol) {
            const Tile* const tile = line[tileCol].get();
            if (!tile) {
                continue;
            }
            const std::size_t firstCol = tileCol << kTileShift;
            const std::size_t firstRow = tileRow << kTileShift;
            std::size_t tileFilled = 0;
            std::size_t tileWide = 0;
            for (std::size_t index = 0; index < tile->cells.size(); ++index) {
                const std::size_t col = firstCol + (index & (kTileSide - 1));
                const std::size_t row = firstRow + (index >> kTileShift);
                const auto length =
                    static_cast<unsigned char>(tile->cells[index].bytes[kInlineCapacity]);
                if (length == kWide) {
                    const auto wideLength = static_cast<unsigned char>(tile->cells[index].bytes[0]);
                    // A text of 22 characters or fewer belongs in the cell, so a valid wide length
                    // is 23 to 32.
                    if (wideLength <= kInlineCapacity || wideLength > kWideCapacity) {
                        return "a wide length of " + std::to_string(wideLength) + at(col, row);
                    }
                    ++tileWide;
                } else if (length == kOutOfLine) {
                    const auto found =
                        m_longTexts.find(key(static_cast<int>(col), static_cast<int>(row)));
                    if (found == m_longTexts.end()) {
                        return "an out-of-line cell without its long text" + at(col, row);
                    }
                    if (found->second.size() <= kWideCapacity) {
                        return "a long text that fits a wide slot" + at(col, row);
                    }
                    ++outOfLine;
                } else if (length > kInlineCapacity) {
                    return "an inline length of " + std::to_string(length) + at(col, row);
                }
                if (length != 0) {
                    ++tileFilled;
                }
            }
            if (tileFilled == 0) {
                return "an empty tile is held" + at(firstCol, firstRow);
            }
            if (tileFilled != tile->filled) {
                return "a tile counts " + std::to_string(tile->filled) + " filled cells of " +
                       std::to_string(tileFilled) + at(firstCol, firstRow);
            }
            // The wide directory may end before this tile, which counts as having no block, and
            // then the tile must hold no wide text.
            const WideBlock* block = tileRow < m_wide.size() && tileCol < m_wide[tileRow].size()
                                         ? m_wide[tileRow][tileCol].get()
                                         : nullptr;
            if (tileWide != (block ? block->filled : 0)) {
                return "a wide block counts " + std::to_string(block ? block->filled : 0) +
                       " texts of " + std::to_string(tileWide) + at(firstCol, firstRow);
            }
            filled += tileFilled;
            wideBlocks += block ? 1 : 0;
        }
    }
    std::size_t heldBlocks = 0;
    for (const WideRow& line : m_wide) {
        heldBlocks += static_cast<std::size_t>(
            std::count_if(line.begin(), line.end(), [](const auto& b) { return b != nullptr; }));
    }
    // Every block counted in wideBlocks was found in m_wide, so the difference cannot go below
    // zero. What is left over are blocks at positions without a tile.
    if (heldBlocks != wideBlocks) {
        return std::to_string(heldBlocks - wideBlocks) + " wide blocks belong to no wide text";
    }
    if (filled != m_filled) {
        return "the store counts " + std::to_string(m_filled) + " filled cells of " +
               std::to_string(filled);
    }
    // Every long text found above belongs to a cell; any more belong to none.
    if (outOfLine != m_longTexts.size()) {
        return std::to_string(m_longTexts.size() - outOfLine) + " long texts belong to no cell";
    }
    return {};
}

// An estimate from container capacities rather than sizes, since reserved directory slots take
// memory too. It walks the directories and the whole long-text map, so its cost grows with the
// store, unlike filledCells().
std::size_t CellStore::storeBytes() const
{
    std::size_t bytes = m_tiles.capacity() * sizeof(TileRow);
    for (const TileRow& line : m_tiles) {
        bytes += line.capacity() * sizeof(TileRow::value_type);
        bytes += static_cast<std::size_t>(std::count_if(
                     line.begin(), line.end(), [](const auto& t) { return t != nullptr; })) *
                 sizeof(Tile);
    }
    bytes += m_wide.capacity() * sizeof(WideRow);
    for (const WideRow& line : m_wide) {
        bytes += line.capacity() * sizeof(WideRow::value_type);
        bytes += static_cast<std::size_t>(std::count_if(
                     line.begin(), line.end(), [](const auto& b) { return b != nullptr; })) *
                 sizeof(WideBlock);
    }
    // An out-of-line text: its characters, the map node (key, string, link) and its bucket.
    for (const auto& [k, text] : m_longTexts) {
        bytes += text.capacity() + 1 + sizeof(std::pair<const std::uint64_t, std::string>) +
                 sizeof(void*);
    }
    if (!m_longTexts.empty()) {
        bytes += m_longTexts.bucket_count() * sizeof(void*);
    }
    return bytes;
}

} // namespace workspace
