#include "main/cell_store.h"

#include <gtest/gtest.h>
#include <string>

namespace workspace {
namespace {

TEST(CellStore, UnwrittenCellsReadEmptyAndCostNothing)
{
    CellStore store;
    EXPECT_EQ(store.get(0, 0), "");
    EXPECT_EQ(store.get(9999, 9999), "");
    EXPECT_EQ(store.get(-1, 3), "");
    EXPECT_FALSE(store.set(5, 5, ""));
    EXPECT_FALSE(store.set(-1, 0, "x"));
    EXPECT_EQ(store.filledCells(), 0u);
    EXPECT_EQ(store.storeBytes(), 0u);
}

TEST(CellStore, KeepsInlineAndLongTextsApart)
{
    CellStore store;
    const std::string inlineText(CellStore::kInlineCapacity, 'a');
    const std::string longText(CellStore::kInlineCapacity + 1, 'b');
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
    EXPECT_EQ(store.filledCells(), 3u);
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
    EXPECT_LT(store.storeBytes(), oneTile);
    EXPECT_EQ(store.get(3, 3), "");
    store.set(3, 3, "again");
    EXPECT_EQ(store.get(3, 3), "again");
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
    EXPECT_LE(store.storeBytes(), store.filledCells() * 24);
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

} // namespace
} // namespace workspace
