/*
 * Exercises a sparse store of cell texts through its public calls, often by comparing it with a
 * second store that reached the same contents another way. The texts have lengths on both sides of
 * kInlineCapacity and kWideCapacity, since a text's length decides how it is kept. For block
 * writes, fillAround lays down the starting contents, blockText supplies the new texts, and a band
 * runner handed to setShortTexts sets the order of the work. The tests then compare texts,
 * filledCells and storeBytes, and call checkInvariants after the steps that move or free storage.
 */
#include "main/controls/cell_store.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {
namespace {

// The lengths derive from the store's own limits, so these texts stay too long for inline storage,
// or for wide storage, if those limits change.
const std::string kWide(CellStore::kInlineCapacity + 5, 'W');
const std::string kLong(CellStore::kWideCapacity + 5, 'L');

// A store with texts inside and beyond a cols x rows block: short, wide and long ones, and one
// far text in each band of the block, so that the tile directory needs no growth for the block.
void fillAround(CellStore& store, int cols, int rows)
{
    // Running to rows + kTileSide puts one far text in the band below the block too: for rows = 3
    // the loop visits row 0 and row kTileSide.
    for (int row = 0; row < rows + CellStore::kTileSide; row += CellStore::kTileSide)
        store.set(cols + CellStore::kTileSide, row, "far");
    store.set(0, 0, kWide);
    // The first and last cells of the block start out wide and long, so a block write has to
    // release both kinds of storage when short texts replace them.
    store.set(cols - 1, rows - 1, kLong);
    store.set(cols, rows - 1, kLong); // beyond the block
    store.set(cols + 1, rows - 1, kWide);
    // This equals what blockText gives for column 1, row 0, so a block write meets one cell that
    // does not change.
    store.set(1, 0, "same");
    store.set(2, rows - 1, "old");
}

// Fills out the way setShortTexts hands it over, or throws at `failAt` (row * 1000 + col).
std::size_t blockText(int col, int row, char* out, int failAt = -1)
{
    // Columns and rows are never negative here, so the default of -1 matches no cell.
    if (row * 1000 + col == failAt)
        throw std::runtime_error("no text");
    // Texts differ from cell to cell, so a misplaced one shows up: column 3 of row 12 gives
    // "12003". No terminator is written; the returned length alone marks the end.
    const std::string text = col == 1 && row == 0 ? "same" : std::to_string(row * 1000 + col);
    std::copy(text.begin(), text.end(), out);
    return text.size();
}

// The bands in reverse order, as a worker team may happen to run them.
void runBackwards(int count, const std::function<void(int)>& band)
{
    // A block write that relied on its bands running from the top down would give other results
    // under this runner.
    for (int i = count - 1; i >= 0; --i)
        band(i);
}

TEST(CellStore, UnwrittenCellsReadEmptyAndCostNothing)
{
    CellStore store;
    EXPECT_EQ(store.get(0, 0), "");
    EXPECT_EQ(store.get(9999, 9999), "");
    EXPECT_EQ(store.get(-1, 3), "");
    // Writing an empty text to an empty cell changes nothing and a negative column is refused, so
    // both report false. Neither may allocate, as the zero byte count below shows.
    EXPECT_FALSE(store.set(5, 5, ""));
    EXPECT_FALSE(store.set(-1, 0, "x"));
    EXPECT_EQ(store.filledCells(), 0u);
    EXPECT_EQ(store.storeBytes(), 0u);
}

TEST(CellStore, KeepsInlineAndLongTextsApart)
{
    CellStore store;
    // The lengths sit right at the limits: the longest text that still fits inline, and the first
    // that is too long for wide storage.
    const std::string inlineText(CellStore::kInlineCapacity, 'a');
    const std::string longText(CellStore::kWideCapacity + 1, 'b');
    const std::string huge(100000, 'c');
    EXPECT_TRUE(store.set(1, 2, inlineText));
    EXPECT_TRUE(store.set(2, 1, longText));
    EXPECT_TRUE(store.set(7, 7, huge));
    EXPECT_EQ(store.get(1, 2), inlineText);
    EXPECT_EQ(store.get(2, 1), longText);
    EXPECT_EQ(store.get(7, 7), huge);
    EXPECT_EQ(store.get(2, 2), "");
    EXPECT_EQ(store.filledCells(), 3u);

    // A long text replaced by a short one and back, and an unchanged write.
    EXPECT_TRUE(store.set(2, 1, "short"));
    EXPECT_EQ(store.get(2, 1), "short");
    EXPECT_TRUE(store.set(1, 2, longText));
    EXPECT_EQ(store.get(1, 2), longText);
    EXPECT_FALSE(store.set(1, 2, longText));
    // Overwriting one text with another leaves the count alone; it moves only when a cell turns
    // from empty to filled or back.
    EXPECT_EQ(store.filledCells(), 3u);
    EXPECT_EQ(store.checkInvariants(), "");
}

// A cell rewritten from one kind of text to another holds just the new one and costs what the
// new one alone costs: a wide or long text leaves nothing behind.
TEST(CellStore, RewritingACellMovesItsTextBetweenKinds)
{
    // Each limit is met exactly and passed by one, and the empty text adds writing and clearing.
    // The nested loops try the 36 ordered pairs, including each kind followed by itself.
    const std::string kinds[] = {"",
                                 "short",
                                 std::string(CellStore::kInlineCapacity, 'i'),
                                 std::string(CellStore::kInlineCapacity + 1, 'w'),
                                 std::string(CellStore::kWideCapacity, 'W'),
                                 std::string(CellStore::kWideCapacity + 1, 'l')};
    for (const std::string& first : kinds) {
        for (const std::string& second : kinds) {
            SCOPED_TRACE(std::to_string(first.size()) + " then " + std::to_string(second.size()));
            CellStore store;
            // The neighbours are there to catch a rewrite that disturbs other texts, above all the
            // wide one, which must survive when wide storage grows or shrinks around it.
            store.set(6, 2, "neighbour");
            store.set(7, 2, kWide);
            store.set(5, 3, first);
            // set reports whether the text changed, so the pairs of equal texts, empty after empty
            // among them, must give false.
            EXPECT_EQ(store.set(5, 3, second), first != second);
            EXPECT_EQ(store.get(5, 3), second);
            EXPECT_EQ(store.get(7, 2), kWide);
            EXPECT_EQ(store.checkInvariants(), "");
            // This store receives just the final texts. Equal byte counts then mean that the
            // replaced text left no storage behind.
            CellStore fresh;
            fresh.set(6, 2, "neighbour");
            fresh.set(7, 2, kWide);
            fresh.set(5, 3, second);
            EXPECT_EQ(store.storeBytes(), fresh.storeBytes());
            // Removing the wide neighbour leaves the rewritten cell as the only possible holder of
            // wide or long storage, so leftovers that the neighbour's storage could have hidden
            // would now show.
            store.set(7, 2, "");
            fresh.set(7, 2, "");
            EXPECT_EQ(store.storeBytes(), fresh.storeBytes());
            EXPECT_EQ(store.checkInvariants(), "");
        }
    }
}

TEST(CellStore, ClearingTheLastTextOfARegionFreesIt)
{
    CellStore store;
    store.set(3, 3, "1");
    const std::size_t oneTile = store.storeBytes();
    store.set(4, 4, "2");
    EXPECT_EQ(store.storeBytes(), oneTile); // same tile
    store.set(3, 3, "");
    store.set(4, 4, "");
    EXPECT_EQ(store.filledCells(), 0u);
    // The bound is below one tile, not zero: the tile must go, while smaller bookkeeping may stay.
    EXPECT_LT(store.storeBytes(), oneTile);
    EXPECT_EQ(store.get(3, 3), "");
    EXPECT_EQ(store.checkInvariants(), "");
    // A freed region has to be created anew on the next write, not reached through something
    // stale.
    store.set(3, 3, "again");
    EXPECT_EQ(store.get(3, 3), "again");
    EXPECT_EQ(store.checkInvariants(), "");
}

TEST(CellStore, ClearingOutsideABlockKeepsOnlyTheBlock)
{
    // The block's edges fall inside tiles; texts beyond it are short, long and far.
    constexpr int kCols = 11;
    constexpr int kRows = 13;
    CellStore store;
    fillAround(store, kCols, kRows);
    // fillAround puts its outside texts to the right of the block. These add a long and a wide one
    // just below it, in columns the block itself uses.
    store.set(kCols - 1, kRows, kLong);
    store.set(kCols - 2, kRows, kWide);
    store.set(5000, 7000, "x");
    store.set(5001, 7000, kWide);
    EXPECT_TRUE(store.clearOutside(kCols, kRows));
    EXPECT_EQ(store.checkInvariants(), "");
    // The survivors are the texts at 0,0 and 1,0 in the first row and 2,12 and 10,12 in the last.
    EXPECT_EQ(store.filledCells(), 4u);
    EXPECT_EQ(store.get(0, 0), kWide);
    EXPECT_EQ(store.get(kCols - 1, kRows - 1), kLong);
    EXPECT_EQ(store.get(1, 0), "same");
    EXPECT_EQ(store.get(2, kRows - 1), "old");
    EXPECT_EQ(store.get(kCols, kRows - 1), "");
    EXPECT_EQ(store.get(kCols - 1, kRows), "");
    EXPECT_EQ(store.get(kCols - 2, kRows), "");
    EXPECT_EQ(store.get(5000, 7000), "");
    EXPECT_EQ(store.get(5001, 7000), "");
    // What is left costs what the four texts written alone cost.
    CellStore alone;
    alone.set(0, 0, kWide);
    alone.set(kCols - 1, kRows - 1, kLong);
    alone.set(1, 0, "same");
    alone.set(2, kRows - 1, "old");
    // Unlike the rewriting test, this one does not ask for equal sizes: up to 4096 bytes may
    // remain beyond what the four texts need.
    EXPECT_LE(store.storeBytes(), alone.storeBytes() + 4096);
    // Writing beyond the block again works as before.
    EXPECT_TRUE(store.set(kCols, kRows, "new"));
    EXPECT_EQ(store.get(kCols, kRows), "new");
    // The new text sits at 11,13, the last cell of a 12 x 14 block, so nothing lies outside and
    // the call reports no change.
    EXPECT_FALSE(store.clearOutside(kCols + 1, kRows + 1));
    EXPECT_TRUE(store.clearOutside(1, 1));
    EXPECT_EQ(store.filledCells(), 1u);
    EXPECT_TRUE(store.clearOutside(0, 0));
    EXPECT_EQ(store.filledCells(), 0u);
    EXPECT_EQ(store.get(0, 0), "");
    EXPECT_EQ(store.checkInvariants(), "");
}

TEST(CellStore, ForEachFilledVisitsEveryTextInRowMajorOrder)
{
    CellStore store;
    // The writes are out of order on purpose. The row decides before the column, so 20,8 comes
    // before 3,9 although its column is larger, and the cleared cell 1,1 must not be visited.
    store.set(9, 0, "b");
    store.set(0, 0, "a");
    store.set(3, 9, kLong);
    store.set(20, 8, "c");
    store.set(1, 1, "gone");
    store.set(1, 1, "");
    std::vector<std::string> seen;
    store.forEachFilled([&](int col, int row, std::string_view text) {
        seen.push_back(std::to_string(col) + "," + std::to_string(row) + " " + std::string(text));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"0,0 a", "9,0 b", "20,8 c", "3,9 " + kLong}));
}

TEST(CellStore, DenseNumberTextsTakeAtMostTwentyFourBytesPerCell)
{
    CellStore store;
    const int side = 300;
    const std::string text = "-0.333333333333333"; // a long 15-digit text still fits inline
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            store.set(c, r, text);
    EXPECT_EQ(store.filledCells(), static_cast<std::size_t>(side * side));
    // The text has 18 characters, which leaves at most 6 bytes per cell for lengths, tiles and
    // directory together: 2,160,000 bytes for the 90,000 cells.
    EXPECT_LE(store.storeBytes(), store.filledCells() * 24);
}

// A table pasted from a program that writes doubles in full: no text of its own allocation.
TEST(CellStore, DenseFullPrecisionTextsTakeAtMostSixtyBytesPerCell)
{
    CellStore store;
    const int side = 300;
    const std::string text = "-1.303157231604360922e+00"; // numpy's "%.18e"
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            store.set(c, r, text);
    EXPECT_EQ(store.get(side - 1, side - 1), text);
    EXPECT_LE(store.storeBytes(), store.filledCells() * 60);
    // This drops 89,999 wide texts at once; the one that stays must still read correctly after the
    // storage has shrunk.
    EXPECT_TRUE(store.clearOutside(1, 1));
    EXPECT_EQ(store.get(0, 0), text);
    EXPECT_EQ(store.checkInvariants(), "");
}

TEST(CellStore, FarCellsCostOnlyTheirRegion)
{
    CellStore store;
    store.set(0, 0, "a");
    const std::size_t oneTile = store.storeBytes();
    store.set(123456, 654321, "far");
    EXPECT_EQ(store.get(123456, 654321), "far");
    // The directory grows with the index (a slot per region row), never with the area.
    EXPECT_LT(store.storeBytes(), oneTile * 2 + 654321 / CellStore::kTileSide * 64);
}

TEST(CellStore, OneLongColumnGrowsLinearly)
{
    CellStore store;
    const int lines = 200000;
    for (int r = 0; r < lines; ++r)
        store.set(0, r, "1");
    EXPECT_EQ(store.get(0, lines - 1), "1");
    EXPECT_EQ(store.filledCells(), static_cast<std::size_t>(lines));
    // One region column: well under a kilobyte per line.
    EXPECT_LT(store.storeBytes(), static_cast<std::size_t>(lines) * 256);
}

TEST(CellStore, ShortTextBlocksWriteWhatSetWrites)
{
    struct Case
    {
        const char* name;
        int cols;
        int rows;
    };
    const Case cases[] = {{"WithinOneTile", 5, 3}, {"AcrossTileEdges", 21, 19}, {"OneRow", 30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellStore block;
        CellStore cellByCell;
        fillAround(block, c.cols, c.rows);
        fillAround(cellByCell, c.cols, c.rows);
        CellStore::Extent changed;
        char text[CellStore::kShortTextRoom];
        for (int row = 0; row < c.rows; ++row)
            for (int col = 0; col < c.cols; ++col)
                if (cellByCell.set(col, row, {text, blockText(col, row, text)})) {
                    // The expected extent reaches one past the furthest changed column and row, so
                    // it counts only cells for which set returned true.
                    changed.cols = std::max(changed.cols, col + 1);
                    changed.rows = std::max(changed.rows, row + 1);
                }
        const CellStore::Extent extent = block.setShortTexts(
            c.cols, c.rows, [](int col, int row, char* out) { return blockText(col, row, out); },
            runBackwards);
        EXPECT_EQ(extent.cols, changed.cols);
        EXPECT_EQ(extent.rows, changed.rows);
        // Two tiles beyond the block take in everything fillAround wrote there, so a block write
        // that touches its neighbours is noticed.
        for (int row = 0; row < c.rows + 2 * CellStore::kTileSide; ++row)
            for (int col = 0; col < c.cols + 2 * CellStore::kTileSide; ++col)
                ASSERT_EQ(block.get(col, row), cellByCell.get(col, row)) << col << ", " << row;
        EXPECT_EQ(block.filledCells(), cellByCell.filledCells());
        EXPECT_EQ(block.storeBytes(), cellByCell.storeBytes());
        EXPECT_EQ(block.checkInvariants(), "");
    }
}

TEST(CellStore, AShortTextBlockThatFailsLeavesTheStoreConsistent)
{
    constexpr int kCols = 21;
    constexpr int kRows = 19;
    // Bands run from the top, so a failure in a later band strikes after earlier ones have already
    // written their texts.
    const auto inOrder = [](int count, const std::function<void(int)>& band) {
        for (int i = 0; i < count; ++i)
            band(i);
    };
    struct Case
    {
        const char* name;
        CellStore::ShortText text;
        CellStore::BandRunner runBands;
    };
    const Case cases[] = {
        {"RunnerFailsBeforeAnyBand",
         [](int col, int row, char* out) { return blockText(col, row, out); },
         [](int, const std::function<void(int)>&) { throw std::runtime_error("no threads"); }},
        {"TextFailsInTheSecondBand",
         [](int col, int row, char* out) { return blockText(col, row, out, 12 * 1000 + 3); },
         inOrder},
        {"TextTooLong",
         [](int col, int row, char* out) {
             // The returned length is one more than fits inline and nothing is written to out, so
             // the length alone has to be refused.
             return col == 3 && row == 12 ? CellStore::kInlineCapacity + 1
                                          : blockText(col, row, out);
         },
         inOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellStore store;
        fillAround(store, kCols, kRows);
        EXPECT_ANY_THROW(store.setShortTexts(kCols, kRows, c.text, c.runBands));
        // A failed block may leave some of its texts written, and the test does not say which. It
        // asks only that the store's count matches the cells that read as filled.
        std::size_t filled = 0;
        for (int row = 0; row < kRows + 2 * CellStore::kTileSide; ++row)
            for (int col = 0; col < kCols + 2 * CellStore::kTileSide; ++col)
                filled += !store.get(col, row).empty();
        EXPECT_EQ(store.filledCells(), filled);
        EXPECT_EQ(store.checkInvariants(), "");
        // Cleared again, the block leaves what a store that never held it holds: no tile or
        // long text left behind, no count off.
        CellStore untouched;
        fillAround(untouched, kCols, kRows);
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col) {
                // Clearing the block in both stores removes whatever the failed write left, so
                // only the texts around the block remain and the two must cost the same.
                store.set(col, row, "");
                untouched.set(col, row, "");
            }
        EXPECT_EQ(store.filledCells(), untouched.filledCells());
        EXPECT_EQ(store.storeBytes(), untouched.storeBytes());
    }
}

} // namespace
} // namespace workspace
