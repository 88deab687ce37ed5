// The largest editor, 10000 x 10000: resized, written, shrunk and grown again, it holds memory
// only for the cells that hold text.
#include "form_fixture.h"
#include "invariants.h"
#include "peak_memory.h"

#include "main/text/number_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace reliability {
namespace {

constexpr int kMax = 10000;
constexpr std::size_t kSmallStore = std::size_t{1} << 20;

TEST(HugeEditor, ResizedFilledAndShrunkHoldsNoMemoryForEmptyCells)
{
    FormFixture f;
    workspace::TFormMain& form = f.form;
    const PeakMemory peak;
    f.resize(kMax, kMax);
    EXPECT_EQ(form.SGMatrix.filledCells(), 0u);
    EXPECT_LT(form.SGMatrix.storeBytes(), kSmallStore);

    const int corners[][2] = {{0, 0}, {kMax - 1, 0}, {0, kMax - 1}, {kMax - 1, kMax - 1}};
    for (const auto& [col, row] : corners)
        form.SGMatrix.setCell(col, row, std::to_string(col + row));
    EXPECT_EQ(form.SGMatrix.filledCells(), 4u);
    EXPECT_LT(form.SGMatrix.storeBytes(), kSmallStore);

    // Shrinking keeps the texts, and growing back shows them again.
    f.resize(2, 2);
    EXPECT_EQ(findViolation(form), "");
    EXPECT_EQ(form.SGMatrix.filledCells(), 4u);
    f.resize(kMax, kMax);
    for (const auto& [col, row] : corners)
        EXPECT_EQ(form.SGMatrix.cell(col, row), std::to_string(col + row));

    // A block of a million typed cells costs its texts, and nothing once they are cleared.
    constexpr int kBlock = 1000;
    for (int r = kMax - kBlock; r < kMax; ++r)
        for (int c = kMax - kBlock; c < kMax; ++c)
            form.SGMatrix.setCell(c, r, "-1.23456789012345E-300");
    EXPECT_EQ(form.SGMatrix.filledCells(), std::size_t{kBlock} * kBlock + 3);
    const std::size_t filledBytes = form.SGMatrix.storeBytes();
    EXPECT_GT(filledBytes, std::size_t{kBlock} * kBlock * 22) << "the texts themselves";
    EXPECT_LT(filledBytes, std::size_t{64} << 20);
    for (int r = kMax - kBlock; r < kMax; ++r)
        for (int c = kMax - kBlock; c < kMax; ++c)
            form.SGMatrix.setCell(c, r, "");
    EXPECT_EQ(form.SGMatrix.filledCells(), 3u);
    // What stays is the directory of the region once written, a pointer per block of cells.
    EXPECT_LT(form.SGMatrix.storeBytes(), filledBytes / 8);
    f.resize(1, 1);
    EXPECT_EQ(findViolation(form), "");
    peak.print("10000 x 10000 resized, a million cells written and cleared, shrunk");
}

TEST(HugeEditor, PasteIntoItAndAReadingOfItsWidestRow)
{
    FormFixture f;
    f.resize(kMax, kMax);
    const PeakMemory peak;
    // One line: the editor keeps its 10000 columns and has one row; reading it reads them all.
    f.paste("1;2");
    EXPECT_EQ(f.form.CSpinEditMatrixRows.value(), 1);
    EXPECT_EQ(f.form.CSpinEditMatrixCols.value(), kMax);
    const std::string text = f.copy();
    EXPECT_EQ(text.substr(0, 18), "1.000000;2.000000;");
    EXPECT_EQ(text.size(), std::size_t{9} * kMax - 1);
    EXPECT_EQ(findViolation(f.form), "");
    peak.print("paste into 10000 x 10000 and a reading of 1 x 10000");
}

// All hundred million cells: some 15 s and 4 GB, so it runs in the nightly soak
// (fuzz/soak.sh), not in ./test.sh.
TEST(HugeEditor, DISABLED_RndFillsEveryCellAndShrinkingKeepsTheTexts)
{
    FormFixture f;
    f.resize(kMax, kMax);
    const PeakMemory peak;
    f.form.BtnRndIntClick();
    peak.print("Rnd on 10000 x 10000");
    EXPECT_TRUE(f.platform.errors().empty());
    EXPECT_EQ(f.form.SGMatrix.filledCells(), std::size_t{kMax} * kMax);
    for (int i = 0; i < kMax; i += 997) {
        const auto value = workspace::textToNumber(f.form.SGMatrix.cell(kMax - 1 - i, i), '.');
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(std::trunc(*value) == *value && std::fabs(*value) <= 32767) << *value;
    }
    const auto* undo = dynamic_cast<const mathmatrix::Matrix*>(f.form.undoValue());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->Rows, kMax);
    f.resize(1, 1);
    EXPECT_EQ(findViolation(f.form), "");
    EXPECT_EQ(f.form.SGMatrix.filledCells(), std::size_t{kMax} * kMax);
    EXPECT_EQ(f.copy().find_first_of(";\r\n"), std::string::npos);
}

} // namespace
} // namespace reliability
